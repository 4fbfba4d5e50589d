// The banners of the main meeting window: short notices over its centre container, in three
// families that every caller shares, so that colours, places and durations agree and a new banner
// of a kind replaces the previous one of that kind instead of piling on it.
// - plain: the view kit's QVDismissAlertController, 52 points below the top, 13-point text;
// - New: QVDismissMainController, 42 points above the bottom, 19-point text;
// - vertical: QVDismissMainController at a fraction of the free height; closes and keeps nothing.
// Four slots keep the last banner of the plain and New message and warning kinds, and a fifth the
// caller-managed warning of the Main pair (its message slot is the coordinator's normalAlertMain).
// Slots are weak: a banner lives while its control view holds it, then the slot reads nullptr.
//
// The coordinator answers its banner selectors through the shared instance, installed when the
// coordinator is made. Main thread only; no locks.
#pragma once

#include <QtCore/QPointer>

#include <functional>

#include "app/meeting/coordinator/coordinator_services.h"
#include "app/platform/drawing/color.h"
#include "app/viewkit/windows/dismiss_alert_controller.h"

namespace platform {
class View;
}

class QVMeetingBanners : public QVBannerService {
 public:
  using Color = platform::Color;
  // The view banners go over; nullptr shows nothing.
  using ControlViewProvider = std::function<platform::View*()>;

  static QVMeetingBanners& shared();

  // The default reads the meeting window's content view (the registry makes the window on first
  // use) and asks it for "multiContainer" (a property or an invokable method).
  void setControlViewProvider(ControlViewProvider provider);
  platform::View* controlView() const;

  static Color bannerTextColor();  // 237, 237, 237, 255
  static Color messageFill();      // 92, 139, 237, 207
  static Color warningFill();      // 236, 43, 61, 207

  // Plain family. The short forms test the message first and leave the slot alone when empty;
  // the forms that write a slot close its banner first, whatever the message.
  QVDismissAlertView* showMainWindowAlertMessage(const QString& message);
  QVDismissAlertView* showMainWindowAlertMessage(const QString& message, double duration_s);
  QVDismissAlertView* showMainWindowAlertMessage(const QString& message, const Color& textColor,
                                                 const Color& backColor);
  QVDismissAlertView* showMainWindowAlertMessage(const QString& message, const Color& textColor,
                                                 const Color& backColor, double duration_s);
  QVDismissAlertView* showMainWindowAlertWarning(const QString& message);
  QVDismissAlertView* showMainWindowAlertWarning(const QString& message, double duration_s);

  // New family.
  QVDismissAlertView* showMainViewDismissAlert(const QString& message);
  QVDismissAlertView* showMainWindowAlertMessageNew(const QString& message) override;
  QVDismissAlertView* showMainWindowAlertMessageNew(const QString& message, double duration_s);
  QVDismissAlertView* showMainWindowAlertWarningNew(const QString& message) override;
  QVDismissAlertView* showMainWindowAlertWarningNew(const QString& message, double duration_s);
  // Shows without storing and without closing any other banner.
  QVDismissAlertView* showMainWindowAlertMessageNew(const QString& message, const Color& textColor,
                                                    const Color& backColor, double topSpace, bool isBottomMode,
                                                    double duration_s);

  // Vertical positions (0 top to 1 bottom, clamped by the controller); neither close nor store.
  QVDismissAlertView* showMainWindowAlertMessageNew(const QString& message, const Color& textColor,
                                                    const Color& backColor);
  QVDismissAlertView* showMainWindowAlertMessageNew(const QString& message, const Color& textColor,
                                                    const Color& backColor, double verticalAt, double duration_s);
  QVDismissAlertView* showMainWindowAlertMessageNew(const QString& message, const QVBaseFontRef& font,
                                                    const Color& textColor, const Color& backColor,
                                                    double verticalAt, double duration_s) override;

  // Closing, one per slot.
  void fadeOutAlertNormal();
  void fadeOutAlertWarning();
  void fadeOutAlertNormalNew();
  void fadeOutAlertWarningNew();
  void fadeOutAlertNormalMain();
  void fadeOutAlertWarningMain();
  void fadeOutAlertNormalMain(QObject* banner) override;
  // As the close button would, unless the banner's own fade-out has begun or it is already
  // being closed; the slot is not written.
  static void fadeOutBanner(QObject* banner);

  QVDismissAlertView* normalAlert() const { return normal_alert_.data(); }
  QVDismissAlertView* warningAlert() const { return warning_alert_.data(); }
  QVDismissAlertView* normalAlertNew() const { return normal_alert_new_.data(); }
  QVDismissAlertView* warningAlertNew() const { return warning_alert_new_.data(); }
  QVDismissAlertView* warningAlertMain() const { return warning_alert_main_.data(); }
  void setWarningAlertMain(QVDismissAlertView* banner) { warning_alert_main_ = banner; }

 private:
  ControlViewProvider control_view_;
  QPointer<QVDismissAlertView> normal_alert_;
  QPointer<QVDismissAlertView> warning_alert_;
  QPointer<QVDismissAlertView> normal_alert_new_;
  QPointer<QVDismissAlertView> warning_alert_new_;
  QPointer<QVDismissAlertView> warning_alert_main_;
};
