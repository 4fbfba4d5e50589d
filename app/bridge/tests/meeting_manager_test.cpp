// The manager's own life: the engine object, the adapters and their order, the heartbeat in
// every run-loop mode, the start inputs and the meeting options.
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtWidgets/QMenu>

#include <stdexcept>
#include <thread>

#include "app/bridge/tests/bridge_fixture.h"
#include "app/platform/appkit/application.h"
#include "app/platform/foundation/run_loop.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/util/file_util.h"
#include "tests/support/qt/log_lines.h"

namespace bridge_test {
namespace {

using CallList = std::vector<std::string>;

// The number before each call is the one answer() takes to set that call's result, as 0 for Init
// and 4 for Join. The lists are compared whole, so spelling, order and (ptr) or (null) all count.
const CallList kRegistration = {"7 SetRoomEvent(ptr)",   "6 SetChatEvent(ptr)", "14 SetAsEvent(ptr)",
                               "9 SetAuidoEvent(ptr)",  "11 SetVideoEvent(ptr)", "10 SetLodEvent(ptr)",
                               "8 SetDocEvent(ptr)",    "15 SetQaEvent(ptr)",  "12 SetVoteEvent(ptr)"};
// This is not the registration order reversed: the room sink comes first in both lists, while chat
// moves from second to sixth. RoutineRelease() closes the list, so every sink is null before the
// engine object goes.
const CallList kClearing = {"7 SetRoomEvent(null)", "9 SetAuidoEvent(null)", "11 SetVideoEvent(null)",
                           "14 SetAsEvent(null)",  "8 SetDocEvent(null)",   "6 SetChatEvent(null)",
                           "15 SetQaEvent(null)",  "12 SetVoteEvent(null)", "10 SetLodEvent(null)",
                           "RoutineRelease()"};

// Joins stretches of expected calls into one list. A single call needs braces of its own, because
// each part is a whole CallList.
CallList concat(std::initializer_list<CallList> parts) {
  CallList all;
  for (const CallList& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(BridgeTest, AConnectMakesOneEngineObjectRegistersTheNineAdaptersInOrderAndStartsOnce) {
  EXPECT_TRUE(manager->isInvalidate());
  // Init did run here, as the journal below shows; the result is false because no answer was set
  // for call 0 yet. After answer(0, 1) the same method returns true, so the result is the
  // engine's.
  EXPECT_FALSE(manager->connectBroadcastWithLaunchCode(QStringLiteral("abc")));
  ASSERT_NE(engine.routine(), nullptr);
  engine.routine()->answer(0, 1);
  // A second connect gives the engine the new input and nothing else.
  EXPECT_TRUE(manager->connectBroadcastWithLaunchCode(QStringLiteral("def")));
  // One RoutineInstance() and one round of registrations stand before two Inits. All nine sinks
  // are in place before the first Init, so nothing the engine raises from there on lacks a sink.
  EXPECT_EQ(engine.journal(),
            concat({{"RoutineInstance()"}, kRegistration, {"0 Init(abc)"}, {"0 Init(def)"}}));
  EXPECT_EQ(engine.instancesMade, 1);
  EXPECT_TRUE(manager->hasHeartBeatTimer());
  EXPECT_FALSE(manager->isInvalidate());
}

TEST_F(BridgeTest, InvalidateClearsTheSinksInItsOrderReleasesTheEngineLastAndAReconnectStartsAfresh) {
  engine.routine();
  manager->connectBroadcastWithKeyValueString(QStringLiteral("k=v"));
  manager->invalidate();
  EXPECT_EQ(engine.journal(), concat({{"RoutineInstance()"}, kRegistration, {"1 InitWithParam(k=v)"}, kClearing}));
  EXPECT_EQ(manager->routine(), nullptr);
  EXPECT_FALSE(manager->hasHeartBeatTimer());
  EXPECT_TRUE(manager->isInvalidate());

  // The new engine object has a call list of its own, so neither the first connect nor the
  // clearing shows in it. A full registration is expected again because invalidate dropped the old
  // adapters.
  manager->connectBroadcastWithKeyValueString(QStringLiteral("k=w"));
  EXPECT_EQ(engine.instancesMade, 2);
  EXPECT_EQ(fake().callTexts(), concat({kRegistration, {"1 InitWithParam(k=w)"}}));
}

// Neither a null delegate nor an invalidate may create the engine object just to clear it, and a
// second invalidate must be as harmless as the first.
TEST_F(BridgeTest, InvalidateWithoutAnEngineObjectCallsNothing) {
  manager->setBroadcastDelegate(nullptr);
  manager->invalidate();
  manager->invalidate();
  EXPECT_TRUE(engine.journal().empty());
  EXPECT_EQ(engine.instancesMade, 0);
}

TEST_F(BridgeTest, DelegatesInTheCoordinatorsOrderRegisterTheirAdaptersAtOnceAndNilCreatesNothing) {
  RecordingDelegate room;
  ModuleDelegate modules;
  manager->setBroadcastDelegate(nullptr);
  manager->setChatDelegate(nullptr);
  EXPECT_EQ(engine.instancesMade, 0);

  manager->setBroadcastDelegate(&room);
  manager->setChatDelegate(&modules);
  manager->setLodDelegate(&modules);
  manager->setAudioDelegate(&modules);
  manager->setVideoDelegate(&modules);
  manager->setDocumentDelegate(&modules);
  manager->setStreamDelegate(&modules);
  manager->setQuestionDelegate(&modules);
  manager->setInvestigationDelegate(&modules);
  // Each setter registers its own adapter at once, so the order follows the calls above and
  // differs from kRegistration: 10 comes third here and sixth there. checkRoutineInstance then
  // only fills gaps.
  const CallList coordinatorOrder = {"7 SetRoomEvent(ptr)",  "6 SetChatEvent(ptr)", "10 SetLodEvent(ptr)",
                                    "9 SetAuidoEvent(ptr)", "11 SetVideoEvent(ptr)", "8 SetDocEvent(ptr)",
                                    "14 SetAsEvent(ptr)",   "15 SetQaEvent(ptr)",  "12 SetVoteEvent(ptr)"};
  EXPECT_EQ(fake().callTexts(), coordinatorOrder);
  manager->checkRoutineInstance();
  EXPECT_EQ(fake().callTexts(), coordinatorOrder);  // all present: nothing again

  // Clearing a delegate keeps its adapter; invalidate leaves the delegates alone.
  manager->setChatDelegate(nullptr);
  EXPECT_EQ(manager->chatDelegate(), nullptr);
  manager->invalidate();
  EXPECT_EQ(manager->broadcastDelegate(), &room);
}

TEST_F(BridgeTest, ADelegateThatGoesAwayIsForgotten) {
  auto room = std::make_unique<RecordingDelegate>();
  manager->setBroadcastDelegate(room.get());
  // The manager is not told that the delegate dies. It must notice by itself, or the event posted
  // below would be delivered through a dangling pointer.
  room.reset();
  EXPECT_EQ(manager->broadcastDelegate(), nullptr);
  // The posted work waits for a pump. When the tick runs it, the room adapter is still registered
  // and finds no delegate behind it.
  engine.postRoom([](IRoomEvent& sink) { sink.OnInit(1); });
  manager->startHeartBeating();
  tick();  // nobody to tell, nothing breaks
  EXPECT_EQ(engine.heartBeats, 1);
}

TEST_F(BridgeTest, TheDocumentDataFolderIsRemovedOnlyBeforeTheDocumentAdapterIsMade) {
  // Nothing hands the ID 7 to the manager, so the removal cannot be aimed at this one document.
  const QString folder = FileUtil::getDocumentDataFilePathWithID(7);
  // A failed ASSERT leaves only this lambda, not the test. The file closes at the end of the
  // lambda, so the page is on disk before the manager acts.
  const auto plant = [&] {
    QDir().mkpath(folder);
    QFile file(folder + "/page");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  };
  plant();
  ModuleDelegate documents;
  manager->setDocumentDelegate(&documents);
  EXPECT_FALSE(QFile::exists(folder));
  plant();
  manager->setDocumentDelegate(&documents);
  manager->connectBroadcastWithLaunchCode(QStringLiteral("x"));
  EXPECT_TRUE(QFile::exists(folder + "/page"));  // the adapter existed: the pages stay
  manager->invalidate();
  // invalidate dropped the document adapter, so this connect makes a new one and removes the
  // folder again. The connect before it found the adapter in place and left the pages.
  manager->connectBroadcastWithLaunchCode(QStringLiteral("x"));
  EXPECT_FALSE(QFile::exists(folder));
}

TEST_F(BridgeTest, ANullStartTextIsNotHandedToTheEngineButTheHeartbeatAndAdaptersAreUp) {
  EXPECT_FALSE(manager->connectBroadcastWithLaunchCode(QString()));
  // With no answer set, a false result alone would not prove that the text was held back. The list
  // does: it ends after the registrations, with no 0 Init.
  EXPECT_EQ(fake().callTexts(), kRegistration);
  EXPECT_TRUE(manager->hasHeartBeatTimer());
}

TEST_F(BridgeTest, TheHeartbeatPumpsEveryTenMillisecondsAndNotAfterItStops) {
  connect();
  tick(10);
  EXPECT_EQ(engine.heartBeats, 10);
  manager->stopHeartBeating();
  tick(5);
  EXPECT_EQ(engine.heartBeats, 10);
  // A stop alone makes isInvalidate true, with no call to invalidate, so it tells of the heartbeat
  // and not of the engine object.
  EXPECT_TRUE(manager->isInvalidate());
  // A restart makes one timer again, never a second one.
  manager->startHeartBeating();
  manager->startHeartBeating();
  tick(3);
  // Ten beats from before plus three. A second timer left running beside the first would have made
  // it 16.
  EXPECT_EQ(engine.heartBeats, 13);
}

TEST_F(BridgeTest, WorkAnEngineThreadPostsIsPumpedAtOnceInEveryModeAndNotAfterTheHeartbeatStops) {
  RecordingDelegate room;
  manager->setBroadcastDelegate(&room);
  connect();
  // The fake clock stays put throughout: no tick is ever due, so only a wake can pump.
  const auto postFromAnotherThread = [&](int posts) {
    std::thread poster([&] {
      for (int i = 0; i < posts; ++i)
        engine.postFromThread([](fake_engine::FakeRoutine& routine) {
          // The sink is looked up when the work runs, not when it is posted, since it may have
          // been cleared in between.
          if (routine.sinks.room != nullptr) routine.sinks.room->OnInit(1);
        });
    });
    poster.join();  // the barrier: every post and its wake are done
  };
  int beats = engine.heartBeats;
  postFromAnotherThread(3);
  // The wake only queues a beat; the pump itself runs when the events are drained on this thread,
  // never on the posting one.
  EXPECT_TRUE(manager->hasQueuedWakeBeat());
  peltrix_test::drainEvents();
  // Three posts, one queued pump, which takes all three.
  EXPECT_EQ(room.events.size(), 3u);
  EXPECT_EQ(engine.heartBeats, beats + 1);
  EXPECT_FALSE(manager->hasQueuedWakeBeat());
  {
    // In this mode a wake served only in the default mode would stay queued until the panel
    // closed.
    platform::RunLoop::ModeScope modal(QString::fromLatin1(platform::kModalPanelRunLoopMode));
    postFromAnotherThread(1);
    peltrix_test::drainEvents();
    EXPECT_EQ(room.events.size(), 4u);
  }
  // A pump queued before the stop finds no manager when it runs, and later posts queue none.
  beats = engine.heartBeats;
  postFromAnotherThread(1);
  manager->stopHeartBeating();
  peltrix_test::drainEvents();
  postFromAnotherThread(1);
  peltrix_test::drainEvents();
  EXPECT_EQ(engine.heartBeats, beats);
  EXPECT_EQ(room.events.size(), 4u);
  // A restart wakes again; the pump takes the two posts that waited as well.
  manager->startHeartBeating();
  postFromAnotherThread(1);
  peltrix_test::drainEvents();
  // Four events so far, one posted before the stop, one after it and one after the restart make
  // seven.
  EXPECT_EQ(room.events.size(), 7u);
}

TEST_F(BridgeTest, AnEngineTimerDueBeforeTheNextTickGetsAPumpAtItsTimeAndALaterOneWaitsForTheTick) {
  connect();
  const int beats = engine.heartBeats;
  // Moves the clock and lets due timers fire, then returns the beats since the connect, so the
  // expected numbers add up instead of starting again at each step.
  const auto after = [&](int ms) {
    clock.advanceMs(ms);
    peltrix_test::drainEvents();
    return engine.heartBeats - beats;
  };
  // Counted from the connect, the tick at 10 ms pumps and leaves a timer for 13 ms. Nothing
  // happens at 12, the extra pump comes at 13, nothing at 19, and the next tick is still at 20:
  // the extra pump does not shift the grid.
  engine.dueMs = 3;  // what the tick's pump leaves: a timer 3 ms out
  EXPECT_EQ(after(10), 1);
  engine.dueMs = -1;
  EXPECT_EQ(after(2), 1);
  EXPECT_EQ(after(1), 2);  // at its time
  EXPECT_EQ(after(6), 2);
  EXPECT_EQ(after(1), 3);  // the tick, on its own grid
  engine.dueMs = 10;  // the tick comes first
  EXPECT_EQ(after(9), 3);
  EXPECT_EQ(after(1), 4);
  // A pending one goes with the heartbeat.
  engine.dueMs = 4;
  // The timer left at 30 ms would fall due at 40 together with the tick, and the two give one
  // pump, from 4 to 5. That pump leaves a timer for 44 ms, which the stop must cancel.
  EXPECT_EQ(after(10), 5);
  manager->stopHeartBeating();
  EXPECT_EQ(after(20), 5);
}

TEST_F(BridgeTest, ATimerThatIsNotTheCurrentOneInvalidatesItselfAndPumpsNothing) {
  connect();
  int fired = 0;
  // This timer has the heartbeat's period but was not made by the manager. heartBeat tells its own
  // timer from others by the argument it is given.
  auto stale = platform::Timer::scheduledTimer(0.01, true, [&](platform::Timer& timer) {
    ++fired;
    manager->heartBeat(timer);
  });
  manager->stopHeartBeating();
  manager->startHeartBeating();
  tick(3);
  // A repeating timer would have fired three times in three ticks. It fired once, because
  // heartBeat invalidated it on that first call; the three beats come from the manager's own
  // timer.
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(stale->isValid());
  EXPECT_EQ(engine.heartBeats, 3);
}

TEST_F(BridgeTest, TheHeartbeatGoesOnInsideAModalRunAndAnOpenMenu) {
  connect();
  platform::Application::shared();
  const auto beatsDuring = [&](const std::function<void(QEventLoop&)>& open) {
    const int before = engine.heartBeats;
    QEventLoop nested;
    int steps = 0;
    // Steps one to nine each advance the clock by 10 ms and queue the next step, which lets the
    // nested loop serve its timers in between. The tenth quits, so about nine beats fit in and
    // eight is the lower bound.
    std::function<void()> step = [&] {
      if (++steps == 10) {
        nested.quit();
        return;
      }
      clock.advanceMs(10);
      QMetaObject::invokeMethod(&nested, step, Qt::QueuedConnection);
    };
    open(nested);
    QMetaObject::invokeMethod(&nested, step, Qt::QueuedConnection);
    nested.exec();
    return engine.heartBeats - before;
  };
  int modal = beatsDuring([](QEventLoop&) {});
  {
    platform::RunLoop::ModeScope scope(QString::fromLatin1(platform::kModalPanelRunLoopMode));
    modal = beatsDuring([](QEventLoop&) {});
  }
  EXPECT_GE(modal, 8);
  QMenu menu;
  menu.addAction(QStringLiteral("one"));
  menu.popup(QPoint(10, 10));
  peltrix_test::drainEvents();
  // Without this check the count below could pass in the default mode and say nothing about an
  // open menu.
  ASSERT_EQ(platform::RunLoop::main()->currentMode(), QString::fromLatin1(platform::kEventTrackingRunLoopMode));
  EXPECT_GE(beatsDuring([](QEventLoop&) {}), 8);
  menu.hide();
}

TEST_F(BridgeTest, AHandlerThatRunsANestedLoopIsNotPumpedAgainInsideIt) {
  RecordingDelegate room;
  manager->setBroadcastDelegate(&room);
  room.onConnect = [&] {
    platform::RunLoop::ModeScope modal(QString::fromLatin1(platform::kModalPanelRunLoopMode));
    tick(5);  // the timer fires in here and must not enter the engine again
  };
  connect();
  engine.postRoom([](IRoomEvent& sink) { sink.OnInit(1); });
  tick();
  EXPECT_EQ(room.events, std::vector<std::string>{"connect 0"});
  // A depth of 1 means that no pump began while another was running, although five periods went by
  // inside the handler.
  EXPECT_EQ(engine.deepestHeartBeat, 1);
  tick(2);
  // The outer beat and the two later ticks make at least three; the bound leaves open whether
  // ticks inside the handler count.
  EXPECT_GE(engine.heartBeats, 3);
}

// Keeps the text of each alert in a list, so a test can read what would have been shown.
struct ThrowingManager : QVMeetingManager {
  std::vector<std::string> alerts;
  void alertMessageWithException(const std::exception& e) override { alerts.push_back(e.what()); }
};

TEST_F(BridgeTest, AnExceptionInsideThePumpIsLoggedHandedOnAndTheHeartbeatGoesOn) {
  manager = std::make_unique<ThrowingManager>();
  auto& throwing = static_cast<ThrowingManager&>(*manager);
  RecordingDelegate room;
  manager->setBroadcastDelegate(&room);
  room.onConnect = [] { throw std::runtime_error("boom"); };
  connect();
  peltrix_test::LogLines log;
  engine.postRoom([](IRoomEvent& sink) { sink.OnInit(1); });
  // An int is not a std::exception, so it can be logged but not handed to
  // alertMessageWithException.
  engine.post([](fake_engine::FakeRoutine&) { throw 42; });
  tick();
  EXPECT_EQ(throwing.alerts, std::vector<std::string>{"boom"});
  EXPECT_EQ(log.count(QStringLiteral("exception = boom")), 1);
  tick();  // the event after the failed one comes on the next beat
  tick();
  EXPECT_EQ(log.lines().filter(QStringLiteral("exception = ")).size(), 2);
  EXPECT_EQ(engine.heartBeats, 3);
}

TEST_F(BridgeTest, OnlyTheEnginesFourLogLevelsArePassedOn) {
  for (int level : {-1, 0, 1, 2, 3, 4, 8}) manager->setLogLevel(level);
  // Levels outside 0 to 3 are dropped, not clamped: clamping would have added a 0 at the front and
  // two 3s at the end.
  EXPECT_EQ(engine.logLevels, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(BridgeTest, MeetingOptionsReachTheEngineAsTheRecordAndTheDefaultsAsDecimalText) {
  YWExtraInitParam param;
  param.enablePhoneSupport = true;
  param.videoMaxWidth = 640;
  param.videoMaxHeight = 480;
  param.videoMaxFps = 15;
  param.videoAutoFps = true;
  param.fileshareMaxFileQuantity = 5;
  param.fileshareMaxSizePerFile = -1;
  manager->connectExtraInitParam(param);
  // The second value, 0, is autoRecordOnServer, left unset above. The size limit of -1 goes
  // through unchanged. The options create the engine object but register no adapters.
  EXPECT_EQ(fake().callTexts(), std::vector<std::string>{"3 SetExtraInitParam({1 0 640 480 15 1 5 -1})"});
  EXPECT_EQ(engine.lodWithMicAllowed, 1);
  EXPECT_TRUE(engine.journal().front() == "RoutineInstance()");
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  EXPECT_EQ(defaults.stringForKey("ExtraInitParam.enablePhoneSupport"), "1");
  EXPECT_EQ(defaults.stringForKey("ExtraInitParam.autoRecordOnServer"), "0");
  EXPECT_EQ(defaults.stringForKey("ExtraInitParam.videoMaxWidth"), "640");
  EXPECT_EQ(defaults.stringForKey("ExtraInitParam.videoAutoFps"), "1");
  EXPECT_EQ(defaults.stringForKey("ExtraInitParam.fileshareMaxSizePerFile"), "-1");
}

TEST_F(BridgeTest, JoinAndLeaveReachTheEngineOnlyWithAnEngineObject) {
  peltrix_test::LogLines log;
  EXPECT_FALSE(manager->join());
  EXPECT_FALSE(manager->leaveAndShouldTerminateBroadcast(true));
  EXPECT_EQ(log.lines().filter(QStringLiteral("mRoutine is nil")).size(), 2);
  connect();
  // Only Join gets an answer. Leave still returns false below although the engine receives it, so
  // false does not mean that the call was held back.
  fake().answer(4, 1);
  EXPECT_TRUE(manager->join());
  EXPECT_FALSE(manager->leaveAndShouldTerminateBroadcast(true));
  EXPECT_EQ(fake().callTexts(), (std::vector<std::string>{"4 Join()", "5 Leave(1)"}));
}

}  // namespace
}  // namespace bridge_test
