// One attendee row over the fake engine: its layout, what it shows for the participant's
// records, the privileges it records, the host's actions with the commands they send and the
// guards' messages, and the pending requests with their 8.0 s time-out.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/attendees/rows/qv_contact_view_cell.h"
#include "app/attendees/rows/qv_contact_view_cell_images.h"
#include "app/attendees/tests/attendee_fixture.h"
#include "app/platform/appkit/progress_indicator.h"
#include "app/platform/foundation/notification_center.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/views/state_button.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"

namespace meeting_test {
namespace {

using platform::Rect;
using Fixed = QVContactViewCellImages::Fixed;

constexpr int64_t kCellUser = 1;
constexpr int64_t kOther = 2;

class AttendeeRow : public AttendeeTest {
 protected:
  void SetUp() override {
    AttendeeTest::SetUp();
    joinAs(kCellUser);
    center()->setIsMeetingReach(true);
  }
  void TearDown() override {
    delete row;
    advance(4000, 100);  // messages end
    AttendeeTest::TearDown();
  }
  // The local user with `myRole` and another participant; the row shows `shown`.
  void meet(int64_t myRole, uint32_t otherStatus, int64_t shown = kOther) {
    arriveAs(kCellUser, QStringLiteral("Me"), myRole, kHasMic | kHasCamera);
    arriveAs(kOther, QStringLiteral("Ann"), 0, otherStatus);
    fake().users[kOther].llUserID = kOther;  // known to the engine (the eject asks)
    delete row;
    row = platform::make<QVContactViewCell>(Rect(0, 0, 300, 38));
    row->setUserID(shown);
    row->reloadCellContentViewUIState();
    fake().clearCalls();
  }
  QString message() const {
    QVDismissPopoverController* popover = row->popoverController();
    return popover != nullptr && popover->dismissView() != nullptr ? popover->dismissView()->text() : QString();
  }
  QVariantMap status(int64_t id) { return center()->getUserSessionByID(id)->statusInfo(); }
  std::vector<std::string> sent() { return commands({"RoomSetData", "RoomSetUserTopmost", "RoomGrantHost", "RoomHanddown",
                                                     "RoomEjectUser", "RoomOpenUserVideo", "RoomCloseUserVideo",
                                                     "RoomInvateUserVideo", "RoomOpenUserAudio", "RoomCloseUserAudio"}); }

  QPointer<QVContactViewCell> row;
};

TEST_F(AttendeeRow, LayoutOfA300WideRow) {
  meet(1, kHasMic | kHasCamera);
  EXPECT_EQ(QVContactViewCell::cellHeight(), 38.0);
  EXPECT_EQ(row->micphoneButton()->frame(), Rect(252, 5.5, 26, 26));
  EXPECT_EQ(row->telphoneButton()->frame(), Rect(252, 5.5, 26, 26));
  EXPECT_EQ(row->cameraButton()->frame(), Rect(208, 5.5, 26, 26));
  EXPECT_EQ(row->handUpButton()->frame(), Rect(164, 5.5, 26, 26));
  EXPECT_EQ(row->micphoneIndicator()->frame(), Rect(255, 8.5, 20, 20));
  EXPECT_EQ(row->labelSupperView()->frame().size.width, 198);  // no hand up
  EXPECT_EQ(row->userTypeIcon()->frame(), Rect(20, 5.5, 26, 26));
  EXPECT_TRUE(row->userInfoIcon()->isHidden());
  // The role label starts where the name label ends.
  const Rect name = row->userNameLabel()->frame();
  EXPECT_EQ(name.origin.x, 56);
  EXPECT_EQ(row->userRoleLabel()->frame().origin.x, 56 + name.size.width);
  updateAs(kOther, QStringLiteral("Ann"), 0, kHasMic | kHasCamera | kHandUp);
  row->reloadCellContentViewUIState();
  EXPECT_FALSE(row->handUpButton()->isHidden());
  EXPECT_EQ(row->labelSupperView()->frame().size.width, 154);
  // A name too long for the area: the role keeps its width at the area's end, the name is cut.
  updateAs(kOther, QString(60, QLatin1Char('W')), 1, kHasMic);
  row->reloadCellContentViewUIState();
  const Rect role = row->userRoleLabel()->frame();
  EXPECT_EQ(role.origin.x + role.size.width, 198);
  EXPECT_EQ(row->userNameLabel()->frame().origin.x + row->userNameLabel()->frame().size.width + 10, role.origin.x);
  // The cut name is there whole for the pointer; a name that fits needs none.
  EXPECT_EQ(row->userNameLabel()->toolTip(), QString(60, QLatin1Char('W')));
  updateAs(kOther, QStringLiteral("Ann"), 1, kHasMic);
  row->reloadCellContentViewUIState();
  EXPECT_TRUE(row->userNameLabel()->toolTip().isEmpty());
}

// The row's picture buttons carry tool tips naming what they act on.
TEST_F(AttendeeRow, PictureButtonsNameTheirDeviceInTheirTips) {
  meet(1, kHasMic | kHasCamera);
  EXPECT_EQ(row->handUpButton()->toolTip(), QStringLiteral("举手"));
  EXPECT_EQ(row->cameraButton()->toolTip(), QStringLiteral("视频"));
  EXPECT_EQ(row->micphoneButton()->toolTip(), QStringLiteral("音频"));
  EXPECT_EQ(row->telphoneButton()->toolTip(), QStringLiteral("电话"));
}

TEST_F(AttendeeRow, RoleTexts) {
  const struct {
    int64_t id, role, order;
    const char* text;
  } cases[] = {
      {kOther, 1, 0, "(主持人)"}, {kCellUser, 1, 0, "(主持人,我)"}, {kOther, 3, 0, "(主持人)"}, {kOther, 2, 0, "(主讲人)"},
      {kCellUser, 2, 0, "(主讲人,我)"}, {kOther, 0, 4, "(置顶)"}, {kCellUser, 0, 4, "(置顶,我)"}, {kOther, 1, 4, "(主持人)"},
      {kCellUser, 0, 0, "(我)"}, {kOther, 0, 0, ""},
  };
  for (const auto& c : cases) {
    YWUserInfoPtr info = user(c.id, QStringLiteral("X"), c.role);
    info->order = c.order;
    EXPECT_EQ(QVContactViewCell::roleText(*info, kCellUser), QString::fromUtf8(c.text)) << c.text;
  }
  meet(0, 0);
  updateAs(kOther, QString(), 0, 0);
  row->reloadCellContentViewUIState();
  EXPECT_EQ(row->userNameLabel()->text(), QStringLiteral("No Name"));
}

TEST_F(AttendeeRow, ButtonsFollowTheReportedState) {
  meet(1, kHasMic | kMicOpen | kMicMute | 0x2000u | kHandUp);
  EXPECT_FALSE(row->handUpButton()->isHidden());
  EXPECT_TRUE(row->handUpButton()->selected());
  EXPECT_TRUE(row->cameraButton()->isHidden());  // no camera
  EXPECT_TRUE(row->cameraButton()->selected());  // but its broadcast is on
  EXPECT_FALSE(row->micphoneButton()->isHidden());
  EXPECT_FALSE(row->micphoneButton()->selected());  // open but muted
  EXPECT_TRUE(row->telphoneButton()->isHidden());
  // A linked telephone line takes the microphone's place, selected while its audio is open.
  // The owner's user data names its line.
  coordinator()->didUpdateUserInfo(manager(), user(kOther, QStringLiteral("Ann"), 0, kHasMic, 0, QStringLiteral("90")), 1);
  arrive(user(90, QStringLiteral("line"), 0, kMicOpen, 12));
  center()->getCurrentUserListArray();  // links the line to its owner
  row->reloadCellContentViewUIState();
  EXPECT_FALSE(row->telphoneButton()->isHidden());
  EXPECT_TRUE(row->telphoneButton()->selected());
  EXPECT_TRUE(row->micphoneButton()->isHidden());
  // The kind icon: PC for 0, the telephone for a line, unchanged for a kind without an icon.
  const struct {
    int64_t type;
    Fixed icon;
  } kinds[] = {{0, Fixed::TypeNormalPC}, {11, Fixed::TypeNormalMac}, {7, Fixed::TypeNormalIPad},
               {4, Fixed::TypeNormalIPhone}, {10, Fixed::TypeNormalAndroid}, {2, Fixed::TypeNormalAndroid},
               {12, Fixed::TypeNormalTelephone}};
  for (const auto& k : kinds) {
    coordinator()->didUpdateUserInfo(manager(), user(kOther, QStringLiteral("Ann"), 0, 0, k.type), 1);
    drain();
    row->reloadCellContentViewUIState();
    EXPECT_EQ(row->userTypeIcon()->imageNormal(),
              QVContactViewCellImages::cachedImageData(row->imageName(k.icon)))
        << k.type;
  }
}

// During a reconnect the engine has closed the local devices while the room's record still
// says open: the user's own row shows them closed, as the tool bar's items do; another's row
// shows the record.
TEST_F(AttendeeRow, TheOwnRowShowsTheDevicesAsTheEngineHasThem) {
  struct Case {
    const char* what;
    int64_t shown;
    bool engineOpen;
    bool selected;
  };
  const Case cases[] = {
      {"own, engine open", kCellUser, true, true},
      {"own, engine closed (reconnecting)", kCellUser, false, false},
      {"another's, engine closed", kOther, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    center()->setMyMicrophoneIsActivate(c.engineOpen);
    center()->setMyCameraIsActivate(c.engineOpen);
    meet(1, kHasMic | kHasCamera | kMicOpen | kCameraOpen, c.shown);
    if (c.shown == kCellUser) {
      arriveAs(kCellUser, QStringLiteral("Me"), 1, kHasMic | kHasCamera | kMicOpen | kCameraOpen);
      row->reloadCellContentViewUIState();
    }
    EXPECT_EQ(row->micphoneButton()->selected(), c.selected);
    EXPECT_EQ(row->cameraButton()->selected(), c.selected);
  }
}

TEST_F(AttendeeRow, PrivilegesAreRecordedInTheParticipantsOwnStatus) {
  const struct {
    int64_t myRole;
    int64_t shown;
    const char* flags;  // camera, microphone, telephone
    bool cameraClicks, micClicks;
  } cases[] = {
      {1, kCellUser, "YES YES YES", true, true}, {1, kOther, "YES YES YES", true, true},
      {2, kCellUser, "YES YES YES", true, true}, {2, kOther, "NO NO NO", false, false},
      {0, kCellUser, "NO YES YES", false, true}, {0, kOther, "NO NO NO", false, false},
  };
  for (const auto& c : cases) {
    meet(c.myRole, kHasMic | kHasCamera, c.shown);
    const QVariantMap flags = status(c.shown);
    const QString got = QStringList{flags.value("cameraButton").toString(), flags.value("micphoneButton").toString(),
                                    flags.value("telphoneButton").toString()}
                            .join(' ');
    EXPECT_EQ(got, QString::fromLatin1(c.flags)) << c.myRole << " " << c.shown;
    EXPECT_EQ(row->cameraButton()->isMouseEnabled(), c.cameraClicks) << c.myRole << " " << c.shown;
    EXPECT_EQ(row->micphoneButton()->isMouseEnabled(), c.micClicks) << c.myRole << " " << c.shown;
  }
  // Another participant's row leaves the local user's own flags alone.
  meet(0, kHasMic, kCellUser);
  auto* other = platform::make<QVContactViewCell>(Rect(0, 0, 300, 38));
  other->setUserID(kOther);
  other->reloadCellContentViewUIState();
  EXPECT_EQ(status(kCellUser).value("micphoneButton").toString(), QStringLiteral("YES"));
  delete other;
}

TEST_F(AttendeeRow, MenuItemsSendTheirCommands) {
  fake().answer(28, 1);
  const struct {
    int64_t tag;
    uint32_t status;
    bool grantAnswer;
    std::vector<std::string> expected;
  } cases[] = {
      {401, 0, true, {"RoomSetData(KEY_TOP_, 1)", "RoomSetUserTopmost(2, 1)"}},
      {402, 0, true, {"RoomSetData(KEY_TOP_, 0)", "RoomSetUserTopmost(2, 0)"}},
      {416, kHandUp, true, {"RoomSetData(handdown.userid, 2)", "RoomGrantHost(2)", "RoomSetData(room.transfer.host, 2)"}},
      {416, 0, false, {"RoomGrantHost(2)"}},  // refused: no new host is announced
      {403, kHandUp, true, {"RoomSetData(handdown.userid, 2)"}},
      {407, 0, true, {"RoomEjectUser(2, 0)"}},
      {499, 0, true, {}},
  };
  for (const auto& c : cases) {
    meet(1, c.status);
    fake().answer(50, c.grantAnswer ? 1 : 0);
    row->handleMoreInfoMenuItemDidPressedWithItemTag(c.tag);
    EXPECT_EQ(sent(), c.expected) << c.tag;
  }
  // "取消举手" on the own row lowers the local hand and starts no spinner.
  meet(1, 0, kCellUser);
  updateAs(kCellUser, QStringLiteral("Me"), 1, kHandUp);
  fake().clearCalls();
  row->handleMoreInfoMenuItemDidPressedWithItemTag(403);
  EXPECT_EQ(sent(), (std::vector<std::string>{"RoomHanddown(0)"}));
  EXPECT_TRUE(row->handUpIndicator()->isHidden());
  // A menu notification for somebody else is not this row's.
  fake().clearCalls();
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QStringLiteral("contactViewCell_moreMenuItemDidPressed:"),
      QVariantMap{{QStringLiteral("itemUserID"), QStringLiteral("3")}, {QStringLiteral("itemTag"), QStringLiteral("407")}});
  EXPECT_TRUE(sent().empty());
}

TEST_F(AttendeeRow, RowsGoneAroundARowNeitherGetItsNotificationsNorKeepThemFromIt) {
  // Rows of nobody, made before and after the participant's; most of them go again, the places
  // they leave in the rows' relay close up, and the row left hears each post once.
  std::vector<QVContactViewCell*> others;
  for (int i = 0; i < 200; ++i) {
    if (i == 100) meet(1, 0);
    others.push_back(platform::make<QVContactViewCell>(Rect(0, 0, 300, 38)));
  }
  for (size_t i = 0; i < others.size(); ++i) {
    if (i % 4 != 0) delete others[i];
  }
  fake().answer(50, 1);
  const auto eject = [] {
    platform::NotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("contactViewCell_moreMenuItemDidPressed:"),
        QVariantMap{{QStringLiteral("itemUserID"), QString::number(kOther)}, {QStringLiteral("itemTag"), QStringLiteral("407")}});
  };
  eject();
  EXPECT_EQ(sent(), (std::vector<std::string>{"RoomEjectUser(2, 0)"}));
  delete row;
  fake().clearCalls();
  eject();
  EXPECT_TRUE(sent().empty());
  for (size_t i = 0; i < others.size(); i += 4) delete others[i];
}

// The meeting's configuration sets the limit; cameras the host asked open and that have no
// tile yet count beside the tiles, so three asked at once while two are shown cannot make five.
TEST_F(AttendeeRow, TheMeetingsVideoLimitCountsCamerasAskedAndNotOpenYet) {
  meet(1, kHasCamera);
  for (int64_t id : {3, 4}) arriveAs(id, QStringLiteral("P%1").arg(id), 0, kHasCamera);
  std::vector<std::unique_ptr<QVContactViewCell>> rows;
  for (int64_t id : {3, 4}) {
    rows.emplace_back(platform::make<QVContactViewCell>(Rect(0, 0, 300, 38)));
    rows.back()->setUserID(id);
    rows.back()->reloadCellContentViewUIState();
  }
  window.tiles = {1, 7};
  fake().clearCalls();
  for (auto& asked : rows) asked->stateButtonPressed(asked->cameraButton());
  EXPECT_EQ(sent(), (std::vector<std::string>{"RoomOpenUserVideo(3)", "RoomOpenUserVideo(4)"}));
  fake().clearCalls();
  row->stateButtonPressed(row->cameraButton());
  EXPECT_EQ(message(), QStringLiteral("最多广播4路视频，请先关闭1路后，再广播新的视频"));
  EXPECT_TRUE(sent().empty());
  window.tiles = {1, 7, 3};  // 3's camera opened: counted once, as its tile
  row->closePopoverIfNeeded();
  row->stateButtonPressed(row->cameraButton());
  EXPECT_EQ(message(), QStringLiteral("最多广播4路视频，请先关闭1路后，再广播新的视频"));
  EXPECT_TRUE(sent().empty());

  // A meeting of nine: the same press goes out; at nine the message names nine.
  coordinator()->saveSettingsInfoKey(manager(), QStringLiteral("max.video.count"), 9);
  drain();
  row->closePopoverIfNeeded();
  row->stateButtonPressed(row->cameraButton());
  EXPECT_EQ(sent(), (std::vector<std::string>{"RoomOpenUserVideo(2)"}));
  EXPECT_EQ(message(), QString());
  fake().clearCalls();
  for (auto& asked : rows) asked->stopCameraAnimating(true);
  row->stopCameraAnimating(true);
  window.tiles = {1, 3, 4, 5, 6, 7, 8, 9, 10};
  row->stateButtonPressed(row->cameraButton());
  EXPECT_EQ(message(), QStringLiteral("最多广播9路视频，请先关闭1路后，再广播新的视频"));
  EXPECT_TRUE(sent().empty());
}

TEST_F(AttendeeRow, GuardsShowTheirMessages) {
  meet(1, kHasCamera);
  center()->setIsMeetingReach(false);
  row->handleMoreInfoMenuItemDidPressedWithItemTag(401);
  EXPECT_EQ(message(), QStringLiteral("本机网络连接已断开"));
  EXPECT_TRUE(sent().empty());
  center()->setIsMeetingReach(true);

  window.tiles = {7, 8, 9, 10};
  row->stateButtonPressed(row->cameraButton());
  EXPECT_EQ(message(), QStringLiteral("最多广播4路视频，请先关闭1路后，再广播新的视频"));
  EXPECT_TRUE(sent().empty());
  window.tiles = {7, 8, 9};  // three tiles: allowed
  row->stateButtonPressed(row->cameraButton());
  EXPECT_FALSE(sent().empty());

  meet(0, kHasCamera);  // not host: the menu's host actions refuse, the row's buttons are silent
  row->handleMoreInfoMenuItemDidPressedWithItemTag(407);
  EXPECT_EQ(message(), QStringLiteral("该操作需要主持人执行权限"));
  row->closePopoverIfNeeded();
  row->stateButtonPressed(row->cameraButton());
  EXPECT_EQ(message(), QString());
  EXPECT_TRUE(sent().empty());

  // While the document fills the window a refusal says nothing.
  window.fullScreen = 1;
  row->handleMoreInfoMenuItemDidPressedWithItemTag(407);
  EXPECT_EQ(message(), QString());
  window.fullScreen = 0;
}

TEST_F(AttendeeRow, PendingRequestEndsByReportOrTimesOutAfterEightSeconds) {
  meet(1, kHasMic | kHasCamera);
  row->stateButtonPressed(row->cameraButton());
  EXPECT_FALSE(row->cameraIndicator()->isHidden());
  EXPECT_TRUE(row->cameraButton()->isHidden());
  EXPECT_EQ(status(kOther).value("CameraWantToOpen").toString(), QStringLiteral("1"));
  advance(7900, 100);
  updateAs(kOther, QStringLiteral("Ann"), 0, kHasMic | kHasCamera | kCameraOpen);  // the report at 7.9 s
  row->reloadCellContentViewUIState();
  EXPECT_TRUE(row->cameraIndicator()->isHidden());
  EXPECT_FALSE(status(kOther).contains("CameraWantToOpen"));
  advance(1000, 100);
  EXPECT_EQ(message(), QString());  // nothing at 8 s

  // A restart at 5 s keeps the first timer: the message comes 8 s after the first start.
  row->stateButtonPressed(row->cameraButton());  // close, never confirmed
  advance(5000, 100);
  row->startCameraAnimating(false);
  advance(2900, 100);
  EXPECT_EQ(message(), QString());
  advance(200, 100);
  EXPECT_EQ(message(), QStringLiteral("视频广播操作超时"));
  EXPECT_FALSE(row->cameraButton()->isHidden());  // back, the camera being there
  EXPECT_TRUE(row->cameraIndicator()->isHidden());
  EXPECT_FALSE(status(kOther).contains("CameraWantToOpen"));
  EXPECT_TRUE(window.twin.isEmpty());  // not the own row

  // The own row's requests are passed on to the tool bar's twin, even while full screen.
  meet(1, 0, kCellUser);
  updateAs(kCellUser, QStringLiteral("Me"), 1, kHandUp);
  window.fullScreen = 2;
  row->stateButtonPressed(row->handUpButton());
  advance(8100, 100);
  EXPECT_EQ(window.twin, (QStringList{"start 0 0", "stop 0 0"}));
  EXPECT_EQ(message(), QStringLiteral("取消举手操作超时"));
  window.fullScreen = 0;
}

TEST(AttendeeRowImages, LevelsAndNames) {
  const std::pair<int64_t, int64_t> levels[] = {{9, 0}, {10, 1}, {19, 1}, {20, 2}, {89, 8}, {90, 9}, {100, 9}, {-5, 0}};
  for (auto [value, index] : levels) EXPECT_EQ(QVContactViewCellImages::imageIndexByWaveValue(value), index) << value;
  const QStringList& mic2x = QVContactViewCellImages::micphoneWaveValuesTitles2X();
  EXPECT_EQ(mic2x.at(2), QStringLiteral("Participants-icon-mic-open-ex-3@2x"));  // 2, 4, 6 use the next level up
  EXPECT_EQ(mic2x.at(4), QStringLiteral("Participants-icon-mic-open-ex-5@2x"));
  EXPECT_EQ(mic2x.at(6), QStringLiteral("Participants-icon-mic-open-ex-7@2x"));
  EXPECT_EQ(QVContactViewCellImages::micphoneWaveValuesTitles().at(2), QStringLiteral("Participants-icon-mic-open-ex-2"));
  EXPECT_EQ(QVContactViewCellImages::telphoneWaveValuesTitles2X().at(6), QStringLiteral("Participants-icon-phone-open-ex-6@2x"));
  EXPECT_EQ(QVContactViewCellImages::fixedName(Fixed::IconNormalHandup, true),
            QVContactViewCellImages::fixedName(Fixed::IconSelectHandup, true));
  EXPECT_EQ(QVContactViewCellImages::fixedName(Fixed::TypeNormalMac, false), QStringLiteral("Participants-type-mac-ex"));
  EXPECT_EQ(QVContactViewCellImages::cachedName("a", "png"), QStringLiteral("a.png"));
  // Every name the row asks for has its picture, at both resolutions; one image per name.
  for (int i = 0; i <= static_cast<int>(Fixed::IconNormalTelphone); ++i)
    for (bool high : {true, false}) {
      const QString name = QVContactViewCellImages::fixedName(static_cast<Fixed>(i), high);
      EXPECT_NE(QVContactViewCellImages::cachedImageData(name), nullptr) << name.toStdString();
    }
  for (const QStringList* list : {&QVContactViewCellImages::micphoneWaveValuesTitles(), &mic2x,
                                  &QVContactViewCellImages::telphoneWaveValuesTitles(),
                                  &QVContactViewCellImages::telphoneWaveValuesTitles2X()})
    for (const QString& name : *list) EXPECT_NE(QVContactViewCellImages::cachedImageData(name), nullptr) << name.toStdString();
  const int loads = QVContactViewCellImages::loadCount();
  EXPECT_EQ(QVContactViewCellImages::cachedImageData(mic2x.at(9)), QVContactViewCellImages::cachedImageData(mic2x.at(9)));
  EXPECT_EQ(QVContactViewCellImages::loadCount(), loads);
  EXPECT_EQ(QVContactViewCellImages::cachedImageData(QStringLiteral("Participants-no-such")), nullptr);
  EXPECT_EQ(QVContactViewCellImages::cachedImageData(QStringLiteral("Participants-no-such")), nullptr);
  EXPECT_EQ(QVContactViewCellImages::loadCount(), loads + 2);  // a missing image is not remembered
}

}  // namespace
}  // namespace meeting_test
