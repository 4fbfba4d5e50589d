// The media manager over the fake engine: the table through a reconnect and removals, the
// state each event leaves, the command guards with the calls they send, the delete rights by
// role and owner, and the owner read from an item ID.
#include <gtest/gtest.h>

#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/multimedia/qv_multi_title_view_manage.h"
#include "app/multimedia/yw_lod_manager.h"

namespace {

YWLiveodItemPtr item(const QString& id, int32_t type = 1) {
  auto made = std::make_shared<YWLiveodItem>();
  made->strID = id;
  made->strName = id.section(QLatin1Char('*'), 2, 2);
  made->type = type;
  return made;
}

TEST(LodItemOwner, ReadAsTheEngineWritesIt) {
  // The owner is the second field. Reading stops at the first character that is not a digit, so
  // "12ab" gives 12, and an empty field gives 0. No second field at all, or a number too large for
  // 64 bits, gives no owner, which callers can tell apart from 0.
  const std::pair<const char*, std::optional<int64_t>> cases[] = {
      {"local*12345*clip*/tmp/a.mp4", 12345}, {"server*-1*x*http://h/x", -1}, {"relay*-1*n*s*c*t", -1},
      {"local*7", 7},                         {"local*+8*a*b", 8},            {"local*12ab*n*u", 12},
      {"local**n*u", 0},                      {"local", std::nullopt},         {"", std::nullopt},
      {"local*99999999999999999999*n*u", std::nullopt},
  };
  for (const auto& [id, owner] : cases) EXPECT_EQ(lodItemOwnerOfID(QString::fromUtf8(id)), owner) << id;
}

class LodManager : public meeting_test::MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    joinAs(1);
  }
  std::vector<std::string> sent() { return commands({"LodStart", "LodSkip", "LodPause", "LodStop"}); }
  // A separate manager for each test, constructed before SetUp joins the meeting. It is not the
  // shared instance that the title manager test drives.
  YWLodManager lods{manager()};
};

TEST_F(LodManager, TheTableFollowsAnnouncementsRemovalsAndReconnects) {
  const YWLiveodItemPtr a = item("local*2*a*/a.mp4");
  lods.OnLodResourceAdd(a);
  lods.OnLodResourceAdd(item("local*2*b*/b.mp4"));
  lods.OnLodResourceAdd(item(QString()));  // no ID: dropped
  EXPECT_EQ(lods.lodmedias().size(), 2);
  EXPECT_EQ(lods.getLiveodItem("local*2*a*/a.mp4"), a);
  EXPECT_EQ(lods.getLiveodItem(""), nullptr);
  // A new record with the same ID as the stored one: events are matched by ID, not by pointer.
  lods.OnLodStart(item("local*2*a*/a.mp4"));
  EXPECT_TRUE(lods.isHasOneLodItemRunning());
  lods.OnLodResourceRemove("local*2*b*/b.mp4");  // another item: the current one stays
  EXPECT_EQ(lods.currentLodID(), "local*2*a*/a.mp4");
  EXPECT_EQ(lods.currentLodState(), 3);
  // Removing the current item clears both its ID and its state, unlike the removal of the other
  // item above.
  lods.OnLodResourceRemove("local*2*a*/a.mp4");
  EXPECT_TRUE(lods.currentLodID().isEmpty());
  EXPECT_EQ(lods.currentLodState(), 0);
  lods.OnLodResourceAdd(item("local*2*c*/c.mp4"));
  lods.OnLodJoinConfirm(false);  // a failed confirmation empties the table too
  EXPECT_TRUE(lods.lodmedias().isEmpty());
  EXPECT_TRUE(lods.reconnected());
}

TEST_F(LodManager, EventsSetTheRecordsAndTheCurrentState) {
  const QString id = QStringLiteral("local*1*a*/a.mp4");
  lods.OnLodResourceAdd(item(id));
  // Each row gives the manager's state, the state left in the record, and whether an item counts
  // as running. The manager's state is the record's value with bit 0 set: 2 becomes 3, 4 becomes
  // 5, 8 becomes 9, and after a stop 0 becomes 1.
  struct Step {
    void (YWLodManager::*event)(const YWLiveodItemPtr&);
    int64_t current;
    int64_t record;
    bool running;
  } steps[] = {
      {&YWLodManager::OnLodStart, 3, 2, true},  {&YWLodManager::OnLodPlaying, 5, 4, true},
      {&YWLodManager::OnLodPause, 9, 8, true},  {&YWLodManager::OnLodStop, 1, 0, false},
  };
  for (const Step& step : steps) {
    const YWLiveodItemPtr record = item(id);
    // Starts from the paused value to prove that each event replaces the state and does not add to
    // it: a start must leave 2, not 10.
    record->lodState = 8;
    (lods.*step.event)(record);
    EXPECT_EQ(lods.currentLodState(), step.current);
    // Bit 0 is masked out, so the test does not fix its value in the record.
    EXPECT_EQ(record->lodState & ~int64_t(1), step.record);
    EXPECT_EQ(lods.isHasOneLodItemRunning(), step.running);
  }
  lods.OnLodFailed(id);
  // A failure leaves the item in the table with state 1 but takes it out of the event table.
  EXPECT_EQ(lods.getLiveodItem(id)->lodState, 1);
  EXPECT_FALSE(lods.eventLodmedias().contains(id));
}

TEST_F(LodManager, CommandsSendOnlyWhatTheirGuardsAllow) {
  const YWLiveodItemPtr a = item("local*1*a*/a.mp4");
  // This position is what a start or a skip sends, seen as 1500 in the calls expected below.
  a->dwCurrentTime = 1500;
  EXPECT_FALSE(lods.callLodPause(a));  // not started by this client
  EXPECT_FALSE(lods.callLodSkip(a));   // the engine reports it neither started nor playing
  EXPECT_FALSE(lods.callLodStop(a));
  EXPECT_TRUE(sent().empty());
  // The refused commands still made this item the player's item.
  EXPECT_EQ(lods.playerLodID(), a->strID);
  // This call passes the guards and does reach the engine, so it accounts for the first of the two
  // LodStart entries that open the expected list.
  EXPECT_FALSE(lods.callLodStart(a));  // the engine refuses: the player state stays
  EXPECT_EQ(lods.playerState(), 0);
  // From here on the engine accepts the four commands, so a false result can only come from a
  // guard.
  for (int slot : {109, 110, 111, 112}) fake().answer(slot, 1);
  EXPECT_TRUE(lods.callLodStart(a));
  EXPECT_EQ(lods.playerState(), 1 | 4);
  EXPECT_TRUE(lods.callLodPause(a));
  // Refused before sending, which is why the list holds two pauses although three were called.
  EXPECT_FALSE(lods.callLodPause(a));  // already paused
  EXPECT_TRUE(lods.callLodStart(a));   // resumes
  EXPECT_TRUE(lods.callLodPause(a));
  // Only the engine's own report turns the next start into a LodSkip; the accepted starts before
  // it did not, and the resume was still sent as LodStart.
  lods.OnLodStart(item("local*1*a*/a.mp4"));  // the engine reports it started: a start is a seek
  EXPECT_TRUE(lods.callLodStart(a));
  EXPECT_TRUE(lods.callLodStop(a));
  EXPECT_EQ(lods.playerState(), 0);
  EXPECT_EQ(sent(), (std::vector<std::string>{"LodStart(local*1*a*/a.mp4, 1500, 1)", "LodStart(local*1*a*/a.mp4, 1500, 1)",
                                              "LodPause(local*1*a*/a.mp4)", "LodStart(local*1*a*/a.mp4, 1500, 1)",
                                              "LodPause(local*1*a*/a.mp4)", "LodSkip(local*1*a*/a.mp4, 1500)",
                                              "LodStop(local*1*a*/a.mp4)"}));
}

TEST_F(LodManager, OnlyAHostOrTheOwnerOfALocalFileMayDeleteIt) {
  lods.OnLodResourceAdd(item("local*1*mine*/a.mp4"));
  lods.OnLodResourceAdd(item("local*2*theirs*/b.mp4"));
  // User 1 owns this item too, but it is a server item, so ownership alone does not allow the
  // deletion.
  lods.OnLodResourceAdd(item("server*1*served*http://h/c.mp4", 2));
  arrive(meeting_test::user(1, QStringLiteral("Me"), 2));  // presenter, not host
  EXPECT_TRUE(lods.canDeleteLiveodItemWithLodID("local*1*mine*/a.mp4"));
  EXPECT_FALSE(lods.canDeleteLiveodItemWithLodID("local*2*theirs*/b.mp4"));
  EXPECT_FALSE(lods.canDeleteLiveodItemWithLodID("server*1*served*http://h/c.mp4"));
  // The ID names user 1 as owner, yet the item is not in the table, so a user who is not host is
  // refused.
  EXPECT_FALSE(lods.canDeleteLiveodItemWithLodID("local*1*gone*/d.mp4"));
  // Role 1 makes the local user host. A host may delete another user's file, and the answer is
  // true even for an ID the table does not hold.
  coordinator()->didUpdateUserInfo(manager(), meeting_test::user(1, QStringLiteral("Me"), 1), 1);
  drain();
  EXPECT_TRUE(lods.canDeleteLiveodItemWithLodID("local*2*theirs*/b.mp4"));
  EXPECT_TRUE(lods.canDeleteLiveodItemWithLodID("local*1*gone*/d.mp4"));
}

TEST_F(LodManager, TheTitleManagerRefusesDocumentChangesWhileAShareOrMediaIsOnShow) {
  QVMultiTitleViewManage* titles = QVMultiTitleViewManage::sharedInstance();
  // Each row is the show mode, then whether a media change and a document change may move the
  // selector. Mode 4 blocks both, 8 blocks only media, 16 blocks only documents, and 1 with 32
  // blocks neither.
  const std::tuple<int64_t, bool, bool> cases[] = {{0, true, true}, {4, false, false}, {8, false, true},
                                                   {16, true, false}, {1 | 32, true, true}};
  for (const auto& [mode, lod, doc] : cases) {
    titles->setViewShowMode(mode);
    EXPECT_EQ(titles->isCanSetDocSelectorByLiveodItemChange(), lod) << mode;
    EXPECT_EQ(titles->isCanSetDocSelectorByDocumentChange(), doc) << mode;
  }
  // Mode 0 allows both changes, so the refusal below can only come from the playing item.
  titles->setViewShowMode(0);
  // The title manager consults the shared media manager, so the event must go there and not to the
  // fixture's own one. The stop below also leaves that shared state with nothing running.
  YWLodManager::sharedInstance()->OnLodStart(item("local*1*a*/a.mp4"));  // a media item plays
  EXPECT_FALSE(titles->isCanSetDocSelectorByDocumentChange());
  YWLodManager::sharedInstance()->OnLodStop(item("local*1*a*/a.mp4"));
  EXPECT_TRUE(titles->isCanSetDocSelectorByDocumentChange());
}

}  // namespace
