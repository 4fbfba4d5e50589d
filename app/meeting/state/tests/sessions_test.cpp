// Participant sessions and their name search.
#include <gtest/gtest.h>

#include <QtCore/QHash>

#include "app/bridge/yw_converter.h"
#include "app/platform/foundation/run_loop.h"
#include "app/meeting/state/pinyin_service.h"
#include "app/meeting/state/tests/meeting_fixture.h"

namespace meeting_test {
namespace {

using Sessions = MeetingTest;

// Parsing is lenient: leading blanks are skipped and digits are read up to the first other
// character. Text without a number and an empty QVariant both give 0, so a result of 0 does not
// tell a real zero from unreadable text.
TEST_F(Sessions, IDTexts) {
  EXPECT_EQ(QVMeetingCenter::stringForLongLong(-5), QStringLiteral("-5"));
  EXPECT_EQ(QVMeetingCenter::stringForLongLong(0), QStringLiteral("0"));
  EXPECT_EQ(QVMeetingCenter::longlongForString(QStringLiteral("  -42abc")), -42);
  EXPECT_EQ(QVMeetingCenter::longlongForString(QStringLiteral("12abc")), 12);
  EXPECT_EQ(QVMeetingCenter::longlongForString(QStringLiteral("abc")), 0);
  EXPECT_EQ(QVMeetingCenter::longlongForString(QVariant()), 0);
  EXPECT_EQ(QVMeetingCenter::longlongForString(QVariant(7)), 7);
  // The ID-based lookup and insert both refuse 0 and leave no session behind. This has to be
  // checked before a record with ID 0 is put in below, since that path does accept it.
  EXPECT_EQ(center()->getUserSessionByID(0), nullptr);
  EXPECT_EQ(center()->insertUserSessionByID(0), nullptr);
  EXPECT_TRUE(center()->activeUserSessions().isEmpty());
  // A record of ID 0 is kept under "0".
  EXPECT_NE(center()->insertOrUpdateUserSessionByInfo(user(0, QStringLiteral("Zero"))), nullptr);
  EXPECT_EQ(center()->activeUserSessions().keys(), QStringList{"0"});
}

// The session holds on to the first record object and copies later fields into it, so anyone
// already holding that pointer sees the new values.
TEST_F(Sessions, ALaterRecordIsCopiedIntoTheAdoptedOne) {
  const YWUserInfoPtr first = user(9, QStringLiteral("Ann"), 0x20 | 1, kHasMic, 0, QStringLiteral("x"));
  const QVUserSessionPtr session = center()->insertOrUpdateUserSessionByInfo(first);
  EXPECT_EQ(session->pinyinFullList(), QStringList{"Ann"});
  // Emptying the map is the probe: a rebuild would fill it again, so finding it still empty after
  // the second record proves that the same name triggered none.
  session->setPinyinMap({});  // an unchanged name does not rebuild the search data
  const YWUserInfoPtr second = user(9, QStringLiteral("Ann"), 2, kHasCamera, 3, QStringLiteral("y"));
  second->order = 4;
  second->privilege = 6;
  EXPECT_EQ(center()->insertOrUpdateUserSessionByInfo(second), session);
  EXPECT_EQ(session->userInfo(), first);
  // The first role was 0x20 | 1 and the second is 2. The low bits are replaced while 0x20
  // survives, giving 0x20 | 2.
  EXPECT_EQ(first->role, 0x20 | 2);  // the media-file flag stays what the first record said
  EXPECT_EQ(first->status, kHasCamera);
  EXPECT_EQ(first->userType, 3);
  EXPECT_EQ(first->strUserData, QStringLiteral("y"));
  EXPECT_EQ(first->order, 4);
  EXPECT_EQ(first->privilege, 6);
  EXPECT_TRUE(session->pinyinMap().isEmpty());
  center()->insertOrUpdateUserSessionByInfo(user(9, QStringLiteral("Bob")));
  EXPECT_EQ(session->pinyinFullList(), QStringList{"Bob"});
  EXPECT_EQ(first->role, 0x20);
  // The other direction: a session whose first record lacked 0x20 does not gain it from a later
  // one.
  const QVUserSessionPtr other = center()->insertOrUpdateUserSessionByInfo(user(10, QStringLiteral("Cy")));
  center()->insertOrUpdateUserSessionByInfo(user(10, QStringLiteral("Cy"), 0x20));
  EXPECT_FALSE(other->userInfo()->isLodUser());
}

// The pending-request entries of one kind: its work date, want-to-open flag, timer and run loop.
std::shared_ptr<platform::Timer> pending(QVariantMap& status, const QString& kind, const QString& suffix = QString()) {
  // The callback does nothing because the tests look only at whether the timer is still valid,
  // which shows if the request was cancelled.
  auto timer = platform::Timer::timer(60, false, [](platform::Timer&) {});
  platform::RunLoop::main()->addTimer(timer, QString::fromLatin1(platform::kDefaultRunLoopMode));
  // The suffix goes after the field name, not after the kind: HandUp with ToolBar gives
  // "HandUpWorkDateToolBar". Without a suffix the key is plain, as in "CameraWorkDate".
  status.insert(kind + "WorkDate" + suffix, 1.0);
  status.insert(kind + "WantToOpen" + suffix, true);
  status.insert(kind + "DoTimeOut" + suffix, QVariant::fromValue(timer));
  status.insert(kind + "RunLoop" + suffix, QVariant::fromValue(platform::RunLoop::main()));
  return timer;
}

TEST_F(Sessions, ClonesAndRemovalWithPendingRequests) {
  // Cloning a session that was never given a user still yields a record object, with an empty name
  // and no search data, so callers can read the copy's record without a null check.
  const QVUserSessionPtr bare = QVUserSession::create();
  const QVUserSessionPtr copy = bare->clone();
  ASSERT_TRUE(copy->userInfo());
  EXPECT_EQ(copy->userName(), QString());
  EXPECT_TRUE(copy->pinyinMap().isEmpty());
  EXPECT_TRUE(copy->charNameList().isEmpty());

  const QVUserSessionPtr session = center()->insertOrUpdateUserSessionByInfo(user(9, QStringLiteral("Ann")));
  const auto camera = pending(session->statusInfo(), QStringLiteral("Camera"));
  const auto hand = pending(session->statusInfo(), QStringLiteral("HandUp"), QStringLiteral("ToolBar"));
  {
    // A clone shares the timer object but gets its own user record. The inner scope ends the
    // clone's life before the next check, which shows that dropping a copy does not cancel the
    // request of the session it came from.
    const QVUserSessionPtr snapshot = session->clone();
    EXPECT_EQ(snapshot->statusInfo().value(QStringLiteral("CameraDoTimeOut")).value<std::shared_ptr<platform::Timer>>(),
              camera);
    EXPECT_EQ(snapshot->userName(), QStringLiteral("Ann"));
    EXPECT_NE(snapshot->userInfo(), session->userInfo());
  }
  EXPECT_TRUE(camera->isValid());
  // Removal invalidates the Camera timer and clears its four entries, yet leaves the HandUp
  // entries with the ToolBar suffix alone. The local pointer keeps the session alive, so its
  // status can still be read afterwards.
  center()->removeUserSessionByID(9);
  EXPECT_FALSE(camera->isValid());
  EXPECT_TRUE(hand->isValid());
  QStringList keys = session->statusInfo().keys();
  keys.sort();
  EXPECT_EQ(keys, (QStringList{"HandUpDoTimeOutToolBar", "HandUpRunLoopToolBar", "HandUpWantToOpenToolBar",
                               "HandUpWorkDateToolBar"}));
  // Removal left this timer valid on the main run loop, so the test ends it itself.
  hand->invalidate();
  // Without a row the wave value is only stored.
  session->setSpeakerWaveValue(7);
  EXPECT_EQ(session->speakerWaveValue(), 7);
}

// The application's user type for an engine code (the converter's table read backwards).
int64_t typeForEngineCode(int32_t code) {
  // Tries types upward from 0 and returns the lowest one that converts to the code, or -1 when
  // none below 1000 does.
  for (int64_t type = 0; type < 1000; ++type)
    if (YWConverter::convertFromYWUserType(type) == code) return type;
  return -1;
}

TEST_F(Sessions, WhatAParticipantMayBecome) {
  struct Case {
    const char* what;
    YWUserInfoPtr info;
    bool lecturer, organizer, privateChat;
  };
  // Type 12 is refused everything, even with role bit 1 set. Engine code 8 rules out lecturer and
  // private chat but still allows organizer, while type 99 gets the same answers as engine code 0.
  const std::vector<Case> cases = {
      {"telephone with the organizer bit", user(1, QStringLiteral("t"), 1, 0, 12), false, false, false},
      {"lecturer bit, engine code 7", user(1, QStringLiteral("a"), 2, 0, typeForEngineCode(7)), true, true, false},
      {"engine code 8", user(1, QStringLiteral("a"), 0, 0, typeForEngineCode(8)), false, true, false},
      {"engine code 0", user(1, QStringLiteral("a"), 0, 0, typeForEngineCode(0)), true, true, true},
      {"user type 99", user(1, QStringLiteral("a"), 0, 0, 99), true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QVUserSessionPtr session = QVUserSession::create();
    session->updateSessionUserInfo(c.info);
    EXPECT_EQ(session->isCanSetRoleLecturer(), c.lecturer);
    EXPECT_EQ(session->isCanSetRoleOrganizer(), c.organizer);
    EXPECT_EQ(session->isCanSetPrivateChatUser(), c.privateChat);
  }
}

TEST_F(Sessions, TelephoneLinesFoldIntoTheirOwners) {
  // A listed participant needs both a session and an entry in the active list. The helper adds the
  // two together; ID 300 below gets only the entry.
  auto present = [&](const YWUserInfoPtr& info) {
    center()->insertOrUpdateUserSessionByInfo(info);
    center()->activeUserList().insert(QVMeetingCenter::stringForLongLong(info->userID),
                                      QVMeetingCenter::stringForLongLong(info->userID));
  };
  // User data "200" names the telephone participant with ID 200, so that line is folded into user
  // 100 and does not appear in the list on its own.
  present(user(100, QStringLiteral("PC"), 0, 0, 0, QStringLiteral("200")));
  present(user(200, QStringLiteral("line"), 0, 0, 12));
  center()->activeUserList().insert(QStringLiteral("300"), QStringLiteral("300"));  // no session
  EXPECT_EQ(center()->getCurrentUserListArray(), QStringList{"100"});
  EXPECT_EQ(center()->getUserSessionByID(100)->userPhoneID(), 200);
  // The entry without a session is removed from the active list itself, not merely left out of the
  // returned array.
  EXPECT_FALSE(center()->activeUserList().contains(QStringLiteral("300")));

  struct Owner {
    const char* data;
    int64_t type;
    int64_t line;
    const char* lineName;
    bool owns;
  };
  // For "010-8888" the groups join to 0108888, which reads as 108888 and matches that line's ID.
  // In the second row the ID 555 does not match, but the line's name equals the text.
  const Owner owners[] = {
      {"010-8888", 0, 108888, "x", true},   // digit groups read as one number, the leading zero gone
      {"010-8888", 0, 555, "010-8888", true},  // or the line's name
      {"555", 0, 555, "x", true},
      {"556", 0, 555, "x", false},
      {"", 0, 555, "", false},  // empty user data owns nothing
      {"555", 12, 555, "x", false},  // a telephone participant owns no line
  };
  for (const Owner& o : owners) {
    SCOPED_TRACE(o.data);
    // Each row reuses ID 1, so without this reset the next owner would be merged into the previous
    // session and older lines would still be present.
    center()->cleanAllSessivoInfoWhenLeaveSelf();
    present(user(1, QStringLiteral("owner"), 0, 0, o.type, QString::fromUtf8(o.data)));
    present(user(o.line, QString::fromUtf8(o.lineName), 0, 0, 12));
    // A parent ID of 0 means that no participant owns the line.
    EXPECT_EQ(center()->getTelPhoneParentUserID(o.line), o.owns ? 1 : 0);
    EXPECT_EQ(center()->equalStrUserDataByUserID(1, o.line), o.owns);
  }
}

// ---- Name search ------------------------------------------------------------------------------

// A test table: 张 zhang, 三 san, 长 chang|zhang (initial z), 城 cheng, 李 li, 四 si, 王 wang,
// 丁 with four readings, 丂 with three.
class TestPinyin : public QVPinyinTable {
 public:
  // A character outside the table gives an empty list here and a zero letter below. Such
  // characters stand for themselves in the spellings, as the A in "wangA" does.
  QStringList readings(char16_t code) const override { return table_.value(code).first; }
  char firstLetter(char16_t code) const override { return table_.value(code).second; }

 private:
  QHash<char16_t, std::pair<QStringList, char>> table_ = {
      {u'张', {{"zhang"}, 'z'}}, {u'三', {{"san"}, 's'}},   {u'长', {{"chang", "zhang"}, 'z'}},
      {u'城', {{"cheng"}, 'c'}}, {u'李', {{"li"}, 'l'}},    {u'四', {{"si"}, 's'}},
      {u'王', {{"wang"}, 'w'}},  {u'丁', {{"da", "db", "dc", "dd"}, 'd'}},
      {u'丂', {{"ra", "rb", "rc"}, 'r'}},
  };
};

// The table is installed through a global pointer to a fixture member, so TearDown must reset it
// before the member is destroyed.
class NameSearch : public ::testing::Test {
 protected:
  void SetUp() override { QVSetPinyinTable(&table); }
  void TearDown() override { QVSetPinyinTable(nullptr); }
  static QVUserSessionPtr named(const QString& name) {
    QVUserSessionPtr session = QVUserSession::create();
    session->updateSessionUserInfo(user(1, name));
    return session;
  }
  TestPinyin table;
};

TEST_F(NameSearch, TheExamplesOfTheSpellingsAndTheirHits) {
  struct Case {
    QString name;
    QStringList full, first;
    QStringList hits, misses;
  };
  // The same visible letter in two encodings: one code point here, e plus a combining accent
  // below. The second must find the first, yet a plain "josel" must not, so accents count.
  const QString composed = QStringLiteral("Jos\u00e9 Li");
  const QString decomposed = QStringLiteral("Jose\u0301");
  // Keys match anywhere and ignore case: "angs" lies inside "zhangsan". "n l" hits through the
  // name, since the spelling drops the space. Three readings times two give six spellings, and
  // their initials keep duplicates, hence rc and rz three times.
  const std::vector<Case> cases = {
      {QStringLiteral("张三"), {"zhangsan"}, {"zs"},
       {"zs", "ZS", "zhang", "angs", "an", "张", "张三"}, {"zhang san", "sz", "zhangsi", ""}},
      {QStringLiteral("长城"), {"changcheng", "zhangcheng"}, {"cc", "zc"},
       {"zhangcheng", "changcheng", "zc", "cc"}, {"zz"}},
      {QStringLiteral("Ann Lee"), {"AnnLee"}, {"AnnLee"}, {"annlee", "ANN LEE", "n l"}, {"ann  lee"}},
      {QStringLiteral("王A"), {"wangA"}, {"wA"}, {"wanga", "wa"}, {"aw"}},
      {composed, {"Jos\u00e9Li"}, {"Jos\u00e9Li"}, {decomposed, "jos\u00e9l"}, {"josel"}},
      {QStringLiteral("丂长"), {"rachang", "razhang", "rbchang", "rbzhang", "rcchang", "rczhang"},
       {"rc", "rz", "rc", "rz", "rc", "rz"}, {"rbz"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const QVUserSessionPtr session = named(c.name);
    EXPECT_EQ(session->pinyinFullList(), c.full);
    EXPECT_EQ(session->pinyinFirstList(), c.first);
    for (const QString& key : c.hits) EXPECT_TRUE(session->isUserNameHitWithKey(key)) << key.toStdString();
    for (const QString& key : c.misses) EXPECT_FALSE(session->isUserNameHitWithKey(key)) << key.toStdString();
  }
}

TEST_F(NameSearch, ThePerCharacterLists) {
  const QVUserSessionPtr session = named(QStringLiteral("张长A"));
  EXPECT_EQ(session->charNameList(), (QStringList{"张", "长", "A"}));
  // Character codes as decimal text: U+5F20 is 24352, U+957F is 38271 and A is 65.
  EXPECT_EQ(session->characterList(), (QStringList{"24352", "38271", "65"}));
  EXPECT_EQ(session->charPinyinList(), (QStringList{"zhang ", "chang|zhang ", "A"}));
  // The second entry comes from the table's single first letter, z, although the first reading is
  // "chang". The whole-name initials instead follow each reading, as "cc" and "zc" show for 长城.
  EXPECT_EQ(session->charPinyinFirstList(), (QStringList{"z", "z", "A"}));
}

TEST_F(NameSearch, ANameChangeRebuildsAndAnEmptyOneKeepsTheOld) {
  const QVUserSessionPtr session = named(QStringLiteral("张三"));
  session->updateSessionUserInfo(user(1, QStringLiteral("李四")));
  EXPECT_FALSE(session->isUserNameHitWithKey(QStringLiteral("zs")));
  EXPECT_TRUE(session->isUserNameHitWithKey(QStringLiteral("ls")));
  EXPECT_EQ(session->charPinyinList(), (QStringList{"li ", "si "}));
  // An empty name does not clear the search data, so the spellings and characters of the previous
  // name remain.
  session->updateSessionUserInfo(user(1, QStringLiteral("")));
  EXPECT_EQ(session->pinyinFullList(), QStringList{"lisi"});
  EXPECT_EQ(session->charNameList(), (QStringList{"李", "四"}));
  EXPECT_FALSE(QVUserSession::create()->isUserNameHitWithKey(QStringLiteral("a")));  // no record
}

TEST_F(NameSearch, ALongNameOfManyReadingsStaysBounded) {
  // Four readings a character: the whole product (4^40) would never end, so the bound shows in
  // the sizes, not in a wall-clock figure that a loaded machine stretches.
  const QString name(40, QChar(u'丁'));
  const QVUserSessionPtr session = named(name);
  const QStringList full = session->pinyinFullList();
  ASSERT_EQ(full.size(), kMaxPinyinSpellings);
  // Every reading starts with d, so all these initials are the same text; they are still counted
  // one per spelling.
  EXPECT_EQ(session->pinyinFirstList().size(), kMaxPinyinSpellings);
  // The first 256 in order: the last four characters vary, the first character slowest.
  EXPECT_EQ(full.first(), QString("da").repeated(40));
  EXPECT_EQ(full[1], QString("da").repeated(39) + "db");
  // With four readings, 256 spellings are 4 to the power 4, so the last entry has its final four
  // characters at "dd" while the 36 before them never left "da".
  EXPECT_EQ(full.last(), QString("da").repeated(36) + QString("dd").repeated(4));
  EXPECT_EQ(MakeUserNamePinyinSets(name).full, full);
}

}  // namespace
}  // namespace meeting_test
