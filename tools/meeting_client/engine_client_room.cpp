// The room family of corvane_engine_client: joining, leaving and the roster.
//   join <host:port> <meeting ID> <user ID> <name> <role> [password]
//        starts the engine from a key/value text naming this process's load balancer, which
//        names the conference server host:port; on the connect result the client joins, as
//        the application does. Answer: InitWithParam's result (1: started).
//   leave                                   Leave(0): its result (1: leaving)
// Events:
//   room init <success>                     the connect result (1: the client joins now)
//   room join <result> <user ID> <failover> room leave <reason>     room reconnecting
//   room user <ID> <role> <name>            a user in the room, the client itself too
//   room update <ID> <role> <flag> <name>   room gone <ID>
//   room lottery <type> <users>             a lottery event (1 start, 2 result, 3 cancel)
// Roles are the roster's bits: 1 host, 2 presenter, 4 panelist, 8 attendee.
#include <string>

#include "engine/include/corvane.h"
#include "tools/meeting_client/command_loop.h"
#include "tools/meeting_client/engine_client_commands.h"
#include "tools/meeting_client/load_balancer_stub.h"

namespace {

using corvane_test::Out;

std::string N(long long v) {
  return std::to_string(v);
}

class RoomLines : public IRoomEvent {
 public:
  IRoutine* routine = nullptr;

  void OnInit(unsigned char success) override {
    Out("room init " + N(success));
    if (success && routine && !routine->Join()) Out("room join -1 0 0");
  }
  void OnRoomJoin(JoinResult result, long long userId, unsigned char failover) override {
    Out("room join " + N(result) + " " + N(userId) + " " + N(failover));
  }
  void OnRoomLeave(LeaveReason reason) override { Out("room leave " + N(reason)); }
  void OnRoomReconnecting() override { Out("room reconnecting"); }
  void OnRoomUserJoin(UserInfo* user) override {
    if (user) Out("room user " + N(user->llUserID) + " " + N(user->dwRole) + " " + user->strUserName);
  }
  void OnRoomUserUpdate(UserInfo* user, UserUpdateFlag flag) override {
    if (user)
      Out("room update " + N(user->llUserID) + " " + N(user->dwRole) + " " + N(flag) + " " + user->strUserName);
  }
  void OnRoomUserLeave(long long userId) override { Out("room gone " + N(userId)); }

  // The rest of the room's events are not lines of this family.
  void OnRoomLock(unsigned char) override {}
  void OnRoomPublish(const STATE&) override {}
  void OnRoomRecord(const STATE&, const std::string&, const std::string&) override {}
  void OnRoomData(const std::string&, long long) override {}
  void OnRoomBroadcastMsg(const std::string&) override {}
  void OnRoomRollcall(int) override {}
  void OnRoomRollcallAck(long long) override {}
  void OnRoomHandup(long long, const std::string&) override {}
  void OnRoomHanddown(long long) override {}
  int OnSettingQuery(const std::string&, int&) override { return 0; }
  unsigned char OnSettingQuery(const std::string&, std::string&) override { return 0; }
  void OnSettingSet(const std::string&, int) override {}
  void OnSettingSet(const std::string&, const std::string&) override {}
  void OnUpgradeNotify(const std::string&) override {}
  void OnNetworkReport(unsigned char) override {}
  void OnLottery(unsigned char type, const std::string& users) override { Out("room lottery " + N(type) + " " + users); }
  void OnRoomWebLayoutChange(RT_WEB_LAYOUT) override {}
  void OnRoomWebHasUserQuantity(unsigned char) override {}
  void OnRoomWebHasUserlist(unsigned char) override {}
  void OnLessonTimerPaused(unsigned char) override {}
  void OnRoomLessonTimerStart(unsigned int) override {}
  void OnRoomRollcallAddNotify() override {}
  void OnSetRecordRemindInfo(unsigned char, unsigned char, unsigned int) override {}
  void OnRoomClassAlarm(unsigned int) override {}
};

RoomLines g_lines;

std::string Join(corvane_test::EngineCommandContext& c) {
  std::string server, meeting, name, password;
  long long user = 0;
  int role = 8;
  c.args >> server >> meeting >> user >> name >> role >> password;
  if (server.empty() || meeting.empty() || name.empty()) return "-1";
  c.balancer.Serve("tcp://" + server);
  std::string ini = "ConfID=" + meeting + "\nConfName=Meeting\nGlobalUserID=" + N(user) +
                    "\nOwnerSiteID=42\nUserName=" + name + "\nUserRole=" + N(role) + "\nALBAddress=" + c.balancer.Url() +
                    "\n";
  if (!password.empty()) ini += "ConfPassword=" + password + "\n";
  ini += "[IDC]\ncount=0\n";
  return N(c.routine.InitWithParam(ini));
}

const corvane_test::EngineCommandFamily g_room(
    {
        {"join", Join},
        {"leave", [](corvane_test::EngineCommandContext& c) { return N(c.routine.Leave(0)); }},
    },
    [](IRoutine& routine, bool on) {
      g_lines.routine = on ? &routine : nullptr;
      routine.SetRoomEvent(on ? &g_lines : nullptr);
    });

}  // namespace
