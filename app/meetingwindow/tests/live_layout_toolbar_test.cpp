// The live layout's tool-bar side over the fake engine and the meeting state: main and triangle
// presses dispatched by tag with the network check and the video limit, the menu rows (panels
// through the registry, speaker, camera size and choice, recording strip, room lock), sharing
// with its checks in order, and the reactions to host changes, the video panel's requests and
// received chat messages.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

#include <memory>

#include "app/records/yw_chat_message_info.h"
#include "app/meetingwindow/meeting_share_hooks.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/platform/appkit/view_controller.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/meeting/state/qv_user_session.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/toolbar/my_menu_helper.h"
#include "app/toolbar/qv_left_tool_bar_item_view.h"
#include "app/toolbar/qv_left_tool_bar_view.h"
#include "app/toolbar/toolbar_notifications.h"
#include "app/util/launch_help_address.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/controls/menus.h"
#include "app/viewkit/views/flash_light_view.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"
#include "tests/support/qt/fake_screens.h"
#include "tests/support/qt/log_lines.h"

namespace meeting_test {
namespace {

using platform::Rect;

// kMe is a user ID; the other two are role values passed to user() and meAs(), where 0 stands for
// a plain attendee. The host-change test puts kMe where a host's ID is expected, so the two kinds
// must not be mixed up.
constexpr int64_t kMe = 5;
constexpr int64_t kOrganizer = 1;
constexpr int64_t kLecturer = 2;

// A tile region holding a chosen set of users' tiles.
class Tiles final : public QVVideoRegionHooks, public QVVideoItemInfoHooks {
 public:
  void didUserJoinVideo(int64_t) override {}
  void didUserQuitVideo(int64_t) override {}
  // One object answers for all the tiles: a listed user gets this object itself and another user
  // null. The count comes from the same list, so the number of tiles and the question whether the
  // local user has one cannot disagree.
  QVVideoItemInfoHooks* getVideoItemInfoByItemID(int64_t id) override { return users.contains(id) ? this : nullptr; }
  int64_t videoItemInfosCount() override { return users.size(); }
  void resetVideoItemPlayMode() override {}
  void renderVideoFrame(const YWVideoFramePtr&) override {}
  void renderVideoFrameRGB(const YWASStreamFramePtr&) override {}
  QList<int64_t> users;
};

// Records the share operations; the checks answer as set.
class Shares final : public QVShareActionHooks {
 public:
  // The operations write their arguments as text, so one list shows which of them ran, with what,
  // and in which order.
  void docOpenRemoteFile(const QString& folder, bool multi) override { calls << "doc " + folder + (multi ? " multi" : ""); }
  void docNewWhiteboard() override { calls << QStringLiteral("whiteboard"); }
  void lodOpenRemoteFile(const QString& folder, bool multi) override { calls << "lod " + folder + (multi ? " multi" : ""); }
  // A question, not an operation, so it leaves no entry: an empty list means that nothing was
  // started.
  bool isCanSetDocSelectorByDesktopShareStart() override { return canStart; }
  bool startCaptureASStreamDesktop() override {
    calls << QStringLiteral("desktop");
    return startAnswer;
  }
  bool startCaptureASStreamWithWindow(uint32_t window) override {
    calls << QStringLiteral("window %1").arg(window);
    return startAnswer;
  }
  // A Wayland session's portal: what it asked, and the pick it answers with when the test says.
  bool sharesThroughPortal() override { return portal; }
  // Keeps the caller's callback instead of calling it, which leaves the portal dialog open for as
  // long as the test wants. False, without an entry, tells the caller that no portal is in use.
  bool pickThroughPortal(bool window, std::function<void(const PortalPick&)> picked) override {
    if (!portal) return false;
    calls << (window ? QStringLiteral("portal window") : QStringLiteral("portal monitor"));
    pending = std::move(picked);
    return true;
  }
  void dropPortalPick() override { calls << QStringLiteral("portal dropped"); }
  void answer(PortalPick::Outcome outcome, const QString& reason = {}, uint32_t window = 0) {
    PortalPick pick;
    pick.outcome = outcome;
    pick.reason = reason;
    pick.windowNumber = window;
    // Taken out and cleared before the call, so a callback that asks for another pick does not
    // have its new request wiped, and a second answer finds nothing to call.
    auto picked = std::move(pending);
    pending = nullptr;
    if (picked) picked(pick);
  }
  QStringList calls;
  bool canStart = true;
  bool startAnswer = true;
  bool portal = false;
  std::function<void(const PortalPick&)> pending;
};

// Stands in for the browser: the web addresses the desktop services were asked to open.
class Browser : public QObject {
  Q_OBJECT

 public:
  Browser() {
    // Qt calls the slot by its name, which is why the class needs Q_OBJECT, a slot called "open"
    // and the moc include at the end of the file. Web schemes alone are caught; a file address
    // would not appear in the list.
    for (const QString& scheme : schemes()) QDesktopServices::setUrlHandler(scheme, this, "open");
  }
  ~Browser() override {
    // Qt keeps a plain pointer to the handler of a scheme, so it has to be withdrawn before this
    // object is gone.
    for (const QString& scheme : schemes()) QDesktopServices::unsetUrlHandler(scheme);
  }
  QStringList opened;

 public Q_SLOTS:
  void open(const QUrl& url) { opened << url.toString(); }

 private:
  static QStringList schemes() { return {QStringLiteral("http"), QStringLiteral("https")}; }
};

// A panel window controller the registry makes for a key.
class Panel : public platform::WindowController {
 public:
  // The window is made but not shown, so a visible panel was brought up by the code under test.
  Panel() { initWithWindow(platform::make<platform::Window>(Rect(0, 0, 300, 200))); }
};

class LiveLayoutToolBar : public MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    // Everything the layout may ask for while it is built is put in place first: the screen, the
    // region factory and the share hooks.
    screens = std::make_unique<peltrix_test::FakeScreens>(
        QList<platform::ScreenInfo>{peltrix_test::fakeScreen(0, 0, 1440, 900)});
    QVMeetingRegionFactory factory;
    factory.makeVideoPanel = [this](const Rect& frame) {
      QVVideoPanelView panel;
      panel.view = platform::make<platform::View>(frame);
      panel.videoView = platform::make<platform::View>(Rect(0, 0, frame.size.width, frame.size.height), panel.view);
      // Points at the fixture's own member, so a test changes the tiles by assigning to
      // tiles.users after the layout is built.
      panel.videoRegion = &tiles;
      return panel;
    };
    QVMeetingRegionFactory::install(factory);
    QVShareActionHooks::install(&shares);
    // Menus are noted as text instead of being shown, so no test waits on an open menu. The text
    // also stays readable after the menu is gone, when a kept pointer could no longer be followed.
    QVMeetingWindowView2::setMenuOpener([this](QVMenu* menu, const platform::Point& at, platform::View* view) {
      opened << QStringLiteral("menu %1 rows at %2,%3 in %4")
                    .arg(menu->numberOfItems())
                    .arg(at.x)
                    .arg(at.y)
                    .arg(view == layout->leftToolBarView() ? QStringLiteral("bar") : QStringLiteral("other"));
    });
    QVMeetingWindowView2::setChatPreviewPresenter(
        [this](QVLeftToolBarItemView*, const YWChatMessageInfoPtr& m, quint64 arrow) {
          opened << QStringLiteral("preview %1 arrow %2").arg(m ? m->messageType : -1).arg(arrow);
        });
    window.reset(platform::make<platform::Window>(Rect(0, 0, 1280, 800)));
    window->makeKeyAndOrderFront();
    layout = platform::make<QVMeetingWindowView2>(Rect(0, 0, 1280, 800), window->contentView());
    layout->installAllSubviews();
    bar = layout->leftToolBarView();
    ASSERT_NE(bar, nullptr);
    drain();
    fake().answer(24, 1);
    fake().answer(25, 1);
    // The defaults are shared by the tests of this process, so a camera size or choice saved by
    // one would decide the result of another. The camera keys are emptied for that reason.
    for (const char* key : {"save.video.width", "save.video.height", "old.nozero.video.width",
                            "old.nozero.video.height", "save.video.uniqueName"}) {
      platform::UserDefaults::standardUserDefaults().setObject({}, QString::fromLatin1(key));
    }
  }
  void TearDown() override {
    // The order matters: the layout goes first, then time runs on so that its delayed work ends
    // while the window, hooks and factory still stand. The static hooks are emptied before the
    // members they point to are destroyed.
    delete layout;
    advance(4000, 100);
    window.reset();
    QVMeetingWindowView2::setMenuOpener({});
    QVMeetingWindowView2::setChatPreviewPresenter({});
    QVShareActionHooks::install(nullptr);
    QVMeetingRegionFactory::install({});
    screens.reset();
    drain();
    MeetingTest::TearDown();
  }
  // Joins as kMe with the given role and makes the network, audio and video ready. The document,
  // media and stream sessions are left out, so tests that share have to set them. The calls made
  // by the join are cleared last, so that a test sees just its own.
  void meAs(int64_t role, uint32_t status = 0) {
    joinAs(kMe);
    arrive(user(kMe, QStringLiteral("Me"), role, status));
    center()->setIsMeetingReach(true);
    center()->setModuleInitAudio(true);
    center()->setModuleInitVideo(true);
    fake().clearCalls();
  }
  void registerPanel(const QString& key) {
    panelKeys << key;
    coordinator()->registerWindowControllerFactory(key, [] {
      // With deleteLater as the deleter, a controller may lose its last reference inside one of
      // its own handlers; the object goes in a later pass of the event loop.
      return QVMeetingDelegate::WindowControllerRef(new Panel(),
                                                    [](platform::WindowController* c) { c->deleteLater(); });
    });
  }
  // A notification as the tool bar's items post it.
  static void press(const char* name, QVLeftToolBarItemView* item, int64_t tag) {
    // Tags travel as text, not as numbers, and the item as a QObject pointer. Item and tag are
    // separate arguments, so a test can send a tag that is not the item's own.
    QVariantMap object{{QStringLiteral("itemView"), QVariant::fromValue<QObject*>(item)},
                       {QStringLiteral("itemTag"), QVStringFromLongLong(tag)}};
    platform::NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(name), object);
    // Part of the reaction is queued, so the helper drains before it returns. A test that checks
    // what happens inside the post itself sends the notification by hand.
    drain();
  }
  void pressMain(QVLeftToolBarItemView* item) { press(QVToolBarNotif::leftToolBarItem_leftButtonDidPressed_, item, item->itemTag()); }
  static void menuRow(int64_t tag, const QVariant& represented = {}) {
    QVariantMap object{{QStringLiteral("itemTag"), QVStringFromLongLong(tag)}};
    if (represented.isValid()) object.insert(QStringLiteral("representedObject"), represented);
    platform::NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(QVToolBarNotif::leftToolBarItem_rightMenuItemDidPressed_), object);
    drain();
  }
  static QString message(QVLeftToolBarItemView* item) {
    QVDismissPopoverController* popover = item->popoverController();
    // Empty stands for no popover as well as for no text, so comparing with an empty string means
    // that nothing was said at the item.
    return popover != nullptr && popover->dismissView() != nullptr ? popover->dismissView()->text() : QString();
  }
  // The registered panels whose window was brought to the front, in registration order.
  QStringList shownPanels() const {
    QStringList shown;
    for (const QString& key : panelKeys) {
      // Asked first because getWindowControllerWithKey() makes a missing controller from its
      // factory; without the check the question itself would create the panels.
      if (!coordinator()->hasWindowController(key)) continue;
      platform::Window* w = coordinator()->getWindowControllerWithKey(key)->window();
      if (w != nullptr && w->isVisible()) shown << key;
    }
    return shown;
  }
  // Returns a copy and needs the session to exist, so meAs() comes first. Changes to the real map
  // go through statusInfo() itself, as in the test with the limit of nine.
  QVariantMap status() { return center()->getUserSessionByID(kMe)->statusInfo(); }
  static QString stored(const char* key) {
    return platform::UserDefaults::standardUserDefaults().stringForKey(QString::fromLatin1(key));
  }
  static void store(const char* key, const QString& value) {
    platform::UserDefaults::standardUserDefaults().setObject(value, QString::fromLatin1(key));
  }

  std::unique_ptr<peltrix_test::FakeScreens> screens;
  std::unique_ptr<platform::Window> window;
  // A guarded pointer, as the layout is also a child of the window's content view; it turns null
  // once the layout is deleted.
  QPointer<QVMeetingWindowView2> layout;
  QVLeftToolBarView* bar = nullptr;
  Tiles tiles;
  Shares shares;
  QStringList opened;
  QStringList panelKeys;
};

TEST_F(LiveLayoutToolBar, MainPressesReachTheirItemsActionsBehindTheNetworkCheck) {
  meAs(kOrganizer, kHasMic | kHasCamera);
  struct Case {
    QVLeftToolBarItemView* item;
    int64_t role;  // the hand stands only for attendees
    const char* pending;
  };
  const Case cases[] = {{bar->toolAudio(), kOrganizer, "MicphoneWantToOpenToolBar"},
                        {bar->toolVideo(), kOrganizer, "CameraWantToOpenToolBar"},
                        {bar->toolHandUp(), 0, "HandUpWantToOpenToolBar"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pending);
    arrive(user(kMe, QStringLiteral("Me"), c.role, kHasMic | kHasCamera));
    // The two presses differ in the network flag alone. Offline the item says why and leaves no
    // pending mark; online the same press sets the mark to the text "1".
    center()->setIsMeetingReach(false);
    pressMain(c.item);
    EXPECT_EQ(message(c.item), center()->reachabilityStringInfo());
    EXPECT_FALSE(status().contains(QString::fromLatin1(c.pending)));
    center()->setIsMeetingReach(true);
    pressMain(c.item);
    EXPECT_EQ(status().value(QString::fromLatin1(c.pending)).toString(), QStringLiteral("1"));
  }
}

TEST_F(LiveLayoutToolBar, NetworkStateAndUnknownTagsDoNothingAndMoreOpensItsMenu) {
  meAs(0);
  center()->setIsMeetingReach(false);
  // The network item with a tag of 9 and of 0, then an object that is not a dictionary: all are
  // sent offline, so a press that reached the network check would leave a message at the item.
  press(QVToolBarNotif::leftToolBarItem_leftButtonDidPressed_, bar->toolNetState(), 9);
  press(QVToolBarNotif::leftToolBarItem_leftButtonDidPressed_, bar->toolNetState(), 0);
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QString::fromLatin1(QVToolBarNotif::leftToolBarItem_leftButtonDidPressed_), QStringLiteral("not a dictionary"));
  EXPECT_EQ(message(bar->toolNetState()), QString());
  EXPECT_TRUE(opened.isEmpty());

  // The main button of "more" opens the triangle's menu at the same anchor, also offline.
  pressMain(bar->toolMoreInfo());
  press(QVToolBarNotif::leftToolBarItem_rightButtonDidPressed_, bar->toolMoreInfo(), 8);
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(opened[0], opened[1]);
  const Rect frame = bar->toolMoreInfo()->frame();
  // The menu hangs at the bar's right edge, x 120, and at the y of the item's origin plus its
  // height, in the bar's coordinates.
  EXPECT_TRUE(opened[0].endsWith(QStringLiteral("at 120,%1 in bar").arg(frame.origin.y + frame.size.height))) << opened[0].toStdString();
  // Three more triangle presses raise the count from two to four, so one of them opens no menu.
  press(QVToolBarNotif::leftToolBarItem_rightButtonDidPressed_, bar->toolAudio(), 1);
  press(QVToolBarNotif::leftToolBarItem_rightButtonDidPressed_, bar->toolVideo(), 4);
  press(QVToolBarNotif::leftToolBarItem_rightButtonDidPressed_, bar->toolShare(), 5);
  EXPECT_EQ(opened.size(), 4);
}

TEST_F(LiveLayoutToolBar, SettingsRowOfMoreOpensItsSubmenuAtTheSamePlace) {
  meAs(0);
  QVMenu* submenu = nullptr;  // gone with its menu once the press is handled
  QList<QVMenu*> menus;
  QVMeetingWindowView2::setMenuOpener([&](QVMenu* menu, const platform::Point& at, platform::View*) {
    opened << QStringLiteral("at %1").arg(at.y);
    menus << menu;
    // The settings row opens its submenu through this same opener. Without the return the second
    // call would go looking for the row to choose again.
    if (menus.size() > 1) return;
    submenu = MyMenuHelper::settingsSubmenu(menu);
    for (platform::MenuItem* row : menu->itemArray()) {
      // Chooses the row from inside the opener, while the menu still exists, as a click in an open
      // menu would.
      if (row->tag() == 306) emit menu->itemChosen(row);
    }
  });
  press(QVToolBarNotif::leftToolBarItem_rightButtonDidPressed_, bar->toolMoreInfo(), 8);
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(opened[1], opened[0]);
  EXPECT_NE(submenu, nullptr);
  // The menus are gone by now, so the pointers are compared and not followed. The null check
  // before it keeps two nulls from passing as a match.
  EXPECT_EQ(menus[1], submenu);
}

TEST_F(LiveLayoutToolBar, VideoLimitRefusesAFifthVideoOnly) {
  meAs(kOrganizer, kHasCamera);
  // Four tiles, none of them for the local user's ID 5, so this press would add the fifth and is
  // refused before the pending mark is set.
  tiles.users = {1, 2, 3, 4};
  pressMain(bar->toolVideo());
  EXPECT_EQ(message(bar->toolVideo()), QStringLiteral("最多广播4路视频，请先关闭1路后，再广播新的视频"));
  EXPECT_FALSE(status().contains(QStringLiteral("CameraWantToOpenToolBar")));
  // With the local user's own tile among the four the press goes through.
  tiles.users = {1, 2, 3, kMe};
  pressMain(bar->toolVideo());
  EXPECT_TRUE(status().contains(QStringLiteral("CameraWantToOpenToolBar")));
}

TEST_F(LiveLayoutToolBar, TheMeetingsLimitOfVideosIsTheOneTheVideoItemKeeps) {
  meAs(kOrganizer, kHasCamera);
  center()->setVideoMaxCount(9);
  tiles.users = {1, 2, 3, 4};
  pressMain(bar->toolVideo());
  EXPECT_TRUE(status().contains(QStringLiteral("CameraWantToOpenToolBar"))) << "a fifth of nine";
  // The mark left by the accepted press has to be gone before the next one, since the last check
  // looks for the same key.
  bar->stopCameraAnimating(false);
  // Eight shown and a camera the host asked open that has not opened yet: nine.
  tiles.users = {1, 2, 3, 4, 6, 7, 8, 9};
  arrive(user(10, QStringLiteral("Asked"), 0, kHasCamera));
  // Eight tiles and this one pending request reach the limit of nine, so the local camera would be
  // the tenth. Counting tiles alone would give eight and let it through.
  center()->getUserSessionByID(10)->statusInfo().insert(QStringLiteral("CameraWantToOpen"), QStringLiteral("1"));
  pressMain(bar->toolVideo());
  EXPECT_EQ(message(bar->toolVideo()), QStringLiteral("最多广播9路视频，请先关闭1路后，再广播新的视频"));
  EXPECT_FALSE(status().contains(QStringLiteral("CameraWantToOpenToolBar")));
}

TEST_F(LiveLayoutToolBar, ChatPressClearsTheUnreadMarkAndOpensOrClosesTheChatWindow) {
  meAs(0);
  // Offline on purpose: the chat press does not go through the network check, so the item shows no
  // message.
  center()->setIsMeetingReach(false);
  bar->toolChatInfo()->setItemState(1);
  pressMain(bar->toolChatInfo());
  EXPECT_EQ(bar->toolChatInfo()->itemState(), 0);
  EXPECT_EQ(message(bar->toolChatInfo()), QString());
  // With its panel the chat window comes to the front before the press returns.
  registerPanel(QStringLiteral("MyChatWindowControllerKey"));
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QString::fromLatin1(QVToolBarNotif::leftToolBarItem_leftButtonDidPressed_),
      QVariantMap{{QStringLiteral("itemView"), QVariant::fromValue<QObject*>(bar->toolChatInfo())},
                  {QStringLiteral("itemTag"), QStringLiteral("6")}});
  EXPECT_EQ(shownPanels(), QStringList{QStringLiteral("MyChatWindowControllerKey")});
  // The item opens and closes the window, as the audio and video items switch their devices.
  pressMain(bar->toolChatInfo());
  EXPECT_EQ(shownPanels(), QStringList());
  pressMain(bar->toolChatInfo());
  EXPECT_EQ(shownPanels(), QStringList{QStringLiteral("MyChatWindowControllerKey")});
  // A minimised chat window comes back rather than closing.
  coordinator()->chatWindowController()->window()->miniaturize();
  drain();
  pressMain(bar->toolChatInfo());
  EXPECT_FALSE(coordinator()->chatWindowController()->window()->isMiniaturized());
  EXPECT_EQ(shownPanels(), QStringList{QStringLiteral("MyChatWindowControllerKey")});
}

TEST_F(LiveLayoutToolBar, ShareButtonFrontsAnOpenApplicationChooserElseChecksTheNetwork) {
  meAs(kLecturer);
  registerPanel(QStringLiteral("MyShareAppWindowControllerKey"));
  center()->setIsMeetingReach(false);
  pressMain(bar->toolShare());
  EXPECT_TRUE(shownPanels().isEmpty());  // not open yet: the network check
  EXPECT_EQ(message(bar->toolShare()), center()->reachabilityStringInfo());
  // This makes the controller without showing its window. From here on the press finds one and
  // brings it to the front, although the network is still down.
  coordinator()->getWindowControllerWithKey(QStringLiteral("MyShareAppWindowControllerKey"));
  pressMain(bar->toolShare());
  EXPECT_EQ(shownPanels(), QStringList{QStringLiteral("MyShareAppWindowControllerKey")});
}

TEST_F(LiveLayoutToolBar, ShareKindsReachTheirOperationsWithTheChecksInOrder) {
  meAs(0);
  // meAs() leaves these three sessions off; without them the kinds below would end in a message at
  // the share item.
  center()->setModuleInitDocument(true);
  center()->setModuleInitMedia(true);
  center()->setModuleInitASStream(true);
  registerPanel(QStringLiteral("MyShareAppWindowControllerKey"));
  registerPanel(QStringLiteral("MyASStreamWindowControllerKey"));
  layout->toolBarItemShareButtonDidPressed(1);
  layout->toolBarItemShareButtonDidPressed(2);
  layout->toolBarItemShareButtonDidPressed(4);
  layout->toolBarItemShareButtonDidPressed(0);
  EXPECT_EQ(shares.calls, (QStringList{"doc " + QDir::homePath() + "/Documents multi", "whiteboard",
                                       "lod " + QDir::homePath() + "/Movies multi"}));
  // The application chooser opens without the presenter role.
  layout->toolBarItemShareButtonDidPressed(5);
  EXPECT_EQ(shownPanels(), QStringList{QStringLiteral("MyShareAppWindowControllerKey")});

  shares.calls.clear();
  shares.canStart = false;
  // Now all three obstacles stand together: no presenter role, a refused permission to start and a
  // desktop share already begun. Removing them one by one shows by the message which check comes
  // first: the role, then the permission, then the begun share, and the start itself last.
  services.desktopBegun = true;
  layout->toolBarItemShareButtonDidPressed(3);  // the presenter check comes first
  EXPECT_EQ(message(bar->toolShare()), QStringLiteral("需要主讲人权限，本次操作取消"));
  arrive(user(kMe, QStringLiteral("Me"), kLecturer));
  layout->toolBarItemShareButtonDidPressed(3);
  EXPECT_EQ(message(bar->toolShare()), QStringLiteral("检查到有共享在运行，请检查关闭后重试"));
  shares.canStart = true;
  layout->toolBarItemShareButtonDidPressed(3);
  EXPECT_EQ(message(bar->toolShare()), QStringLiteral("共享已经开始，请先停止后再操作"));
  EXPECT_TRUE(shares.calls.isEmpty());
  services.desktopBegun = false;
  shares.startAnswer = false;
  layout->toolBarItemShareButtonDidPressed(3);
  EXPECT_EQ(message(bar->toolShare()), QStringLiteral("共享操作失败，请检查并稍后重试"));
  EXPECT_FALSE(shownPanels().contains(QStringLiteral("MyASStreamWindowControllerKey")));
  // A confirmed window starts that window's capture and shows the share control.
  shares.startAnswer = true;
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QStringLiteral("leftToolBarItem_shareApplicationDidPressed:"),
      QVariantMap{{QStringLiteral("windowNumber"), QStringLiteral("77")}});
  // "desktop" is the failed start from above, as the list was last cleared before the checks. The
  // window number arrives as text and reaches the capture as the number 77.
  EXPECT_EQ(shares.calls, (QStringList{"desktop", "window 77"}));
  EXPECT_TRUE(shownPanels().contains(QStringLiteral("MyASStreamWindowControllerKey")));
}

// In a Wayland session both shares ask the portal first, the application share without the
// thumbnail chooser: a cancelled dialog ends it unannounced, a refusal gives its reason, a pick
// starts that capture, and a start that fails lets the portal's stream go.
TEST_F(LiveLayoutToolBar, WaylandSharesAskThePortalFirstAndItsAnswerDecides) {
  meAs(kLecturer);
  center()->setModuleInitASStream(true);
  registerPanel(QStringLiteral("MyShareAppWindowControllerKey"));
  registerPanel(QStringLiteral("MyASStreamWindowControllerKey"));
  shares.portal = true;
  using Outcome = QVShareActionHooks::PortalPick::Outcome;

  layout->toolBarItemShareButtonDidPressed(3);
  shares.answer(Outcome::kCancelled);
  EXPECT_EQ(message(bar->toolShare()), QString());
  layout->toolBarItemShareButtonDidPressed(5);
  EXPECT_FALSE(shownPanels().contains(QStringLiteral("MyShareAppWindowControllerKey")));
  // A portal refusal adds its reason in brackets to the general text; the failed start further
  // down has no reason and shows the text alone.
  shares.answer(Outcome::kFailed, QStringLiteral("桌面门户拒绝了共享请求"));
  EXPECT_EQ(message(bar->toolShare()), QStringLiteral("共享操作失败，请检查并稍后重试（桌面门户拒绝了共享请求）"));
  EXPECT_EQ(shares.calls, (QStringList{"portal monitor", "portal window"}));

  shares.calls.clear();
  shares.startAnswer = false;
  layout->toolBarItemShareButtonDidPressed(3);
  shares.answer(Outcome::kReady);
  EXPECT_EQ(message(bar->toolShare()), QStringLiteral("共享操作失败，请检查并稍后重试"));
  shares.startAnswer = true;
  layout->toolBarItemShareButtonDidPressed(5);
  shares.answer(Outcome::kReady, {}, 91);
  // The drop follows the failed desktop start and is missing after the window start that worked,
  // where the stream is in use. Window 91 comes from the pick, not from a notification.
  EXPECT_EQ(shares.calls, (QStringList{"portal monitor", "desktop", "portal dropped", "portal window", "window 91"}));
  EXPECT_TRUE(shownPanels().contains(QStringLiteral("MyASStreamWindowControllerKey")));
}

// A meeting without the session a share kind needs: the share item says so and nothing starts.
TEST_F(LiveLayoutToolBar, ShareKindsWithoutTheirSessionSayWhyAtTheShareItem) {
  // meAs() sets up audio and video alone, so the kinds in the table lack their sessions. The role
  // is lecturer, so the presenter check cannot be what stops the desktop share.
  meAs(kLecturer);
  registerPanel(QStringLiteral("MyShareAppWindowControllerKey"));
  const struct {
    int64_t kind;
    const char* says;
  } cases[] = {
      {1, "本次会议没有文档会话，无法共享文档"},
      {2, "本次会议没有文档会话，无法新建白板"},
      {4, "本次会议没有媒体文件会话，无法共享媒体文件"},
      {3, "本次会议没有桌面共享会话，无法共享"},
      {5, "本次会议没有桌面共享会话，无法共享"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Closes the message of the row before, or kind 5 would pass on the text kind 3 left, as both
    // read the same.
    bar->toolShare()->closePopoverIfNeeded();
    layout->toolBarItemShareButtonDidPressed(c.kind);
    EXPECT_EQ(message(bar->toolShare()), QString::fromUtf8(c.says));
  }
  EXPECT_TRUE(shares.calls.isEmpty());
  EXPECT_TRUE(shownPanels().isEmpty());
}

TEST_F(LiveLayoutToolBar, MenuRowsOpenTheirPanels) {
  meAs(0);
  for (const char* key : {"MyMicphoneWindowControllerKey", "MyNetworkWindowControllerKey",
                          "MyAddressWindowControllerKey", "MyMessageWindowControllerKey"}) {
    registerPanel(QString::fromLatin1(key));
  }
  // The message notices open before the handler returns, the others on a later pass.
  auto post = [](int64_t tag) {
    platform::NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(QVToolBarNotif::leftToolBarItem_rightMenuItemDidPressed_),
        QVariantMap{{QStringLiteral("itemTag"), QVStringFromLongLong(tag)}});
  };
  post(310);
  post(104);
  EXPECT_EQ(shownPanels(), QStringList{QStringLiteral("MyMessageWindowControllerKey")});
  drain();
  // These six rows bring up three more panels. The expected list follows the order of
  // registration, not the order of these tags.
  for (int64_t tag : {308, 309, 103, 202, 101, 306}) menuRow(tag);  // unregistered keys answer nil
  EXPECT_EQ(shownPanels(), (QStringList{"MyMicphoneWindowControllerKey", "MyNetworkWindowControllerKey",
                                        "MyAddressWindowControllerKey", "MyMessageWindowControllerKey"}));
}

TEST_F(LiveLayoutToolBar, SpeakerRowsMuteOnlyWhenTheStateDiffers) {
  meAs(0);
  struct Case {
    int64_t tag;
    int muted;
    std::vector<std::string> calls;
  };
  const Case cases[] = {{105, 0, {"AudioMuteSpeaker(1)"}},
                        {105, 1, {}},
                        {106, 1, {"AudioMuteSpeaker(0)"}},
                        {106, 0, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag * 10 + c.muted);
    // The speaker's state is read from the engine, whose answer is set for each row. Row 105 mutes
    // and sends its command when the answer is 0; row 106 unmutes and sends when it is 1. In the
    // other two cases nothing is sent.
    fake().answer(100, c.muted);
    fake().clearCalls();
    menuRow(c.tag);
    EXPECT_EQ(commands({"AudioMuteSpeaker"}), c.calls);
  }
}

// The engine takes no device choice: a speaker or microphone row chosen says where to switch.
TEST_F(LiveLayoutToolBar, ADeviceRowSaysWhereDevicesAreChosen) {
  meAs(0);
  for (int64_t tag : {111, 131}) {
    menuRow(tag);
    EXPECT_EQ(message(bar->toolAudio()), QStringLiteral("会议使用系统声音设置中的扬声器和麦克风，请在系统声音设置中切换设备"))
        << tag;
  }
}

TEST_F(LiveLayoutToolBar, CameraRowsKeepAndRestoreTheSavedSize) {
  meAs(0);
  store("save.video.width", QStringLiteral("640"));
  store("save.video.height", QStringLiteral("480"));
  // Row 204 copies the present 640x480 to the "old" keys before it writes zeros. In the other
  // order the zeros would be kept and nothing could be restored.
  menuRow(204);
  EXPECT_EQ(stored("old.nozero.video.width"), QStringLiteral("640"));
  EXPECT_EQ(stored("old.nozero.video.height"), QStringLiteral("480"));
  EXPECT_EQ(stored("save.video.width"), QStringLiteral("0"));
  EXPECT_EQ(stored("save.video.height"), QStringLiteral("0"));

  struct Case {
    const char *oldW, *oldH, *maxW, *maxH;
    const char *w, *h;
  };
  // Row 203 takes the kept size if it fits the maximum: 640x480 under 1280x720 stays. With nothing
  // kept it falls back to 320x240. A kept 1280x720 above a maximum of 640x480 comes down to that
  // maximum, and a maximum of 0x0 gives 320x240 again.
  const Case cases[] = {
      {"640", "480", "1280", "720", "640", "480"},
      {nullptr, nullptr, "1280", "720", "320", "240"},
      {"1280", "720", "640", "480", "640", "480"},
      {"640", "480", "0", "0", "320", "240"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.oldW ? c.oldW : "-") + " max " + c.maxW);
    // A null in the table becomes an empty variant, so the row starts with no kept size; this also
    // replaces what the row before left.
    const QVariant old_w = c.oldW ? QVariant(QString::fromLatin1(c.oldW)) : QVariant();
    const QVariant old_h = c.oldH ? QVariant(QString::fromLatin1(c.oldH)) : QVariant();
    platform::UserDefaults::standardUserDefaults().setObject(old_w, QStringLiteral("old.nozero.video.width"));
    platform::UserDefaults::standardUserDefaults().setObject(old_h, QStringLiteral("old.nozero.video.height"));
    store("ExtraInitParam.videoMaxWidth", QString::fromLatin1(c.maxW));
    store("ExtraInitParam.videoMaxHeight", QString::fromLatin1(c.maxH));
    menuRow(203);
    EXPECT_EQ(stored("save.video.width"), QString::fromLatin1(c.w));
    EXPECT_EQ(stored("save.video.height"), QString::fromLatin1(c.h));
  }
}

TEST_F(LiveLayoutToolBar, ChoosingACameraWhileCapturingMovesTheCaptureToIt) {
  meAs(0);
  services.cameraStatus = 1;
  store("save.video.width", QStringLiteral("640"));
  store("save.video.height", QStringLiteral("480"));
  // Neither object names a camera, so the saved choice stays empty: the first is not a dictionary,
  // and the second has a display name but no "uniqueName".
  menuRow(210, QStringLiteral("not a dictionary"));
  menuRow(211, QVariantMap{{QStringLiteral("localizedName"), QStringLiteral("No unique name")}});
  EXPECT_EQ(stored("save.video.uniqueName"), QString());
  const QVariantMap camera{{QStringLiteral("uniqueName"), QStringLiteral("cam-2")}};
  journal.clear();
  menuRow(212, camera);
  EXPECT_EQ(stored("save.video.uniqueName"), QStringLiteral("cam-2"));
  const QStringList camera_calls = journal.filter(QRegularExpression(QStringLiteral("preview")));
  // The preview's delegate is taken off first, then the preview is reset on the new camera with
  // the saved 640x480, and stopped last.
  EXPECT_EQ(camera_calls, (QStringList{"preview delegate nil", "reset preview cam-2 640x480 15", "stop preview"}));
  menuRow(212, camera);  // the camera in use: not even a preview reset
  EXPECT_EQ(journal.filter(QStringLiteral("stop preview")).size(), 1);
}

// "录制" is one choice: with nothing recorded it starts the recording and shows the strip; while
// a recording runs it shows or hides the strip and sends nothing.
TEST_F(LiveLayoutToolBar, RecordingRowStartsTheRecordingThenTogglesTheStripAndRoomLockGoesThroughTheEngine) {
  meAs(kOrganizer);
  center()->setIsMeetingReach(true);
  QVMeetingRecorderView* strip = layout->recorderView();
  ASSERT_NE(strip, nullptr);
  ASSERT_FALSE(strip->isShowRecorderView());
  center()->setRecordingStatus(0);
  fake().answer(22, 1);  // the engine accepts
  menuRow(302);
  EXPECT_EQ(commands({"RoomRecord"}), std::vector<std::string>{"RoomRecord(1)"});
  EXPECT_TRUE(strip->isShowRecorderView());
  EXPECT_EQ(center()->recordingStatus(), 1);
  fake().clearCalls();
  // The status is 1 by now, so the row no longer starts anything: this press hides the strip and
  // the next one shows it. The calls were cleared before, so the empty list covers both presses.
  menuRow(302);
  EXPECT_FALSE(strip->isShowRecorderView());
  menuRow(302);
  EXPECT_TRUE(strip->isShowRecorderView());
  EXPECT_TRUE(commands({"RoomRecord"}).empty());

  center()->setBroadcastLocked(0);
  // The row sends the opposite of the stored lock flag: 0 asks for RoomLock(1), 1 for RoomLock(0).
  // The test sets the flag itself between the presses instead of waiting for an answer from the
  // engine.
  menuRow(303);
  center()->setBroadcastLocked(1);
  menuRow(303);
  EXPECT_EQ(commands({"RoomLock"}), (std::vector<std::string>{"RoomLock(1)", "RoomLock(0)"}));
  fake().clearCalls();
  center()->setIsMeetingReach(false);
  menuRow(303);
  EXPECT_TRUE(commands({"RoomLock"}).empty());
}

TEST_F(LiveLayoutToolBar, HostChangesOfTheLocalUserShowOrHideTheStrip) {
  meAs(0);
  QVMeetingRecorderView* strip = layout->recorderView();
  ASSERT_NE(strip, nullptr);
  // userID is the local user's in all these posts; whether a change concerns the strip shows in
  // the old and new host.
  auto organizer = [](const char* name, int64_t old_host, int64_t new_host) {
    platform::NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(name), QVariantMap{{QStringLiteral("userID"), QVStringFromLongLong(kMe)},
                                               {QStringLiteral("oldRoleOrganizer"), QVStringFromLongLong(old_host)},
                                               {QStringLiteral("newRoleOrganizer"), QVStringFromLongLong(new_host)}});
    drain();
  };
  arrive(user(kMe, QStringLiteral("Me"), kOrganizer));
  center()->setRecordingStatus(0);
  organizer("broadcastManager:SetRoleOrganizer", 0, kMe);
  EXPECT_FALSE(strip->isShowRecorderView());  // no recording: unchanged
  center()->setRecordingStatus(2);
  organizer("broadcastManager:SetRoleOrganizer", 9, 8);  // somebody else's change
  EXPECT_FALSE(strip->isShowRecorderView());
  organizer("broadcastManager:SetRoleOrganizer", 0, kMe);
  EXPECT_TRUE(strip->isShowRecorderView());
  arrive(user(kMe, QStringLiteral("Me"), 0));
  // The recording status is still 2, so it is the lost host role that takes the strip away.
  organizer("broadcastManager:CancelRoleOrganizer", kMe, 0);
  EXPECT_FALSE(strip->isShowRecorderView());
}

TEST_F(LiveLayoutToolBar, VideoPanelRequestsLayOutOnlyOnAChange) {
  auto post = [](const char* name) {
    platform::NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(name));
  };
  layout->setIsHideVideoContainer(true);
  layout->layoutAllSubviews();
  const Rect hidden = layout->contactView()->frame();
  post("notification.rightcontainer.videoview.show");
  EXPECT_FALSE(layout->isHideVideoContainer());
  const Rect shown = layout->contactView()->frame();
  EXPECT_LT(shown.size.height, hidden.size.height);
  // A second show makes no layout: a frame moved by hand stays.
  layout->contactView()->setFrame(hidden);
  post("notification.rightcontainer.videoview.show");
  EXPECT_EQ(layout->contactView()->frame(), hidden);
  post("notification.rightcontainer.videoview.hidden");
  EXPECT_TRUE(layout->isHideVideoContainer());
  EXPECT_EQ(layout->contactView()->frame(), hidden);
}

TEST_F(LiveLayoutToolBar, ReceivedChatMessagesMarkTheChatItemWithPreviewOrHighlight) {
  meAs(0);
  auto receive = [](const QVariant& is_public, int64_t type) {
    auto info = std::make_shared<YWChatMessageInfo>();
    info->messageType = type;
    QVariantMap object{{QStringLiteral("messageInfo"), QVariant::fromValue(info)}};
    if (is_public.isValid()) object.insert(QStringLiteral("isPublic"), is_public);
    platform::NotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("chatViewList_didReceiveChatMessageInfo:"), object);
    drain();
  };
  QVLeftToolBarItemView* chat = bar->toolChatInfo();
  receive(QStringLiteral("1"), YWChatMessageInfo::kMine);
  EXPECT_EQ(chat->itemState(), 0);

  // Public messages are set to give a preview and private ones not to, so the two calls below take
  // the two different ways of marking the item.
  store("save.msg.notif.chat.public", QStringLiteral("1"));
  store("save.msg.notif.chat.private", QStringLiteral("0"));
  receive(QStringLiteral("1"), YWChatMessageInfo::kPublic);
  EXPECT_EQ(chat->itemState(), 1);
  EXPECT_EQ(opened, QStringList{QStringLiteral("preview 2 arrow 1")});

  chat->setItemState(0);
  const platform::Color highlight =
      platform::Color::colorWithDeviceRed(121 / 255.0, 147 / 255.0, 231 / 255.0, 239 / 255.0);
  receive({}, YWChatMessageInfo::kPrivate);  // no "isPublic": a private message
  EXPECT_EQ(chat->itemState(), 1);
  EXPECT_EQ(opened.size(), 1);
  EXPECT_EQ(chat->flashlightView()->strokeLight(), highlight);

  // The open chat window shows the message itself: no mark.
  chat->setItemState(0);
  registerPanel(QStringLiteral("MyChatWindowControllerKey"));
  coordinator()->showChatWindowViewController(false);
  receive(QStringLiteral("1"), YWChatMessageInfo::kPublic);
  EXPECT_EQ(chat->itemState(), 0);
  EXPECT_EQ(opened.size(), 1);
}

// The help row opens the address the setting holds and nothing else: no setting, no browser,
// one line in the log.
TEST_F(LiveLayoutToolBar, HelpRowOpensTheUsersOrElseTheLaunchsHelpAddress) {
  meAs(0);
  struct Case {
    QString setting;
    QStringList opened;
    QString logged;
    QString launch = {};  // the guide the meeting's launch named
  } cases[] = {
      {QStringLiteral("https://help.example/guide.pdf"), {QStringLiteral("https://help.example/guide.pdf")}, {}},
      {QString(), {}, QStringLiteral("no help address is set")},
      {QStringLiteral("file:///etc/passwd"), {}, QStringLiteral("help address is not a web address")},
      // Without a setting of the user's, the launch's guide; the user's own setting goes first.
      {QString(), {QStringLiteral("https://site.example/guide.pdf")}, {}, QStringLiteral("https://site.example/guide.pdf")},
      {QStringLiteral("https://help.example/guide.pdf"), {QStringLiteral("https://help.example/guide.pdf")}, {},
       QStringLiteral("https://site.example/guide.pdf")},
      {QString(), {}, QStringLiteral("help address is not a web address"), QStringLiteral("file:///etc/passwd")},
  };
  for (const Case& c : cases) {
    // Made anew for each row, so addresses and log lines of the row before are not counted, and
    // the browser handlers are withdrawn when the row ends.
    Browser browser;
    peltrix_test::LogLines log;
    // Both sources are written in each row, also when empty, so no row sees the address of the one
    // before.
    LaunchHelpAddress::set(c.launch);
    store("help.documentUrl", c.setting);
    menuRow(304);
    EXPECT_EQ(browser.opened, c.opened) << c.setting.toStdString();
    // An address that opens nothing is told the user too (the shell's own tests read the alert).
    const QStringList logged = c.logged.isEmpty()
                                   ? QStringList()
                                   : QStringList{c.logged, QStringLiteral("alert not shown (no alert window): 温馨提示")};
    // A row that opens an address expects an empty log; a refused or missing address expects its
    // reason first and the alert line after it.
    EXPECT_EQ(log.lines(), logged) << c.setting.toStdString();
  }
  // The setting and the launch address outlive this test, so they are emptied for the next one.
  store("help.documentUrl", QString());
  LaunchHelpAddress::clear();
}

}  // namespace
}  // namespace meeting_test

#include "live_layout_toolbar_test.moc"
