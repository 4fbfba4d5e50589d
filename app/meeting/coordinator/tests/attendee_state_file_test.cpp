// The attendee state file of the two-process tests: what it holds after each kind of change, the
// numeric order of the IDs, the departing user left out although its session is still present
// while the departure is posted, the variable switching it on and off, and a folder that cannot
// be written.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "app/meeting/coordinator/attendee_state_file.h"
#include "app/meeting/state/tests/meeting_fixture.h"

namespace meeting_test {
namespace {

class AttendeeStateFile : public MeetingTest {
 protected:
  void TearDown() override {
    qunsetenv("PELTRIX_TEST_STATE_FILE");
    QVAttendeeStateFile::installFromEnvironment();
    MeetingTest::TearDown();
  }
  QString path() const { return folder.filePath(QStringLiteral("state.json")); }
  QString read() const {
    QFile in(path());
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()).trimmed() : QStringLiteral("(none)");
  }
  QTemporaryDir folder;
};

TEST_F(AttendeeStateFile, EachChangeRewritesTheAttendeesInIDOrder) {
  qputenv("PELTRIX_TEST_STATE_FILE", path().toUtf8());
  QVAttendeeStateFile::installFromEnvironment();
  const QString me = R"({"order":0,"role":1,"status":0,"userID":5,"userName":"甲","userType":0})";
  const QString bo = R"({"order":0,"role":0,"status":0,"userID":9,"userName":"Bo","userType":0})";
  struct Step {
    const char* what;
    std::function<void()> act;
    QString participants;
    int myUserID = 5;
  };
  const Step steps[] = {
      {"join", [&] { joinAs(5); }, ""},
      {"own arrival", [&] { arrive(user(5, QStringLiteral("甲"), 1)); }, me},
      // "12" sorts before "5" and "9" as text.
      {"arrivals",
       [&] {
         arrive(user(12, QStringLiteral("乙"), 0));
         arrive(user(9, QStringLiteral("Bo"), 0));
       },
       me + "," + bo + R"(,{"order":0,"role":0,"status":0,"userID":12,"userName":"乙","userType":0})"},
      {"update",
       [&] {
         coordinator()->didUpdateUserInfo(manager(), user(12, QStringLiteral("乙二"), 2), 1);
         drain();
       },
       me + "," + bo + R"(,{"order":0,"role":2,"status":0,"userID":12,"userName":"乙二","userType":0})"},
      {"departure",
       [&] {
         coordinator()->didLoseOtherUser(manager(), 12);
         drain();
       },
       me + "," + bo},
      {"self leave",
       [&] {
         coordinator()->didSelfLeaveBroadcastFor(manager(), 0);
         drain();
       },
       "", 0},  // the state forgets the local user
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(read(), QStringLiteral(R"({"myUserID":%1,"participants":[%2]})").arg(step.myUserID).arg(step.participants))
        << step.what;
  }
  // Only the file itself: every write was renamed into place.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"state.json"});
}

TEST_F(AttendeeStateFile, OnlyWhileTheVariableNamesAFile) {
  qputenv("PELTRIX_TEST_STATE_FILE", path().toUtf8());
  QVAttendeeStateFile::installFromEnvironment();
  qunsetenv("PELTRIX_TEST_STATE_FILE");
  QVAttendeeStateFile::installFromEnvironment();  // drops the earlier observer
  joinAs(5);
  arrive(user(5, QStringLiteral("甲")));
  EXPECT_EQ(read(), QStringLiteral("(none)"));
  EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(AttendeeStateFile, AFolderThatCannotBeWrittenLosesNothingElse) {
  QVAttendeeStateFile observer(folder.filePath(QStringLiteral("missing/state.json")));
  joinAs(5);
  arrive(user(5, QStringLiteral("甲")));
  EXPECT_FALSE(observer.write());
  EXPECT_NE(center()->getUserSessionByID(5), nullptr);
  EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

}  // namespace
}  // namespace meeting_test
