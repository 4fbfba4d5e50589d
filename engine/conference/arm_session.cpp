// corvane: own unit (its file-local names are also those of another unit in its library)
#include "engine/conference/arm_session.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/tick_count.h"
#include "engine/conference/arm_conf.h"
#include "engine/conference/arm_room.h"
#include "engine/pdu/session_pdu.h"
#include "engine/thread/assert_as.h"
#include "engine/thread/thread_id.h"
#include "engine/thread/thread_manager.h"

namespace {

// Marks keys whose value is a decimal number, as the room's prefix does for room data; SetUserData
// adds it and HandleUserData removes it.
const char kUserDataPrefix[] = "sessuserdata_value_";
constexpr size_t kUserDataPrefixLen = sizeof(kUserDataPrefix) - 1;

// The shared media file's channels. Its picture and sound are paced by the owner's player, and its
// sound (RTP version 2, off the conference clock) passes the listener's jitter buffer at once: held
// there, the picture alone would trail the sound by the buffer's delay, and step back by it in mid
// play once the buffer's first 10 s are over. They pass it as the desktop-sharing channels do.
bool IsMediaFileChannel(const CUCResource& res) {
  return res.m_wType == 0 && (res.m_strDesc == "V_LIVE_ON_DEMAND" || res.m_strDesc == "A_LIVE_ON_DEMAND");
}

// Encoded update lists borrow an array: this one is ours and freed with the scope.
struct UpdateArray {
  explicit UpdateArray(size_t n) : p(n ? new CUCUpdateResource[n] : nullptr) {}
  ~UpdateArray() { delete[] p; }
  CUCUpdateResource* p;
};

// Decides whether a send can run directly. Without a thread manager or a main thread there is
// nowhere to post to, so the current thread counts as the main one.
bool OnMainThread() {
  CThreadManager* manager = CThreadManager::Existing();
  CThreadWrapper* main = manager ? manager->GetMainThread() : nullptr;
  return !main || IsThreadEqual(main->GetId(), GetCurrentThreadId());
}

// The decimal text read as a signed 64-bit number, clamped to its range; 0 for no digits.
long long ReadNumber(const std::string& text) {
  return std::strtoll(text.c_str(), nullptr, 10);
}

}  // namespace

// Carries a send from another thread to the main one. The package is duplicated because the caller
// may reuse or free its own as soon as SendDataEx returns.
CArmSession::CSendDataEvent::CSendDataEvent(CArmSession* session, DWORD ticket, DWORD destId, DATAFLAG flag,
                                            CDataPackage& data, BOOL mark)
    : m_session(session),
      m_dwTicket(ticket),
      m_dwDestId(destId),
      m_wFlag(flag),
      m_pData(data.DuplicatePackage()),
      m_bMark(mark) {}

// Frees the duplicate whether the event ran or the queue destroyed it unhandled.
CArmSession::CSendDataEvent::~CSendDataEvent() {
  if (m_pData) m_pData->DestroyPackage();
}

// Runs the postponed send and reports its result under the ticket that SendDataEx gave out. If the
// duplicate couldn't be made, nothing is sent and the sink gets RV_ERROR_NULL_OBJECT.
int CArmSession::CSendDataEvent::OnMsgHandled() {
  int rv = RV_ERROR_NULL_OBJECT;
  if (m_pData) rv = m_session->SendData_i(m_dwDestId, m_wFlag, *m_pData, m_bMark);
  if (m_session->m_pSink) m_session->m_pSink->OnSendResult(m_dwTicket, m_dwDestId, m_wFlag, rv);
  return rv;
}

CArmSession::CArmSession(uint16 sessionType, uint32 rootSvrId, uint32 svrId, CArmRoom* room)
    : m_pRoom(room),
      m_dwRootSvrID(rootSvrId),
      m_dwSvrID(svrId),
      nSessionType(sessionType),
      m_dwBwWindowStart(get_tick_count()) {
  LOG_THIS_INFO("CArmSession::CArmSession, type=" << sessionType << ", svr=" << svrId << ", root=" << rootSvrId);
}

CArmSession::~CArmSession() {
  ClearVideoCache();
}

// Goes through the room at each call, so without a room there is no conference, and callers have
// to test for null.
CArmConf* CArmSession::Conf() const {
  return m_pRoom ? m_pRoom->GetConf() : nullptr;
}

uint8 CArmSession::IsFailover() const {
  return m_pRoom ? m_pRoom->IsFailover() : 0;
}

// Encodes a message into a package of its exact length and sends it through the room with flag 1.
// An encoding error is returned and nothing is sent.
template <class P>
int CArmSession::SendToRoom(P& pdu) {
  if (!m_pRoom) return RV_ERROR_WRONG_STATE;
  CDataPackage pkg(static_cast<unsigned>(pdu.GetLength()));
  int rv = pdu.Encode(pkg);
  if (rv != 0) return rv;
  return m_pRoom->SendData(pkg, 1);
}

// Like SendToRoom, but goes straight to the conference and lets the caller choose the flag.
template <class P>
int CArmSession::SendToConf(P& pdu, uint16 flag) {
  CArmConf* conf = Conf();
  if (!conf) return RV_ERROR_WRONG_STATE;
  CDataPackage pkg(static_cast<unsigned>(pdu.GetLength()));
  int rv = pdu.Encode(pkg);
  if (rv != 0) return rv;
  return conf->SendData(pkg, flag);
}

int CArmSession::Init(IUCSessionSink* pSink) {
  // A sink is accepted only while the status is SESS_STATUS_NONE. Null is accepted in any status:
  // it removes the sink and sets the status to SESS_STATUS_INIT.
  if (pSink && m_status != SESS_STATUS_NONE) {
    UC_ASSERT_AS(false, "m_status == SESS_STATUS_NONE || !pSink");
    return RV_ERROR_WRONG_STATE;
  }
  if (pSink && m_pSink) UC_ASSERT_AS(false, "!m_pSink || !pSink");
  m_pSink = pSink;
  m_status = SESS_STATUS_INIT;
  return 0;
}

// Needs a preceding Init. The answer reaches HandleSessionRegister, either through the room or on
// the session's own channel.
int CArmSession::Register() {
  if (m_status != SESS_STATUS_INIT) {
    UC_ASSERT_AS(false, "m_status == SESS_STATUS_INIT");
    return RV_ERROR_WRONG_STATE;
  }
  CUcSvrSessRegistRqst rqst(m_pRoom ? m_pRoom->GetUserID() : 0, m_dwSvrID, m_dwRootSvrID);
  m_status = SESS_STATUS_REGISTERING;
  return SendToRoom(rqst);
}

// On success the IDs come first, since the joins and later messages use them. The status opens
// before the resource loop and the sink, so the sink can send from its callback.
int CArmSession::HandleSessionRegister(CUcSvrSessRegisterRspn& pdu) {
  CSmartPointer<CArmSession> self(this);
  const int result = pdu.GetResult();
  LOG_THIS_INFO("CArmSession::HandleSessionRegister, type=" << nSessionType << ", result=" << result
                                                            << ", user=" << pdu.GetSessUserId());
  CArmConf* conf = Conf();
  // As for the room, 9 counts as success beside 0; other results change neither IDs nor status but
  // are still reported.
  if (result == 0 || result == 9) {
    m_dwUserID = pdu.GetSessUserId();
    // The server's response may name another server ID than the one the session was created with;
    // later requests use this one.
    m_dwSvrID = pdu.GetSessSvrId();
    if (conf) conf->JoinChannel(m_dwUserID, m_dwUserID, std::string(), 0xFFFFFFFF, this, 0);
    m_status = SESS_STATUS_OPEN;
    for (uint16 i = 0; pdu.GetRes() && i < pdu.GetResNum(); ++i) {
      const CUCResource& res = pdu.GetRes()[i];
      if (res.m_wType != 0) continue;
      if (res.m_strDesc.empty()) {
        LOG_THIS_WARN("CSession::HandleSessionRegister,wrong channel description, id=" << res.m_value.m_dwNumber);
        continue;
      }
      // A file that already plays when the user joins is announced here, not by an update.
      if (IsMediaFileChannel(res)) SharingChannel(res.m_value.m_dwNumber, 1);
      // Of the listed channels only this one is joined here. Others are joined when the user asks
      // for them through UpdateResource.
      if (strcasecmp(res.m_strDesc.c_str(), "GEN_SESS_DEF_CHANN_A") != 0) continue;
      if (conf) conf->JoinChannel(m_dwUserID, res.m_value.m_dwNumber, res.m_strDesc, res.m_dwId, this, 1);
    }
    CacheSessionFailover();
  }
  if (m_pSink) {
    // Same marking as in the room: bit 0x1000 tells the sink that the result belongs to a
    // failover.
    const int reported = IsFailover() ? (result | 0x1000) : result;
    m_pSink->OnRegisterConfirm(reported, pdu.GetSessUserId(), pdu.GetSessSvrId(), pdu.GetRes(), pdu.GetResNum());
  }
  if (conf) conf->CheckWaitData();
  return 0;
}

int CArmSession::Unregister(int reason) {
  // Recording stops at once, even if the request is then refused for the status.
  DetachRecorder();
  // The comparison relies on the order of the status values: those below SESS_STATUS_REGISTERING
  // have nothing to unregister.
  if (m_status < SESS_STATUS_REGISTERING) return RV_ERROR_WRONG_STATE;
  CUcSvrSessUnRegisterRqst rqst(m_dwUserID, m_dwSvrID, m_dwRootSvrID, reason);
  return SendToConf(rqst, 1);
}

void CArmSession::HandleUnregister(CUcPduBase& pdu) {
  auto& rspn = static_cast<CUcSvrSessUnRegisterRspn&>(pdu);
  // Repeating the detach after Unregister does no harm: without a recorder it returns an error,
  // which is ignored here.
  DetachRecorder();
  m_status = SESS_STATUS_INIT;
  if (CArmConf* conf = Conf()) conf->LeaveAllChannel(m_dwUserID);
  if (m_pSink) m_pSink->OnUnRegister(rspn.GetCode());
}

// Called by the room when it closes the session, without a request of this session's own. The
// reference held here covers a sink that releases the session in OnUnRegister.
void CArmSession::NotifyClose(int reason) {
  CSmartPointer<CArmSession> self(this);
  m_status = SESS_STATUS_INIT;
  DetachRecorder();
  if (m_pSink) m_pSink->OnUnRegister(reason);
}

// Splits the list in two. Channel updates of types 3 and 4 are carried out locally, by joining and
// leaving, and aren't sent. Everything else goes to the server in one request; type 1 on a channel
// does both. Entries of types 0, 3, 4 and 1 thus give a request with two entries.
int CArmSession::UpdateResource(DWORD count, CUCUpdateResource* list) {
  if (m_status != SESS_STATUS_OPEN) {
    LOG_THIS_WARN("CArmSession::UpdateResource, ERROR,m_status=" << m_status);
    return RV_ERROR_WRONG_STATE;
  }
  // The message counts its entries in 16 bits, so a longer list is refused rather than cut. A null
  // list is allowed only with count 0.
  if (count > 0xFFFF || (count && !list)) return RV_ERROR_INVALID_ARG;
  CArmConf* conf = Conf();
  // Sized for the case that every entry is passed on; n counts those really copied.
  UpdateArray out(count);
  uint16 n = 0;
  for (DWORD i = 0; i < count; ++i) {
    const CUCUpdateResource& in = list[i];
    const CUCResource& res = in.m_resource;
    const uint32 id = res.m_value.m_dwNumber;
    if (res.m_wType == 0) {
      switch (in.m_dwUpdateType) {
        case 1:
          // When a channel goes, sharing is switched off before the channel is left; on joining
          // the order is reversed.
          if (nSessionType == 7) SharingChannel(id, 0);
          if (conf) conf->LeaveChannel(m_dwUserID, id, 1, 1);
          break;
        case 3:
          if (conf) conf->JoinChannel(m_dwUserID, id, res.m_strDesc, res.m_dwId, this, 1);
          if (nSessionType == 7) SharingChannel(id, 1);
          if (nSessionType == 1 && res.m_strDesc == "VOIP_SPEAKER") BufferAV(0);
          if (nSessionType == 1 && res.m_strDesc == "VOIP_LISTEN") BufferAV(1);
          continue;
        case 4:
          if (nSessionType == 7) SharingChannel(id, 0);
          if (conf) conf->LeaveChannel(m_dwUserID, id, 1, 1);
          continue;
        default:
          break;
      }
    }
    // Reached by entries that aren't channels and by channel updates that didn't continue above.
    out.p[n++] = in;
  }
  // If all entries were handled locally there is nothing to tell the server.
  if (n) {
    CUcSvrSessUpdateResourceRqst rqst(m_dwUserID, m_dwRootSvrID, n, out.p);
    SendToRoom(rqst);
  }
  return 0;
}

// Applies the server's changes to the channels first and then shows the unchanged list to the
// sink, so a callback meets the new state.
void CArmSession::HandleResourceUpdate(CUcPduBase& pdu) {
  auto& rspn = static_cast<CUcSvrSessUpdateResourceRspn&>(pdu);
  CArmConf* conf = Conf();
  for (uint16 i = 0; rspn.GetUpdates() && i < rspn.GetCount(); ++i) {
    const CUCUpdateResource& u = rspn.GetUpdates()[i];
    const CUCResource& res = u.m_resource;
    if (u.m_dwUpdateType == 1) {
      // Type 7 sessions are left out because UpdateResource already switches sharing for them.
      if (conf && conf->IsASChannel(res.m_value.m_dwNumber) && nSessionType != 7)
        SharingChannel(res.m_value.m_dwNumber, 0);
      if (conf) conf->LeaveChannel(m_dwUserID, res.m_value.m_dwNumber, 1, 1);
    } else if (u.m_dwUpdateType == 0 && IsMediaFileChannel(res)) {
      SharingChannel(res.m_value.m_dwNumber, 1);
    } else if (u.m_dwUpdateType == 0 && res.m_dwId == m_dwUserID &&
               res.m_strDesc.find("VIDEO_") != std::string::npos) {
      // This user's own new video channel starts as unsubscribed. Until message 1030 reports a
      // subscriber, SendData_i keeps the video for it instead of sending it.
      HandleSubscription(res.m_value.m_dwNumber, 0);
    }
  }
  if (m_pSink) m_pSink->OnUpdateResource(rspn.GetCount(), rspn.GetUpdates());
}

// Computes the ID without asking the server: the low byte is replaced by 0x15 plus the session
// type. User 0x1215 in a session of type 7 gives 0x121C.
int CArmSession::QueryUserID(DWORD userId, DWORD& sessionUserId) {
  sessionUserId = (userId & 0xFFFFFF00u) + 0x15u + nSessionType;
  return 0;
}

// A known ID is answered from the map, with the callback made before this method returns.
// Otherwise a request goes out and message 1019 fills the map and makes the callback.
int CArmSession::QueryUserID(DWORD id) {
  auto it = m_userIdMap.find(id);
  if (it != m_userIdMap.end()) {
    if (m_pSink) m_pSink->OnQueryUserID(id, it->second);
    return 0;
  }
  CUcSvrQueryUserIdRqst rqst(m_dwUserID, m_dwSvrID, id);
  SendToRoom(rqst);
  return 0;
}

// Applies two limits to a send, a number of packages per burst window and a number of bytes per
// budget window. It may also change the flag, so the caller has to go on with the changed one.
// Sends with bit 0x100 already set, or with class 1 in the low byte, pass both limits.
int CArmSession::Admit(DATAFLAG& flag, unsigned length) {
  const uint8 cls = static_cast<uint8>(flag & 0xFF);
  const bool marked = (flag & 0x100) != 0;
  // Sends come from several threads and SetOpt changes the limit, so counter, budget and window
  // starts are used under one lock.
  CLockObjT<CMutexWrapper> guard(m_sendLock);
  const uint32 now = get_tick_count();
  if (cls != 1 && cls != 2 && !marked) {
    // A window that ran out (or a tick that wrapped below its start) opens a new one now, so
    // the limit holds in every window, not only in the first.
    if (m_wSendCount == 0 || now - m_dwBurstStart >= kBurstWindowMs) {
      m_dwBurstStart = now;
      m_wSendCount = 0;
    } else if (m_wSendCount >= kBurstSends) {
      LOG_THIS_WARN("CArmSession::SendData, SEND TOO MANY PACKAGE IN A LOOP1");
      return RV_ERROR_WOULD_BLOCK;
    }
    ++m_wSendCount;
  }
  if (m_nMaxSendBytes != 0 && cls != 1 && !marked) {
    if (now - m_dwBwWindowStart > kBudgetWindowMs) {
      m_dwBwWindowStart = now;
      m_nSendBudget = m_nMaxSendBytes;
    }
    // The test comes before the subtraction, so the last package may overdraw: with 100 bytes
    // left, one of 1500 passes and leaves -1400, and the next is refused. A new window starts with
    // the full amount and carries no debt over.
    if (m_nSendBudget <= 0) return RV_ERROR_FAILURE;
    m_nSendBudget -= static_cast<INT>(length);
  }
  // Set after the checks, so the bit doesn't exempt this package from the limits above. With the
  // speaker flag on, 0x0003 leaves as 0x0103.
  if ((cls == 2 || cls == 3) && m_bSpeakerFlag.load(std::memory_order_relaxed)) flag |= 0x100;
  return 0;
}

// The caller gets no ticket, but the send may still be postponed and return UC_SEND_PENDING.
int CArmSession::SendData(DWORD destId, DATAFLAG flag, CDataPackage& data, BOOL mark) {
  return SendDataEx(destId, flag, data, mark, nullptr);
}

// Can be called on any thread. On the main thread the return value is the final result. Elsewhere
// UC_SEND_PENDING means that OnSendResult will follow with the ticket; another return value means
// that the send failed and no callback comes.
int CArmSession::SendDataEx(DWORD destId, DATAFLAG flag, CDataPackage& data, BOOL mark, DWORD* ticket) {
  int rv = Admit(flag, data.GetPackageLength());
  if (rv != 0) return rv;
  if (OnMainThread()) return SendData_i(destId, flag, data, mark);
  CThreadManager* manager = CThreadManager::Existing();
  CThreadWrapper* main = manager ? manager->GetMainThread() : nullptr;
  IMsgQueue* queue = main ? main->GetMsgQueue() : nullptr;
  if (!queue) return RV_ERROR_NO_MSG_QUEUE;
  const DWORD id = m_dwNextTicket.fetch_add(1, std::memory_order_relaxed);
  rv = queue->Post(new CSendDataEvent(this, id, destId, flag, data, mark), IMsgQueue::MP_NORMAL);
  if (rv != 0) return rv;  // the queue destroyed the event: nothing follows
  if (ticket) *ticket = id;
  return UC_SEND_PENDING;
}

// The part of a send that belongs to the main thread, reached directly or through CSendDataEvent.
// The status is checked here and not at posting, since the session may close in between.
int CArmSession::SendData_i(DWORD destId, DATAFLAG flag, CDataPackage& data, BOOL mark) {
  if (m_status != SESS_STATUS_OPEN && nSessionType != kAnyStateSessType) return RV_ERROR_WRONG_STATE;
  if (m_pRecorder) {
    // The recorder may move the read position, so it is saved and restored around the call, as in
    // the room's SendData.
    data.SavePackageReadPtr();
    m_pRecorder->OnSendData(nSessionType, destId, flag, data);
    data.RewindPackage(1);
  }
  if (destId == 0) {
    LOG_THIS_WARN("CSession::SendData_i, destid is 0, sessiontype=" << nSessionType);
    return RV_ERROR_FAILURE;
  }
  for (uint32 channel : m_unsubscribedChannels) {
    if (channel != destId) continue;
    // Nobody receives this channel at present, so the package goes to the cache and the caller
    // sees success.
    KeepVideo(flag, data);
    return 0;
  }
  // The mark is the top bit of the flag: 0x0104 goes out as 0x8104.
  const uint16 wire = mark ? static_cast<uint16>(flag | 0x8000) : flag;
  CUcSvrSessAppData pdu(m_dwUserID, destId, wire, data);
  return SendToConf(pdu, wire);
}

void CArmSession::ClearVideoCache() {
  for (CCacheData& entry : m_videoCache)
    if (entry.pData) entry.pData->DestroyPackage();
  m_videoCache.clear();
}

// Keeps what a new subscriber needs to start with. Class 4 or 8 clears the cache and begins it
// anew, class 5 is added only after such a beginning, and others are dropped. The classes 5, 4, 5,
// 5, 8 in turn leave only the 8.
void CArmSession::KeepVideo(DATAFLAG flag, CDataPackage& data) {
  switch (flag & 0xFF) {
    case 4:
    case 8:
      ClearVideoCache();
      m_videoCache.push_back({data.DuplicatePackage(), flag});
      return;
    case 5:
      if (!m_videoCache.empty()) m_videoCache.push_back({data.DuplicatePackage(), flag});
      return;
    default:
      return;
  }
}

void CArmSession::ReplayVideo(uint32 channel) {
  std::list<CCacheData> entries;
  // Taking the list over empties the cache at once, so the packages can't be replayed twice; each
  // is destroyed here after sending.
  entries.swap(m_videoCache);
  for (CCacheData& entry : entries) {
    if (entry.pData) {
      // Bit 0x100 is set only in the flag given to the conference; the message itself carries the
      // flag the package was kept with.
      const uint16 flag = static_cast<uint16>(entry.wFlag | 0x100);
      CUcSvrSessAppData pdu(m_dwUserID, channel, entry.wFlag, *entry.pData);
      int rv = SendToConf(pdu, flag);
      UC_ASSERT_AS(RV_SUCCEEDED(rv), "RV_SUCCEEDED(rv)");
      entry.pData->DestroyPackage();
    }
  }
}

// Keeps a list of the channels without a subscriber, with no duplicates. A report that changes
// nothing is ignored, so the sink hears only of real changes: code 1 when a channel loses its
// subscribers, 0 when it gains one.
void CArmSession::HandleSubscription(uint32 channel, uint8 sub) {
  auto it = m_unsubscribedChannels.begin();
  while (it != m_unsubscribedChannels.end() && *it != channel) ++it;
  const bool listed = it != m_unsubscribedChannels.end();
  if (sub == 0) {
    if (listed) return;
    m_unsubscribedChannels.push_back(channel);
    uint32 value = channel;
    if (m_pSink) m_pSink->OnSessionNotify(1, &value);
    return;
  }
  if (!listed) return;
  // The channel leaves the list and the cache goes out before the sink is told, so video sent from
  // the callback follows the kept packages.
  m_unsubscribedChannels.erase(it);
  ReplayVideo(channel);
  // The sink gets a pointer to this local copy, which is valid only during the call.
  uint32 value = channel;
  if (m_pSink) m_pSink->OnSessionNotify(0, &value);
}

int CArmSession::SetOpt(DWORD option, void* value) {
  switch (option) {
    case SESS_OPT_VOICE_DISCARD:
      return m_pRoom ? m_pRoom->SetOpt(261, value) : RV_ERROR_WRONG_STATE;
    case SESS_OPT_MAX_SEND_KBPS: {
      // The value is read as a uint32, so the caller must pass a pointer to one.
      if (!value) return RV_ERROR_INVALID_ARG;
      const uint32 kbps = *static_cast<uint32*>(value);
      // Kilobits per second to bytes per second; a rate beyond the counter's range is no limit.
      const INT bytes = kbps > (0x7FFFFFFFu >> 7) ? 0 : static_cast<INT>(kbps << 7);
      // Admit reads both numbers under this lock. A rate of 512 gives 65536 bytes; the largest
      // accepted, 16777215, gives 2147483520, which still fits a signed 32-bit number. A rate of 0
      // turns the limit off.
      CLockObjT<CMutexWrapper> guard(m_sendLock);
      m_nMaxSendBytes = bytes;
      m_nSendBudget = bytes;
      return 0;
    }
    default:
      return RV_ERROR_NOT_IMPLEMENTED;
  }
}

int CArmSession::GetOpt(DWORD option, void* value) {
  // The root server ID is the one option that can be read; a null pointer gets the same answer as
  // an unknown option.
  if (option != SESS_OPT_ROOT_SVR_ID || !value) return RV_ERROR_NOT_IMPLEMENTED;
  *static_cast<uint32*>(value) = m_dwRootSvrID;
  return 0;
}

// The handle comes later, in message 1021, and reaches the sink through OnAllocFileHandle.
int CArmSession::AllocFileHandle(DWORD value) {
  if (m_status != SESS_STATUS_OPEN) {
    UC_ASSERT_AS(false, "m_status == SESS_STATUS_OPEN");
    return RV_ERROR_WRONG_STATE;
  }
  CUcSvrSessAFHandleRqst rqst(m_dwUserID, m_dwSvrID, value);
  return SendToConf(rqst, 1);
}

int CArmSession::SetUserData(const std::string& key, const std::string& value) {
  CUcSvrSessUserData_Rqst rqst(m_dwUserID, m_dwSvrID, key, value);
  return SendToRoom(rqst);
}

int CArmSession::SetUserData(const std::string& key, long long value) {
  // Room for the 20 digits of the largest unsigned 64-bit number and the terminating zero.
  char text[24];
  std::snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(value));
  return SetUserData(kUserDataPrefix + key, std::string(text));
}

// The prefix decides the form of the callback: "sessuserdata_value_page" with "7" arrives as
// "page" and 7, while a key without the prefix arrives as text. The sink is tested here, so
// callers needn't do it.
void CArmSession::HandleUserData(const std::string& key, const std::string& value) {
  if (!m_pSink) return;
  if (key.compare(0, kUserDataPrefixLen, kUserDataPrefix) == 0)
    m_pSink->OnSetUserData(key.substr(kUserDataPrefixLen), ReadNumber(value));
  else
    m_pSink->OnSetUserData(key, value);
}

// The outcome arrives as message 1041. Without bClientOwner the owner is sent as 0xFFFFFFFF
// instead of this user's ID.
int CArmSession::SetToken(const std::string& name, BOOL bSetOrRemove, const std::string& desc, BOOL bClientOwner) {
  CUcSvrSessToken_Rqst rqst(m_dwUserID, m_dwSvrID, bClientOwner ? m_dwUserID : 0xFFFFFFFF, name,
                            bSetOrRemove ? 1 : 0, desc);
  return SendToRoom(rqst);
}

// A second recorder is refused and the first one stays; the room relies on this when it attaches
// its recorder at each AttachUser.
int CArmSession::AttachRecorder(IUCRecorder* recorder) {
  if (m_pRecorder) return RV_ERROR_WRONG_STATE;
  m_pRecorder = recorder;
  return 0;
}

int CArmSession::DetachRecorder() {
  if (!m_pRecorder) return RV_ERROR_WRONG_STATE;
  m_pRecorder = nullptr;
  return 0;
}

// Takes the messages of the channels this session has joined. The type number decides the cast, so
// the two must be changed together.
void CArmSession::OnChannelData(CUcPduBase& pdu) {
  // Keeps the session alive if a sink releases it in a callback.
  CSmartPointer<CArmSession> self(this);
  switch (pdu.GetType()) {
    case 1012:
      HandleSessionRegister(static_cast<CUcSvrSessRegisterRspn&>(pdu));
      return;
    case 1014:
      HandleUnregister(pdu);
      return;
    case 1015: {
      auto& d = static_cast<CUcSvrSessAppData&>(pdu);
      if (!m_pSink) return;
      // Stands in for missing data, because the callback takes a reference.
      CDataPackage empty(0);
      m_pSink->OnReceiveData(d.GetDstId(), d.GetFirstId(), d.GetDataFlag(), d.GetData() ? *d.GetData() : empty);
      return;
    }
    case 1017:
      HandleResourceUpdate(pdu);
      return;
    case 1019: {
      auto& r = static_cast<CUcSvrQueryUserIdRspn&>(pdu);
      // Remembered before the callback, so the next query for this ID is answered without the
      // server.
      m_userIdMap[r.GetQueryId()] = r.GetFoundId();
      if (m_pSink) m_pSink->OnQueryUserID(r.GetQueryId(), r.GetFoundId());
      return;
    }
    case 1021: {
      auto& r = static_cast<CUcSvrSessAFHandleRspn&>(pdu);
      if (m_pSink) m_pSink->OnAllocFileHandle(r.GetFirst(), r.GetSecond());
      return;
    }
    case 1027:
      HandleCacheSendConfirm(pdu);
      return;
    case 1028:
      HandleCacheData(pdu);
      return;
    case 1030: {
      auto& n = static_cast<CUcSvrSessionVideoSubChangNotify&>(pdu);
      HandleSubscription(n.GetChannelId(), n.GetSubscribed());
      return;
    }
    case 1036:
      HandleCacheURL(pdu);
      return;
    case 1041: {
      auto& r = static_cast<CUcSvrSessToken_Rspn&>(pdu);
      if (!m_pSink) return;
      // This user's own request is confirmed with success or failure; another user's change is
      // passed on only when it succeeded.
      if (r.GetUserId() == m_dwUserID)
        m_pSink->OnTokenSetConfirm(r.GetResult(), r.GetName(), r.GetDesc(), r.IsSet());
      else if (r.GetResult() == 0)
        m_pSink->OnTokenSetIndication(r.GetUserId(), r.GetName(), r.GetDesc(), r.IsSet());
      return;
    }
    case 1042: {
      auto& l = static_cast<CUcSvrSessTokenListNotify&>(pdu);
      for (const CTokenInfo* t : l.GetList())
        if (m_pSink && t) m_pSink->OnTokenSetIndication(t->m_dwOwner, t->m_strName, t->m_strDesc, t->m_bFlag);
      return;
    }
    case 1044: {
      auto& r = static_cast<CUcSvrSessUserData_Rspn&>(pdu);
      HandleUserData(r.GetKey(), r.GetValue());
      return;
    }
    case 1045: {
      auto& l = static_cast<CUcSvrSessUserDataListNotify&>(pdu);
      for (const CUserDataInfo* d : l.GetList())
        if (d) HandleUserData(d->m_strKey, d->m_strValue);
      return;
    }
    case 1221: {
      auto& n = static_cast<CUcSvrSpeakerChannNumNotify&>(pdu);
      // The flag is on with fewer than two speaker channels: 1 sets it, 2 clears it. It is atomic
      // because Admit reads it on whichever thread sends.
      m_bSpeakerFlag.store(n.GetChannNum() < 2 ? 1 : 0, std::memory_order_relaxed);
      if (CArmConf* conf = Conf()) conf->SetSpeakerNum(n.GetChannNum());
      return;
    }
    default:
      UC_ASSERT_AS(false, "FALSE");
      LOG_THIS_WARN("CArmSession::OnChannelData, type=" << pdu.GetType() << ", dst=" << pdu.GetDstId());
      return;
  }
}
