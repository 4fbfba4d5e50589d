/*
 * Turns the current meeting state into menus and turns a chosen row back into a notification. The
 * menu builders assemble rows through shared helpers, which give each row a tag, this singleton as
 * target and the name of an action. A choice arrives at one of two selectors, and both pass it to
 * post, which copies the tag, state and represented object into a map and queues the notification.
 * Titles change with state and padding, so the tags and represented objects are what identify a
 * choice to its receivers.
 */
#include "app/toolbar/my_menu_helper.h"

#include <algorithm>
#include <mutex>

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include "app/bridge/yw_audio_devices.h"
#include "app/platform/appkit/menu.h"
#include "app/platform/drawing/font.h"
#include "app/meeting/state/meeting_services.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/qv_user_session.h"
#include "app/records/qv_recording_status.h"
#include "app/toolbar/toolbar_notifications.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/controls/menus.h"
#include "app/viewkit/resources/contorl_utility.h"

namespace {

constexpr double kMinimumWidth = 140;
constexpr double kNarrowTitle = 80;
// Rows refer to their action by name, so these two strings must stay equal to the names of the
// invokable methods; the compiler does not check it.
constexpr char kCommon[] = "menuItemCommonSelector";
constexpr char kMores[] = "moresMenuItemCommonSelector";
constexpr char kContactPressed[] = "contactViewCell_moreMenuItemDidPressed:";
// The "more" menu stores its settings submenu under this dynamic property, and settingsSubmenu
// reads it back by the same name.
constexpr char kSubmenuProperty[] = "settingsSubmenu";
constexpr qsizetype kAudioDeviceRows = 16;

std::unique_ptr<QVMenu> newMenu() {
  auto menu = std::make_unique<QVMenu>();
  menu->setMinimumWidth(kMinimumWidth);
  // A greyed row tells by its tip why it cannot be chosen.
  menu->qMenu()->setToolTipsVisible(true);
  return menu;
}

bool nonZero(const QVariant& value) { return QVIntegerValue(value) != 0; }

}  // namespace

// The instance is never deleted, so the rows' target pointer stays valid for the life of the
// process.
MyMenuHelper* MyMenuHelper::sharedInstance() {
  static MyMenuHelper* instance = nullptr;
  static std::once_flag once;
  std::call_once(once, [] { instance = new MyMenuHelper(); });
  return instance;
}

// Null and empty titles differ: null becomes two spaces, while an empty title comes back empty and
// unpadded. The width is measured in the 13-point system font before padding, and the colour has
// no bearing on it.
QString MyMenuHelper::testWidthString(const QString& text) {
  QString title = text.isNull() ? QStringLiteral("  ") : text;
  const platform::Color grey = platform::Color::colorWithDeviceRed(0.4, 0.4, 0.4, 1);
  const platform::TextAttributes attributes =
      NSContorlUtility::attributeStringInfo(grey, platform::Font::systemFontOfSize(13));
  const double width = platform::AttributedString(title, attributes).size().width();
  if (!text.isEmpty() && width <= kNarrowTitle) {
    // The loop includes both 0 and 10, which makes eleven spaces.
    for (int i = 0; i <= 10; ++i) title += QLatin1Char(' ');
  }
  return title;
}

void MyMenuHelper::addTitleRow(QVMenu* menu, qint64 tag, const QString& title) {
  auto* view = platform::make<MyMenuTitleView>(platform::Rect(0, 0, 120, 22));
  view->labelTitle()->setText(title.isNull() ? QString(QLatin1String("")) : title);
  std::unique_ptr<QVMenuItem> item = QVMenuItem::initWithView(view);
  item->setTag(tag);
  item->setTarget(this);
  menu->addItem(std::move(item));
}

// The menu owns the new item. The returned pointer lets the caller set state, tip or represented
// object, and is good only while the menu lives. Rows that get disabled pass an empty action.
platform::MenuItem* MyMenuHelper::addChoiceRow(QVMenu* menu, qint64 tag, const QString& title, const char* action) {
  auto item = std::make_unique<QVMenuItem>(testWidthString(title), QByteArray(action), QString());
  item->setTag(tag);
  item->setTarget(this);
  item->setAction(QByteArray(action));
  return menu->addItem(std::move(item));
}

void MyMenuHelper::addGreyedAudioSettingsRow(QVMenu* menu) {
  platform::MenuItem* settings = addChoiceRow(menu, 104, QStringLiteral("音频设置"), "");
  settings->setEnabled(false);
  // Qt menus show no action tips by default; this one appears because newMenu turns them on.
  settings->qAction()->setToolTip(QString::fromUtf8(kSystemSoundDevicesText));
}

// With microphones starting at 131, the row for an empty list gets tag 130; with speakers starting
// at 111, it gets 110.
void MyMenuHelper::addAudioDeviceRows(QVMenu* menu, qint64 first_tag, const QList<YWAudioDevice>& devices,
                                      const QString& none) {
  if (devices.isEmpty()) {
    // The tag just before the first device's, in the range the meeting window leaves alone.
    addChoiceRow(menu, first_tag - 1, none, "")->setEnabled(false);
    return;
  }
  // The meeting window's range for a kind ends 15 tags after its first device.
  const qsizetype shown = std::min<qsizetype>(devices.size(), kAudioDeviceRows);
  for (qsizetype i = 0; i < shown; ++i) {
    const YWAudioDevice& device = devices[i];
    platform::MenuItem* row =
        addChoiceRow(menu, first_tag + i, device.name.isEmpty() ? device.uniqueId : device.name, kCommon);
    // The device is identified by its id, since the title may be padded and two devices may share
    // a name.
    row->setRepresentedObject(device.uniqueId);
    if (device.current) row->setState(1);
  }
}

std::unique_ptr<QVMenu> MyMenuHelper::menuAudioInfoWithUserRole(int64_t) {
  std::unique_ptr<QVMenu> menu = newMenu();
  addTitleRow(menu.get(), 102, QStringLiteral("麦克风"));
  addAudioDeviceRows(menu.get(), 131, YWAudioDevices::microphones(), QStringLiteral("未找到麦克风"));
  menu->addItem(platform::MenuItem::separatorItem());
  addTitleRow(menu.get(), 101, QStringLiteral("扬声器"));
  addAudioDeviceRows(menu.get(), 111, YWAudioDevices::speakers(), QStringLiteral("未找到扬声器"));
  menu->addItem(platform::MenuItem::separatorItem());
  // Tag 103 stands for both calling and hanging up, so the tag alone does not tell a receiver
  // which title was shown.
  addChoiceRow(menu.get(), 103,
               QVMeetingCenter::sharedInstance()->myTelphoneIsActivate() ? QStringLiteral("挂断我的电话")
                                                                         : QStringLiteral("呼叫我的电话"),
               kCommon);
  addGreyedAudioSettingsRow(menu.get());
  return menu;
}

std::unique_ptr<QVMenu> MyMenuHelper::menuVideoInfoWithUserRole(int64_t) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  std::unique_ptr<QVMenu> menu = newMenu();
  addTitleRow(menu.get(), 201, QStringLiteral("摄像头"));
  // A saved width and height that are both non-zero count as the camera being on. This decides
  // both the check mark and whether the row below offers to turn the camera off or on.
  const bool sized = nonZero(center->userDefaults(QStringLiteral("save.video.width"))) &&
                     nonZero(center->userDefaults(QStringLiteral("save.video.height")));
  const QString saved = center->userDefaults(QStringLiteral("save.video.uniqueName")).toString();
  int k = 0;
  for (const QVariant& camera : QVMeetingServices::cameraEngine().getCurrentCameraInfos()) {
    // The counter is raised before use, so the first camera has tag 211, and zero after the loop
    // means that there was none.
    ++k;
    // An entry that is not a map still gets a row, with a blank title and no check mark.
    const bool is_record = camera.typeId() == QMetaType::QVariantMap;
    const QVariantMap record = camera.toMap();
    QString name;
    if (is_record) {
      // The unique name stands in only when the "localizedName" key is missing, not when its value
      // is empty.
      name = record.contains(QStringLiteral("localizedName")) ? record.value(QStringLiteral("localizedName")).toString()
                                                              : record.value(QStringLiteral("uniqueName")).toString();
    }
    // An empty name is passed as null so that the row gets two spaces instead of an empty title.
    platform::MenuItem* row = addChoiceRow(menu.get(), 210 + k, name.isEmpty() ? QString() : name, kCommon);
    row->setRepresentedObject(camera);
    // The key must be present: a missing unique name reads as an empty string and would match an
    // empty saved name, checking the wrong row.
    if (is_record && sized && record.contains(QStringLiteral("uniqueName")) &&
        record.value(QStringLiteral("uniqueName")).toString() == saved)
      row->setState(1);
  }
  if (k == 0) {
    // No camera: the menu says so rather than showing an empty list.
    platform::MenuItem* none = addChoiceRow(menu.get(), 200, QStringLiteral("未找到摄像头"), "");
    none->setEnabled(false);
  }
  menu->addItem(platform::MenuItem::separatorItem());
  if (sized) {
    addChoiceRow(menu.get(), 204, QStringLiteral("停用摄像头"), kCommon);
  } else {
    addChoiceRow(menu.get(), 203, QStringLiteral("启用摄像头"), kCommon);
  }
  menu->addItem(platform::MenuItem::separatorItem());
  addChoiceRow(menu.get(), 202, QStringLiteral("视频设置"), kCommon);
  return menu;
}

std::unique_ptr<QVMenu> MyMenuHelper::menuMoresInfoWithUserRole(int64_t) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  // The role argument is ignored; the local user's role is read from the centre at this moment.
  const int64_t role = center->getUserRoleByID(center->myUserID());
  std::unique_ptr<QVMenu> menu = newMenu();
  if ((role & 1) != 0) {
    // Recording is one bit of the status, so it is masked out and other bits do not affect the
    // title. The tag is 302 in either state.
    const bool recording = (center->recordingStatus() & QVRecordingStatus::kBitRecording) != 0;
    addChoiceRow(menu.get(), 302, recording ? QStringLiteral("录制中") : QStringLiteral("录制"), kCommon);
    addChoiceRow(menu.get(), 303, center->broadcastLocked() != 0 ? QStringLiteral("解除锁定") : QStringLiteral("锁定"),
                 kCommon);
    menu->addItem(platform::MenuItem::separatorItem());
  }
  // This asks the centre separately and does not reuse the role bit tested above, so the two
  // blocks are decided independently.
  if (!center->isMyUserRoleOrganizer()) {
    addChoiceRow(menu.get(), 417, QStringLiteral("获取主持人身份"), kCommon);
    menu->addItem(platform::MenuItem::separatorItem());
  }
  addChoiceRow(menu.get(), 306, QStringLiteral("设置"), kCommon);
  // Owned by the "more" menu; the platform's menus do not cascade.
  QVMenu* submenu = menuMoresSubsWithUserRole(role).release();
  submenu->setParent(menu.get());
  // The pointer is stored as QObject* because settingsSubmenu reads it as exactly that type before
  // casting.
  menu->setProperty(kSubmenuProperty, QVariant::fromValue<QObject*>(submenu));
  addChoiceRow(menu.get(), 310, QStringLiteral("消息通知"), kCommon);
  addChoiceRow(menu.get(), 304, QStringLiteral("帮助"), kCommon);
  menu->addItem(platform::MenuItem::separatorItem());
  addChoiceRow(menu.get(), 305, QStringLiteral("关于"), kCommon);
  return menu;
}

QVMenu* MyMenuHelper::settingsSubmenu(const platform::Menu* more_menu) {
  if (more_menu == nullptr) return nullptr;
  // A menu without the property yields a null pointer, which the cast passes through.
  return qobject_cast<QVMenu*>(more_menu->property(kSubmenuProperty).value<QObject*>());
}

std::unique_ptr<QVMenu> MyMenuHelper::menuMoresSubsWithUserRole(int64_t) {
  std::unique_ptr<QVMenu> menu = newMenu();
  addChoiceRow(menu.get(), 307, QStringLiteral("修改姓名"), kCommon);
  menu->addItem(platform::MenuItem::separatorItem());
  addGreyedAudioSettingsRow(menu.get());
  // Tag 202 is also that of the video menu's settings row, so a choice from either menu is
  // reported with the same tag.
  addChoiceRow(menu.get(), 202, QStringLiteral("视频设置"), kCommon);
  menu->addItem(platform::MenuItem::separatorItem());
  addChoiceRow(menu.get(), 308, QStringLiteral("优选网络"), kCommon);
  menu->addItem(platform::MenuItem::separatorItem());
  return menu;
}

// The role argument describes the attendee, while host and presenter below describe the local
// user. Every action row requires the local user to be host, so anyone else gets a menu holding
// just the blank heading row.
std::unique_ptr<QVMenu> MyMenuHelper::menuMoresUserWithUserRole(int64_t role, int64_t user_id) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (user_id == 0) return nullptr;
  const QVUserSessionPtr session = center->getUserSessionByID(user_id);
  if (!session) return nullptr;
  const bool host = center->isMyUserRoleOrganizer();
  const bool presenter = center->isMyUserRoleLecturer();
  const bool self = user_id == center->myUserID();
  if (host && presenter && self) return nullptr;

  std::unique_ptr<QVMenu> menu = newMenu();
  addTitleRow(menu.get(), 0, QString());
  const QString id = QVStringFromLongLong(user_id);
  // Each action row carries the attendee's id as a string, which post later sends as "itemUserID".
  auto row = [&](qint64 tag, const QString& title) {
    platform::MenuItem* item = addChoiceRow(menu.get(), tag, title, kMores);
    item->setState(0);
    item->setRepresentedObject(id);
  };
  const YWUserInfo* record = session->userInfo().get();
  if (host && !self) {
    // A positive order counts as pinned: order 3 offers tag 402, while order 0 or a missing record
    // offers 401.
    if (record != nullptr && record->order > 0) {
      row(402, QStringLiteral("取消置顶"));
    } else {
      row(401, QStringLiteral("置顶"));
    }
    menu->addItem(platform::MenuItem::separatorItem());
  }
  if (host && session->isCanSetRoleLecturer()) {
    // Bits 2 and 1 of the role are tested separately. With role 3 the presenter row, if allowed,
    // is the cancelling one (406), and the host transfer below is left out because bit 1 is set.
    if ((role & 2) != 0) {
      row(406, QStringLiteral("取消主讲人"));
    } else {
      row(405, QStringLiteral("设为主讲人"));
    }
    menu->addItem(platform::MenuItem::separatorItem());
  }
  if ((role & 1) == 0 && host && session->isCanSetRoleOrganizer()) {
    row(416, QStringLiteral("转移主持人身份"));
    menu->addItem(platform::MenuItem::separatorItem());
  }
  if (record != nullptr && record->isHandup() && host) {
    row(403, QStringLiteral("取消举手"));
    menu->addItem(platform::MenuItem::separatorItem());
  }
  // Earlier groups each end with their own separator, so this last row needs none before it.
  if (host && !self) row(407, QStringLiteral("请出"));
  return menu;
}

void MyMenuHelper::post(const char* name, const QVariant& chosen, const char* object_key) {
  auto* item = static_cast<platform::MenuItem*>(chosen.value<void*>());
  // A variant that does not hold a void* also reads as null here, and then nothing is posted.
  if (item == nullptr) return;
  // Read now: the menu, and the item with it, may be gone by the later pass.
  QVariantMap object;
  object.insert(QStringLiteral("itemView"), chosen);
  object.insert(QStringLiteral("itemSender"), chosen);
  object.insert(QStringLiteral("itemTag"), QVStringFromLongLong(item->tag()));
  object.insert(QStringLiteral("itemState"), QVStringFromLongLong(item->state()));
  const QVariant represented = item->representedObject();
  // Rows without a represented object leave the key out altogether, so receivers have to allow for
  // its absence.
  if (represented.isValid()) object.insert(QString::fromLatin1(object_key), represented);
  const QString notification = QString::fromLatin1(name);
  // The name and the map are captured by value because the closure runs after this function has
  // returned. The tag and state in the map are already strings, but the item pointers in it must
  // not be followed once the menu is gone.
  QVDispatchThreadHelp::callInMainThread([notification, object] {
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(notification, object, {}, false);
  });
}

void MyMenuHelper::menuItemCommonSelector(const QVariant& item) {
  // For device rows the represented object is the device id, and for camera rows the whole camera
  // entry.
  post(QVToolBarNotif::leftToolBarItem_rightMenuItemDidPressed_, item, "representedObject");
}

void MyMenuHelper::moresMenuItemCommonSelector(const QVariant& item) { post(kContactPressed, item, "itemUserID"); }
