// The live layout's tool-bar side: presses of the tool bar's items and menu rows turned into
// their actions, sharing from the share item, and the layout's reactions to role changes, the
// video panel's show and hide requests and received chat messages.
#include <QtCore/QDir>
#include <QtCore/QPointer>

#include <memory>

#include "app/records/yw_chat_message_info.h"
#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meetingwindow/meeting_share_hooks.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/platform/appkit/view_controller.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/shell/qv_app_delegate.h"
#include "app/meeting/state/meeting_services.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/toolbar/my_menu_helper.h"
#include "app/toolbar/qv_left_tool_bar_item_view.h"
#include "app/toolbar/qv_left_tool_bar_view.h"
#include "app/toolbar/toolbar_notifications.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/controls/menus.h"
#include "app/viewkit/views/flash_light_view.h"
#include "app/viewkit/windows/my_meeting_window_controller.h"

namespace {

// Second argument of the item's popover calls: the unreachable-server reason is shown with 2, the
// other messages here with 1.
constexpr quint64 kArrowItem = 1;
constexpr quint64 kArrowReason = 2;
constexpr int64_t kSettingsRow = 306;
const QString kShareAppKey = QStringLiteral("MyShareAppWindowControllerKey");
const QString kChatKey = QStringLiteral("MyChatWindowControllerKey");
const QString kCameraKey = QStringLiteral("MyCameraWindowControllerKey");

// ---- Share defaults: nothing opens, no share may start -----------------------------------------
class NoShareActions final : public QVShareActionHooks {
 public:
  void docOpenRemoteFile(const QString&, bool) override {}
  void docNewWhiteboard() override {}
  void lodOpenRemoteFile(const QString&, bool) override {}
  bool isCanSetDocSelectorByDesktopShareStart() override { return false; }
  bool startCaptureASStreamDesktop() override { return false; }
  bool startCaptureASStreamWithWindow(uint32_t) override { return false; }
};

// Returns the pointer by reference so that install() can replace it. It is never null, because
// install() turns nullptr into a default object, and callers of installed() rely on that.
QVShareActionHooks*& installedShareActions() {
  static NoShareActions none;
  static QVShareActionHooks* hooks = &none;
  return hooks;
}

// Empty until setMenuOpener() supplies one. The triangle-button handler looks at it on each press
// and pops the menu up itself while it is empty.
QVMeetingWindowView2::MenuOpener& menuOpener() {
  static QVMeetingWindowView2::MenuOpener opener;
  return opener;
}

QVMeetingWindowView2::ChatPreviewPresenter& chatPreviewPresenter() {
  static QVMeetingWindowView2::ChatPreviewPresenter presenter;
  return presenter;
}

// A key of the notification's object; missing unless the object is a dictionary.
QVariant objectValue(const platform::Notification& n, const char* key) {
  // A missing key and an object of another type both end as an invalid variant, so callers cannot
  // tell the two apart and have to cope with either.
  if (n.object.metaType() != QMetaType::fromType<QVariantMap>()) return {};
  return n.object.toMap().value(QString::fromLatin1(key));
}

QVLeftToolBarItemView* itemViewOf(const platform::Notification& n) {
  const QVariant value = objectValue(n, "itemView");
  // The sender must store the view as a plain QObject*. A variant made from the derived pointer
  // type has a different meta type and would count as no item here.
  if (value.metaType() != QMetaType::fromType<QObject*>()) return nullptr;
  return qobject_cast<QVLeftToolBarItemView*>(value.value<QObject*>());
}

platform::Window* mainMeetingWindow() {
  platform::WindowController* controller = QVMeetingDelegate::sharedInstance()->mainMeetingWindowController();
  return controller != nullptr ? controller->window() : nullptr;
}

// Accepts a null item, so callers may pass on an item they could not find; the message is then
// dropped.
void warn(QVLeftToolBarItemView* item, const QString& text) {
  if (item != nullptr) item->showDismissPopoverForciblyMessage(text, kArrowItem);
}

// A share whose session the meeting lacks cannot start: said at the share item (each reason
// logged once), rather than a chooser that closes on nothing.
bool refusedWithoutSession(QVLeftToolBarView* bar, QVLeftToolBarItemView* item, bool session, const char* why) {
  // True means refused, and the caller has to stop. The refusal stands even when the bar or the
  // item is missing; only the message is lost then.
  if (session) return false;
  if (bar != nullptr && item != nullptr) bar->refusePress(item, why);
  return true;
}

constexpr char kNoDesktopSession[] = "本次会议没有桌面共享会话，无法共享";

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

// Numbers are kept as decimal text: 320 is stored as "320", and storedNumber() converts it back.
// The value passes through int on the way, so it has to fit one.
void storeNumber(const char* key, int64_t value) {
  defaults().setObject(QString::asprintf("%d", static_cast<int>(value)), QString::fromLatin1(key));
  defaults().synchronize();
}

// The camera functions below test the result against 0, which stands for no size worth restoring.
int64_t storedNumber(const char* key) { return QVIntegerValue(defaults().objectForKey(QString::fromLatin1(key))); }

int64_t meetingLimit(const char* key) {
  return QVIntegerValue(QVMeetingCenter::sharedInstance()->userDefaults(QString::fromLatin1(key)));
}

// Switching the camera on restores the last size, within the meeting's limit.
void switchCameraOn() {
  int64_t width = 320;
  int64_t height = 240;
  if (const int64_t old = storedNumber("old.nozero.video.width"); old != 0) width = old;
  if (const int64_t old = storedNumber("old.nozero.video.height"); old != 0) height = old;
  const int64_t max_w = meetingLimit("ExtraInitParam.videoMaxWidth");
  const int64_t max_h = meetingLimit("ExtraInitParam.videoMaxHeight");
  // One side over its limit replaces both sides, so width and height are taken from the same
  // source: 1280 x 720 against a limit of 640 x 480 becomes 640 x 480.
  if (width > max_w || height > max_h) {
    // A limit of 0 counts as not given. Any positive size exceeds it, so this branch is reached
    // and the side falls back to 320 or 240.
    width = max_w != 0 ? max_w : 320;
    height = max_h != 0 ? max_h : 240;
  }
  storeNumber("save.video.width", width);
  storeNumber("save.video.height", height);
}

// Switching it off keeps the size it had for the next switch on.
void switchCameraOff() {
  // The copies must come before the zeros below. The test for 0 protects them on a second
  // switch-off: after 640 x 480 is switched off, the saved size is 0 x 0, and switching off again
  // leaves 640 x 480 as the size to restore.
  if (const int64_t w = storedNumber("save.video.width"); w != 0) storeNumber("old.nozero.video.width", w);
  if (const int64_t h = storedNumber("save.video.height"); h != 0) storeNumber("old.nozero.video.height", h);
  storeNumber("save.video.width", 0);
  storeNumber("save.video.height", 0);
}

void chooseCamera(const QVariant& represented) {
  if (represented.metaType() != QMetaType::fromType<QVariantMap>()) return;
  const QString unique = represented.toMap().value(QStringLiteral("uniqueName")).toString();
  const QString key = QStringLiteral("save.video.uniqueName");
  // Picking the camera that is already stored ends here, so neither an open panel nor a running
  // capture is disturbed.
  if (unique.isEmpty() || unique == defaults().stringForKey(key)) return;
  defaults().setObject(unique, key);
  defaults().synchronize();
  QVCameraEngineService& camera = QVMeetingServices::cameraEngine();
  const int64_t status = camera.myStatus();
  QVMeetingDelegate* delegate = QVMeetingDelegate::sharedInstance();
  // The two branches exclude each other by whether the camera panel's window controller exists.
  // When the status bit a branch asks for is not set, only the stored choice changes.
  if (delegate->hasWindowController(kCameraKey) && (status & 2) != 0) {
    // The open camera panel follows the new choice with its size list and preview.
    if (QObject* panel = delegate->cameraView()) {
      // Called by name, so the panel's class need not be known here. A renamed method or a changed
      // argument type still compiles; Qt only warns at run time and the call does nothing. The
      // panel learns the new camera first, because the size list and the preview that follow are
      // for that camera.
      QMetaObject::invokeMethod(panel, "setOldSaveVideoUniqueName", Q_ARG(QString, unique));
      QMetaObject::invokeMethod(panel, "updatePopupPixelSizeCurrentCameraInfo", Q_ARG(QVariant, QVariant()));
      QMetaObject::invokeMethod(panel, "resetCameraPreviewLayer");
    }
  } else if (!delegate->hasWindowController(kCameraKey) && (status & 1) != 0) {
    // The running capture restarts on the new camera; the preview bit is clear again after.
    camera.setPreviewDelegate(nullptr);
    camera.resetCameraPreview(unique, int(storedNumber("save.video.width")), int(storedNumber("save.video.height")), 15);
    camera.stopCameraPreview();
  }
}

}  // namespace

QVShareActionHooks& QVShareActionHooks::installed() { return *installedShareActions(); }

// Uses a stateless object of its own beside the one in installedShareActions(). Both answer alike
// and last until the program ends, so it does not matter which of them is in place.
void QVShareActionHooks::install(QVShareActionHooks* hooks) {
  static NoShareActions none;
  installedShareActions() = hooks != nullptr ? hooks : &none;
}

// The opener is shared by all layouts of the process. Passing an empty one brings back the
// platform's own popup.
void QVMeetingWindowView2::setMenuOpener(MenuOpener opener) { menuOpener() = std::move(opener); }

// While no presenter is set, a message that should be previewed only leaves a log line.
void QVMeetingWindowView2::setChatPreviewPresenter(ChatPreviewPresenter presenter) {
  chatPreviewPresenter() = std::move(presenter);
}

// Null as well when the held view is of another class, which an installed tool-bar maker may
// supply, so callers test the result before using the bar.
QVLeftToolBarView* QVMeetingWindowView2::leftToolBarView() const {
  return qobject_cast<QVLeftToolBarView*>(left_toolbar_.data());
}

// ---- Observers ---------------------------------------------------------------------------------

void QVMeetingWindowView2::installNotification() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  using Handler = void (QVMeetingWindowView2::*)(const platform::Notification&);
  // Keep this table and the name list in uninstallNotification() in step. Removal goes by name, so
  // a name added only here would stay registered after the uninstall.
  const std::pair<const char*, Handler> observers[] = {
      {"broadcastManager:SetRoleOrganizer", &QVMeetingWindowView2::roomDidSetRoleOrganizer},
      {"broadcastManager:CancelRoleOrganizer", &QVMeetingWindowView2::roomDidCancelRoleOrganizer},
      {"notification.rightcontainer.videoview.show", &QVMeetingWindowView2::showRightContainerVideoView},
      {"notification.rightcontainer.videoview.hidden", &QVMeetingWindowView2::hideRightContainerVideoView},
      {QVToolBarNotif::leftToolBarItem_leftButtonDidPressed_, &QVMeetingWindowView2::toolBarItemLeftButtonDidPressed},
      {QVToolBarNotif::leftToolBarItem_rightButtonDidPressed_, &QVMeetingWindowView2::toolBarItemRightButtonDidPressed},
      {QVToolBarNotif::leftToolBarItem_rightMenuItemDidPressed_,
       &QVMeetingWindowView2::toolBarItemRightMenuItemDidPressed},
      {"leftToolBarItem_shareApplicationDidPressed:", &QVMeetingWindowView2::toolBarItemShareApplicationDidPressed},
      {"chatViewList_didReceiveChatMessageInfo:", &QVMeetingWindowView2::chatViewDidReceiveChatMessageInfo},
  };
  for (const auto& [name, handler] : observers) center.addObserver(this, handler, QString::fromLatin1(name), {});
}

void QVMeetingWindowView2::uninstallNotification() {
  for (const char* name :
       {"broadcastManager:SetRoleOrganizer", "broadcastManager:CancelRoleOrganizer",
        "notification.rightcontainer.videoview.show", "notification.rightcontainer.videoview.hidden",
        QVToolBarNotif::leftToolBarItem_leftButtonDidPressed_, QVToolBarNotif::leftToolBarItem_rightButtonDidPressed_,
        QVToolBarNotif::leftToolBarItem_rightMenuItemDidPressed_, "leftToolBarItem_shareApplicationDidPressed:",
        "chatViewList_didReceiveChatMessageInfo:"}) {
    platform::NotificationCenter::defaultCenter().removeObserver(this, QString::fromLatin1(name));
  }
}

// ---- Main buttons ------------------------------------------------------------------------------

bool QVMeetingWindowView2::checkIsInternetConnectionReachability(QVLeftToolBarItemView* item) {
  // True lets the press go on. Otherwise the reason appears at the item, and a null item simply
  // gets false without a message.
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (center->isMeetingReach()) return true;
  if (item != nullptr) item->showDismissPopoverErrorsMessage(center->reachabilityStringInfo(), kArrowReason);
  return false;
}

void QVMeetingWindowView2::toolBarItemLeftButtonDidPressed(const platform::Notification& n) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  QVMeetingDelegate* delegate = QVMeetingDelegate::sharedInstance();
  const int64_t tag = QVLongLongValue(objectValue(n, "itemTag"));
  QVLeftToolBarItemView* item = itemViewOf(n);
  // The network state's rate popover answers its own presses.
  if (tag == 9) return;
  platform::Window* main_window = mainMeetingWindow();
  QVLeftToolBarView* bar = leftToolBarView();
  // Hands the press to the tool bar's own handling once the server is reachable. The target is the
  // bar's item, not the one in the notification, so tags 1 and 3 both act on the audio item. A
  // missing bar or item ends the press quietly.
  auto ownAction = [this, bar](QVLeftToolBarItemView* target) {
    if (bar != nullptr && target != nullptr && checkIsInternetConnectionReachability(target)) {
      bar->leftItemButtonTouchUpInside(target);
    }
  };
  switch (tag) {
    case 1:
    case 3:
      ownAction(bar != nullptr ? bar->toolAudio() : nullptr);
      break;
    case 4: {
      // The meeting's limit of videos; the local user's own tile turns the camera off, so it passes.
      QVVideoRegionHooks& region = videoRegion();
      const auto hasTile = [&region](int64_t userID) { return region.getVideoItemInfoByItemID(userID) != nullptr; };
      // Tested before ownAction() looks at reachability, so a meeting that is full reports its
      // video limit even while the server is away. The lambda lets the center ask about tiles
      // without knowing the region's type.
      if (center->isVideoMaxCountReached(center->myUserID(), region.videoItemInfosCount(), hasTile)) {
        platform::log(QStringLiteral("the own camera not opened: %1").arg(center->maxVideosStringInfo()));
        if (bar != nullptr) warn(bar->toolVideo(), center->maxVideosStringInfo());
        break;
      }
      ownAction(bar != nullptr ? bar->toolVideo() : nullptr);
      break;
    }
    case 7:
      ownAction(bar != nullptr ? bar->toolHandUp() : nullptr);
      break;
    case 5: {
      // An open application chooser comes to the front instead of a new choice.
      if (delegate->hasWindowController(kShareAppKey)) {
        QVDispatchThreadHelp::callInMainThread(
            [] { QVMeetingDelegate::sharedInstance()->showShareAppWindowViewController(false); });
        break;
      }
      // Comes after the branch for an open application chooser, which therefore still comes to the
      // front while the server is unreachable. Only a new choice needs the connection.
      if (!checkIsInternetConnectionReachability(item)) break;
      auto* chooser = dynamic_cast<MyMeetingWindowController*>(delegate->shareDataWindowController());
      if (chooser == nullptr) {
        platform::log(QStringLiteral("share chooser is not available"));
        break;
      }
      // The chooser view may be deleted while the modal run lasts. The pointer is then null, the
      // selection counts as 0, and toolBarItemShareButtonDidPressed() has no case for 0, so
      // nothing is shared. The property is read only after doModal() returns, when the choice is
      // made.
      QPointer<platform::View> chooser_view(delegate->shareDataView());
      chooser->doModal(main_window);
      auto selected = std::make_shared<int64_t>(chooser_view ? QVLongLongValue(chooser_view->property("selectTag")) : 0);
      // The layout may be gone by the time the call runs, so the guard is tested inside it instead
      // of capturing this alone.
      QPointer<QVMeetingWindowView2> self(this);
      QVDispatchThreadHelp::callInMainThread([self, selected] {
        if (self) self->toolBarItemShareButtonDidPressed(*selected);
      });
      break;
    }
    case 6: {
      // State 1 is what chatViewDidReceiveChatMessageInfo() sets for a message that arrived. It is
      // cleared before the window is looked at, so a press that closes the chat resets the item
      // too. The picture has to be updated after the state, since it depends on it.
      if (item != nullptr && item->itemState() == 1) {
        item->setItemState(0);
        item->updateToolBarItemResourceByTagOrStateChange();
      }
      // Refreshed by name before the window is shown, and also on a press that is about to close
      // it.
      if (QObject* chat = delegate->chatView()) {
        QMetaObject::invokeMethod(chat, "updateChatMessageCheckButtonState");
        QMetaObject::invokeMethod(chat, "updateChatMessageTextInputViewState");
      }
      // The item opens the chat window and closes it again; a minimised one comes back.
      platform::Window* chat_window = delegate->hasWindowController(kChatKey) && delegate->chatWindowController() != nullptr
                                          ? delegate->chatWindowController()->window()
                                          : nullptr;
      // Both tests are needed: a minimised window that still reports itself visible must be
      // restored further down, not closed. A hidden window, or none yet, goes straight to the show
      // call.
      if (chat_window != nullptr && chat_window->isVisible() && !chat_window->isMiniaturized()) {
        chat_window->performClose();
        break;
      }
      if (chat_window != nullptr && chat_window->isMiniaturized()) chat_window->deminiaturize();
      delegate->showChatWindowViewController(false);
      break;
    }
    case 8:
      // This item opens its menu from either button. The notification is passed on unchanged, so
      // the other handler reads the same tag 8 and the same item.
      toolBarItemRightButtonDidPressed(n);
      break;
    default:
      break;
  }
}

// ---- Triangle buttons --------------------------------------------------------------------------

void QVMeetingWindowView2::toolBarItemRightButtonDidPressed(const platform::Notification& n) {
  MyMenuHelper* helper = MyMenuHelper::sharedInstance();
  const int64_t tag = QVLongLongValue(objectValue(n, "itemTag"));
  QVLeftToolBarItemView* item = itemViewOf(n);
  // Owned here and destroyed on return, so an opener has to be finished with the menu pointer when
  // it returns and must not keep it.
  std::unique_ptr<QVMenu> menu;
  switch (tag) {
    case 1:
    case 3:
      menu = helper->menuAudioInfoWithUserRole(0);
      break;
    case 4:
      menu = helper->menuVideoInfoWithUserRole(0);
      break;
    case 8:
      menu = helper->menuMoresInfoWithUserRole(0);
      break;
    default:
      return;
  }
  if (menu == nullptr || item == nullptr) return;
  // The right edge of the tool bar, level with the item's top, in the tool bar's space.
  const platform::Rect frame = item->frame();
  // With y growing upwards, origin plus height is the item's top edge: an item at y 120 that is 60
  // high gives 180.
  const platform::Point anchor{kLeftColumnWidth, frame.origin.y + frame.size.height};
  // The item's frame is given in its superview's coordinates, so the anchor only fits when the
  // superview is the positioning view. The item itself is used just when it has no superview.
  platform::View* anchor_view = item->superview() != nullptr ? item->superview() : item;
  const MenuOpener open = menuOpener() ? menuOpener() : [](QVMenu* m, const platform::Point& at, platform::View* view) {
    m->popUpMenuPositioningItem(nullptr, at, view);
  };
  // The platform has no cascading menus: the "设置" row opens its submenu at the same place.
  bool settings_chosen = false;
  // The lambda writes to a local of this function. That holds because the menu is both sender and
  // context and is destroyed on return, which ends the connection. The signal must arrive before
  // open() returns, or the flag is read too early and the submenu does not follow.
  QObject::connect(menu.get(), &platform::Menu::itemChosen, menu.get(),
                   [&settings_chosen](platform::MenuItem* chosen) {
                     settings_chosen = chosen != nullptr && chosen->tag() == kSettingsRow;
                   });
  open(menu.get(), anchor, anchor_view);
  if (settings_chosen) {
    // The submenu is reached through the main menu, which therefore has to stay alive through this
    // second popup.
    if (QVMenu* submenu = MyMenuHelper::settingsSubmenu(menu.get())) open(submenu, anchor, anchor_view);
  }
}

// ---- Menu rows ---------------------------------------------------------------------------------

void QVMeetingWindowView2::toolBarItemRightMenuItemDidPressed(const platform::Notification& n) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  QVMeetingDelegate* delegate = QVMeetingDelegate::sharedInstance();
  const int64_t tag = QVLongLongValue(objectValue(n, "itemTag"));
  // Panels come to the front on a later pass, except the message notices, opened before return.
  auto later = [](void (QVMeetingDelegate::*show)(bool)) {
    // Captures only the member pointer and fetches the delegate when the call runs, so the layout
    // may be destroyed in between without harm.
    QVDispatchThreadHelp::callInMainThread([show] { (QVMeetingDelegate::sharedInstance()->*show)(false); });
  };
  switch (tag) {
    case 103: later(&QVMeetingDelegate::showCallPhoneWindowViewController); return;
    case 104: later(&QVMeetingDelegate::showMicphoneWindowViewController); return;
    case 202: later(&QVMeetingDelegate::showCameraWindowViewController); return;
    case 307: later(&QVMeetingDelegate::showSetNameWindowViewController); return;
    case 308: later(&QVMeetingDelegate::showNetworkWindowViewController); return;
    case 309: later(&QVMeetingDelegate::showAddressWindowViewController); return;
    case 417: later(&QVMeetingDelegate::showRoomHostWindowViewController); return;
    case 310: delegate->showMessageWindowViewController(false); return;
    case 105:
    case 106: {
      QVMeetingManager* manager = center->broadcastManager();
      if (manager == nullptr) return;
      // Row 105 asks for a muted speaker and row 106 for an audible one. The manager is called
      // only when its state differs, so choosing the row for the present state sends nothing.
      const bool mute = tag == 105;
      if (manager->isSpeakerMute() != mute) manager->muteSpeaker(mute);
      return;
    }
    case 203: switchCameraOn(); return;
    case 204: switchCameraOff(); return;
    case 302:
      // Status 0 starts a recording; any other status only shows or hides the strip. Without a
      // strip all three branches fail and the row does nothing.
      if (recorder_view_ && center->recordingStatus() == 0) {
        // "录制" starts the recording, as the strip's start button does, and shows the strip
        // for pausing and stopping; while a recording runs or pauses it shows or hides the strip.
        recorder_view_->recorderStateButtonDidPress(QVariant::fromValue<QObject*>(recorder_view_->startButton()));
        if (!recorder_view_->isShowRecorderView()) recorder_view_->showRecorderView();
      } else if (recorder_view_ && !recorder_view_->isShowRecorderView()) {
        recorder_view_->showRecorderView();
      } else if (recorder_view_) {
        recorder_view_->hideRecorderView();
      }
      return;
    case 303: {
      if (!center->checkIsInternetConnectionReachability()) return;
      // Flips the lock: a value of 0 asks for a locked room, any other value for an unlocked one.
      // The new state is not stored here.
      if (QVMeetingManager* manager = center->broadcastManager()) manager->setRoomLock(center->broadcastLocked() == 0);
      return;
    }
    case 304:
      if (QVAppDelegate* app = QVAppDelegate::shared()) app->showHelp();
      return;
    case 305:
      if (QVAppDelegate* app = QVAppDelegate::shared()) app->orderFrontStandardAboutPanel();
      return;
    default:
      // Device rows carry tags from fixed ranges of 17, both ends included, so 210 and 226 choose
      // a camera while 227 matches nothing and is ignored.
      if (tag >= 210 && tag <= 226) chooseCamera(objectValue(n, "representedObject"));
      if ((tag >= 110 && tag <= 126) || (tag >= 130 && tag <= 146)) {
        // The audio engine plays and records on the sound system's own devices and takes no
        // choice of its own: the choice is answered rather than dropped in silence.
        if (QVLeftToolBarView* bar = leftToolBarView()) warn(bar->toolAudio(), QString::fromUtf8(MyMenuHelper::kSystemSoundDevicesText));
      }
      return;
  }
}

// ---- Sharing -----------------------------------------------------------------------------------

void QVMeetingWindowView2::startShareCapture(QVLeftToolBarItemView* share, const std::function<bool(uint32_t)>& start,
                                             bool window) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  // Checked in this order; the first refusal ends the operation.
  if (!center->isMyUserRoleLecturer()) {
    warn(share, QStringLiteral("需要主讲人权限，本次操作取消"));
    return;
  }
  // Tested here as well as behind the share chooser, because sharing the whole desktop and sharing
  // a window picked from the application chooser both arrive without that earlier test.
  if (refusedWithoutSession(leftToolBarView(), share, center->moduleInitASStream(), kNoDesktopSession)) return;
  if (!QVShareActionHooks::installed().isCanSetDocSelectorByDesktopShareStart()) {
    warn(share, QStringLiteral("检查到有共享在运行，请检查关闭后重试"));
    return;
  }
  if (QVMeetingServices::desktopEngine().isBegin()) {
    warn(share, QStringLiteral("共享已经开始，请先停止后再操作"));
    return;
  }
  // On Wayland the portal's dialog picks what is shared first; closing it ends the share
  // unannounced, as closing the chooser does.
  QPointer<QVMeetingWindowView2> self(this);
  // The portal may answer long after this function has returned, so the item is guarded as well as
  // the layout. A vanished item costs only the message, not the share.
  QPointer<QVLeftToolBarItemView> item(share);
  // True means the answer comes later through the callback; false means it never will, and the
  // capture begins at once below. The lambda copies start, because the caller's function object
  // may no longer exist when the answer comes.
  const bool asked = QVShareActionHooks::installed().pickThroughPortal(
      window, [self, item, start](const QVShareActionHooks::PortalPick& pick) {
        // With the layout gone nobody can begin the capture, so what the portal opened has to be
        // released here.
        if (self.isNull()) {
          QVShareActionHooks::installed().dropPortalPick();
          return;
        }
        using Outcome = QVShareActionHooks::PortalPick::Outcome;
        if (pick.outcome == Outcome::kCancelled) return;
        if (pick.outcome == Outcome::kFailed) {
          if (!item.isNull()) {
            item->showDismissPopoverErrorsMessage(QStringLiteral("共享操作失败，请检查并稍后重试（%1）").arg(pick.reason), kArrowItem);
          }
          return;
        }
        // The last argument records that a portal pick is held, so a capture that fails to start
        // releases it.
        self->beginShareCapture(item.data(), start, pick.windowNumber, true);
      });
  // There is no picked number on this path, so 0 is passed. The starts for the whole desktop and
  // for a window from the application chooser ignore it.
  if (!asked) beginShareCapture(share, start, 0, false);
}

void QVMeetingWindowView2::beginShareCapture(QVLeftToolBarItemView* share, const std::function<bool(uint32_t)>& start,
                                             uint32_t picked, bool viaPortal) {
  // The capture starts before any window is touched, so a failure leaves the meeting window where
  // it was, with the message at the share item.
  if (!start(picked)) {
    if (viaPortal) QVShareActionHooks::installed().dropPortalPick();
    if (share != nullptr) share->showDismissPopoverErrorsMessage(QStringLiteral("共享操作失败，请检查并稍后重试"), kArrowItem);
    return;
  }
  // The meeting window makes way for what is shared; the share-control window stays.
  QVMeetingDelegate* delegate = QVMeetingDelegate::sharedInstance();
  // A missing controller or window is skipped; the share is already running by now, so the control
  // window is shown in any case.
  if (platform::WindowController* meeting = delegate->meetingWindowController()) {
    if (platform::Window* window = meeting->window()) window->miniaturize();
  }
  delegate->showASStreamWindowViewController(false);
}

void QVMeetingWindowView2::toolBarItemShareButtonDidPressed(int64_t kind) {
  QVLeftToolBarView* bar = leftToolBarView();
  // Null without a tool bar. The checks below still refuse then, just without a message.
  QVLeftToolBarItemView* share = bar != nullptr ? bar->toolShare() : nullptr;
  QVShareActionHooks& actions = QVShareActionHooks::installed();
  const QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  // The kind is the share chooser's selectTag. A value with no case here starts nothing.
  switch (kind) {
    case 1:
      if (refusedWithoutSession(bar, share, center->moduleInitDocument(), "本次会议没有文档会话，无法共享文档")) break;
      // Both selections start in a fixed folder under the home directory and allow several files:
      // a home of /home/user gives /home/user/Documents here and /home/user/Movies for media.
      actions.docOpenRemoteFile(QDir::homePath() + QStringLiteral("/Documents"), true);
      break;
    case 2:
      if (refusedWithoutSession(bar, share, center->moduleInitDocument(), "本次会议没有文档会话，无法新建白板")) break;
      actions.docNewWhiteboard();
      break;
    case 4:
      if (refusedWithoutSession(bar, share, center->moduleInitMedia(), "本次会议没有媒体文件会话，无法共享媒体文件")) break;
      actions.lodOpenRemoteFile(QDir::homePath() + QStringLiteral("/Movies"), true);
      break;
    case 5:
      if (refusedWithoutSession(bar, share, center->moduleInitASStream(), kNoDesktopSession)) break;
      // Tested before the chooser opens, so nobody picks a window for a share that cannot start.
      // startShareCapture() tests again, since the pick arrives later in its own notification and
      // another share may have begun meanwhile.
      if (QVMeetingServices::desktopEngine().isBegin()) {
        warn(share, QStringLiteral("共享已经开始，请先停止后再操作"));
        break;
      }
      if (actions.sharesThroughPortal()) {
        // Wayland: no program may list or picture the others' windows; the portal's own dialog
        // stands for the thumbnail chooser.
        startShareCapture(share, [](uint32_t picked) {
          // Runs after the dialog has closed, so the hooks are asked for again instead of being
          // captured. The number is the one the portal's pick delivered.
          return QVShareActionHooks::installed().startCaptureASStreamWithWindow(picked);
        }, true);
        break;
      }
      QVMeetingDelegate::sharedInstance()->showShareAppWindowViewController(false);
      break;
    case 3:
      // The whole desktop needs no window number, so the argument is ignored; the closing false
      // asks the portal for a screen instead of a window.
      startShareCapture(share, [](uint32_t) { return QVShareActionHooks::installed().startCaptureASStreamDesktop(); }, false);
      break;
    default: break;
  }
}

void QVMeetingWindowView2::toolBarItemShareApplicationDidPressed(const platform::Notification& n) {
  const int64_t window_number = QVIntegerValue(objectValue(n, "windowNumber"));
  // The chooser posts only for a chosen window; anything else is not ours to share.
  if (window_number <= 0 || window_number > UINT32_MAX) {
    platform::log(QStringLiteral("shared window number is missing"));
    return;
  }
  QVLeftToolBarView* bar = leftToolBarView();
  // The number was chosen in the application chooser, so the lambda carries it and ignores its own
  // argument. The range test above makes the cast exact: 4294967295 still passes, 4294967296 was
  // refused.
  startShareCapture(bar != nullptr ? bar->toolShare() : nullptr, [window_number](uint32_t) {
    return QVShareActionHooks::installed().startCaptureASStreamWithWindow(static_cast<uint32_t>(window_number));
  }, false);
}

// ---- Meeting reactions -------------------------------------------------------------------------

void QVMeetingWindowView2::roleOrganizerDidChange(const platform::Notification& n) {
  const int64_t me = QVMeetingCenter::sharedInstance()->myUserID();
  // Gaining and losing the role lead to the same update, which reads the present role from the
  // center. The center therefore has to hold the new role before the notification is posted.
  if (QVLongLongValue(objectValue(n, "newRoleOrganizer")) == me) updateRecorderViewShowOrHide();
  if (QVLongLongValue(objectValue(n, "oldRoleOrganizer")) == me) updateRecorderViewShowOrHide();
}

void QVMeetingWindowView2::roomDidSetRoleOrganizer(const platform::Notification& n) { roleOrganizerDidChange(n); }
void QVMeetingWindowView2::roomDidCancelRoleOrganizer(const platform::Notification& n) { roleOrganizerDidChange(n); }

void QVMeetingWindowView2::updateRecorderViewShowOrHide() {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  QVMeetingRecorderView* strip = recorder_view_.data();
  if (center->isMyUserRoleOrganizer()) {
    // A host keeps the strip as it is until a recording runs or pauses.
    if (center->recordingStatus() != 0 && strip != nullptr && !strip->isShowRecorderView()) strip->showRecorderView();
  } else if (strip != nullptr && strip->isShowRecorderView()) {
    // A user who is not the host loses the strip whatever the recording status; the status matters
    // only in the host's branch.
    strip->hideRecorderView();
  }
}

void QVMeetingWindowView2::showRightContainerVideoView(const platform::Notification&) {
  // A repeated request ends here without a new layout pass. The flag changes before
  // layoutAllSubviews() so that the pass works with the new value.
  if (!is_hide_video_container_) return;
  is_hide_video_container_ = false;
  layoutAllSubviews();
}

void QVMeetingWindowView2::hideRightContainerVideoView(const platform::Notification&) {
  // Mirrors the show handler: only a change from shown to hidden lays the window out again.
  if (is_hide_video_container_) return;
  is_hide_video_container_ = true;
  layoutAllSubviews();
}

void QVMeetingWindowView2::chatViewDidReceiveChatMessageInfo(const platform::Notification& n) {
  // 1 stands for a public message and 0 for a private one. A larger value still marks the item but
  // brings neither preview nor flash.
  const auto is_public = static_cast<uint8_t>(QVLongLongValue(objectValue(n, "isPublic")));
  // A value of another type gives a null pointer. That still counts as a received message, so the
  // item is marked, and a presenter has to accept a null message.
  const YWChatMessageInfoPtr message = objectValue(n, "messageInfo").value<YWChatMessageInfoPtr>();
  QVLeftToolBarView* bar = leftToolBarView();
  QVLeftToolBarItemView* chat = bar != nullptr ? bar->toolChatInfo() : nullptr;
  if (chat == nullptr) return;
  // The open chat window shows the message itself.
  platform::WindowController* chat_window = QVMeetingDelegate::sharedInstance()->chatWindowController();
  if (chat_window != nullptr && chat_window->window() != nullptr && chat_window->window()->isVisible()) return;
  // The user's own messages must not mark the item as having something new.
  if (message != nullptr && message->messageType == YWChatMessageInfo::kMine) return;
  // Only the first message after a reset changes the picture; further ones find state 1 and skip
  // the update until a press on the item clears it.
  if (chat->itemState() != 1) {
    chat->setItemState(1);
    chat->updateToolBarItemResourceByTagOrStateChange();
  }
  MyFlashLightView* light = chat->flashlightView();
  // Comes after the marking, so a message that arrives while the light's timer exists still shows
  // at the item but adds no preview and no second flash.
  if (is_public > 1 || (light != nullptr && light->lightTestTimer() != nullptr)) return;
  const char* key = is_public == 1 ? "save.msg.notif.chat.public" : "save.msg.notif.chat.private";
  // The setting for the message's kind decides between the two notices: any value but 0 asks for
  // the preview, 0 for the flash. A missing presenter does not fall back to the flash.
  if (QVIntegerValue(QVMeetingCenter::sharedInstance()->userDefaults(QString::fromLatin1(key))) != 0) {
    if (chatPreviewPresenter()) {
      chatPreviewPresenter()(chat, message, kArrowItem);
    } else {
      platform::log(QStringLiteral("chat preview is not available"));
    }
  } else if (light != nullptr) {
    // The components run from 0 to 1, and the divisor has to be 255.0: 121 / 255.0 is about 0.475,
    // whereas whole-number division would give 0.
    light->setStrokeLight(platform::Color::colorWithDeviceRed(121 / 255.0, 147 / 255.0, 231 / 255.0, 239 / 255.0));
  }
}
