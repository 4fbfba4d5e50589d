// Transient message popovers: a coloured bubble with an arrow at an anchor view, one short
// text and a close button. It fades in (0.1 s), stays for its duration, fades out (0.3 s) while
// the bubble closes, and its view leaves 1.5 s after the fade; the close button, Escape, loss of
// key status and application deactivation (each when asked) end it early. Each show makes a new
// controller, which a process-wide registry keeps alive until its popover has closed; callers
// hold it weakly (QPointer). On close the controller stops the caller's blinking frame.
//
// QVDismissPopoverView is the content (text and close button), QVDismissViewController its
// plain controller, YWCustomPopOver a small plain popover for the chat pickers. Main thread only;
// the timed steps run in the common, modal-panel and event-tracking run-loop modes.
#pragma once

#include <QtCore/QPointer>

#include <memory>

#include "app/platform/appkit/popover.h"
#include "app/platform/drawing/color.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/windows/core_controllers.h"

class MyFlashLightView;
class QVBaseButton;
class QVDismissPopoverController;

// The message text, wrapped in the view's font and colour.
class QVDismissTextView : public QVView {
  Q_OBJECT
 public:
  bool isFlipped() const override { return true; }
  QString text() const { return text_; }
  void setText(const QString& t) { text_ = t; update(); }
  platform::Color textColor() const { return color_; }
  void setTextColor(const platform::Color& c) { color_ = c; update(); }
  QVBaseFontRef font() const { return font_; }
  void setFont(const QVBaseFontRef& f) { font_ = f; update(); }
  void drawRect(const platform::Rect& dirty) override;

 private:
  QString text_;
  platform::Color color_;
  QVBaseFontRef font_;
};

// The close button of a transient message in `parent` (its target): the picture alone, the same
// in every state, enabled, sending closeButtonDidPress.
QVBaseButton* makeMessageCloseButton(platform::View* parent, double side, const QVImageDataRef& image);

class QVDismissPopoverView : public QVBaseView {
  Q_OBJECT
 public:
  ~QVDismissPopoverView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void initVariable() override;
  void installAllSubviews() override;
  void layoutAllSubviews() override;

  QString text() const { return text_; }
  void setText(const QString& text);
  Color textColor() const { return text_color_; }
  void setTextColor(const Color& c);
  QVBaseFontRef textFont() const { return text_font_; }
  void setTextFont(const QVBaseFontRef& font);
  QVDismissTextView* textLabel() const { return text_label_; }
  QVBaseButton* closeButton() const { return close_button_; }
  Color popoverBorderColor() const { return popover_border_color_; }
  void setPopoverBorderColor(const Color& c) { popover_border_color_ = c; }
  Color popoverBackgroundColor() const { return popover_background_color_; }
  void setPopoverBackgroundColor(const Color& c) { popover_background_color_ = c; }
  // Strong: the view keeps its controller until it starts closing.
  QVDismissPopoverController* popoverController() const { return popover_controller_.get(); }
  void setPopoverController(const std::shared_ptr<QVDismissPopoverController>& c) { popover_controller_ = c; }

  Q_INVOKABLE void fadeOutAway();
  Q_INVOKABLE void closeButtonDidPress(const QVariant& sender = {});
  Q_INVOKABLE void remove();
  // Keeps `hold` (the popover that shows the view) until remove() has run.
  void holdUntilRemoved(std::shared_ptr<void> hold);
  bool isRemoved() const { return removed_; }

 private:
  void fadeAndClose(double alpha, const QVariant& sender);
  QString text_;
  Color text_color_;
  QVBaseFontRef text_font_;
  QVDismissTextView* text_label_ = nullptr;
  QVBaseButton* close_button_ = nullptr;
  Color popover_border_color_;
  Color popover_background_color_;
  std::shared_ptr<QVDismissPopoverController> popover_controller_;
  std::shared_ptr<void> keepalive_;
  bool removed_ = false;
};

class QVDismissViewController : public QVCoreViewController {
  Q_OBJECT
 public:
  ~QVDismissViewController() override;
};

class QVDismissPopoverController : public QObject, public platform::PopoverControllerDelegate {
  Q_OBJECT
 public:
  QVDismissPopoverController();
  ~QVDismissPopoverController() override;

  // The show operations; nullptr (nothing shown) for a nil anchor or an empty message. The four
  // shorter ones leave closing on deactivation off; those without closesResignsKey turn it on.
  static QVDismissPopoverController* showDismissPopoverMessage(const QString& message, const platform::Color& backColor,
                                                               const platform::Color& borderColor,
                                                               platform::View* positionView,
                                                               quint64 preferredArrowDirection,
                                                               bool anchorsToPositionView, double duration);
  static QVDismissPopoverController* showDismissPopoverMessage(const QString& message, const platform::Color& backColor,
                                                               const platform::Color& borderColor,
                                                               platform::View* positionView,
                                                               quint64 preferredArrowDirection,
                                                               bool anchorsToPositionView, bool closesResignsKey,
                                                               double duration);
  static QVDismissPopoverController* showDismissPopoverMessage(const QString& message, const QVBaseFontRef& textFont,
                                                               const platform::Color& textColor,
                                                               const platform::Color& backColor,
                                                               const platform::Color& borderColor,
                                                               platform::View* positionView,
                                                               quint64 preferredArrowDirection,
                                                               bool anchorsToPositionView, double duration);
  static QVDismissPopoverController* showDismissPopoverMessage(const QString& message, const QVBaseFontRef& textFont,
                                                               const platform::Color& textColor,
                                                               const platform::Color& backColor,
                                                               const platform::Color& borderColor,
                                                               platform::View* positionView,
                                                               quint64 preferredArrowDirection,
                                                               bool anchorsToPositionView, bool closesResignsKey,
                                                               double duration);
  static QVDismissPopoverController* showDismissPopoverMessage(const QString& message, const QVBaseFontRef& textFont,
                                                               const platform::Color& textColor,
                                                               const platform::Color& backColor,
                                                               const platform::Color& borderColor,
                                                               platform::View* positionView,
                                                               quint64 preferredArrowDirection,
                                                               bool anchorsToPositionView, bool closesResignsKey,
                                                               bool closesBecomesInactive, double duration);

  // The same for a view made by the caller (a subclass with content of its own): the view
  // fades in, stays for the duration, fades out and removes itself.
  static QVDismissPopoverController* showDismissPopoverView(QVDismissPopoverView* view, const platform::Color& backColor,
                                                            const platform::Color& borderColor,
                                                            platform::View* positionView,
                                                            quint64 preferredArrowDirection, bool anchorsToPositionView,
                                                            bool closesResignsKey, bool closesBecomesInactive,
                                                            double duration);

  void presentPopoverFromRect(const platform::Rect& rect, platform::View* view, quint64 preferredArrowDirection,
                              bool anchorsToPositionView);
  Q_INVOKABLE void closePopover(const QVariant& sender = {});

  QString text() const { return text_; }
  void setText(const QString& t) { text_ = t; }
  bool isCallClosed() const { return is_call_closed_; }
  MyFlashLightView* flashlightView() const;
  void setFlashlightView(MyFlashLightView* view);
  QVDismissPopoverView* dismissView() const { return dismiss_view_; }
  QVDismissViewController* viewController() const { return view_controller_; }
  platform::PopoverController* popoverController() const { return popover_controller_.get(); }

  std::optional<bool> popoverShouldClose(platform::PopoverController*) override { return true; }
  void popoverWillShow(platform::PopoverController*) override { is_call_closed_ = false; }
  void popoverWillClose(platform::PopoverController*) override { is_call_closed_ = true; }
  void popoverDidClose(platform::PopoverController*) override;

  // For views that host one message at a time (table cells, popover hosts): the blinking frame
  // they keep over their bounds, and the show that replaces their current message (shown
  // before the old one closes, which then leaves the frame blinking in the new colour).
  static MyFlashLightView* makeHostFlashlight(platform::View* host);
  static void showHostMessage(platform::View* host, MyFlashLightView* flash,
                              QPointer<QVDismissPopoverController>& current, const QString& text,
                              quint64 arrowDirection, const platform::Color& color);

  // The registry (tests): how many controllers it keeps alive.
  static int registeredCount();

 private:
  QString text_;
  bool is_call_closed_ = false;
  QPointer<MyFlashLightView> flashlight_view_;
  QPointer<QVDismissPopoverView> dismiss_view_;
  QVDismissViewController* view_controller_ = nullptr;
  std::shared_ptr<platform::PopoverController> popover_controller_;
};

class YWCustomPopOver : public platform::Popover {
  Q_OBJECT
 public:
  // A popover of the rectangle's size, transient, showing the controller's view.
  YWCustomPopOver(const platform::Rect& frame, std::unique_ptr<platform::ViewController> controller);
};
