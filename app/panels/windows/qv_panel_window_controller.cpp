/*
 * Supplies what differs between the panels to the shared fixed-size window controller: the view to
 * build, the window's fill and the state of the title-bar buttons. Registration hands the
 * coordinator one factory per key and builds nothing; when a factory runs, the base asks makePanel
 * for the view, its view controller and the fill, and makePanel passes the choice of each on to
 * the subclass. At the other end of a panel's life, the destructors each write a release line to
 * the log.
 */
#include "app/panels/windows/qv_panel_window_controllers.h"

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/panels/about/qv_meeting_about_view.h"
#include "app/panels/address/qv_meeting_address_view.h"
#include "app/panels/message/qv_meeting_message_view.h"
#include "app/panels/micphone/qv_meeting_micphone_view.h"
#include "app/panels/network/qv_meeting_network_view.h"
#include "app/panels/terminate/qv_meeting_terminate_view.h"
#include "app/platform/foundation/log.h"

using platform::Rect;

namespace {


void logRelease(const QString& name) { platform::log(QStringLiteral("%1 is dealloc").arg(name)); }

// A template because each create function returns a shared_ptr to its own class, and pointers to
// such functions do not convert to one common type; the lambda's return converts the result
// instead. The function pointer is captured by value, so the stored factory depends on nothing
// local.
template <class Controller>
void registerFactory(const char* key, std::shared_ptr<Controller> (*create)()) {
  QVMeetingDelegate::sharedInstance()->registerWindowControllerFactory(
      QString::fromLatin1(key), [create]() -> QVMeetingDelegate::WindowControllerRef { return create(); });
}

}  // namespace

// ---- What the six share ---------------------------------------------------------------------------

QVFixedPanelWindowController::Panel QVPanelWindowController::makePanel(const Rect& frame) {
  // The view comes first because the fill may be read from it: by default windowBackgroundFor
  // takes the title strip's colour, so makePanelView has to return a view whose title container
  // already exists.
  QVMeetingBaseView* view = makePanelView(frame);
  return {view, makeViewController(), windowBackgroundFor(view)};
}

platform::Color QVPanelWindowController::windowBackgroundFor(QVMeetingBaseView* view) const {
  return view->titleContainer()->rectFill();
}

// ---- The six --------------------------------------------------------------------------------------

#define QV_PANEL_RELEASE_LOG(Class) \
  Class::~Class() { logRelease(className()); }

// The log call sits in each leaf destructor, where the object still has its full type; in a shared
// base destructor the derived part would already be gone.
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
  // The .0 keeps the division in floating point: 254 / 255 in integers is 0, which would give
  // black.
  return platform::Color::colorWithDeviceRed(254 / 255.0, 254 / 255.0, 254 / 255.0, 1.0);
}

// The buttons are disabled, not removed, so their accessors still answer them. A window may lack
// some of them, hence the null check.
void QVAboutWindowController::adjustTitleBarButtons() {
  for (platform::WindowButton* b : {windowZoomButton(), windowToolbarButton(), windowFullScreenButton(),
                                    windowMiniaturizeButton()}) {
    if (b != nullptr) b->setEnabled(false);
  }
}

// Registers with the shared coordinator that exists at the time of the call, so after that
// instance is reset this has to run again before a panel's key is requested.
void registerPanelWindowControllers() {
  registerFactory(kNetworkWindowControllerKey, &QVNetworkWindowController::createNetworkWindowController);
  registerFactory(kAboutWindowControllerKey, &QVAboutWindowController::createAboutWindowController);
  registerFactory(kAddressWindowControllerKey, &QVAddressWindowController::createAddressWindowController);
  registerFactory(kMessageWindowControllerKey, &QVMessageWindowController::createMessageWindowController);
  registerFactory(kTerminateWindowControllerKey, &QVTerminateWindowController::createTerminateWindowController);
  registerFactory(kMicphoneWindowControllerKey, &QVMicphoneWindowController::createMicphoneWindowController);
}
