/*
 * Records the packets that pass between room modules and their sessions into two capture files, by
 * standing in both directions of the call path. StartSessionTap opens the files, then swaps each
 * registered module entry for a copy whose init hands the module a TapSession in place of the real
 * session. When the module registers, TapSession puts a TapSink before the module's own sink, so
 * sends pass through the one and receipts through the other. Both write to the single Capture, as
 * does the AAC observer, under its mutex.
 */
#include "tools/meeting_client/session_tap.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/conference/meeting_session.h"
#include "engine/media/audio/aac_boundary_tap.h"
#include "engine/room/room_modules.h"
#include "tools/media_interop/pcap_writer.h"

namespace corvane_test {

namespace {

struct Capture {
  std::mutex mutex;
  // Both writers are null until StartSessionTap succeeds in opening them; while null, the record
  // methods drop the packet and the caller still forwards it.
  std::unique_ptr<media_interop::PcapWriter> pcap;
  std::unique_ptr<media_interop::PcapWriter> aac;

  void RecordAac(bool sent, const void* data, size_t length) {
    const uint16_t engine = kTapAacEnginePort, far = kTapAacFarPort;
    std::lock_guard<std::mutex> guard(mutex);
    if (aac)
      aac->WriteUdp(static_cast<const uint8_t*>(data), data ? length : 0, sent ? engine : far,
                    sent ? far : engine);
  }

  // The direction shows only in the port order. For session type 2 and a flag with low byte 1,
  // mine is 20000 + 512 + 1 = 20513 and far is 30513: a sent packet goes 20513 to 30513, a
  // received one the other way. Null data is written as an empty datagram, whatever length says.
  void Record(SessType type, DATAFLAG flag, bool sent, const BYTE* data, DWORD length) {
    const uint16_t mine = TapModulePort(type, flag), far = TapFarPort(type, flag);
    std::lock_guard<std::mutex> guard(mutex);
    if (pcap) pcap->WriteUdp(data, data ? length : 0, sent ? mine : far, sent ? far : mine);
  }
};

Capture& TheCapture() {
  static Capture capture;
  return capture;
}

// Stands between the session and the module's sink: records what arrives, forwards all.
class TapSink final : public IMeetingSessionSink {
 public:
  TapSink(SessType type, IMeetingSessionSink* inner) : m_type(type), m_inner(inner) {}
  // The store is atomic, so a callback on another thread loads either the old sink or the new one,
  // whole.
  void Retarget(IMeetingSessionSink* inner) { m_inner.store(inner); }

  void OnRegisterConfirm(int result, const CSimpleResource* resources, DWORD count,
                         IFileBlock* block) override {
    m_inner.load()->OnRegisterConfirm(result, resources, count, block);
  }
  void OnUnRegister(int reason) override { m_inner.load()->OnUnRegister(reason); }
  void OnUpdateResource(DWORD count, CUpdateResource* list) override {
    m_inner.load()->OnUpdateResource(count, list);
  }
  void OnUnicast(DATAFLAG flag, int64 sender, const BYTE* data, DWORD len) override {
    // Recorded before forwarding, so that a reply the module sends from inside this callback comes
    // after its cause in the capture.
    TheCapture().Record(m_type, flag, false, data, len);
    m_inner.load()->OnUnicast(flag, sender, data, len);
  }
  void OnBroadcast(DATAFLAG flag, int64 sender, DWORD destId, const BYTE* data, DWORD len) override {
    TheCapture().Record(m_type, flag, false, data, len);
    m_inner.load()->OnBroadcast(flag, sender, destId, data, len);
  }
  void OnSvrData(DATAFLAG flag, const BYTE* data, DWORD len) override {
    TheCapture().Record(m_type, flag, false, data, len);
    m_inner.load()->OnSvrData(flag, data, len);
  }
  void OnSetUserData(const std::string& key, const std::string& value) override {
    m_inner.load()->OnSetUserData(key, value);
  }
  void OnSetUserData(const std::string& key, int64 value) override {
    m_inner.load()->OnSetUserData(key, value);
  }
  void OnTokenSetConfirm(int result, const std::string& name, const std::string& desc, BOOL set) override {
    m_inner.load()->OnTokenSetConfirm(result, name, desc, set);
  }
  void OnTokenSetIndication(int64 owner, const std::string& name, const std::string& desc,
                            BOOL set) override {
    m_inner.load()->OnTokenSetIndication(owner, name, desc, set);
  }
  void OnSessionNotify(DWORD kind, void* data) override { m_inner.load()->OnSessionNotify(kind, data); }
  void OnSendResult(DWORD ticket, int result) override { m_inner.load()->OnSendResult(ticket, result); }

 private:
  const SessType m_type;
  std::atomic<IMeetingSessionSink*> m_inner;
};

// The sinks stay for the process: the real session may call a sink after the module let its
// wrapper go.
std::vector<std::unique_ptr<TapSink>>& Sinks() {
  static std::vector<std::unique_ptr<TapSink>> sinks;
  return sinks;
}

// Forwards every call to the real session, recording what the module sends. Reference counted
// as sessions are; it holds one reference of the real session until its own count ends.
class TapSession final : public IMeetingSession {
 public:
  TapSession(SessType type, IMeetingSession* inner) : m_type(type), m_inner(inner) { inner->AddReference(); }

  // A null sink is passed on as null, and m_sink then keeps its last target. A later registration
  // with another sink reuses the same TapSink.
  int Register(IMeetingSessionSink* sink, BOOL flag, IFileBlockSink* fileSink) override {
    if (sink) {
      if (!m_sink) {
        Sinks().push_back(std::make_unique<TapSink>(m_type, sink));
        // The raw pointer outlives growth of the vector, which moves the unique_ptrs but not the
        // sinks they own.
        m_sink = Sinks().back().get();
      }
      // Must precede the inner Register, which may call the sink before it returns.
      m_sink->Retarget(sink);
    }
    return m_inner->Register(sink ? m_sink : nullptr, flag, fileSink);
  }
  int UpdateResource(DWORD count, CUpdateResource* list) override {
    return m_inner->UpdateResource(count, list);
  }
  int Unicast(int64 user, DATAFLAG flag, const BYTE* data, DWORD len) override {
    // Written before the session answers, so the capture also holds packets whose send then fails.
    TheCapture().Record(m_type, flag, true, data, len);
    return m_inner->Unicast(user, flag, data, len);
  }
  int Multicast(DWORD destId, DATAFLAG flag, const BYTE* data, DWORD len, BOOL mark) override {
    TheCapture().Record(m_type, flag, true, data, len);
    return m_inner->Multicast(destId, flag, data, len, mark);
  }
  int Send2Svr(BOOL root, DATAFLAG flag, const BYTE* data, DWORD len, BOOL mark) override {
    TheCapture().Record(m_type, flag, true, data, len);
    return m_inner->Send2Svr(root, flag, data, len, mark);
  }
  int SetUserData(const std::string& key, const std::string& value) override {
    return m_inner->SetUserData(key, value);
  }
  int SetUserData(const std::string& key, int64 value) override { return m_inner->SetUserData(key, value); }
  int SetToken(const std::string& name, BOOL set, const std::string& desc, BOOL owner) override {
    return m_inner->SetToken(name, set, desc, owner);
  }
  DWORD GetUserMeetingID() override { return m_inner->GetUserMeetingID(); }
  int64 GetGlobalUserID(DWORD id) override { return m_inner->GetGlobalUserID(id); }
  DWORD AddReference() override { return ++m_refs; }
  DWORD ReleaseReference() override {
    // The count is kept in a local because m_refs is gone after the delete; the atomic decrement
    // lets just one caller see zero.
    const DWORD left = --m_refs;
    if (left == 0) delete this;
    return left;
  }

 private:
  // Private, so that the object ends through ReleaseReference and cannot be deleted or put on the
  // stack elsewhere.
  ~TapSession() override { m_inner->ReleaseReference(); }

  const SessType m_type;
  IMeetingSession* const m_inner;
  TapSink* m_sink = nullptr;
  // Starts at zero: the creator has to add a reference before passing the object on, or a passing
  // add and release would delete it.
  std::atomic<DWORD> m_refs{0};
};

// The room's entries, and the wrapped copies that replace them.
const RoomModuleEntry* g_original[kRoomModuleTypes] = {};
RoomModuleEntry g_wrapped[kRoomModuleTypes] = {};

// The init pointer carries no context of its own, so the session type is baked in as a template
// argument, which picks the original entry to call.
template <SessType T>
BOOL InitTapped(IMeetingSession* session, RoomImpl* room) {
  // A null session goes through unwrapped, since TapSession's constructor calls AddReference on
  // it.
  if (!session) return g_original[T]->init(session, room);
  TapSession* tapped = new TapSession(T, session);
  tapped->AddReference();  // held across the call, so a refused registration frees it
  const BOOL ok = g_original[T]->init(tapped, room);
  // If init took a reference, the count goes from 2 to 1 and the module keeps the wrapper; if it
  // took none, it goes from 1 to 0 and the wrapper releases the real session.
  tapped->ReleaseReference();
  return ok;
}

template <size_t... T>
void WrapAll(std::index_sequence<T...>) {
  // The pack expands to 0, 1, 2 and so on, so inits[type] is the InitTapped made for that very
  // type.
  constexpr BOOL (*inits[])(IMeetingSession*, RoomImpl*) = {&InitTapped<static_cast<SessType>(T)>...};
  for (size_t type = 0; type < sizeof...(T); ++type) {
    const RoomModuleEntry* entry = GetRoomModule(static_cast<SessType>(type));
    // Skipping an entry already wrapped keeps a second start from saving the wrapper as its own
    // original, which would make InitTapped call itself without end.
    if (!entry || entry == &g_wrapped[type]) continue;
    // Saved before SetRoomModule installs the copy, because InitTapped calls through it. The copy
    // keeps the entry's other fields and changes init alone.
    g_original[type] = entry;
    g_wrapped[type] = *entry;
    g_wrapped[type].init = inits[type];
    SetRoomModule(static_cast<SessType>(type), &g_wrapped[type]);
  }
}

}  // namespace

bool StartSessionTap(const std::string& dir) {
  Capture& capture = TheCapture();
  {
    std::lock_guard<std::mutex> guard(capture.mutex);
    capture.pcap = std::make_unique<media_interop::PcapWriter>(dir + "/session.pcap");
    capture.aac = std::make_unique<media_interop::PcapWriter>(dir + "/aac.pcap");
    // Both files or neither: on failure the function returns before any module is wrapped or the
    // observer set.
    if (!capture.pcap->ok() || !capture.aac->ok()) {
      capture.pcap.reset();
      capture.aac.reset();
      return false;
    }
  }
  // Wrapping acts when a module's init runs, so a session bound before this call stays untapped.
  WrapAll(std::make_index_sequence<kRoomModuleTypes>());
  SetAacBoundaryObserver(
      [](bool sent, const void* data, size_t length) { TheCapture().RecordAac(sent, data, length); });
  return true;
}

// Zero while no capture is open; the lock keeps the counters still against a packet being recorded
// on another thread.
uint64_t SessionTapRefused() {
  Capture& c = TheCapture();
  std::lock_guard<std::mutex> guard(c.mutex);
  return (c.pcap ? c.pcap->Refused() : 0) + (c.aac ? c.aac->Refused() : 0);
}

uint64_t SessionTapWritten() {
  Capture& c = TheCapture();
  std::lock_guard<std::mutex> guard(c.mutex);
  return (c.pcap ? c.pcap->Written() : 0) + (c.aac ? c.aac->Written() : 0);
}

}  // namespace corvane_test
