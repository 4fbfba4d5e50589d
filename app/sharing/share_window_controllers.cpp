#include "app/sharing/share_window_controllers.h"

#include <QtCore/QPointer>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/state_notifications.h"
#include "app/platform/appkit/class_registry.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/notification_center.h"
#include "app/platform/foundation/run_loop.h"
#include "app/sharing/qv_desktop_engine.h"
#include "app/sharing/qv_meeting_as_stream_view.h"
#include "app/sharing/qv_meeting_share_app_view.h"
#include "app/sharing/qv_meeting_share_data_view.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/value_conversions.h"
#include "app/windowbase/qv_meeting_window.h"

using platform::Rect;

namespace {

void logDealloc(const char* name) { platform::log(QStringLiteral("%1 is dealloc").arg(QLatin1String(name))); }

template <class Controller>
std::shared_ptr<Controller> make() {
  auto controller = std::make_shared<Controller>();
  if (!controller->initWithWindowClass(QStringLiteral("QVMeetingWindow"), Rect())) return nullptr;
  return controller;
}

}  // namespace

// ---- View controllers -------------------------------------------------------------------------

QVShareDataViewController::~QVShareDataViewController() { logDealloc("QVShareDataViewController"); }
QVShareAppViewController::~QVShareAppViewController() { logDealloc("QVShareAppViewController"); }

QVASStreamViewController::~QVASStreamViewController() {
  logDealloc("QVASStreamViewController");
  uninstallNotification();
}

void QVASStreamViewController::viewDidLoad() {
  QVCoreViewController::viewDidLoad();
  installNotification();
}

void QVASStreamViewController::installNotification() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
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
  if (preview != nullptr && preview->stopButton() != nullptr) preview->stopButton()->performClick(preview->stopButton());
}

void QVASStreamViewController::leaveBroadcastClearMySelf() {
  QPointer<platform::View> content(view());
  pressStopButton();
  if (content && content->window() != nullptr) content->window()->closeWindow();
}

void QVASStreamViewController::roomDidSetRoleLecturer(const QVariant& object) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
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

QString QVShareWindowController::key() const {
  switch (kind_) {
    case Kind::ShareData: return QString::fromLatin1(kShareDataWindowControllerKey);
    case Kind::ShareApp: return QString::fromLatin1(kShareAppWindowControllerKey);
    default: return QString::fromLatin1(kASStreamWindowControllerKey);
  }
}

std::shared_ptr<QVShareDataWindowController> QVShareDataWindowController::createShareDataWindowController() {
  return make<QVShareDataWindowController>();
}
std::shared_ptr<QVShareAppWindowController> QVShareAppWindowController::createShareAppWindowController() {
  return make<QVShareAppWindowController>();
}
std::shared_ptr<QVASStreamWindowController> QVASStreamWindowController::createASStreamWindowController() {
  return make<QVASStreamWindowController>();
}

void QVASStreamWindowController::windowCloseWasRefused(platform::Window* w) {
  QPointer<QVMeetingASStreamView> preview =
      w != nullptr ? qobject_cast<QVMeetingASStreamView*>(w->contentView()) : nullptr;
  if (preview.isNull()) return;
  // On a later pass: the window is still inside its refused close, which would swallow the close
  // that a successful stop makes.
  QVDispatchThreadHelp::callInMainThread([preview] {
    if (!preview.isNull() && preview->stopButton() != nullptr)
      preview->stopButton()->performClick(preview->stopButton());
  });
}

void QVShareWindowController::registerFactories() {
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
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
  logDealloc(kind_ == Kind::ShareData ? "QVShareDataWindowController"
             : kind_ == Kind::ShareApp ? "QVShareAppWindowController"
                                       : "QVASStreamWindowController");
  if (window() != nullptr) window()->setDelegate(nullptr);
  setViewController(nullptr);
  setContentView(nullptr);
}

bool QVShareWindowController::initWithWindowClass(const QString& windowClassName, const Rect& frame) {
  registerMeetingWindowClass();
  const Rect content = frame.size.width <= 0 || frame.size.height <= 0 ? defualtRect(kind_) : frame;
  const bool preview = kind_ == Kind::ASStream;
  const quint64 style = preview ? platform::kWindowStyleMaskTitled | platform::kWindowStyleMaskMiniaturizable
                                : platform::kWindowStyleMaskTitled | platform::kWindowStyleMaskClosable |
                                      platform::kWindowStyleMaskMiniaturizable;
  platform::Window* w = platform::ClassRegistry::makeWindow(windowClassName, content, style,
                                                            platform::kBackingStoreBuffered, true);
  if (w == nullptr) return false;
  w->setOpaque(false);
  w->setAlphaValue(1.0);
  w->setLevel(preview ? 3 : 1);
  w->setBackgroundColor(platform::Color::whiteColor());
  initWithWindow(w);
  w->setDelegate(this);
  awakeFromNib(w);
  QVDispatchThreadHelp::callInMainThread([this] { windowDidLoad(); }, true);
  w->center();
  return true;
}

void QVShareWindowController::awakeFromNib(platform::Window* w) {
  const platform::Size size = w->contentRect().size;
  const Rect frame(0, 0, size.width, size.height);
  QVView* content = nullptr;
  QVCoreViewController* controller = nullptr;
  platform::Color colour;
  switch (kind_) {
    case Kind::ShareData: {
      auto* panel = platform::make<QVMeetingShareDataView>(frame);
      colour = panel->titleContainer()->rectFill();
      content = panel;
      controller = new QVShareDataViewController();
      break;
    }
    case Kind::ShareApp: {
      auto* panel = platform::make<QVMeetingShareAppView>(frame);
      colour = panel->titleContainer()->rectFill();
      content = panel;
      controller = new QVShareAppViewController();
      break;
    }
    case Kind::ASStream: {
      auto* preview = platform::make<QVMeetingASStreamView>(frame);
      colour = preview->backContainer()->rectFill();
      content = preview;
      controller = new QVASStreamViewController();
      break;
    }
  }
  w->setContentView(content);
  content->setAutoresizesSubviews(true);
  content->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewHeightSizable);
  controller->setView(content);
  setContentView(content);
  if (auto* meetingWindow = qobject_cast<QVMeetingWindow*>(w))
    meetingWindow->setBackgroundColor(colour);
  else
    w->setBackgroundColor(colour);
  setViewController(controller);
  if (kind_ != Kind::ASStream) w->makeFirstResponder(content);
}

void QVShareWindowController::windowDidLoad() {
  MyMeetingWindowController::windowDidLoad();
  if (window() == nullptr) return;
  buttons_ = platform::TitleBarButtons::of(window());
  if (kind_ != Kind::ASStream) return;
  // The preview ends only through its stop button; it keeps its miniaturise button.
  for (platform::WindowButton* b : {buttons_.zoom, buttons_.close, buttons_.toolbar, buttons_.fullScreen})
    if (b != nullptr) b->setEnabled(false);
}

std::optional<bool> QVShareWindowController::windowShouldClose(platform::Window* sender) {
  (void)sender;  // our windows hide with the application already
  return true;
}

void QVShareWindowController::windowWillClose(const platform::Notification& n) {
  QPointer<QVShareWindowController> self(this);
  callSuperWillClose(n);
  if (self.isNull()) return;
  setViewController(nullptr);
  setContentView(nullptr);
  buttons_ = {};
  // A later turn: the window finishes closing while the controller still lives.
  const QString key = this->key();
  auto cleanUp = [self, key](platform::Timer&) {
    if (self.isNull()) return;
    if (platform::Window* w = self->window()) w->setDelegate(nullptr);
    QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
    if (coordinator->hasWindowController(key) && coordinator->getWindowControllerWithKey(key) == self.data())
      coordinator->removeWindowControllerWithKey(key);
  };
  platform::RunLoop::main()->addTimer(platform::Timer::timer(0, false, cleanUp),
                                      QString::fromLatin1(platform::kDefaultRunLoopMode));
}

std::optional<platform::Size> QVShareWindowController::windowWillResize(platform::Window* w, const platform::Size&) {
  return w->frameRectForContentRect(defualtRect(kind_)).size;
}
