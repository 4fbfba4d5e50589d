// The tool bar's item table: its records and their picture names as the artwork is named, the
// network-state picture following the level and the server's reachability, and the announcement
// that the item views reload on.
#include <gtest/gtest.h>

#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/toolbar/qv_left_tool_bar_info.h"
#include "app/toolbar/toolbar_notifications.h"

namespace meeting_test {
namespace {

const QString kResetName = QString::fromLatin1(QVToolBarNotif::leftToolBarItem_resetNetStateImage_);

// The table is one shared object, so a picture set by one test is still there in the next. SetUp
// therefore puts it into a known state.
QVLeftToolBarInfo* table() { return QVLeftToolBarInfo::sharedInstance(); }

class ToolBarInfo : public MeetingTest {
 protected:
  // The order matters. Reachability comes first, since an unreachable server gives no bars at any
  // level; then 255 sets the full picture. The drain delivers the announcement this may have
  // queued, and clearing the log afterwards leaves each test with just its own notifications.
  void SetUp() override {
    MeetingTest::SetUp();
    center()->setIsMeetingReach(true);
    table()->resetNetStateImageFileWithLevel(255);
    drain();
    notifications.lines.clear();
  }
  // One key stands for the whole record here; other tests check that the remaining network-state
  // keys hold the same name.
  QString netName() const { return table()->itemInfoByTag(9)->text(QStringLiteral("imageNormal")); }
};

TEST_F(ToolBarInfo, ListsTheShownItemsInOrderAndMapsAllNine) {
  QStringList listed;
  for (QVLeftToolBarItemInfo* info : table()->itemInfos()) listed << info->text(QStringLiteral("itemTag"));
  EXPECT_EQ(listed, QStringList({"1", "4", "5", "6", "7", "8", "9"}));
  // The keys are text and sort by character, so "16" comes between "1" and "3". Tags 3 and 16 can
  // be looked up although the list above leaves them out.
  EXPECT_EQ(table()->itemInfosMap().keys(), QStringList({"1", "16", "3", "4", "5", "6", "7", "8", "9"}));
  for (QVLeftToolBarItemInfo* info : table()->itemInfos())
    EXPECT_EQ(table()->itemInfosMap().value(info->text(QStringLiteral("itemTag"))), info);  // one object
  // An unknown tag gives null and not an empty record, so callers have to check before they read.
  EXPECT_EQ(table()->itemInfoByTag(2), nullptr);
  EXPECT_EQ(table()->itemInfoByTag(0), nullptr);
  EXPECT_EQ(table()->itemInfoByTag(3)->text(QStringLiteral("imageNormal")),
            QStringLiteral("LeftToolBar-btn-正常-电话取消静音@2x"));
  // Tag 16 lacks the key, whereas items such as 5 hold "0". Reading it with text() gives an empty
  // string, so hasKey is needed to tell the two apart.
  EXPECT_FALSE(table()->itemInfoByTag(16)->hasKey(QStringLiteral("hasTriangle")));
  for (int64_t user : {0, 5, -1})
    EXPECT_EQ(table()->itemInfosByUserID(user), QStringList({"1", "4", "5", "6", "7", "8", "9"}));
}

// Every record as the artwork is named: triangle mark, then per presentation the plain and the
// checked name (an empty check name: the same as the plain one; "-": no such key).
TEST_F(ToolBarInfo, HoldsEachItemsPictureNames) {
  // A null triangle stands for a missing hasTriangle key, and disable tells whether the record has
  // the imageDisable pair.
  struct Row {
    int64_t tag;
    const char* triangle;
    const char* plain;
    const char* check;
    bool disable;
  };
  const Row rows[] = {
      {1, "1", "取消静音", "静音", false},  {3, "1", "电话取消静音", "电话静音", false},
      {4, "1", "打开视频", "停止视频", true}, {5, "0", "数据", "数据", true},
      {6, "0", "聊天", "有新消息", false},  {7, "0", "举手", "取消举手", false},
      {8, "0", "更多", "更多", false},      {16, nullptr, "三角更多", "三角更多", true},
  };
  // The Cut and Small keys share one word, so they name the same artwork.
  const struct {
    const char* plain_key;
    const char* check_key;
    const char* word;
  } presentations[] = {{"imageCut", "imageCheckCut", "浮动小"},     {"imageSmall", "imageCheckSmall", "浮动小"},
                       {"imageHover", "imageCheckHover", "浮动大"}, {"imageSelect", "imageCheckSelect", "选中"},
                       {"imageNormal", "imageCheckNormal", "正常"}, {"imageDisable", "imageCheckDisable", "停用"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tag);
    QVLeftToolBarItemInfo* info = table()->itemInfoByTag(row.tag);
    // A missing record ends the whole test here, since the checks below would read through a null
    // pointer.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->text(QStringLiteral("itemTag")), QString::number(row.tag));
    EXPECT_EQ(info->text(QStringLiteral("hasTriangle")), row.triangle ? QString::fromLatin1(row.triangle) : QString());
    for (const auto& p : presentations) {
      const bool disable_pair = qstrcmp(p.plain_key, "imageDisable") == 0;
      // For tag 1 under imageHover this gives "LeftToolBar-btn-浮动大-取消静音@2x", and the checked name
      // ends in "静音@2x" instead.
      const QString plain = QStringLiteral("LeftToolBar-btn-%1-%2@2x").arg(p.word, QString::fromUtf8(row.plain));
      const QString check = QStringLiteral("LeftToolBar-btn-%1-%2@2x").arg(p.word, QString::fromUtf8(row.check));
      // Records without a disabled picture must lack both keys. An empty text would not do,
      // because hasKey would still find it.
      if (disable_pair && !row.disable) {
        EXPECT_FALSE(info->hasKey(QString::fromLatin1(p.plain_key)));
        EXPECT_FALSE(info->hasKey(QString::fromLatin1(p.check_key)));
        continue;
      }
      EXPECT_EQ(info->text(QString::fromLatin1(p.plain_key)), plain) << p.plain_key;
      EXPECT_EQ(info->text(QString::fromLatin1(p.check_key)), check) << p.check_key;
    }
  }
  // The network item is checked apart from the table above: its names start with
  // "LeftToolBar-icon", and its plain and checked keys share one picture, the full one that
  // SetUp's level 255 chose.
  QVLeftToolBarItemInfo* net = table()->itemInfoByTag(9);
  EXPECT_EQ(net->text(QStringLiteral("hasTriangle")), QStringLiteral("0"));
  for (const QString& key : QVLeftToolBarInfo::netStateImageKeys())
    EXPECT_EQ(net->text(key), QStringLiteral("LeftToolBar-icon-网络状态-full@2x")) << key.toStdString();
  EXPECT_FALSE(net->hasKey(QStringLiteral("imageDisable")));
}

TEST_F(ToolBarInfo, NetworkPictureFollowsTheLevelBands) {
  const struct {
    // Held as int so that a failure prints the number; a uint8_t written to the stream would come
    // out as a character.
    int level;
    const char* word;
  } bands[] = {{89, "缺1"}, {80, "缺1"}, {79, "缺2"}, {70, "缺2"}, {69, "缺3"}, {50, "缺3"},
               {49, "缺4"}, {10, "缺4"}, {9, "无"},   {0, "无"},   {90, "full"}, {255, "full"}};
  for (const auto& band : bands) {
    table()->resetNetStateImageFileWithLevel(static_cast<uint8_t>(band.level));
    EXPECT_EQ(netName(), QStringLiteral("LeftToolBar-icon-网络状态-%1@2x").arg(QString::fromUtf8(band.word)))
        << band.level;
  }
}

TEST_F(ToolBarInfo, UnreachableServerShowsNoBarsWhateverTheLevel) {
  center()->setIsMeetingReach(false);
  // Level 90 would give full bars with the server reachable, so the empty picture can come from
  // nothing but the flag.
  table()->resetNetStateImageFileWithLevel(90);
  EXPECT_EQ(netName(), QStringLiteral("LeftToolBar-icon-网络状态-无@2x"));
}

// From the engine's reconnect until the room is joined again the link is down: no bars, even
// for the good levels the reports may still give; after the join full bars until the next report.
TEST_F(ToolBarInfo, NoBarsWhileTheLinkReconnects) {
  auto post = [](const char* name) {
    platform::NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(name),
                                                                       QVariantMap());
  };
  // There is no drain before the checks, so the table has to take the change while the post is
  // still running.
  post(QVNotif::broadcastManagerWillStartReconnect_);
  EXPECT_TRUE(table()->isLinkDown());
  EXPECT_EQ(netName(), QStringLiteral("LeftToolBar-icon-网络状态-无@2x"));
  table()->resetNetStateImageFileWithLevel(255);
  EXPECT_EQ(netName(), QStringLiteral("LeftToolBar-icon-网络状态-无@2x"));
  post(QVNotif::broadcastManager_didReceiveJoinResultSuccess_selfUserID_);
  EXPECT_FALSE(table()->isLinkDown());
  EXPECT_EQ(netName(), QStringLiteral("LeftToolBar-icon-网络状态-full@2x"));
  // Reports count again after the join: 60 lies in the band from 50 to 69.
  table()->resetNetStateImageFileWithLevel(60);
  EXPECT_EQ(netName(), QStringLiteral("LeftToolBar-icon-网络状态-缺3@2x"));
}

TEST_F(ToolBarInfo, AChangeIsAnnouncedOnALaterPassOnceAndDropsTheOldPictures) {
  QVLeftToolBarItemInfo* net = table()->itemInfoByTag(9);
  const QString full = QStringLiteral("LeftToolBar-icon-网络状态-full@2x");
  // Loaded pictures are kept in the record under their file name plus "SourceData". One is stored
  // for the current network picture and one under an unrelated name, to show which of them the
  // change removes.
  net->setImage(QVLeftToolBarInfo::imageNameSourceKey(full), std::make_shared<QVImageData>());
  net->setImage(QStringLiteral("LeftToolBar-btn-停用-数据@2xSourceData"), std::make_shared<QVImageData>());

  // Goes from full to the band from 80 to 89. The call at 81 stays in that band, so the two calls
  // make one announcement.
  table()->resetNetStateImageFileWithLevel(85);
  EXPECT_TRUE(notifications.of(kResetName).isEmpty());  // not from inside the call
  table()->resetNetStateImageFileWithLevel(81);         // same band: nothing more
  drain();
  EXPECT_EQ(notifications.of(kResetName), QStringList({kResetName + " {itemInfo=, itemTag=9}"}));

  for (const QString& key : QVLeftToolBarInfo::netStateImageKeys())
    EXPECT_EQ(net->text(key), QStringLiteral("LeftToolBar-icon-网络状态-缺1@2x"));
  // The picture data has to go together with the name, or the record would keep an image that none
  // of its network keys refers to any more.
  EXPECT_FALSE(net->hasKey(full + QStringLiteral("SourceData")));
  EXPECT_TRUE(net->hasKey(QStringLiteral("LeftToolBar-btn-停用-数据@2xSourceData")));  // other keys stay
}

TEST_F(ToolBarInfo, ReachabilityChangeResetsThePicture) {
  // Starts from a picture other than full, so that the reset below is visible. The result is full
  // bars and not the band of 60: the earlier level is not used again.
  table()->resetNetStateImageFileWithLevel(60);
  QVNetworkReachability::sharedInstance()->setIsServerReach(true);
  table()->reachabilityChanged({});
  EXPECT_EQ(netName(), QStringLiteral("LeftToolBar-icon-网络状态-full@2x"));
  QVNetworkReachability::sharedInstance()->setIsServerReach(false);
  platform::NotificationCenter::defaultCenter().postNotificationName(
      QString::fromLatin1(QVNotif::applicationReachabilityDidChanged_), QVariantMap{{QStringLiteral("ReachabilityState"), QStringLiteral("1")}});
  EXPECT_EQ(netName(), QStringLiteral("LeftToolBar-icon-网络状态-无@2x"));  // the contents are not read
}

TEST_F(ToolBarInfo, SourceKeysAndFallbacks) {
  EXPECT_EQ(QVLeftToolBarInfo::imageNameSourceKey(QString()), QStringLiteral("SourceData"));
  EXPECT_EQ(QVLeftToolBarInfo::imageNameSourceKey(QStringLiteral("a@2x")), QStringLiteral("a@2xSourceData"));
  // Without a record the network item is meant, and without a name the full picture is used. A
  // name that is given is taken as it stands, as "x" shows.
  table()->resetNetStateImageWithItemInfo(nullptr, QString());
  EXPECT_EQ(netName(), QStringLiteral("LeftToolBar-icon-网络状态-full@2x"));
  table()->resetNetStateImageWithItemInfo(nullptr, QStringLiteral("x"));
  EXPECT_EQ(netName(), QStringLiteral("x"));
  // Puts a real picture name back, because the shared table outlives this test.
  table()->resetNetStateImageWithItemInfo(nullptr, QStringLiteral("LeftToolBar-icon-网络状态-full@2x"));
}

}  // namespace
}  // namespace meeting_test
