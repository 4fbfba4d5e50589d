// QVTableCellView: the base of the application's table cells. Mouse switches as the base
// views have them (mouse off: straight to the next responder; redirection to callNextResponder),
// a layer background colour with a fallback, a blinking highlight frame over the whole cell
// (made by installAllSubviews, which subclasses call), and three kinds of transient popover
// message that point at the cell while the frame blinks in the message's colour. At most one
// message per cell: a new one is shown before the old one closes. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include "app/platform/appkit/table_view.h"
#include "app/platform/drawing/color.h"

class MyFlashLightView;
class QVDismissPopoverController;
class QVTableCellView;

// Every operation optional.
class QVTableCellViewEventDelegate {
 public:
  virtual ~QVTableCellViewEventDelegate() = default;
  virtual void tableCellMouseDown(QVTableCellView*, const platform::Event*) {}
  virtual void tableCellRightMouseDown(QVTableCellView*, const platform::Event*) {}
  virtual void tableCellMouseUp(QVTableCellView*, const platform::Event*) {}
  virtual void tableCellRightMouseUp(QVTableCellView*, const platform::Event*) {}
};

class QVTableCellView : public platform::TableCellView {
  Q_OBJECT
 public:
  using Color = platform::Color;

  ~QVTableCellView() override;
  void initWithFrame(const platform::Rect& frame) override;
  // The build steps; the cell's own initialiser calls neither.
  virtual void installAllSubviews();
  virtual void layoutAllSubviews();

  bool isInit() const { return is_init_; }
  bool isMouseEnabled() const { return is_mouse_enabled_; }
  void setIsMouseEnabled(bool on) { is_mouse_enabled_ = on; }
  bool isCallNextResponder() const { return is_call_next_responder_; }
  void setIsCallNextResponder(bool on) { is_call_next_responder_ = on; }
  bool enableTrackingAreas() const { return enable_tracking_areas_; }
  void setEnableTrackingAreas(bool on) { enable_tracking_areas_ = on; }
  // Weak: a responder that is a QObject and goes away reads nullptr.
  platform::Responder* callNextResponder() const;
  void setCallNextResponder(platform::Responder* responder);
  // Weak in the same way when the delegate is a QObject; otherwise it must clear itself.
  QVTableCellViewEventDelegate* eventDelegate() const;
  void setEventDelegate(QVTableCellViewEventDelegate* delegate);

  Color backgroundColor() const { return background_color_; }
  void setBackgroundColor(const Color& c);
  Color defualtBackColor() const { return defualt_back_color_; }
  void setDefualtBackColor(const Color& c) { defualt_back_color_ = c; }
  MyFlashLightView* flashlightView() const { return flashlight_view_; }
  void setFlashlightView(MyFlashLightView* view) { flashlight_view_ = view; }
  QVDismissPopoverController* popoverController() const;
  void setPopoverController(QVDismissPopoverController* controller);

  void showDismissPopoverNormalMessage(const QString& text, quint64 arrowDirection);
  void showDismissPopoverErrorsMessage(const QString& text, quint64 arrowDirection);
  void showDismissPopoverForciblyMessage(const QString& text, quint64 arrowDirection);
  virtual bool isCanShowDismissPopoverMessage() const { return true; }
  Q_INVOKABLE void closePopoverIfNeeded(const QVariant& sender = {});

  // The colours of the three kinds.
  static Color normalMessageColor();
  static Color errorsMessageColor();
  static Color forciblyMessageColor();

  void setFrame(const platform::Rect& frame) override;

  void mouseDown(const platform::Event* e) override;
  void rightMouseDown(const platform::Event* e) override;
  void otherMouseDown(const platform::Event* e) override;
  void mouseUp(const platform::Event* e) override;
  void rightMouseUp(const platform::Event* e) override;
  void otherMouseUp(const platform::Event* e) override;
  void mouseMoved(const platform::Event* e) override;
  void mouseDragged(const platform::Event* e) override;
  void scrollWheel(const platform::Event* e) override;
  void rightMouseDragged(const platform::Event* e) override;
  void otherMouseDragged(const platform::Event* e) override;
  void mouseEntered(const platform::Event* e) override;
  void mouseExited(const platform::Event* e) override;

 private:
  // Mouse routing (all thirteen events): mouse off: to the next responder; redirecting: to
  // callNextResponder; else the superclass, then the delegate for the four clicks.
  using DelegateCall = void (QVTableCellViewEventDelegate::*)(QVTableCellView*, const platform::Event*);
  void showMessage(const QString& text, quint64 arrowDirection, const Color& color);

  bool is_init_ = false;
  bool is_mouse_enabled_ = false;
  bool is_call_next_responder_ = false;
  bool enable_tracking_areas_ = false;
  platform::Responder* call_next_ = nullptr;
  QPointer<QObject> call_next_object_;
  bool call_next_is_object_ = false;
  QVTableCellViewEventDelegate* event_delegate_ = nullptr;
  QPointer<QObject> event_delegate_object_;
  bool event_delegate_is_object_ = false;
  Color background_color_;
  Color defualt_back_color_;
  MyFlashLightView* flashlight_view_ = nullptr;  // a subview: owned by the cell
  QPointer<QVDismissPopoverController> popover_controller_;
};
