// ConferenceMember: one member of a meeting held in this process at the conference layer: an
// engine conference connection (CArmConf) with its default room and the module sessions the
// server announces, joined to a meeting server directly. Its links run over TP on TCP or on
// reliable UDP as its connection type chooses: the connector factory it gives the conference
// answers every link the conference asks for with that type. The meeting facade is one per
// process; this lets a test or benchmark hold many members, on either transport, in one.
//
// What arrives is kept as text events ("members 11,22", "room <channel> <sender ID> <flag>
// <text>", "sess <type> register <result>", "sess <type> data <dest> <sender ID> <flag> <text>",
// "sess <type> stored <file> <block> <result>", "sess <type> block <file> <block> <bytes>"),
// sender IDs as global user IDs; data is also counted.
//
// Threads: the engine main thread. Ownership: holds its conference, room and sessions by
// reference and lets them go in Close (and its destructor).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/result_codes.h"
#include "engine/conference/arm_conf.h"
#include "engine/conference/tests/gcc_sink_recorder.h"
#include "engine/conference/uc_room.h"
#include "engine/conference/uc_session.h"
#include "engine/tp/tp_mgr.h"

namespace corvane_test {

class ConferenceMember : public IUCRoomSink {
 public:
  static constexpr unsigned int kTcp = 0x10001;   // TP over TCP
  static constexpr unsigned int kRudp = 0x40002;  // TP over reliable UDP

  explicit ConferenceMember(unsigned int connType) : m_factory(connType) {
    m_gcc.onEvent = [this](const std::string& e) {
      if (e.compare(0, 7, "join 0 ") == 0) OnJoined();
    };
  }
  ~ConferenceMember() { Close(); }
  ConferenceMember(const ConferenceMember&) = delete;
  ConferenceMember& operator=(const ConferenceMember&) = delete;

  // Joins the meeting on server ("host:port") as user; 0 or the conference's code.
  int Join(const std::string& server, const std::string& meeting, int64 user, uint32 role = 8,
           const std::string& password = "") {
    m_user = user;
    m_conf = new CArmConf(&m_factory);
    CConfInitParam param;
    param.m_strConfID = meeting;
    param.m_strConfPass = password;
    param.m_strAlbAddr = "http://" + server;
    param.m_llUserID = user;
    if (int rv = m_conf->Init(&m_gcc, param, nullptr)) return rv;
    uint8 direct = 1;
    m_conf->SetOpt(0, &direct);
    m_me.m_llUserId = static_cast<uint64>(user);
    m_me.m_strUserName = "u" + std::to_string(user);
    m_me.m_dwRole = role;
    return m_conf->Join(0, nullptr, 0, nullptr, &m_me);
  }

  // Registers in the announced session of type; 0 or the session's code (10011: not announced).
  int RegisterSession(uint16 type) {
    if (!m_room) return RV_ERROR_WRONG_STATE;
    IUCSession* raw = nullptr;
    if (m_room->AttachUser(type, raw) != 0 || !raw) return RV_ERROR_NOT_FOUND;
    auto& s = m_sessions[type];
    s = std::make_unique<Session>(*this, type);
    s->session = raw;
    raw->ReleaseReference();  // the smart pointer holds its own
    raw->Init(s.get());
    return raw->Register();
  }

  int SendRoom(uint32 channel, uint16 flag, const std::string& bytes, bool mark = false) {
    if (!m_room) return RV_ERROR_WRONG_STATE;
    CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                     static_cast<unsigned>(bytes.size()));
    return m_room->SendData(channel, flag, pkg, mark);
  }
  int SendSession(uint16 type, uint32 dest, uint16 flag, const std::string& bytes, bool mark = false) {
    IUCSession* s = SessionOf(type);
    if (!s) return RV_ERROR_WRONG_STATE;
    CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                     static_cast<unsigned>(bytes.size()));
    return s->SendData(dest, flag, pkg, mark);
  }
  int PutBlock(uint16 type, uint32 file, uint32 block, const std::string& bytes) {
    IUCSession* s = SessionOf(type);
    if (!s) return RV_ERROR_WRONG_STATE;
    CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                     static_cast<unsigned>(bytes.size()));
    return s->SendCacheData(file, block, pkg, 0);
  }
  int GetBlock(uint16 type, uint32 file, uint32 block, uint32 priority = 0, bool direct = true) {
    IUCSession* s = SessionOf(type);
    return s ? s->RequestCacheData(file, block, static_cast<CRPriority>(priority), direct) : RV_ERROR_WRONG_STATE;
  }

  // Ends the member's part: the conference is left at once (its links close) and let go.
  void Close() {
    if (m_conf) m_conf->Leave(1, 0);
    for (auto& [type, s] : m_sessions)
      if (s->session) s->session->Init(nullptr);
    m_sessions.clear();
    m_room = nullptr;
    m_conf = nullptr;
  }

  CArmConf* Conf() const { return m_conf.Get(); }
  uint32 RoomUser() const { return m_roomUser; }
  bool Registered() const { return m_roomUser != 0; }
  // The session user ID the server gave this member in type; 0 before.
  uint32 SessionUser(uint16 type) const {
    auto it = m_sessions.find(type);
    return it == m_sessions.end() ? 0 : it->second->user;
  }
  // "members <id>,<id>,..." of the last roster change; empty before the first.
  const std::string& Members() const { return m_members; }
  bool Has(const std::string& event) const {
    for (const std::string& e : events)
      if (e == event) return true;
    return false;
  }
  const std::vector<std::string>& Events() const { return events; }

  std::vector<std::string> events;
  std::set<uint16> announced;       // session types the server announced
  uint64_t roomData = 0;            // room data received
  uint64_t sessionData = 0;         // session data received
  std::map<std::pair<uint32, uint32>, std::string> blocks;  // fetched blocks by file and block
  size_t m_printLimit = 200;        // longer data is counted, not written out

  // IUCRoomSink
  void OnRegisterConfirm(int result, DWORD userId, DWORD, const CUCResource*) override {
    if (result == 0) m_roomUser = userId;
    Add("register " + S(result));
  }
  void OnUnregisterConfirm(int) override {}
  void OnUnregisterNotify(int, DWORD) override {}
  void OnSessionCreateConfirm(int, WORD, CUCResource*, DWORD, DWORD) override {}
  void OnSessionCreateIndication(WORD type, DWORD, DWORD, BOOL) override {
    announced.insert(type);
    Add("session " + S(type));
  }
  void OnSessionClose(WORD, int, DWORD) override {}
  void OnRoster(DWORD count, CUCRosterUpdate* list) override {
    for (DWORD i = 0; i < count; ++i) {
      const int64 id = static_cast<int64>(list[i].m_roster.m_llUserId);
      if (list[i].m_dwUpdateType == 1) {
        m_globals.erase(id);
      } else if (list[i].m_dwUpdateType == 0 || list[i].m_dwUpdateType == 2) {
        m_globals.insert(id);
        m_byUser[list[i].m_roster.m_dwFirst & 0xFFFFFF00u] = id;
      }
    }
    m_members = "members ";
    bool first = true;
    for (int64 id : m_globals) m_members += (first ? "" : ",") + S(id), first = false;
    Add(m_members);
  }
  void OnResourceUpdate(DWORD, const CUCUpdateResource*) override {}
  void OnUserRole(DWORD, UserRole, DWORD) override {}
  void OnUserPriviledge(DWORD, DWORD, int64) override {}
  void OnStatus(DWORD, DWORD, DWORD) override {}
  void OnOrder(DWORD, DWORD, int64) override {}
  void OnEjectUser(DWORD, DWORD) override {}
  void OnRoomLock(DWORD, BOOL) override {}
  void OnReceiveData(DWORD channel, DWORD sender, WORD flag, CDataPackage& data) override {
    ++roomData;
    if (data.GetPackageLength() <= m_printLimit)
      Add("room " + S(channel) + " " + S(Global(sender)) + " " + S(flag) + " " + data.FlattenPackage());
  }
  void OnPublish(ActionType, DWORD) override {}
  void OnRecord(ActionType, DWORD) override {}
  void OnSetUserData(const std::string&, const std::string&) override {}
  void OnSetUserData(const std::string&, int64) override {}
  void OnTokenSetConfirm(int, const std::string&, const std::string&, BOOL) override {}
  void OnTokenSetIndication(DWORD, const std::string&, const std::string&, BOOL) override {}
  void OnBroadConfig(const std::string&) override {}
  void OnBroadMsgEx(const std::string&) override {}
  void OnRoleNotify(DWORD, DWORD) override {}
  void OnTelSysStatus(BOOL) override {}
  void OnRecordStop(const std::string&, const std::string&) override {}
  void OnEjectUserEx(DWORD, DWORD, int) override {}
  void OnTelCallStatus(const std::string&, int, int) override {}
  void OnUserNum(DWORD) override {}

 private:
  // Every link the conference asks for, of the member's connection type.
  class Factory : public IConnectorFactory {
   public:
    explicit Factory(unsigned int type) : m_type(type) {}
    int Connect(unsigned int, IConnector*& out, ThreadStrategy strategy) override {
      return CTPMgr::Instance()->Connect(m_type, out, strategy);
    }

   private:
    unsigned int m_type;
  };

  class Session final : public IUCSessionSink {
   public:
    Session(ConferenceMember& owner, uint16 type) : m_owner(owner), m_type(type) {}
    void OnRegisterConfirm(int result, DWORD userId, DWORD, const CUCResource*, DWORD) override {
      if (result == 0) user = userId;
      Say("register " + S(result));
    }
    void OnUnRegister(int) override {}
    void OnUpdateResource(DWORD, CUCUpdateResource*) override {}
    void OnReceiveData(DWORD dest, DWORD src, WORD flag, CDataPackage& data) override {
      ++m_owner.sessionData;
      if (data.GetPackageLength() <= m_owner.m_printLimit)
        Say("data " + S(dest) + " " + S(m_owner.Global(src)) + " " + S(flag) + " " + data.FlattenPackage());
    }
    void OnQueryUserID(DWORD, DWORD) override {}
    void OnAllocFileHandle(DWORD, DWORD) override {}
    void OnSendCacheData(DWORD file, DWORD block, int result) override {
      Say("stored " + S(file) + " " + S(block) + " " + S(result));
    }
    void OnRequestCacheData(DWORD file, DWORD block, CDataPackage& data) override {
      m_owner.blocks[{file, block}] = data.FlattenPackage();
      Say("block " + S(file) + " " + S(block) + " " + S(data.GetPackageLength()));
    }
    void OnSessionNotify(DWORD, void*) override {}
    void OnSetUserData(const std::string&, const std::string&) override {}
    void OnSetUserData(const std::string&, long long) override {}
    void OnTokenSetConfirm(int, const std::string&, const std::string&, BOOL) override {}
    void OnTokenSetIndication(DWORD, const std::string&, const std::string&, BOOL) override {}

    CSmartPointer<IUCSession> session;
    uint32 user = 0;

   private:
    void Say(const std::string& e) { m_owner.Add("sess " + S(m_type) + " " + e); }
    ConferenceMember& m_owner;
    uint16 m_type;
  };

  static std::string S(int64 v) { return std::to_string(v); }
  void Add(const std::string& e) { events.push_back(e); }
  int64 Global(uint32 id) const {
    auto it = m_byUser.find(id & 0xFFFFFF00u);
    return it == m_byUser.end() ? 0 : it->second;
  }
  IUCSession* SessionOf(uint16 type) const {
    auto it = m_sessions.find(type);
    return it == m_sessions.end() ? nullptr : it->second->session.Get();
  }

  // The conference is open: its default room registers this member.
  void OnJoined() {
    CArmRoom* room = m_conf ? m_conf->GetDefaultRoom() : nullptr;
    if (!room) return;
    m_room = room;
    m_room->Init(this);
    m_room->Register(0x20001, m_me);
  }

  Factory m_factory;
  GccSinkRecorder m_gcc;
  CSmartPointer<CArmConf> m_conf;
  CSmartPointer<IUCRoom> m_room;
  std::map<uint16, std::unique_ptr<Session>> m_sessions;
  CUCRosterInfo m_me;
  int64 m_user = 0;
  uint32 m_roomUser = 0;
  std::set<int64> m_globals;
  std::map<uint32, int64> m_byUser;  // node -> global user ID
  std::string m_members;
};

}  // namespace corvane_test
