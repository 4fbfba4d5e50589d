/*
 * Shows short timed banners over the meeting's control view and remembers the latest one in each
 * of several slots, so that a new banner replaces its predecessor instead of covering it. The
 * plain and New families each have a message slot and a warning slot, independent of one another.
 * Calls that take a duration fade out their slot first, even for an empty message; the short forms
 * return on an empty message and leave the slot alone. The New forms given their own colours use
 * no slot. Each banner shown passes through noted, which records its text while a transcript is
 * installed.
 */
#include "app/meeting/coordinator/meeting_banners.h"

#include <QtCore/QJsonArray>

#include "app/meeting/coordinator/attendee_state_file.h"

#include "app/meeting/coordinator/object_answer.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/appkit/view.h"
#include "app/viewkit/views/base_button.h"

using platform::Color;

namespace {

constexpr double kDefaultDuration_s = 3.0;
constexpr double kPlainTopSpace = 52.0;
// Passed as topSpace together with isBottomMode true, unlike kPlainTopSpace, which goes to the
// plain family's controller.
constexpr double kNewBottomSpace = 42.0;
constexpr double kDefaultVerticalAt = 0.05;

// Asks the meeting view for its container by name. The cast gives null when the answer is not a
// view, so callers get either a usable view or null.
platform::View* meetingMultiContainer() {
  platform::View* meeting = QVMeetingDelegate::sharedInstance()->meetingView();
  return qobject_cast<platform::View*>(objectAnswerOf(meeting, "multiContainer"));
}

// The transcript's "banners" section, {"shown": [texts, oldest first]}: the last 40 banners of
// every family, for tests that check what a person was told. Kept only while a transcript is
// written.
QVDismissAlertView* noted(const QString& message, QVDismissAlertView* banner) {
  // Hands the banner back unchanged, so a caller can wrap its return value in this. A null banner
  // was not shown and is not recorded.
  if (banner == nullptr || !QVAttendeeStateFile::isInstalled()) return banner;
  // Lives as long as the process and is written out whole each time, so the section always holds
  // the full recent list: the 41st text pushes out the first.
  static QJsonArray shown;
  shown.append(message);
  while (shown.size() > 40) shown.removeFirst();
  QVAttendeeStateFile::setSection(QStringLiteral("banners"), QJsonObject{{QStringLiteral("shown"), shown}});
  return banner;
}

}  // namespace

QVMeetingBanners& QVMeetingBanners::shared() {
  // Built on the first call and then the same object for every caller, which is what makes the
  // slots shared across the program.
  static QVMeetingBanners banners;
  return banners;
}

// Replaces the lookup of the meeting's container. Setting an empty provider brings that lookup
// back, since controlView tests it on each call.
void QVMeetingBanners::setControlViewProvider(ControlViewProvider provider) { control_view_ = std::move(provider); }

// Asked anew for each banner and not cached, so a banner goes to the container that exists at that
// moment.
platform::View* QVMeetingBanners::controlView() const {
  return control_view_ ? control_view_() : meetingMultiContainer();
}

Color QVMeetingBanners::bannerTextColor() { return Color::colorWithDeviceBytes(237, 237, 237, 255); }
// An alpha of 207 out of 255 is about 0.81, so the fill lets some of the view through, while the
// text colour is fully opaque.
Color QVMeetingBanners::messageFill() { return Color::colorWithDeviceBytes(92, 139, 237, 207); }
Color QVMeetingBanners::warningFill() { return Color::colorWithDeviceBytes(236, 43, 61, 207); }

// ---- plain family ----

QVDismissAlertView* QVMeetingBanners::showMainWindowAlertMessage(const QString& message) {
  // Returns before the slot is touched: an empty message here leaves the current banner up, unlike
  // the form with a duration.
  if (message.isEmpty()) return nullptr;
  return showMainWindowAlertMessage(message, kDefaultDuration_s);
}

// Not a short form: an empty message still closes the slot's banner.
QVDismissAlertView* QVMeetingBanners::showMainWindowAlertMessage(const QString& message, double duration_s) {
  return showMainWindowAlertMessage(message, bannerTextColor(), messageFill(), duration_s);
}

QVDismissAlertView* QVMeetingBanners::showMainWindowAlertMessage(const QString& message, const Color& textColor,
                                                                 const Color& backColor) {
  if (message.isEmpty()) return nullptr;
  return showMainWindowAlertMessage(message, textColor, backColor, kDefaultDuration_s);
}

QVDismissAlertView* QVMeetingBanners::showMainWindowAlertMessage(const QString& message, const Color& textColor,
                                                                 const Color& backColor, double duration_s) {
  // Comes before the empty check, which is how an empty message closes the banner, and before the
  // assignment below, or it would fade the new banner instead of the old one.
  fadeOutAlertNormal();
  if (message.isEmpty()) return nullptr;
  normal_alert_ = QVDismissAlertController::showDismissAlertMessageTopSpace(message, textColor, backColor,
                                                                           controlView(), kPlainTopSpace, duration_s);
  return noted(message, normal_alert_.data());
}

QVDismissAlertView* QVMeetingBanners::showMainWindowAlertWarning(const QString& message) {
  if (message.isEmpty()) return nullptr;
  return showMainWindowAlertWarning(message, kDefaultDuration_s);
}

QVDismissAlertView* QVMeetingBanners::showMainWindowAlertWarning(const QString& message, double duration_s) {
  // Only the warning slot is faded, so a warning and a message of this family can be up together.
  fadeOutAlertWarning();
  if (message.isEmpty()) return nullptr;
  warning_alert_ = QVDismissAlertController::showDismissAlertMessageTopSpace(
      message, bannerTextColor(), warningFill(), controlView(), kPlainTopSpace, duration_s);
  return noted(message, warning_alert_.data());
}

// ---- New family ----

QVDismissAlertView* QVMeetingBanners::showMainViewDismissAlert(const QString& message) {
  if (message.isEmpty()) return nullptr;
  return showMainWindowAlertMessageNew(message, kDefaultDuration_s);
}

QVDismissAlertView* QVMeetingBanners::showMainWindowAlertMessageNew(const QString& message) {
  return showMainViewDismissAlert(message);
}

QVDismissAlertView* QVMeetingBanners::showMainWindowAlertMessageNew(const QString& message, double duration_s) {
  // The same order as in the plain family: fade the old banner, then stop if there is nothing to
  // show.
  fadeOutAlertNormalNew();
  if (message.isEmpty()) return nullptr;
  // The six arguments select the overload with isBottomMode. It already calls noted, so the result
  // is stored and returned without a second call, which would list the text twice.
  normal_alert_new_ = showMainWindowAlertMessageNew(message, QVDismissMainController::alertTextColor(),
                                                    QVDismissMainController::alertBackgroundColor(), kNewBottomSpace,
                                                    true, duration_s);
  return normal_alert_new_.data();
}

QVDismissAlertView* QVMeetingBanners::showMainWindowAlertWarningNew(const QString& message) {
  if (message.isEmpty()) return nullptr;
  return showMainWindowAlertWarningNew(message, kDefaultDuration_s);
}

QVDismissAlertView* QVMeetingBanners::showMainWindowAlertWarningNew(const QString& message, double duration_s) {
  fadeOutAlertWarningNew();
  if (message.isEmpty()) return nullptr;
  // Differs from the message form in its colours and its slot; the placement is the same.
  warning_alert_new_ =
      showMainWindowAlertMessageNew(message, bannerTextColor(), warningFill(), kNewBottomSpace, true, duration_s);
  return warning_alert_new_.data();
}

// Fades nothing and fills no slot: the two callers above do that around it. A banner shown by
// calling this directly stays until its own end, and the fadeOut methods here do not reach it
// unless it is passed to one.
QVDismissAlertView* QVMeetingBanners::showMainWindowAlertMessageNew(const QString& message, const Color& textColor,
                                                                    const Color& backColor, double topSpace,
                                                                    bool isBottomMode, double duration_s) {
  if (message.isEmpty()) return nullptr;
  // The controller's 19-point default, given outright: without a font the view kit measures the
  // band for 19 points but draws its text at its own 13.
  return noted(message, QVDismissMainController::showDismissAlertMessageTopSpace(
                            message, QVBaseFont::systemFontOfSize(19), textColor, backColor, controlView(), topSpace,
                            isBottomMode, duration_s));
}

// ---- vertical positions ----

QVDismissAlertView* QVMeetingBanners::showMainWindowAlertMessageNew(const QString& message, const Color& textColor,
                                                                    const Color& backColor) {
  if (message.isEmpty()) return nullptr;
  // Five arguments, the last two of them numbers, select the vertical position overload and not
  // the one with topSpace and isBottomMode.
  return showMainWindowAlertMessageNew(message, textColor, backColor, kDefaultVerticalAt, kDefaultDuration_s);
}

QVDismissAlertView* QVMeetingBanners::showMainWindowAlertMessageNew(const QString& message, const Color& textColor,
                                                                    const Color& backColor, double verticalAt,
                                                                    double duration_s) {
  if (message.isEmpty()) return nullptr;
  // Recorded but held in no slot, so a second call does not fade the first banner. The position is
  // narrowed to float for the controller.
  return noted(message, QVDismissMainController::showDismissAlertMessage(message, textColor, backColor, controlView(),
                                                                        static_cast<float>(verticalAt), duration_s));
}

// The same as the overload above, with the caller's font in place of the controller's own choice.
QVDismissAlertView* QVMeetingBanners::showMainWindowAlertMessageNew(const QString& message, const QVBaseFontRef& font,
                                                                    const Color& textColor, const Color& backColor,
                                                                    double verticalAt, double duration_s) {
  if (message.isEmpty()) return nullptr;
  return noted(message, QVDismissMainController::showDismissAlertMessage(message, font, textColor, backColor,
                                                                        controlView(), static_cast<float>(verticalAt),
                                                                        duration_s));
}

// ---- closing ----

void QVMeetingBanners::fadeOutBanner(QObject* banner) {
  // The cast gives null for a null pointer and for an object of another type, so an empty slot or
  // a banner already destroyed needs no check by the caller.
  auto* view = qobject_cast<QVDismissAlertView*>(banner);
  // A banner already fading is left alone, so repeated calls do not start its closing twice.
  if (view == nullptr || view->isCallFadeOut()) return;
  // A disabled close button keeps the banner up: code may not close what the user could not. A
  // banner without a close button passes this test.
  if (view->closeButton() != nullptr && !view->closeButton()->isEnabled()) return;
  // Goes through the button's own handler, so closing from code and closing by hand take one path.
  view->closeButtonDidPress(QVariant());
}

void QVMeetingBanners::fadeOutAlertNormal() { fadeOutBanner(normal_alert_.data()); }
void QVMeetingBanners::fadeOutAlertWarning() { fadeOutBanner(warning_alert_.data()); }
void QVMeetingBanners::fadeOutAlertNormalNew() { fadeOutBanner(normal_alert_new_.data()); }
void QVMeetingBanners::fadeOutAlertWarningNew() { fadeOutBanner(warning_alert_new_.data()); }
// This banner is held by the delegate, not in a slot here, so it is fetched at the time of the
// call.
void QVMeetingBanners::fadeOutAlertNormalMain() { fadeOutBanner(QVMeetingDelegate::sharedInstance()->normalAlertMain()); }
void QVMeetingBanners::fadeOutAlertWarningMain() { fadeOutBanner(warning_alert_main_.data()); }
// For a banner the caller holds itself, such as one from the overloads that fill no slot.
void QVMeetingBanners::fadeOutAlertNormalMain(QObject* banner) { fadeOutBanner(banner); }
