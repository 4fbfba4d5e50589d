// MyMenuHelper: builds the tool bar's drop-down menus (audio, video, "more" with its settings
// submenu) and an attendee's action menu, afresh at each opening from the meeting state of that
// moment; the audio menu's microphones and speakers are the engine's (YWAudioDevices). It acts
// on no choice itself: a choice of a tool-bar menu posts "leftToolBarItem_rightMenuItemDidPressed:",
// one of the attendee menu "contactViewCell_moreMenuItemDidPressed:", each on a later pass of
// the main run loop.
//
// The caller owns every menu returned. The platform's menus have no cascading submenus: the
// "设置" row's submenu is owned by the "more" menu and read with settingsSubmenu. "itemView"
// and "itemSender" carry the chosen platform::MenuItem* as a void*, valid only while its menu
// lives. Main thread only.
#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QVariantMap>

#include <memory>

class QVMenu;
struct YWAudioDevice;

namespace platform {
class Menu;
class MenuItem;
}  // namespace platform

class MyMenuHelper : public QObject {
  Q_OBJECT
 public:
  static MyMenuHelper* sharedInstance();

  std::unique_ptr<QVMenu> menuAudioInfoWithUserRole(int64_t role);
  std::unique_ptr<QVMenu> menuVideoInfoWithUserRole(int64_t role);
  std::unique_ptr<QVMenu> menuMoresInfoWithUserRole(int64_t role);
  std::unique_ptr<QVMenu> menuMoresSubsWithUserRole(int64_t role);
  // Null for user 0, a user without a session, or the local user while host and presenter.
  std::unique_ptr<QVMenu> menuMoresUserWithUserRole(int64_t role, int64_t user_id);
  // The settings submenu a "more" menu carries on its "设置" row; null for other menus.
  static QVMenu* settingsSubmenu(const platform::Menu* more_menu);

  // The rows' actions; the argument holds the chosen platform::MenuItem* as a void*.
  Q_INVOKABLE void menuItemCommonSelector(const QVariant& item);
  Q_INVOKABLE void moresMenuItemCommonSelector(const QVariant& item);

  // The title, widened with eleven spaces when it measures at most 80 points; two spaces for nil.
  static QString testWidthString(const QString& text);

  // The engine takes no device choice: where the meeting's speaker and microphone are chosen.
  static constexpr char kSystemSoundDevicesText[] = "会议使用系统声音设置中的扬声器和麦克风，请在系统声音设置中切换设备";

  QVariantMap& menuItemInfos() { return menu_item_infos_; }

 private:
  MyMenuHelper() = default;
  void addTitleRow(QVMenu* menu, qint64 tag, const QString& title);
  platform::MenuItem* addChoiceRow(QVMenu* menu, qint64 tag, const QString& title, const char* action);
  // The greyed "音频设置" row, whose tip says where devices are chosen instead.
  void addGreyedAudioSettingsRow(QVMenu* menu);
  // One row per device from first_tag on, the one in use checked; a disabled none row when empty.
  void addAudioDeviceRows(QVMenu* menu, qint64 first_tag, const QList<YWAudioDevice>& devices, const QString& none);
  void post(const char* name, const QVariant& item, const char* object_key);

  QVariantMap menu_item_infos_;
};
