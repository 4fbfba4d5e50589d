// The region's logic on the fake engine and the state's real roster: a new region, the records,
// the ID list and the pool, the sort, the remap and the grid sizes, the layout rectangles, which
// tiles' video plays, the show modes, and the engine's video calls in their exact order.
#include <gtest/gtest.h>

#include "app/videotiles/qv_video_item_view.h"
#include "app/videotiles/qv_video_region_view.h"
#include "app/videotiles/tests/video_tiles_fixture.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/views/state_button.h"

namespace tiles_test {
namespace {

using platform::Rect;

// Drives one region at a time. The roster and the fake engine belong to the base fixture and
// outlive a region, so calling make() again gives an empty region facing the same users. A user
// goes through separate steps here: person() or people() makes it known, records() gives the
// region a record with a join date, and the sort or the remap then binds a view to it.
class Region : public TilesTest {
 protected:
  // The region goes first, while the hooks still point at meetingView; the base then drains the
  // queue and takes the hooks away.
  void TearDown() override {
    region.reset();
    TilesTest::TearDown();
  }
  // Replaces any earlier region. The new one is built before the old one is destroyed, since
  // reset() receives it as a finished argument; pointers to the earlier region are stale
  // afterwards.
  QVVideoRegionView* make(const Rect& frame = Rect(0, 0, 600, 400)) {
    region.reset(platform::make<QVVideoRegionView>(frame));
    return region.get();
  }
  // Records for the users, each joined one second after the one before.
  void records(const QList<int64_t>& ids) {
    // next_ runs on through the whole test, so a later call gives newer dates than an earlier one,
    // even for a new region. Listing order is thus join order, which the sort tests rely on.
    for (int64_t id : ids) {
      QVVideoItemInfo* info = region->insertVideoItemInfoByItemID(id);
      info->joinDate = QDateTime::fromSecsSinceEpoch(1'700'000'000 + next_++, Qt::UTC);
    }
  }
  // Both ends are included. A later person() with the same ID overwrites the engine's entry, which
  // is how a test turns one of these plain users into a host.
  void people(int64_t from, int64_t to, int64_t role = 0) {
    for (int64_t id = from; id <= to; ++id) person(id, QStringLiteral("U%1").arg(id), role);
  }
  static QStringList texts(const QList<int64_t>& ids) {
    QStringList out;
    for (int64_t id : ids) out << QString::number(id);
    return out;
  }
  // The users of the pool's views in pool order (0 for a free one), and which are shown.
  QList<int64_t> pool() const {
    QList<int64_t> out;
    for (QVVideoItemView* view : region->videoSubviews()) out << view->userID();
    return out;
  }
  QList<bool> poolShown() const {
    QList<bool> out;
    for (QVVideoItemView* view : region->videoSubviews()) out << !view->isHidden();
    return out;
  }
  std::unique_ptr<QVVideoRegionView> region;
  int next_ = 0;
};

TEST_F(Region, ANewRegion) {
  make();
  EXPECT_EQ(region->maxVideos, 16);
  EXPECT_EQ(region->showMode(), 3);
  EXPECT_EQ(region->lastShowMode, 3);
  EXPECT_TRUE(region->hasOneVideoMode);
  EXPECT_EQ(region->lineSubviews, 1);
  EXPECT_EQ(region->itemSubviewsMax, 1);
  EXPECT_TRUE(region->videoItemIDs.isEmpty());
  EXPECT_TRUE(region->videoItemInfos().isEmpty());
  // Four views exist before anybody joins, but only the first is shown, as the placeholder
  // numbered 1 of a one-cell grid. It is inset by 1 on each side: 600 - 2 = 598 and 400 - 2 = 398.
  EXPECT_EQ(pool(), QList<int64_t>({0, 0, 0, 0}));
  EXPECT_EQ(poolShown(), QList<bool>({true, false, false, false}));
  EXPECT_EQ(region->videoSubviews()[0]->frame(), Rect(1, 1, 598, 398));
  EXPECT_EQ(region->videoSubviews()[0]->backgroundLabel()->text(), QStringLiteral("1"));
  // The hidden views wait at the origin, in the size FullScreenRectangles finds for the small
  // tiles of a 600 x 400 region.
  EXPECT_EQ(region->videoSubviews()[1]->frame(), Rect(0, 0, 188, 140));
  EXPECT_TRUE(region->fullScreenBackSubs()->isHidden());
  EXPECT_TRUE(region->acceptsFirstResponder());
}

TEST_F(Region, RecordsAndTheIDList) {
  make();
  people(5, 9);
  QVVideoItemInfo* first = region->insertVideoItemInfoByItemID(5);
  const QDateTime joined = first->joinDate;
  // A second insert hands back the existing record and leaves its join date alone, so a repeated
  // join cannot change a user's rank.
  EXPECT_EQ(region->insertVideoItemInfoByItemID(5), first);
  EXPECT_EQ(first->joinDate, joined);
  EXPECT_EQ(region->insertVideoItemInfoByItemID(0), nullptr);
  EXPECT_EQ(region->videoItemInfos().size(), 1);
  EXPECT_EQ(region->getVideoItemInfoByItemID(0), nullptr);

  region->videoItemIDs = texts({5, 7, 9});
  // The indexes just outside a list of three, -1 and 3, give 0, the value that stands for no user.
  const struct {
    qint64 index;
    qint64 user;
  } at[] = {{-1, 0}, {0, 5}, {2, 9}, {3, 0}};
  for (const auto& c : at) EXPECT_EQ(region->userIDOfVideoItemAtIndex(c.index), c.user) << c.index;
  EXPECT_EQ(region->fixVideoItemIDsList(), texts({5, 7, 9}));
  region->isVideoShowModeFullScreen = true;
  region->fullScreenUserID = 7;
  // Only the full-screen user moves, to the front; 5 and 9 keep their relative order.
  EXPECT_EQ(region->fixVideoItemIDsList(), texts({7, 5, 9}));
  region->isVideoShowModeFullScreen = false;
  EXPECT_FALSE(region->IDsHasUserID(0));
  EXPECT_EQ(region->IDsIndexOfUserID(9), 2);
  // The result is false although 7 does leave the list, so it cannot be read as a success flag.
  EXPECT_FALSE(region->IDsRemoveUserID(7));
  EXPECT_EQ(region->videoItemIDs, texts({5, 9}));

  QList<int64_t> many;
  for (int64_t id = 100; id < 118; ++id) many << id;
  records(many);
  region->videoItemIDs = texts(many);
  // maxVideos is 16, so of the 18 IDs 100 to 117 the last two are cut. The cut goes by list order
  // and keeps the earliest joiners here, unlike the sort, which would keep the newest.
  region->resetVideoItemCountByShowVideoUserList();
  EXPECT_EQ(region->videoItemIDs, texts(many.mid(0, 16)));
  EXPECT_NE(region->getVideoItemInfoByItemID(117), nullptr) << "records stay";
}

TEST_F(Region, RemovingABoundRecordFreesItsViewButKeepsItsID) {
  make();
  people(5, 6);
  region->didUserJoinVideo(5);
  region->didUserJoinVideo(6);
  QVVideoItemView* view = region->getVideoItemViewByItemID(5);
  ASSERT_NE(view, nullptr);
  // Empties the journal of the joins' calls, so that the list below holds the removal's alone.
  videoCalls();
  region->removeVideoItemInfoByItemID(5);
  EXPECT_EQ(view->userID(), 0);
  // The view's own undisplay, then the reset of its user's.
  EXPECT_EQ(videoCalls(), QStringList({"undisplay 5", "undisplay 5"}));
  EXPECT_TRUE(region->IDsHasUserID(5)) << "the caller removes the ID";
  EXPECT_EQ(region->getVideoItemViewByEmpty(), region->videoSubviews()[0]) << "the first free view, in pool order";
}

TEST_F(Region, ThePoolGrowsOnlyUpToItsIndexAndMaxVideos) {
  // A pool of 4 grows to index + 1 views: index 4 makes it 5, index 5 makes it 6. Index 16 equals
  // maxVideos and lies one past the last valid one; it and -1 give null and leave the pool alone.
  // Each row needs a new region, because growth would carry over.
  const struct {
    qint64 index;
    bool view;
    size_t poolAfter;
  } cases[] = {{3, true, 4}, {4, true, 5}, {5, true, 6}, {16, false, 4}, {-1, false, 4}};
  for (const auto& c : cases) {
    make();
    EXPECT_EQ(region->getVideoItemViewAtIndex(c.index) != nullptr, c.view) << c.index;
    EXPECT_EQ(region->videoSubviews().size(), c.poolAfter) << c.index;
  }
}

TEST_F(Region, TheGridSizeFollowsTheNumberOfIDs) {
  // The line is the smallest n whose n * n cells hold the IDs: 2 need 2 (4 cells), 5 need 3 (9),
  // 10 need 4 (16). hasOneVideoMode decides the case of a single ID, 1 x 1 with it and 2 x 2
  // without. 17 exceed the largest grid, so the preset 3 stays.
  const struct {
    int ids;
    bool oneVideoMode;
    qint64 line;
  } cases[] = {{0, true, 1}, {1, true, 1}, {1, false, 2}, {2, true, 2}, {5, true, 3}, {10, true, 4}, {17, true, 3}};
  for (const auto& c : cases) {
    make();
    region->hasOneVideoMode = c.oneVideoMode;
    region->lineSubviews = 3;  // the grid before, which 17 IDs keep
    QList<int64_t> ids;
    for (int i = 0; i < c.ids; ++i) ids << 100 + i;
    region->remapVideoItemViewsWithSortArray(texts(ids));
    EXPECT_EQ(region->lineSubviews, c.line) << c.ids;
    EXPECT_EQ(region->itemSubviewsMax, c.line * c.line) << c.ids;
  }
}

TEST_F(Region, TheSortChoosesTheNewestSixteenAndShowsThemOldestFirst) {
  make();
  QList<int64_t> ids;
  for (int64_t id = 101; id <= 120; ++id) ids << id;
  people(101, 120);
  records(ids);
  // A limit of 16 drops the four earliest joiners, 101 to 104, so mid(4) leaves 105 to 120. Choice
  // and display run in opposite directions: newest first to choose, oldest first to show.
  EXPECT_EQ(region->sortWithMyUserListArray(texts(ids), 16), texts(ids.mid(4)));
  region->resetSortVideoItemInfos(16);
  EXPECT_EQ(region->videoItemIDs, texts(ids.mid(4)));
  EXPECT_NE(region->getVideoItemInfoByItemID(101), nullptr) << "ranked out, kept";
  EXPECT_EQ(region->getVideoItemViewByItemID(101), nullptr);
}

TEST_F(Region, TheSortRanksRolesTheActiveUserAndUnknownUsers) {
  make();
  person(2, QStringLiteral("plain old"));
  person(3, QStringLiteral("host"), 1);
  person(4, QStringLiteral("presenter"), 2);
  person(5, QStringLiteral("plain new"));
  person(6, QStringLiteral("both"), 3);
  fake().users[7] = UserInfo{};  // the engine knows it, the state does not
  records({7, 2, 3, 4, 5, 6, 9});  // 9: unknown to the engine
  const QStringList all = texts({7, 2, 3, 4, 5, 6, 9});
  // Roles 2 and 3 lead, ordered by join date (4 before 6), then host 3, then the plain users 2 and
  // 5. User 7 joined before them all yet comes last, because the state has no entry for it, and 9
  // is dropped because the engine has none.
  EXPECT_EQ(region->sortWithMyUserListArray(all, 16), texts({4, 6, 3, 2, 5, 7}));
  // The active user is chosen first but has no place of its own in the display order.
  center()->setActiveVideoUserID(5);
  EXPECT_EQ(region->sortWithMyUserListArray(all, 1), texts({5}));
  // With room for three, 5 takes a place as the active user and the presenters 4 and 6 take the
  // others, which pushes out host 3. In display order 5 then stands last, as a plain user.
  EXPECT_EQ(region->sortWithMyUserListArray(all, 3), texts({4, 6, 5}));
  EXPECT_EQ(region->sortWithMyUserListArray({}, 16), QStringList());
  // No user the engine knows: every record goes.
  make();
  records({9, 10});
  region->resetSortVideoItemInfos(16);
  EXPECT_TRUE(region->videoItemInfos().isEmpty());
  EXPECT_TRUE(region->videoItemIDs.isEmpty());
}

TEST_F(Region, TheRemapPinsTheFirstAndTheHostAndReusesFreedViews) {
  make();
  people(2, 9);
  person(3, QStringLiteral("host"), 1);
  records({2, 3, 4, 5});
  region->resetSortVideoItemInfos(16);
  // Display order: host 3 first, then 2, 4, 5; the first ID is pinned at 0.
  EXPECT_EQ(region->videoItemIDs, texts({3, 2, 4, 5}));
  EXPECT_EQ(pool(), QList<int64_t>({3, 2, 4, 5}));
  // A host that is not the first ID (a presenter comes first) ends at index 1.
  person(6, QStringLiteral("presenter"), 2);
  records({6});
  region->resetSortVideoItemInfos(16);
  EXPECT_EQ(region->lineSubviews, 3);
  EXPECT_EQ(pool().mid(0, 5), QList<int64_t>({6, 3, 2, 4, 5})) << "the fifth is bound though the pool held 4";
  // A leaver's view is freed, hidden and moved behind the bound ones; a newcomer takes it.
  region->didUserQuitVideo(2);
  EXPECT_EQ(pool().mid(0, 5), QList<int64_t>({6, 3, 4, 5, 0}));
  EXPECT_EQ(poolShown().mid(3, 2), QList<bool>({true, false}));
  // Kept by pointer, so that the check after the join proves 7 got this very view and not a newly
  // made one.
  QVVideoItemView* freed = region->videoSubviews()[4];
  region->didUserJoinVideo(7);
  EXPECT_EQ(region->getVideoItemViewByItemID(7), freed);
  // Of two hosts the later one in the list is pinned.
  person(8, QStringLiteral("second host"), 1);
  region->didUserJoinVideo(8);
  // User 3 is still a host, but 8 joined later and stands behind it in the list, so 8 takes index
  // 1.
  EXPECT_EQ(pool()[1], 8);
}

TEST_F(Region, AnEmptyListReleasesEveryViewAndMovesNothing) {
  make();
  people(2, 3);
  records({2, 3});
  region->resetSortVideoItemInfos(16);
  // Taken before the remap for comparison: an empty list unbinds the views but leaves their hidden
  // flags as they were.
  const QList<bool> shown = poolShown();
  videoCalls();
  region->remapVideoItemViewsWithSortArray({});
  EXPECT_EQ(pool(), QList<int64_t>({0, 0, 0, 0}));
  EXPECT_EQ(poolShown(), shown);
  // Each release: the remap's own undisplay, the view's removal, the reset of its user.
  EXPECT_EQ(videoCalls(), QStringList({"undisplay 2", "undisplay 2", "undisplay 2", "undisplay 3", "undisplay 3",
                                       "undisplay 3"}));
}

TEST_F(Region, GridRectanglesInTopDownOrder) {
  make(Rect(0, 0, 600, 400));
  region->leftSpace = 4;
  region->lineSpace = 4;
  people(2, 4);
  records({2, 3, 4});
  region->resetSortVideoItemInfos(16);
  region->layoutAllSubviews();
  // y grows upwards, so the first row has the larger y. Three spaces of 4 come off each dimension:
  // (600 - 12) / 2 = 294 and (400 - 12) / 2 = 194. The second column starts at 4 + 294 + 4 = 302,
  // the upper row at 4 + 194 + 4 = 202.
  const Rect cells[] = {Rect(4, 202, 294, 194), Rect(302, 202, 294, 194), Rect(4, 4, 294, 194), Rect(302, 4, 294, 194)};
  for (int i = 0; i < 4; ++i) {
    QVVideoItemView* view = region->videoSubviews()[size_t(i)];
    EXPECT_EQ(view->frame(), cells[i]) << i;
    EXPECT_EQ(view->backgroundLabel()->text(), QString::number(i + 1));
    EXPECT_FALSE(view->isHidden()) << "an empty cell shows its number";
  }
  EXPECT_EQ(region->videoSubviews()[3]->userID(), 0);
  // A region smaller than its margins: empty cells, never negative sizes.
  region->setFrame(Rect(0, 0, 5, 5));
  EXPECT_EQ(region->videoSubviews()[0]->frame().size, platform::Size(0, 0));
}

TEST_F(Region, FullScreenRectangles) {
  // For 600 x 400 with two others, two tiles of 188, 8 between them and 10 at each end make 376 +
  // 8 + 20 = 404, centred at (600 - 404) / 2 = 98; the height is 140 + 20 = 160. The backdrop is
  // not clamped to the region: 15 others in 1920 need 4064, so it starts at (1920 - 4064) / 2 =
  // -1072 and runs out on both sides.
  const struct {
    platform::Size size;
    int others;
    Rect backdrop;
    Rect firstSmall;
  } cases[] = {
      {{600, 400}, 2, Rect(98, 37, 404, 160), Rect(108, 47, 188, 140)},
      {{1440, 900}, 3, Rect(372, 83, 695, 184), Rect(382, 93, 220, 164)},
      {{1920, 1080}, 15, Rect(-1072, 100, 4064, 216), Rect(-1062, 110, 263, 196)},
      {{600, 400}, 0, Rect(), Rect()},
  };
  for (const auto& c : cases) {
    make(Rect(0, 0, c.size.width, c.size.height));
    QList<int64_t> ids;
    // Makes one user more than c.others, because 2 is the one in full screen; the row with 15
    // others thus uses all 16 places.
    for (int64_t id = 2; id <= 2 + c.others; ++id) ids << id;
    people(2, 2 + c.others);
    records(ids);
    region->resetSortVideoItemInfos(16);
    region->layoutAllSubviews();  // grows the pool to the grid
    region->resetSortVideoItemInfos(16);
    region->isVideoShowModeFullScreen = true;
    region->fullScreenUserID = 2;
    region->layoutAllSubviews();
    QVVideoItemView* large = region->getVideoItemViewByItemID(2);
    EXPECT_EQ(large->frame(), Rect(0, 0, c.size.width, c.size.height));
    EXPECT_EQ(large->fullScreenButton()->title(), QStringLiteral("普通"));
    EXPECT_EQ(region->fullScreenBackSubs()->frame(), c.backdrop) << c.size.width;
    EXPECT_EQ(region->fullScreenBackSubs()->isHidden(), c.others == 0);
    // With nobody else there is no small tile to look up.
    if (c.others == 0) continue;
    QVVideoItemView* small = region->getVideoItemViewByItemID(3);
    EXPECT_EQ(small->frame(), c.firstSmall) << c.size.width;
    EXPECT_EQ(small->layer()->zPosition(), 3.0);
    EXPECT_EQ(region->subviews().back(), region->getVideoItemViewByItemID(2 + c.others)) << "the small tiles in front";
    // 108 + 188 + 8 = 304, level with the first small tile.
    if (c.others == 2) EXPECT_EQ(region->getVideoItemViewByItemID(4)->frame().origin, platform::Point(304, 47));
    // Back to the grid: every tile has its cell, z 1 and "全屏".
    region->isVideoShowModeFullScreen = false;
    region->fullScreenUserID = 0;
    region->layoutAllSubviews();
    EXPECT_EQ(small->layer()->zPosition(), 1.0);
    EXPECT_EQ(large->fullScreenButton()->title(), QStringLiteral("全屏"));
    EXPECT_TRUE(region->fullScreenBackSubs()->isHidden());
  }
}

TEST_F(Region, PlayModeByDisplayStateAndReachability) {
  make();
  people(2, 3);
  records({2, 3});
  region->resetSortVideoItemInfos(16);
  // The rows run in order on one region. An unreachable meeting sends the engine nothing in either
  // display state. In full screen with display on, the small tile plays as well as the large one.
  const struct {
    bool display;
    bool reach;
    bool fullScreen;
    QStringList calls;
  } cases[] = {
      {true, true, false, {"display 2", "display 3"}},
      {false, true, false, {"undisplay 2", "undisplay 3"}},
      {true, false, false, {}},
      {false, false, false, {}},
      {true, true, true, {"display 2", "display 3"}},
      {false, true, true, {}},  // in full screen no tile is stopped
  };
  for (const auto& c : cases) {
    meetingView.canDisplay = c.display;
    center()->setIsMeetingReach(c.reach);
    region->isVideoShowModeFullScreen = c.fullScreen;
    region->fullScreenUserID = c.fullScreen ? 3 : 0;
    // Setting the state above may itself reach the engine, so the journal is emptied right before
    // the call under test.
    videoCalls();
    region->updateVideoItemsWorkByShowMode(region->showMode());
    EXPECT_EQ(videoCalls(), c.calls) << c.display << c.reach << c.fullScreen;
    EXPECT_EQ(region->getVideoItemViewByItemID(3)->fullScreenButton()->title(),
              c.fullScreen ? QStringLiteral("普通") : QStringLiteral("全屏"));
  }
}

TEST_F(Region, ShowModeSequences) {
  make();
  // The last mode is the one maximize returns to. Minimizing sets mode 0 and leaves it alone,
  // while shrink (1) and expand (3) set both; so after shrink, minimize and maximize the region is
  // back at 1, not 3.
  const struct {
    void (QVVideoRegionView::*push)(const QVariant&);
    qint64 mode;
    qint64 last;
  } steps[] = {{&QVVideoRegionView::minimizeDidPush, 0, 3}, {&QVVideoRegionView::maximizeDidPush, 3, 3},
               {&QVVideoRegionView::shrinkDidPush, 1, 1},   {&QVVideoRegionView::minimizeDidPush, 0, 1},
               {&QVVideoRegionView::maximizeDidPush, 1, 1}, {&QVVideoRegionView::expandDidPush, 3, 3}};
  for (const auto& s : steps) {
    (region.get()->*s.push)(QVariant());
    EXPECT_EQ(region->showMode(), s.mode);
    EXPECT_EQ(region->lastShowMode, s.last);
  }
}

TEST_F(Region, TheEnginesVideoCallsInOrder) {
  person(kMe, QStringLiteral("我"), 1);  // the local host asks the engine to activate the first
  people(2, 3);
  make();
  region->didUserJoinVideo(2);
  // The newcomer is displayed by its join and again by the pass over the bound tiles, so a sole
  // user is displayed twice.
  EXPECT_EQ(videoCalls(), QStringList({"active 2, 1", "display 2", "display 2"}));
  region->didUserJoinVideo(3);
  // The activation names the first ID again, not the newcomer. Then 3 is displayed on its own,
  // before the pass over the tiles in pool order.
  EXPECT_EQ(videoCalls(), QStringList({"active 2, 1", "display 3", "display 2", "display 3"}));
  center()->setActiveVideoUserID(2);
  region->didUserQuitVideo(3);
  // The record's removal undisplays, and so does the reset of the freed view's user.
  EXPECT_EQ(videoCalls(), QStringList({"undisplay 3", "undisplay 3", "display 2"}));
  region->didUserQuitVideo(2);
  // Nobody is left, so no display follows the two undisplays.
  EXPECT_EQ(videoCalls(), QStringList({"undisplay 2", "undisplay 2"}));
}

}  // namespace
}  // namespace tiles_test
