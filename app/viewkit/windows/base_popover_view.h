// QVBasePopoverView: a state-drawn view that shows a short message in a transient popover
// pointing at itself while its blinking frame runs in the message's colour. It keeps at most one
// popover (a new one is shown before the old closes) and closes it when the meeting window that
// holds it moves, resizes, zooms or enters or leaves full screen; notifications about another
// window leave it open. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include "app/platform/foundation/notification_center.h"
#include "app/viewkit/resources/meeting_window_notifications.h"
#include "app/viewkit/views/base_view.h"

class MyFlashLightView;
class QVDismissPopoverController;

class QVBasePopoverView : public QVBaseView {
  Q_OBJECT
 public:
  ~QVBasePopoverView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews() override;
  void layoutAllSubviews() override;

  MyFlashLightView* flashlightView() const { return flashlight_view_; }
  QVDismissPopoverController* popoverController() const;

  void showDismissPopoverNormalMessage(const QString& text, quint64 arrowDirection);
  void showDismissPopoverErrorsMessage(const QString& text, quint64 arrowDirection);
  void showDismissPopoverForciblyMessage(const QString& text, quint64 arrowDirection);
  Q_INVOKABLE void closePopoverIfNeeded(const QVariant& sender = {});

  void insertNotificationResize();
  void uninsertNotificationResize();
  void meetingWindowWillMove(const platform::Notification& n);
  void meetingWindowWillResize(const platform::Notification& n);
  void meetingWindowWillUseStandardFrame(const platform::Notification& n);
  void meetingWindowWillMiniaturize(const platform::Notification& n);
  void meetingWindowDidDeminiaturize(const platform::Notification& n);
  void meetingViewWillEnterFullScreen(const platform::Notification& n);
  void meetingViewWillExitFullScreen(const platform::Notification& n);
  void meetingWindowWillEnterFullScreen(const platform::Notification& n);
  void meetingWindowWillExitFullScreen(const platform::Notification& n);

 private:
  void showMessage(const QString& text, quint64 arrowDirection, const Color& color);
  // Whether the notification's "meetingView" lies in this view's window.
  bool concernsMyWindow(const platform::Notification& n) const;
  void closeIfMine(const platform::Notification& n);

  MyFlashLightView* flashlight_view_ = nullptr;
  QPointer<QVDismissPopoverController> popover_controller_;
};
