// The drop-down menus as rows by role and state: audio (from the fake engine's devices), video (from a fake camera list and the
// saved camera choice), "more" with its settings submenu, and the attendee menu, plus the
// widening of titles and the posted choice.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include "app/platform/appkit/menu.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/meeting/state/qv_user_session.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/toolbar/my_menu_helper.h"
#include "app/toolbar/toolbar_notifications.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/controls/menus.h"

namespace meeting_test {
namespace {

// The local user's id. meAs joins with it and update sends later records under the same id, so
// role changes reach the user who joined. It has to stay apart from 9, the other attendee, and 42,
// the id that has no session.
constexpr int64_t kMe = 5;

// "-" for a separator, "[tag title]" for a title row, "tag title" for a choice row, with " on"
// when checked and " off" when disabled.
QStringList rows(const platform::Menu* menu) {
  QStringList out;
  for (platform::MenuItem* item : menu->itemArray()) {
    if (item->isSeparatorItem()) {
      out << QStringLiteral("-");
      continue;
    }
    // A content view that is not a MyMenuTitleView leaves the title empty, so such a row with tag
    // 0 reads "[0 ]", as the attendee menu's first row does.
    if (auto* view = dynamic_cast<QVMenuItem*>(item); view != nullptr && view->contentView() != nullptr) {
      auto* title = qobject_cast<MyMenuTitleView*>(view->contentView());
      out << QStringLiteral("[%1 %2]").arg(item->tag()).arg(title ? title->labelTitle()->text() : QString());
      continue;
    }
    // Titles carry padding spaces, which the inner trim removes. The outer trim removes the space
    // that "%1 %2" leaves after the tag when the title is blank: tag 213 with the title "  "
    // becomes "213".
    QString line = QStringLiteral("%1 %2").arg(item->tag()).arg(item->title().trimmed()).trimmed();
    if (item->state() == 1) line += QStringLiteral(" on");
    if (!item->isEnabled()) line += QStringLiteral(" off");
    out << line;
  }
  return out;
}

MyMenuHelper* helper() { return MyMenuHelper::sharedInstance(); }

class Menus : public MeetingTest {
 protected:
  // Joins first and then lets the user's own record arrive, since the role comes with the record
  // and not with the join.
  void meAs(int64_t role) {
    joinAs(kMe);
    arrive(user(kMe, QStringLiteral("Me"), role));
  }
  // The saved camera choice lives in the shared standard defaults, so it would carry over into the
  // next test if it were not cleared here.
  void TearDown() override {
    save(QString(), 0, 0);
    services.cameras.clear();
    MeetingTest::TearDown();
  }
  // Sends a changed record for the local user through the coordinator. The drain lets queued work
  // finish before a test builds a menu from the new role.
  void update(int64_t role) {
    coordinator()->didUpdateUserInfo(manager(), user(kMe, QStringLiteral("Me"), role), 1);
    drain();
  }
  // A null name is stored as a null QVariant, while the sizes are stored as text, so 0 becomes
  // "0".
  static void save(const QString& name, int width, int height) {
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setObject(name.isNull() ? QVariant() : QVariant(name), QStringLiteral("save.video.uniqueName"));
    defaults.setObject(QString::number(width), QStringLiteral("save.video.width"));
    defaults.setObject(QString::number(height), QStringLiteral("save.video.height"));
  }
  // A null name leaves localizedName out of the record altogether. The menu then shows the unique
  // name, as in "212 cam-b".
  static QVariantMap camera(const QString& unique, const QString& name) {
    QVariantMap record{{QStringLiteral("uniqueName"), unique}};
    if (!name.isNull()) record.insert(QStringLiteral("localizedName"), name);
    return record;
  }
};

TEST_F(Menus, AudioMenuListsTheEnginesDevicesWithTheOneInUseChecked) {
  engine.microphones = {{"Desk", "mic-desk", false}, {"USB headset", "mic-usb", true}};
  engine.speakers = {{"", "spk-hdmi", true}};
  std::unique_ptr<QVMenu> menu = helper()->menuAudioInfoWithUserRole(8);
  // Device tags count up from a base for each kind: microphones from 131, so the second is 132,
  // and speakers from 111. The check mark follows the third field of the engine's device record.
  EXPECT_EQ(rows(menu.get()), QStringList({"[102 麦克风]", "131 Desk", "132 USB headset on", "-", "[101 扬声器]",
                                           "111 spk-hdmi on", "-", "103 呼叫我的电话", "104 音频设置 off"}));
  // Indexes count title rows and separators too: 0 is the microphone title, 1 and 2 the
  // microphones, 3 the separator, 4 the speaker title and 5 the speaker.
  EXPECT_EQ(menu->itemAtIndex(2)->representedObject(), QVariant(QStringLiteral("mic-usb")));
  EXPECT_EQ(menu->itemAtIndex(5)->representedObject(), QVariant(QStringLiteral("spk-hdmi")));

  // More devices than the meeting window's tag range: the rows stop at its end.
  engine.microphones.assign(20, {"Mic", "mic", false});
  const QStringList many = rows(helper()->menuAudioInfoWithUserRole(8).get());
  // Row 0 is the title, so row 16 holds the sixteenth microphone, with tag 131 + 15 = 146. The
  // other four of the twenty get no row, and the separator follows at once.
  EXPECT_EQ(many[16], QStringLiteral("146 Mic"));
  EXPECT_EQ(many[17], QStringLiteral("-"));
}

TEST_F(Menus, AudioMenuWithoutDevicesSaysSoAndFollowsTheTelephoneLine) {
  // The placeholder rows are disabled and take the tag just below the first device of their kind,
  // 130 and 110, so they can't be mistaken for a device.
  const QStringList none({"[102 麦克风]", "130 未找到麦克风 off", "-", "[101 扬声器]", "110 未找到扬声器 off", "-",
                          "103 呼叫我的电话", "104 音频设置 off"});
  EXPECT_EQ(rows(helper()->menuAudioInfoWithUserRole(8).get()), none);
  // This copy is a local whose address gets bound, so the regular entry has to be bound again
  // before the test ends.
  EngineEntry without_list = fake_engine::FakeEngine::entry();  // a library that lacks the list
  without_list.list_audio_devices = nullptr;
  bindEngineEntry(&without_list);
  EXPECT_EQ(rows(helper()->menuAudioInfoWithUserRole(8).get()), none);
  bindEngineEntry(&fake_engine::FakeEngine::entry());
  // An active telephone line changes the title of row 103 but not its tag. Row 6 is that row
  // because each device section without devices takes three rows.
  center()->setMyTelphoneIsActivate(true);
  EXPECT_EQ(rows(helper()->menuAudioInfoWithUserRole(8).get())[6], QStringLiteral("103 挂断我的电话"));
  center()->setMyTelphoneIsActivate(false);
}

TEST_F(Menus, VideoMenuListsTheCamerasWithTheSavedOneChecked) {
  services.cameras.clear();
  save(QString(), 0, 0);
  EXPECT_EQ(rows(helper()->menuVideoInfoWithUserRole(8).get()),
            QStringList({"[201 摄像头]", "200 未找到摄像头 off", "-", "203 启用摄像头", "-", "202 视频设置"}));
  // The third entry is a string instead of a map. It still takes a place and a tag, 211 + 2 = 213,
  // so the rows keep step with the camera list.
  services.cameras = {camera(QStringLiteral("cam-a"), QStringLiteral("Front")),
                      camera(QStringLiteral("cam-b"), QString()), QStringLiteral("not a record")};
  // With a saved name and two sizes above zero, the matching camera is checked and row 203, which
  // enables the camera, gives way to 204, which disables it.
  save(QStringLiteral("cam-b"), 640, 480);
  std::unique_ptr<QVMenu> menu = helper()->menuVideoInfoWithUserRole(8);
  EXPECT_EQ(rows(menu.get()), QStringList({"[201 摄像头]", "211 Front", "212 cam-b on", "213", "-", "204 停用摄像头", "-",
                                           "202 视频设置"}));
  // A camera row carries the whole record, unlike the audio rows, which carry just the device id.
  EXPECT_EQ(menu->itemAtIndex(2)->representedObject().toMap().value(QStringLiteral("uniqueName")).toString(),
            QStringLiteral("cam-b"));
  // Read from the item itself, because rows() trims the blank title away.
  EXPECT_EQ(menu->itemAtIndex(3)->title(), QStringLiteral("  "));  // no name
  save(QStringLiteral("cam-b"), 640, 0);  // no saved size: nothing checked, the camera may be turned on
  EXPECT_EQ(rows(helper()->menuVideoInfoWithUserRole(8).get()),
            QStringList({"[201 摄像头]", "211 Front", "212 cam-b", "213", "-", "203 启用摄像头", "-", "202 视频设置"}));
}

// The greyed "音频设置" row, in the audio menu and in the settings submenu, says by its tip where
// devices are chosen instead.
TEST_F(Menus, TheGreyedAudioSettingsRowSaysWhereDevicesAreChosen) {
  meAs(8);
  std::unique_ptr<QVMenu> audio = helper()->menuAudioInfoWithUserRole(8);
  std::unique_ptr<QVMenu> more = helper()->menuMoresInfoWithUserRole(0);
  // The list holds raw pointers, one of them to a submenu reached through the "more" menu, so both
  // owning pointers have to outlive the loop.
  for (const platform::Menu* menu : std::initializer_list<const platform::Menu*>{audio.get(), MyMenuHelper::settingsSubmenu(more.get())}) {
    ASSERT_NE(menu, nullptr);
    // QMenu does not show the tips of its actions by default. Without this setting the tip checked
    // below would exist but never appear.
    EXPECT_TRUE(menu->qMenu()->toolTipsVisible());
    platform::MenuItem* row = nullptr;
    for (platform::MenuItem* item : menu->itemArray())
      if (item->tag() == 104) row = item;
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->isEnabled());
    EXPECT_EQ(row->qAction()->toolTip(), QString::fromUtf8(MyMenuHelper::kSystemSoundDevicesText));
  }
}

TEST_F(Menus, MoreMenuDependsOnTheHostRoleRecordingAndLock) {
  meAs(8);
  // The argument stays 0 throughout this test, so the rows differ by the local user's own role: 8
  // gets row 417, and role 1 gets 302 and 303 in its place.
  std::unique_ptr<QVMenu> menu = helper()->menuMoresInfoWithUserRole(0);
  EXPECT_EQ(rows(menu.get()), QStringList({"417 获取主持人身份", "-", "306 设置", "310 消息通知", "304 帮助", "-", "305 关于"}));
  ASSERT_NE(MyMenuHelper::settingsSubmenu(menu.get()), nullptr);
  EXPECT_EQ(rows(MyMenuHelper::settingsSubmenu(menu.get())),
            QStringList({"307 修改姓名", "-", "104 音频设置 off", "202 视频设置", "-", "308 优选网络", "-"}));
  update(1);
  EXPECT_EQ(rows(helper()->menuMoresInfoWithUserRole(0).get()),
            QStringList({"302 录制", "303 锁定", "-", "306 设置", "310 消息通知", "304 帮助", "-", "305 关于"}));
  // Recording and lock change the titles while tags 302 and 303 stay, so code that handles a
  // choice can't tell from the tag whether it turns the state on or off.
  center()->setRecordingStatus(1);
  center()->setBroadcastLocked(1);
  EXPECT_EQ(rows(helper()->menuMoresInfoWithUserRole(0).get()).mid(0, 2), QStringList({"302 录制中", "303 解除锁定"}));
  center()->setRecordingStatus(0);
  center()->setBroadcastLocked(0);
}

TEST_F(Menus, AttendeeMenuByRoleAndState) {
  meAs(8);
  arrive(user(9, QStringLiteral("Other"), 8));
  // There are two kinds of nothing to offer: a null menu for id 0 or an id without a session, and
  // a menu with just its first row when the local user is not host. Callers have to handle both.
  EXPECT_EQ(helper()->menuMoresUserWithUserRole(8, 0), nullptr);
  EXPECT_EQ(helper()->menuMoresUserWithUserRole(8, 42), nullptr);  // no session
  EXPECT_EQ(rows(helper()->menuMoresUserWithUserRole(8, 9).get()), QStringList({"[0 ]"}));  // not host

  update(1);
  std::unique_ptr<QVMenu> menu = helper()->menuMoresUserWithUserRole(8, 9);
  const QStringList host_view = rows(menu.get());
  EXPECT_EQ(host_view.first(), QStringLiteral("[0 ]"));
  EXPECT_TRUE(host_view.contains(QStringLiteral("401 置顶")));
  EXPECT_TRUE(host_view.contains(QStringLiteral("405 设为主讲人")));
  EXPECT_EQ(host_view.last(), QStringLiteral("407 请出"));
  // The choice carries the attendee's id as text, which tells the receiver whom it concerns.
  EXPECT_EQ(menu->itemAtIndex(1)->representedObject(), QVariant(QStringLiteral("9")));

  // One record changes three rows: order 2 turns 401 into 402, the raised hand brings 403, and
  // role 3 takes 416 away.
  auto pinned = user(9, QStringLiteral("Other"), 3, kHandUp);
  pinned->order = 2;
  coordinator()->didUpdateUserInfo(manager(), pinned, 1);
  drain();
  const QStringList pinned_view = rows(helper()->menuMoresUserWithUserRole(3, 9).get());
  EXPECT_TRUE(pinned_view.contains(QStringLiteral("402 取消置顶")));
  EXPECT_TRUE(pinned_view.contains(QStringLiteral("403 取消举手")));
  EXPECT_FALSE(pinned_view.contains(QStringLiteral("416 转移主持人身份")));  // already host

  const QStringList own = rows(helper()->menuMoresUserWithUserRole(1, kMe).get());
  EXPECT_FALSE(own.contains(QStringLiteral("401 置顶")));
  EXPECT_FALSE(own.contains(QStringLiteral("407 请出")));
  update(3);  // host and presenter: no menu for oneself
  EXPECT_EQ(helper()->menuMoresUserWithUserRole(3, kMe), nullptr);
}

TEST_F(Menus, TitlesAreWidenedOnlyWhenNarrow) {
  // These two spaces are the blank title that the camera row without a name shows.
  EXPECT_EQ(MyMenuHelper::testWidthString(QString()), QStringLiteral("  "));
  EXPECT_EQ(MyMenuHelper::testWidthString(QString(QLatin1String(""))), QString(QLatin1String("")));
  // The padding is plain spaces on the right, eleven for this short title, so a title read back
  // from an item has to be trimmed before it is compared.
  EXPECT_EQ(MyMenuHelper::testWidthString(QStringLiteral("关于")), QStringLiteral("关于") + QString(11, QLatin1Char(' ')));
  const QString wide = QStringLiteral("A title that is far wider than eighty points");
  EXPECT_EQ(MyMenuHelper::testWidthString(wide), wide);
}

TEST_F(Menus, AChoiceIsPostedOnALaterPass) {
  engine.microphones = {{"Desk", "mic-desk", true}};
  std::unique_ptr<QVMenu> menu = helper()->menuAudioInfoWithUserRole(8);
  platform::MenuItem* microphone = menu->itemAtIndex(1);
  // The item travels as a bare pointer inside the variant, so it has to be alive during this call.
  helper()->menuItemCommonSelector(QVariant::fromValue<void*>(microphone));
  const QString name = QString::fromLatin1(QVToolBarNotif::leftToolBarItem_rightMenuItemDidPressed_);
  EXPECT_TRUE(notifications.of(name).isEmpty());
  // From here on the microphone pointer dangles. The post can succeed because tag, state and
  // represented object no longer depend on the item.
  menu.reset();  // the menu may close before the post
  drain();
  ASSERT_EQ(notifications.of(name).size(), 1);
  EXPECT_TRUE(notifications.of(name)[0].contains(QStringLiteral("itemState=1, itemTag=131")));
  EXPECT_TRUE(notifications.of(name)[0].contains(QStringLiteral("representedObject=mic-desk")));

  helper()->moresMenuItemCommonSelector(QVariant());  // nothing chosen: nothing posted
  drain();
  EXPECT_TRUE(notifications.of(QStringLiteral("contactViewCell_moreMenuItemDidPressed:")).isEmpty());
}

}  // namespace
}  // namespace meeting_test
