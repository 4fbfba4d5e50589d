// The sharing windows offscreen: the preview with its stop button, the two choosers and their
// window controllers.
#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>

#include "app/bridge/yw_user_info.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/state_notifications.h"
#include "app/meeting/state/qv_user_session.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/notification_center.h"
#include "app/sharing/qv_meeting_as_stream_view.h"
#include "app/sharing/qv_meeting_share_app_view.h"
#include "app/sharing/qv_meeting_share_data_view.h"
#include "app/sharing/share_window_controllers.h"
#include "app/sharing/tests/sharing_fixture.h"
#include "tests/support/qt/fake_platform_clock.h"

namespace sharing_test {
namespace {

using platform::Rect;

// A window of the content size holding the view.
template <class View>
std::pair<std::unique_ptr<platform::Window>, View*> windowWith(const Rect& content, QVDesktopEngine* engine = nullptr) {
  auto window = std::unique_ptr<platform::Window>(platform::make<platform::Window>(content));
  // The window takes the view over as its content view and destroys it, so the pointer returned is
  // good only as long as the window lives.
  auto* view = platform::make<View>(Rect(0, 0, content.size.width, content.size.height));
  // The engine comes before the window: the preview registers as its engine's delegate on entering
  // a window, and needs to know the engine by then.
  if constexpr (std::is_same_v<View, QVMeetingASStreamView>) view->setEngine(engine);
  window->setContentView(view);
  return {std::move(window), view};
}

// WCAG's contrast ratio of text on a fill laid over the chooser's white (1 to 21).
double contrast(const platform::Color& text, const platform::Color& fill) {
  // Undoes the sRGB curve for each channel, then weights the three by how bright they look. White
  // comes to 1 and black to 0, so black on white gives 1.05 / 0.05 = 21.
  const auto luminance = [](double r, double g, double b) {
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  };
  const double a = fill.alphaComponent();
  // Lays the fill over white channel by channel: 0.2 at an alpha of 0.5 becomes 0.1 + 0.5 = 0.6.
  // The text's own alpha is not looked at, so the ratio holds for opaque text.
  const double back = luminance(a * fill.redComponent() + 1 - a, a * fill.greenComponent() + 1 - a,
                                a * fill.blueComponent() + 1 - a);
  const double front = luminance(text.redComponent(), text.greenComponent(), text.blueComponent());
  // The lighter of the two goes on top, so light text on a dark fill measures the same as the
  // reverse.
  return (std::max(back, front) + 0.05) / (std::min(back, front) + 0.05);
}

platform::ImageRef red() {
  QImage pixels(8, 8, QImage::Format_RGB32);
  pixels.fill(Qt::red);
  return platform::Image::imageWithCGImage(pixels, QSizeF(8, 8));
}

TEST_F(SharingTest, ThePreviewLaysOutItsPictureAboveTheButtonAndFollowsThePointer) {
  auto [window, preview] = windowWith<QVMeetingASStreamView>(Rect(300, 300, 211, 176), engine.get());
  // The button is centred, (211 - 100) / 2 = 55.5. Heights count from the bottom: it ends at 32,
  // and the picture runs from 34 to the top at 176, with 12 left free on both sides.
  EXPECT_EQ(preview->stopButton()->frame(), Rect(55.5, 8, 100, 24));
  EXPECT_EQ(preview->imageView()->frame(), Rect(12, 34, 187, 142));
  EXPECT_EQ(preview->property("stopButton").value<QObject*>(), preview->stopButton());
  preview->mouseEntered(nullptr);
  EXPECT_NEAR(window->backgroundColor().alphaComponent(), 230 / 255.0, 1e-6);
  preview->mouseExited(nullptr);
  EXPECT_NEAR(window->backgroundColor().alphaComponent(), 150 / 255.0, 1e-6);
}

TEST_F(SharingTest, TheStopButtonIsFlatBelow144DotsPerInch) {
  auto [window, preview] = windowWith<QVMeetingASStreamView>(Rect(0, 0, 211, 176), engine.get());
  for (double ratio : {1.0, 2.0}) {
    // Stands in for the fixture's screen during this pass. The button was made before the screen
    // changed, so its state has to be reset to follow the new ratio.
    peltrix_test::FakeScreens own({peltrix_test::fakeScreen(0, 0, 1440, 900, ratio)});
    preview->stopButton()->resetStopButtonState(std::nullopt);
    EXPECT_EQ(preview->stopButton()->isFlat(), ratio < 2) << ratio;
    EXPECT_EQ(preview->stopButton()->isDrawFill(), ratio >= 2);
  }
}

TEST_F(SharingTest, ThePreviewIsTheDelegateOnlyWhileInAWindow) {
  auto* preview = platform::make<QVMeetingASStreamView>(Rect(0, 0, 211, 176));
  preview->setEngine(engine.get());
  // Knowing the engine is not enough: the preview registers when it enters a window.
  EXPECT_EQ(engine->previewDelegate(), nullptr);
  auto window = std::unique_ptr<platform::Window>(platform::make<platform::Window>(Rect(0, 0, 211, 176)));
  window->setContentView(preview);
  EXPECT_EQ(engine->previewDelegate(), preview);
  preview->previewOutputDidOutputSampleBufferNSImage(engine.get(), red());
  // Handed over before any event has run, so this also checks that a null picture coming right
  // behind a real one does not wipe it.
  preview->previewOutputDidOutputSampleBufferNSImage(engine.get(), nullptr);  // leaves the picture
  peltrix_test::drainEvents();
  ASSERT_NE(preview->imageView()->imageNormal(), nullptr);
  // The engine outlives the view here, so a delegate that did not take itself out would leave the
  // engine with a dangling pointer.
  window.reset();  // the view goes with its window
  EXPECT_EQ(engine->previewDelegate(), nullptr);
}

TEST_F(SharingTest, AStopThatFailsKeepsThePreviewShowingWhatIsSent) {
  auto [window, preview] = windowWith<QVMeetingASStreamView>(Rect(0, 0, 211, 176), engine.get());
  window->makeKeyAndOrderFront();
  preview->sharedStopButtonDidPressed({});  // nothing begun: nothing
  EXPECT_TRUE(links.calls.empty());
  ASSERT_TRUE(engine->startCaptureASStreamDesktop());
  // AsEnd now answers false and does not report OnAsEnd, so the engine stays begun. The preview
  // must wait for that answer before it closes or gives up its place as delegate.
  links.endAnswer = false;
  preview->stopButton()->performClick(preview->stopButton());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(engine->previewDelegate(), preview) << "the share goes on, and so does its preview";
  links.endAnswer = true;
  // The same button has to work again after a failed stop. This time OnAsEnd is reported from
  // inside AsEnd.
  preview->stopButton()->performClick(preview->stopButton());
  EXPECT_FALSE(engine->isBegin());
  EXPECT_EQ(engine->previewDelegate(), nullptr);
  EXPECT_FALSE(window->isVisible());
}

// The choosers' controllers live in the shared coordinator, beyond the single test, so all three
// keys are removed whatever the test left open. The events are drained while the fixture's clock,
// screens and engine still exist.
class ShareChooser : public SharingTest {
 protected:
  void TearDown() override {
    QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
    for (const char* key : {kShareDataWindowControllerKey, kShareAppWindowControllerKey, kASStreamWindowControllerKey})
      coordinator->removeWindowControllerWithKey(QString::fromLatin1(key));
    peltrix_test::drainEvents();
  }
  // The window chooser's poll moves on only as a test advances this clock.
  peltrix_test::FakePlatformClock clock;
};

TEST_F(ShareChooser, TilesStandInOneRowAndAClickReportsItsTag) {
  QVShareWindowController::registerFactories();
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  // A tag of 0 stands for leaving without a tile. The three tiles share one return code, so the
  // selected tag is what tells them apart.
  struct Choice {
    qint64 tag;
    const char* how;
    qint64 selected, code;
  };
  for (const Choice& c : {Choice{3, "tile", 3, -1002}, Choice{2, "tile", 2, -1002}, Choice{5, "tile", 5, -1002},
                          Choice{0, "close", 0, -1000}, Choice{0, "cancel", 0, 0}}) {
    SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.tag));
    // Asked for anew in each pass, because the pass before ended with the controller gone.
    auto* panel = qobject_cast<QVMeetingShareDataView*>(coordinator->shareDataView());
    ASSERT_NE(panel, nullptr);
    platform::Window* w = panel->window();
    EXPECT_EQ(w->contentRect().size, platform::Size(720, 605));
    // One way out without a choice is offered: "关闭" (Escape cancels, as the hidden button).
    EXPECT_EQ(panel->enterButton()->title(), QStringLiteral("关闭"));
    EXPECT_TRUE(panel->cancelButton()->isHidden());
    w->makeKeyAndOrderFront();
    const Rect area = panel->containerView()->bounds();
    for (int j = 0; j < 3; ++j) {
      const Rect f = panel->itemViewAtIndex(j)->frame();
      // The tiles are 200 wide and centred in equal thirds: an area 600 wide would put their
      // centres at 100, 300 and 500.
      EXPECT_NEAR(f.origin.x + 100, (j + 0.5) * area.size.width / 3, 1e-9);
      EXPECT_EQ(f.origin.y, area.size.height - 204);
    }
    // Each tile's 96-point picture stands above its title.
    for (int j = 0; j < 3; ++j) {
      const QVShareBaseButton* tile = panel->itemViewAtIndex(j);
      EXPECT_EQ(tile->imageRegion().size.height, 96) << j;
      // Heights count upwards, so the picture's lower edge must be at or above the title's upper
      // edge.
      EXPECT_GE(tile->imageRegion().origin.y, platform::maxY(tile->titleRegion())) << j;
    }
    // The media tile is offered too, first in the second row, whole: the panel is a point
    // lower than two rows 10 apart, so they close up by that point.
    EXPECT_FALSE(panel->itemViewAtIndex(3)->isHidden());
    // Two rows of 204 with 10 between them need 418. The upper row starts at 417 - 204 = 213, so a
    // tile at 0 that ends at 204 leaves a gap of 9.
    ASSERT_EQ(area.size.height, 417);
    EXPECT_EQ(panel->itemViewAtIndex(3)->frame().origin.y, 0);
    EXPECT_EQ(panel->itemViewAtIndex(4), nullptr);
    // The tiles are looked up by tag here and not by their place in the row; the tags clicked are
    // 3, 2 and 5.
    if (c.tag != 0)
      panel->itemInfos().value(QString::number(c.tag))->performClick(panel->itemInfos().value(QString::number(c.tag)));
    else if (QString(c.how) == "close")
      panel->enterButton()->performClick(panel->enterButton());
    else
      panel->cancelButton()->performClick(panel->cancelButton());
    EXPECT_EQ(panel->property("selectTag").toLongLong(), c.selected);
    EXPECT_EQ(panel->returnCode(), c.code);
    EXPECT_FALSE(w->isVisible());
    // The controller goes while these events run, and its window may go with it, so the panel and
    // the window are read before this line and not after.
    peltrix_test::drainEvents();
    EXPECT_FALSE(coordinator->hasWindowController(QString::fromLatin1(kShareDataWindowControllerKey)))
        << "the next opening starts afresh";
  }
}

TEST_F(ShareChooser, TheWindowChooserListsOnceShownAndHandsTheChoiceOn) {
  QVShareWindowController::registerFactories();
  QVImageData::imageDataWithImage(red(), false);
  // Windows 101 to 107 are the ones to be offered. The last has no title, to show what its caption
  // falls back on.
  for (uint32_t n = 1; n <= 7; ++n) {
    QImage pixels(40, 30, QImage::Format_RGB32);
    pixels.fill(Qt::blue);
    platform::FakeWindowServer::Window& w = server.addWindow(100 + n, pixels, QRect(0, 0, 40, 30),
                                                              n == 7 ? QString() : QStringLiteral("window %1").arg(n));
    w.info.ownerName = QStringLiteral("owner");
  }
  QImage clear(40, 30, QImage::Format_ARGB32_Premultiplied);
  clear.fill(Qt::transparent);
  // This one and the next two must be left out, for being fully transparent, at the dock's level,
  // and the program's own. The count of 7 below fails if one gets through.
  server.addWindow(200, clear, QRect(0, 0, 40, 30), QStringLiteral("clear"));
  server.addWindow(201, QImage(40, 30, QImage::Format_RGB32), QRect(0, 0, 40, 30), QStringLiteral("dock")).info.level =
      platform::kDockWindowLevel;
  // The program's own meeting window makes way when a share starts: never offered.
  server.addWindow(202, QImage(40, 30, QImage::Format_RGB32), QRect(0, 0, 40, 30), QStringLiteral("会议名称：Physics"))
      .info.ownerPID = static_cast<int32_t>(QCoreApplication::applicationPid());
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  auto* panel = qobject_cast<QVMeetingShareAppView*>(coordinator->shareAppView());
  ASSERT_NE(panel, nullptr);
  // Not shown yet: the poll goes on and lists nothing.
  clock.advanceMs(500);
  peltrix_test::drainEvents();
  EXPECT_TRUE(panel->itemList().isEmpty());
  EXPECT_TRUE(panel->isProgressAnimation);
  panel->window()->makeKeyAndOrderFront();
  // The chooser is put on the fake server under its real window number, as a window server would
  // list it, so that it has to leave itself out.
  server.addWindow(static_cast<uint32_t>(panel->window()->winId()), QImage(40, 30, QImage::Format_RGB32),
                   QRect(0, 0, 40, 30), QStringLiteral("共享程序"));
  clock.advanceMs(500);
  peltrix_test::drainEvents();
  ASSERT_EQ(panel->itemList().size(), 7);
  EXPECT_FALSE(panel->isProgressAnimation);
  QStringList titles;
  for (const auto& b : panel->itemList()) titles << b->imageLabel()->text();
  // Window 107 was added last of the seven and stands first in the list.
  EXPECT_EQ(titles.front(), "owner") << "untitled: the owner's name";
  EXPECT_FALSE(titles.contains("共享程序"));
  EXPECT_FALSE(titles.contains("会议名称：Physics"));
  const double L = panel->windowListView()->frame().size.height;
  EXPECT_EQ(L, std::max(692.0, panel->containerView()->bounds().size.height));
  // Three to a row, 220 apart: 40, 260 and 480.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(panel->itemList()[k]->frame().origin.x, 40 + 220 * k);
  EXPECT_NE(panel->itemList()[0]->imageView()->imageNormal(), nullptr);

  // Start without a choice: a warning, still open; with one: handed on and closed.
  QStringList handed;
  QObject observer;
  platform::NotificationCenter::defaultCenter().addObserver(
      &observer, QString::fromLatin1(leftToolBarItem_shareApplicationDidPressed_), {},
      [&](const platform::Notification& n) { handed << n.object.toMap().value("windowNumber").toString(); });
  panel->enterButtonDidPressed({});
  peltrix_test::drainEvents();
  EXPECT_TRUE(panel->window()->isVisible());
  EXPECT_TRUE(handed.isEmpty());
  // The caption reads on every look of its button: at rest, under the pointer, chosen (the blue).
  QVShareAppButton* looked = panel->itemList()[2];
  // Measures the colours the button has at the moment of the call, so each look must be brought
  // about first. 4.5 is WCAG's level for normal text and 3 the one for large text.
  const auto readable = [&](double least, const char* look) {
    EXPECT_GE(contrast(looked->imageLabel()->textColor(), looked->currentFillColor()), least) << look;
  };
  readable(4.5, "at rest");
  looked->mouseEntered(nullptr);
  ASSERT_TRUE(looked->isMouseEnter());
  readable(3, "under the pointer");
  looked->performClick(looked);
  readable(4.5, "chosen");
  looked->mouseExited(nullptr);
  readable(4.5, "chosen, the pointer gone");
  // Choosing another window must release the first, since there is only one choice at a time.
  panel->itemList()[1]->performClick(panel->itemList()[1]);
  EXPECT_EQ(panel->itemList()[2]->state(), 0);
  readable(4.5, "no longer chosen");
  // Remembered as a number, because the refresh lists the windows again and a button pointer from
  // before may not outlast it. The second button afterwards must stand for the same window.
  const long chosen = panel->itemList()[1]->windowNumber;
  panel->refreshButtonDidPressed({});
  clock.advanceMs(500);
  peltrix_test::drainEvents();
  EXPECT_EQ(QVShareAppButton::getSelectShareAppButtonItem(), nullptr) << "a refresh forgets the choice";
  panel->itemList()[1]->performClick(panel->itemList()[1]);
  panel->enterButtonDidPressed({});
  peltrix_test::drainEvents();
  // Exactly one entry: the earlier press without a choice handed nothing on.
  EXPECT_EQ(handed, QStringList{QString::number(chosen)});
}

TEST_F(ShareChooser, ThePreviewStopsOnLeaveOnLosingThePresenterAndWhenTheWindowGoes) {
  QVShareWindowController::registerFactories();
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  center->setMyUserID(7);
  YWUserInfoPtr me = std::make_shared<YWUserInfo>();
  me->userID = 7;
  center->insertUserSessionByID(7)->setUserInfo(me);
  // The coordinator's preview works with the shared engine and not with the fixture's, so that
  // engine gets links of its own whose reports go back to it.
  QVDesktopEngine* shared = QVDesktopEngine::sharedInstance();
  ScriptedLinks sharedLinks;
  sharedLinks.engine = shared;
  shared->setLinks(&sharedLinks);
  platform::NotificationCenter& center_ = platform::NotificationCenter::defaultCenter();
  struct Case {
    const char* name;
    const char* notification;
    const char* previous;
    int64_t myRole;
    bool stops;
  };
  // A change of lecturer stops the share if it names 7, our own ID, as the earlier lecturer and
  // our role is now 0. With role 2 we still present, and a change that names 8 is not about us.
  // The last three cases keep role 2 and stop all the same.
  const Case cases[] = {
      {"role passed on", QVNotif::broadcastManager_SetRoleLecturer, "7", 0, true},
      {"another gains it too", QVNotif::broadcastManager_SetRoleLecturer, "7", 2, false},
      {"someone else's change", QVNotif::broadcastManager_CancelRoleLecturer, "8", 0, false},
      {"cancelled", QVNotif::broadcastManager_CancelRoleLecturer, "7", 0, true},
      {"window gone", QVDesktopEngine_cacheWindowFaileByWindowClosed_, "", 2, true},
      {"left", QVNotif::notification_clearmyself_broadcast_leave, "", 2, true},
      // The window manager's close (its title-bar button, Alt+F4) stops the share too.
      {"closed by the window manager", nullptr, "", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    me->role = c.myRole;
    ASSERT_TRUE(shared->startCaptureASStreamDesktop());
    auto* preview = qobject_cast<QVMeetingASStreamView*>(coordinator->asstreamView());
    ASSERT_NE(preview, nullptr);
    platform::Window* w = preview->window();
    EXPECT_EQ(w->level(), 3);
    EXPECT_FALSE(w->standardWindowButton(platform::kWindowCloseButton)->isEnabled());
    w->makeKeyAndOrderFront();
    // The map carries the earlier lecturer in every posted case; it is empty where the
    // notification is not about roles.
    if (c.notification != nullptr)
      center_.postNotificationName(
          QString::fromLatin1(c.notification),
          QVariantMap{{QStringLiteral("oldRoleLecturer"), QString::fromLatin1(c.previous)}});
    else
      w->close();
    peltrix_test::drainEvents();
    EXPECT_EQ(shared->isBegin(), !c.stops);
    EXPECT_EQ(coordinator->hasWindowController(QString::fromLatin1(kASStreamWindowControllerKey)), !c.stops);
    // A share that rightly goes on is ended by hand, so that the next case begins from a stopped
    // engine.
    if (!c.stops) ASSERT_TRUE(shared->stopCaptureASStream());
    coordinator->removeWindowControllerWithKey(QString::fromLatin1(kASStreamWindowControllerKey));
    peltrix_test::drainEvents();
  }
  // The links are a local of this test, so the shared engine must let go of them before they are
  // destroyed.
  shared->setLinks(nullptr);
  // The center is shared too: the session and user ID set above would otherwise reach the tests
  // that follow.
  center->activeUserSessions().clear();
  center->setMyUserID(0);
}

}  // namespace
}  // namespace sharing_test
