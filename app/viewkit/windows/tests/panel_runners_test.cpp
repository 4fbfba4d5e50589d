/*
 * Drives modal panels, sheets and their runners through whole shows. A modal show blocks the test
 * in a nested run, so whatever has to happen during it is queued beforehand with after(), which
 * uses the modal panel mode by default. The queued work checks the state in mid-run and then ends
 * the run; the lines after the call check what is left. Panels supplies the fake clock and a
 * parent window, and Runner adds a panel whose runner is called directly.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include <memory>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/view.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/run_loop.h"
#include "app/viewkit/windows/meeting_modal_controller.h"
#include "app/viewkit/windows/model_window_controller.h"
#include "app/viewkit/windows/my_meeting_window_controller.h"
#include "app/viewkit/windows/tests/windows_fixtures.h"
#include "tests/support/qt/fake_platform_clock.h"

namespace {

using platform::Application;
using platform::Rect;
using platform::Size;
using platform::Window;
using windows_fixtures::after;
using windows_fixtures::parentWindow;
using windows_fixtures::TestPanel;

// True only if all five buttons are in the asked state, so a mix gives false for either value.
// Every one of the buttons has to exist, as each is used without a null check.
bool buttonsEnabled(Window* w, bool enabled) {
  for (int type : {platform::kWindowCloseButton, platform::kWindowMiniaturizeButton, platform::kWindowZoomButton,
                   platform::kWindowToolbarButton, platform::kWindowFullScreenButton}) {
    if (w->standardWindowButton(type)->isEnabled() != enabled) return false;
  }
  return true;
}

struct Panels : ::testing::Test {
  // Declared before the parent, because members are built in order and parentWindow() already
  // drains events.
  peltrix_test::FakePlatformClock clock;
  std::unique_ptr<Window> parent = parentWindow();
  void SetUp() override { clock.pump(20); }
  void TearDown() override { clock.pump(0); }
};

TEST_F(Panels, AModalPanelsTimerPressesConfirmInsideTheRunAndTheShowReturnsAfterTheCompletion) {
  TestPanel panel;
  QStringList log;
  // Queued before the show, since the call below does not return until this work has ended the
  // run.
  after(0.2, [&] {
    log << QStringLiteral("inside: depth %1 mode %2 shown %3 buttons off %4")
               .arg(Application::shared()->modalDepth())
               .arg(panel.showMode())
               .arg(panel.window()->isVisible())
               .arg(buttonsEnabled(panel.window(), false));
    EXPECT_EQ(panel.modalForWindow(), parent.get());
    EXPECT_NE(panel.currentModalInstance(), nullptr);
    EXPECT_EQ(panel.window()->contentView(), panel.content);
    // The fixture builds the window with 50 by 50 content, so this size shows that it was fitted
    // to the content view.
    EXPECT_EQ(panel.window()->contentRect().size, (Size{300, 200}));
    // The click goes through confirmDidPress to closeWindowByReturnCode with the stop response,
    // which is the -1000 seen in the log.
    panel.content->confirm->performClick();
  });
  const bool shown = panel.showModalForWindow(parent.get(), [&](qint64 code) { log << QStringLiteral("done %1").arg(code); });
  log << QStringLiteral("returned %1").arg(shown);
  // The order is the point: the handler gets its code before the show returns to its caller.
  EXPECT_EQ(log, (QStringList{"inside: depth 1 mode 1 shown 1 buttons off 1", "done -1000", "returned 1"}));
  // A finished run leaves nothing behind: mode, instance, parent and handler are all back at their
  // empty values.
  EXPECT_EQ(panel.showMode(), 0);
  EXPECT_EQ(panel.currentModalInstance(), nullptr);
  EXPECT_EQ(panel.modalForWindow(), nullptr);
  EXPECT_FALSE(panel.completionHandle());
  EXPECT_FALSE(panel.window()->isVisible());  // ordered out, not closed
  EXPECT_EQ(panel.will_close, 0);
  EXPECT_EQ(Application::shared()->modalDepth(), 0);
}

TEST_F(Panels, DoModalGivesTheClosingCodeOrMinusOneWhenThePanelCannotShow) {
  TestPanel panel;
  after(0.1, [&] { panel.closeWindowByReturnCode(5); });
  EXPECT_EQ(panel.doModal(parent.get()), 5);

  // The false leaves this panel without a view controller, which is what makes it impossible to
  // show.
  TestPanel bare(Size{300, 200}, false);
  EXPECT_EQ(bare.doModal(parent.get()), -1);
  EXPECT_EQ(bare.showMode(), 0);
  // A refused show must not call its handler either, so the handler itself reports a failure.
  EXPECT_FALSE(bare.showSheetForWindow(parent.get(), [](qint64) { ADD_FAILURE(); }));
  EXPECT_FALSE(bare.showNormalForWindow(nullptr));
  // This panel could be shown; here the missing parent alone gives -1.
  EXPECT_EQ(panel.doModal(nullptr), -1);
  EXPECT_EQ(panel.doSheet(nullptr), -1);
  // Nothing running and nothing shown: only the code is kept.
  EXPECT_TRUE(bare.closeWindowByReturnCode(9));
  EXPECT_EQ(bare.returnCode(), 9);
  EXPECT_EQ(bare.will_close, 0);
}

TEST_F(Panels, ASheetReturnsAtOnceRefusesASecondShowAndEndsWithTheReturnCodeWhenItsWindowCloses) {
  TestPanel panel;
  QList<qint64> codes;
  // 1 means the sheet was started, not a closing code. The handler is still pending, as the empty
  // list on the next line confirms.
  EXPECT_EQ(panel.doSheet(parent.get(), [&](qint64 code) { codes << code; }), 1);
  EXPECT_TRUE(codes.isEmpty());
  EXPECT_EQ(panel.showMode(), 2);
  EXPECT_EQ(panel.modalForWindow(), nullptr);
  EXPECT_TRUE(buttonsEnabled(panel.window(), true));  // the sheet runner leaves them
  EXPECT_EQ(parent->attachedSheet(), panel.window());

  // A second show, of either kind, is refused and leaves the pending handler alone.
  EXPECT_FALSE(panel.showModalForWindow(parent.get(), [](qint64) { ADD_FAILURE(); }));
  EXPECT_FALSE(panel.showSheetForWindow(parent.get(), [](qint64) { ADD_FAILURE(); }));
  ASSERT_TRUE(panel.completionHandle());
  // Brought to the front, and still a sheet.
  EXPECT_TRUE(panel.showNormalForWindow(nullptr));
  EXPECT_EQ(panel.showMode(), 2);
  EXPECT_NE(panel.currentSheetInstance(), nullptr);

  // Closing by the title bar carries no code of its own, so the one stored here is what the
  // handler gets.
  panel.setReturnCode(3);
  panel.window()->performClose();  // the title-bar close
  EXPECT_EQ(codes, (QList<qint64>{3}));
  EXPECT_EQ(panel.showMode(), 0);
  EXPECT_EQ(panel.currentSheetInstance(), nullptr);
  EXPECT_EQ(parent->attachedSheet(), nullptr);
  // The handler has been used up, so the 4 must not show up as a second entry.
  panel.closeSheetByReturnCode(4);  // over already
  EXPECT_EQ(codes.size(), 1);
}

// On the fake clock the common timer is due at 0.1 s, the inner panel opens at 0.2 s and closes at
// 0.3 s with 7, and only then can the outer one close with 8.
TEST_F(Panels, NestedModalRunsUnwindInOrderWhileCommonTimersFireAndDefaultPerformsWait) {
  TestPanel outer;
  TestPanel inner(Size{200, 100});
  QStringList log;
  QObject target;
  // Queued first but bound to the default mode, so it has to wait until both modal runs are over.
  platform::RunLoop::main()->perform([&] { log << "default perform"; },
                                     {QString::fromLatin1(platform::kDefaultRunLoopMode)}, 0, &target);
  after(0.1, [&] { log << "common timer"; }, platform::kRunLoopCommonModes);
  after(0.2, [&] {
    // Must be queued before inner.doModal blocks this callback, or nothing would close the inner
    // panel.
    after(0.1, [&] {
      log << QStringLiteral("inner depth %1").arg(Application::shared()->modalDepth());
      inner.setReturnCode(7);
      inner.window()->closeWindow();  // closing by the window gives the controller's code
    });
    log << QStringLiteral("inner %1").arg(inner.doModal(outer.window()));
    outer.closeWindowByReturnCode(8);
  });
  log << QStringLiteral("outer %1").arg(outer.doModal(parent.get()));
  EXPECT_EQ(log, (QStringList{"common timer", "inner depth 2", "inner 7", "outer 8"}));
  // This window was really closed, unlike a panel ended by its code, which is just ordered out and
  // gets no closing notice.
  EXPECT_EQ(inner.will_close, 1);
  peltrix_test::drainEvents();
  EXPECT_EQ(log.last(), "default perform");
}

// A runner used directly, as its holders use it.
struct Runner : Panels {
  TestPanel panel{Size{400, 300}};
  std::shared_ptr<QVModelWindowController> runner = std::make_shared<QVModelWindowController>();
  QList<qint64> codes;
  void SetUp() override {
    Panels::SetUp();
    runner->initWithWindowContoller(&panel, panel.viewController());
  }
  // Blocks until the run ends and its code is in codes. Called while a run is on, it gives true at
  // once without starting another; without a window it gives false.
  bool start() {
    return runner->modelSheetWindowController(parent.get(), [this](qint64 code) { codes << code; });
  }
};

TEST_F(Runner, InstallsTheViewAsContentAndEndsWithTheCloseButtonCodesOnce) {
  EXPECT_EQ(panel.window()->contentView(), panel.content);
  EXPECT_EQ(panel.window()->contentRect().size, (Size{400, 300}));
  EXPECT_EQ(runner->windowClass(), QStringLiteral("QVEventWindow"));
  EXPECT_FALSE(runner->modelSheetWindowController(nullptr, [](qint64) { ADD_FAILURE(); }));
  EXPECT_FALSE(runner->isModelState());

  struct Case {
    void (QVPanelRunner::*press)(const QVariant&);
    qint64 code;
  };
  // The codes are AppKit's modal responses for abort, continue and stop.
  for (const Case& c : {Case{&QVPanelRunner::closeButtonDidPressForAbort, -1001},
                        Case{&QVPanelRunner::closeButtonDidPressForContinue, -1002},
                        Case{&QVPanelRunner::closeButtonDidPressForStop, -1000}}) {
    codes.clear();
    after(0.1, [&] {
      // This call brings the same handler again, so a second run or a second report would put an
      // extra entry in codes.
      EXPECT_TRUE(start());  // while running: YES, no second run
      EXPECT_EQ(Application::shared()->modalDepth(), 1);
      (runner.get()->*c.press)({});
      // The press has already ended the run, so 5 must not reach the handler.
      runner->closeSheetWindowController(5);  // over already: nothing
    });
    EXPECT_TRUE(start());
    EXPECT_EQ(codes, (QList<qint64>{c.code}));
    EXPECT_FALSE(runner->isModelState());
  }
}

TEST_F(Runner, AClosedOrDestroyedWindowOrAQuitEndsTheRunAsAbortedOnce) {
  // The window closed under the runner (no panel base in the way).
  panel.window()->setDelegate(nullptr);
  // No button or code is involved here, so the runner has to notice the closing itself and report
  // the abort code.
  after(0.1, [&] { panel.window()->closeWindow(); });
  EXPECT_TRUE(start());
  EXPECT_EQ(codes, (QList<qint64>{-1001}));
  EXPECT_FALSE(runner->isModelState());

  codes.clear();
  // Goes one step further than closing: the window object disappears while its run is on, and the
  // run must still end and report once.
  after(0.1, [&] { delete panel.window(); });
  EXPECT_TRUE(start());
  EXPECT_EQ(codes, (QList<qint64>{-1001}));
  EXPECT_FALSE(runner->isModelState());
  EXPECT_FALSE(start());  // no window any more

  // A fresh panel is needed, as the first one has lost its window.
  TestPanel other;
  auto quitting = std::make_shared<QVModelWindowController>();
  quitting->initWithWindowContoller(&other, other.viewController());
  QList<qint64> quit_codes;
  // Quitting the application breaks off the nested run from outside; the runner must treat it as
  // an abort and also hide the panel.
  after(0.1, [] { QCoreApplication::exit(0); });
  EXPECT_TRUE(quitting->modelSheetWindowController(parent.get(), [&](qint64 code) { quit_codes << code; }));
  EXPECT_EQ(quit_codes, (QList<qint64>{-1001}));
  EXPECT_FALSE(quitting->isModelState());
  EXPECT_FALSE(other.window()->isVisible());
}

TEST_F(Panels, HoldersPassTheShowOnAndASecondCloseDoesNothing) {
  TestPanel panel;
  auto holder = std::make_shared<QVMeetingSheetController>();
  holder->initWithWindowContoller(&panel, panel.viewController());
  EXPECT_EQ(holder->baseView(), panel.content);
  EXPECT_FALSE(holder->modelSheetWindowController(nullptr));
  // This holder returns with the panel still on screen, so unlike the modal one below it needs no
  // timer to close it.
  EXPECT_TRUE(holder->modelSheetWindowController(parent.get()));  // reported to nobody
  EXPECT_TRUE(panel.window()->isVisible());
  holder->closeSheetWindowController(2);
  EXPECT_FALSE(panel.window()->isVisible());
  EXPECT_EQ(holder->sheetController(), nullptr);
  EXPECT_EQ(holder->windowController(), nullptr);
  EXPECT_EQ(holder->baseView(), panel.content);  // kept until the holder goes
  // The holder has let go of its controllers by now, so this call has nothing to close and must
  // simply return.
  holder->closeSheetWindowController(3);

  // The same panel is used again by a second holder, which works only if the first one has
  // released it fully.
  auto modal = std::make_shared<QVMeetingModalController>();
  modal->initWithWindowContoller(&panel, panel.viewController());
  QList<qint64> codes;
  after(0.1, [&] { modal->closeSheetWindowController(6); });
  EXPECT_TRUE(modal->modelSheetWindowController(parent.get(), [&](qint64 c) { codes << c; }));
  EXPECT_EQ(codes, (QList<qint64>{6}));
}

}  // namespace

#include "moc_windows_fixtures.cpp"
