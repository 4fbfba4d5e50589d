// QVChatPopupButton: the chat target pop-up, drawn by QVChatPopupButtonCell (a chat-blue rounded
// box, white 12.5-point title, a light grey triangle), with transient messages in a popover
// anchored to it (normal, error, forcible colours) while a frame around it blinks. A move,
// resize, zoom or full-screen change of the chat window that holds it closes the popover.
// Its first menu item is the hidden display item, whose title the button shows.
// Main thread only.
#pragma once

#include <QtCore/QPointer>

#include "app/platform/foundation/notification_center.h"
#include "app/viewkit/controls/qv_pop_up_button.h"
#include "app/viewkit/views/flash_light_view.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"

class QVChatPopupButtonCell : public QVPopUpButtonCell {
 public:
  QVChatPopupButtonCell();
};

class QVChatPopupButton : public QVPopUpButton {
  Q_OBJECT
 public:
  static platform::Color normalColor();
  static platform::Color errorsColor();
  static platform::Color forciblyColor();

  ~QVChatPopupButton() override;
  void initWithFrame(const platform::Rect& frame) override;
  std::unique_ptr<platform::PopUpButtonCell> makeCell() const override;
  void installAllSubviews();
  void setFrame(const platform::Rect& frame) override;

  double xRadius() const { return x_radius_; }
  void setXRadius(double r);
  double yRadius() const { return y_radius_; }
  void setYRadius(double r);
  MyFlashLightView* flashlightView() const { return flash_.data(); }
  QVDismissPopoverController* popoverController() const { return popover_.data(); }

  // The shown title: the display item's (a pull-down shows its first item).
  void setMenuItemTitle(const QString& title);
  QString displayTitle() const;

  void showDismissPopoverNormalMessage(const QString& text, quint64 arrowDirection);
  void showDismissPopoverErrorsMessage(const QString& text, quint64 arrowDirection);
  void showDismissPopoverForciblyMessage(const QString& text, quint64 arrowDirection);
  void closePopoverIfNeeded();

 private:
  void showMessage(const QString& text, quint64 arrowDirection, const platform::Color& color);
  void chatWindowChanged(const platform::Notification& n);
  bool is_init_ = false;
  double x_radius_ = 0;
  double y_radius_ = 0;
  QPointer<MyFlashLightView> flash_;
  QPointer<QVDismissPopoverController> popover_;
};
