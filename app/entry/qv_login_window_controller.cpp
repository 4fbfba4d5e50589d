/*
 * Carries the user from the login form or a launch link into a meeting, and looks after the login
 * window meanwhile. A start first passes mayStartFlow; startFlow then makes a flow, connects it to
 * this controller as its delegate and stores it in one of two slots, and the form gives way to the
 * joining pane. The flow reports back through the loginEventView callbacks: a failure goes to
 * endEntry, which resets the meeting state and brings the form back, and a success closes this
 * window and requests the meeting window. A filled slot means an entry is running, so both must be
 * empty before another can start.
 */
#include "app/entry/qv_login_window_controller.h"

#include "app/panelwindow/panel_window_steps.h"
#include "app/entry/first_paint_mark.h"

#include <cmath>

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/appkit/animation_context.h"
#include "app/platform/appkit/screen.h"
#include "app/platform/foundation/dispatch_queue.h"
#include "app/platform/foundation/log.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/viewkit/views/image_color_transform.h"

using platform::Rect;
using platform::Size;

namespace {

constexpr char kLeaveBroadcastNotification[] = "notification.clearmyself.broadcast.leave";
constexpr char kJoinSuccessNotification[] = "notification.joinsuccess.broadcast.receive";

// A user ID of 0 counts as "not joined". Starting, stopping and ending an entry all consult this,
// so that none of them disturbs a meeting already joined.
bool inMeeting() { return QVMeetingCenter::sharedInstance()->myUserID() != 0; }

// Keeps `object` alive until the main queue's next turn: the caller may be inside its call.
template <class T>
void releaseLater(std::shared_ptr<T> object) {
  // The empty block works through its capture: its copy of the shared pointer holds the object
  // until the queue has run and discarded the block. A null object queues nothing.
  if (object) platform::DispatchQueue::main()->async([object] {});
}

}  // namespace

// ---- QVLoginViewController --------------------------------------------------------------------------

QVLoginViewController::~QVLoginViewController() {
  platform::log(QStringLiteral("%1 is dealloc").arg(className()));
  uninstallNotification();
  // The flows are let go without stopLogin, but they still lose their delegate pointer, which
  // would otherwise lead to this destroyed controller.
  dropFlows(false);
}

QVMeetingLoginBaseView* QVLoginViewController::baseView() const { return qobject_cast<QVMeetingLoginBaseView*>(view()); }

void QVLoginViewController::viewDidLoad() {
  QVCoreViewController::viewDidLoad();
  installNotification();
  QVMeetingLoginBaseView* base = baseView();
  if (base == nullptr) return;
  // Each action is a handler's name given as text, and the handlers are Q_INVOKABLE so that Qt can
  // find them by name. Renaming a handler means changing its string too; the compiler does not
  // notice a mismatch.
  if (MyStateButton* login = base->loginView()->loginButton()) {
    login->setTarget(this);
    login->setAction("loginButtonDidPressed");
  }
  if (MyStateButton* rejoin = base->loginView()->rejoinButton()) {
    rejoin->setTarget(this);
    rejoin->setAction("rejoinButtonDidPressed");
  }
  if (MyStateButton* stop = base->joiningView()->stopLoadingButton()) {
    stop->setTarget(this);
    stop->setAction("stopLoadingButtonDidPress");
  }
}

void QVLoginViewController::installNotification() {
  auto& centre = platform::NotificationCenter::defaultCenter();
  centre.addObserver(this, QString::fromLatin1(kLeaveBroadcastNotification), QVariant(), [](const platform::Notification&) {});
  centre.addObserver(this, QString::fromLatin1(kJoinSuccessNotification), QVariant(), [](const platform::Notification&) {});
}

void QVLoginViewController::uninstallNotification() {
  // The observer and the two names must match those in installNotification, so a name added there
  // belongs here as well.
  auto& centre = platform::NotificationCenter::defaultCenter();
  centre.removeObserver(this, QString::fromLatin1(kLeaveBroadcastNotification));
  centre.removeObserver(this, QString::fromLatin1(kJoinSuccessNotification));
}

bool QVLoginViewController::mayStartFlow() {
  // Either slot blocks both ways in: a launch link is refused while a form login runs, and the
  // reverse. This test comes first, so a refused start changes nothing on screen.
  if (login_helper_ || launcher_helper_) return false;
  closeSettingServerAddress();
  if (inMeeting()) {
    showWindowAlertModelMessage(QStringLiteral("温馨提示"), QStringLiteral("网络会议已经入会成功"),
                                {QStringLiteral("确定")}, nullptr);
    return false;
  }
  // The old failure text goes only once the start is allowed; a start refused above leaves it in
  // place.
  if (QVMeetingLoginBaseView* base = baseView()) base->setCause(QString());
  return true;
}

void QVLoginViewController::loginButtonDidPressed(const QVariant&) {
  if (!mayStartFlow()) return;
  QVMeetingLoginBaseView* base = baseView();
  if (base == nullptr) return;
  const QString name = base->loginView()->userName()->text();
  const QString password = base->loginView()->userPassword()->text();
  // No button is passed, so the flow has none to disable; the fading form and the filled slot hold
  // off a second press. If the flow refuses, for instance over an empty name, the form stays up
  // and the rejoin link is kept.
  if (fastLoginButtonPress(nullptr, name, password)) {
    rejoin_link_.clear();  // the user chose the form's way in
    hideUserLoginView();
    showUserJoiningView();
  }
}

void QVLoginViewController::loginButtonDidLauncher(const QString& launcherCode) {
  if (!mayStartFlow()) return;
  if (fastLoginWithURLLauncherCode(launcherCode)) {
    // Kept for "重新入会" should this entry end without a join.
    rejoin_link_ = launcherCode;
    hideUserLoginView();
    showUserJoiningView();
    return;
  }
  // The flow refused the link (it logged why): the user learns it could not be read, rather than
  // finding the plain login window.
  if (!launcher_helper_) {
    // Reached both when the flow turned the link down and when no flow could be made, since
    // startFlow leaves the slot empty in either case. A start refused by mayStartFlow returned
    // earlier, so it does not raise this alert.
    showWindowAlertModelMessage(QStringLiteral("温馨提示"), QStringLiteral("读取会议启动参数失败，请确认后重试"),
                                {QStringLiteral("确定")}, nullptr);
  }
}

void QVLoginViewController::rejoinButtonDidPressed(const QVariant&) {
  if (rejoin_link_.isEmpty()) return;
  // A copy, because loginButtonDidLauncher takes a reference and the success callback clears
  // rejoin_link_. Passing the member itself would let the argument change during the call.
  const QString link = rejoin_link_;
  loginButtonDidLauncher(link);
}

// Shared by both ways in, which differ in the slot, the factory and the call made on the flow. The
// result is the flow's own answer, or false when the slot is taken or no flow could be made.
bool QVLoginViewController::startFlow(QVEntryFlowRef& slot, const std::function<QVEntryFlowRef()>& make,
                                      const std::function<bool(QVEntryFlow&)>& start) {
  if (slot) return false;
  QVEntryFlowRef flow = make();
  if (!flow) return false;  // the flows are not installed
  auto* owner = qobject_cast<platform::WindowController*>(windowController());
  // Window and delegate are set before the start, because the flow may already need them for an
  // alert or a state text while it checks its input.
  flow->setModalWindow(owner != nullptr ? owner->window() : nullptr);
  flow->setLoginDelegate(this);
  const bool accepted = start(*flow);
  if (accepted) {
    // The slot is filled only after acceptance, so a refused request does not block the next
    // attempt.
    slot = flow;
  } else {
    flow->setModalWindow(nullptr);
    flow->setLoginDelegate(nullptr);
    releaseLater(flow);
  }
  return accepted;
}

bool QVLoginViewController::fastLoginButtonPress(QVBaseButton* sender, const QString& userName, const QString& userPassword) {
  // Capturing by reference is sound here because startFlow calls the lambda before it returns and
  // does not store it.
  return startFlow(login_helper_, &QVEntryFlows::makeLoginHelper, [&](QVEntryFlow& flow) {
    return flow.fastLoginButtonPress(sender, userName, userPassword);
  });
}

bool QVLoginViewController::fastLoginWithURLLauncherCode(const QString& launcherCode) {
  return startFlow(launcher_helper_, &QVEntryFlows::makeLauncherHelper,
                   [&](QVEntryFlow& flow) { return flow.fastLoginWithURLLauncherCode(launcherCode); });
}

void QVLoginViewController::dropFlow(QVEntryFlowRef& flow, bool cancel) {
  if (!flow) return;
  // The slot is emptied before the flow is told anything. If stopLogin leads back into this
  // controller, the nested dropFlow finds an empty slot and returns, and the flow is not stopped
  // twice.
  QVEntryFlowRef held = std::move(flow);
  flow.reset();
  // Cancelling is for a flow that may still be working. One that has reported its own end is
  // dropped with false and merely disconnected.
  if (cancel) held->stopLogin();
  held->setModalWindow(nullptr);
  held->setLoginDelegate(nullptr);
  releaseLater(std::move(held));
}

void QVLoginViewController::dropFlows(bool cancel) {
  dropFlow(login_helper_, cancel);
  dropFlow(launcher_helper_, cancel);
}

void QVLoginViewController::stopLoadingButtonDidPress(const QVariant&) {
  // A press that comes just after the join succeeded is ignored, since endEntry would tear down
  // the connection in use.
  if (inMeeting()) return;
  // Cleared here rather than in endEntry, which also serves failures, whose text has to stay
  // readable.
  if (QVMeetingLoginBaseView* base = baseView()) base->setCause(QString());
  endEntry();
}

void QVLoginViewController::endEntry() {
  if (inMeeting()) return;
  // The flow is stopped first, so it does not react to the teardown below. The broadcast delegate
  // is then removed before the manager is invalidated, leaving no receiver there for events the
  // invalidation may raise.
  dropFlows(true);
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  center->setCancelLogin(true);
  center->installBroadcastManagerEventDelegate(nullptr);
  QVMeetingManager::sharedInstance()->invalidate();
  showUserLoginView();
  hideUserJoiningView();
  QVMeetingDelegate::sharedInstance()->setLauncherState(0);
}

// Fades a pane in over 0.3 s or out over 0.5 s and settles its hidden flag at the end. The pane is
// held weakly because the window may close during the fade.
void QVLoginViewController::animatePane(platform::View* pane, bool show) {
  if (pane == nullptr) return;
  QPointer<platform::View> weak(pane);
  QVCoreAnimation::animateWithDuration(
      show ? 0.3 : 0.5, [weak, show] { if (weak) platform::ViewAnimator(weak).setAlphaValue(show ? 1.0 : 0.0); },
      // A later change of the pane (a stop right after a start) overrides this one's end.
      [weak, show](bool) {
        // Suppose the form starts to fade out and a stop at 0.1 s fades it in again, reaching
        // alpha 1.0 at 0.4 s. When the fade-out's end arrives at 0.5 s, 1.0 > 0.5 is true while
        // show is false, so the form is not hidden.
        if (weak && (weak->alphaValue() > 0.5) == show) weak->setHidden(!show);
      });
}

void QVLoginViewController::enableTitleButtons(bool on) {
  auto* owner = qobject_cast<QVLoginWindowController*>(windowController());
  if (owner == nullptr) return;
  // The miniaturise button is not in the list, so the window can still be minimised during a join.
  // A button the window lacks comes back as nullptr and is skipped.
  for (platform::WindowButton* b : {owner->windowCloseButton(), owner->windowZoomButton(), owner->windowToolbarButton(),
                                    owner->windowFullScreenButton()}) {
    if (b != nullptr) b->setEnabled(on);
  }
}

void QVLoginViewController::showUserLoginView(const QVariant&) {
  QVMeetingLoginBaseView* base = baseView();
  if (base == nullptr) return;
  // The button is brought up to date here, not where rejoin_link_ changes, so a new link becomes
  // visible the next time the form is shown.
  if (MyStateButton* rejoin = base->loginView()->rejoinButton()) rejoin->setHidden(rejoin_link_.isEmpty());
  animatePane(base->loginView(), true);
}

void QVLoginViewController::hideUserLoginView(const QVariant&) {
  if (QVMeetingLoginBaseView* base = baseView()) animatePane(base->loginView(), false);
}

void QVLoginViewController::showUserJoiningView(const QVariant&) {
  QVMeetingLoginBaseView* base = baseView();
  if (base == nullptr) return;
  base->joiningView()->startAnimation();
  animatePane(base->joiningView(), true);
  // Undone in hideUserJoiningView, which endEntry and the success callback both call. Another way
  // of ending an entry must call it too, or the close button stays disabled.
  enableTitleButtons(false);
  // Escape reaches the pane while it holds the focus.
  if (platform::Window* w = base->window()) w->makeFirstResponder(base->joiningView());
}

void QVLoginViewController::hideUserJoiningView(const QVariant&) {
  QVMeetingLoginBaseView* base = baseView();
  if (base == nullptr) return;
  base->joiningView()->stopAnimation();
  animatePane(base->joiningView(), false);
  enableTitleButtons(true);
}

void QVLoginViewController::closeSettingServerAddress() {
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  platform::WindowController* panel = coordinator->addressWindowController();
  if (panel == nullptr || panel->window() == nullptr || !panel->window()->isVisible()) return;
  // The panel's own close button is the window's: a close through the window's delegate.
  panel->window()->performClose();
}

void QVLoginViewController::showWindowAlertModelMessage(const QString& message, const QString& informative,
                                                        const QStringList& buttons,
                                                        const std::function<void(qint64)>& completion) {
  auto* owner = qobject_cast<platform::WindowController*>(windowController());
  QVMeetingDelegate::sharedInstance()->showWindowAlertSheetMessage(
      message, informative, buttons, completion, owner != nullptr ? owner->window() : nullptr, false);
}

std::optional<bool> QVLoginViewController::loginEventViewShowWindowStateLabel(QVBaseLoginEvent*, const QString& text,
                                                                             int64_t type) {
  QVMeetingLoginBaseView* base = baseView();
  if (base == nullptr) return true;
  base->joiningView()->labelState()->setText(text);
  // A failure's text outlives the joining pane, which fades as the alert that follows comes up.
  if (type != QVLoginStateProgress) base->setCause(text);
  return true;
}

std::optional<bool> QVLoginViewController::loginEventViewFailedHideJoinMeetingView(QVBaseLoginEvent*, const QVariant&) {
  endEntry();
  // Usually finds nothing left, as endEntry has emptied the slots. It matters when endEntry
  // returned early because a meeting is joined: the flow must still go, without cancelling that
  // login.
  dropFlows(false);
  return true;
}

std::optional<bool> QVLoginViewController::loginEventViewSuccessHideJoinMeetingView(QVBaseLoginEvent*, const QVariant&) {
  rejoin_link_.clear();
  // Dropped without cancelling, because stopLogin would set the cancel mark on the meeting state
  // just after a successful join.
  dropFlows(false);
  hideUserJoiningView();
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  if (auto* owner = qobject_cast<platform::WindowController*>(windowController())) {
    // Closing runs windowWillClose, which only schedules the removal from the registry, so this
    // controller lasts through the rest of the method.
    if (owner->window() != nullptr) owner->window()->closeWindow();
  }
  if (platform::WindowController* meeting = coordinator->mainMeetingWindowController()) {
    if (meeting->window() != nullptr) meeting->window()->setTitle(coordinator->mainWindowTitle());
  }
  // The block captures nothing and goes through the shared coordinator, so it does not depend on
  // this controller, whose window has just closed.
  QVDispatchThreadHelp::callInMainThread([] { QVMeetingDelegate::sharedInstance()->showMeetingWindowViewController(false); },
                                         true);
  return true;
}

std::optional<bool> QVLoginViewController::loginEventViewDidReceiveJoinResultSuccess(QVBaseLoginEvent*, const platform::Notification&) {
  // The drop also takes this controller off as the flow's delegate, so anything the flow still has
  // to report here must come before this callback.
  dropFlows(false);
  return true;
}

std::optional<bool> QVLoginViewController::loginEventViewDidSelfLeaveBroadcastFor(QVBaseLoginEvent*, const platform::Notification&) {
  // This callback and the three after it change nothing on screen; the panes are switched by the
  // two hide callbacks above.
  return true;
}
std::optional<bool> QVLoginViewController::loginEventViewDidReceiveConnectFailed(QVBaseLoginEvent*, const platform::Notification&) {
  return true;
}
std::optional<bool> QVLoginViewController::loginEventViewDidReceiveConnectResult(QVBaseLoginEvent*, const platform::Notification&) {
  return true;
}
std::optional<bool> QVLoginViewController::loginEventViewDidReceiveJoinResultFailed(QVBaseLoginEvent*, const platform::Notification&) {
  return true;
}

// ---- QVLoginWindowController --------------------------------------------------------------------------

std::shared_ptr<QVLoginWindowController> QVLoginWindowController::createLoginWindowController() {
  auto controller = std::make_shared<QVLoginWindowController>();
  // On failure the shared pointer destroys the half-built controller, whose destructor allows for
  // a missing window.
  if (!controller->initWithWindowClass(QStringLiteral("QVEventWindow"), defualtRect())) return nullptr;
  return controller;
}

void QVLoginWindowController::registerWithCoordinator() {
  QVMeetingDelegate::sharedInstance()->registerWindowControllerFactory(
      QString::fromLatin1(kLoginWindowControllerKey),
      []() -> QVMeetingDelegate::WindowControllerRef { return createLoginWindowController(); });
}

QVLoginWindowController::~QVLoginWindowController() {
  platform::log(QStringLiteral("%1 is dealloc").arg(className()));
  if (window() != nullptr) window()->setDelegate(nullptr);
  setViewController(nullptr);
  setContentView(nullptr);
}

bool QVLoginWindowController::initWithWindowClass(const QString& windowClassName, const Rect& frame) {
  platform::Window* w = panel_windows::makeWindow(windowClassName, frame, defualtRect());
  // Leaves before anything is attached. Past this point the order counts: the controller takes the
  // window before awakeFromNib fills it, and finishSetUp comes last, when content and view
  // controller are in place.
  if (w == nullptr) return false;
  peltrix_entry::markFirstPaint(w);  // only when a start-up measurement asks
  w->setBackgroundColor(platform::Color::whiteColor());
  initWithWindow(w);
  w->setDelegate(this);
  awakeFromNib(w);
  panel_windows::finishSetUp(this);
  return true;
}

void QVLoginWindowController::awakeFromNib(platform::Window* w) {
  const platform::Size size = w->contentRect().size;
  auto* base = platform::make<QVMeetingLoginBaseView>(Rect(0, 0, size.width, size.height));
  w->setContentView(base);
  base->setAutoresizesSubviews(true);
  base->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewHeightSizable);
  auto* controller = new QVLoginViewController();
  // Set before the controller receives its view, because it reaches the window, the alerts' parent
  // and the title buttons through windowController().
  controller->setWindowController(this);
  setContentView(base);
  setViewController(controller);
  controller->initWithView(base);
}

void QVLoginWindowController::windowDidLoad() { MyMeetingWindowController::windowDidLoad(); }

QVMeetingLoginBaseView* QVLoginWindowController::loginBaseView() const {
  return qobject_cast<QVMeetingLoginBaseView*>(contentView());
}

QVLoginViewController* QVLoginWindowController::loginViewController() const {
  return qobject_cast<QVLoginViewController*>(viewController());
}

std::optional<bool> QVLoginWindowController::windowShouldClose(platform::Window*) { return true; }

void QVLoginWindowController::windowDidBecomeKey(const platform::Notification& n) {
  MyMeetingWindowController::windowDidBecomeKey(n);
  QVMeetingLoginBaseView* base = loginBaseView();
  platform::Window* w = window();
  if (base == nullptr || w == nullptr) return;
  // Back from a panel or another program, typing goes to the form again; the joining pane keeps
  // the keys it holds (Escape).
  if (w->firstResponder() != static_cast<platform::Responder*>(base->joiningView())) base->loginView()->focusFirstField();
}

void QVLoginWindowController::callSuperWillClose(const platform::Notification& n) {
  MyMeetingWindowController::windowWillClose(n);
}

void QVLoginWindowController::windowWillClose(const platform::Notification& n) {
  // The base class's close handling may destroy this controller, so the guarded pointer is checked
  // before `this` is used again.
  QPointer<QVLoginWindowController> self(this);
  callSuperWillClose(n);
  if (!self.isNull()) panel_windows::removeFromRegistryLater(this, QString::fromLatin1(kLoginWindowControllerKey));
}

std::optional<Size> QVLoginWindowController::windowWillResize(platform::Window* w, const Size& proposed) {
  // The proposal is a frame size, so the minimum is converted to one too: the default content plus
  // the title bar.
  const Size least = w->frameRectForContentRect(defualtRect()).size;
  // NaN is tested separately because std::max(NaN, least) compares false and would return the NaN.
  // A larger proposal passes; a smaller one is raised to the minimum.
  Size size{std::isnan(proposed.width) ? least.width : std::max(proposed.width, least.width),
            std::isnan(proposed.height) ? least.height : std::max(proposed.height, least.height)};
  if (const std::optional<platform::Screen> screen = w->screen()) {
    const Rect visible = screen->visibleFrame();
    // An empty visible area is skipped, as it would shrink the window to nothing.
    if (visible.size.width > 0 && visible.size.height > 0) {
      // The screen limit comes last and so wins over the minimum: with a least width of 1008, a
      // proposed 900 becomes 1008, and then 1000 on a screen with 1000 visible.
      size.width = std::min(size.width, visible.size.width);
      size.height = std::min(size.height, visible.size.height);
    }
  }
  return size;
}
