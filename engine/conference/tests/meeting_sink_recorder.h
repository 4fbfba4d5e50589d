// Records what the meeting facade reports to the engine's room, one text per event.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/conference/meeting.h"

namespace corvane_test {

// A roster entry: kind 0 arrived, 1 left, 2 changed, 5 a server node dropped.
inline CUCRosterUpdate RosterUpdate(uint32 kind, uint32 node, int64 global, uint32 role = 8) {
  // Only the update type, node, user id and role are set here; anything else in the entry stays as
  // its own construction leaves it.
  CUCRosterUpdate u;
  u.m_dwUpdateType = kind;
  u.m_roster.m_dwFirst = node;
  // The id is stored unsigned, and OnRoster casts it back before printing, so -1 passed here reads
  // as -1 in the recorded text.
  u.m_roster.m_llUserId = static_cast<uint64>(global);
  u.m_roster.m_dwRole = role;
  return u;
}

// Each callback becomes one line, a leading word and then its values parted by spaces. Tests match
// on these texts, such as "join 0" and "leaveindication", so changing a word or the order of
// values breaks them.
class MeetingSinkRecorder : public IMeetingSink {
 public:
  void OnJoinConfirm(int result, DWORD count, const CSimpleResource* res) override {
    // A null list empties joinResources whatever the count says, while the text still shows the
    // reported count. The copy comes before Add, so an onEvent hook already sees the resources of
    // this join.
    joinResources.assign(res, res + (res ? count : 0));
    Add("join " + S(result) + " n=" + S(count));
  }
  void OnLeaveConfirm(int result) override { Add("leaveconfirm " + S(result)); }
  void OnLeaveIndication(int reason) override { Add("leaveindication " + S(reason)); }
  void OnRoster(DWORD count, CUCRosterUpdate* list) override {
    std::string e = "roster";
    // Entries read kind:user, so RosterUpdate(1, 5, 42) gives "roster 1:42"; node and role are not
    // shown. A count of 0 leaves the bare word "roster".
    for (DWORD i = 0; i < count; ++i)
      e += " " + S(list[i].m_dwUpdateType) + ":" + S(static_cast<int64>(list[i].m_roster.m_llUserId));
    Add(e);
  }
  void OnSessionIndication(SessType type, IMeetingSession*, BOOL flag) override {
    Add("session " + S(type) + " " + S(flag));
  }
  void OnResourceUpdate(DWORD count, const CUpdateResource* list) override {
    std::string e = "resources";
    for (DWORD i = 0; i < count; ++i)
      e += " " + S(list[i].m_dwUpdateType) + ":" + S(list[i].m_resource.m_wType) + ":" + S(list[i].m_resource.m_llId);
    Add(e);
  }
  void OnUserRole(int64 u, UserRole role, int64 by) override { Add("role " + S(u) + " " + S(role) + " " + S(by)); }
  void OnUserPriviledge(int64 u, int64 by, int64 p) override { Add("priv " + S(u) + " " + S(by) + " " + S(p)); }
  void OnStatus(int64 u, int64 by, DWORD s) override { Add("status " + S(u) + " " + S(by) + " " + S(s)); }
  void OnOrder(int64 u, int64 by, int64 o) override { Add("order " + S(u) + " " + S(by) + " " + S(o)); }
  void OnEjectUser(int64 u, int64 by) override { Add("eject " + S(u) + " " + S(by)); }
  void OnEjectUserEx(int64 u, int64 by, int r) override { Add("ejectex " + S(u) + " " + S(by) + " " + S(r)); }
  void OnRoomLock(int64 by, BOOL lock) override { Add("lock " + S(by) + " " + S(lock)); }
  void OnUnicast(DATAFLAG flag, int64 from, const BYTE* data, DWORD len) override {
    // The length bounds the copy, so the payload needs no terminator and zero bytes inside it stay
    // in the event.
    Add("unicast " + S(flag) + " " + S(from) + " " + std::string(reinterpret_cast<const char*>(data), len));
  }
  void OnBroadcast(DATAFLAG flag, int64 from, DWORD dest, const BYTE* data, DWORD len) override {
    Add("broadcast " + S(flag) + " " + S(from) + " " + S(dest) + " " +
        std::string(reinterpret_cast<const char*>(data), len));
  }
  void OnSvrData(DATAFLAG, const BYTE*, DWORD) override { Add("svrdata"); }
  void OnPublish(ActionType a, int64 u) override { Add("publish " + S(a) + " " + S(u)); }
  void OnRecord(ActionType a, int64 u, const std::string& id, const std::string& url) override {
    Add("record " + S(a) + " " + S(u) + " " + id + " " + url);
  }
  void OnSetUserData(const std::string& k, const std::string& v) override { Add("userdata " + k + "=" + v); }
  // The # sets this overload apart from the text one: the number 5 under key k gives "userdata
  // k=#5", the string "5" gives "userdata k=5".
  void OnSetUserData(const std::string& k, int64 v) override { Add("userdata " + k + "=#" + S(v)); }
  void OnTokenSetConfirm(int r, const std::string& n, const std::string& d, BOOL set) override {
    Add("tokenconfirm " + S(r) + " " + n + " " + d + " " + S(set));
  }
  void OnTokenSetIndication(int64 owner, const std::string& n, const std::string& d, BOOL set) override {
    Add("token " + S(owner) + " " + n + " " + d + " " + S(set));
  }
  void OnBroadConfig(const std::string& xml, BOOL after) override { Add("config " + S(after) + " " + xml); }
  void OnTelSysStatus(BOOL can) override { Add("telsys " + S(can)); }
  void OnNetStatus(BYTE q, BOOL send) override { Add("net " + S(q) + " " + S(send)); }
  void OnBroadMsgEx(const std::string& xml) override { Add("broadmsg " + xml); }
  void OnTelCallStatus(const std::string& phone, int s, int c) override {
    Add("telcall " + phone + " " + S(s) + " " + S(c));
  }
  void OnUserNum(DWORD n) override { Add("usernum " + S(n)); }

  // Matches plain leading characters, not whole words: "join 0" finds "join 0 n=3", but "eject"
  // also finds "ejectex" lines and "role 4" finds "role 42". Results keep arrival order, and an
  // empty prefix returns every event.
  std::vector<std::string> With(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& e : events)
      if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    return out;
  }
  std::string Last() const { return events.empty() ? std::string() : events.back(); }

  std::vector<std::string> events;
  std::vector<CSimpleResource> joinResources;
  // Optional hook, run synchronously inside the callback that reported the event, so its work
  // happens before the meeting gets control back.
  std::function<void(const std::string&)> onEvent;

 private:
  // Being a template, it lets each argument type pick its own to_string overload, so unsigned
  // values are not forced through a signed type.
  template <class T>
  static std::string S(T v) {
    return std::to_string(v);
  }
  void Add(const std::string& e) {
    // Stored before the hook runs, so Last() already returns this event there. The hook gets the
    // caller's string rather than the vector's element, which further events could move.
    events.push_back(e);
    if (onEvent) onEvent(e);
  }
};

}  // namespace corvane_test
