// The recording strip over the fake engine: its display for each recording status, the host's
// commands and their codes, the refusals (no host role, no network, the engine saying no), the
// recording-status events with the host's messages, the hide timer on the fake clock, and the
// strip's looks.
#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QTest>

#include <memory>

#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meetingwindow/qv_meeting_recorder_view.h"
#include "app/meetingwindow/qv_meeting_window_hooks.h"
#include "app/meetingwindow/qv_recording_mark_view.h"
#include "app/platform/appkit/window.h"
#include "app/meeting/state/state_notifications.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/flash_light_view.h"
#include "app/viewkit/views/state_button.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/golden.h"

namespace meeting_test {
namespace {

using platform::Color;
using platform::Rect;

const Color kBlue = Color::colorWithDeviceRed(121 / 255.0, 147 / 255.0, 231 / 255.0, 239 / 255.0);
const Color kRed = Color::colorWithDeviceRed(236 / 255.0, 43 / 255.0, 61 / 255.0, 239 / 255.0);

// A meeting window whose content view holds a strip somewhere inside it.
class StandInMeetingWindow : public platform::WindowController {
  Q_OBJECT
 public:
  StandInMeetingWindow() {
    initWithWindow(platform::make<platform::Window>(Rect(0, 0, 640, 400)));
    window()->setContentView(platform::make<platform::View>(Rect(0, 0, 640, 400)));
    auto* centre = platform::make<platform::View>(Rect(120, 0, 400, 400), window()->contentView());
    strip = platform::make<QVMeetingRecorderView>(Rect(45, 45, 180, 42), centre);
    strip->setHidden(true);
  }
  QPointer<QVMeetingRecorderView> strip;
};

class RecorderStrip : public MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    shown = std::make_unique<views_fixtures::ShownWindow>(Rect(100, 100, 400, 200));
    strip = platform::make<QVMeetingRecorderView>(Rect(45, 45, 180, 42), shown->content());
  }
  void TearDown() override {
    delete strip.data();
    advance(5000, 50);  // popovers and fades end
    shown.reset();
    drain();
    MeetingTest::TearDown();
  }
  // The local user 5 joined and present, host (role 1) or attendee.
  void meAs(int64_t role) {
    joinAs(5);
    arrive(user(5, QStringLiteral("Me"), role));
    center()->setIsMeetingReach(true);
    fake().clearCalls();
    journal.clear();
  }
  void press(QVStateButton* button) {
    button->performClick();
    drain();
  }
  QString message() const {
    QVDismissPopoverController* popover = strip->popoverController();
    return popover != nullptr && popover->dismissView() != nullptr ? popover->dismissView()->text() : QString();
  }
  Color messageColor() const { return strip->popoverController()->dismissView()->popoverBackgroundColor(); }
  std::vector<std::string> records() { return commands({"RoomRecord"}); }

  std::unique_ptr<views_fixtures::ShownWindow> shown;
  QPointer<QVMeetingRecorderView> strip;
};

TEST_F(RecorderStrip, ANewStripIsNearlyClearAndShowsTheStatusOfTheMeeting) {
  EXPECT_DOUBLE_EQ(strip->alphaValue(), 0.01);
  EXPECT_EQ(strip->layer()->zPosition(), 100);
  EXPECT_FALSE(strip->isFlipped());
  EXPECT_FALSE(strip->isShowRecorderView());
  EXPECT_EQ(strip->startButton()->frame(), Rect(12, 5, 32, 32));
  EXPECT_EQ(strip->pauseButton()->frame(), Rect(12, 5, 32, 32));
  EXPECT_EQ(strip->stopedButton()->frame(), Rect(52, 5, 32, 32));
  EXPECT_EQ(strip->startButton()->tag(), 1);
  EXPECT_EQ(strip->pauseButton()->tag(), 2);
  EXPECT_EQ(strip->stopedButton()->tag(), 3);
  EXPECT_EQ(strip->backView()->xRadius(), 21);
  EXPECT_EQ(strip->startButton()->xRadius(), 16);

  // Each status as the display shows it; both bits show as paused.
  struct Case {
    int64_t status;
    double width;
    bool start, pause, stop, stopEnabled;
    const char* label;
    Rect labelFrame;
  };
  const Case cases[] = {
      {0, 140, true, false, false, false, "录制", Rect(52, 5, 88, 32)},
      {1, 180, false, true, true, true, "录制中", Rect(92, 5, 88, 32)},
      {2, 180, true, false, true, true, "已暂停", Rect(92, 5, 88, 32)},
      {3, 180, true, false, true, true, "已暂停", Rect(92, 5, 88, 32)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    center()->setRecordingStatus(c.status);
    strip->updateRecorderButtonShowState();
    EXPECT_EQ(strip->mStaus(), c.status);
    EXPECT_EQ(strip->backView()->frame(), Rect(0, 0, c.width, 42));
    EXPECT_EQ(strip->flashlightView()->frame(), strip->backView()->frame());
    EXPECT_EQ(!strip->startButton()->isHidden(), c.start);
    EXPECT_EQ(!strip->pauseButton()->isHidden(), c.pause);
    EXPECT_EQ(!strip->stopedButton()->isHidden(), c.stop);
    EXPECT_EQ(strip->stopedButton()->isEnabled(), c.stopEnabled);
    EXPECT_EQ(strip->statusTextLabel()->text(), QString::fromUtf8(c.label));
    EXPECT_EQ(strip->statusTextLabel()->frame(), c.labelFrame);
  }
}

TEST_F(RecorderStrip, TheHostStartsPausesResumesAndStopsWithTheirCodes) {
  meAs(1);
  strip->updateRecorderButtonShowState();
  fake().answer(22, 1);  // the engine accepts
  struct Step {
    QVStateButton* (QVMeetingRecorderView::*button)() const;
    const char* record;
    int64_t status;
    const char* label;
  };
  const Step steps[] = {
      {&QVMeetingRecorderView::startButton, "RoomRecord(1)", 1, "录制中"},
      {&QVMeetingRecorderView::pauseButton, "RoomRecord(3)", 2, "已暂停"},
      {&QVMeetingRecorderView::startButton, "RoomRecord(1)", 1, "录制中"},  // resume, same place
      {&QVMeetingRecorderView::stopedButton, "RoomRecord(2)", 0, "录制"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.record);
    fake().clearCalls();
    press((strip.data()->*s.button)());
    EXPECT_EQ(records(), std::vector<std::string>{s.record});
    EXPECT_EQ(center()->recordingStatus(), s.status);
    EXPECT_EQ(strip->mStaus(), s.status);
    EXPECT_EQ(strip->statusTextLabel()->text(), QString::fromUtf8(s.label));
    EXPECT_EQ(message(), QString());  // the event that follows brings the message
  }
  EXPECT_EQ(strip->backView()->frame().size.width, 140);
}

TEST_F(RecorderStrip, RefusedPressesSendNothingAndSayWhy) {
  struct Case {
    const char* name;
    int64_t role;
    bool reachable;
    long long engineAnswer;
    const char* text;
    Color color;
    bool hides;
  };
  const Case cases[] = {
      {"attendee", 0, true, 1, "该操作需要主持人权限", kBlue, true},
      {"no network", 1, false, 1, "本机网络连接已断开", kRed, false},
      {"engine refuses", 1, true, 0, "本次操作不成功，请网络状态后重试", kRed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    meAs(c.role);
    center()->setRecordingStatus(2);  // paused
    strip->updateRecorderButtonShowState();
    center()->setIsMeetingReach(c.reachable);
    fake().answer(22, c.engineAnswer);
    strip->showRecorderView();
    advance(400);
    press(strip->startButton());
    EXPECT_EQ(message(), QString::fromUtf8(c.text));
    EXPECT_EQ(messageColor(), c.color);
    EXPECT_TRUE(strip->flashlightView()->lightTestTimer() != nullptr);
    EXPECT_EQ(strip->flashlightView()->strokeLight(), c.color);
    EXPECT_EQ(records(), c.name == std::string("engine refuses") ? std::vector<std::string>{"RoomRecord(1)"}
                                                                 : std::vector<std::string>{});
    EXPECT_EQ(center()->recordingStatus(), 2);
    EXPECT_EQ(strip->statusTextLabel()->text(), QStringLiteral("已暂停"));
    // The state's own warning banner goes with the network text.
    EXPECT_EQ(journal.contains(QStringLiteral("warning 本机网络连接已断开")), !c.reachable);
    EXPECT_EQ(strip->recoderTestTimer() != nullptr, c.hides);
    advance(3400);
    EXPECT_FALSE(strip->isHidden());
    advance(700);  // 3.5 s, then the 0.5 s fade
    EXPECT_EQ(strip->isHidden(), c.hides);
    EXPECT_EQ(strip->isShowRecorderView(), !c.hides);
    center()->setIsMeetingReach(true);
    advance(3000, 50);
  }
}

TEST_F(RecorderStrip, RecordingStatusEventsRedrawAndTheHostSeesTheirMessages) {
  struct Step {
    int64_t code;
    const char* label;
    const char* hostMessage;
  };
  const Step steps[] = {
      {1, "录制中", "录制开始，您的录像将保存在服务器"},
      {3, "已暂停", "录制已暂停"},
      {2, "录制", "录制完成，可在次日的会议记录中查看"},
  };
  for (int64_t role : {0, 1}) {
    SCOPED_TRACE(role);
    meAs(role);
    strip->showRecorderView();
    for (const Step& s : steps) {
      SCOPED_TRACE(s.code);
      coordinator()->didSetRecordingStatus(manager(), s.code);
      drain();
      EXPECT_EQ(strip->statusTextLabel()->text(), QString::fromUtf8(s.label));
      EXPECT_EQ(message(), role == 1 ? QString::fromUtf8(s.hostMessage) : QString());
      if (role == 1) {
        EXPECT_EQ(messageColor(), kBlue);
      }
    }
    // Only the host's "finished" starts the hide.
    EXPECT_EQ(strip->recoderTestTimer() != nullptr, role == 1);
    advance(4100);
    EXPECT_EQ(strip->isHidden(), role == 1);
    advance(3000, 50);
  }
}

TEST_F(RecorderStrip, APressCancelsThePendingHideAndANewMessageReplacesTheOld) {
  meAs(1);
  strip->showRecorderView();
  center()->setRecordingStatus(1);
  coordinator()->didSetRecordingStatus(manager(), 2);
  drain();
  QPointer<QVDismissPopoverController> first = strip->popoverController();
  ASSERT_FALSE(first.isNull());
  advance(1000);
  fake().answer(22, 0);
  press(strip->startButton());  // refused: a red message replaces the blue one
  EXPECT_EQ(strip->recoderTestTimer(), nullptr);
  EXPECT_NE(strip->popoverController(), first.data());
  EXPECT_TRUE(first.isNull() || first->isCallClosed());
  EXPECT_EQ(messageColor(), kRed);
  EXPECT_EQ(strip->flashlightView()->strokeLight(), kRed);
  EXPECT_TRUE(strip->flashlightView()->lightTestTimer() != nullptr);  // the old close left it blinking
  advance(6000);
  EXPECT_FALSE(strip->isHidden());
  EXPECT_TRUE(strip->isShowRecorderView());
  // An empty message changes nothing.
  strip->showDismissPopoverAlertMessage(QString());
  EXPECT_EQ(strip->popoverController(), nullptr);
}

// A press reaches the button under the pointer while the frame blinks over the body, as the
// host presses stop just after the start's message came up.
TEST_F(RecorderStrip, APressWhileTheFrameBlinksReachesTheButtonBeneath) {
  meAs(1);
  strip->showRecorderView();
  fake().answer(22, 1);
  center()->setRecordingStatus(1);
  coordinator()->didSetRecordingStatus(manager(), 1);
  drain();
  ASSERT_EQ(message(), QStringLiteral("录制开始，您的录像将保存在服务器"));
  advance(400);  // the first blink's fade in has ended
  MyFlashLightView* frame = strip->flashlightView();
  ASSERT_FALSE(frame->isHidden());
  QVStateButton* stop = strip->stopedButton();
  QWidget* top = stop->window();
  const QPoint centre = stop->mapTo(top, stop->rect().center());
  ASSERT_TRUE(QRect(frame->mapTo(top, QPoint()), frame->size()).contains(centre));  // lit over the button
  fake().clearCalls();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, centre);
  drain();
  EXPECT_EQ(records(), std::vector<std::string>{"RoomRecord(2)"});
  EXPECT_EQ(strip->statusTextLabel()->text(), QStringLiteral("录制"));
}

TEST_F(RecorderStrip, JoinAndLeaveRedrawWithoutAMessage) {
  meAs(1);
  center()->setRecordingStatus(1);
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QString::fromLatin1(QVNotif::notification_joinsuccess_broadcast_receive), QVariant());
  EXPECT_EQ(strip->statusTextLabel()->text(), QStringLiteral("录制中"));
  center()->setRecordingStatus(0);
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QString::fromLatin1(QVNotif::notification_clearmyself_broadcast_leave), QVariant());
  EXPECT_EQ(strip->statusTextLabel()->text(), QStringLiteral("录制"));
  EXPECT_EQ(message(), QString());
  EXPECT_EQ(strip->recoderTestTimer(), nullptr);
}

// A reconnect rejoins on a server that records nothing until it says so: the strip forgets the
// last server's recording at the rejoin and follows what the new one reports.
TEST_F(RecorderStrip, ARejoinShowsWhatTheNewServerReports) {
  meAs(1);
  coordinator()->didSetRecordingStatus(manager(), 1);
  drain();
  EXPECT_EQ(strip->statusTextLabel()->text(), QStringLiteral("录制中"));
  joinAs(5);  // the engine rejoined after a reconnect
  EXPECT_EQ(center()->recordingStatus(), 0);
  EXPECT_EQ(center()->myRecorderStatus(), 0);
  EXPECT_EQ(strip->statusTextLabel()->text(), QStringLiteral("录制"));
  coordinator()->didSetRecordingStatus(manager(), 1);  // the new server records after all
  drain();
  EXPECT_EQ(strip->statusTextLabel()->text(), QStringLiteral("录制中"));
}

TEST_F(RecorderStrip, ShowAndHideFadeOverTheirDurations) {
  strip->setHidden(true);
  strip->showRecorderView();
  EXPECT_TRUE(strip->isShowRecorderView());
  EXPECT_FALSE(strip->isHidden());
  EXPECT_DOUBLE_EQ(strip->alphaValue(), 1.0);  // the model value at once
  advance(400);
  strip->hideRecorderView();
  EXPECT_FALSE(strip->isShowRecorderView());
  advance(300);
  EXPECT_FALSE(strip->isHidden());
  advance(300);
  EXPECT_TRUE(strip->isHidden());
  EXPECT_DOUBLE_EQ(strip->alphaValue(), 0);
}

TEST_F(RecorderStrip, TheCoordinatorAndTheStateShowTheMeetingWindowsStrip) {
  QVMeetingWindowHooks::install();
  QVMeetingViewHooks& hooks = QVMeetingServices::meetingView();
  EXPECT_FALSE(hooks.hasRecorderView());  // no meeting window yet
  EXPECT_FALSE(hooks.isShowRecorderView());
  hooks.showRecorderView();  // nothing to show
  StandInMeetingWindow* made = nullptr;
  coordinator()->registerWindowControllerFactory(QStringLiteral("MyMeetingWindowControllerKey"), [&made] {
    made = new StandInMeetingWindow();
    return QVMeetingDelegate::WindowControllerRef(made, [](platform::WindowController* c) { c->deleteLater(); });
  });
  ASSERT_TRUE(hooks.hasRecorderView());
  QPointer<QVMeetingRecorderView> windowStrip = made->strip;
  EXPECT_FALSE(hooks.isShowRecorderView());

  // An attendee's recording event shows nothing; the host's start does.
  meAs(0);
  coordinator()->didSetRecordingStatus(manager(), 1);
  drain();
  EXPECT_TRUE(windowStrip->isHidden());
  meAs(1);
  coordinator()->didSetRecordingStatus(manager(), 1);
  drain();
  EXPECT_TRUE(hooks.isShowRecorderView());
  EXPECT_FALSE(windowStrip->isHidden());
  EXPECT_EQ(windowStrip->statusTextLabel()->text(), QStringLiteral("录制中"));
  // The tool bar's messages wait for the tool bar.
  hooks.showToolItemMessage(QVMeetingViewHooks::ToolItem::Audio, QStringLiteral("x"), 1);
}

TEST_F(RecorderStrip, GoldensOfTheThreeStates) {
  strip->setAlphaValue(1.0);
  const std::pair<int64_t, const char*> states[] = {{0, "recorder_idle"}, {1, "recorder_recording"},
                                                    {2, "recorder_paused"}};
  for (const auto& [status, name] : states) {
    center()->setRecordingStatus(status);
    strip->updateRecorderButtonShowState();
    drain();
    expectMatchesGolden(views_fixtures::render(strip.data()), name);
  }
}

// ---- The recording mark every participant sees --------------------------------------------------

class RecordingMark : public RecorderStrip {
 protected:
  void SetUp() override {
    RecorderStrip::SetUp();
    mark = platform::make<QVRecordingMarkView>(Rect(10, 120, QVRecordingMarkView::kWidth, QVRecordingMarkView::kHeight),
                                               shown->content());
  }
  void TearDown() override {
    delete mark.data();
    RecorderStrip::TearDown();
  }
  // What the mark says while it shows, "" while hidden.
  QString said() const { return mark->isHidden() ? QString() : mark->markText(); }
  void engineSays(int64_t code) {
    coordinator()->didSetRecordingStatus(manager(), code);
    drain();
  }
  void roomSays(int64_t value) {
    coordinator()->didReceiveBroadcastInfoKey(manager(), QStringLiteral("room.recording"), value);
    drain();
  }
  QPointer<QVRecordingMarkView> mark;
};

TEST_F(RecordingMark, ItLastsWhileTheMeetingIsRecordedForTheHostAndTheOthers) {
  for (int64_t role : {0, 1}) {
    SCOPED_TRACE(role);
    meAs(role);
    EXPECT_EQ(said(), QString());
    const std::pair<int64_t, const char*> steps[] = {{1, "录制中"}, {3, "录制已暂停"}, {1, "录制中"}, {2, ""}};
    for (const auto& [code, text] : steps) {
      engineSays(code);
      EXPECT_EQ(said(), QString::fromUtf8(text)) << code;
    }
    // Lasting: no timer takes it away.
    engineSays(1);
    advance(10000, 100);
    EXPECT_EQ(said(), QStringLiteral("录制中"));
    engineSays(2);
    advance(3000, 50);
  }
}

// The engine tells a joiner nothing of a recording begun before it came: the host repeats each
// change into the room, whose keys every joiner receives; what the engine said since the join wins.
TEST_F(RecordingMark, TheHostRepeatsTheRecordingToTheRoomAndALateJoinerShowsIt) {
  meAs(1);
  for (int64_t code : {1, 3, 2, 0}) engineSays(code);
  EXPECT_EQ(commands({"RoomSetData"}), (std::vector<std::string>{"RoomSetData(room.recording, 1)", "RoomSetData(room.recording, 3)",
                                                                 "RoomSetData(room.recording, 2)"}));
  advance(5000, 50);

  meAs(0);  // a join: nothing heard from the engine yet
  journal.clear();
  roomSays(1);
  EXPECT_EQ(said(), QStringLiteral("录制中"));
  EXPECT_EQ(center()->recordingStatus(), 1);
  EXPECT_EQ(journal.filter(QStringLiteral("banner")), QStringList());  // the mark says it; no start is announced
  roomSays(3);
  EXPECT_EQ(said(), QStringLiteral("录制已暂停"));
  roomSays(7);  // not a recording status
  EXPECT_EQ(said(), QStringLiteral("录制已暂停"));
  engineSays(2);
  roomSays(1);  // the engine's word since the join holds
  EXPECT_EQ(said(), QString());
  // A rejoin listens to the room again; the leave clears the mark.
  meAs(0);
  roomSays(1);
  EXPECT_EQ(said(), QStringLiteral("录制中"));
  center()->cleanAllSessivoInfoWhenLeaveSelf();
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QString::fromLatin1(QVNotif::notification_clearmyself_broadcast_leave), QVariant());
  drain();
  EXPECT_EQ(said(), QString());
}

TEST_F(RecordingMark, GoldensOfRecordingAndPaused) {
  const std::pair<int64_t, const char*> states[] = {{1, "recording_mark"}, {3, "recording_mark_paused"}};
  meAs(0);
  for (const auto& [code, name] : states) {
    engineSays(code);
    expectMatchesGolden(views_fixtures::render(mark.data()), name);
  }
}

}  // namespace
}  // namespace meeting_test

#include "recorder_view_test.moc"
