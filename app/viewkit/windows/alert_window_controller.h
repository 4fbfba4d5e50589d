// The alert window: a fixed-size "QVEventWindow" with the logo, a bold message, an informative
// text and up to three buttons (default, alternate, other) along the bottom right.
// QVAlertWindowController builds it (alertWithMessageText), keeps itself in a process-wide
// registry while the window is open and is shown with the panel base's modal or sheet show;
// QVMeetingAlertView lays it out, handles Return, keypad Enter and Escape, and records in
// responesCode which button closed it (-1000 default, -1001 alternate, -1002 other, 0 Escape or
// the title-bar close); QVAlertViewController holds the view for the runners. The alert view
// becomes first responder when its window becomes key, so that the keys work at once.
// Main thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <optional>

#include "app/platform/drawing/color.h"
#include "app/platform/foundation/weak_ref.h"
#include "app/viewkit/views/qv_view.h"
#include "app/viewkit/windows/core_controllers.h"
#include "app/viewkit/windows/my_meeting_window_controller.h"

class MyStateButton;
class QVBaseLabel;
class QVBaseView;
class QVMeetingAlertView;

// Both optional: false when not implemented.
class QVAlertViewDelegate {
 public:
  virtual ~QVAlertViewDelegate() = default;
  virtual bool alertViewCancel(QVMeetingAlertView* view) {
    (void)view;
    return false;
  }
  virtual bool alertViewSelect(QVMeetingAlertView* view, qint64 respone) {
    (void)view;
    (void)respone;
    return false;
  }
};

class QVMeetingAlertView : public QVView {
  Q_OBJECT
 public:
  // initWithFrame:withMessageText:informativeTextWithFormat:defaultButton:alternateButton:
  // otherButton: — a new view with all its subviews; null titles stay null. The caller owns it.
  static QVMeetingAlertView* alertView(const platform::Rect& frame, const QString& message, const QString& informative,
                                       const QString& defaultTitle, const QString& alternateTitle = {},
                                       const QString& otherTitle = {});
  ~QVMeetingAlertView() override;
  // The look only (no subviews).
  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews() override;
  bool isFlipped() const override { return false; }
  bool acceptsFirstResponder() const override { return true; }
  void keyDown(const platform::Event* e) override;

  // The window size for the texts and titles as passed (Algorithm of the size: width, then the
  // height for that width).
  static platform::Size alertSizeWithFrame(const platform::Rect& frame, const QString& message,
                                           const QString& informative, const QString& defaultTitle,
                                           const QString& alternateTitle, const QString& otherTitle);
  static double alertWidthWith(const platform::Rect& frame, const QString& defaultTitle,
                               const QString& alternateTitle, const QString& otherTitle);
  static double alertHeightWith(const platform::Rect& frame, const QString& message, const QString& informative);

  Q_INVOKABLE void defaultButtonDidPressed(const QVariant& sender = {});
  Q_INVOKABLE void alternateButtonDidPressed(const QVariant& sender = {});
  Q_INVOKABLE void otherButtonDidPressed(const QVariant& sender = {});
  Q_INVOKABLE void cancelButtonDidPressed(const QVariant& sender = {});

  qint64 responesCode() const { return respones_code_; }
  void setResponesCode(qint64 code) { respones_code_ = code; }
  bool isActionKeyDownEvent() const { return is_action_key_down_event_; }
  void setIsActionKeyDownEvent(bool on) { is_action_key_down_event_ = on; }
  QString strMessage() const { return str_message_; }
  QString strInformative() const { return str_informative_; }
  QString strDefault() const { return str_default_; }
  QString strAlternate() const { return str_alternate_; }
  QString strOther() const { return str_other_; }
  QVBaseView* iconLogoView() const { return icon_logo_view_; }
  QVBaseLabel* messageView() const { return message_view_; }
  QVBaseLabel* informativeView() const { return informative_view_; }
  MyStateButton* defaultButton() const { return default_button_; }
  MyStateButton* alternateButton() const { return alternate_button_; }
  MyStateButton* otherButton() const { return other_button_; }
  QVAlertViewDelegate* myDelegate() const { return my_delegate_.get(); }
  void setMyDelegate(QVAlertViewDelegate* d) { my_delegate_ = d; }

 private:
  void finish(qint64 code, bool cancel);

  qint64 respones_code_ = 0;
  bool is_action_key_down_event_ = true;
  QString str_message_;
  QString str_informative_;
  QString str_default_;
  QString str_alternate_;
  QString str_other_;
  QVBaseView* icon_logo_view_ = nullptr;
  QVBaseLabel* message_view_ = nullptr;
  QVBaseLabel* informative_view_ = nullptr;
  MyStateButton* default_button_ = nullptr;
  MyStateButton* alternate_button_ = nullptr;
  MyStateButton* other_button_ = nullptr;
  platform::WeakRef<QVAlertViewDelegate> my_delegate_;
};

class QVAlertViewController : public QVCoreViewController {
  Q_OBJECT
 public:
  ~QVAlertViewController() override;
};

class QVAlertWindowController : public MyMeetingWindowController {
  Q_OBJECT
 public:
  // A new alert, registered, its window built and centred but not shown. Any text may be null;
  // the informative text is shown as given.
  static QVAlertWindowController* alertWithMessageText(const QString& message, const QString& informative,
                                                       const QString& defaultTitle, const QString& alternateTitle,
                                                       const QString& otherTitle);
  static platform::Rect defualtRect() { return platform::Rect(0, 0, 480, 150); }
  // The registry (tests): how many alerts it keeps alive.
  static int registeredCount();

  ~QVAlertWindowController() override;
  // The controller with its window of the named class (the default rectangle for an empty one).
  void initWithWindowClass(const QString& windowClass, const platform::Rect& frame);
  void awakeWithMessageText(const QString& message, const QString& informative, const QString& defaultTitle,
                            const QString& alternateTitle, const QString& otherTitle);
  void windowDidLoad() override;

  std::optional<bool> windowShouldClose(platform::Window* sender) override;
  void windowWillClose(const platform::Notification& n) override;
  std::optional<platform::Size> windowWillResize(platform::Window* sender, const platform::Size& size) override;
  std::optional<bool> windowShouldZoom(platform::Window*, const platform::Rect&) override { return true; }
  void windowDidBecomeKey(const platform::Notification& n) override;

  platform::Size contentSize() const { return content_size_; }
  void setContentSize(const platform::Size& s) { content_size_ = s; }
  QVMeetingAlertView* alertView() const;
  platform::WindowButton* windowCloseButton() const { return buttons_.close; }
  platform::WindowButton* windowZoomButton() const { return buttons_.zoom; }
  platform::WindowButton* windowToolbarButton() const { return buttons_.toolbar; }
  platform::WindowButton* windowFullScreenButton() const { return buttons_.fullScreen; }
  platform::WindowButton* windowMiniaturizeButton() const { return buttons_.miniaturize; }

 private:
  void callSuperWillClose(const platform::Notification& n) { MyMeetingWindowController::windowWillClose(n); }

  platform::Size content_size_;
  // The window's own buttons (it owns them); nothing reads them.
  platform::TitleBarButtons buttons_;
};
