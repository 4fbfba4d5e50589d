// The host's hover bar: camera, microphone or telephone, and "更多" text buttons faded in over
// the row's right-hand part while the pointer is on it, the row's own state buttons faded out.
#include "app/attendees/rows/attendee_window_hooks.h"
#include "app/attendees/rows/qv_contact_view_cell.h"
#include "app/attendees/rows/remembered_text_widths.h"
#include "app/attendees/table/qv_contact_view.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/appkit/event.h"
#include "app/platform/appkit/menu.h"
#include "app/platform/appkit/pop_up_button.h"
#include "app/platform/appkit/progress_indicator.h"
#include "app/platform/appkit/window.h"
#include "app/viewkit/resources/my_common_view.h"
#include "app/viewkit/resources/text_string_drawing.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/image_color_transform.h"
#include "app/viewkit/views/my_state_button.h"

using platform::Color;
using platform::Rect;

namespace {

// The row the pointer entered last, shared by all rows. It is a QPointer because the table may
// destroy that row at any time, after which it reads as null.
QPointer<QVContactViewCell> g_last_entered;

constexpr double kHoverRightMargin = 20;
constexpr double kHoverGap = 8;
constexpr double kHoverButtonHeight = 24;
// Added to the measured title width to get the button's width: a title 48 points wide gives a
// button of 72.
constexpr double kTitleAllowance = 24;
// The longest list for which a wheel event refreshes the row's hover state directly. Longer lists
// leave that to the scroll notification, whose handler makes the same refresh.
constexpr int kMaxWheelRefreshRows = 64;

Color bytes(int r, int g, int b) { return Color::colorWithDeviceBytes(r, g, b); }

// What tells one hover button from another. The tag selects both the colours at install and the
// branch taken on a press; title is the text of the unselected state, checkTitle that of the
// selected one.
struct HoverStyle {
  qint64 tag;
  const char* title;
  const char* checkTitle;
};

void setOpacity(platform::View* view, double alpha) {
  if (view != nullptr) view->setAlphaValue(alpha);
}

}  // namespace

QVContactViewCell* QVContactViewCell::lastMouseEnteredCell() { return g_last_entered.data(); }

// Asked afresh on each use and never stored, so a change of host takes effect at the next pointer
// event or refresh.
bool QVContactViewCell::canShowHoverSuperView() const {
  return QVMeetingCenter::sharedInstance()->isMyUserRoleOrganizer();
}

// Builds the bar once and returns at once on later calls, so the element pointers stay valid from
// the first show on. The elements are made with placeholder frames; layoutHoverActionSubviews
// gives them their real ones.
void QVContactViewCell::installHoverActionSubviews() {
  if (hover_supper_view_ != nullptr) return;
  const Rect b = bounds();
  // The menu's anchor is a child of the row, not of the bar, so the bar's fading and hiding do not
  // touch it.
  auto* anchor = platform::make<platform::PopUpButton>(Rect(b.size.width, 0, 2, b.size.height), this);
  anchor->cell()->setBordered(false);
  anchor->setPullsDown(true);
  anchor->cell()->setArrowPosition(0);
  anchor->setPreferredEdge(0);
  hover_more_info_popup_ = anchor;
  hover_supper_view_ = platform::make<QVBaseView>(b, this);

  // The loop runs over the addresses of the fields, so one body fills both the camera's and the
  // microphone's pair of backing and spinner.
  for (auto [box, spinner] : {std::pair{&hover_camera_super_process_, &hover_camera_indicator_},
                              {&hover_micphone_super_process_, &hover_micphone_indicator_}}) {
    auto* backing = platform::make<QVBaseView>(b, hover_supper_view_);
    backing->setXRadius((24 - 2) / 2.0);
    backing->setYRadius((24 - 2) / 2.0);
    backing->setIsDrawFill(true);
    backing->setIsDrawStroke(true);
    backing->setRectFill(bytes(33, 103, 168));
    backing->setRectStroke(bytes(33, 103, 168));
    backing->setOverFill(bytes(55, 95, 151));
    backing->setOverStroke(bytes(55, 95, 151));
    *spinner = indicatorView(Rect(0, 0, 20, 20));
    backing->addSubview(*spinner);
    (*spinner)->setHidden(true);
    *box = backing;
  }
  hover_micphone_super_process_->setHidden(true);

  const HoverStyle styles[] = {{kMoreTag, "更多", "更多"},
                               {kCameraTag, "打开视频", "停止视频"},
                               {kMicphoneTag, "取消静音", "停止音频"},
                               {kTelphoneTag, "取消静音", "停止音频"}};
  // Matched to styles by index: the button made from styles[i] is stored in places[i], so the two
  // lists must be reordered or extended together.
  MyStateButton** places[] = {&hover_more_info_button_, &hover_camera_button_, &hover_micphone_button_,
                             &hover_telphone_button_};
  for (int i = 0; i < 4; ++i) {
    const HoverStyle& style = styles[i];
    MyStateButton* button = MyCommonView::defualtButtonWithRect(Rect(0, 0, 24, 24), QString::fromUtf8(style.title));
    button->setFont(platform::Font::systemFontOfSize(12));
    button->setBaseTitle(QString::fromUtf8(style.title));
    button->setCheckTitle(QString::fromUtf8(style.checkTitle));
    const Color title = bytes(238, 238, 238);
    button->setFontColor(title);
    button->setOverColor(title);
    button->setDownColor(title);
    button->setCheckColor(title);
    if (style.tag == kMoreTag) {
      for (auto setter : {&MyStateButton::setRectFill, &MyStateButton::setRectStroke}) (button->*setter)(bytes(33, 103, 168));
      for (auto setter : {&MyStateButton::setOverFill, &MyStateButton::setOverStroke}) (button->*setter)(bytes(55, 95, 151));
    } else {
      for (auto setter : {&MyStateButton::setRectFill, &MyStateButton::setRectStroke}) (button->*setter)(bytes(82, 149, 227));
      for (auto setter : {&MyStateButton::setDownFill, &MyStateButton::setDownStroke}) (button->*setter)(bytes(3, 100, 189));
      // No selected colours of their own: the normal ones.
      for (auto setter : {&MyStateButton::setCheckFill, &MyStateButton::setCheckStroke}) (button->*setter)(bytes(82, 149, 227));
    }
    button->setXRadius(11);
    button->setYRadius(11);
    // The same tags as the row's own buttons carry; hoverButtonPressed tells the buttons apart by
    // them alone.
    button->setTag(style.tag);
    button->setTarget(this);
    // The action is given as text, so the compiler does not notice when the method is renamed and
    // this string is not.
    button->setAction("hoverStateButtonTouchUpInside");
    hover_supper_view_->addSubview(button);
    *places[i] = button;
  }
  hover_supper_view_->setAlphaValue(0.01);
  // A view at an opacity of 0.01 or 0 shows nothing one can see, yet each is painted through an
  // opacity effect of its own, which cost most of every frame of a scrolled list: the hover bar
  // and its background stay hidden while faded out.
  hover_supper_view_->setHidden(true);
  // Microphone and telephone share one place in the bar, so they start with one shown and the
  // other hidden.
  hover_micphone_button_->setHidden(false);
  hover_telphone_button_->setHidden(true);
  // A row without a size yet cannot place the buttons; they keep the placeholder frames until the
  // next layout call.
  if (b.size.width > 0 && b.size.height > 0) layoutHoverActionSubviews();
}

// Places the buttons from right to left, each as wide as its current title needs. A changed title
// therefore needs another layout, or the button keeps its old width and its neighbours their old
// places.
void QVContactViewCell::layoutHoverActionSubviews() {
  const Rect b = bounds();
  if (b.size.width <= 0 || b.size.height <= 0 || hover_supper_view_ == nullptr) return;
  const double W = b.size.width;
  const double h = b.size.height - 1;
  hover_supper_view_->setFrame(b);
  hover_more_info_popup_->setFrame(Rect(W - kHoverRightMargin, (h - 24) / 2 - 16, 2, 2));
  double x = W - kHoverRightMargin;
  const std::pair<MyStateButton*, const char*> places[] = {
      {hover_more_info_button_, "更多"}, {hover_micphone_button_, "解除静音"}, {hover_camera_button_, "广播视频"}};
  // Shared by all rows. The text alone can serve as the key because the measuring font is always
  // the 12-point system font; a second font would need a store of its own.
  static RememberedTextWidths titles;
  for (const auto& [button, fallback] : places) {
    const QString text = button->title().isEmpty() ? QString::fromUtf8(fallback) : button->title();
    const double w = titles.width(text, [](const QString& t) {
      return QVAlertTextHelper::textSizeWithAttrFont(platform::Font::systemFontOfSize(12), t).width();
    }) + kTitleAllowance;
    // x is the right edge of the button being placed. In a row 300 wide and 38 high, h is 37 and x
    // starts at 280: a first button 48 wide spans 232 to 280 at y 6.5, and the next one ends at
    // 224.
    button->setFrame(Rect(x - w, (h - kHoverButtonHeight) / 2, w, kHoverButtonHeight));
    x = (x - w) - kHoverGap;
  }
  // The telephone button takes over the microphone's frame, including the width measured from the
  // microphone's title.
  hover_telphone_button_->setFrame(hover_micphone_button_->frame());
  for (auto [box, button, spinner] :
       {std::tuple{hover_camera_super_process_, hover_camera_button_, hover_camera_indicator_},
        {hover_micphone_super_process_, hover_micphone_button_, hover_micphone_indicator_}}) {
    box->setFrame(button->frame());
    spinner->setFrame(Rect((box->frame().size.width - 16) / 2, 4, 16, 16));
  }
}

// A tracking area covers the bounds it was made with, so it is replaced here. The old one has to
// go first, or the row would have two areas reporting the same pointer.
void QVContactViewCell::updateTrackingAreas() {
  QVTableCellView::updateTrackingAreas();
  if (tracking_area_) removeTrackingArea(tracking_area_);
  tracking_area_ = std::make_shared<platform::TrackingArea>(
      bounds(), platform::kTrackingMouseEnteredAndExited | platform::kTrackingActiveAlways, this);
  addTrackingArea(tracking_area_);
}

void QVContactViewCell::mouseEntered(const platform::Event* e) {
  QVTableCellView::mouseEntered(e);
  if (canShowHoverSuperView()) showHoverActionView();
  // Takes the mark over from the previous row and clears that row's background. This happens for
  // every local user, host or not, unlike the hover bar above.
  if (g_last_entered != this) {
    if (g_last_entered) g_last_entered->setBackgroundColor(Color());
    g_last_entered = this;
  }
}

void QVContactViewCell::mouseExited(const platform::Event* e) {
  QVTableCellView::mouseExited(e);
  if (g_last_entered == this) g_last_entered = nullptr;
  // The running flag covers a local user who lost the host role while the bar was up:
  // canShowHoverSuperView is false by then, yet the bar must still go.
  if (is_hover_supper_running_ || canShowHoverSuperView()) hideHoverActionView();
}

void QVContactViewCell::scrollWheel(const platform::Event* e) {
  QVTableCellView::scrollWheel(e);
  if (!canShowHoverSuperView()) return;
  const QVContactView* table = QVAttendeeWindowHooks::installed().windowContactView();
  if (table != nullptr && table->userList().size() <= kMaxWheelRefreshRows) reloadCellContentViewMouseHover();
}

// Tests the pointer's actual position rather than relying on enter and exit events, which do not
// come when rows move under a resting pointer.
bool QVContactViewCell::hitMouseInView() const {
  if (isHidden()) return false;
  const platform::Window* w = window();
  // The pointer goes from screen to window coordinates as an empty rectangle, then to the row's
  // own. Without a window the origin would be 0, 0, a point that can lie inside the row, so the
  // caller checks for a window first.
  const Rect in_window = w != nullptr ? w->convertRectFromScreen(Rect(platform::Event::mouseLocation(), {0, 0})) : Rect();
  const platform::Point p = convertPointFromView(in_window.origin, nullptr);
  // The visible part lies within the bounds, which are far cheaper to test first.
  const Rect b = bounds();
  // The left and top edges count as inside, the right and bottom ones do not, so a pointer on the
  // border of two adjoining rows belongs to one of them.
  if (p.x < b.origin.x || p.x >= b.origin.x + b.size.width || p.y < b.origin.y || p.y >= b.origin.y + b.size.height)
    return false;
  // A row partly scrolled out of view still has its full bounds; the visible rectangle rejects a
  // pointer over the clipped part.
  const Rect visible = visibleRect();
  return p.x >= visible.origin.x && p.x < visible.origin.x + visible.size.width && p.y >= visible.origin.y &&
         p.y < visible.origin.y + visible.size.height;
}

void QVContactViewCell::reloadCellContentViewMouseHover() {
  const bool pointed = window() != nullptr && hitMouseInView();
  // The row's area learns where the pointer is: a bar shown for a pointer that came back with no
  // motion (a closed menu, rows moved under it) gets its exit when the pointer moves on.
  if (tracking_area_) tracking_area_->inside = pointed;
  if (pointed && canShowHoverSuperView()) {
    showHoverActionView();
    return;
  }
  hideHoverActionView();
  if (g_last_entered == this) g_last_entered = nullptr;
}

// The bar at opacity 0 shows nothing, yet a shown one is painted through its opacity effect and
// answers every scroll step with a fade of its own: faded out, it stays hidden.
void QVContactViewCell::refreshHoverBarVisibility() {
  // hover_faded_out_ is read here and not is_hover_supper_running_, which stays false until a
  // fade-in has ended: a refresh during those 0.2 seconds would hide the bar in the middle of its
  // fade.
  if (hover_supper_view_ != nullptr) hover_supper_view_->setHidden(!canShowHoverSuperView() || hover_faded_out_);
}

void QVContactViewCell::showHoverActionView() {
  if (hover_supper_view_ == nullptr) {
    installHoverActionSubviews();
    matchHoverBarToRow();
  }
  // Makes the ends of earlier fades stale. The pointer enters (1) and leaves 0.05 seconds later
  // (2): the fade-out ends at about 0.1 seconds, and the fade-in's end at 0.2 finds 2 instead of
  // its own 1 and does nothing.
  const int fade = ++hover_fades_;
  hover_faded_out_ = false;
  // Both views are hidden while faded out, so they must be shown before the animation or the fade
  // would not be seen.
  hover_supper_view_->setHidden(false);
  hover_background_view_->setHidden(false);
  // The row can be destroyed while the animation runs; the closures hold this QPointer and return
  // once it is null.
  QPointer<QVContactViewCell> self(this);
  QVCoreAnimation::animateWithDuration(
      0.2,
      [self] {
        if (!self) return;
        setOpacity(self->hover_supper_view_, 1);
        setOpacity(self->hover_background_view_, 1);
        for (platform::View* v : std::initializer_list<platform::View*>{
                 self->hover_more_info_button_, self->hover_camera_button_, self->hover_micphone_button_,
                 self->hover_telphone_button_, self->hover_camera_super_process_, self->hover_micphone_super_process_})
          setOpacity(v, 1);
        setOpacity(self->button_supper_view_, 0);
      },
      [self, fade](bool) {
        if (!self) return;
        // A pointer that only passed over the row has begun the shorter fade-out since, which
        // ended first: this end would hide the row's own buttons under a bar that is gone.
        if (self->hover_fades_ != fade) return;
        self->hover_supper_view_->setHidden(false);
        setOpacity(self->hover_supper_view_, 1);
        setOpacity(self->hover_background_view_, 1);
        for (platform::View* v : std::initializer_list<platform::View*>{
                 self->hover_more_info_button_, self->hover_camera_button_, self->hover_micphone_button_,
                 self->hover_telphone_button_})
          v->setNeedsDisplay(true);
        // The fade-out's end shows the view again. Opacity alone would not bring it back, so the
        // two ends must stay a pair.
        self->button_supper_view_->setHidden(true);
        self->is_hover_supper_running_ = true;
        self->noteRequestsChanged();  // the row's own buttons are covered now
      });
}

void QVContactViewCell::hideHoverActionView() {
  // Hidden, it has faded out already (and no fade-in has begun): every row is asked again at each
  // reload and scroll step, and an animation per row would be started for nothing.
  if (hover_supper_view_ == nullptr || hover_supper_view_->isHidden()) return;
  // Called again during a fade-out, the bar is still visible and another fade starts; the count
  // then lets just the newest one hide the bar.
  const int fade = ++hover_fades_;
  QPointer<QVContactViewCell> self(this);
  QVCoreAnimation::animateWithDuration(
      0.05,
      [self] {
        if (!self) return;
        setOpacity(self->hover_supper_view_, 0);
        setOpacity(self->hover_background_view_, 0.01);
        for (platform::View* v : std::initializer_list<platform::View*>{
                 self->hover_more_info_button_, self->hover_camera_button_, self->hover_micphone_button_,
                 self->hover_telphone_button_, self->hover_camera_super_process_, self->hover_micphone_super_process_})
          setOpacity(v, 0);
        setOpacity(self->button_supper_view_, 1);
      },
      [self, fade](bool) {
        if (!self) return;
        setOpacity(self->hover_supper_view_, 0);
        setOpacity(self->hover_background_view_, 0);
        for (platform::View* v : std::initializer_list<platform::View*>{
                 self->hover_more_info_button_, self->hover_camera_button_, self->hover_micphone_button_,
                 self->hover_telphone_button_})
          v->setNeedsDisplay(true);
        // Done even when a newer fade has begun: a fade-in that runs to its end hides the row's
        // buttons and sets the flag again itself.
        self->button_supper_view_->setHidden(false);
        self->is_hover_supper_running_ = false;
        self->noteRequestsChanged();  // and shown again
        if (self->hover_fades_ != fade) return;  // a fade-in began meanwhile
        self->hover_faded_out_ = true;
        self->hover_supper_view_->setHidden(true);
        self->hover_background_view_->setHidden(true);
      });
}

// A sender that is not a button casts to null, which hoverButtonPressed ignores.
void QVContactViewCell::hoverStateButtonTouchUpInside(const QVariant& sender) {
  hoverButtonPressed(qobject_cast<QVBaseButton*>(sender.value<QObject*>()));
}

void QVContactViewCell::hoverButtonPressed(QVBaseButton* button) {
  if (button == nullptr) return;
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  // This is the role of the row's participant, needed for the menu. The flags below describe the
  // local user, and own tells whether the row is theirs.
  const int64_t role = center->getUserRoleByID(user_id_);
  const bool presenter = center->isMyUserRoleLecturer();
  const bool host = center->isMyUserRoleOrganizer();
  const bool own = user_id_ == center->myUserID();
  const QVUserSessionPtr session = center->getUserSessionByID(user_id_);
  // Reads a control flag from the session's statusInfo. Without a session or an entry it gives an
  // empty string, which the checks below treat like "NO".
  const auto mark = [&](const char* key) {
    return session ? session->statusInfo().value(QString::fromLatin1(key)).toString() : QString();
  };
  switch (button->tag()) {
    case kCameraTag: {
      const QString allowed = mark("cameraButton");
      // Without the flag, a host may switch any camera and a presenter just their own. The refusal
      // is silent; a lost connection, checked after it, does show a message.
      if ((allowed.isEmpty() || allowed == QStringLiteral("NO")) && !(host || (presenter && own))) return;
      if (checkIsInternetConnectionReachability()) toggleCamera();
      return;
    }
    case kMicphoneTag:
    case kTelphoneTag: {
      const QString allowed = mark("micphoneButton");
      // Wider than the camera's rule: without the flag, a presenter may switch anyone's audio and
      // a participant their own.
      if ((allowed.isEmpty() || allowed == QStringLiteral("NO")) && !(host || presenter || own)) return;
      if (!checkIsInternetConnectionReachability()) return;
      // A selected button stands for open audio, so a press closes it. Closing skips the all-mute
      // check, and the spinner starts only if the center's call returns true.
      if (button->selected()) {
        if (center->managerUserAudioTouchUpInside(false, user_id_)) startMicphoneAnimating(false);
        return;
      }
      // While everybody is muted, the host may open any microphone and a presenter their own.
      // Others are stopped here, and the guard has already shown them the reason.
      if (!(host || (presenter && own)) && center->isAllMuteState() && !checkIsUIAppDelegateIsNotAllMuteState()) return;
      if (center->managerUserAudioTouchUpInside(true, user_id_)) startMicphoneAnimating(true);
      return;
    }
    case kMoreTag: {
      hover_more_info_popup_->setPullsDown(true);
      // The row takes ownership of the menu, so it outlives this call and is there as long as the
      // pop-up may need it.
      if (std::unique_ptr<platform::Menu> menu = QVAttendeeWindowHooks::installed().menuMoresUser(role, user_id_))
        more_menu_ = std::move(menu);
      // Below the 2 x 2 anchor; the platform flips it up at the screen's edge.
      if (more_menu_ && more_menu_->numberOfItems() > 0) more_menu_->popUpBelow(hover_more_info_popup_);
      return;
    }
    default:
      return;
  }
}
