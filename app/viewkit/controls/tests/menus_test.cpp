/*
 * Checks menus that close themselves when the meeting window announces a move, resize, miniaturize
 * or full-screen change, and the items and views placed in them. Two states are compared
 * throughout: isOpen tells whether the menu is really on screen, while isVisible is a flag the
 * menu keeps through its own delegate callbacks, and closing on a notice depends on that flag. The
 * fixture opens a menu below an anchor view and posts notices by name; events are drained after
 * each step because showing and hiding finish in the event queue. The last test needs no window
 * and covers layout and ownership of item views.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QMenu>

#include <memory>

#include "app/platform/appkit/menu.h"
#include "app/platform/foundation/run_loop.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/controls/menus.h"
#include "app/viewkit/resources/meeting_window_notifications.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/event_helpers.h"

namespace {

using platform::Rect;
using platform::Size;
using views_fixtures::ShownWindow;
namespace N = QVMeetingWindowNotif;

const char* const kClosing[] = {
    N::meetingWindow_windowWillMove_,           N::meetingWindow_windowDidMove_,
    N::meetingWindow_windowWillResize_,         N::meetingWindow_windowWillUseStandardFrame_,
    N::meetingWindow_windowWillMiniaturize_,    N::meetingWindow_windowDidDeminiaturize_,
    N::meetingWindow_viewWillEnterFullScreen_,  N::meetingWindow_viewWillExitFullScreen_,
    N::meetingWindow_windowWillEnterFullScreen_, N::meetingWindow_windowWillExitFullScreen_,
};
// These come from the same window but must leave an open menu alone.
const char* const kIgnored[] = {N::meetingWindow_windowDidChangeScreen_, N::meetingWindow_showCursorControls_,
                                N::meetingWindow_hideCursorControls_};

// Members are built in declaration order, so the window has to come before the anchor that is
// placed in its content view.
struct Menus : ::testing::Test {
  ShownWindow shown{Rect(100, 100, 400, 300)};
  platform::View* anchor = platform::make<platform::View>(Rect(20, 20, 80, 24), shown.content());

  // The meeting window's own dictionary as the object, as it posts them.
  void postFromMeetingWindow(const char* name) {
    // The object posted is a dictionary made afresh for each call, so a menu can only recognise
    // the notice by its name, not by comparing the object with one it knows.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(name),
        QVariantMap{{QStringLiteral("meetingView"), QVariant::fromValue<QObject*>(shown.content())}});
  }
  std::unique_ptr<QVMenu> openMenu() {
    auto menu = std::make_unique<QVMenu>();
    menu->addItemWithTitle(QStringLiteral("Mute"));
    menu->addItemWithTitle(QStringLiteral("Stop video"));
    // This way of opening returns at once and leaves the menu up, unlike the nested pop-up tested
    // below, which returns only after the menu has closed.
    menu->popUpBelow(anchor);
    peltrix_test::drainEvents();
    return menu;
  }
};

TEST_F(Menus, AnOpenMenuClosesOnEachOfTheTenNoticesAndStaysOpenOnTheOthers) {
  for (const char* name : kClosing) {
    std::unique_ptr<QVMenu> menu = openMenu();
    ASSERT_TRUE(menu->isOpen()) << name;
    EXPECT_TRUE(menu->isVisible()) << name;
    postFromMeetingWindow(name);
    peltrix_test::drainEvents();
    EXPECT_FALSE(menu->isOpen()) << name;
    EXPECT_FALSE(menu->isVisible()) << name;
  }
  // One menu stays up through the whole loop, so a notice that closed it would also fail the
  // checks for the names after it.
  std::unique_ptr<QVMenu> menu = openMenu();
  for (const char* name : kIgnored) {
    postFromMeetingWindow(name);
    peltrix_test::drainEvents();
    EXPECT_TRUE(menu->isOpen()) << name;
    EXPECT_TRUE(menu->isVisible()) << name;
  }
  menu->cancelTracking();
  peltrix_test::drainEvents();
  EXPECT_FALSE(menu->isVisible());
}

TEST_F(Menus, ANestedPopUpReturnsWhenANoticeClosesIt) {
  for (const char* name : kClosing) {
    QVMenu menu;
    menu.addItemWithTitle(QStringLiteral("Gallery view"));
    bool open_when_posted = false;
    // The pop-up call blocks, so the notice has to be arranged beforehand. The zero timer is
    // started as the menu is about to show and fires inside the nested loop, once the menu is up;
    // posting directly from aboutToShow would be too early. The captured locals are still alive
    // because the call has not returned by then.
    QObject::connect(menu.qMenu(), &QMenu::aboutToShow, &menu, [&] {
      QTimer::singleShot(0, &menu, [&] {
        open_when_posted = menu.isVisible();
        postFromMeetingWindow(name);
      });
    });
    // False means that no item was chosen. Reaching the next line at all shows that the notice
    // ended the nested loop.
    EXPECT_FALSE(menu.popUpMenuPositioningItem(nullptr, platform::Point{30, 30}, anchor)) << name;
    EXPECT_TRUE(open_when_posted) << name;
    EXPECT_FALSE(menu.isVisible()) << name;
    EXPECT_FALSE(menu.isOpen()) << name;
  }
}

TEST_F(Menus, AClosedMenuIgnoresTheNoticesAndOnlyItsOwnOpeningCounts) {
  QVMenu menu;
  menu.addItemWithTitle(QStringLiteral("Chat to everyone"));
  for (const char* name : kClosing) postFromMeetingWindow(name);
  EXPECT_FALSE(menu.isVisible());
  EXPECT_FALSE(menu.isOpen());

  QVMenu other;
  // The callback names a different menu, so this menu's flag must not change; the same holds for
  // the close callback below, which is sent while the flag is set.
  menu.menuWillOpen(&other);
  EXPECT_FALSE(menu.isVisible());
  menu.setIsVisible(true);
  menu.menuDidClose(&other);
  EXPECT_TRUE(menu.isVisible());
  menu.setIsVisible(false);
}

struct OtherDelegate : platform::MenuDelegate {
  int opened = 0;
  void menuWillOpen(platform::Menu*) override { ++opened; }
};

TEST_F(Menus, AMenuGivenAnotherDelegateNoLongerClosesItself) {
  // Declared before the menu so that it outlives it, as the menu is handed a plain pointer.
  OtherDelegate other;
  auto menu = std::make_unique<QVMenu>();
  menu->addItemWithTitle(QStringLiteral("Page 1"));
  menu->setDelegate(&other);
  menu->popUpBelow(anchor);
  peltrix_test::drainEvents();
  ASSERT_TRUE(menu->isOpen());
  EXPECT_EQ(other.opened, 1);
  // The menu is open but its flag was never set, since the opening was reported to the other
  // delegate. The notice posted next is therefore ignored and the test has to close the menu
  // itself.
  EXPECT_FALSE(menu->isVisible());
  postFromMeetingWindow(N::meetingWindow_windowWillMove_);
  peltrix_test::drainEvents();
  EXPECT_TRUE(menu->isOpen());
  menu->cancelTracking();
  peltrix_test::drainEvents();
}

class Target : public QObject {
  Q_OBJECT
 public:
  int fired = 0;
  // The method is looked up by its name at run time, so it must be invokable and the class needs
  // Q_OBJECT.
  Q_INVOKABLE void later(const QVariant&) { ++fired; }
};

TEST_F(Menus, ADefaultModePerformWaitsWhileTheMenuIsOpen) {
  std::unique_ptr<QVMenu> menu = openMenu();
  Target target;
  // A delay of 0 would normally fire in the very next drain. The open menu holds it back, and it
  // runs once, in the drain that follows the closing notice.
  platform::performSelectorAfterDelay(&target, "later", {}, 0);
  peltrix_test::drainEvents();
  EXPECT_EQ(target.fired, 0);
  postFromMeetingWindow(N::meetingWindow_windowDidMove_);
  peltrix_test::drainEvents();
  EXPECT_EQ(target.fired, 1);
}

TEST_F(Menus, AnItemWithAViewGetsARowOfTheViewsHeight) {
  QVMenu menu;
  auto* title = platform::make<MyMenuTitleView>(Rect(0, 0, 200, 30), nullptr);
  QVMenuItem* item = static_cast<QVMenuItem*>(menu.addItem(QVMenuItem::initWithView(title)));
  menu.addItemWithTitle(QStringLiteral("Mute"));
  // The view was made 200 by 30, so a row 36 high shows that the size set on the item is the one
  // used. It is set before the menu opens; the width is only a minimum, as the menu may be wider
  // than this item.
  item->setFrameSize(Size{220, 36});
  menu.popUpBelow(anchor);
  peltrix_test::drainEvents();
  ASSERT_TRUE(menu.isOpen());
  EXPECT_EQ(menu.qMenu()->actionGeometry(item->qAction()).height(), 36);
  EXPECT_GE(menu.qMenu()->actionGeometry(item->qAction()).width(), 220);
  menu.cancelTracking();
  peltrix_test::drainEvents();
}

TEST(MenuItems, ViewsFillTheirItemsAndContainersAndTheTitleSitsInItsBand) {
  // The title row: a 20-point label centred vertically with 10-point margins; grey, and inert.
  auto* title = platform::make<MyMenuTitleView>(Rect(0, 0, 200, 30), nullptr);
  // The band is 30 high, so the label starts at (30 - 20) / 2 = 5 and is 200 - 2 * 10 = 180 wide.
  EXPECT_EQ(title->labelTitle()->frame(), Rect(10, 5, 180, 20));
  EXPECT_EQ(title->labelTitle()->textColor(), platform::Color::colorWithDeviceRed(0.4, 0.4, 0.4, 1.0));
  EXPECT_EQ(title->labelTitle()->text(), QString(QLatin1String("")));
  EXPECT_FALSE(title->isMouseEnabled());
  EXPECT_TRUE(title->wantsLayer());
  title->setFrameSize(Size{300, 41});
  // With a height of 41 the offset is (41 - 20) / 2 = 10.5, which is kept as a fraction and not
  // rounded.
  EXPECT_EQ(title->labelTitle()->frame(), Rect(10, 10.5, 280, 20));

  // An item made with a view shows it and keeps it; setFrameSize places it at the origin.
  std::unique_ptr<QVMenuItem> item = QVMenuItem::initWithView(title);
  EXPECT_EQ(item->view(), title);
  EXPECT_EQ(item->contentView(), title);
  EXPECT_EQ(item->title(), QString());
  EXPECT_EQ(item->tag(), 0);
  item->setFrameSize(Size{220, 24});
  EXPECT_EQ(title->frame(), Rect(0, 0, 220, 24));
  QVMenuItem plain(QStringLiteral("Leave"), "leave:", QString());
  EXPECT_TRUE(plain.keyEquivalent().isEmpty());
  // The null string passed in comes back as an empty one, so callers never see a null key
  // equivalent.
  EXPECT_FALSE(plain.keyEquivalent().isNull());
  plain.setFrameSize(Size{220, 24});  // no view: nothing
  EXPECT_EQ(plain.view(), nullptr);

  // The container keeps one content view filling it, a plain one at first.
  auto* box = platform::make<QVMenuItemView>(Rect(0, 0, 120, 40), nullptr);
  EXPECT_EQ(box->autoresizingMask(), 63u);
  EXPECT_TRUE(box->autoresizesSubviews());
  // The guarded pointer becomes null when the view is deleted, which the last check relies on.
  QPointer<platform::View> first = box->contentView();
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first->frame(), Rect(0, 0, 120, 40));
  box->setContentView(first);  // the held view: nothing changes
  EXPECT_EQ(box->contentView(), first.data());
  auto* given = platform::make<platform::View>(Rect(3, 3, 10, 10), nullptr);
  box->setContentView(given);
  EXPECT_EQ(given->superview(), box);
  EXPECT_EQ(given->frame(), Rect(3, 3, 10, 10));  // until the next layout
  box->setFrameSize(Size{150, 44});
  EXPECT_EQ(given->frame(), Rect(0, 0, 150, 44));
  box->setContentView(nullptr);  // a fresh empty view; the given one goes back to its giver
  EXPECT_EQ(given->superview(), nullptr);
  EXPECT_NE(box->contentView(), given);
  EXPECT_EQ(box->contentView()->frame(), Rect(0, 0, 150, 44));
  // The container let go of this view without deleting it, so whoever supplied it must.
  delete given;
  delete box;
  // No event loop runs here, so deletions queued with deleteLater are carried out by hand. The
  // container's own first view must then be gone, unlike the supplied one, which was handed back.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
}

}  // namespace

#include "menus_test.moc"
