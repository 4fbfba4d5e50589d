// The room through the fake engine: every wrapper to its slot with its arguments and answer,
// every room event to the controller and, converted, to the delegate, and the settings the
// engine pushes and asks for.
#include <functional>

#include "app/bridge/tests/bridge_fixture.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/util/launch_help_address.h"
#include "app/util/product_version.h"
#include "tests/support/qt/log_lines.h"

namespace bridge_test {
namespace {

// Each text holds the slot number, the engine method and the arguments as the fake engine writes
// them down, so a wrapper wired to a neighbouring slot or swapping its arguments does not match.
TEST_F(BridgeTest, EveryRoomWrapperCallsItsSlotAndAnswersTheEnginesAnswerOrNothingWithoutEngine) {
  // Wrappers with a default argument appear in the short form too: Leave(), RoomEjectUser(7) and
  // RoomHanddown() send 0, and RoomRename without data sends an empty text.
  // RoomInactivateUserAudio has no slot of its own; it is slot 31 with 0. The large numbers check
  // the width: 9007199254740993 must not be rounded, and 4000000000 must stay unsigned.
  const std::vector<WrapperCase> cases = {
      {"0 Init(lc)", [](QVMeetingManager& m) { return m.Init("lc"); }},
      {"1 InitWithParam(a=1)", [](QVMeetingManager& m) { return m.InitWithParam("a=1"); }},
      {"4 Join()", [](QVMeetingManager& m) { return m.Join(); }},
      {"5 Leave(1)", [](QVMeetingManager& m) { return m.Leave(true); }},
      {"5 Leave(0)", [](QVMeetingManager& m) { return m.Leave(); }},
      {"46 RoomIDCSetCurrent(bj)", [](QVMeetingManager& m) { return m.RoomIDCSetCurrent("bj"); }},
      {"19 RoomLock(1)", [](QVMeetingManager& m) { return m.RoomLock(true); }},
      {"20 RoomPublish(3)", [](QVMeetingManager& m) { return m.RoomPublish(3); }},
      {"21 RoomPublishTime()", [](QVMeetingManager& m) { return m.RoomPublishTime(); }},
      {"22 RoomRecord(2)", [](QVMeetingManager& m) { return m.RoomRecord(2); }},
      {"23 RoomSetData(mute.all, -9007199254740993)",
       [](QVMeetingManager& m) { return m.RoomSetData("mute.all", -9007199254740993LL); }},
      {"51 RoomGrantPresentor(9007199254740993)",
       [](QVMeetingManager& m) { return m.RoomGrantPresentor(9007199254740993LL); }},
      {"24 RoomOpenUserAudio(7)", [](QVMeetingManager& m) { return m.RoomOpenUserAudio(7); }},
      {"25 RoomCloseUserAudio(7)", [](QVMeetingManager& m) { return m.RoomCloseUserAudio(7); }},
      {"26 RoomOpenUserVideo(7)", [](QVMeetingManager& m) { return m.RoomOpenUserVideo(7); }},
      {"27 RoomCloseUserVideo(7)", [](QVMeetingManager& m) { return m.RoomCloseUserVideo(7); }},
      {"28 RoomSetUserTopmost(7, 1)", [](QVMeetingManager& m) { return m.RoomSetUserTopmost(7, true); }},
      {"31 RoomInvateUserAudio(7, 1)", [](QVMeetingManager& m) { return m.RoomInvateUserAudio(7, true); }},
      {"31 RoomInvateUserAudio(7, 0)", [](QVMeetingManager& m) { return m.RoomInactivateUserAudio(7); }},
      {"43 RoomRename(7, Kim, d)", [](QVMeetingManager& m) { return m.RoomRename(7, "Kim", "d"); }},
      {"43 RoomRename(7, Kim, )", [](QVMeetingManager& m) { return m.RoomRename(7, "Kim"); }},
      {"30 RoomUpgradeUserClient(7)", [](QVMeetingManager& m) { return m.RoomUpgradeUserClient(7); }},
      {"29 RoomEjectUser(7, 1)", [](QVMeetingManager& m) { return m.RoomEjectUser(7, true); }},
      {"29 RoomEjectUser(7, 0)", [](QVMeetingManager& m) { return m.RoomEjectUser(7); }},
      {"59 RoomNotifyBroadcastMsg(hi, 1)", [](QVMeetingManager& m) { return m.RoomNotifyBroadcastMsg("hi", true); }},
      {"36 RoomRollcall(30)", [](QVMeetingManager& m) { return m.RoomRollcall(30); }},
      {"37 RoomRollcallAck()", [](QVMeetingManager& m) { return m.RoomRollcallAck(); }},
      {"41 RoomSaveRollcallResult()", [](QVMeetingManager& m) { return m.RoomSaveRollcallResult(); }},
      {"34 RoomHandup(x)", [](QVMeetingManager& m) { return m.RoomHandup("x"); }},
      {"35 RoomHanddown(1)", [](QVMeetingManager& m) { return m.RoomHanddown(true); }},
      {"35 RoomHanddown(0)", [](QVMeetingManager& m) { return m.RoomHanddown(); }},
      {"60 RoomCallPhone(110)", [](QVMeetingManager& m) { return m.RoomCallPhone("110"); }},
      {"61 RoomCancelCalling(110)", [](QVMeetingManager& m) { return m.RoomCancelCalling("110"); }},
      {"47 RoomDetectToken()", [](QVMeetingManager& m) { return m.RoomDetectToken(); }},
      {"48 RoomGetToken(1)", [](QVMeetingManager& m) { return m.RoomGetToken(1); }},
      {"49 RoomReleaseToken()", [](QVMeetingManager& m) { return m.RoomReleaseToken(); }},
      {"52 RoomSetWebLayout(2)", [](QVMeetingManager& m) { return m.RoomSetWebLayout(2); }},
      {"58 RoomPushUserList2Web(1)", [](QVMeetingManager& m) { return m.RoomPushUserList2Web(true); }},
      {"57 RoomPushUserQuantity2Web(0)", [](QVMeetingManager& m) { return m.RoomPushUserQuantity2Web(false); }},
      {"54 RoomGetFakeUserBaseQuantity()", [](QVMeetingManager& m) { return m.RoomGetFakeUserBaseQuantity(); }},
      {"53 RoomSetFakeUserBaseQuantity(4000000000)",
       [](QVMeetingManager& m) { return m.RoomSetFakeUserBaseQuantity(4000000000u); }},
  };
  checkWrappers(cases);
}

TEST_F(BridgeTest, TheOutParameterWrappersFillWhatTheEngineGives) {
  connect();
  fake().idcList = {{"bj", "Beijing"}};
  // The current entry is deliberately not in the list, so the answer can only come from the
  // engine's own current value and not from the first list entry.
  fake().currentIdc = "sh";
  std::vector<IDCInfo> list;
  std::string current;
  manager->RoomIDCGetList(list);
  manager->RoomIDCGetCurrent(current);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].strName, "Beijing");
  EXPECT_EQ(current, "sh");
  // The empty braces zero the record, which the eight zeros expected below depend on.
  ExtraInitParam record{};
  // The null call must stop in the wrapper: slot 3 is expected to show one call, the one with the
  // record.
  manager->SetExtraInitParam(nullptr);
  manager->SetExtraInitParam(&record);
  EXPECT_EQ(fake().callsTo(3), std::vector<std::string>{"3 SetExtraInitParam({0 0 0 0 0 0 0 0})"});
}

// A host grant takes two engine calls in a fixed order: slot 50 asks for the grant, and only when
// that answers 1 does slot 23 send room.transfer.host with the new host's ID.
TEST_F(BridgeTest, AHostGrantAlsoAnnouncesTheTransferUnlessTheEngineRefusesIt) {
  connect();
  // The fake refuses because slot 50 has been given no answer yet, so the room must not hear of a
  // transfer that did not happen.
  EXPECT_FALSE(manager->RoomGrantHost(7));
  EXPECT_EQ(fake().callTexts(), std::vector<std::string>{"50 RoomGrantHost(7)"});
  // Without this the refused grant would still stand at the head of the calls compared below.
  fake().clearCalls();
  fake().answer(50, 1);
  EXPECT_TRUE(manager->RoomGrantHost(7));
  EXPECT_EQ(fake().callTexts(),
            (std::vector<std::string>{"50 RoomGrantHost(7)", "23 RoomSetData(room.transfer.host, 7)"}));
}

// One row of the event table: raise fires a single event on the engine's sink, and delegateSees is
// the one line the delegate should then have recorded.
struct EventCase {
  std::function<void(IRoomEvent&)> raise;
  const char* delegateSees;  // nullptr: the delegate is not told
};

// Each row goes the whole way: the event is posted to the fake engine, tick() lets the heartbeat
// pick it up, and the manager converts it and calls the delegate on the same thread.
TEST_F(BridgeTest, EveryRoomEventReachesTheDelegateConvertedInsideTheHeartbeat) {
  RecordingDelegate room;
  manager->setBroadcastDelegate(&room);
  connect();
  // Static storage lets the lambdas below name kim without capturing it.
  static UserInfo kim;
  kim.llUserID = 9007199254740993LL;  // above 2^53: must not pass through a double
  kim.strUserName = "Kim";
  kim.dwRole = 0x21;
  // The type table does not know 13, so the rows below expect -2147483648 for it, while role 0x21
  // passes unchanged and prints as 33.
  kim.dwUserType = 13;
  const STATE paused = 3, none = 0;
  // Several rows change value on the way: OnInit(1) arrives as connect 0 and OnInit(0) as connect
  // 7, join result 8 becomes 1, leave reason 9 becomes INT_MIN, recording state 0 becomes 2 and
  // phone status 2 becomes 1. Rollcall -1 and the negative user ID must keep their sign.
  const std::vector<EventCase> cases = {
      {[](IRoomEvent& s) { s.OnInit(1); }, "connect 0"},
      {[](IRoomEvent& s) { s.OnInit(0); }, "connect 7"},
      {[](IRoomEvent& s) { s.OnRoomJoin(0, -5, 1); }, "join 0 -5 1"},
      {[](IRoomEvent& s) { s.OnRoomJoin(8, 5, 0); }, "join 1 5 0"},
      {[](IRoomEvent& s) { s.OnRoomLeave(2); }, "leave 2"},
      {[](IRoomEvent& s) { s.OnRoomLeave(9); }, "leave -2147483648"},
      {[](IRoomEvent& s) { s.OnRoomReconnecting(); }, "reconnect"},
      {[](IRoomEvent& s) { s.OnRoomLock(1); }, "locked 1"},
      {[&](IRoomEvent& s) { s.OnRoomPublish(paused); }, "status 3"},
      {[&](IRoomEvent& s) { s.OnRoomRecord(none, "id", "url"); }, "recording 2"},
      {[](IRoomEvent& s) { s.OnRoomData("mute.all", 1); }, "info mute.all 1"},
      {[](IRoomEvent& s) { s.OnRoomUserJoin(&kim); },
       "user 9007199254740993 Kim role 33 type -2147483648 data "},
      {[](IRoomEvent& s) { s.OnRoomUserUpdate(&kim, 3); },
       "update 9007199254740993 Kim role 33 type -2147483648 data  flag 3"},
      {[](IRoomEvent& s) { s.OnRoomUserUpdate(&kim, 0); },
       "update 9007199254740993 Kim role 33 type -2147483648 data  flag 0"},
      {[](IRoomEvent& s) { s.OnRoomUserLeave(-9007199254740993LL); }, "lost -9007199254740993"},
      {[](IRoomEvent& s) { s.OnRoomBroadcastMsg("hello"); }, "message hello"},
      {[](IRoomEvent& s) { s.OnRoomRollcall(-1); }, "checkin -1"},
      {[](IRoomEvent& s) { s.OnRoomRollcallAck(8); }, "checked 8"},
      {[](IRoomEvent& s) { s.OnRoomHandup(8, "why"); }, "handup 8 why"},
      {[](IRoomEvent& s) { s.OnRoomHanddown(8); }, "handdown 8"},
      {[](IRoomEvent& s) { s.OnRoomSendLog(); }, nullptr},
      {[](IRoomEvent& s) { s.OnRoomPhoneServiceStatus(2); }, "phone 1"},
      {[](IRoomEvent& s) { s.OnRoomPhoneCallingStatus("110", 3, 4); }, "calling 110 3 4"},
      {[](IRoomEvent& s) { s.OnUpgradeNotify("http://u"); }, "upgrade http://u"},
      {[](IRoomEvent& s) { s.OnNetworkReport(200); }, "network 200"},
      {[](IRoomEvent& s) { s.OnNetworkBandwidth(4000000000u, 5); }, "bandwidth 4000000000 5"},
      {[](IRoomEvent& s) { s.OnLottery(255, "a,b"); }, "lottery 255 a,b"},
      {[](IRoomEvent& s) { s.OnRoomWebLayoutChange(3); }, nullptr},
      {[](IRoomEvent& s) { s.OnRoomWebHasUserQuantity(1); }, "webquantity 1"},
      {[](IRoomEvent& s) { s.OnRoomWebHasUserlist(0); }, "weblist 0"},
      {[](IRoomEvent& s) { s.OnLessonTimerPaused(1); }, nullptr},
      {[](IRoomEvent& s) { s.OnRoomLessonTimerStart(5); }, nullptr},
      {[](IRoomEvent& s) { s.OnRoomRollcallAddNotify(); }, nullptr},
      {[](IRoomEvent& s) { s.OnSetRecordRemindInfo(1, 1, 5); }, nullptr},
      {[](IRoomEvent& s) { s.OnRoomClassAlarm(5); }, nullptr},
  };
  manager->startHeartBeating();
  for (const EventCase& c : cases) {
    // Clearing here also drops whatever connecting recorded, so each row sees its own event alone.
    room.events.clear();
    engine.postRoom(c.raise);
    EXPECT_TRUE(room.events.empty());  // raised only inside the heartbeat
    tick();
    // The whole list is compared, so an event delivered twice fails as well, and a nullptr row
    // demands that the delegate heard nothing.
    EXPECT_EQ(room.events, c.delegateSees ? std::vector<std::string>{c.delegateSees} : std::vector<std::string>{});
  }
  // The loop clears only the events, so these thread IDs cover the calls of all rows; each must be
  // the thread that ran tick().
  for (std::thread::id id : room.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(BridgeTest, AControllerGetsTheRawEventBesideTheConvertedOne) {
  RecordingDelegate room;
  // This shared pointer keeps the controller alive to the end of the test, however the manager
  // holds it.
  auto controller = std::make_shared<RecordingController>();
  manager->setBroadcastDelegate(&room);
  manager->roomController = controller;
  connect();
  UserInfo user;
  user.llUserID = 42;
  const STATE running = 1;
  manager->startHeartBeating();
  // The lambda refers to locals and runs later, inside tick(), so user and running must still
  // exist then. Six events posted as one piece must come out in the order they were raised.
  engine.postRoom([&](IRoomEvent& s) {
    s.OnInit(0);
    s.OnRoomJoin(8, 42, 0);
    s.OnRoomPublish(running);
    s.OnRoomUserJoin(&user);
    s.OnRoomSendLog();
    s.OnRoomWebLayoutChange(2);
  });
  tick();
  // The controller gets the engine's own numbers: join result 8 stays 8 here, while the delegate
  // is told 1.
  EXPECT_EQ(controller->events,
            (std::vector<std::string>{"OnInit 0", "OnRoomJoin 8 42 0", "OnRoomPublish 1", "OnRoomUserJoin 42",
                                      "OnRoomSendLog", "OnRoomWebLayoutChange 2"}));
  // Only four of the six arrive, as the log request and the web layout have no delegate call. The
  // untouched record shows the engine's defaults: an empty name, role 8 and type 0.
  EXPECT_EQ(room.events, (std::vector<std::string>{"connect 7", "join 1 42 0", "status 1", "user 42  role 8 type 0 data "}));
}

// ---- Settings --------------------------------------------------------------------------------

class SettingsTest : public BridgeTest {
 protected:
  // The base must run first because it provides the manager and the fake engine used here. The
  // defaults are one object shared by the whole process, so values left by an earlier test have to
  // be removed.
  void SetUp() override {
    BridgeTest::SetUp();
    for (const char* key : {"save.video.width", "save.video.height", "max.video.width", "max.video.height",
                            "app.platform", "MyID", "SiteID", "WebApiUrl", "ClassID"})
      defaults.removeObjectForKey(QString::fromLatin1(key));
    manager->setBroadcastDelegate(&room);
    // The tests call this sink directly, without posting or ticking, because a setting query has
    // to be answered before the call returns.
    sink = fake().sinks.room;
  }
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  RecordingDelegate room;
  IRoomEvent* sink = nullptr;
};

// The save sizes have a floor: a stored 100 answers 320 and a stored 10 answers 240, while 640 is
// kept. For the maximum sizes 1280 and 720 stand in only when nothing is stored, since a stored
// 480 is answered as it is.
TEST_F(SettingsTest, SizeQueriesAnswerFromTheDefaultsWithTheirLowerBounds) {
  struct Case {
    const char* key;
    const char* stored;  // nullptr: nothing stored
    int answer;
  };
  const Case cases[] = {
      {"save.video.width", nullptr, 320}, {"save.video.width", "100", 320}, {"save.video.width", "640", 640},
      {"save.video.height", "10", 240},   {"save.video.height", nullptr, 240}, {"max.video.width", nullptr, 1280},
      {"max.video.height", "480", 480},   {"max.video.height", nullptr, 720},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + (c.stored ? c.stored : "-"));
    // An invalid QVariant clears the key. The last row relies on it: 480 was stored under the same
    // key just before, and the answer must be 720 again.
    defaults.setObject(c.stored ? QVariant(QString::fromLatin1(c.stored)) : QVariant(), QString::fromLatin1(c.key));
    // No row expects -7, so a query that claims success without writing its answer is caught.
    int value = -7;
    EXPECT_EQ(sink->OnSettingQuery(c.key, value), 1);
    EXPECT_EQ(value, c.answer);
  }
  int untouched = -7;
  // An unknown key answers 0 and must leave the caller's variable alone, so the engine can keep
  // its own value.
  EXPECT_EQ(sink->OnSettingQuery("video.fps", untouched), 0);
  EXPECT_EQ(untouched, -7);
  // The delegate hears each query with the value as the engine sent it.
  EXPECT_EQ(room.events.back(), "query video.fps -7");
}

TEST_F(SettingsTest, TextQueriesAnswerTheVersionAndThePlatformWordAndNothingElse) {
  std::string value = "before";
  EXPECT_EQ(sink->OnSettingQuery("app.version", value), 1);
  // The launch's version check compares the one product version (the build's, outside a bundle).
  EXPECT_EQ(value, ProductVersion::built().toStdString());
  // The delegate was told 'before', the text the variable held on entry, so it is called ahead of
  // the answer being written.
  EXPECT_EQ(room.events.back(), "query app.version 'before'");
  EXPECT_EQ(sink->OnSettingQuery("app.platform", value), 1);
  EXPECT_EQ(value, "mac");
  // A number is not accepted as a platform word; the answer falls back to mac just as with nothing
  // stored, and only a stored text such as linux replaces it.
  defaults.setInteger(5, "app.platform");
  EXPECT_EQ(sink->OnSettingQuery("app.platform", value), 1);
  EXPECT_EQ(value, "mac");
  defaults.setObject(QStringLiteral("linux"), "app.platform");
  EXPECT_EQ(sink->OnSettingQuery("app.platform", value), 1);
  EXPECT_EQ(value, "linux");
  value = "kept";
  EXPECT_EQ(sink->OnSettingQuery("app.name", value), 0);
  EXPECT_EQ(value, "kept");
  // An empty key is answered from the defaults (no match) without telling the manager.
  room.events.clear();
  // Text and number queries are separate overloads, so the empty key is tried on both.
  int number = 1;
  EXPECT_EQ(sink->OnSettingQuery("", value), 0);
  EXPECT_EQ(sink->OnSettingQuery("", number), 0);
  EXPECT_TRUE(room.events.empty());
}

TEST_F(SettingsTest, PushedSettingsAreStoredUnderTheirOwnKeysOnlyOnAnExactMatch) {
  sink->OnSettingSet("site.id", 42);
  // Pushed after site.id, so a match on the beginning of the key would leave 43 in SiteID instead
  // of 42.
  sink->OnSettingSet("site.id.old", 43);
  sink->OnSettingSet("training.user.my.id", 77);
  sink->OnSettingSet("web.api.url", std::string("https://api"));
  sink->OnSettingSet("training.class.id", std::string("c1"));
  sink->OnSettingSet("training.class.name", std::string("Physics"));
  // An empty key is dropped before the delegate is told: the event list below has six lines for
  // eight pushes.
  sink->OnSettingSet("", 9);
  sink->OnSettingSet("", std::string("x"));
  EXPECT_EQ(defaults.integerForKey("SiteID"), 42);
  EXPECT_EQ(defaults.integerForKey("MyID"), 77);
  EXPECT_EQ(defaults.stringForKey("WebApiUrl"), "https://api");
  EXPECT_EQ(defaults.stringForKey("ClassID"), "c1");
  // A key without a place of its own is not stored under its pushed name either; the delegate
  // still hears of it.
  EXPECT_FALSE(defaults.objectForKey("training.class.name").isValid());
  EXPECT_EQ(room.events, (std::vector<std::string>{"save site.id 42", "save site.id.old 43",
                                                   "save training.user.my.id 77", "save web.api.url 'https://api'",
                                                   "save training.class.id 'c1'",
                                                   "save training.class.name 'Physics'"}));
}

// The guide a launch names is kept for this run's help, never in the defaults, and the next
// launch starts without it.
TEST_F(SettingsTest, TheLaunchsHelpAddressIsKeptUntilTheNextLaunch) {
  sink->OnSettingSet("help.document.url", std::string("https://help.example/guide.pdf"));
  EXPECT_EQ(LaunchHelpAddress::get(), QStringLiteral("https://help.example/guide.pdf"));
  EXPECT_FALSE(defaults.objectForKey("help.document.url").isValid());
  // This launch text names no guide, so the address from the previous launch has to be gone by the
  // time the call returns.
  manager->connectBroadcastWithKeyValueString(QStringLiteral("ConfID=1\n"));
  // Qt treats a null and an empty QString as equal, so this checks only that no address is left.
  EXPECT_EQ(LaunchHelpAddress::get(), QString());
}

TEST_F(SettingsTest, TheLocalUsersIdPushedAsTextIsStoredAsAnIntegerWhenItIsOne) {
  struct Case {
    const char* pushed;
    // Because 0 marks a refusal, a pushed "0" cannot be expressed in this table.
    long long stored;  // 0: nothing stored
  };
  // The whole text must be one integer that fits 64 bits. Trailing letters, a leading space, the
  // empty text and a 20-digit number beyond 9223372036854775807 store nothing, not even the part
  // that could be read.
  const Case cases[] = {{"9007199254740993", 9007199254740993LL},
                        {"-5000000000", -5000000000LL},
                        {"12ab", 0},
                        {"", 0},
                        {" 12", 0},
                        {"99999999999999999999", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pushed);
    // Without this the number from an accepted row would still be there when a refused row checks
    // that nothing is stored.
    defaults.removeObjectForKey("MyID");
    sink->OnSettingSet("training.user.my.id", std::string(c.pushed));
    if (c.stored == 0) {
      EXPECT_FALSE(defaults.objectForKey("MyID").isValid());
    } else {
      EXPECT_EQ(defaults.integerForKey("MyID"), c.stored);
    }
  }
}

TEST_F(SettingsTest, APushedPasswordNeverReachesTheLog) {
  // The capture has to exist before the first push, or lines written earlier would escape the
  // check.
  peltrix_test::LogLines log;
  sink->OnSettingSet("host.password", std::string("s3cr3t-pw"));
  manager->connectBroadcastWithKeyValueString(QStringLiteral("HostPassword=s3cr3t-pw\nConfID=1"));
  manager->connectBroadcastWithLaunchCode(QStringLiteral("6170693d68747470"));
  // Only the log is kept free of the password; the delegate still receives it in full.
  EXPECT_EQ(room.events.front(), "save host.password 's3cr3t-pw'");
  const QString all = log.lines().join('\n');
  // Searching for just the first part of the password also catches a line that cuts it short.
  EXPECT_FALSE(all.contains(QStringLiteral("s3cr3t"))) << all.toStdString();
  EXPECT_FALSE(all.contains(QStringLiteral("6170693d"))) << all.toStdString();
  // The lengths prove that both launches were logged, so the checks above do not pass on an empty
  // log. The key-value text counts 22 characters, a line break and 8 more, which makes 31.
  EXPECT_TRUE(all.contains(QStringLiteral("keyValueString = <31 bytes>"))) << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("launchCode = <16 bytes>"))) << all.toStdString();
}

}  // namespace
}  // namespace bridge_test
