// The coordinator's short meeting link against the site stub: the body, the pass-code fallback,
// the stored and announced link, no retry after an error code and the 3 s retry chain.
#include <gtest/gtest.h>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/entry/qv_meeting_utility.h"
#include "app/entry/tests/entry_fixture.h"
#include "tests/support/qt/log_lines.h"

namespace entry_test {
namespace {

class ShortUrl : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    if (IsSkipped()) return;
    QVMeetingUtility::installServices();
    center()->setIsMeetingReach(true);
  }
  void TearDown() override {
    coordinator()->setServiceUrlProvider(nullptr);
    EntryTest::TearDown();
  }
  QStringList posted() const { return notifications.of(QStringLiteral("broadcastManager:upgradedMeetingShortUrl:")); }
  bool idle() const { return coordinator()->infoOperation() == nullptr; }
};

TEST_F(ShortUrl, TheBodyTheFallbackAndTheAnnouncedLink) {
  peltrix_test::LogLines log;
  // An empty "gPcode": "pcode" goes out, unescaped; the user sign is escaped for JSON.
  QVariantMap info{{"userSign", "s\"i\\g/n"}, {"gPcode", ""}, {"pcode", "p\\1"}};
  center()->setLoginInfoDictionary(info);
  ASSERT_TRUE(coordinator()->updateJoinWebUrlWithInfo(info));
  EXPECT_EQ(request(), "bad shortUrl {\"pCode\":\"p\\1\",\"userSign\":\"s\\\"i\\\\g/n\",\"isVersion\":\"1.0.0\"}");
  ASSERT_TRUE(until([&] { return idle(); }));
  drain();

  info["pcode"] = "p1";
  center()->setLoginInfoDictionary(info);
  ASSERT_TRUE(coordinator()->updateJoinWebUrlWithInfo(info));
  EXPECT_EQ(request(), "shortUrl pCode=p1 userSign=s\"i\\g/n isVersion=1.0.0");
  ASSERT_TRUE(until([&] { return !posted().isEmpty(); }));
  EXPECT_EQ(posted(), QStringList{"broadcastManager:upgradedMeetingShortUrl: {shortUrl=https://s.example/p1}"});
  EXPECT_EQ(center()->meetingShortUrl(), "https://s.example/p1");
  EXPECT_EQ(center()->loginInfoDictionary().value("shortUrl").toString(), "https://s.example/p1");

  // "gPcode" wins when set; an empty version is "1.0.0".
  ASSERT_TRUE(coordinator()->updateJoinWebUrlWithPassword("g7", "sign", QString()));
  ASSERT_TRUE(until([&] { return idle(); }));
  EXPECT_EQ(request(), "shortUrl pCode=g7 userSign=sign isVersion=1.0.0");
  EXPECT_FALSE(coordinator()->updateJoinWebUrlWithPassword("g7", ""));
  EXPECT_FALSE(coordinator()->updateJoinWebUrlWithPassword("", "sign"));
  EXPECT_TRUE(log.lines().contains(QStringLiteral("userSign为空！")));
  EXPECT_TRUE(log.lines().contains(QStringLiteral("userPassword为空！")));
  EXPECT_FALSE(coordinator()->updateJoinWebUrlWithInfo(QVariant(QStringLiteral("not a map"))));
}

TEST_F(ShortUrl, AnErrorCodeIsNotRetriedAFailureIsEveryThreeSecondsWhileReachable) {
  ASSERT_TRUE(coordinator()->updateJoinWebUrlWithPassword("p1", "error"));
  EXPECT_EQ(request(), "shortUrl pCode=p1 userSign=error isVersion=1.0.0");
  ASSERT_TRUE(until([&] { return idle(); }));
  advanceSeconds(10);
  EXPECT_TRUE(idle());  // no retry
  EXPECT_TRUE(posted().isEmpty());
  EXPECT_TRUE(center()->meetingShortUrl().isEmpty());

  center()->setLoginInfoDictionary({{"userSign", "fail"}, {"gPcode", "p2"}});
  ASSERT_TRUE(coordinator()->updateJoinWebUrlWithInfo(center()->loginInfoDictionary()));
  EXPECT_EQ(request(), "shortUrl pCode=p2 userSign=fail isVersion=1.0.0");
  ASSERT_TRUE(until([&] { return idle(); }));
  drain();
  advanceSeconds(2.9);
  EXPECT_TRUE(idle());
  advanceSeconds(0.2);
  EXPECT_EQ(request(), "shortUrl pCode=p2 userSign=fail isVersion=1.0.0");  // 3 s later
  ASSERT_TRUE(until([&] { return idle(); }));
  drain();
  // Unreachable: the chain waits, and asks again once the server can be reached.
  center()->setIsMeetingReach(false);
  advanceSeconds(9);
  EXPECT_TRUE(idle());
  center()->setLoginInfoDictionary({{"userSign", "ok"}, {"gPcode", "p3"}});
  center()->setIsMeetingReach(true);
  advanceSeconds(3.1);
  EXPECT_EQ(request(), "shortUrl pCode=p3 userSign=ok isVersion=1.0.0");
  ASSERT_TRUE(until([&] { return center()->meetingShortUrl() == "https://s.example/p3"; }));
  // Known: the next step of the chain only announces it again.
  notifications.lines.clear();
  coordinator()->retestMeetingShortUrl();
  drain();
  EXPECT_TRUE(idle());
  EXPECT_EQ(posted(), QStringList{"broadcastManager:upgradedMeetingShortUrl: {shortUrl=https://s.example/p3}"});
}

}  // namespace
}  // namespace entry_test
