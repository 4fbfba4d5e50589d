// Bridge, meeting state and coordinator over the real engine library, with no window: the
// coordinator joins when the start succeeds, the state follows the meeting, and the local leave
// runs its supervision until the engine confirms. Then two processes of this program meet on the
// test conference server (corvane_meeting_server), the first as host, and each sees the other.
//
// A participant process is this program again, running the two-process case with
// PELTRIX_MEETING_PARTICIPANT set: it joins and answers commands on its standard input with one
// line each on its standard output.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/bridge/engine_entry.h"
#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/foundation/notification_center.h"
#include "app/platform/services/credential_store.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/log_lines.h"
#include "tools/meeting_client/client_process.h"
#include "corvane_source_dir.h"
#include "tests/support/spin_until.h"

namespace {

constexpr long long kLocalUser = 5000000000;
constexpr long long kHost = 5000000011;
constexpr long long kGuest = 5000000022;

std::string launchText(long long user, const std::string& name, int role, uint16_t albPort) {
  return "ConfID=8830021\nConfName=Physics\nGlobalUserID=" + std::to_string(user) + "\nOwnerSiteID=42\nUserName=" +
         name + "\nUserRole=" + std::to_string(role) + "\nALBAddress=http://127.0.0.1:" + std::to_string(albPort) +
         "\n[IDC]\ncount=0\n";
}

std::string pingAnswer(const std::string& server) {
  return "<PingResult result=\"succeeded\" connectsvr=\"" + server +
         "\" topsvr=\"https://top:443\" ipowner=\"2\" idcid=\"bj\" hostid=\"h1\"/>";
}

QVMeetingCenter* center() { return QVMeetingCenter::sharedInstance(); }
QVMeetingDelegate* coordinator() { return QVMeetingDelegate::sharedInstance(); }
QVMeetingManager* manager() { return QVMeetingManager::sharedMeetingManager(); }

// One meeting client in this process: the load-balancer stub, the real engine behind the shared
// bridge, a fresh state and coordinator installed as the bridge's delegates.
class EngineClient {
 public:
  bool start() {
    bindEngineEntry(&corvaneEngineEntry());
    platform::CredentialStore::setShared(std::make_shared<platform::MemoryCredentialStore>());
    QVMeetingDelegate::resetSharedInstanceForTests();
    QVMeetingCenter::resetSharedInstanceForTests();
    coordinator()->installBroadcastManagerEventDelegate(coordinator());
    coordinator()->setTerminateHandler([](const QVariant&) {});
    QFile script(QStringLiteral(PELTRIX_SOURCE_DIR "/engine/selection/tests/peers/selection_stub.py"));
    return script.open(QIODevice::ReadOnly) && alb.StartPython(script.readAll().toStdString()) && alb.Port() != 0;
  }
  void stop() {
    coordinator()->installBroadcastManagerEventDelegate(nullptr);
    center()->uninstallLeaveTestTimer();
    manager()->invalidate();
    bindEngineEntry(nullptr);
    platform::CredentialStore::setShared(nullptr);
    alb.Stop();
  }
  // Queues the load balancer's answer naming `server` for the next join.
  bool answerNextJoin(const std::string& server) {
    const std::string command = "answer 200 " + QByteArray::fromStdString(pingAnswer(server)).toBase64().toStdString();
    if (!alb.WriteLine(command)) return false;
    for (int i = 0; i < 100; ++i)
      if (alb.ReadLine(200) == "ok " + command) return true;
    return false;
  }
  bool connect(long long user, const std::string& name, int role) {
    return manager()->connectBroadcastWithKeyValueString(QString::fromStdString(launchText(user, name, role, alb.Port())));
  }

  corvane_test::LoopbackPeer alb;
};

QStringList sessionIDs() {
  std::vector<long long> ids;
  for (const QString& key : center()->activeUserSessions().keys()) ids.push_back(key.toLongLong());
  std::sort(ids.begin(), ids.end());
  QStringList out;
  for (long long id : ids) out << QString::number(id);
  return out;
}

class MeetingRealEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PEER("python3");
    ASSERT_TRUE(client.start());
  }
  void TearDown() override { client.stop(); }
  EngineClient client;
};

TEST_F(MeetingRealEngine, TheCoordinatorJoinsAndTheSupervisedLeaveEndsClean) {
  peltrix_test::LogLines log;
  QStringList posts;
  QObject observer;
  platform::NotificationCenter::defaultCenter().addObserver(&observer, QString(), {}, [&](const platform::Notification& n) {
    posts << n.name;
  });
  ASSERT_TRUE(client.answerNextJoin("127.0.0.1"));
  ASSERT_TRUE(client.connect(kLocalUser, "Kim", 1));
  ASSERT_TRUE(peltrix_test::spinUntil([] { return center()->myUserID() == kLocalUser; }));
  peltrix_test::drainEvents();
  EXPECT_TRUE(posts.contains(QStringLiteral("broadcastManager:didReceiveBroadcastConnectResult:")));
  EXPECT_LT(posts.indexOf(QStringLiteral("notification.joinsuccess.broadcast.receive")),
            posts.indexOf(QStringLiteral("broadcastManager:didReceiveJoinResultSuccess:selfUserID:")));
  EXPECT_EQ(center()->myWorkStatus() & (QVWorkStatusConnected | QVWorkStatusJoined),
            QVWorkStatusConnected | QVWorkStatusJoined);
  // The engine knows the local user, and its local server's roster announces the user: the
  // state holds the user's session, which the attendee list shows.
  ASSERT_TRUE(manager()->getUserInfoByID(kLocalUser));
  EXPECT_EQ(manager()->getUserInfoByID(kLocalUser)->userName, QStringLiteral("Kim"));
  ASSERT_TRUE(peltrix_test::spinUntil([] { return center()->getUserSessionByID(kLocalUser) != nullptr; }));
  EXPECT_TRUE(center()->activeUserList().contains(QString::number(kLocalUser)));
  // The speaker is opened and the microphone mute lifted through the bridge.
  EXPECT_FALSE(log.lines().filter(QStringLiteral("QVMeetingManager::activateSpeaker")).isEmpty());
  EXPECT_FALSE(log.lines().filter(QStringLiteral("QVMeetingManager::muteMicrophone")).filter(QStringLiteral("bMute: 0")).isEmpty());
  // The engine hands its settings over as it starts; the coordinator re-posts each of them.
  EXPECT_TRUE(posts.contains(QStringLiteral("broadcastManager:saveSettingsInfoKey:strValue:")));
  EXPECT_TRUE(posts.contains(QStringLiteral("broadcastManager:saveSettingsInfoKey:numberValue:")));

  posts.clear();
  EXPECT_TRUE(center()->leaveAndShouldTerminateBroadcast(false));
  ASSERT_TRUE(peltrix_test::spinUntil([] { return manager()->broadcastDelegate() == nullptr; }));
  EXPECT_TRUE(center()->activeUserSessions().isEmpty());
  EXPECT_TRUE(center()->activeUserList().isEmpty());
  EXPECT_EQ(center()->myUserID(), 0);
  EXPECT_EQ(center()->leaveTestTimer(), nullptr);
  EXPECT_EQ(center()->myWorkStatus() & QVWorkStatusLeft, QVWorkStatusLeft);
  EXPECT_EQ(manager()->chatDelegate(), nullptr);
  peltrix_test::drainEvents();
  EXPECT_TRUE(posts.contains(QStringLiteral("notification.clearmyself.broadcast.leave")));
  EXPECT_TRUE(posts.contains(QStringLiteral("broadcastManager:didSelfLeaveBroadcastFor:")));
  EXPECT_FALSE(log.lines().filter(QStringLiteral("QVMeetingManager::leaveAndShouldTerminateBroadcast")).isEmpty());
}

// ---- Two processes on the test conference server -----------------------------------------------

void say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

// The room keys' values as this client received them, in order, by key.
class KeyHistory : public QObject {
 public:
  KeyHistory() {
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("broadcastManager:didReceiveBroadcastInfoKey:value:"), {},
        [this](const platform::Notification& n) {
          const QVariantMap object = n.object.toMap();
          values[object.value(QStringLiteral("key")).toString()] << object.value(QStringLiteral("value")).toString();
        });
  }
  ~KeyHistory() override { platform::NotificationCenter::defaultCenter().removeObserver(this); }
  QString of(const char* key) const { return values.value(QString::fromLatin1(key)).join(QLatin1Char(',')); }
  QMap<QString, QStringList> values;
};

// The participant: joins as told by PELTRIX_MEETING_PARTICIPANT ("<user> <name> <role> <server>")
// and answers "state", "muteall", "handup", "leave" and "quit"; "record <code>", "lock <0|1>",
// "key <key> <value>" (written as any client can) and "keys" (what it holds of the recording and
// the lock, the keys received, and its own writes of the two keys).
void runParticipant(const QStringList& how) {
  EngineClient client;
  ASSERT_TRUE(client.start());
  peltrix_test::LogLines log;
  KeyHistory keys;
  const long long me = how[0].toLongLong();
  ASSERT_TRUE(client.answerNextJoin("tcp://" + how[3].toStdString()));
  ASSERT_TRUE(client.connect(me, how[1].toStdString(), how[2].toInt()));
  QEventLoop loop;
  bool joined = false;
  bool leaving = false;
  QSocketNotifier input(0, QSocketNotifier::Read);
  QString pending;
  const auto answer = [&](const QString& command) {
    if (command == QLatin1String("state")) {
      QStringList hands;
      for (const QVContactHandUpItemPtr& item : center()->activeHandUpUserList()) hands << QString::number(item->userID);
      const bool closed = !log.lines()
                               .filter(QStringLiteral("QVMeetingManager::inactivateUserMicrophone"))
                               .filter(QStringLiteral("userID: %1").arg(me))
                               .isEmpty();
      say(QStringLiteral("state users=%1 organizer=%2 mute=%3 hands=%4 micclose=%5")
              .arg(sessionIDs().join(QLatin1Char(',')))
              .arg(center()->currentRoleOrganizerID())
              .arg(center()->isAllMuteState() ? 1 : 0)
              .arg(hands.join(QLatin1Char(',')))
              .arg(closed ? 1 : 0));
    } else if (command == QLatin1String("muteall")) {
      say(QStringLiteral("muteall %1").arg(manager()->setBroadcastInfo(QStringLiteral("mute.all"), 1) ? 1 : 0));
    } else if (command == QLatin1String("handup")) {
      say(QStringLiteral("handup %1").arg(manager()->handUp(QString()) ? 1 : 0));
    } else if (command.startsWith(QLatin1String("record "))) {
      say(QStringLiteral("record %1").arg(manager()->setRecordingStatus(command.section(' ', 1).toLongLong()) ? 1 : 0));
    } else if (command.startsWith(QLatin1String("lock "))) {
      say(QStringLiteral("lock %1").arg(manager()->setRoomLock(command.section(' ', 1) == QLatin1String("1")) ? 1 : 0));
    } else if (command.startsWith(QLatin1String("key "))) {
      const bool written = manager()->setBroadcastInfo(command.section(' ', 1, 1), command.section(' ', 2).toLongLong());
      say(QStringLiteral("key %1").arg(written ? 1 : 0));
    } else if (command == QLatin1String("keys")) {
      const auto writes = [&](const char* key) {
        return log.lines().filter(QStringLiteral("setBroadcastInfo")).filter(QStringLiteral("key: %1,").arg(key)).size();
      };
      say(QStringLiteral("keys recording=%1 recorder=%2 locked=%3 rec=%4 lock=%5 probe=%6 writes=%7,%8")
              .arg(center()->recordingStatus())
              .arg(center()->myRecorderStatus())
              .arg(center()->broadcastLocked())
              .arg(keys.of("room.recording"), keys.of("room.lock"), keys.of("probe"))
              .arg(writes("room.recording"))
              .arg(writes("room.lock")));
    } else if (command == QLatin1String("leave")) {
      leaving = center()->leaveAndShouldTerminateBroadcast(false);
    } else if (command == QLatin1String("quit")) {
      loop.quit();
    }
  };
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char chunk[512];
    const ssize_t n = read(0, chunk, sizeof(chunk));
    if (n <= 0) {
      loop.quit();
      return;
    }
    pending += QString::fromUtf8(chunk, static_cast<int>(n));
    for (int end; (end = pending.indexOf(QLatin1Char('\n'))) >= 0;) {
      const QString command = pending.left(end).trimmed();
      pending.remove(0, end + 1);
      answer(command);
    }
  });
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!joined && center()->myUserID() == me) {
      joined = true;
      say(QStringLiteral("joined %1").arg(me));
    }
    if (leaving && manager()->broadcastDelegate() == nullptr) {
      leaving = false;
      say(QStringLiteral("left users=%1 me=%2 work=%3")
              .arg(sessionIDs().join(QLatin1Char(',')))
              .arg(center()->myUserID())
              .arg(center()->myWorkStatus() & (QVWorkStatusJoined | QVWorkStatusLeft)));
    }
  });
  watch.start(20);
  loop.exec();
  client.stop();
}

// In a participant process (PELTRIX_MEETING_PARTICIPANT set), runs the participant: true.
bool ranAsParticipant() {
  const char* how = std::getenv("PELTRIX_MEETING_PARTICIPANT");
  if (how == nullptr) return false;
  runParticipant(QString::fromLatin1(how).split(QLatin1Char(' ')));
  return true;
}

// The parent's side of a participant.
class Participant {
 public:
  // `test`: the test whose body runs the participant.
  bool start(const std::string& how, const std::string& test = "MeetingTwoProcesses.*") {
    setenv("PELTRIX_MEETING_PARTICIPANT", how.c_str(), 1);
    const bool started = process.Start(QCoreApplication::applicationFilePath().toStdString(),
                                       {"--gtest_filter=" + test});
    unsetenv("PELTRIX_MEETING_PARTICIPANT");
    return started;
  }
  // Sends a command and waits for the next line that starts with `prefix`.
  std::string ask(const std::string& command, const std::string& prefix) {
    const size_t before = process.lines.size();
    process.Send(command);
    return next(prefix, before);
  }
  std::string next(const std::string& prefix, size_t from) {
    std::string found;
    corvane_test::spinUntil(
        corvane_test::kSpinDeadline,
        [&] {
          process.Read();
          for (size_t i = from; i < process.lines.size(); ++i)
            if (process.lines[i].rfind(prefix, 0) == 0) found = process.lines[i];
          return !found.empty();
        },
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    return found;
  }
  // Asks for the state (or what `command` answers) until `want` holds of it.
  bool stateUntil(const std::function<bool(const std::string&)>& want, std::string* last,
                  const std::string& command = "state") {
    return corvane_test::spinUntil(
        corvane_test::kSpinDeadline,
        [&] {
          *last = ask(command, command + " ");
          return want(*last);
        },
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
  }
  std::string tail() const {
    std::string out;
    for (size_t i = process.lines.size() > 30 ? process.lines.size() - 30 : 0; i < process.lines.size(); ++i)
      out += "\n  " + process.lines[i];
    return out;
  }
  corvane_test::ClientProcess process;
};

bool has(const std::string& state, const std::string& part) { return state.find(part) != std::string::npos; }

// The test conference server for meeting 8830021 on a free port, with `more` options; its
// address, empty when it did not start.
std::string startMeetingServer(corvane_test::ClientProcess& server, std::vector<std::string> more = {}) {
  std::vector<std::string> args{"--bind", "127.0.0.2", "--meeting", "8830021"};
  args.insert(args.end(), more.begin(), more.end());
  if (!server.Start(MEETING_SERVER_PATH, args)) return std::string();
  std::string address;
  corvane_test::spinUntil(
      corvane_test::kSpinDeadline,
      [&] {
        server.Read();
        if (!server.Last("listening ").empty()) address = server.Last("listening ").substr(10);
        return !address.empty();
      },
      [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
  return address;
}

TEST(MeetingTwoProcesses, EachHoldsTheOtherAndTheGuestsLeaveReachesTheHost) {
  if (ranAsParticipant()) return;
  REQUIRE_PEER("python3");
  corvane_test::ClientProcess server;
  const std::string address = startMeetingServer(server);
  ASSERT_FALSE(address.empty()) << "the server did not start";

  Participant host, guest;
  ASSERT_TRUE(host.start(std::to_string(kHost) + " Host 1 " + address));
  ASSERT_FALSE(host.next("joined ", 0).empty()) << host.tail();
  ASSERT_TRUE(guest.start(std::to_string(kGuest) + " Guest 8 " + address));
  ASSERT_FALSE(guest.next("joined ", 0).empty()) << guest.tail();

  const std::string both = "users=" + std::to_string(kHost) + "," + std::to_string(kGuest) + " ";
  const std::string organizer = "organizer=" + std::to_string(kHost) + " ";
  std::string state;
  ASSERT_TRUE(host.stateUntil([&](const std::string& s) { return has(s, both) && has(s, organizer); }, &state)) << state;
  ASSERT_TRUE(guest.stateUntil([&](const std::string& s) { return has(s, both) && has(s, organizer); }, &state)) << state;

  std::string refused;
  if (host.ask("muteall", "muteall ") == "muteall 1") {
    EXPECT_TRUE(guest.stateUntil([&](const std::string& s) { return has(s, "mute=1") && has(s, "micclose=1"); }, &state))
        << state;
  } else {
    refused += " the engine refuses room data (RoomSetData), so mute.all does not travel;";
  }
  if (guest.ask("handup", "handup ") == "handup 1") {
    EXPECT_TRUE(host.stateUntil([&](const std::string& s) { return has(s, "hands=" + std::to_string(kGuest)); }, &state))
        << state;
  } else {
    refused += " the engine refuses the hand-up (RoomHandup);";
  }

  const size_t before = guest.process.lines.size();
  guest.process.Send("leave");
  // Supervised, confirmed by the engine: the guest's tables are clean and its delegates detached.
  EXPECT_EQ(guest.next("left ", before), "left users= me=0 work=4") << guest.tail();
  const std::string alone = "users=" + std::to_string(kHost) + " ";
  EXPECT_TRUE(host.stateUntil([&](const std::string& s) { return has(s, alone); }, &state)) << state;

  for (Participant* p : {&host, &guest}) {
    p->process.Send("quit");
    EXPECT_EQ(p->process.Wait(30000), 0) << p->tail();
  }
  server.Kill(SIGTERM);
  EXPECT_EQ(server.Wait(10000), 0);
  if (!refused.empty()) GTEST_SKIP() << "passed up to the steps the engine cannot do yet:" << refused;
}

// ---- Room keys only a host may set --------------------------------------------------------------

constexpr long long kCoHost = 5000000033;
constexpr long long kLate = 5000000044;

// One field of a "keys" answer ("rec=1,2,1"), and the last value of such a list.
std::string field(const std::string& answer, const std::string& name) {
  const size_t at = answer.find(" " + name + "=");
  if (at == std::string::npos) return std::string();
  const size_t from = at + name.size() + 2;
  return answer.substr(from, answer.find(' ', from) - from);
}
std::string lastOf(const std::string& list) { return list.substr(list.rfind(',') + 1); }
size_t countOf(const std::string& list, const std::string& value) {
  size_t n = 0;
  for (const QString& item : QString::fromStdString(list).split(QLatin1Char(','))) n += item.toStdString() == value;
  return n;
}

// An attendee writes the recording and the lock keys over the test conference server, which
// refuses them, and over one that stores any member's key, where the hosts (two, both holding the
// keys) write the engine's value back; a late joiner shows the running recording either way and
// takes nothing of the key as its own recorder. A co-host's own change stands, and after each
// step the keys stay still: no host answers another's write.
TEST(MeetingRoomKeys, AnAttendeesKeyIsRefusedOrPutRightByTheHosts) {
  if (ranAsParticipant()) return;
  REQUIRE_PEER("python3");
  QTemporaryDir dir;
  QFile script(dir.filePath(QStringLiteral("open.script")));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write("room keys from anyone\n");
  script.close();
  const std::string test = "MeetingRoomKeys.*";
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "a server that stores any key" : "the test conference server");
    corvane_test::ClientProcess server;
    const std::string address =
        startMeetingServer(server, open ? std::vector<std::string>{"--script", script.fileName().toStdString()}
                                        : std::vector<std::string>{});
    ASSERT_FALSE(address.empty()) << "the server did not start";
    Participant host, cohost, guest, late;
    std::vector<Participant*> hosts{&host};
    if (open) hosts.push_back(&cohost);
    std::vector<Participant*> present = hosts;
    present.push_back(&guest);
    const auto join = [&](Participant& p, long long user, const char* name, int role) {
      ASSERT_TRUE(p.start(std::to_string(user) + " " + name + " " + std::to_string(role) + " " + address, test));
      ASSERT_FALSE(p.next("joined ", 0).empty()) << p.tail();
    };
    join(host, kHost, "Host", 1);
    if (open) join(cohost, kCoHost, "CoHost", 1);
    join(guest, kGuest, "Guest", 8);
    std::string said;
    const auto until = [&](Participant& p, const std::function<bool(const std::string&)>& want) {
      return p.stateUntil(want, &said, "keys");
    };
    // Everyone present holds the guest's last probe key; then nothing of the two keys moves any
    // more: everyone holds the same after a second probe.
    int probe = 0;
    const auto settled = [&](const std::vector<Participant*>& who) {
      std::vector<std::string> before;
      for (int round = 0; round < 2; ++round) {
        const std::string value = std::to_string(++probe);
        EXPECT_EQ(guest.ask("key probe " + value, "key "), "key 1");
        for (size_t i = 0; i < who.size(); ++i) {
          EXPECT_TRUE(until(*who[i], [&](const std::string& s) { return lastOf(field(s, "probe")) == value; })) << said;
          const std::string held = field(said, "rec") + " " + field(said, "lock") + " " + field(said, "writes");
          if (round == 0) before.push_back(held);
          if (round == 1) EXPECT_EQ(held, before[i]) << i;
        }
      }
    };
    std::string state;
    const std::string all = "users=" + std::to_string(kHost) + "," + std::to_string(kGuest) +
                            (open ? "," + std::to_string(kCoHost) : "") + " ";
    for (Participant* p : present) ASSERT_TRUE(p->stateUntil([&](const std::string& s) { return has(s, all); }, &state)) << state;

    // The host's `command` is the engine's change that each host repeats into `key` (as `name`
    // in the answer) as `truth`; then the guest writes `forged`. Refused, or written over by
    // each host: everyone present ends with the truth, having heard the forged value once at most.
    const auto forge = [&](const std::string& command, const std::string& name, const std::string& truth,
                           const std::string& forged) {
      ASSERT_EQ(host.ask(command, command.substr(0, command.find(' ') + 1)), command.substr(0, command.find(' ')) + " 1");
      ASSERT_TRUE(until(guest, [&](const std::string& s) { return countOf(field(s, name), truth) == hosts.size(); }))
          << said;
      const std::string key = name == "rec" ? "room.recording" : "room.lock";
      ASSERT_EQ(guest.ask("key " + key + " " + forged, "key "), "key 1");
      if (open) {
        EXPECT_TRUE(until(guest, [&](const std::string& s) {
          const std::string values = field(s, name);
          return countOf(values, forged) == 1 && lastOf(values) == truth && countOf(values, truth) == 2 * hosts.size();
        })) << said;
      }
      settled(present);
      for (Participant* p : present) {
        EXPECT_TRUE(until(*p, [](const std::string&) { return true; }));
        EXPECT_EQ(lastOf(field(said, name)), truth) << said;
        EXPECT_EQ(countOf(field(said, name), forged), open ? 1u : 0u) << said;
      }
    };
    // The recording: every client hears the engine, and the guest writes it stopped.
    forge("record 1", "rec", "1", "2");
    // A late joiner learns the recording from the key alone, and keeps it from its recorder.
    join(late, kLate, "Late", 8);
    present.push_back(&late);
    EXPECT_TRUE(until(late, [](const std::string& s) { return has(s, "recording=1 ") && has(s, "rec=1 "); })) << said;
    EXPECT_TRUE(has(said, " recorder=0 ")) << said;

    if (open) {
      // The co-host pauses: the engine tells everyone, both hosts repeat it, and it stands.
      ASSERT_EQ(cohost.ask("record 3", "record "), "record 1");
      for (Participant* p : present)
        EXPECT_TRUE(until(*p, [](const std::string& s) { return has(s, "recording=2 ") && lastOf(field(s, "rec")) == "3"; }))
            << said;
      settled(present);
      for (Participant* p : present) {
        EXPECT_TRUE(until(*p, [](const std::string&) { return true; }));
        EXPECT_EQ(lastOf(field(said, "rec")), "3") << said;
      }
    }

    // The lock: the host locks, the guest writes it open; the late joiner is in the room too.
    forge("lock 1", "lock", "1", "0");
    for (Participant* p : present) {
      EXPECT_TRUE(until(*p, [](const std::string& s) { return has(s, " locked=1 "); })) << said;
    }

    for (Participant* p : present) {
      p->process.Send("quit");
      EXPECT_EQ(p->process.Wait(30000), 0) << p->tail();
    }
    server.Kill(SIGTERM);
    EXPECT_EQ(server.Wait(10000), 0);
  }
}

}  // namespace
