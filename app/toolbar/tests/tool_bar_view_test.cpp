// The tool bar over the fake engine and the meeting state: its two stacks and their scale on low
// and normal screens, the items following the local user's roles, media and telephone line, the
// presses of the audio, video and hand items with their checks, and the pending requests closed
// by the room's confirmation or by the 8.0 s time-out with its red message; the test state file's
// controls following the items.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtGui/QHelpEvent>
#include <QtTest/QTest>

#include <memory>
#include <tuple>
#include <vector>

#include "app/meeting/coordinator/attendee_state_file.h"
#include "app/platform/appkit/window.h"
#include "app/meeting/state/qv_user_session.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/toolbar/qv_left_tool_bar_item_view.h"
#include "app/toolbar/qv_left_tool_bar_view.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/flash_light_view.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"
#include "tests/support/qt/fake_screens.h"
#include "tests/support/qt/log_lines.h"

namespace meeting_test {
namespace {

using platform::Rect;

constexpr int64_t kSelf = 5;
const platform::Color kRed = platform::Color::colorWithDeviceRed(236 / 255.0, 43 / 255.0, 61 / 255.0, 239 / 255.0);

class ToolBar : public MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    screens = std::make_unique<peltrix_test::FakeScreens>(
        QList<platform::ScreenInfo>{peltrix_test::fakeScreen(0, 0, 1440, 900)});
    window.reset(platform::make<platform::Window>(Rect(100, 100, 200, 700)));
    window->makeKeyAndOrderFront();
    bar = platform::make<QVLeftToolBarView>(Rect(0, 0, 128, 700), window->contentView());
    drain();
    fake().answer(24, 1);  // the engine takes microphone commands
    fake().answer(25, 1);
  }
  void TearDown() override {
    delete bar;
    advance(4000, 100);  // messages end
    window.reset();
    screens.reset();
    drain();
    MeetingTest::TearDown();
  }
  // The local user joined and present with the role bits and status bits.
  QVUserSessionPtr meAs(int64_t role, uint32_t status) {
    joinAs(kSelf);
    QVUserSessionPtr session = arrive(user(kSelf, QStringLiteral("Me"), role, status));
    center()->setIsMeetingReach(true);
    center()->setModuleInitAudio(true);
    center()->setModuleInitVideo(true);
    fake().clearCalls();
    return session;
  }
  void update(int64_t id, int64_t role, uint32_t status, int64_t type = 0) {
    coordinator()->didUpdateUserInfo(manager(), user(id, QStringLiteral("U"), role, status, type), 1);
    drain();
  }
  QVariantMap status() { return center()->getUserSessionByID(kSelf)->statusInfo(); }
  static QString message(QVLeftToolBarItemView* item) {
    QVDismissPopoverController* popover = item->popoverController();
    return popover != nullptr && popover->dismissView() != nullptr ? popover->dismissView()->text() : QString();
  }
  void press(QVLeftToolBarItemView* item) {
    bar->leftItemButtonTouchUpInside(item);
    drain();
  }

  std::unique_ptr<peltrix_test::FakeScreens> screens;
  std::unique_ptr<platform::Window> window;
  QPointer<QVLeftToolBarView> bar;
};

TEST_F(ToolBar, StacksFromBothEdgesAndScalesOnLowScreens) {
  EXPECT_EQ(bar->topItems(), (QList<QVLeftToolBarItemView*>{bar->toolAudio(), bar->toolVideo(), bar->toolShare(),
                                                             bar->toolChatInfo()}));
  EXPECT_EQ(bar->bottomItems(),
            (QList<QVLeftToolBarItemView*>{bar->toolHandUp(), bar->toolMoreInfo(), bar->toolNetState()}));
  const int64_t tags[] = {1, 4, 5, 6};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(bar->topItems()[i]->frame(), Rect(6, 700 - 88 * (i + 1), 116, 88));
    EXPECT_EQ(bar->topItems()[i]->itemTag(), tags[i]);
  }
  EXPECT_EQ(bar->toolNetState()->frame(), Rect(6, 6, 116, 88));
  EXPECT_EQ(bar->toolMoreInfo()->frame(), Rect(6, 94, 116, 88));
  EXPECT_EQ(bar->toolHandUp()->frame(), Rect(6, 182, 116, 88));
  EXPECT_EQ(bar->toolHandUp()->itemState(), 1);  // checked until the local user's record says otherwise
  EXPECT_FALSE(bar->toolNetState()->rightBaseButton()->isEnabled());

  // A visible frame 700 high: (700 - 110) / (88 x 7 + 6).
  screens->screens_[0].visibleFrame = Rect(0, 0, 1440, 700);
  bar->layoutAllSubviews();
  const double s = 590.0 / 622.0;
  EXPECT_NEAR(bar->itemScale(), 0.9486, 1e-4);
  EXPECT_NEAR(bar->toolAudio()->frame().size.width, 116 * s, 1e-9);
  EXPECT_NEAR(bar->toolAudio()->frame().size.height, 88 * s, 1e-9);
  EXPECT_EQ(bar->toolAudio()->frame().origin.x, 6);
  EXPECT_NEAR(bar->toolHandUp()->frame().origin.y, 6 + 2 * 88 * s, 1e-9);
  EXPECT_EQ(bar->toolAudio()->fixSizeScale(), s);
  screens->screens_[0].visibleFrame = Rect(0, 0, 1440, 740);
  bar->layoutAllSubviews();
  EXPECT_EQ(bar->itemScale(), 1);
}

// Share, hand and video availability and the checked states per role and media.
TEST_F(ToolBar, ItemsFollowTheLocalUsersRoleAndMedia) {
  struct Case {
    int64_t role;
    uint32_t status;
    bool share_on, hand_shown, video_main_on, video_menu_on;
    int64_t audio_state, video_state, hand_state;
  };
  const Case cases[] = {
      {1, kHasMic | kHasCamera | kMicOpen | kCameraOpen, true, false, true, true, 1, 1, 0},
      {2, kHasMic | kHasCamera, true, false, true, true, 0, 0, 0},
      {8, kHasMic | kHasCamera | kMicOpen | kHandUp, false, true, false, true, 1, 0, 1},
      {8, kHasMic | kHasCamera | kCameraOpen, false, true, true, true, 0, 1, 0},  // opened by the host: it can stop it
      {8, kHasMic | kMicOpen | kMicMute, false, true, false, false, 0, 0, 0},    // muted, no camera
      {1, kHasMic | 0x2000u, true, false, false, false, 0, 1, 0},                 // broadcast, no camera
  };
  meAs(8, 0);
  center()->setMyMicrophoneIsActivate(true);  // the engine has both open
  center()->setMyCameraIsActivate(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "role " << c.role << " status " << c.status);
    update(kSelf, c.role, c.status);
    EXPECT_FALSE(bar->toolShare()->isHidden());
    EXPECT_EQ(bar->toolShare()->leftBaseButton()->isEnabled(), c.share_on);
    EXPECT_EQ(bar->toolShare()->rightBaseButton()->isEnabled(), c.share_on);
    EXPECT_EQ(bar->toolHandUp()->isHidden(), !c.hand_shown);
    EXPECT_EQ(bar->toolHandUp()->leftBaseButton()->isEnabled(), c.hand_shown);
    EXPECT_EQ(bar->toolVideo()->leftBaseButton()->isEnabled(), c.video_main_on);
    EXPECT_EQ(bar->toolVideo()->rightBaseButton()->isEnabled(), c.video_menu_on);
    EXPECT_EQ(bar->toolAudio()->itemState(), c.audio_state);
    EXPECT_EQ(bar->toolVideo()->itemState(), c.video_state);
    EXPECT_EQ(bar->toolHandUp()->itemState(), c.hand_state);
    EXPECT_EQ(bar->toolAudio()->itemTag(), 1);
  }
  update(kSelf, 8, 0);  // no microphone: the main audio button is off, its menu still on
  EXPECT_FALSE(bar->toolAudio()->leftBaseButton()->isEnabled());
  EXPECT_TRUE(bar->toolAudio()->rightBaseButton()->isEnabled());
}

// The test state file's "controls" follow the items with no notification: a poll after the
// window moved gives every button's new place, one after an item's state changed gives it, and a
// poll where nothing changed leaves the file as it was.
TEST_F(ToolBar, TheStateFileControlsFollowTheItemsOnTheScreen) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("state.json"));
  qputenv("PELTRIX_TEST_STATE_FILE", path.toUtf8());
  QVAttendeeStateFile::installFromEnvironment();
  meAs(1, kHasMic | kHasCamera);
  advance(300, 50);
  // Each item as {item, state, button x, button y}.
  const auto items = [&path] {
    QFile in(path);
    std::vector<std::tuple<QString, qint64, int, int>> out;
    if (!in.open(QIODevice::ReadOnly)) return out;
    const QJsonObject controls = QJsonDocument::fromJson(in.readAll()).object().value("controls").toObject();
    for (const QJsonValue& value : controls.value("toolBar").toArray()) {
      const QJsonObject item = value.toObject(), button = item.value("button").toObject();
      out.emplace_back(item.value("item").toString(), item.value("state").toInteger(), button.value("x").toInt(),
                       button.value("y").toInt());
    }
    return out;
  };
  const QByteArray name = QFile::encodeName(path);
  const auto inode = [&name] {
    struct stat st {};
    return ::stat(name.constData(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  const auto first = items();
  ASSERT_GE(first.size(), 4u);
  EXPECT_EQ(std::get<0>(first[0]), QStringLiteral("audio"));
  EXPECT_EQ(std::get<1>(first[0]), 0);
  const ino_t still = inode();
  advance(600, 50);
  EXPECT_EQ(inode(), still) << "rewritten though nothing changed";

  window->setFrameOrigin(platform::Point(160, 130));
  advance(300, 50);
  const auto moved = items();
  ASSERT_EQ(moved.size(), first.size());
  const int dx = std::get<2>(moved[0]) - std::get<2>(first[0]), dy = std::get<3>(moved[0]) - std::get<3>(first[0]);
  EXPECT_TRUE(dx != 0 || dy != 0);
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(std::get<0>(moved[i]), std::get<0>(first[i]));
    EXPECT_EQ(std::get<2>(moved[i]), std::get<2>(first[i]) + dx);
    EXPECT_EQ(std::get<3>(moved[i]), std::get<3>(first[i]) + dy);
  }
  bar->toolAudio()->setItemState(1);
  advance(300, 50);
  EXPECT_EQ(std::get<1>(items()[0]), 1);
  qunsetenv("PELTRIX_TEST_STATE_FILE");
  QVAttendeeStateFile::installFromEnvironment();
}

// A reconnect: the engine closes both devices at once, while the room's record of the local user
// still says open until the rejoin brings a new one; the items follow the engine, nothing opens
// them again, and the next press opens.
TEST_F(ToolBar, AReconnectShowsBothDevicesClosedOnTheEnginesReport) {
  constexpr uint32_t kBroadcast = 0x2000u;  // the presenter's video, broadcast to the meeting
  meAs(2, kHasMic | kHasCamera);
  coordinator()->broadcastManagerDidActivateMicrophone(manager());
  coordinator()->broadcastManagerDidActivateCamera(manager());
  drain();
  EXPECT_EQ(bar->toolAudio()->itemState(), 0);  // opened, not yet in the record
  update(kSelf, 2, kHasMic | kHasCamera | kMicOpen | kCameraOpen | kBroadcast);
  EXPECT_EQ(bar->toolAudio()->itemState(), 1);
  EXPECT_EQ(bar->toolVideo()->itemState(), 1);

  coordinator()->broadcastManagerWillStartReconnect(manager());
  coordinator()->broadcastManagerDidInactivateMicrophone(manager());
  coordinator()->broadcastManagerDidInactivateCamera(manager());
  drain();
  ASSERT_TRUE(center()->getUserSessionByID(kSelf)->userInfo()->isMicrophoneOpen());  // the old record
  EXPECT_EQ(bar->toolAudio()->itemState(), 0);
  EXPECT_EQ(bar->toolVideo()->itemState(), 0);

  fake().clearCalls();
  EXPECT_EQ(message(bar->toolAudio()), QString());
  joinAs(kSelf);
  arrive(user(kSelf, QStringLiteral("Me"), 2, kHasMic | kHasCamera));
  EXPECT_EQ(bar->toolAudio()->itemState(), 0);
  EXPECT_EQ(bar->toolVideo()->itemState(), 0);
  EXPECT_EQ(commands({"RoomOpenUserAudio", "RoomOpenUserVideo"}), std::vector<std::string>{});
  // The rejoin says that both devices closed, in one message.
  EXPECT_EQ(message(bar->toolAudio()), QStringLiteral("重新连接后，请重新打开麦克风/摄像头"));
  EXPECT_EQ(message(bar->toolVideo()), QString());
  press(bar->toolAudio());
  EXPECT_EQ(commands({"RoomOpenUserAudio"}), std::vector<std::string>{"RoomOpenUserAudio(5)"});

  // A reconnect with both devices closed, and a later join, say nothing.
  bar->toolAudio()->closePopoverIfNeeded();
  bar->toolVideo()->closePopoverIfNeeded();
  bar->toolAudio()->stopAnimation();
  coordinator()->broadcastManagerWillStartReconnect(manager());
  drain();
  joinAs(kSelf);
  EXPECT_EQ(message(bar->toolAudio()), QString());
  EXPECT_EQ(message(bar->toolVideo()), QString());
}

// The host's devices stay closed after a reconnect as everyone's do (the record's entry opens
// nothing): the host is told of each that was open, the microphone alone too.
TEST_F(ToolBar, TheHostIsToldOfTheDevicesTheReconnectClosed) {
  const struct {
    bool camera;
    const char* audioMessage;
  } cases[] = {{true, "重新连接后，请重新打开麦克风/摄像头"}, {false, "重新连接后，请重新打开麦克风"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.camera);
    center()->setMyMicrophoneIsActivate(true);
    center()->setMyCameraIsActivate(c.camera);
    meAs(1, kHasMic | kHasCamera | kMicOpen | (c.camera ? kCameraOpen : 0));
    ASSERT_EQ(bar->toolAudio()->itemState(), 1);
    coordinator()->broadcastManagerWillStartReconnect(manager());
    drain();
    joinAs(kSelf);
    EXPECT_EQ(message(bar->toolAudio()), QString());  // not before the host's record is back
    arrive(user(kSelf, QStringLiteral("Me"), 1, kHasMic | kHasCamera));
    EXPECT_EQ(message(bar->toolAudio()), QString::fromUtf8(c.audioMessage));
    EXPECT_EQ(message(bar->toolVideo()), QString());
    bar->toolAudio()->closePopoverIfNeeded();
  }
}

TEST_F(ToolBar, ABoundTelephoneLineTurnsTheAudioItemIntoTheTelephone) {
  QVUserSessionPtr me = meAs(8, kHasMic);
  me->setUserPhoneID(77);
  arrive(user(77, QStringLiteral("Line"), 8, kHasMic | kMicOpen));
  EXPECT_EQ(bar->toolAudio()->itemTag(), 3);
  EXPECT_EQ(bar->toolAudio()->itemState(), 1);
  update(77, 8, kHasMic);
  EXPECT_EQ(bar->toolAudio()->itemState(), 0);
  me->setUserPhoneID(0);
  update(kSelf, 8, kHasMic);
  EXPECT_EQ(bar->toolAudio()->itemTag(), 1);
}

TEST_F(ToolBar, WithoutALocalSessionNothingChanges) {
  center()->setMyUserID(kSelf);  // joined, not yet in the roster
  bar->toolHandUp()->startAnimation();
  bar->reloadToolBarContentViewUIState();
  EXPECT_EQ(bar->toolHandUp()->itemState(), 1);
  EXPECT_TRUE(bar->toolHandUp()->isProgressAnimation());
  center()->setMyUserID(0);  // before joining only the wheels stop
  bar->reloadToolBarContentViewUIState();
  EXPECT_FALSE(bar->toolHandUp()->isProgressAnimation());
  EXPECT_EQ(bar->toolHandUp()->itemState(), 1);
}

// Each press path: what reaches the engine and what the item says; a press that cannot act says
// why at the item.
TEST_F(ToolBar, PressesAreCheckedBeforeTheyBecomeRequests) {
  enum { kAudio = 1, kVideo = 2, kAudioAnswered = 4 };
  struct Case {
    const char* name;
    int64_t role;
    uint32_t status;
    bool reach, all_mute;
    const char* camera_button;  // null: no entry
    int item;                   // 0 audio, 1 video, 2 hand
    std::vector<std::string> sent;
    const char* says;
    int sessions = kAudio | kVideo;  // the meeting's media sessions that started
  };
  const char* const not_allowed = "主持人尚未允许您打开摄像头";
  const Case cases[] = {
      {"hand up", 8, 0, true, false, nullptr, 2, {"RoomHandup()"}, ""},
      {"hand down", 8, kHandUp, true, false, nullptr, 2, {"RoomHanddown(0)"}, ""},
      {"network down", 8, 0, false, false, nullptr, 2, {}, "本机网络连接已断开"},
      {"attendee camera", 8, kHasCamera, true, false, nullptr, 1, {}, not_allowed},
      {"granted camera", 8, kHasCamera, true, false, "YES", 1, {"RoomOpenUserVideo(5)"}, ""},
      {"refused camera", 8, kHasCamera, true, false, "NO", 1, {}, not_allowed},
      {"host closes camera", 1, kHasCamera | kCameraOpen, true, false, nullptr, 1, {"RoomCloseUserVideo(5)"}, ""},
      // A camera the host opened stops at the attendee's press, granted or not.
      {"attendee closes camera", 8, kHasCamera | kCameraOpen, true, false, nullptr, 1, {"RoomCloseUserVideo(5)"}, ""},
      {"refused closes camera", 8, kHasCamera | kCameraOpen, true, false, "NO", 1, {"RoomCloseUserVideo(5)"}, ""},
      {"no camera", 1, 0, true, false, nullptr, 1, {}, "未检测到摄像头，无法打开"},
      {"video off for the meeting", 1, kHasCamera, true, false, nullptr, 1, {}, "本次会议未开启视频，无法打开摄像头",
       kAudio},
      {"open microphone", 8, kHasMic, true, false, nullptr, 0, {"RoomOpenUserAudio(5)"}, ""},
      {"no microphone", 8, 0, true, false, nullptr, 0, {}, "未检测到麦克风，无法打开"},
      {"no audio session", 1, kHasMic, true, false, nullptr, 0, {}, "本次会议没有音频会话，无法打开麦克风", kVideo},
      {"audio engine down", 1, kHasMic, true, false, nullptr, 0, {}, "音频引擎未能启动，无法打开麦克风",
       kVideo | kAudioAnswered},
      {"all mute", 8, kHasMic, true, true, nullptr, 0, {}, "主持人已打开全体静音"},
      {"lecturer in all mute", 2, kHasMic, true, true, nullptr, 0, {"RoomOpenUserAudio(5)"}, ""},
      {"close in all mute", 8, kHasMic | kMicOpen, true, true, nullptr, 0, {"RoomCloseUserAudio(5)"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The engine holds open what the record says is open.
    center()->setMyMicrophoneIsActivate((c.status & kMicOpen) != 0);
    center()->setMyCameraIsActivate((c.status & kCameraOpen) != 0);
    QVUserSessionPtr me = meAs(c.role, c.status);
    center()->setModuleInitAudio((c.sessions & kAudio) != 0);
    center()->setModuleAnsweredAudio((c.sessions & (kAudio | kAudioAnswered)) != 0);
    center()->setModuleInitVideo((c.sessions & kVideo) != 0);
    if (c.camera_button != nullptr) me->statusInfo().insert(QStringLiteral("cameraButton"), QString::fromLatin1(c.camera_button));
    center()->setIsMeetingReach(c.reach);
    center()->setIsAllMuteState(c.all_mute);
    QVLeftToolBarItemView* item = c.item == 0 ? bar->toolAudio() : c.item == 1 ? bar->toolVideo() : bar->toolHandUp();
    item->closePopoverIfNeeded();
    press(item);
    EXPECT_EQ(commands({"RoomHandup", "RoomHanddown", "RoomOpenUserVideo", "RoomCloseUserVideo", "RoomOpenUserAudio",
                        "RoomCloseUserAudio"}),
              c.sent);
    EXPECT_EQ(message(item), QString::fromUtf8(c.says));
    EXPECT_EQ(item->isProgressAnimation(), !c.sent.empty());
    me->cleanStatusInfoToolBarTestTimerOut();
    item->stopAnimation();
    center()->setIsAllMuteState(false);
  }
}

// A button the state rules grey out names its reason in its tip and, pressed with the mouse,
// says it at the item through the one refusal path; one greyed only by the role rules acts once
// the host has allowed it.
TEST_F(ToolBar, AGreyedButtonSaysWhyInItsTipAndWhenPressed) {
  struct Case {
    const char* name;
    int64_t role;
    uint32_t status;
    int item;  // 0 audio, 1 video, 2 share
    bool triangle;
    const char* says;
    bool sessions = true;  // the meeting's audio and video sessions started
  };
  const Case cases[] = {
      {"attendee shares", 8, kHasMic | kHasCamera, 2, false, "需要主讲人权限，本次操作取消"},
      {"attendee's camera", 8, kHasMic | kHasCamera, 1, false, "主持人尚未允许您打开摄像头"},
      {"no camera", 1, kHasMic, 1, false, "未检测到摄像头，无法打开"},
      {"no camera's options", 1, kHasMic, 1, true, "未检测到摄像头，无法打开"},
      {"no microphone", 1, kHasCamera, 0, false, "未检测到麦克风，无法打开"},
      // A meeting without media sessions (the engine's local server): the engine reports no
      // device, and the missing session is the reason.
      {"no audio session", 1, 0, 0, false, "本次会议没有音频会话，无法打开麦克风", false},
      {"no video session", 1, 0, 1, false, "本次会议未开启视频，无法打开摄像头", false},
  };
  peltrix_test::LogLines log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    meAs(c.role, c.status);
    center()->setModuleInitAudio(c.sessions);
    center()->setModuleAnsweredAudio(c.sessions);
    center()->setModuleInitVideo(c.sessions);
    update(kSelf, c.role, c.status);
    QVLeftToolBarItemView* item = c.item == 0 ? bar->toolAudio() : c.item == 1 ? bar->toolVideo() : bar->toolShare();
    QVBaseButton* button = c.triangle ? item->rightBaseButton() : item->leftBaseButton();
    // A message still up takes the next click to close.
    for (QVLeftToolBarItemView* each : bar->topItems()) each->closePopoverIfNeeded();
    ASSERT_FALSE(button->isEnabled());
    EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.says));
    // At the button's middle, through the window as a real click (the blinking frame over the
    // main button takes it first and hands it on).
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    drain();
    EXPECT_EQ(message(item), QString::fromUtf8(c.says));
    EXPECT_TRUE(commands({"RoomOpenUserVideo", "RoomOpenUserAudio"}).empty());
  }
  EXPECT_EQ(log.count(QStringLiteral("tool bar item 4 cannot act: 未检测到摄像头，无法打开")), 1);

  // Enabled again, the buttons say what a press does.
  meAs(1, kHasMic | kHasCamera);
  update(kSelf, 1, kHasMic | kHasCamera);
  EXPECT_EQ(bar->toolVideo()->leftBaseButton()->toolTip(), QStringLiteral("打开视频"));
  EXPECT_EQ(bar->toolAudio()->leftBaseButton()->toolTip(), QStringLiteral("取消静音"));
  EXPECT_EQ(bar->toolShare()->leftBaseButton()->toolTip(), QStringLiteral("共享"));

  // The host allows the attendee's camera after the last reload: the hover and the press see it.
  QVUserSessionPtr me = meAs(8, kHasMic | kHasCamera);
  update(kSelf, 8, kHasMic | kHasCamera);
  me->statusInfo().insert(QStringLiteral("cameraButton"), QStringLiteral("YES"));
  QVBaseButton* camera = bar->toolVideo()->leftBaseButton();
  ASSERT_FALSE(camera->isEnabled());
  QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), camera->mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(camera, &hover);
  EXPECT_EQ(camera->toolTip(), QStringLiteral("打开视频"));
  QTest::mouseClick(camera, Qt::LeftButton, {}, QPoint(5, 5));
  drain();
  EXPECT_EQ(commands({"RoomOpenUserVideo"}), std::vector<std::string>({"RoomOpenUserVideo(5)"}));
  me->cleanStatusInfoToolBarTestTimerOut();
  bar->toolVideo()->stopAnimation();
}

TEST_F(ToolBar, ARefusedPressIsLoggedOncePerReason) {
  peltrix_test::LogLines log;
  meAs(1, kHasMic | kHasCamera);
  center()->setModuleInitAudio(false);
  center()->setModuleInitVideo(false);
  for (int i = 0; i < 3; ++i) {
    press(bar->toolAudio());
    press(bar->toolVideo());
  }
  EXPECT_EQ(message(bar->toolAudio()), QStringLiteral("本次会议没有音频会话，无法打开麦克风"));
  EXPECT_EQ(log.count(QStringLiteral("tool bar item 1 cannot act: 本次会议没有音频会话，无法打开麦克风")), 1);
  EXPECT_EQ(log.count(QStringLiteral("tool bar item 4 cannot act: 本次会议未开启视频，无法打开摄像头")), 1);
}

TEST_F(ToolBar, APressWithoutAUserIdSaysSo) {
  press(bar->toolHandUp());
  EXPECT_EQ(message(bar->toolHandUp()), QStringLiteral("用户标识不能为空，请先确认用户是否已经入会"));
  EXPECT_TRUE(commands({"RoomHandup"}).empty());
}

TEST_F(ToolBar, APendingRequestKeepsItsFirstEntriesAndClosesOnConfirmation) {
  meAs(1, kHasCamera);
  press(bar->toolVideo());
  const QVariantMap first = status();
  EXPECT_EQ(first.value(QStringLiteral("CameraWantToOpenToolBar")).toString(), QStringLiteral("1"));
  for (const char* k : {"CameraWorkDateToolBar", "CameraDoTimeOutToolBar", "CameraRunLoopToolBar"})
    EXPECT_TRUE(first.contains(QString::fromLatin1(k))) << k;
  // A second press before the room answers: sent again, the first request's entries stay.
  press(bar->toolVideo());
  EXPECT_EQ(commands({"RoomOpenUserVideo"}).size(), 2u);
  EXPECT_EQ(status().value(QStringLiteral("CameraDoTimeOutToolBar")), first.value(QStringLiteral("CameraDoTimeOutToolBar")));

  update(kSelf, 1, kHasCamera);  // not yet what was asked
  EXPECT_TRUE(bar->toolVideo()->isProgressAnimation());
  center()->setMyCameraIsActivate(true);  // the engine opened it; the room's record follows
  update(kSelf, 1, kHasCamera | kCameraOpen);
  EXPECT_FALSE(bar->toolVideo()->isProgressAnimation());
  EXPECT_FALSE(bar->toolVideo()->leftBaseButton()->isHidden());
  for (const char* k : {"CameraWantToOpenToolBar", "CameraWorkDateToolBar", "CameraDoTimeOutToolBar", "CameraRunLoopToolBar"})
    EXPECT_FALSE(status().contains(QString::fromLatin1(k))) << k;
  advance(9000, 100);
  EXPECT_EQ(message(bar->toolVideo()), QString());  // the timer went with the request
}

TEST_F(ToolBar, AnUnconfirmedRequestTimesOutAfterEightSecondsWithARedMessage) {
  meAs(8, 0);
  press(bar->toolHandUp());
  advance(7900, 100);
  EXPECT_TRUE(bar->toolHandUp()->isProgressAnimation());
  EXPECT_EQ(message(bar->toolHandUp()), QString());
  advance(200, 100);
  EXPECT_EQ(message(bar->toolHandUp()), QStringLiteral("您的举手广播操作超时"));
  QVDismissPopoverController* popover = bar->toolHandUp()->popoverController();
  EXPECT_EQ(popover->dismissView()->popoverBackgroundColor(), kRed);
  EXPECT_EQ(popover->flashlightView(), bar->toolHandUp()->flashlightView());
  EXPECT_EQ(bar->toolHandUp()->flashlightView()->strokeLight(), kRed);
  EXPECT_FALSE(bar->toolHandUp()->isProgressAnimation());
  EXPECT_FALSE(status().contains(QStringLiteral("HandUpWantToOpenToolBar")));
  EXPECT_FALSE(status().contains(QStringLiteral("HandUpDoTimeOutToolBar")));
  advance(3100, 100);
  EXPECT_FALSE(popover != nullptr && bar->toolHandUp()->popoverController() != nullptr &&
               !bar->toolHandUp()->popoverController()->isCallClosed());  // gone after 3.0 s
}

// The state file names the hand item's wheel while the request waits and its time-out message
// while the message stands whole, no longer once it fades out: a test's picture of the message
// is taken in that state.
TEST_F(ToolBar, TheStateFileNamesTheWheelAndAMessageOnlyWhileItStandsWhole) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("state.json"));
  qputenv("PELTRIX_TEST_STATE_FILE", path.toUtf8());
  QVAttendeeStateFile::installFromEnvironment();
  meAs(8, 0);
  // The hand item's "wheel" and "message" as the file has them now.
  const auto hand = [&path] {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return std::make_pair(false, QJsonValue(QStringLiteral("no file")));
    const QJsonObject controls = QJsonDocument::fromJson(in.readAll()).object().value("controls").toObject();
    for (const QJsonValue& value : controls.value("toolBar").toArray()) {
      const QJsonObject item = value.toObject();
      if (item.value("item") == QStringLiteral("handUp")) return std::make_pair(item.value("wheel").toBool(), item.value("message"));
    }
    return std::make_pair(false, QJsonValue(QStringLiteral("no hand item")));
  };
  advance(300, 50);
  EXPECT_EQ(hand(), std::make_pair(false, QJsonValue()));
  press(bar->toolHandUp());
  advance(300, 50);
  EXPECT_EQ(hand(), std::make_pair(true, QJsonValue()));
  advance(8200, 50);  // the time-out came 8.0 s after the press; its message has faded in
  ASSERT_EQ(message(bar->toolHandUp()), QStringLiteral("您的举手广播操作超时"));
  EXPECT_EQ(hand(), std::make_pair(false, QJsonValue(QStringLiteral("您的举手广播操作超时"))));
  advance(3300, 50);  // its 3.0 s are over: it fades out
  EXPECT_EQ(hand(), std::make_pair(false, QJsonValue())) << "named after its time";
  qunsetenv("PELTRIX_TEST_STATE_FILE");
  QVAttendeeStateFile::installFromEnvironment();
}

TEST_F(ToolBar, ATimeOutAfterTheRecordChangedQuietlyClosesTheRequest) {
  QVUserSessionPtr me = meAs(8, 0);
  press(bar->toolHandUp());
  me->userInfo()->status |= kHandUp;  // the record changed without an update notice
  advance(8100, 100);
  EXPECT_EQ(message(bar->toolHandUp()), QString());
  EXPECT_FALSE(status().contains(QStringLiteral("HandUpWantToOpenToolBar")));
  EXPECT_FALSE(bar->toolHandUp()->isProgressAnimation());
}

TEST_F(ToolBar, AUserIdGoneWhilePendingStopsTheWheelButKeepsTheEntries) {
  meAs(8, 0);
  press(bar->toolHandUp());
  center()->setMyUserID(0);
  bar->stopHandUpAnimating(true);
  EXPECT_FALSE(bar->toolHandUp()->isProgressAnimation());
  EXPECT_TRUE(center()->getUserSessionByID(kSelf)->statusInfo().contains(QStringLiteral("HandUpWantToOpenToolBar")));
  advance(8100, 100);  // the timer still fires, for the user it was armed for
  EXPECT_EQ(message(bar->toolHandUp()), QStringLiteral("您的举手广播操作超时"));
  // Closing needs the local user: the entries stay until the session's requests are cleared.
  EXPECT_TRUE(center()->getUserSessionByID(kSelf)->statusInfo().contains(QStringLiteral("HandUpWantToOpenToolBar")));
  center()->getUserSessionByID(kSelf)->cleanStatusInfoToolBarTestTimerOut();
}

// A server that sends no roster leaves the local user without a session: the request still ends
// at its time-out, and the hand answers the next press.
TEST_F(ToolBar, ARequestWithoutALocalSessionStillTimesOut) {
  joinAs(kSelf);
  center()->setIsMeetingReach(true);
  ASSERT_FALSE(center()->getUserSessionByID(kSelf));
  press(bar->toolHandUp());
  EXPECT_TRUE(bar->toolHandUp()->isProgressAnimation());
  advance(7900, 100);
  EXPECT_TRUE(bar->toolHandUp()->isProgressAnimation());
  advance(200, 100);
  EXPECT_FALSE(bar->toolHandUp()->isProgressAnimation());
  EXPECT_FALSE(bar->toolHandUp()->leftBaseButton()->isHidden());
  EXPECT_EQ(message(bar->toolHandUp()), QStringLiteral("您的举手广播操作超时"));
  advance(3100, 100);
  press(bar->toolHandUp());
  EXPECT_TRUE(bar->toolHandUp()->isProgressAnimation());
  advance(8100, 100);
  EXPECT_FALSE(bar->toolHandUp()->isProgressAnimation());
}

TEST_F(ToolBar, TheLocalUsersDepartureClearsItsRequests) {
  meAs(8, 0);
  press(bar->toolHandUp());
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QStringLiteral("broadcastManager:didLoseOtherUser:"), QVariantMap{{QStringLiteral("loseUserID"), QStringLiteral("5")}});
  EXPECT_FALSE(status().contains(QStringLiteral("HandUpWantToOpenToolBar")));
  EXPECT_FALSE(bar->toolHandUp()->isProgressAnimation());
}

}  // namespace
}  // namespace meeting_test
