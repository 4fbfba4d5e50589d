/*
 * Keeps a QTabBar in step with the bound TabView and forwards tab clicks to a delegate. A click
 * travels from the bar's currentChanged to the tab view, which reports back through the
 * TabViewDelegate methods; changes made on the tab view arrive by that same route. Tab index and
 * item index are the same number, because rebuildTabs adds tabs in item order. The rebuilding_
 * flag marks changes the control makes to the bar itself, so that they are not taken for the
 * user's choice. initWithFrame has to run before the setters that restyle or place the children.
 */
#include "app/meetingwindow/earlier/tab_bar_control.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include "app/platform/appkit/menu.h"
#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/selector.h"

namespace earlier {

namespace {
constexpr int kAddButtonWidth = 24;

// Maps a Qt button event to the platform type. A double click counts as a press, and a button that
// is neither left nor right is "other": a middle double click gives OtherMouseDown. Whatever is
// not a press falls through to the release types, so pass only button events.
platform::EventType mouseType(const QMouseEvent& e) {
  const bool right = e.button() == Qt::RightButton;
  const bool other = !right && e.button() != Qt::LeftButton;
  if (e.type() == QEvent::MouseButtonPress || e.type() == QEvent::MouseButtonDblClick) {
    return right ? platform::EventType::RightMouseDown
                 : (other ? platform::EventType::OtherMouseDown : platform::EventType::LeftMouseDown);
  }
  return right ? platform::EventType::RightMouseUp
               : (other ? platform::EventType::OtherMouseUp : platform::EventType::LeftMouseUp);
}
}  // namespace

TabBarControl::~TabBarControl() {
  // The tab view holds a plain pointer to its delegate, so it must be cleared before this object
  // goes. A delegate set by someone else since then is left alone, and tab_view_ is already null
  // if the tab view was deleted first.
  if (tab_view_ && tab_view_->delegate() == this) tab_view_->setDelegate(nullptr);
}

void TabBarControl::initWithFrame(const platform::Rect& frame) {
  platform::View::initWithFrame(frame);
  tab_bar_ = new QTabBar(this);
  tab_bar_->setDrawBase(false);
  tab_bar_->setExpanding(false);
  tab_bar_->setElideMode(Qt::ElideRight);
  tab_bar_->setFocusPolicy(Qt::NoFocus);
  tab_bar_->installEventFilter(this);
  connect(tab_bar_, &QTabBar::currentChanged, this, [this](int index) {
    // A user's click selects the item here; the tab view then calls tabViewDidSelectTabViewItem,
    // which finds the index already current and stops the round trip.
    if (!rebuilding_ && tab_view_) tab_view_->selectTabViewItemAtIndex(index);
    applyStyle();
  });
  add_button_ = new QToolButton(this);
  add_button_->setText(QStringLiteral("+"));
  add_button_->setAutoRaise(true);
  add_button_->setFocusPolicy(Qt::NoFocus);
  connect(add_button_, &QToolButton::clicked, this, [this] { addTabButtonPressed(); });
  applyStyle();
  placeChildren();
}

void TabBarControl::setTabStripHeight(double height) {
  strip_height_ = height;
  // Both the style sheet and the geometry depend on the strip height, so both are refreshed.
  applyStyle();
  placeChildren();
}

void TabBarControl::setDisableTabClose(bool on) {
  disable_tab_close_ = on;
  tab_bar_->setTabsClosable(!on);
}

void TabBarControl::setShowAddTabButton(bool on) {
  show_add_tab_button_ = on;
  placeChildren();
}

void TabBarControl::setStyleNamed(const QString& name) {
  style_name_ = name;
  applyStyle();
}

void TabBarControl::setCellMaxWidth(double width) {
  cell_max_width_ = width;
  applyStyle();
}

void TabBarControl::setDrawsSelectedTabOnly(bool on) {
  draws_selected_tab_only_ = on;
  applyStyle();
}

void TabBarControl::setTabView(TabView* view) {
  // Lets go of the previous tab view first, otherwise it would go on reporting to this control.
  // Passing null unbinds, and rebuildTabs then leaves the bar empty.
  if (tab_view_ && tab_view_->delegate() == this) tab_view_->setDelegate(nullptr);
  tab_view_ = view;
  if (view != nullptr) view->setDelegate(this);
  rebuildTabs();
}

void TabBarControl::setAddTabButtonTarget(QObject* target, const QByteArray& action) {
  add_target_ = target;
  add_action_ = action;
}

void TabBarControl::addTabButtonPressed() {
  // Quietly does nothing when the target has been deleted, no action is set, or the target lacks
  // the method.
  if (!add_target_ || add_action_.isEmpty() || !platform::respondsToSelector(add_target_.data(), add_action_.constData())) {
    return;
  }
  platform::performSelector(add_target_.data(), add_action_.constData(), QVariant::fromValue<QObject*>(add_button_));
}

void TabBarControl::tabViewDidSelectTabViewItem(TabView* view, TabViewItem* item) {
  if (view != tab_view_) return;
  const int index = view->indexOfTabViewItem(item);
  if (index != tab_bar_->currentIndex()) {
    // setCurrentIndex emits currentChanged synchronously; the flag keeps that signal from
    // selecting the item a second time.
    rebuilding_ = true;
    tab_bar_->setCurrentIndex(index);
    rebuilding_ = false;
  }
  applyStyle();
}

void TabBarControl::tabViewDidChangeNumberOfTabViewItems(TabView* view) {
  if (view == tab_view_) rebuildTabs();
}

void TabBarControl::rebuildTabs() {
  // Removing and adding tabs moves the bar's current index. With item 2 selected, adding the first
  // tab makes index 0 current, and without the flag the tab view would switch to item 0 before its
  // selection is read below.
  rebuilding_ = true;
  while (tab_bar_->count() > 0) tab_bar_->removeTab(tab_bar_->count() - 1);
  if (tab_view_) {
    for (int i = 0; i < tab_view_->numberOfTabViewItems(); ++i) tab_bar_->addTab(tab_view_->tabViewItemAtIndex(i)->label());
    // With nothing selected the index is -1, which QTabBar ignores. This happens while the first
    // item is being added, since it is selected only after this call.
    tab_bar_->setCurrentIndex(tab_view_->indexOfTabViewItem(tab_view_->selectedTabViewItem()));
  }
  rebuilding_ = false;
  applyStyle();
  placeChildren();
}

void TabBarControl::applyStyle() {
  // The default strip of 22 gives a tab height of 21, and the selected card's top border supplies
  // the last pixel. The lower limit of 1 keeps a strip of 0 from yielding a negative height.
  const int tab_height = std::max(1, static_cast<int>(strip_height_) - 1);
  const int max_width = std::max(1, static_cast<int>(cell_max_width_));
  QString sheet;
  if (style_name_ == QLatin1String("Card")) {
    // A white card with a grey edge, open at the bottom where it meets the tab view.
    const QString unselected = draws_selected_tab_only_
                                   ? QStringLiteral("background: transparent; border: 1px solid transparent;")
                                   : QStringLiteral("background: #e6e6e6; border: 1px solid #aaaaaa;");
    // Transparent unselected tabs still carry a 1px border, so labels do not shift when cards are
    // switched off. In the selected rule "border-bottom: none" must follow "border", which would
    // otherwise bring the bottom edge back.
    sheet = QStringLiteral(
                "QTabBar { font-size: 12px; }"
                "QTabBar::tab { height: %1px; max-width: %2px; min-width: 60px; padding: 0 12px; color: #555555;"
                " border-bottom: none; border-top-left-radius: 4px; border-top-right-radius: 4px; %3 }"
                "QTabBar::tab:selected { background: #ffffff; color: #222222; border: 1px solid #aaaaaa;"
                " border-bottom: none; }")
                .arg(tab_height)
                .arg(max_width)
                .arg(unselected);
  } else {
    sheet = QStringLiteral("QTabBar::tab { max-width: %1px; }").arg(max_width);
  }
  tab_bar_->setStyleSheet(sheet);
}

void TabBarControl::placeChildren() {
  const int h = height();
  const int add_width = show_add_tab_button_ ? kAddButtonWidth : 0;
  // Qt's y runs downwards, so h - strip puts the strip at the bottom. A 300 by 30 control with a
  // strip of 22 places the bar at (0, 8) sized 276 by 22 and the button at x = 276. Limiting the
  // strip to h keeps y from going negative.
  const int strip = std::min(h, static_cast<int>(strip_height_));
  tab_bar_->setGeometry(0, h - strip, std::max(0, width() - add_width), strip);
  add_button_->setGeometry(width() - kAddButtonWidth, h - strip, kAddButtonWidth, strip);
  add_button_->setVisible(show_add_tab_button_);
}

void TabBarControl::resizeEvent(QResizeEvent* event) {
  platform::View::resizeEvent(event);
  placeChildren();
}

bool TabBarControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched != tab_bar_ || !tab_view_) return platform::View::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Beside the tabs tabAt returns -1, which yields no item and so no delegate call.
      TabViewItem* item = tab_view_->tabViewItemAtIndex(tab_bar_->tabAt(mouse->position().toPoint()));
      if (item != nullptr && delegate_ != nullptr) {
        const QPointF local = mapFromGlobal(mouse->globalPosition());
        const platform::Event e = platform::Event::mouseEventWithType(
            mouseType(*mouse), windowLocation(local), 0, platform::Clock::steadySeconds(), window(), 0,
            event->type() == QEvent::MouseButtonDblClick ? 2 : 1, 1.0);
        // The delegate hears of a press before the bar acts on it, so the old tab may still be
        // selected. This control is used again after the call, so the delegate must not delete it
        // here.
        delegate_->tabViewTabViewItemMouseEvent(tab_view_, item, e);
      }
      // Not consumed: the bar still needs the event to change tabs.
      break;
    }
    case QEvent::ContextMenu: {
      auto* context = static_cast<QContextMenuEvent*>(event);
      TabViewItem* item = tab_view_->tabViewItemAtIndex(tab_bar_->tabAt(context->pos()));
      platform::Menu* menu = item != nullptr && delegate_ != nullptr ? delegate_->tabViewMenuForTabViewItem(tab_view_, item)
                                                                    : nullptr;
      if (menu != nullptr) {
        const QPointF local = mapFromGlobal(QPointF(context->globalPos()));
        // The menu position counts y from the bottom: in a control 30 high, a click 10 below the
        // top becomes y = 20.
        menu->popUpMenuPositioningItem(nullptr, platform::Point{local.x(), height() - local.y()}, this);
      }
      return true;  // no menu of Qt's own either
    }
    default:
      break;
  }
  return platform::View::eventFilter(watched, event);
}

}  // namespace earlier
