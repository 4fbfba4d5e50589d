// The coordinator's event flow and its connect, join and leave results, over the fake engine.
#include <gtest/gtest.h>

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "tests/support/qt/log_lines.h"

namespace meeting_test {
namespace {

using Flow = MeetingTest;

// Two events are queued back to back, and the state is sampled at the moment the second one posts.
// By then the lock of the first event and the new user of the second must both be in the center,
// which gives "locked 1, 7 present 1".
TEST_F(Flow, EachBlockUpdatesTheStateAndPostsBeforeTheNextAndBannersComeLast) {
  arrive(user(100, QStringLiteral("Host"), 1));  // someone else hosts: the lock banner shows
  journal.clear();
  QStringList seen;
  notifications.onPost = [&](const platform::Notification& n) {
    journal << "post " + n.name;
    if (n.name == QLatin1String("broadcastManager:didReceiveOtherUser:")) {
      // The first block, its update and its notification are complete.
      seen << QStringLiteral("locked %1, 7 present %2")
                  .arg(center()->broadcastLocked())
                  .arg(center()->getUserSessionByID(7) != nullptr);
    }
  };
  coordinator()->didSetLocked(manager(), true);
  coordinator()->didReceiveOtherUser(manager(), user(7, QStringLiteral("Ann")));
  EXPECT_EQ(journal, QStringList());  // nothing runs inline
  drain();
  EXPECT_EQ(seen, QStringList{"locked 1, 7 present 1"});
  // The banner belongs to the first event but stands after the post of the second: banners wait
  // until the queued blocks have run.
  EXPECT_EQ(journal, (QStringList{"post broadcastManager:didSetLocked:", "post broadcastManager:didReceiveOtherUser:",
                                  "banner 主持人已打开会议锁定"}));
  for (const QString& line : notifications.lines) EXPECT_FALSE(line.endsWith(QLatin1String("+userInfo"))) << line.toStdString();
  EXPECT_EQ(notifications.of(QStringLiteral("broadcastManager:didSetLocked:")),
            QStringList{"broadcastManager:didSetLocked: {locked=1}"});
}

// The alert is opened directly, and an event is raised while it is up. The journal must show that
// event's post between the alert opening and closing, so the modal loop has to keep running queued
// blocks.
TEST_F(Flow, ABlockQueuedWhileAModalAlertRunsStillRuns) {
  alerts.whileOpen = [&] { coordinator()->didSetStatus(manager(), 5); };
  // The alert closes only once status 5 has reached the center, so its closing depends on the
  // queued block having run inside the alert.
  alerts.closeNow = [&] { return center()->broadcastStatus() == 5; };
  coordinator()->showMainWindowAlertModelMessage(QStringLiteral("m"), QStringLiteral("i"), {QStringLiteral("确认")},
                                                 nullptr);
  EXPECT_EQ(journal, (QStringList{"alert m | i | 确认", "post broadcastManager:didSetStatus:", "alert closed"}));
}

TEST_F(Flow, InstallingTheDelegatesAgain) {
  // Reads all nine delegate slots afresh on each call, so the same lambda serves before and after
  // every change.
  auto delegates = [] {
    QVMeetingManager* m = manager();
    return QList<QObject*>{m->broadcastDelegate(), m->chatDelegate(),     m->lodDelegate(),
                           m->audioDelegate(),     m->videoDelegate(),    m->documentDelegate(),
                           m->streamDelegate(),    m->questionDelegate(), m->investigationDelegate()};
  };
  QObject other;
  // A foreign object in a single slot serves as a marker: if the next install rewrote the slots,
  // it would be gone.
  manager()->setChatDelegate(&other);
  coordinator()->installBroadcastManagerEventDelegate(coordinator());  // the room delegate is set: no change
  EXPECT_EQ(manager()->chatDelegate(), &other);
  // Null empties all nine slots, the room slot included. That is what lets the install after it
  // take effect, since an install leaves everything alone while a room delegate is set.
  coordinator()->installBroadcastManagerEventDelegate(nullptr);
  EXPECT_EQ(delegates(), QList<QObject*>(9, nullptr));
  coordinator()->installBroadcastManagerEventDelegate(coordinator());
  EXPECT_EQ(delegates(), QList<QObject*>(9, coordinator()));
}

// A title needs the meeting name; with the access code alone it stays empty. The second half tries
// launcherState values for the busy test.
TEST_F(Flow, MainWindowTitleAndTheBusyTest) {
  EXPECT_EQ(coordinator()->mainWindowTitle(), QStringLiteral(""));
  center()->setMeetingGPcode(QStringLiteral("8866"));
  EXPECT_EQ(coordinator()->mainWindowTitle(), QStringLiteral(""));
  center()->setMeetingName(QStringLiteral("物理"));
  EXPECT_EQ(coordinator()->mainWindowTitle(), QStringLiteral("会议名称：物理"));  // never the access code
  for (int64_t bits : {0x0, 0x1, 0x8, 0x10, 0x80}) {
    coordinator()->setLauncherState(bits);
    EXPECT_FALSE(coordinator()->isMeetingBusy()) << bits;
  }
  // Each of 0x2, 0x4, 0x20 and 0x40 is enough to be busy. 0x41 shows that 0x1, which does not
  // count by itself, doesn't hide a busy bit next to it.
  for (int64_t bits : {0x2, 0x4, 0x20, 0x40, 0x41}) {
    coordinator()->setLauncherState(bits);
    EXPECT_TRUE(coordinator()->isMeetingBusy()) << bits;
  }
}

// The three functions are static, so no meeting is set up. The same code means different things in
// each table: 3 is a wrong webcastID on connecting, a host already logged in on joining, and a
// meeting ended by the host on leaving.
TEST(ResultTexts, TheThreeTables) {
  struct Case {
    int64_t code;
    const char* connect;
    const char* join;
    const char* leave;
  };
  const Case cases[] = {
      {0, "未知错误，0", "未知错误，0", "您已成功退出会议"},
      {1, "网络错误", "未知错误，1", "您被主持人请出会议"},
      {2, "找不到对应的webcastID", "会议被主持人锁定", "会议因超时退出"},
      {3, "webcastID 错误", "主持人已登录", "主持人已结束会议"},
      {4, "登录信息错误", "会议人数已满，请联系主持人", "未知原因退出:4"},
      {5, "入会口令错误", "音频编码不匹配", "未知原因退出:5"},
      {6, "域名，角色拼接错误", "加入网络会议超时", "未知原因退出:6"},
      {7, "参数异常，请刷新网页重试", "用户IP被列入禁止加入", "未知原因退出:7"},
      {8, "未知错误，8", "未知错误，8", "未知原因退出:8"},
      {9, "连接观看需要密码", "未知错误，9", "未知原因退出:9"},
      {10, "连接观看需要密码", "未知错误，10", "未知原因退出:10"},
      {-5, "未知错误，-5", "未知错误，-5", "未知原因退出:-5"},
      {-2147483648LL, "未知错误，-2147483648", "未知错误，-2147483648", "未知原因退出:-2147483648"},
      {0x100000007LL, "未知错误，7", "未知错误，7", "未知原因退出:7"},  // the low 32 bits are printed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Connect codes are unsigned, so -5 arrives as a huge number, yet its low 32 bits are printed
    // signed and read -5 again. The row 0x100000007 shows that the lookup uses the full value: it
    // prints 7 but does not get the text of code 7.
    EXPECT_EQ(QVMeetingDelegate::errorMessageWithConnectResult(static_cast<uint64_t>(c.code)), QString::fromUtf8(c.connect));
    EXPECT_EQ(QVMeetingDelegate::errorMessageWithJoinResult(c.code), QString::fromUtf8(c.join));
    EXPECT_EQ(QVMeetingDelegate::errorMessageWithLeaveBroadcastFor(c.code), QString::fromUtf8(c.leave));
  }
}

// Each event's clears and sets of launcherState, from every pattern of the five bits.
TEST_F(Flow, LauncherStateFromEveryBitPattern) {
  struct Case {
    const char* event;
    std::function<void()> raise;
    // Clears are applied before sets. With all five bits on, 0x67, an accepted join clears 0x62,
    // leaving 0x5, and then sets 0x4, which is already there: 0x5. A leave from 0x67 clears 0x26
    // and keeps 0x40: 0x41.
    int64_t clears;
    int64_t sets;
  };
  const std::vector<Case> cases = {
      {"connect 0, join accepted", [&] { fake().answer(4, 1); coordinator()->didReceiveBroadcastConnectResult(manager(), 0); }, 0, 0},
      {"connect 0, join refused", [&] { fake().answer(4, 0); coordinator()->didReceiveBroadcastConnectResult(manager(), 0); }, 0x66, 0},
      {"connect failed", [&] { coordinator()->didReceiveBroadcastConnectResult(manager(), 7); }, 0x66, 0},
      {"join 0", [&] { coordinator()->didReceiveBroadcastJoinResult(manager(), 0, 55, false); }, 0x62, 0x4},
      {"join failed", [&] { coordinator()->didReceiveBroadcastJoinResult(manager(), 3, 55, false); }, 0x66, 0},
      {"self leave 0", [&] { coordinator()->didSelfLeaveBroadcastFor(manager(), 0); }, 0x26, 0x40},
      {"self leave 3", [&] { coordinator()->didSelfLeaveBroadcastFor(manager(), 3); }, 0x26, 0x40},
  };
  alerts.closeNow = nullptr;
  for (const Case& c : cases) {
    // Five bits make 32 starting states, so a bit that an event should leave alone is tried both
    // set and unset, in every combination with the others.
    for (int pattern = 0; pattern < 32; ++pattern) {
      // Spreads the five counter bits over 0x1, 0x2, 0x4, 0x20 and 0x40, which are not adjacent.
      // Pattern 19, binary 10011, becomes 0x1 + 0x2 + 0x40 = 0x43.
      const int64_t start = (pattern & 1) | ((pattern & 2) ? 0x2 : 0) | ((pattern & 4) ? 0x4 : 0) |
                            ((pattern & 8) ? 0x20 : 0) | ((pattern & 16) ? 0x40 : 0);
      coordinator()->setLauncherState(start);
      c.raise();
      drain();
      EXPECT_EQ(coordinator()->launcherState(), (start & ~c.clears) | c.sets) << c.event << " from " << start;
      // For the events that don't detach, this call changes nothing, because the room delegate is
      // still set; so it can run after every round.
      coordinator()->installBroadcastManagerEventDelegate(coordinator());  // a leave detaches it
    }
  }
}

// A successful connect goes straight on to Join. When the engine answers that command with 0, the
// user gets an alert, and neither the connect success nor the connect failure is posted.
TEST_F(Flow, ConnectSuccessWhileTheEngineRefusesTheJoin) {
  fake().answer(4, 0);
  coordinator()->didReceiveBroadcastConnectResult(manager(), 0);
  drain();
  EXPECT_EQ(commands({"Join"}), std::vector<std::string>{"Join()"});
  EXPECT_EQ(journal, (QStringList{"alert 连接失败 | 连接失败提示，入会 | 确认", "alert closed"}));
  EXPECT_EQ(notifications.lines, QStringList());
}

TEST_F(Flow, ConnectSuccessAndFailure) {
  peltrix_test::LogLines log;
  fake().answer(4, 1);
  coordinator()->didReceiveBroadcastConnectResult(manager(), 0);
  drain();
  EXPECT_TRUE(log.lines().contains(QStringLiteral("YWBroadcastConnectResultSuccess 0")));
  // take() also empties the list, so the later check sees the failure's post alone. The journal is
  // separate and has to be cleared by hand.
  EXPECT_EQ(notifications.take(),
            QStringList{"broadcastManager:didReceiveBroadcastConnectResult: {connectResult=0}"});
  EXPECT_EQ(journal, QStringList{"post broadcastManager:didReceiveBroadcastConnectResult:"});
  journal.clear();

  // Set so that its removal can be seen: a failed connect must drop the fixed user name.
  center()->setFixUserName(QStringLiteral("Kim"));
  coordinator()->didReceiveBroadcastConnectResult(manager(), 9);
  drain();
  EXPECT_EQ(center()->fixUserName(), QString());
  // The failure is posted before the alert opens. The alert is modal, so the other order would
  // hold the notification back until the user had confirmed.
  EXPECT_EQ(journal, (QStringList{"post broadcastManager:didReceiveBroadcastConnectFailed:",
                                  "alert 连接失败 | 连接观看需要密码 | 确认", "alert closed"}));
  EXPECT_EQ(notifications.take(), QStringList{"broadcastManager:didReceiveBroadcastConnectFailed: "
                                              "{connectResult=9, errorMessage=连接观看需要密码}"});
}

// A launch the engine ended on an update offered over plain http says so, through the bridge's
// setting and connect result; other failed launches keep the connect result's text, and the
// cause does not outlive its launch.
TEST_F(Flow, ALaunchEndedOnAnUpdateOverPlainHttpNamesItsCause) {
  // The order of the cases matters. The first pushes the setting, the second pushes nothing and
  // must get the ordinary text again, which proves that the cause was used up by the first launch.
  // The third pushes a different value, which is not taken as the update cause.
  const struct {
    std::string launch_failed;  // empty: none pushed
    const char* says;
  } cases[] = {
      {QVMeetingManager::launchFailedUpdateNotHttps().toStdString(), "更新地址不安全（不是 https），未下载更新，请联系会议管理员"},
      {"", "参数异常，请刷新网页重试"},
      {"Error!", "参数异常，请刷新网页重试"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.launch_failed);
    journal.clear();
    // The setting has to arrive before OnInit(false), since the failed init is what produces the
    // connect result and its alert. The ordinary text is the one the connect table gives for code
    // 7.
    if (!c.launch_failed.empty()) manager()->OnSettingSet("launch.failed", c.launch_failed);
    manager()->OnInit(false);
    drain();
    EXPECT_TRUE(journal.contains(QStringLiteral("alert 连接失败 | %1 | 确认").arg(QString::fromUtf8(c.says)))) << journal.join(
        QStringLiteral("; ")).toStdString();
  }
}

TEST_F(Flow, JoinSuccessPostsBothInOrderAndAsksForTheShortLinkTwoSecondsLater) {
  QStringList links;
  // Records the sign found in the info the handler is given, so the list shows both that the link
  // was asked for and that the login information reached it.
  coordinator()->setJoinWebUrlHandler([&](const QVariant& info) {
    links << info.toMap().value(QStringLiteral("userSign")).toString();
  });
  center()->loginInfoDictionary().insert(QStringLiteral("userSign"), QStringLiteral("sign-1"));
  // Starts from 0x63. Joining clears 0x62 and sets 0x4, so 0x5 is left and 0x1 survives.
  coordinator()->setLauncherState(0x1 | 0x2 | 0x20 | 0x40);
  coordinator()->didReceiveBroadcastJoinResult(manager(), 0, 77, true);
  drain();
  EXPECT_EQ(notifications.take(),
            (QStringList{"notification.joinsuccess.broadcast.receive {rebooted=1, userID=77}",
                         "broadcastManager:didReceiveJoinResultSuccess:selfUserID: {rebooted=1, userID=77}"}));
  EXPECT_EQ(journal.filter(QStringLiteral("banner")), QStringList{"banner 成功连接至网络会议！"});
  EXPECT_EQ(coordinator()->launcherState(), 0x1 | 0x4);
  EXPECT_EQ(center()->myUserID(), 77);
  // Just short of two seconds nothing may be asked for; the next 20 ms bring the total to 2010 and
  // pass the mark.
  advance(1990);
  EXPECT_EQ(links, QStringList());
  advance(20);
  EXPECT_EQ(links, QStringList{"sign-1"});
}

// Code 2 has its own text in the join table, and that is what the alert shows. Both failure
// notifications still carry the user ID from the callback, and the fixed user name is dropped as
// after a failed connect.
TEST_F(Flow, JoinFailure) {
  center()->setFixUserName(QStringLiteral("Kim"));
  coordinator()->didReceiveBroadcastJoinResult(manager(), 2, 77, false);
  drain();
  EXPECT_EQ(center()->fixUserName(), QString());
  EXPECT_EQ(notifications.take(),
            (QStringList{"notification.joinfailed.broadcast.receive {rebooted=0, userID=77}",
                         "broadcastManager:didReceiveJoinResultFailed:selfUserID: {rebooted=0, userID=77}"}));
  EXPECT_EQ(journal.filter(QStringLiteral("alert")),
            (QStringList{"alert 入会失败 | 会议被主持人锁定 | 确认", "alert closed"}));
}

TEST_F(Flow, AnUnexpectedLeaveAlertsAndTerminatesAfterTheAlertCloses) {
  joinAs(55);
  journal.clear();
  notifications.lines.clear();
  // Keeps the alert open until whileOpen has let time pass. Termination must be counted from the
  // closing of the alert, so the 500 ms spent inside it must not bring it about.
  bool closed = false;
  alerts.closeNow = [&] { return closed; };
  alerts.whileOpen = [&] {
    // The alert is open: time passes, nothing terminates until it closes.
    advance(500);
    closed = true;
  };
  coordinator()->didSelfLeaveBroadcastFor(manager(), 1);
  drain();
  // The posted user ID is 0 although the local user had joined as 55.
  EXPECT_EQ(notifications.of(QStringLiteral("broadcastManager:didSelfLeaveBroadcastFor:")),
            QStringList{"broadcastManager:didSelfLeaveBroadcastFor: {userID=0}"});
  EXPECT_EQ(
      journal.filter(QStringLiteral("alert")),
      (QStringList{"alert 温馨提示 | 您被主持人请出会议, 点击确认按钮, 程序结束 | 确认", "alert closed"}));
  EXPECT_FALSE(journal.contains(QStringLiteral("terminate")));
  // 90 ms after the alert closes the program still runs; at 110 ms it has terminated. The delay
  // therefore lies between the two.
  advance(90);
  EXPECT_FALSE(journal.contains(QStringLiteral("terminate")));
  advance(20);
  EXPECT_EQ(journal.last(), QStringLiteral("terminate"));
  EXPECT_EQ(coordinator()->launcherState() & 0x40, 0x40);
}

// Reason 0 is an ordinary leave: it is posted like the others, but brings neither alert nor
// termination. The other two have no text of their own, so the number itself appears in the alert,
// down to the smallest 32-bit value.
TEST_F(Flow, LeaveReasonsAndTheirAlerts) {
  struct Case {
    int64_t reason;
    const char* alert;  // nullptr: none, and no termination
  };
  const Case cases[] = {
      {0, nullptr},
      {9, "alert 温馨提示 | 未知原因退出:9, 点击确认按钮, 程序结束 | 确认"},
      {-2147483648LL, "alert 温馨提示 | 未知原因退出:-2147483648, 点击确认按钮, 程序结束 | 确认"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // The leave in the previous round detached the delegates, so each case starts by attaching
    // them again.
    coordinator()->installBroadcastManagerEventDelegate(coordinator());
    journal.clear();
    coordinator()->didSelfLeaveBroadcastFor(manager(), c.reason);
    drain();
    // Longer than the delay between the alert closing and the termination, so for reason 0 the
    // missing "terminate" is a real result and not just a check made too early.
    advance(200);
    EXPECT_TRUE(journal.contains(QStringLiteral("post broadcastManager:didSelfLeaveBroadcastFor:")));
    if (c.alert == nullptr) {
      EXPECT_EQ(journal.filter(QStringLiteral("alert")), QStringList());
      EXPECT_FALSE(journal.contains(QStringLiteral("terminate")));
    } else {
      // The filter also matches "alert closed", so the first match is taken: the line written when
      // the alert opened.
      EXPECT_EQ(journal.filter(QStringLiteral("alert ")).first(), QString::fromUtf8(c.alert));
      EXPECT_EQ(journal.last(), QStringLiteral("terminate"));
    }
  }
}

}  // namespace
}  // namespace meeting_test
