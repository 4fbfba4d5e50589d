/*
 * Checks the updater's view: its layout, status line, progress bar, button states and drawn
 * appearance. A press on a button goes through the view to its delegate, which supplies the
 * address and target path and receives the start and stop calls; progress and results come back
 * through the view's setters. The layout and drawing tests use the one shared window controller,
 * so what they change there lasts into later tests. The others make a view of their own and delete
 * it.
 */
#include <gtest/gtest.h>

#include "updater/qv_app_window.h"
#include "updater/qv_updater_view.h"
#include "updater/qv_view_controller.h"
#include "updater/qv_window_controller.h"

using platform::Rect;

namespace {

// Records what the view asks of the delegate.
struct RecordingDelegate : QVUpdaterViewDelegate {
  int starts = 0;
  int stops = 0;
  QString url, path;
  bool startHttpRequestOperationWithUrl(const QString& u, const QString& p) override {
    ++starts;
    url = u;
    path = p;
    return true;
  }
  void stopHttpRequestOperationUpdaterUrl() override { ++stops; }
  // The view reads this and the target path when start is pressed and passes both back in the
  // start call, where the test compares them.
  QString downloadUrl() const override { return QStringLiteral("https://localhost/u.zip"); }
  QString defualtTargetFilePath() const override { return QStringLiteral("/tmp/u.zip"); }
};

QString statusText(QVUpdaterView* view) { return view->statusLabel()->attributedStringValue().string(); }

TEST(UpdaterView, PlacesItsPartsInTheWindowAndFollowsResizes) {
  QVWindowController* controller = QVWindowController::shareWindowController();
  ASSERT_NE(controller->window(), nullptr);
  EXPECT_EQ(controller->window()->className(), QStringLiteral("QVAppWindow"));
  EXPECT_EQ(controller->window()->title(), QStringLiteral("Peltrix 更新"));
  EXPECT_EQ(controller->window()->level(), 1);
  EXPECT_EQ(QVWindowController::shareWindowController(), controller);
  QVUpdaterView* view = controller->contentView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(controller->viewController()->updaterView(), view);
  EXPECT_EQ(view->bounds().size, platform::Size(560, 260));
  // Frames count y upwards from the bottom: the logo's top edge is at 194 + 36 = 230, which is 30
  // below the top of the 260 high content.
  EXPECT_EQ(view->logoView()->frame(), Rect(30, 194, 132, 36));
  EXPECT_EQ(view->statusLabel()->frame(), Rect(30, 142, 500, 22));
  EXPECT_EQ(view->progressLoaded()->frame(), Rect(30, 120, 500, 12));
  EXPECT_EQ(view->progressRunning()->frame(), Rect(520, 120, 12, 12));
  EXPECT_EQ(view->startButton()->frame(), Rect(430, 30, 100, 32));
  EXPECT_EQ(view->cancelButton()->frame(), Rect(300, 30, 100, 32));
  EXPECT_EQ(view->startButton()->title(), QStringLiteral("开始"));
  EXPECT_EQ(view->cancelButton()->title(), QStringLiteral("停止"));
  EXPECT_TRUE(view->progressRunning()->isHidden());
  EXPECT_EQ(view->startButton()->bezelStyle(), platform::kRegularSquareBezelStyle);
  EXPECT_EQ(view->startButton()->buttonType(), platform::kToggleButton);

  // The top parts keep to the top edge, the buttons to the bottom right corner.
  view->setFrameSize(platform::Size(700, 300));
  // The view grew by 140 across and 40 up. The top parts rise by 40 (194 to 234), the status label
  // also widens by 140 (500 to 640), and the buttons move right by 140 (430 to 570) but stay at y
  // 30.
  EXPECT_EQ(view->logoView()->frame(), Rect(30, 234, 132, 36));
  EXPECT_EQ(view->statusLabel()->frame(), Rect(30, 182, 640, 22));
  EXPECT_EQ(view->startButton()->frame(), Rect(570, 30, 100, 32));
  EXPECT_EQ(view->cancelButton()->frame(), Rect(440, 30, 100, 32));
  // The view belongs to the shared controller, so its size is put back for later tests.
  view->setFrameSize(platform::Size(560, 260));

  // Never below the content's size; never above the screen's visible frame.
  const platform::Size least = controller->window()->frameRectForContentRect(QVWindowController::defualtRect()).size;
  // The limit applies to the whole window, so the content's size is first converted to a frame
  // size.
  EXPECT_EQ(*controller->windowWillResize(controller->window(), platform::Size(100, 100)), least);
  const platform::Size huge = *controller->windowWillResize(controller->window(), platform::Size(1e6, 1e6));
  // The exact limit depends on the screen, so the test asks only that the size was cut.
  EXPECT_LT(huge.width, 1e6);
  EXPECT_LT(huge.height, 1e6);
}

TEST(UpdaterView, StatusTextsAndColours) {
  // A view of its own, so the text before any setter can be checked whatever other tests did to
  // the shared one.
  auto* view = platform::make<QVUpdaterView>(QVWindowController::defualtRect());
  const QString lead = QStringLiteral("检测到更新程序，下载更新文件 ");
  EXPECT_EQ(statusText(view), lead + "...");
  struct Case {
    std::function<void()> show;
    QString text;
    platform::Color colour;
  } cases[] = {
      {[view] { view->setDownloadedStatusString(QStringLiteral("安装成功")); }, lead + "( 安装成功) ",
       QVUpdaterView::blueColor()},
      {[view] { view->setDownloadedStatusError(QStringLiteral("安装失败")); }, lead + "( 安装失败) ",
       QVUpdaterView::redColor()},
      {[view] { view->setDownloadedStatusErrorCode(416); }, lead + "( 错误码：416) ", QVUpdaterView::redColor()},
      {[view] { view->setDownloadedBytes(1, 2); }, lead + "( 50.00% ) ", QVUpdaterView::blueColor()},
  };
  for (const Case& c : cases) {
    c.show();
    const platform::AttributedString& text = view->statusLabel()->attributedStringValue();
    EXPECT_EQ(text.string(), c.text);
    EXPECT_EQ(text.attributesAtIndex(0).foregroundColor, QVUpdaterView::greyColor());
    // Offset 2 skips the bracket and the space, landing on the first inserted character. Only the
    // inserted part is coloured; the lead and the closing bracket stay grey.
    EXPECT_EQ(text.attributesAtIndex(lead.size() + 2).foregroundColor, c.colour) << c.text.toStdString();
    EXPECT_EQ(text.attributesAtIndex(text.length() - 1).foregroundColor, QVUpdaterView::greyColor());
    EXPECT_EQ(text.attributesAtIndex(0).font->pointSize(), 13);
  }
  // Once the file is here, the steps no longer read as its download.
  view->setInstalling(true);
  view->setDownloadedStatusString(QStringLiteral("校验更新文件"));
  EXPECT_EQ(statusText(view), QStringLiteral("检测到更新程序，安装更新文件 ( 校验更新文件) "));
  // The flag changes the lead text, so it must be off again before the download wording is
  // expected.
  view->setInstalling(false);
  view->setDownloadedBytes(1, 1);
  EXPECT_EQ(statusText(view), lead + "( 100.0% ) ");
  EXPECT_EQ(QVUpdaterView::greyColor(), platform::Color::colorWithDeviceRed(0.2, 0.2, 0.2, 1));
  EXPECT_EQ(QVUpdaterView::redColor(), platform::Color::colorWithDeviceRed(208 / 255.0, 64 / 255.0, 63 / 255.0, 1));
  delete view;
}

// The number of decimals varies, so the strings are compared exactly: 5 gives 5.000, 10 gives
// 10.000 and 50 gives 50.00. An expected size of 0 acts like 1, so 0 bytes give 0 and 3 bytes give
// 300 percent. The text may pass 100, but the bar stops there.
TEST(UpdaterView, PercentagesAndTheBar) {
  struct Case {
    qint64 bytes, expected;
    const char* text;
    double bar;
  } cases[] = {
      {100, 100, "100.0% ", 100}, {5, 100, "5.000% ", 5},   {50, 100, "50.00% ", 50},
      {10, 100, "10.000% ", 10},  {0, 0, "0.000% ", 0},     {3, 0, "300.00% ", 100},
      {1, 3, "33.33% ", 100.0 / 3},
  };
  auto* view = platform::make<QVUpdaterView>(QVWindowController::defualtRect());
  for (const Case& c : cases) {
    view->setDownloadedBytes(c.bytes, c.expected);
    EXPECT_TRUE(statusText(view).endsWith(QStringLiteral("( %1) ").arg(QLatin1String(c.text)))) << c.text;
    EXPECT_DOUBLE_EQ(view->progressLoaded()->doubleValue(), c.bar) << c.text;
  }
  delete view;
}

TEST(UpdaterView, ButtonsStartAndStopOnceAndEndInTheirStates) {
  auto* view = platform::make<QVUpdaterView>(QVWindowController::defualtRect());
  RecordingDelegate delegate;
  // The delegate lives on the stack and outlasts the view, which is deleted at the end of the
  // test.
  view->setDelegate(&delegate);
  EXPECT_TRUE(view->startButton()->isEnabled());
  EXPECT_FALSE(view->cancelButton()->isEnabled());
  view->cancelButtonDidPressed();  // idle: nothing happens
  EXPECT_EQ(delegate.stops, 0);

  view->startButton()->performClick();
  // Calling the handler directly bypasses the disabled button, so the view's own check has to stop
  // a second start.
  view->startButtonDidPressed();  // already running: ignored
  EXPECT_EQ(delegate.starts, 1);
  EXPECT_EQ(delegate.url, QStringLiteral("https://localhost/u.zip"));
  EXPECT_EQ(delegate.path, QStringLiteral("/tmp/u.zip"));
  EXPECT_FALSE(view->startButton()->isEnabled());
  EXPECT_TRUE(view->cancelButton()->isEnabled());
  EXPECT_FALSE(view->progressRunning()->isHidden());
  EXPECT_TRUE(view->progressRunning()->isAnimating());
  // The bar now ends at 30 + 488 = 518, just before the spinner at 520. When the spinner is hidden
  // the bar returns to its full 500.
  EXPECT_EQ(view->progressLoaded()->frame().size.width, 488);

  view->cancelButton()->performClick();
  EXPECT_EQ(delegate.stops, 1);
  EXPECT_TRUE(view->startButton()->isEnabled());
  EXPECT_TRUE(view->progressRunning()->isHidden());
  EXPECT_EQ(view->progressLoaded()->frame().size.width, 500);

  view->startButtonDidPressed();
  view->stopButtonDidSuccess();
  // After a success there is nothing left to start or stop, so both buttons are off.
  EXPECT_FALSE(view->startButton()->isEnabled());
  EXPECT_FALSE(view->cancelButton()->isEnabled());
  EXPECT_FALSE(view->isProgressRunning());
  // This works from the finished state as well and makes start available again, which is why other
  // tests use it to reset a view.
  view->stopButtonDidFailure();
  EXPECT_TRUE(view->startButton()->isEnabled());
  EXPECT_FALSE(view->cancelButton()->isEnabled());
  delete view;
}

}  // namespace

#include "tests/support/qt/golden.h"

namespace {

// The window's content as it is drawn, in the states a user sees.
TEST(UpdaterView, DrawsItsStates) {
  QVWindowController* controller = QVWindowController::shareWindowController();
  QVUpdaterView* view = controller->contentView();
  // The shared view may carry the state of an earlier test, so it is made idle first.
  view->stopButtonDidFailure();
  // The running state is set up by hand, because pressing start would call on the delegate to
  // begin a download.
  view->startAnimation();
  view->startButton()->setEnabled(false);
  view->cancelButton()->setEnabled(true);
  view->setDownloadedBytes(1, 2);
  expectMatchesGolden(controller->window()->grab().toImage(), QStringLiteral("updater_downloading"));
  view->stopButtonDidFailure();
  view->setDownloadedStatusErrorCode(0);
  expectMatchesGolden(controller->window()->grab().toImage(), QStringLiteral("updater_dropped"));
  // Fills the bar for the last picture. It also writes a percentage into the status line, so the
  // success text has to be set after it.
  view->setDownloadedBytes(2, 2);
  view->stopButtonDidSuccess();
  view->setDownloadedStatusString(QStringLiteral("安装成功"));
  expectMatchesGolden(controller->window()->grab().toImage(), QStringLiteral("updater_installed"));
}

}  // namespace
