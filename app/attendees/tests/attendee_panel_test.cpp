// The attendee panels: the live panel's strips for host and attendee, its commands, its search
// limit and its reactions to the room; the earlier panel's video area; and the pictures of rows
// in their states, the hover bar, a narrowed search and both panels.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <sys/stat.h>

#include "app/attendees/panels/qv_meeting_contact_view.h"
#include "app/attendees/panels/qv_meeting_contact_view2.h"
#include "app/attendees/rows/qv_contact_view_cell.h"
#include "app/attendees/table/qv_contact_view.h"
#include "app/attendees/tests/attendee_fixture.h"
#include "app/meeting/coordinator/attendee_state_file.h"
#include "app/platform/appkit/event.h"
#include "app/platform/appkit/view_controller.h"
#include "app/platform/appkit/window.h"
#include "app/telephony/windows/qv_telephony_window_controllers.h"
#include "app/platform/foundation/notification_center.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/controls/qv_table_view.h"
#include "app/viewkit/controls/search_field.h"
#include "app/viewkit/views/base_custom_view.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/state_button.h"
#include "app/viewkit/views/my_state_button.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "app/viewkit/windows/base_popover_view.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"
#include "tests/support/qt/golden.h"

namespace meeting_test {
namespace {

using platform::Rect;

constexpr int64_t kSelf = 1;

class AttendeePanel : public AttendeeTest {
 protected:
  void SetUp() override {
    AttendeeTest::SetUp();
    joinAs(kSelf);
    center()->setIsMeetingReach(true);
  }
  void TearDown() override {
    delete panel;
    delete earlier;
    advance(4000, 100);
    AttendeeTest::TearDown();
  }
  void make(int64_t myRole) {
    arriveAs(kSelf, QStringLiteral("我自己"), myRole, kHasMic | kHasCamera | kMicOpen);
    panel = platform::make<QVMeetingContactView2>(Rect(0, 0, 320, 480));
    panel->contactView()->reloadContactUserListIfNeeded(true);  // made after the arrival
    drain();
    fake().clearCalls();
  }
  // The host's panel of crowd(), with the test state file in the folder switched on.
  QString crowdWithStateFile(const QTemporaryDir& folder) {
    const QString path = folder.filePath(QStringLiteral("state.json"));
    qputenv("PELTRIX_TEST_STATE_FILE", path.toUtf8());
    QVAttendeeStateFile::installFromEnvironment();
    make(1);
    crowd();
    return path;
  }
  // Participants in every state a row shows.
  void crowd() {
    arriveAs(2, QStringLiteral("张三"), 2, kHasMic | kHasCamera | kMicOpen | kCameraOpen);
    arriveAs(3, QStringLiteral("李四"), 0, kHasMic | kHandUp, 3);
    arriveAs(4, QStringLiteral("Phone 5550"), 0, kHasMic | kMicOpen, 0, 12);
    arriveAs(5, QStringLiteral("王五"), 0, kHasMic | kHasCamera, 0, 9);
    arriveAs(6, QStringLiteral("Ann"), 0, kHasMic | kHasCamera | kMicOpen, 0, 4);
    center()->getUserSessionByID(kSelf)->setSpeakerWaveValue(95);
    center()->getUserSessionByID(2)->setSpeakerWaveValue(45);
    center()->getUserSessionByID(6)->setSpeakerWaveValue(5);
    panel->contactView()->rebuildIfPending();
    drain();
  }

  QPointer<QVMeetingContactView2> panel;
  QPointer<QVMeetingContactView> earlier;
};

TEST_F(AttendeePanel, StripsForHostAndAttendee) {
  make(1);
  EXPECT_EQ(panel->titleContainer()->frame(), Rect(0, 396, 320, 84));
  EXPECT_EQ(panel->toolsContainer()->frame(), Rect(0, 0, 320, 60));
  EXPECT_EQ(panel->contactContainer()->frame(), Rect(0, 60, 320, 336));
  EXPECT_EQ(panel->buttonAllMute()->frame(), Rect(20, 16, 120, 28));
  EXPECT_EQ(panel->buttonAllHandDown()->frame(), Rect(180, 16, 120, 28));
  EXPECT_EQ(panel->searchField()->frame(), Rect(16, 10, 288, 26));
  EXPECT_EQ(panel->contactCountLabel()->text(), QStringLiteral("(1)"));
  EXPECT_FALSE(panel->buttonInvite()->isEnabled());
  EXPECT_FALSE(panel->buttonAllHandDown()->isEnabled());
  expectMatchesGolden(views_fixtures::render(panel), QStringLiteral("panel_host_alone"));

  // The host role leaves the local user: the strip goes below the edge at once.
  updateAs(kSelf, QStringLiteral("我自己"), 0, kHasMic);
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QStringLiteral("broadcastManager:CancelRoleOrganizer"),
      QVariantMap{{"userID", "1"}, {"oldRoleOrganizer", "1"}, {"newRoleOrganizer", "0"}});
  EXPECT_EQ(panel->toolsContainer()->frame(), Rect(0, -60, 320, 60));
  EXPECT_EQ(panel->contactContainer()->frame(), Rect(0, 0, 320, 396));
}

TEST_F(AttendeePanel, MuteAllHandsDownAndTheirGuard) {
  make(1);
  panel->allMuteButtonDidPressed({});
  center()->setIsAllMuteState(true);
  panel->allMuteButtonDidPressed({});
  EXPECT_EQ(commands({"RoomSetData"}), (std::vector<std::string>{"RoomSetData(mute.all, 1)", "RoomSetData(mute.all, 0)"}));
  EXPECT_EQ(panel->buttonAllMute()->title(), QStringLiteral("全体静音"));  // the title waits for the key
  coordinator()->didReceiveBroadcastInfoKey(manager(), QStringLiteral("mute.all"), 1);
  drain();
  EXPECT_EQ(panel->buttonAllMute()->title(), QStringLiteral("取消静音"));
  coordinator()->didReceiveBroadcastInfoKey(manager(), QStringLiteral("mute.all"), 0);
  drain();
  EXPECT_EQ(panel->buttonAllMute()->title(), QStringLiteral("全体静音"));

  arriveAs(2, QStringLiteral("Ann"), 0, kHandUp);
  coordinator()->handUpUser(manager(), 2, QStringLiteral("q"));
  drain();
  EXPECT_TRUE(panel->buttonAllHandDown()->isEnabled());
  fake().clearCalls();
  panel->allHandDownButtonDidPressed({});
  EXPECT_EQ(commands({"RoomHanddown"}), (std::vector<std::string>{"RoomHanddown(1)"}));

  fake().clearCalls();
  center()->setIsMeetingReach(false);
  panel->allMuteButtonDidPressed({});
  panel->allHandDownButtonDidPressed({});
  EXPECT_TRUE(commands({"RoomSetData", "RoomHanddown"}).empty());
  QVDismissPopoverController* popover = panel->toolsContainer()->popoverController();
  ASSERT_NE(popover, nullptr);
  EXPECT_EQ(popover->dismissView()->text(), QStringLiteral("本机网络连接已断开"));
}

TEST_F(AttendeePanel, SearchIsCutAtThirtyUnitsAndNarrowsTheRows) {
  make(1);
  crowd();
  panel->searchField()->setText(QString(29, QLatin1Char('a')) + QStringLiteral("\U0001F600b"));
  EXPECT_EQ(panel->searchField()->text(), QString(29, QLatin1Char('a')));  // not half a pair
  panel->searchField()->setText(QString(31, QLatin1Char('z')));
  EXPECT_EQ(panel->searchField()->text().size(), 30);
  panel->searchField()->setText(QStringLiteral("zs"));
  EXPECT_EQ(panel->contactView()->showList().size(), 1u);
  EXPECT_EQ(panel->contactCountLabel()->text(), QStringLiteral("(6)"));
  expectMatchesGolden(views_fixtures::render(panel), QStringLiteral("panel_search_zs"));
}

TEST_F(AttendeePanel, RowsInTheirStatesAsHostAndAsAttendee) {
  make(1);
  crowd();
  // A pending camera request on 王五's row.
  auto* pending = qobject_cast<QVContactViewCell*>(center()->getUserSessionByID(5)->userContactCell());
  ASSERT_NE(pending, nullptr);
  pending->startCameraAnimating(true);
  expectMatchesGolden(views_fixtures::render(panel), QStringLiteral("panel_host_rows"));
  // The hover bar on Ann's row, once its fade has ended.
  auto* hovered = qobject_cast<QVContactViewCell*>(center()->getUserSessionByID(6)->userContactCell());
  ASSERT_NE(hovered, nullptr);
  hovered->showHoverActionView();
  advance(300, 50);
  EXPECT_TRUE(hovered->isHoverSupperRunning());
  EXPECT_TRUE(hovered->buttonSupperView()->isHidden());
  EXPECT_EQ(hovered->hoverCareamButton()->title(), QStringLiteral("打开视频"));
  expectMatchesGolden(views_fixtures::render(hovered), QStringLiteral("row_hover_bar"));
  hovered->hideHoverActionView();
  advance(100, 50);
  EXPECT_FALSE(hovered->isHoverSupperRunning());
  EXPECT_EQ(hovered->hoverSupperView()->alphaValue(), 0);
  // Faded out, the bar and its background are hidden too, so that nothing paints them unseen.
  EXPECT_TRUE(hovered->hoverSupperView()->isHidden());
  EXPECT_TRUE(hovered->hoverBackgroundView()->isHidden());
  // A state update of the host's row leaves the faded-out bar hidden.
  hovered->reloadCellContentViewUIState();
  EXPECT_TRUE(hovered->hoverSupperView()->isHidden());
  // A fade-in started before a fade-out ends keeps the bar.
  hovered->hideHoverActionView();
  hovered->showHoverActionView();
  advance(300, 50);
  EXPECT_FALSE(hovered->hoverSupperView()->isHidden());
  EXPECT_FALSE(hovered->hoverBackgroundView()->isHidden());
  hovered->reloadCellContentViewUIState();
  EXPECT_FALSE(hovered->hoverSupperView()->isHidden());
  pending->stopCameraAnimating(true);
  delete panel;

  make(0);
  crowd();
  EXPECT_EQ(panel->toolsContainer()->frame(), Rect(0, -60, 320, 60));
  expectMatchesGolden(views_fixtures::render(panel), QStringLiteral("panel_attendee_rows"));
}

// The pointer crosses a row faster than the bar fades in: the fade-out begun on leaving ends
// first, and the fade-in's end that comes after it must not hide the row's own buttons again.
TEST_F(AttendeePanel, APointerThatOnlyCrossesARowLeavesItsButtonsDrawn) {
  make(1);
  crowd();
  auto* row = qobject_cast<QVContactViewCell*>(center()->getUserSessionByID(2)->userContactCell());
  ASSERT_NE(row, nullptr);
  ASSERT_FALSE(row->cameraButton()->isHidden());
  // The speaking level crowd() gave after the row was made: the bar's first show sets the row's
  // devices again, its microphone's level picture with them.
  row->reloadCellContentViewWaveState();
  const QImage before = views_fixtures::render(row);
  for (double passed_ms : {0.0, 30.0, 150.0}) {
    row->showHoverActionView();
    if (passed_ms > 0) advance(passed_ms, 10);
    row->hideHoverActionView();
    advance(400, 50);
    SCOPED_TRACE(passed_ms);
    EXPECT_FALSE(row->buttonSupperView()->isHidden());
    EXPECT_EQ(row->buttonSupperView()->alphaValue(), 1);
    EXPECT_FALSE(row->isHoverSupperRunning());
    EXPECT_TRUE(row->hoverSupperView()->isHidden());
    EXPECT_TRUE(views_fixtures::render(row) == before) << "the row's camera and hand buttons are not drawn";
  }
  // Two fade-ins before one fade-out: only the last fade decides.
  row->showHoverActionView();
  advance(30, 10);
  row->showHoverActionView();
  advance(30, 10);
  row->hideHoverActionView();
  advance(400, 50);
  EXPECT_FALSE(row->buttonSupperView()->isHidden());
  EXPECT_TRUE(row->hoverSupperView()->isHidden());
  // A bar the pointer stays on still ends up, over hidden row buttons.
  row->showHoverActionView();
  advance(300, 50);
  EXPECT_TRUE(row->isHoverSupperRunning());
  EXPECT_TRUE(row->buttonSupperView()->isHidden());
  EXPECT_FALSE(row->hoverSupperView()->isHidden());
}

// A row that shows its hover bar because a reload found the pointer on it (back from the
// per-attendee menu, which took the pointer out of the window) loses the bar when the pointer
// moves on to another row.
TEST_F(AttendeePanel, TheHoverBarLeavesARowThePointerLeaves) {
  make(1);
  crowd();
  auto window = std::unique_ptr<platform::Window>(platform::make<platform::Window>(Rect(100, 100, 320, 480)));
  window->setContentView(panel);
  window->makeKeyAndOrderFront();
  drain();
  const auto rowOf = [](int64_t id) {
    return qobject_cast<QVContactViewCell*>(center()->getUserSessionByID(id)->userContactCell());
  };
  QVContactViewCell* first = rowOf(2);
  QVContactViewCell* second = rowOf(3);
  ASSERT_TRUE(first != nullptr && second != nullptr);
  const auto onto = [this, &window](QVContactViewCell* row) {
    QTest::mouseMove(window.get(), row->mapTo(window.get(), row->rect().center()));
    advance(300, 50);
  };
  const auto barShown = [](QVContactViewCell* row) {
    return row->hoverSupperView() != nullptr && !row->hoverSupperView()->isHidden();
  };
  onto(first);
  ASSERT_TRUE(barShown(first));
  QEvent leave(QEvent::Leave);  // the menu takes the pointer
  QCoreApplication::sendEvent(window.get(), &leave);
  advance(300, 50);
  ASSERT_FALSE(barShown(first));
  {
    // Back on the row when the menu's choice reloads the list.
    const Rect on_screen = window->convertRectToScreen(first->convertRectToView(first->bounds(), nullptr));
    platform::Event::setMouseLocationOverride(
        platform::Point{on_screen.origin.x + on_screen.size.width / 2, on_screen.origin.y + on_screen.size.height / 2});
    panel->contactView()->reloadData();
    advance(300, 50);
    platform::Event::setMouseLocationOverride(std::nullopt);
  }
  ASSERT_TRUE(barShown(first));
  onto(second);
  EXPECT_FALSE(barShown(first));
  EXPECT_TRUE(barShown(second));
  window.reset();
}

// The hover bar is made at its first show, after the row's state and requests were set: it
// shows them as a bar made with the row would (a camera that is open, a microphone request
// under way), and a request that ends afterwards ends on the bar too.
TEST_F(AttendeePanel, AHoverBarFirstShownLateShowsTheRowsStateAndItsPendingRequest) {
  make(1);
  crowd();
  for (int64_t id : {2, 5}) {
    SCOPED_TRACE(id);
    auto* row = qobject_cast<QVContactViewCell*>(center()->getUserSessionByID(id)->userContactCell());
    ASSERT_NE(row, nullptr);
    const bool camera_open = id == 2;
    row->startMicphoneAnimating(id != 2);
    row->showHoverActionView();
    advance(300, 50);
    ASSERT_TRUE(row->isHoverSupperRunning());
    EXPECT_EQ(row->hoverCareamButton()->selected(), camera_open);
    EXPECT_FALSE(row->hoverCareamButton()->isHidden());
    EXPECT_FALSE(row->hoverMicphoneIndicator()->isHidden());
    EXPECT_FALSE(row->hoverMicphoneSuperProcess()->isHidden());
    EXPECT_TRUE(row->hoverMicphoneButton()->isHidden());
    row->stopMicphoneAnimating(id != 2);
    EXPECT_TRUE(row->hoverMicphoneIndicator()->isHidden());
    EXPECT_TRUE(row->hoverMicphoneSuperProcess()->isHidden());
    EXPECT_FALSE(row->hoverMicphoneButton()->isHidden());
    EXPECT_EQ(row->hoverMicphoneButton()->selected(), row->micphoneButton()->selected());
  }
}

// The test state file's rows say what a row shows: under the hover bar the row's own hand and
// camera buttons are hidden with their container, and they come back once the bar has faded out.
TEST_F(AttendeePanel, TheStateFileRowsFollowTheHoverBar) {
  QTemporaryDir folder;
  const QString path = crowdWithStateFile(folder);
  window.contactView = panel->contactView();
  const auto buttons = [&path] {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return QString();
    const QJsonObject rows = QJsonDocument::fromJson(in.readAll()).object().value("attendeeRows").toObject();
    for (const QJsonValue& value : rows.value("rows").toArray()) {
      const QJsonObject r = value.toObject();
      if (r.value("userID").toInteger() != 2) continue;
      return QStringList{r.value("hand").toString(), r.value("camera").toString(), r.value("micphone").toString()}
          .join('|');
    }
    return QString();
  };
  auto* row = qobject_cast<QVContactViewCell*>(center()->getUserSessionByID(2)->userContactCell());
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(buttons(), QStringLiteral("hidden|selected|selected"));
  row->showHoverActionView();
  advance(300, 50);
  drain();
  ASSERT_TRUE(row->buttonSupperView()->isHidden());
  EXPECT_EQ(buttons(), QStringLiteral("hidden|hidden|selected"));
  row->hideHoverActionView();
  advance(100, 50);
  drain();
  EXPECT_EQ(buttons(), QStringLiteral("hidden|selected|selected"));
  window.contactView = nullptr;
  qunsetenv("PELTRIX_TEST_STATE_FILE");
  QVAttendeeStateFile::installFromEnvironment();
}

// The test state file's "controls" follow the rows on the screen with no notification: a poll
// after the panel moved gives every row's new place, one after the hover bar faded in gives its
// buttons, and a poll where nothing moved leaves the file as it was.
TEST_F(AttendeePanel, TheStateFileControlsFollowTheRowsOnTheScreen) {
  QTemporaryDir folder;
  const QString path = crowdWithStateFile(folder);
  panel->move(0, 0);
  panel->show();
  advance(300, 50);
  const QByteArray name = QFile::encodeName(path);
  const auto inode = [&name] {
    struct stat st {};
    return ::stat(name.constData(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  // Each row as "userID x,y wxh whole [hover buttons]".
  const auto rows = [&path] {
    QFile in(path);
    QStringList out;
    if (!in.open(QIODevice::ReadOnly)) return out;
    const QJsonObject controls = QJsonDocument::fromJson(in.readAll()).object().value("controls").toObject();
    const auto place = [](const QJsonObject& r) {
      return QStringLiteral("%1,%2 %3x%4").arg(r.value("x").toInt()).arg(r.value("y").toInt())
          .arg(r.value("w").toInt()).arg(r.value("h").toInt());
    };
    for (const QJsonValue& value : controls.value("attendeeRows").toArray()) {
      const QJsonObject r = value.toObject();
      QString row = QStringLiteral("%1 %2 %3").arg(r.value("userID").toInteger()).arg(place(r.value("row").toObject()))
                        .arg(r.value("whole").toBool());
      const QJsonObject hover = r.value("hover").toObject();
      for (auto it = hover.begin(); it != hover.end(); ++it) row += QStringLiteral(" %1 %2").arg(it.key(), place(it->toObject()));
      out << row;
    }
    return out;
  };
  const QStringList first = rows();
  ASSERT_EQ(first.size(), 6) << first.join('\n').toStdString();
  const ino_t still = inode();
  advance(600, 50);
  EXPECT_EQ(inode(), still) << "rewritten though nothing moved";

  panel->move(40, 30);
  advance(300, 50);
  const QStringList moved = rows();
  ASSERT_EQ(moved.size(), first.size());
  for (qsizetype i = 0; i < first.size(); ++i) {
    const QStringList was = first[i].split(' '), now = moved[i].split(' ');
    const QStringList xy = was[1].split(',');
    EXPECT_EQ(now[0], was[0]);
    EXPECT_EQ(now[1], QStringLiteral("%1,%2").arg(xy[0].toInt() + 40).arg(xy[1].toInt() + 30)) << now.join(' ').toStdString();
    EXPECT_EQ(now.mid(2), was.mid(2));
  }

  auto* row = qobject_cast<QVContactViewCell*>(center()->getUserSessionByID(2)->userContactCell());
  ASSERT_NE(row, nullptr);
  row->showHoverActionView();
  advance(600, 50);
  const QString hovered = rows().filter(QRegularExpression(QStringLiteral("^2 "))).value(0);
  EXPECT_TRUE(hovered.contains(QStringLiteral(" camera ")) && hovered.contains(QStringLiteral(" microphone ")) &&
              hovered.contains(QStringLiteral(" more ")))
      << hovered.toStdString();
  row->hideHoverActionView();
  advance(600, 50);
  EXPECT_EQ(rows(), moved);
  panel->hide();
  qunsetenv("PELTRIX_TEST_STATE_FILE");
  QVAttendeeStateFile::installFromEnvironment();
}

TEST_F(AttendeePanel, JoinEnablesInviteAndANewPresenterLowersTheOwnHand) {
  make(0);
  coordinator()->didReceiveBroadcastJoinResult(manager(), 0, kSelf, false);
  drain();
  EXPECT_TRUE(panel->buttonInvite()->isEnabled());
  arriveAs(kSelf, QStringLiteral("我自己"), 2, kHandUp);
  fake().clearCalls();
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QStringLiteral("broadcastManager:SetRoleLecturer"),
      QVariantMap{{"userID", "1"}, {"oldRoleLecturer", "0"}, {"newRoleLecturer", "1"}});
  EXPECT_EQ(commands({"RoomHanddown"}), (std::vector<std::string>{"RoomHanddown(0)"}));
}

TEST_F(AttendeePanel, InviteOpensTheInvitationWindow) {
  make(1);
  registerTelephonyWindowControllers();
  panel->inviteUserButtonDidPressed({});
  platform::WindowController* invite = coordinator()->inviteUserWindowController();
  ASSERT_NE(invite, nullptr);
  ASSERT_NE(invite->window(), nullptr);
  EXPECT_TRUE(invite->window()->isVisible());
  invite->window()->close();
  releaseSharedDialogControllersForTests();
}

TEST_F(AttendeePanel, EarlierPanelCollapsesItsVideoArea) {
  arriveAs(kSelf, QStringLiteral("我自己"), 1, kHasMic);
  earlier = platform::make<QVMeetingContactView>(Rect(0, 0, 300, 600));
  EXPECT_EQ(earlier->videoContainer()->frame(), Rect(0, 280, 384, 288));
  EXPECT_EQ(earlier->contactContainer()->frame(), Rect(0, 64, 300, 216));
  EXPECT_EQ(earlier->micphoneButton()->frame().origin, platform::Point(10, 4));
  EXPECT_EQ(earlier->captureButton()->frame().origin, platform::Point(86, 4));
  EXPECT_EQ(earlier->contactLabel()->text(), QStringLiteral("参会人(0)"));
  earlier->contactView()->reloadContactUserListIfNeeded(true);
  expectMatchesGolden(views_fixtures::render(earlier), QStringLiteral("earlier_panel_expanded"));
  earlier->videoHideToggleCollapse({});
  advance(300, 50);
  EXPECT_TRUE(earlier->videoContainer()->isHidden());
  EXPECT_EQ(earlier->contactContainer()->frame(), Rect(0, 64, 300, 504));
  expectMatchesGolden(views_fixtures::render(earlier), QStringLiteral("earlier_panel_collapsed"));
  earlier->videoHideToggleCollapse({});
  advance(300, 50);
  EXPECT_FALSE(earlier->videoContainer()->isHidden());
  EXPECT_EQ(earlier->contactContainer()->frame(), Rect(0, 64, 300, 216));
}

}  // namespace
}  // namespace meeting_test
