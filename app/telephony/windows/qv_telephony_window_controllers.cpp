/*
 * Connects the telephony dialogs to the meeting coordinator by registering one factory under each
 * dialog's key. Two of the factories build a new window controller at every call, while the other
 * two hand out a controller kept in a process-wide holder and built when first asked for. The
 * window controllers differ in the panel view and view controller that their overrides create. The
 * destructors are defined here too, and each logs the release of its object.
 */
#include "app/telephony/windows/qv_telephony_window_controllers.h"

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/foundation/log.h"
#include "app/telephony/qv_invite_user_view_controller.h"
#include "app/telephony/qv_meeting_call_phone_view.h"
#include "app/telephony/qv_meeting_invite_user_view.h"
#include "app/telephony/qv_meeting_room_host_view.h"
#include "app/telephony/qv_meeting_set_name_view.h"

using platform::Rect;

namespace {

void logRelease(const QString& name) { platform::log(QStringLiteral("%1 is dealloc").arg(name)); }

// Registering creates nothing: the function pointer is copied into the closure and called when the
// coordinator runs the factory. The closure's declared return type converts the concrete pointer
// to the coordinator's common one, so differently typed creators fit one signature.
template <class Controller>
void registerFactory(const char* key, std::shared_ptr<Controller> (*create)()) {
  QVMeetingDelegate::sharedInstance()->registerWindowControllerFactory(
      QString::fromLatin1(key), [create]() -> QVMeetingDelegate::WindowControllerRef { return create(); });
}

}  // namespace

// The log call runs in the destructor's body, before members and base classes are destroyed, so
// the object can still be asked for its class name.
#define QV_DIALOG_RELEASE_LOG(Class) \
  Class::~Class() { logRelease(className()); }

QV_DIALOG_RELEASE_LOG(QVRoomHostViewController)
QV_DIALOG_RELEASE_LOG(QVSetNameViewController)
QV_DIALOG_RELEASE_LOG(QVCallPhoneViewController)
QV_DIALOG_RELEASE_LOG(QVRoomHostWindowController)
QV_DIALOG_RELEASE_LOG(QVSetNameWindowController)
QV_DIALOG_RELEASE_LOG(QVCallPhoneWindowController)
QV_DIALOG_RELEASE_LOG(QVInviteUserWindowController)

#undef QV_DIALOG_RELEASE_LOG

QVMeetingBaseView* QVRoomHostWindowController::makePanelView(const Rect& frame) const {
  return platform::make<QVMeetingRoomHostView>(frame);
}
QVMeetingBaseView* QVSetNameWindowController::makePanelView(const Rect& frame) const {
  return platform::make<QVMeetingSetNameView>(frame);
}
QVMeetingBaseView* QVCallPhoneWindowController::makePanelView(const Rect& frame) const {
  return platform::make<QVMeetingCallPhoneView>(frame);
}
QVMeetingBaseView* QVInviteUserWindowController::makePanelView(const Rect& frame) const {
  return platform::make<QVMeetingInviteUserView>(frame);
}
// The invite view controller has a header of its own, included above, so this body is here and not
// inline like those of the other dialogs.
QVPanelViewController* QVInviteUserWindowController::makeViewController() const {
  return new QVInviteUserViewController();
}

namespace {

// The process-wide controller of a single-instance dialog, made on the first request. Held from
// the heap and never freed, so that no window outlives the application object at exit.
template <class Controller>
std::shared_ptr<Controller>& sharedHolder() {
  // Each Controller type gets its own static slot. Callers must bind the result by reference,
  // because a controller assigned to a copy would be lost and the next request would build
  // another.
  static auto* holder = new std::shared_ptr<Controller>();
  return *holder;
}

}  // namespace

std::shared_ptr<QVCallPhoneWindowController> QVCallPhoneWindowController::shareCallPhoneWindowController() {
  std::shared_ptr<QVCallPhoneWindowController>& holder = sharedHolder<QVCallPhoneWindowController>();
  // An empty slot means first use or a release by the tests; either way a new controller is made
  // and kept.
  if (!holder) holder = create<QVCallPhoneWindowController>();
  return holder;
}

std::shared_ptr<QVInviteUserWindowController> QVInviteUserWindowController::shareInviteUserWindowController() {
  std::shared_ptr<QVInviteUserWindowController>& holder = sharedHolder<QVInviteUserWindowController>();
  if (!holder) holder = create<QVInviteUserWindowController>();
  return holder;
}

// This drops only the holders' references. A controller that is also held elsewhere lives on, and
// the next request builds a new one beside it.
void releaseSharedDialogControllersForTests() {
  sharedHolder<QVCallPhoneWindowController>().reset();
  sharedHolder<QVInviteUserWindowController>().reset();
}

void registerTelephonyWindowControllers() {
  registerFactory(kRoomHostWindowControllerKey, &QVRoomHostWindowController::createRoomHostWindowController);
  registerFactory(kSetNameWindowControllerKey, &QVSetNameWindowController::createSetNameWindowController);
  registerFactory(kCallPhoneWindowControllerKey, &QVCallPhoneWindowController::shareCallPhoneWindowController);
  registerFactory(kInviteUserWindowControllerKey, &QVInviteUserWindowController::shareInviteUserWindowController);
}
