/*
 * Shows short message banners that fade in over a view, wait, fade out and remove themselves. The
 * many overloads of both controllers only fill in defaults and end in two forms each: one placed
 * by a distance from an edge, one by a vertical fraction. Both forms measure the text, build a
 * QVDismissAlertView through makeBanner, add it to the control view and call startLife. After that
 * the banner runs on its own through delayed calls by method name, and follows size changes of the
 * control view through a frame notification. The two controllers differ in default font size,
 * stroke colour and the way the first position is found.
 */
#include "app/viewkit/windows/dismiss_alert_controller.h"

#include <algorithm>

#include "app/platform/appkit/animation_context.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/resources/contorl_utility.h"
#include "app/viewkit/resources/my_common_view.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"

using platform::Color;
using platform::Rect;
using platform::Size;
using platform::View;

namespace {

// With a duration of 3 a banner lives about 0.3 + 3 + 1.5 + 1.5 = 6.3 seconds, the last 1.5 of
// them fully transparent. A press on the close button ends it about 0.3 + 1.5 = 1.8 seconds later.
constexpr double kFadeInSeconds = 0.3;
constexpr double kFadeOutSeconds = 1.5;
constexpr double kRemoveAfterSeconds = 1.5;
constexpr double kCloseFadeSeconds = 0.3;

// The modes the timed steps run in, so that a message also fades during a modal run or a menu.
const QStringList& timedModes() {
  static const QStringList modes = {QString::fromLatin1(platform::kRunLoopCommonModes),
                                    QString::fromLatin1(platform::kModalPanelRunLoopMode),
                                    QString::fromLatin1(platform::kEventTrackingRunLoopMode)};
  return modes;
}

// One line of the text in the font (the system font of `fallback` points without one).
QSizeF measure(const QString& text, const QVBaseFontRef& font, double fallback) {
  // The fallback has to match the size that the calling controller uses, 13 or 19 points, or the
  // frame would be measured for another text size.
  const QVBaseFontRef f = font ? font : QVBaseFont::systemFontOfSize(fallback);
  return NSContorlUtility::sizeForText(text, f->NSFont());
}

// Everything scales with the line height, and the last term keeps at least 24 points, the width of
// the close button. Text of 100 by 16 gives 100 + 48 + 24 = 172 by 32; text of 100 by 30 gives 100
// + 90 + 30 = 220 by 60.
Size bannerSize(const QSizeF& text) {
  const double tw = text.width();
  const double th = text.height();
  return Size{tw + 3 * th + std::max(th, 24.0), 2 * th};
}

// Without a control view the rectangle is empty, so callers can still work out a banner size.
Rect controlBounds(View* control) { return control != nullptr ? control->bounds() : Rect(); }

// The rectangle of both controllers: centred across; `distance` from the top, or from the
// bottom in the bottom placement.
Rect bannerRect(const QString& message, const QVBaseFontRef& font, double fallback, View* control, double distance,
                bool bottom) {
  const Size size = bannerSize(measure(message, font, fallback));
  const Rect p = controlBounds(control);
  const bool flipped = control != nullptr && control->isFlipped();
  // A banner wider than the control view gets a negative x and overhangs equally on both sides.
  const double x = (p.size.width - size.width) / 2;
  // The origin is the top edge in a flipped view and the bottom edge otherwise. For a banner 32
  // high in an unflipped view 600 high, a distance of 50 gives y = 600 - 32 - 50 = 518 from the
  // top and y = 50 in the bottom placement; a flipped view swaps the two.
  const bool from_origin = bottom ? !flipped : flipped;
  const double y = from_origin ? distance : p.size.height - size.height - distance;
  return Rect(x, y, size.width, size.height);
}

// The part of the appearance that is fixed per controller; the other colours come from the caller.
struct Look {
  Color stroke;
};

QVDismissAlertView* makeBanner(const Rect& frame, const QString& message, const QVBaseFontRef& font,
                               const Color& textColor, const Color& backColor, View* control, const Look& look) {
  // The view's own initialisation sets default colours and turns the fill off, so the setters
  // below have to come after it.
  auto* view = platform::make<QVDismissAlertView>(frame);
  view->setControlView(control);
  view->setText(message);
  view->setTextColor(textColor);
  view->setIsDrawFill(true);
  view->setRectFill(backColor);
  view->setRectStroke(look.stroke);
  view->setRectStrokeWidth(1);
  view->setTextFont(font);
  return view;
}

// Fades the view in and schedules its fade-out after the duration.
void startLife(QVDismissAlertView* view, double duration) {
  // The blocks hold the view weakly, as it may be gone before the fade-in ends or the delayed call
  // is due.
  QPointer<QVDismissAlertView> weak(view);
  platform::AnimationContext::runAnimationGroup(
      kFadeInSeconds, [weak] { if (weak) platform::animator(weak).setAlphaValue(1.0); },
      [weak, duration] {
        // Scheduled when the fade-in has finished, so the duration counts time at full opacity.
        // The method is found by its name, so renaming fadeOutAway means changing this string and
        // the one in closeButtonDidPress.
        if (weak) platform::performSelectorAfterDelay(weak, "fadeOutAway", {}, duration, timedModes());
      });
}

// A view that no control view will take: nothing keeps it, so it goes on a later turn.
QVDismissAlertView* unshown(QVDismissAlertView* view) {
  // The returned pointer is good only until the event loop deletes the view, so a caller must not
  // keep it.
  view->deleteLater();
  return view;
}

const Look kOverViewLook{Color::colorWithDeviceBytes(239, 239, 239, 239)};
const Look kMainWindowLook{Color::colorWithDeviceBytes(153, 153, 153, 186)};

}  // namespace

// ---- the message view ----

QVDismissAlertView::~QVDismissAlertView() {
  // Frame notifications and delayed calls both refer to this object, so both are dropped before it
  // goes.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  platform::cancelPreviousPerformRequests(this);
  platform::log(QStringLiteral("%1 is dealloc").arg(className()));
}

void QVDismissAlertView::initWithFrame(const Rect& frame) {
  QVBaseView::initWithFrame(frame);  // runs initVariable
  installAllSubviews();
  // The layer has to be requested before its z position can be set; 999 puts the banner in front
  // of sibling layers with a lower value.
  setWantsLayer(true);
  layer()->setZPosition(999);
  // The control view is not known yet, so no sender is named: frame changes of other views arrive
  // too, and frameDidChange sorts them out.
  platform::NotificationCenter::defaultCenter().addObserver(
      this, &QVDismissAlertView::frameDidChange, QString::fromLatin1(platform::kViewFrameDidChangeNotification), {});
}

// Runs before the subviews exist, so text and colour go straight into the fields and
// installAllSubviews copies them into the label.
void QVDismissAlertView::initVariable() {
  QVBaseView::initVariable();
  is_top_mode_ = false;
  is_bottom_mode_ = false;
  is_call_fade_out_ = false;
  top_space_ = 0;
  // Halfway, which centres the banner vertically unless a top or bottom mode is set.
  vertical_at_ = 0.5;
  text_ = QString(QLatin1String(""));
  text_color_ = Color::colorWithDeviceBytes(237, 237, 237, 239);
  setXRadius(6);
  setYRadius(6);
  setBackgroundColor(Color::colorWithDeviceBytes(92, 139, 237, 239));
  setIsDrawFill(false);
  setIsDrawStroke(false);
}

void QVDismissAlertView::installAllSubviews() {
  // Keeps a repeated call from adding a second label and close button.
  if (isInit()) return;
  QVBaseView::installAllSubviews();
  setIsInit(true);
  text_label_ = platform::make<QVBaseLabel>(bounds(), this);
  text_label_->setText(text_);
  text_label_->setTextColor(text_color_);
  text_label_->setTextAlignment(2);
  text_label_->setFont(QVBaseFont::boldSystemFontOfSize(13));
  close_button_ =
      makeMessageCloseButton(this, 24, MyCommonView::imageWithName(QStringLiteral("SettingPanel-icon-提示框-叉子-正常2@2x")));
  layoutAllSubviews();
}

void QVDismissAlertView::layoutAllSubviews() {
  const Rect b = bounds();
  // In a banner of 172 by 32 the button lands at x = 172 - 24 - 8 = 140 and y = 4. The label below
  // starts at x = 10, is 172 - 34 = 138 wide and takes the full height.
  if (close_button_ != nullptr) close_button_->setFrame(Rect(b.size.width - 24 - 8, (b.size.height - 24) / 2, 24, 24));
  if (text_label_ != nullptr) text_label_->setFrame(Rect(10, b.origin.y, b.size.width - 24 - 10, b.size.height));
}

void QVDismissAlertView::setControlView(View* view) {
  control_view_ = view;
  // Its frame changes are what place the message again.
  if (view != nullptr) view->setPostsFrameChangedNotifications(true);
}

// Like the other text setters, stores the value and passes it on only if the label exists, so it
// also works before the subviews are installed.
void QVDismissAlertView::setText(const QString& text) {
  text_ = text.isNull() ? QString(QLatin1String("")) : text;
  if (text_label_ != nullptr) text_label_->setText(text_);
}

void QVDismissAlertView::setTextFont(const QVBaseFontRef& font) {
  text_font_ = font;
  // A null font is remembered but not passed on, so the label keeps the bold 13 point font it was
  // made with.
  if (font && text_label_ != nullptr) text_label_->setFont(font);
}

void QVDismissAlertView::setTextColor(const Color& color) {
  text_color_ = color;
  if (text_label_ != nullptr) text_label_->setTextColor(color);
}

void QVDismissAlertView::frameDidChange(const platform::Notification& n) {
  // Only the banner's own control view counts. Moving the banner changes its own frame as well,
  // and that notification is turned away here.
  if (control_view_ != nullptr && n.object.value<QObject*>() == control_view_.data()) {
    layoutMyViewByParentViewDidChangeSize();
  }
}

// Moves the banner but keeps its size; the text is not measured again. A control view that has
// gone leaves the frame untouched.
void QVDismissAlertView::layoutMyViewByParentViewDidChangeSize() {
  View* control = control_view_.data();
  if (control == nullptr) return;
  const Size p = control->bounds().size;
  const Rect f = frame();
  const bool flipped = control->isFlipped();
  const double x = (p.width - f.size.width) / 2;
  // The fraction shares out the free height, counted from the origin edge: a banner 32 high in a
  // view 600 high sits at 0 for 0.0, at 284 for 0.5 and at 568 for 1.0.
  double y = (p.height - f.size.height) * vertical_at_;
  if (is_top_mode_) y = flipped ? top_space_ : p.height - f.size.height - top_space_;
  // Tested last, so the bottom mode wins if both modes are set.
  if (is_bottom_mode_) y = !flipped ? top_space_ : p.height - f.size.height - top_space_;
  setFrame(Rect(x, y, f.size.width, f.size.height));
}

// Shared by the timed end and the close button, which differ only in fade time. Removal is
// scheduled from the completion block, so it cannot cut the fade short.
void QVDismissAlertView::fadeToRemoval(double fade_s) {
  QPointer<QVDismissAlertView> self(this);
  platform::AnimationContext::runAnimationGroup(
      fade_s, [self] { if (self) platform::animator(self).setAlphaValue(0.0); },
      [self] {
        if (self) platform::performSelectorAfterDelay(self, "remove", {}, kRemoveAfterSeconds, timedModes());
      });
}

void QVDismissAlertView::fadeOutAway(const QVariant&) {
  is_call_fade_out_ = true;
  // A press during the fade-out would otherwise start a second fade and a second removal.
  if (close_button_ != nullptr) close_button_->setEnabled(false);
  fadeToRemoval(kFadeOutSeconds);
}

void QVDismissAlertView::closeButtonDidPress(const QVariant&) {
  if (close_button_ != nullptr) close_button_->setEnabled(false);
  // The timed fade may still be waiting; left alone, it would start again on a banner that is
  // already closing. is_call_fade_out_ stays false on this path, so it marks only the timed end.
  platform::cancelPreviousPerformRequests(this, "fadeOutAway");
  fadeToRemoval(kCloseFadeSeconds);
}

void QVDismissAlertView::remove(const QVariant&) {
  // A second delayed call, or a banner already taken out by someone else, stops here, so this
  // method does not delete twice.
  if (superview() == nullptr) return;
  removeFromSuperview();
  // Deletion waits for the event loop because this method is still running on the object.
  deleteLater();  // the control view held the last reference
}

// ---- over a view ----

using Controller = QVDismissAlertController;

// The short forms that follow fill in the system font of 13 points, the middle position and 3
// seconds wherever the caller leaves them out.
QVDismissAlertView* Controller::showDismissAlertMessage(const QString& m, const Color& t, const Color& b, View* v) {
  return showDismissAlertMessage(m, QVBaseFont::systemFontOfSize(13), t, b, v, 0.5f, 3);
}
QVDismissAlertView* Controller::showDismissAlertMessage(const QString& m, const QVBaseFontRef& f, const Color& t,
                                                        const Color& b, View* v) {
  return showDismissAlertMessage(m, f, t, b, v, 0.5f, 3);
}
QVDismissAlertView* Controller::showDismissAlertMessage(const QString& m, const Color& t, const Color& b, View* v,
                                                        float at) {
  return showDismissAlertMessage(m, QVBaseFont::systemFontOfSize(13), t, b, v, at, 3);
}
QVDismissAlertView* Controller::showDismissAlertMessage(const QString& m, const QVBaseFontRef& f, const Color& t,
                                                        const Color& b, View* v, float at) {
  return showDismissAlertMessage(m, f, t, b, v, at, 3);
}
QVDismissAlertView* Controller::showDismissAlertMessage(const QString& m, const Color& t, const Color& b, View* v,
                                                        float at, double duration) {
  return showDismissAlertMessage(m, QVBaseFont::systemFontOfSize(13), t, b, v, at, duration);
}
// Has a name of its own because a number after the view means the vertical fraction in
// showDismissAlertMessage.
QVDismissAlertView* Controller::showDismissAlertMessageWithDuration(const QString& m, const Color& t, const Color& b,
                                                                    View* v, double duration) {
  return showDismissAlertMessage(m, QVBaseFont::systemFontOfSize(13), t, b, v, 0.5f, duration);
}
QVDismissAlertView* Controller::showDismissAlertMessageTopSpace(const QString& m, const Color& t, const Color& b,
                                                                View* v, double top, double duration) {
  return showDismissAlertMessageTopSpace(m, QVBaseFont::systemFontOfSize(13), t, b, v, top, duration);
}

QVDismissAlertView* Controller::showDismissAlertMessageTopSpace(const QString& message, const QVBaseFontRef& font,
                                                                const Color& textColor, const Color& backColor,
                                                                View* control, double topSpace, double duration) {
  // Nothing is built in this case, so callers must expect nullptr. The form placed by a fraction
  // differs: it accepts an empty message and returns a view even without a control view.
  if (control == nullptr || message.isEmpty()) return nullptr;
  QVDismissAlertView* view = makeBanner(alertFrameRectWithMessage(message, font, control, topSpace), message, font,
                                        textColor, backColor, control, kOverViewLook);
  // Mode and distance have to be set before the view is shown, since showing it runs the placement
  // rule that reads them.
  view->setIsTopMode(true);
  view->setTopSpace(topSpace);
  return showDismissAlertWithView(view, control, duration);
}

QVDismissAlertView* Controller::showDismissAlertMessage(const QString& message, const QVBaseFontRef& font,
                                                        const Color& textColor, const Color& backColor, View* control,
                                                        float verticalAt, double duration) {
  // Settled once here, so that the measured size and the label use the same font.
  const QVBaseFontRef f = font ? font : QVBaseFont::systemFontOfSize(13);
  // Only the size is taken; the origin stays at 0, 0 until showDismissAlertWithView places the
  // banner.
  const Size size = alertFrameRectWithMessage(message, f, control, 0).size;
  QVDismissAlertView* view = makeBanner(Rect(0, 0, size.width, size.height), message, f, textColor, backColor, control,
                                        kOverViewLook);
  view->setIsTopMode(false);
  // A fraction outside the range would put the banner beyond the control view; 1.4 becomes 1.0 and
  // -0.2 becomes 0.0.
  view->setVerticalAt(std::clamp(double(verticalAt), 0.0, 1.0));
  if (control == nullptr) return unshown(view);
  return showDismissAlertWithView(view, control, duration);
}

Rect Controller::alertFrameRectWithMessage(const QString& message, const QVBaseFontRef& font, View* control,
                                           double topSpace) {
  return bannerRect(message, font, 13, control, topSpace, false);
}

QVDismissAlertView* Controller::showDismissAlertWithView(QVDismissAlertView* view, View* control, double duration) {
  // With either one missing the view is handed back as it came: not added, not animated and not
  // scheduled for deletion.
  if (view == nullptr || control == nullptr) return view;
  // Starts almost transparent, and startLife then animates it up to 1.0.
  view->setAlphaValue(0.05);
  control->addSubview(view);
  // Sets the final position from the mode, distance and fraction stored in the view, replacing the
  // origin it was built with.
  view->layoutMyViewByParentViewDidChangeSize();
  view->setNeedsDisplay(true);
  startLife(view, duration);
  return view;
}

// Offered for callers to pass in; the show methods take both colours as arguments and do not fall
// back to these.
Color Controller::alertTextColor() { return Color::colorWithDeviceBytes(254, 254, 254, 254); }
Color Controller::alertBackgroundColor() { return Color::colorWithDeviceBytes(92, 139, 237, 207); }

// ---- on the main window ----

using Main = QVDismissMainController;

// The same set of short forms as above, but with a system font of 19 points as the default.
QVDismissAlertView* Main::showDismissAlertMessage(const QString& m, const Color& t, const Color& b, View* v) {
  return showDismissAlertMessage(m, QVBaseFont::systemFontOfSize(19), t, b, v, 0.5f, 3);
}
QVDismissAlertView* Main::showDismissAlertMessage(const QString& m, const QVBaseFontRef& f, const Color& t,
                                                  const Color& b, View* v) {
  return showDismissAlertMessage(m, f, t, b, v, 0.5f, 3);
}
QVDismissAlertView* Main::showDismissAlertMessage(const QString& m, const Color& t, const Color& b, View* v, float at) {
  return showDismissAlertMessage(m, QVBaseFont::systemFontOfSize(19), t, b, v, at, 3);
}
QVDismissAlertView* Main::showDismissAlertMessage(const QString& m, const QVBaseFontRef& f, const Color& t,
                                                  const Color& b, View* v, float at) {
  return showDismissAlertMessage(m, f, t, b, v, at, 3);
}
QVDismissAlertView* Main::showDismissAlertMessage(const QString& m, const Color& t, const Color& b, View* v, float at,
                                                  double duration) {
  return showDismissAlertMessage(m, QVBaseFont::systemFontOfSize(19), t, b, v, at, duration);
}
QVDismissAlertView* Main::showDismissAlertMessageWithDuration(const QString& m, const Color& t, const Color& b, View* v,
                                                              double duration) {
  return showDismissAlertMessage(m, QVBaseFont::systemFontOfSize(19), t, b, v, 0.5f, duration);
}
QVDismissAlertView* Main::showDismissAlertMessageTopSpace(const QString& m, const Color& t, const Color& b, View* v,
                                                          double top, double duration) {
  // The false selects the top placement; only the full form below can place a banner at the
  // bottom.
  return showDismissAlertMessageTopSpace(m, QVBaseFont::systemFontOfSize(19), t, b, v, top, false, duration);
}
QVDismissAlertView* Main::showDismissAlertMessageTopSpace(const QString& m, const QVBaseFontRef& f, const Color& t,
                                                          const Color& b, View* v, double top, double duration) {
  return showDismissAlertMessageTopSpace(m, f, t, b, v, top, false, duration);
}

QVDismissAlertView* Main::showDismissAlertMessageTopSpace(const QString& message, const QVBaseFontRef& font,
                                                          const Color& textColor, const Color& backColor, View* control,
                                                          double topSpace, bool isBottomMode, double duration) {
  if (control == nullptr || message.isEmpty()) return nullptr;
  QVDismissAlertView* view =
      makeBanner(alertFrameRectWithMessage(message, font, control, topSpace, isBottomMode), message, font, textColor,
                 backColor, control, kMainWindowLook);
  // The two modes are set as opposites, so later size changes keep the banner at the edge it
  // started from.
  view->setIsTopMode(!isBottomMode);
  view->setIsBottomMode(isBottomMode);
  view->setTopSpace(topSpace);
  return showDismissAlertWithView(view, control, duration);
}

QVDismissAlertView* Main::showDismissAlertMessage(const QString& message, const QVBaseFontRef& font,
                                                  const Color& textColor, const Color& backColor, View* control,
                                                  float verticalAt, double duration) {
  const double at = std::clamp(double(verticalAt), 0.0, 1.0);
  const QVBaseFontRef f = font ? font : QVBaseFont::systemFontOfSize(19);
  // A band of the line height and 12 points above and below it, placed by the fraction.
  const double th = measure(message, f, 19).height();
  const double band = th + 2 * 12;
  const Rect p = controlBounds(control);
  const bool flipped = control != nullptr && control->isFlipped();
  const double y0 = (p.size.height - band) * at;
  // Turns the position of the band into the distance from the top that bannerRect expects. With a
  // line height of 20 in an unflipped view 600 high, the band is 44, y0 is 278 and the distance is
  // 600 - 322 = 278, so a banner 40 high starts at y = 282. A band taller than the view would give
  // a negative distance, which becomes 0.
  const double distance = flipped ? y0 : std::max(p.size.height - (y0 + band), 0.0);
  QVDismissAlertView* view = makeBanner(alertFrameRectWithMessage(message, f, control, distance, false), message, f,
                                        textColor, backColor, control, kMainWindowLook);
  view->setIsTopMode(false);
  // Kept for later size changes, where the fraction applies to the banner's own height rather than
  // the band; in the example above the first such change moves it from 282 to 280.
  view->setVerticalAt(at);
  if (control == nullptr) return unshown(view);
  return showDismissAlertWithView(view, control, duration);
}

Rect Main::alertFrameRectWithMessage(const QString& message, const QVBaseFontRef& font, View* control, double topSpace,
                                     bool isBottomMode) {
  return bannerRect(message, font, 19, control, topSpace, isBottomMode);
}

// Differs from the other controller in that the frame must already be final on entry. The view
// must also have its subviews installed, because the close button is used here without a test.
QVDismissAlertView* Main::showDismissAlertWithView(QVDismissAlertView* view, View* control, double duration) {
  if (view == nullptr || control == nullptr) return view;
  view->setAlphaValue(0.05);
  control->addSubview(view);
  // The computed frame stays; the placement rule runs on later changes of the control view.
  view->layoutAllSubviews();
  view->closeButton()->setNeedsDisplay(true);
  view->setNeedsDisplay(true);
  startLife(view, duration);
  return view;
}

Color Main::alertTextColor() { return Color::colorWithDeviceBytes(254, 254, 254, 224); }
Color Main::alertBackgroundColor() { return Color::colorWithDeviceBytes(0, 0, 0, 166); }
