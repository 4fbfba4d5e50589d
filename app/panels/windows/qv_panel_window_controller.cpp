#include "app/panels/windows/qv_panel_window_controllers.h"

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/entry/entry_window_support.h"
#include "app/windowbase/qv_meeting_window.h"
#include "app/panels/about/qv_meeting_about_view.h"
#include "app/panels/address/qv_meeting_address_view.h"
#include "app/panels/message/qv_meeting_message_view.h"
#include "app/panels/micphone/qv_meeting_micphone_view.h"
#include "app/panels/network/qv_meeting_network_view.h"
#include "app/panels/terminate/qv_meeting_terminate_view.h"
#include "app/platform/foundation/log.h"

using platform::Rect;
using platform::Size;

namespace {


void logRelease(const QString& name) { platform::log(QStringLiteral("%1 is dealloc").arg(name)); }

template <class Controller>
void registerFactory(const char* key, std::shared_ptr<Controller> (*create)()) {
  QVMeetingDelegate::sharedInstance()->registerWindowControllerFactory(
      QString::fromLatin1(key), [create]() -> QVMeetingDelegate::WindowControllerRef { return create(); });
}

}  // namespace

// ---- What the six share ---------------------------------------------------------------------------

QVPanelWindowController::~QVPanelWindowController() {
  if (window() != nullptr) window()->setDelegate(nullptr);
  setViewController(nullptr);
  setContentView(nullptr);
}

bool QVPanelWindowController::initWithWindowClass(const QString& windowClassName, const Rect& frame) {
  registerMeetingWindowClass();
  platform::Window* w = entry_windows::makePanelWindow(windowClassName, frame, defaultRect());
  if (w == nullptr) return false;
  initWithWindow(w);
  w->setDelegate(this);
  awakeFromNib(w);
  entry_windows::finishSetUp(this);
  return true;
}

void QVPanelWindowController::awakeFromNib(platform::Window* w) {
  const Size size = w->contentRect().size;
  QVMeetingBaseView* view = makePanelView(Rect(0, 0, size.width, size.height));
  w->setContentView(view);
  view->setAutoresizesSubviews(true);
  view->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewHeightSizable);
  QVPanelViewController* controller = makeViewController();
  controller->setView(view);
  setContentView(view);
  entry_windows::setPanelBackground(w, windowBackgroundFor(view));
  setViewController(controller);
  // Return, keypad Enter and Escape reach the panel view from the start.
  w->makeFirstResponder(view);
}

platform::Color QVPanelWindowController::windowBackgroundFor(QVMeetingBaseView* view) const {
  return view->titleContainer()->rectFill();
}

void QVPanelWindowController::windowDidLoad() {
  MyMeetingWindowController::windowDidLoad();
  if (window() == nullptr) return;
  buttons_ = platform::TitleBarButtons::of(window());
  adjustTitleBarButtons();
}

std::optional<bool> QVPanelWindowController::windowShouldClose(platform::Window*) { return true; }

void QVPanelWindowController::callSuperWillClose(const platform::Notification& n) {
  MyMeetingWindowController::windowWillClose(n);
}

void QVPanelWindowController::windowWillClose(const platform::Notification& n) {
  QPointer<QVPanelWindowController> self(this);
  callSuperWillClose(n);
  if (self.isNull()) return;
  setViewController(nullptr);
  setContentView(nullptr);
  buttons_ = {};
  entry_windows::removeFromRegistryLater(this, registryKey());
}

std::optional<Size> QVPanelWindowController::windowWillResize(platform::Window* w, const Size&) {
  return w->frameRectForContentRect(defaultRect()).size;
}

// ---- The six --------------------------------------------------------------------------------------

#define QV_PANEL_RELEASE_LOG(Class) \
  Class::~Class() { logRelease(className()); }

QV_PANEL_RELEASE_LOG(QVNetworkViewController)
QV_PANEL_RELEASE_LOG(QVAboutViewController)
QV_PANEL_RELEASE_LOG(QVAddressViewController)
QV_PANEL_RELEASE_LOG(QVMessageViewController)
QV_PANEL_RELEASE_LOG(QVTerminateViewController)
QV_PANEL_RELEASE_LOG(QVMicphoneViewController)
QV_PANEL_RELEASE_LOG(QVNetworkWindowController)
QV_PANEL_RELEASE_LOG(QVAboutWindowController)
QV_PANEL_RELEASE_LOG(QVAddressWindowController)
QV_PANEL_RELEASE_LOG(QVMessageWindowController)
QV_PANEL_RELEASE_LOG(QVTerminateWindowController)
QV_PANEL_RELEASE_LOG(QVMicphoneWindowController)

#undef QV_PANEL_RELEASE_LOG

QVMeetingBaseView* QVNetworkWindowController::makePanelView(const Rect& frame) const {
  return platform::make<QVMeetingNetworkView>(frame);
}
QVMeetingBaseView* QVAboutWindowController::makePanelView(const Rect& frame) const {
  return platform::make<QVMeetingAboutView>(frame);
}
QVMeetingBaseView* QVAddressWindowController::makePanelView(const Rect& frame) const {
  return platform::make<QVMeetingAddressView>(frame);
}
QVMeetingBaseView* QVMessageWindowController::makePanelView(const Rect& frame) const {
  return platform::make<QVMeetingMessageView>(frame);
}
QVMeetingBaseView* QVTerminateWindowController::makePanelView(const Rect& frame) const {
  return platform::make<QVMeetingTerminateView>(frame);
}
QVMeetingBaseView* QVMicphoneWindowController::makePanelView(const Rect& frame) const {
  return platform::make<QVMeetingMicphoneView>(frame);
}

platform::Color QVAboutWindowController::windowBackgroundFor(QVMeetingBaseView*) const {
  return platform::Color::colorWithDeviceRed(254 / 255.0, 254 / 255.0, 254 / 255.0, 1.0);
}

void QVAboutWindowController::adjustTitleBarButtons() {
  for (platform::WindowButton* b : {windowZoomButton(), windowToolbarButton(), windowFullScreenButton(),
                                    windowMiniaturizeButton()}) {
    if (b != nullptr) b->setEnabled(false);
  }
}

void registerPanelWindowControllers() {
  registerFactory(kNetworkWindowControllerKey, &QVNetworkWindowController::createNetworkWindowController);
  registerFactory(kAboutWindowControllerKey, &QVAboutWindowController::createAboutWindowController);
  registerFactory(kAddressWindowControllerKey, &QVAddressWindowController::createAddressWindowController);
  registerFactory(kMessageWindowControllerKey, &QVMessageWindowController::createMessageWindowController);
  registerFactory(kTerminateWindowControllerKey, &QVTerminateWindowController::createTerminateWindowController);
  registerFactory(kMicphoneWindowControllerKey, &QVMicphoneWindowController::createMicphoneWindowController);
}
