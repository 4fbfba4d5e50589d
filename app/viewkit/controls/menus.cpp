/*
 * Keeps drop-down menus in step with the window they hang from, and supplies the item and row
 * views they show. One table of notifications drives both registration and removal, and its
 * handlers all end in closeIfOpen, which acts on the flag that the delegate calls menuWillOpen and
 * menuDidClose maintain. A menu item resizes its view first and then has the owning menu measure
 * the row again. The container view swaps its content and remembers whether it made that content
 * itself, while the title row computes its label's rectangle in one place for both creation and
 * layout.
 */
#include "app/viewkit/controls/menus.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QActionEvent>
#include <QtWidgets/QMenu>

#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/resources/meeting_window_notifications.h"

using platform::Notification;
using platform::Rect;
using platform::View;

namespace {

using Handler = void (QVMenu::*)(const Notification&);
// Pairs a notification name with the member that answers it. Registration and removal both walk
// the same table, so a row added there is picked up by both.
struct Observed {
  const char* name;
  Handler handler;
};
// The notifications that close an open menu; the screen change and the cursor controls do not.
const Observed kObserved[] = {
    {QVMeetingWindowNotif::meetingWindow_windowWillMove_, &QVMenu::meetingWindowWillMove},
    {QVMeetingWindowNotif::meetingWindow_windowDidMove_, &QVMenu::meetingWindowDidMove},
    {QVMeetingWindowNotif::meetingWindow_windowWillResize_, &QVMenu::meetingWindowWillResize},
    {QVMeetingWindowNotif::meetingWindow_windowWillUseStandardFrame_, &QVMenu::meetingWindowWillUseStandardFrame},
    {QVMeetingWindowNotif::meetingWindow_windowWillMiniaturize_, &QVMenu::meetingWindowWillMiniaturize},
    {QVMeetingWindowNotif::meetingWindow_windowDidDeminiaturize_, &QVMenu::meetingWindowDidDeminiaturize},
    {QVMeetingWindowNotif::meetingWindow_viewWillEnterFullScreen_, &QVMenu::meetingViewWillEnterFullScreen},
    {QVMeetingWindowNotif::meetingWindow_viewWillExitFullScreen_, &QVMenu::meetingViewWillExitFullScreen},
    {QVMeetingWindowNotif::meetingWindow_windowWillEnterFullScreen_, &QVMenu::meetingWindowWillEnterFullScreen},
    {QVMeetingWindowNotif::meetingWindow_windowWillExitFullScreen_, &QVMenu::meetingWindowWillExitFullScreen},
};

}  // namespace

// Handlers are registered from construction on, but until the first opening is reported the flag
// is false and they do nothing.
QVMenu::QVMenu() {
  is_visible_ = false;
  insertNotificationResize();
  setDelegate(this);
}

// The delegate and the observer entries refer to this very object, so both are taken back before
// it goes; left in place they would refer to a dead menu.
QVMenu::~QVMenu() {
  setDelegate(nullptr);
  uninsertNotificationResize();
}

void QVMenu::insertNotificationResize() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (const Observed& o : kObserved) center.addObserver(this, o.handler, QString::fromLatin1(o.name));
}

void QVMenu::uninsertNotificationResize() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (const Observed& o : kObserved) center.removeObserver(this, QString::fromLatin1(o.name));
}

void QVMenu::menuWillOpen(platform::Menu* menu) {
  if (menu == this) is_visible_ = true;
}

void QVMenu::menuDidClose(platform::Menu* menu) {
  if (menu == this) is_visible_ = false;
}

// The flag is not cleared here but in menuDidClose, so a closing is recorded the same way whether
// the user or a notification caused it.
void QVMenu::closeIfOpen() {
  if (is_visible_) cancelTracking();
}

// These share one signature because the table stores them as Handler member pointers.
void QVMenu::meetingWindowWillMove(const Notification&) { closeIfOpen(); }
void QVMenu::meetingWindowDidMove(const Notification&) { closeIfOpen(); }
void QVMenu::meetingWindowWillResize(const Notification&) { closeIfOpen(); }
void QVMenu::meetingWindowWillUseStandardFrame(const Notification&) { closeIfOpen(); }
void QVMenu::meetingWindowWillMiniaturize(const Notification&) { closeIfOpen(); }
void QVMenu::meetingWindowDidDeminiaturize(const Notification&) { closeIfOpen(); }
void QVMenu::meetingViewWillEnterFullScreen(const Notification&) { closeIfOpen(); }
void QVMenu::meetingViewWillExitFullScreen(const Notification&) { closeIfOpen(); }
void QVMenu::meetingWindowWillEnterFullScreen(const Notification&) { closeIfOpen(); }
void QVMenu::meetingWindowWillExitFullScreen(const Notification&) { closeIfOpen(); }

QVMenuItem::QVMenuItem(const QString& title, const QByteArray& action, const QString& keyEquivalent)
    : platform::MenuItem(title, action, keyEquivalent.isNull() ? QString(QLatin1String("")) : keyEquivalent) {}

// The item's view slot carries the ownership; content_view_ is a guarded pointer, and clearing it
// deletes nothing.
QVMenuItem::~QVMenuItem() {
  setView(nullptr);
  content_view_ = nullptr;
}

std::unique_ptr<QVMenuItem> QVMenuItem::initWithView(View* view) {
  auto item = std::make_unique<QVMenuItem>(QString(QLatin1String("")), QByteArray(), QString());
  item->setTag(0);
  item->setView(view);
  item->setContentView(view);
  return item;
}

void QVMenuItem::setFrameSize(const platform::Size& size) {
  QWidget* shown = view();
  if (shown == nullptr) return;
  // Qt does not size a widget below its minimum. After a call with width 200, a call with 120
  // would stay at 200 if the old minimum were still set.
  shown->setMinimumSize(0, 0);
  if (auto* v = qobject_cast<View*>(shown)) {
    v->setFrame(Rect(0, 0, size.width, size.height));
  } else {
    // The conversion drops fractions: 120.8 becomes 120.
    shown->setGeometry(0, 0, int(size.width), int(size.height));
  }
  // Taken from the size the widget really got, and set before the event below, because the menu
  // measures while handling it.
  shown->setMinimumSize(shown->size());
  // The menu measures its rows once and keeps them: told that the item changed, it measures
  // again (and a shown menu resizes), else a grown view is cut to its first size.
  if (platform::Menu* owner = menu()) {
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack.
    QActionEvent changed(QEvent::ActionChanged, qAction());
    QCoreApplication::sendEvent(owner->qMenu(), &changed);
  }
}

// The content view comes last because setContentView sizes its plain view from the bounds that the
// base call establishes.
void QVMenuItemView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  setAutoresizesSubviews(true);
  setAutoresizingMask(63);
  setContentView(nullptr);
}

// Passing the view already held changes nothing. Null is not cut short that way: each such call
// replaces the current content with a fresh plain view.
void QVMenuItemView::setContentView(View* view) {
  if (view != nullptr && view == content_view_.data()) return;
  const Rect area = bounds();
  if (View* held = content_view_.data()) {
    // deleteLater acts only once control is back in the event loop, so the old view is detached
    // now and does not remain beside the new one.
    if (held->superview() != nullptr) held->removeFromSuperview();
    if (made_content_) held->deleteLater();  // a given view goes back to its giver
  }
  // Must follow the test above, which still needs the flag of the outgoing view.
  made_content_ = view == nullptr;
  View* taken = view != nullptr ? view : platform::make<View>(area, nullptr);
  content_view_ = taken;
  addSubview(taken);
}

void QVMenuItemView::layoutAllSubviews() {
  QVView::layoutAllSubviews();
  if (View* held = content_view_.data()) held->setFrame(bounds());
}

// initVariable has to run before installAllSubviews, since the label's first frame is computed
// from the margin it sets.
void MyMenuTitleView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  initVariable();
  setIsMouseEnabled(false);
  setWantsLayer(true);
  installAllSubviews();
}

void MyMenuTitleView::initVariable() {
  QVView::initVariable();
  left_container_ = 10.0;
}

void MyMenuTitleView::installAllSubviews() {
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  label_title_ = platform::make<QVBaseLabel>(labelFrame(), nullptr);
  label_title_->setText(QString(QLatin1String("")));
  label_title_->setFont(QVBaseFont::systemFontOfSize(13));
  label_title_->setTextColor(platform::Color::colorWithDeviceRed(0.4, 0.4, 0.4, 1.0));
  label_title_->setTextAlignment(0);
  addSubview(label_title_);
}

// setLeftContainer only stores the margin; the label takes it up here, at the next layout.
void MyMenuTitleView::layoutAllSubviews() {
  QVView::layoutAllSubviews();
  if (label_title_ != nullptr) label_title_->setFrame(labelFrame());
}

// A 20-point band centred vertically, with the margin on both sides.
Rect MyMenuTitleView::labelFrame() const {
  // With bounds of 200 by 30 and a margin of 10 the result is x 10, y 5, width 180, height 20.
  const Rect b = bounds();
  return Rect(left_container_, (b.size.height - 20) * 0.5, b.size.width - 2 * left_container_, 20);
}
