// The login window: QVLoginWindowController builds a fixed-size "QVEventWindow" (1008 × 715.4,
// titled, closable, miniaturisable) holding a QVMeetingLoginBaseView, and takes itself out of the
// coordinator's registry ("MyLoginWindowControllerKey") after its window closes; the registry is
// its owner, so the next request builds a new one. QVLoginViewController starts one entry flow at
// a time, from the form's button or a launch link, switches between the form and the joining
// pane, and on success closes the window and asks the coordinator for the meeting window. A flow
// object is kept only after it accepted the request, and is let go after the end of the event
// in which it reported (it may be inside its own call). A launch link whose entry ended without
// joining (refused, locked out, stopped) stays in memory and the form offers "重新入会" for it,
// until a join, a login from the form or another link. The cause of a failed entry (its failure
// or time-out text) stays below the form, clear of the alert that follows, until the user starts
// an entry again or stops one. Main thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <memory>

#include "app/entry/entry_flows.h"
#include "app/entry/qv_meeting_login_views.h"
#include "app/platform/appkit/window.h"
#include "app/viewkit/windows/core_controllers.h"
#include "app/viewkit/windows/my_meeting_window_controller.h"

inline constexpr char kLoginWindowControllerKey[] = "MyLoginWindowControllerKey";

class QVLoginViewController : public QVCoreViewController, public QVLoginEventViewDelegate {
  Q_OBJECT
 public:
  ~QVLoginViewController() override;
  void viewDidLoad() override;
  QVMeetingLoginBaseView* baseView() const;

  Q_INVOKABLE void loginButtonDidPressed(const QVariant& sender);
  // A launch link that arrived while no meeting is joined.
  void loginButtonDidLauncher(const QString& launcherCode);
  Q_INVOKABLE void stopLoadingButtonDidPress(const QVariant& sender);
  // "重新入会": the last launch link's entry again.
  Q_INVOKABLE void rejoinButtonDidPressed(const QVariant& sender);
  // The link "重新入会" would try; empty when the form offers none.
  QString rejoinLink() const { return rejoin_link_; }
  bool fastLoginButtonPress(QVBaseButton* sender, const QString& userName, const QString& userPassword);
  bool fastLoginWithURLLauncherCode(const QString& launcherCode);

  void showUserLoginView(const QVariant& sender = {});
  void hideUserLoginView(const QVariant& sender = {});
  void showUserJoiningView(const QVariant& sender = {});
  void hideUserJoiningView(const QVariant& sender = {});
  void closeSettingServerAddress();
  void showWindowAlertModelMessage(const QString& message, const QString& informative, const QStringList& buttons,
                                   const std::function<void(qint64)>& completion);

  std::optional<bool> loginEventViewShowWindowStateLabel(QVBaseLoginEvent* flow, const QString& text, int64_t type) override;
  std::optional<bool> loginEventViewFailedHideJoinMeetingView(QVBaseLoginEvent* flow, const QVariant& sender) override;
  std::optional<bool> loginEventViewSuccessHideJoinMeetingView(QVBaseLoginEvent* flow, const QVariant& sender) override;
  std::optional<bool> loginEventViewDidSelfLeaveBroadcastFor(QVBaseLoginEvent*, const platform::Notification&) override;
  std::optional<bool> loginEventViewDidReceiveConnectFailed(QVBaseLoginEvent*, const platform::Notification&) override;
  std::optional<bool> loginEventViewDidReceiveConnectResult(QVBaseLoginEvent*, const platform::Notification&) override;
  std::optional<bool> loginEventViewDidReceiveJoinResultFailed(QVBaseLoginEvent*, const platform::Notification&) override;
  std::optional<bool> loginEventViewDidReceiveJoinResultSuccess(QVBaseLoginEvent* flow, const platform::Notification&) override;

  void installNotification();
  void uninstallNotification();

  QVEntryFlow* loginHelper() const { return login_helper_.get(); }
  QVEntryFlow* launcherHelper() const { return launcher_helper_.get(); }

 private:
  // Steps 1 to 3 of a start: no flow running, the address panel closed, not in a meeting.
  bool mayStartFlow();
  // The flow is over: the form again (the user's stop also drops the cause shown).
  void endEntry();
  // Clears the flow's window and delegate and lets it go after the present event.
  void dropFlow(QVEntryFlowRef& flow, bool cancel);
  void dropFlows(bool cancel);
  bool startFlow(QVEntryFlowRef& slot, const std::function<QVEntryFlowRef()>& make,
                 const std::function<bool(QVEntryFlow&)>& start);
  // The window's close, zoom, toolbar and full-screen buttons.
  void enableTitleButtons(bool on);
  void animatePane(platform::View* view, bool show);

  QVEntryFlowRef login_helper_;
  QVEntryFlowRef launcher_helper_;
  QString rejoin_link_;  // a secret: held in memory only, never logged
};

class QVLoginWindowController : public MyMeetingWindowController {
  Q_OBJECT
  // The coordinator's viewControllerWithKey reads this property.
  Q_PROPERTY(QObject* viewController READ viewControllerObject)
 public:
  // The default content rectangle: 1007.9999999999999 × 715.4 at the origin.
  static platform::Rect defualtRect() { return platform::Rect(0, 0, 1007.9999999999999, 715.4); }
  // A new controller for "QVEventWindow" and the default rectangle (the registry's factory).
  static std::shared_ptr<QVLoginWindowController> createLoginWindowController();
  // Registers the factory of "MyLoginWindowControllerKey" with the coordinator.
  static void registerWithCoordinator();

  ~QVLoginWindowController() override;
  QObject* viewControllerObject() const { return viewController(); }
  // Builds window, content and view controller; an empty rectangle means defualtRect. False when
  // the window class is unknown.
  bool initWithWindowClass(const QString& windowClassName, const platform::Rect& frame);
  void awakeFromNib(platform::Window* window);
  void windowDidLoad() override;

  std::optional<bool> windowShouldClose(platform::Window* sender) override;
  void windowWillClose(const platform::Notification& n) override;
  void callSuperWillClose(const platform::Notification& n);
  std::optional<platform::Size> windowWillResize(platform::Window* w, const platform::Size& size) override;
  std::optional<bool> windowShouldZoom(platform::Window*, const platform::Rect&) override { return true; }
  // Each time the window becomes key with nothing of the form focused (it opens so), the form's
  // first field to fill takes the typing.
  void windowDidBecomeKey(const platform::Notification& n) override;

  QVMeetingLoginBaseView* loginBaseView() const;
  QVLoginViewController* loginViewController() const;
  // The window's standard buttons (owned by the window; nullptr for a kind it has not).
  platform::WindowButton* windowCloseButton() const { return button(platform::kWindowCloseButton); }
  platform::WindowButton* windowZoomButton() const { return button(platform::kWindowZoomButton); }
  platform::WindowButton* windowToolbarButton() const { return button(platform::kWindowToolbarButton); }
  platform::WindowButton* windowFullScreenButton() const { return button(platform::kWindowFullScreenButton); }
  platform::WindowButton* windowMiniaturizeButton() const { return button(platform::kWindowMiniaturizeButton); }

 private:
  platform::WindowButton* button(int type) const { return window() != nullptr ? window()->standardWindowButton(type) : nullptr; }
};
