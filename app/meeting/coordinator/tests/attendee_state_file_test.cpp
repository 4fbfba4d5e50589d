// The state file of the multi-process tests: what it holds after each kind of change, the
// numeric order of the IDs, the departing user left out although its session is still present
// while the departure is posted, the sections that follow the devices, the connection, the
// documents and the modules, the levels written at most every 250 ms, the controls read every
// 250 ms while their owner lives (a keyed one only when its key moves), a write that would not
// change the file leaving it alone, the variable switching it on and off, and a folder that
// cannot be written.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>

#include <functional>
#include <memory>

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
  // One section of the file as compact JSON text ("(none)" without a file or that section).
  QString section(const char* name) const {
    const QJsonObject data = QJsonDocument::fromJson(read().toUtf8()).object();
    const QJsonValue value = data.value(QLatin1String(name));
    if (value.isUndefined()) return QStringLiteral("(none)");
    return QString::fromUtf8(value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                             : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
  }
  qint64 number(const char* name) const {
    return QJsonDocument::fromJson(read().toUtf8()).object().value(QLatin1String(name)).toInteger(-1);
  }
  void install() {
    qputenv("PELTRIX_TEST_STATE_FILE", path().toUtf8());
    QVAttendeeStateFile::installFromEnvironment();
  }
  QTemporaryDir folder;
};

TEST_F(AttendeeStateFile, EachChangeRewritesTheAttendeesInIDOrder) {
  install();
  const QString idle = R"("camera":"none","hand":false,"level":0,"microphone":"none",)";
  const QString me = "{" + idle + R"("order":0,"role":1,"status":0,"userID":5,"userName":"甲","userType":0})";
  const QString bo = "{" + idle + R"("order":0,"role":0,"status":0,"userID":9,"userName":"Bo","userType":0})";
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
       me + "," + bo + ",{" + idle + R"("order":0,"role":0,"status":0,"userID":12,"userName":"乙","userType":0})"},
      {"update",
       [&] {
         coordinator()->didUpdateUserInfo(manager(), user(12, QStringLiteral("乙二"), 2), 1);
         drain();
       },
       me + "," + bo + ",{" + idle + R"("order":0,"role":2,"status":0,"userID":12,"userName":"乙二","userType":0})"},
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
    EXPECT_EQ(section("participants"), "[" + step.participants + "]") << step.what;
    EXPECT_EQ(number("myUserID"), step.myUserID) << step.what;
  }
  // Only the file itself: every write was renamed into place.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"state.json"});
}

// The value of `key` in one section, as JSON text.
QString field(const QString& section, const char* key) {
  const QJsonValue value = QJsonDocument::fromJson(section.toUtf8()).object().value(QLatin1String(key));
  return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

TEST_F(AttendeeStateFile, SectionsFollowDevicesConnectionDocumentsAndModules) {
  install();
  joinAs(5);
  const qint64 joined = clock.steadyNs();
  auto document = std::make_shared<YWDocDocument>();
  document->docID = 3;
  document->docName = QStringLiteral("讲义.pdf");
  auto anno = std::make_shared<YWAnnoBase>();
  anno->annoID = 7;
  auto other = std::make_shared<YWAnnoBase>();
  other->annoID = 8;
  auto removed = std::make_shared<YWAnnoBase>();
  removed->annoID = 9;
  QVMeetingDelegate* c = coordinator();
  QVMeetingManager* m = manager();
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* section;
    const char* key;
    QString expected;
  };
  const Step steps[] = {
      {"joined", [] {}, "connection", "state", R"("joined")"},
      {"join time", [] {}, "events", "joinNs", QString::number(joined)},
      {"devices of others",
       [&] {
         arrive(user(9, QStringLiteral("Bo"), 0, kHasMic | kHasCamera | kMicOpen | kHandUp));
         arrive(user(12, QStringLiteral("乙"), 0, kHasMic | kMicOpen | kMicMute | kHasCamera | kCameraOpen));
       },
       "participants", nullptr,
       R"([{"camera":"closed","hand":true,"microphone":"open","userID":9},)"
       R"({"camera":"open","hand":false,"microphone":"muted","userID":12}])"},
      {"own microphone",
       [&] {
         c->broadcastManagerDidActivateMicrophone(m);
         drain();
       },
       "audio", "microphone", "true"},
      {"document module",
       [&] {
         c->didReceiveDocModuleInitResult(m, true);
         drain();
       },
       "modules", "document", "true"},
      {"document, page and two annotations",
       [&] {
         c->didOpenDocument(m, document);
         c->didSlideToPage(m, 12, 3, 1);
         for (int step = 1; step <= 3; ++step) c->didReceiveAnno(m, anno, 12, 3);  // one stroke's steps
         c->didReceiveAnno(m, other, 12, 3);
         c->didReceiveAnno(m, removed, 12, 3);
         c->didRemoveAnno(m, 9, 12, 3);
         c->didRemoveAnno(m, 1, 99, 3);  // never seen arriving: nothing taken away
         drain();
       },
       "documents", "open", R"([{"annotations":{"12":2},"id":"3","name":"讲义.pdf","page":"12","step":1}])"},
      // The engine reports only the others' annotations; the drawer's page holds its own too.
      {"the user's own annotations beside those that arrived",
       [&] {
         QVAttendeeStateFile::noteOwnAnnotation(3, 12, 41, true);
         for (int step = 1; step <= 2; ++step) QVAttendeeStateFile::noteOwnAnnotation(3, 12, 42, true);
         QVAttendeeStateFile::noteOwnAnnotation(3, 12, 43, true);
         QVAttendeeStateFile::noteOwnAnnotation(3, 12, 43, false);
         QVAttendeeStateFile::noteOwnAnnotation(3, 14, 44, false);  // never added: nothing taken away
       },
       "documents", "open", R"([{"annotations":{"12":4},"id":"3","name":"讲义.pdf","page":"12","step":1}])"},
      {"a page cleared at once (ID 0)",
       [&] {
         c->didRemoveAnno(m, 0, 12, 3);
         drain();
       },
       "documents", "open", R"([{"annotations":{"12":0},"id":"3","name":"讲义.pdf","page":"12","step":1}])"},
      {"reconnect",
       [&] {
         c->broadcastManagerWillStartReconnect(m);
         drain();
       },
       "connection", nullptr, R"({"reconnects":1,"state":"reconnecting"})"},
      {"a restarted server's meeting has no documents", [] {}, "documents", "open", "[]"},
      {"rejoined",
       [&] {
         clock.advanceMs(500);
         joinAs(5);
       },
       "connection", nullptr, R"({"reconnects":1,"state":"joined"})"},
      {"the first join's time stays", [] {}, "events", "joinNs", QString::number(joined)},
  };
  for (const Step& step : steps) {
    step.act();
    QString text = section(step.section);
    if (step.key != nullptr) {
      text = field(text, step.key);
    } else if (text.startsWith('[')) {  // the participants, by the fields under test
      QJsonArray kept;
      for (const QJsonValue& row : QJsonDocument::fromJson(text.toUtf8()).array()) {
        const QJsonObject p = row.toObject();
        if (p.value(QStringLiteral("userID")).toInteger() == 5) continue;
        kept.append(QJsonObject{{QStringLiteral("userID"), p.value(QStringLiteral("userID"))},
                                {QStringLiteral("microphone"), p.value(QStringLiteral("microphone"))},
                                {QStringLiteral("camera"), p.value(QStringLiteral("camera"))},
                                {QStringLiteral("hand"), p.value(QStringLiteral("hand"))}});
      }
      text = QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Compact));
    }
    EXPECT_EQ(text, step.expected) << step.what;
  }
}

TEST_F(AttendeeStateFile, MovingLevelsAreWrittenAtMostEvery250Milliseconds) {
  install();
  joinAs(5);
  arrive(user(5, QStringLiteral("甲"), 1, kHasMic | kMicOpen));
  advance(300);  // the last write is old: the first level goes out at once
  const auto level = [this] { return field(section("participants").mid(1).chopped(1), "level"); };
  coordinator()->microphoneAudioWaveValue(manager(), 5);
  drain();
  EXPECT_EQ(level(), "5");
  coordinator()->microphoneAudioWaveValue(manager(), 7);
  coordinator()->microphoneAudioWaveValue(manager(), 8);
  drain();
  EXPECT_EQ(level(), "5") << "a level 0 ms after a write";
  advance(240);
  EXPECT_EQ(level(), "5") << "240 ms after a write";
  advance(20);
  EXPECT_EQ(level(), "8") << "the last level, once 250 ms have passed";
  // Any other change writes at once, the levels with it.
  coordinator()->microphoneAudioWaveValue(manager(), 2);
  coordinator()->broadcastManagerDidActivateMicrophone(manager());
  drain();
  EXPECT_EQ(level(), "2");
}

TEST_F(AttendeeStateFile, ControlsAreReadEveryQuarterSecondWhileTheirOwnerLives) {
  install();
  joinAs(5);
  int x = 10;
  auto owner = std::make_unique<QObject>();
  QVAttendeeStateFile::setControls(QStringLiteral("bar"), owner.get(), [&x] { return QJsonValue(x); });
  EXPECT_EQ(section("controls"), "{}") << "not read before the next poll";
  advance(250);
  EXPECT_EQ(section("controls"), R"({"bar":10})");
  x = 11;
  advance(240);
  EXPECT_EQ(section("controls"), R"({"bar":10})") << "between two polls";
  advance(20);
  EXPECT_EQ(section("controls"), R"({"bar":11})");
  owner.reset();
  advance(260);
  EXPECT_EQ(section("controls"), "{}");
}

// Every write is a new file renamed into place, so the file's inode tells whether it was rewritten.
TEST_F(AttendeeStateFile, AWriteThatWouldNotChangeTheFileLeavesItAlone) {
  install();
  joinAs(5);
  arrive(user(5, QStringLiteral("甲"), 1, kHasMic | kMicOpen));
  const QByteArray name = QFile::encodeName(path());
  const auto inode = [&name] {
    struct stat st {};
    return ::stat(name.constData(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  advance(300);
  coordinator()->microphoneAudioWaveValue(manager(), 5);
  drain();
  const ino_t first = inode();
  ASSERT_NE(first, ino_t(0));
  struct Step {
    const char* what;
    int level;
    bool rewritten;
  };
  for (const Step& step : {Step{"the same level again", 5, false}, Step{"a level that moved", 6, true},
                           Step{"that level again", 6, false}}) {
    const ino_t before = inode();
    advance(300);
    coordinator()->microphoneAudioWaveValue(manager(), step.level);
    drain();
    EXPECT_EQ(inode() != before, step.rewritten) << step.what;
    EXPECT_EQ(field(section("participants").mid(1).chopped(1), "level"), QString::number(step.level)) << step.what;
  }
  // A file removed behind its back is written again, though nothing changed.
  ASSERT_TRUE(QFile::remove(path()));
  advance(300);
  coordinator()->microphoneAudioWaveValue(manager(), 6);
  drain();
  EXPECT_EQ(field(section("participants").mid(1).chopped(1), "level"), "6");
}

// The providers are asked once for each write and each poll (their geometry walks are the cost
// of a write), and a level that did not move asks nothing: the file would come out the same.
TEST_F(AttendeeStateFile, ProvidersAreReadOncePerWriteAndNotForALevelThatDidNotMove) {
  install();
  joinAs(5);
  arrive(user(5, QStringLiteral("甲"), 1, kHasMic | kMicOpen));
  int reads = 0, x = 1;
  auto owner = std::make_unique<QObject>();
  QVAttendeeStateFile::setControls(QStringLiteral("bar"), owner.get(), [&] {
    ++reads;
    return QJsonValue(x);
  });
  advance(600);  // the poll's write of the new provider is old: a moved level goes out at once
  struct Step {
    const char* what;
    std::function<void()> act;
    int reads;
    const char* level;
    const char* controls;
  };
  const Step steps[] = {
      {"a level that moved", [&] { coordinator()->microphoneAudioWaveValue(manager(), 5); }, 1, "5", R"({"bar":1})"},
      {"that level again", [&] { coordinator()->microphoneAudioWaveValue(manager(), 5); }, 0, "5", R"({"bar":1})"},
      {"a poll that finds the same", [&] { advance(250); }, 1, "5", R"({"bar":1})"},
      {"a poll that finds a change", [&] { x = 2; advance(250); }, 1, "5", R"({"bar":2})"},
      {"another change", [&] { coordinator()->broadcastManagerDidActivateMicrophone(manager()); }, 1, "5",
       R"({"bar":2})"},
  };
  for (const Step& step : steps) {
    const int before = reads;
    step.act();
    drain();
    EXPECT_EQ(reads - before, step.reads) << step.what;
    EXPECT_EQ(field(section("participants").mid(1).chopped(1), "level"), QString::fromUtf8(step.level)) << step.what;
    EXPECT_EQ(section("controls"), QString::fromUtf8(step.controls)) << step.what;
  }
}

// A provider with a key is asked only when its key moved, and a poll that finds every answer as
// it was writes nothing (the file's inode stays); a key that moved to the same answer writes
// nothing either, and a provider's end is a change.
TEST_F(AttendeeStateFile, AKeyedProviderIsAskedOnlyWhenItsKeyMoves) {
  install();
  joinAs(5);
  int reads = 0, x = 1;
  QByteArray key = "a";
  auto owner = std::make_unique<QObject>();
  QVAttendeeStateFile::setControls(QStringLiteral("rows"), owner.get(), [&key] { return key; }, [&] {
    ++reads;
    return QJsonValue(x);
  });
  const QByteArray name = QFile::encodeName(path());
  const auto inode = [&name] {
    struct stat st {};
    return ::stat(name.constData(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  advance(250);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(section("controls"), R"({"rows":1})");
  struct Step {
    const char* what;
    std::function<void()> act;
    int reads;
    bool rewritten;
    const char* controls;
  };
  const Step steps[] = {
      {"a poll where nothing moved", [] {}, 0, false, R"({"rows":1})"},
      {"an answer that would differ under the same key", [&] { x = 2; }, 0, false, R"({"rows":1})"},
      {"the key moves", [&] { key = "b"; }, 1, true, R"({"rows":2})"},
      {"the key moves to the same answer", [&] { key = "c"; }, 1, false, R"({"rows":2})"},
      {"the owner ends", [&] { owner.reset(); }, 0, true, "{}"},
  };
  for (const Step& step : steps) {
    const int before = reads;
    const ino_t file = inode();
    step.act();
    advance(250);
    EXPECT_EQ(reads - before, step.reads) << step.what;
    EXPECT_EQ(inode() != file, step.rewritten) << step.what;
    EXPECT_EQ(section("controls"), QString::fromUtf8(step.controls)) << step.what;
  }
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
