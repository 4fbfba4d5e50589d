/*
 * Drives the share engine through starts, stops, rejoins and leaves against scripted links, and
 * checks its answer, its state and what it sends. The links record each call by name and in order,
 * so a test compares the whole list and clears it after set-up to see just the later calls. In
 * these tests myStatus reads 3 while a share is started and 0 otherwise. Notifications go through
 * the process-wide default center and are handled on a later turn, so events must be drained
 * before a result is read.
 */
#include <QtCore/QStringList>

#include <functional>

#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/state/state_notifications.h"
#include "app/platform/foundation/notification_center.h"
#include "app/reachability/qv_network_reachability.h"
#include "app/sharing/tests/sharing_fixture.h"

namespace sharing_test {
namespace {

using platform::Rect;
using Calls = std::vector<std::string>;

// One row of the table: `arrange` changes freshly reset links, then `start` runs on a new engine.
struct StartCase {
  const char* name;
  std::function<void(ScriptedLinks&)> arrange;
  std::function<bool(QVDesktopEngine&)> start;
  bool answer;
  int64_t status;  // after the start
  // Expected even when the start fails, since a failed start can leave its mode behind: "not
  // joined" ends with status 0 but mode 1, while "window 0" is turned down before the mode is
  // touched and stays at 0.
  int64_t mode;
  Calls calls;
};

// The call lists show how far a start gets. A second desktop start answers true and sends nothing
// more. A refused AsBegin ends the start there, so no token is asked for and the status stays 0. A
// region of 1440 x 900 at the origin counts as the desktop (mode 1); 300 x 200 stays a region
// (mode 2).
TEST_F(SharingTest, StartsAnswerAndSendAsTheStateAllows) {
  const std::vector<StartCase> cases = {
      {"desktop", [](ScriptedLinks&) {}, [](QVDesktopEngine& e) { return e.startCaptureASStreamDesktop(); }, true,
       3, 1, {"AsBegin", "RoomGetToken 1"}},
      {"desktop twice", [](ScriptedLinks&) {},
       [](QVDesktopEngine& e) { return e.startCaptureASStreamDesktop() && e.startCaptureASStreamDesktop(); }, true, 3,
       1, {"AsBegin", "RoomGetToken 1"}},
      {"not joined", [](ScriptedLinks& l) { l.user = 0; },
       [](QVDesktopEngine& e) { return e.startCaptureASStreamDesktop(); }, false, 0, 1, {}},
      {"no bridge", [](ScriptedLinks& l) { l.manager = false; },
       [](QVDesktopEngine& e) { return e.startCaptureASStreamWithWindow(9); }, false, 0, 4, {}},
      {"refused", [](ScriptedLinks& l) { l.beginAnswer = false; },
       [](QVDesktopEngine& e) { return e.startCaptureASStreamWithWindow(9); }, false, 0, 4, {"AsBegin"}},
      {"wayland desktop", [](ScriptedLinks& l) { l.wayland = true; },
       [](QVDesktopEngine& e) { return e.startCaptureASStreamDesktop(); }, false, 0, 1, {}},
      {"wayland window", [](ScriptedLinks& l) { l.wayland = true; },
       [](QVDesktopEngine& e) { return e.startCaptureASStreamWithWindow(9); }, false, 0, 4, {}},
      {"window 0", [](ScriptedLinks&) {}, [](QVDesktopEngine& e) { return e.startCaptureASStreamWithWindow(0); },
       false, 0, 0, {}},
      {"region of the whole screen", [](ScriptedLinks&) {},
       [](QVDesktopEngine& e) { return e.startCaptureASStreamWithScreen(std::nullopt, Rect(0, 0, 1440, 900)); },
       true, 3, 1, {"AsBegin", "RoomGetToken 1"}},
      {"smaller region", [](ScriptedLinks&) {},
       [](QVDesktopEngine& e) { return e.startCaptureASStreamWithScreen(std::nullopt, Rect(10, 20, 300, 200)); },
       true, 3, 2, {"AsBegin", "RoomGetToken 1"}},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each row, so no status or mode carries over. The old engine is destroyed
    // before the links are reset, and the reset replaces the whole object, so its engine pointer
    // has to be set again.
    engine = std::make_unique<QVDesktopEngine>();
    links = ScriptedLinks();
    links.engine = engine.get();
    engine->setLinks(&links);
    // After setLinks, because the engine holds a pointer to this same object and sees the row's
    // changes when it starts.
    c.arrange(links);
    EXPECT_EQ(c.start(*engine), c.answer);
    EXPECT_EQ(engine->myStatus.load(), c.status);
    EXPECT_EQ(engine->myModeState.load(), c.mode);
    EXPECT_EQ(links.calls, c.calls);
  }
}

TEST_F(SharingTest, TheRateIsSixForAWindowAndTenElse) {
  // The mode is written directly with no share started, so the rate is shown to follow from the
  // mode alone.
  for (int64_t mode : {0, 1, 2}) {
    engine->myModeState = mode;
    EXPECT_EQ(engine->OnAsQueryFps(), 10) << mode;
  }
  engine->myModeState = 4;
  EXPECT_EQ(engine->OnAsQueryFps(), 6);
}

// A stop with nothing started succeeds without a call. A refused AsEnd leaves the status at 3, so
// the stop can be tried again; the token is released after the accepted end, which is why the list
// holds two AsEnd and one RoomReleaseToken.
TEST_F(SharingTest, StopsSendOnlyWhileStartedAndKeepTheBitWhenRefused) {
  EXPECT_TRUE(engine->stopCaptureASStream());
  EXPECT_TRUE(links.calls.empty());
  ASSERT_TRUE(engine->startCaptureASStreamDesktop());
  links.calls.clear();
  links.endAnswer = false;
  EXPECT_FALSE(engine->stopCaptureASStream());
  EXPECT_EQ(engine->myStatus.load(), 3);
  links.endAnswer = true;
  EXPECT_TRUE(engine->stopCaptureASStream());
  EXPECT_EQ(engine->myStatus.load(), 0);
  EXPECT_EQ(links.calls, (Calls{"AsEnd", "AsEnd", "RoomReleaseToken"}));
  // Without the bridge a stop answers false even though nothing is started, unlike the first stop
  // above.
  links.manager = false;
  EXPECT_FALSE(engine->stopCaptureASStream());
}

TEST_F(SharingTest, AnotherAttendeesEndResetsTheLocalShare) {
  server.screen = QImage(1440, 900, QImage::Format_RGB32);
  server.screen.fill(Qt::gray);
  ASSERT_TRUE(engine->startCaptureASStreamDesktop());
  pull();
  // The 900 rows become 896, the nearest multiple of 16 (56 x 16).
  ASSERT_EQ(frameSize(), QSize(1440, 896));
  // No stop is called here: the incoming end alone must clear the started state, the frame, its
  // buffer and the preview picture, and give the token back.
  engine->OnAsEnd();
  EXPECT_FALSE(engine->isBegin());
  EXPECT_EQ(frameSize(), QSize(0, 0));
  EXPECT_EQ(engine->cacheBuffer.size(), 0);
  EXPECT_EQ(engine->previewImage(), nullptr);
  EXPECT_EQ(links.calls.back(), "RoomReleaseToken");
}

TEST_F(SharingTest, RejoinAndReachabilityResendTheBeginOnlyWhileStarted) {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  const QString join = QString::fromLatin1(QVNotif::notification_joinsuccess_broadcast_receive);
  center.postNotificationName(join);
  peltrix_test::drainEvents();
  EXPECT_TRUE(links.calls.empty());
  ASSERT_TRUE(engine->startCaptureASStreamDesktop());
  links.calls.clear();
  center.postNotificationName(join);
  // Both posts wait for one drain and are not merged: each resends its own begin and token
  // request.
  center.postNotificationName(QString::fromLatin1(QVNotif::applicationReachabilityDidChanged_));
  peltrix_test::drainEvents();
  EXPECT_EQ(links.calls, (Calls{"AsBegin", "RoomGetToken 1", "AsBegin", "RoomGetToken 1"}));
  links.calls.clear();
  // With the network unreachable a rejoin sends nothing, yet the share stays started, so a later
  // notice can still resend the begin.
  links.reach = false;
  center.postNotificationName(join);
  peltrix_test::drainEvents();
  EXPECT_TRUE(links.calls.empty());
  EXPECT_EQ(engine->myStatus.load(), 3);
}

TEST_F(SharingTest, LeavingWhileStartedPostsTheCloseOnceAndChangesNothing) {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  int closes = 0;
  QObject observer;
  center.addObserver(&observer, QString::fromLatin1(QVDesktopEngine_closeShareASStreamWhenClearMySelf_), {},
                     [&](const platform::Notification&) { ++closes; });
  const QString leave = QString::fromLatin1(QVNotif::notification_clearmyself_broadcast_leave);
  center.postNotificationName(leave);
  peltrix_test::drainEvents();
  EXPECT_EQ(closes, 0);
  ASSERT_TRUE(engine->startCaptureASStreamDesktop());
  center.postNotificationName(leave);
  EXPECT_EQ(closes, 0);  // queued, not inline
  peltrix_test::drainEvents();
  EXPECT_EQ(closes, 1);
  // Leaving just announces the close; the engine does not end its own share, so whoever observes
  // the notice has to stop it.
  EXPECT_EQ(engine->myStatus.load(), 3);
}

}  // namespace
}  // namespace sharing_test
