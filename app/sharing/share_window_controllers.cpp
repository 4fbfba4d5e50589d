/*
 * Builds the three sharing windows, two choosers and a small share preview, and ties the preview
 * to events in the meeting. The window controllers share one base class whose kind decides size,
 * style, panel and registry key, and registerFactories gives the coordinator a maker for each key.
 * Stopping a share takes one path: the notifications handled here and a refused close lead to a
 * click on the preview's stop button.
 */
#include "app/sharing/share_window_controllers.h"

#include <QtCore/QPointer>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/state_notifications.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/notification_center.h"
#include "app/sharing/qv_desktop_engine.h"
#include "app/sharing/qv_meeting_as_stream_view.h"
#include "app/sharing/qv_meeting_share_app_view.h"
#include "app/sharing/qv_meeting_share_data_view.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/value_conversions.h"

using platform::Rect;

namespace {

void logDealloc(const char* name) { platform::log(QStringLiteral("%1 is dealloc").arg(QLatin1String(name))); }

}  // namespace

// ---- View controllers -------------------------------------------------------------------------

QVShareDataViewController::~QVShareDataViewController() { logDealloc("QVShareDataViewController"); }
QVShareAppViewController::~QVShareAppViewController() { logDealloc("QVShareAppViewController"); }

QVASStreamViewController::~QVASStreamViewController() {
  logDealloc("QVASStreamViewController");
  // The observers' callbacks capture this object, so they have to be removed before it is gone.
  uninstallNotification();
}

void QVASStreamViewController::viewDidLoad() {
  QVCoreViewController::viewDidLoad();
  installNotification();
}

void QVASStreamViewController::installNotification() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  // Makes a repeated call harmless: without it each notification would be handled twice.
  center.removeObserver(this);
  center.addObserver(this, QString::fromLatin1(QVNotif::notification_clearmyself_broadcast_leave), {},
                     [this](const platform::Notification&) { leaveBroadcastClearMySelf(); });
  center.addObserver(this, QString::fromLatin1(QVNotif::broadcastManager_SetRoleLecturer), {},
                     [this](const platform::Notification& n) { roomDidSetRoleLecturer(n.object); });
  center.addObserver(this, QString::fromLatin1(QVNotif::broadcastManager_CancelRoleLecturer), {},
                     [this](const platform::Notification& n) { roomDidCancelRoleLecturer(n.object); });
  center.addObserver(this, QString::fromLatin1(QVDesktopEngine_cacheWindowFaileByWindowClosed_), {},
                     [this](const platform::Notification&) { cacheWindowFaileByWindowClosed(); });
}

void QVASStreamViewController::uninstallNotification() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void QVASStreamViewController::pressStopButton() {
  auto* preview = qobject_cast<QVMeetingASStreamView*>(view());
  // Clicks the button instead of stopping the share directly, so the button's own action runs as
  // it does for the user. If the content is some other view, the cast gives null and nothing
  // happens.
  if (preview != nullptr && preview->stopButton() != nullptr) preview->stopButton()->performClick(preview->stopButton());
}

void QVASStreamViewController::leaveBroadcastClearMySelf() {
  // The click may take the view down with it, so the view is held weakly and tested again
  // afterwards.
  QPointer<platform::View> content(view());
  pressStopButton();
  // Closes the window also when the click has left it open.
  if (content && content->window() != nullptr) content->window()->closeWindow();
}

void QVASStreamViewController::roomDidSetRoleLecturer(const QVariant& object) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  // The user who held the role before the change; 0 names nobody and is ignored below.
  const int64_t previous = QVLongLongValue(object.toMap().value(QStringLiteral("oldRoleLecturer")));
  // The previous holder is named also when a second user gains the bit while I keep it: stop
  // only when the role has really left me.
  if (previous != 0 && previous == center->myUserID() && !center->isMyUserRoleLecturer()) pressStopButton();
}

void QVASStreamViewController::cacheWindowFaileByWindowClosed() { pressStopButton(); }

// ---- Window controllers -----------------------------------------------------------------------

Rect QVShareWindowController::defualtRect(Kind kind) {
  return kind == Kind::ASStream ? Rect(0, 0, 211, 176) : Rect(0, 0, 720, 605);
}

QString QVShareWindowController::registryKey() const {
  switch (kind_) {
    case Kind::ShareData: return QString::fromLatin1(kShareDataWindowControllerKey);
    case Kind::ShareApp: return QString::fromLatin1(kShareAppWindowControllerKey);
    // ASStream takes the default, so every path returns a key. These have to stay the keys used in
    // registerFactories, so that a window and its factory go by the same name.
    default: return QString::fromLatin1(kASStreamWindowControllerKey);
  }
}

std::shared_ptr<QVShareDataWindowController> QVShareDataWindowController::createShareDataWindowController() {
  return create<QVShareDataWindowController>();
}
std::shared_ptr<QVShareAppWindowController> QVShareAppWindowController::createShareAppWindowController() {
  return create<QVShareAppWindowController>();
}
std::shared_ptr<QVASStreamWindowController> QVASStreamWindowController::createASStreamWindowController() {
  return create<QVASStreamWindowController>();
}

void QVASStreamWindowController::windowCloseWasRefused(platform::Window* w) {
  QPointer<QVMeetingASStreamView> preview =
      w != nullptr ? qobject_cast<QVMeetingASStreamView*>(w->contentView()) : nullptr;
  // Without a window, or with other content in it, there is no share to stop from here.
  if (preview.isNull()) return;
  // On a later pass: the window is still inside its refused close, which would swallow the close
  // that a successful stop makes.
  QVDispatchThreadHelp::callInMainThread([preview] {
    // The preview can be deleted between the post and this pass, hence the weak capture and the
    // second test.
    if (!preview.isNull() && preview->stopButton() != nullptr)
      preview->stopButton()->performClick(preview->stopButton());
  });
}

void QVShareWindowController::registerFactories() {
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  // Only makers are registered: a controller is created when its factory is called, and a new one
  // each time. This has to run before the coordinator is asked for any of the three keys.
  coordinator->registerWindowControllerFactory(QString::fromLatin1(kShareDataWindowControllerKey), [] {
    return QVMeetingDelegate::WindowControllerRef(QVShareDataWindowController::createShareDataWindowController());
  });
  coordinator->registerWindowControllerFactory(QString::fromLatin1(kShareAppWindowControllerKey), [] {
    return QVMeetingDelegate::WindowControllerRef(QVShareAppWindowController::createShareAppWindowController());
  });
  coordinator->registerWindowControllerFactory(QString::fromLatin1(kASStreamWindowControllerKey), [] {
    return QVMeetingDelegate::WindowControllerRef(QVASStreamWindowController::createASStreamWindowController());
  });
}

QVShareWindowController::~QVShareWindowController() {
  // The name comes from kind_ because the derived part is already destroyed here, so a virtual
  // call could no longer tell the classes apart.
  logDealloc(kind_ == Kind::ShareData ? "QVShareDataWindowController"
             : kind_ == Kind::ShareApp ? "QVShareAppWindowController"
                                       : "QVASStreamWindowController");
}

quint64 QVShareWindowController::windowStyle() const {
  if (kind_ != Kind::ASStream) return QVFixedPanelWindowController::windowStyle();
  // The closable and resizable bits are left out, so the preview can be miniaturised but offers
  // neither of the other two.
  return platform::kWindowStyleMaskTitled | platform::kWindowStyleMaskMiniaturizable;
}

QVFixedPanelWindowController::Panel QVShareWindowController::makePanel(const Rect& frame) {
  switch (kind_) {
    case Kind::ShareData: {
      auto* panel = platform::make<QVMeetingShareDataView>(frame);
      // The panel and its controller are handed over as raw pointers; nothing here keeps or
      // deletes them. The colour is read from the panel's own container, so a change there carries
      // over.
      return {panel, new QVShareDataViewController(), panel->titleContainer()->rectFill()};
    }
    case Kind::ShareApp: {
      auto* panel = platform::make<QVMeetingShareAppView>(frame);
      return {panel, new QVShareAppViewController(), panel->titleContainer()->rectFill()};
    }
    case Kind::ASStream:
      // Leaves the switch so that the preview below is also what any remaining value of kind_
      // would get.
      break;
  }
  auto* preview = platform::make<QVMeetingASStreamView>(frame);
  return {preview, new QVASStreamViewController(), preview->backContainer()->rectFill()};
}

void QVShareWindowController::adjustTitleBarButtons() {
  if (kind_ != Kind::ASStream) return;
  // The preview ends only through its stop button; it keeps its miniaturise button.
  const platform::TitleBarButtons& buttons = titleBarButtons();
  // A button that the window does not have is null, so each one is tested before it is disabled.
  for (platform::WindowButton* b : {buttons.zoom, buttons.close, buttons.toolbar, buttons.fullScreen})
    if (b != nullptr) b->setEnabled(false);
}
