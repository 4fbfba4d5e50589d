// The attendee order over real sessions: the three groups, the letter groups, the name
// comparison's steps, and ties in user-ID order.
#include <gtest/gtest.h>

#include "app/attendees/table/attendee_order.h"
#include "app/attendees/tests/attendee_fixture.h"

namespace meeting_test {
namespace {

constexpr int64_t kMe = 1;

struct Person {
  int64_t id;
  QString name;
  int64_t role = 0;
  int64_t order = 0;
};

class AttendeeOrder : public AttendeeTest {
 protected:
  std::vector<int64_t> ordered(const std::vector<Person>& people) {
    QVContactViewItems items;
    for (auto it = people.rbegin(); it != people.rend(); ++it) {  // the input order carries no meaning
      if (it->id != kMe) arriveAs(it->id, it->name, it->role, 0, it->order);
      auto item = std::make_shared<QVContactViewItem>();
      item->itemUserID = it->id;
      items.push_back(item);
    }
    std::vector<int64_t> ids;
    for (const QVContactViewItemPtr& item : attendee_order::sortWithMyUserListArrayEx(items))
      ids.push_back(item->itemUserID);
    for (const Person& p : people)
      if (p.id != kMe) center()->removeUserSessionByID(p.id);
    return ids;
  }
};

TEST_F(AttendeeOrder, GroupsLetterGroupsAndNames) {
  joinAs(kMe);
  arriveAs(kMe, QStringLiteral("Me"));
  const struct {
    const char* what;
    std::vector<Person> people;
    std::vector<int64_t> expected;
  } cases[] = {
      {"host, presenter, then the local user", {{kMe, "Me"}, {2, "Zed"}, {3, "Pres", 2}, {4, "Host", 1}}, {4, 3, kMe, 2}},
      {"pinned by name, not by pin order", {{kMe, "Me"}, {2, "Bea", 0, 5}, {3, "Al", 0, 1}, {4, "Aa"}}, {kMe, 3, 2, 4}},
      {"a negative order is pinned too", {{kMe, "Me"}, {2, "Bo"}, {3, "Zo", 0, -1}}, {kMe, 3, 2}},
      {"the local user stays on top when pinned", {{kMe, "Me"}, {2, "Aa", 0, 3}}, {kMe, 2}},
      {"letter group A before B", {{kMe, "Me"}, {2, "Bob"}, {3, "ann"}}, {kMe, 3, 2}},
      {"upper before lower case", {{kMe, "Me"}, {2, "alice"}, {3, "Alice"}}, {kMe, 3, 2}},
      {"ASCII before an ideograph", {{kMe, "Me"}, {2, "阿姨"}, {3, "Amy"}}, {kMe, 3, 2}},
      {"shorter name first", {{kMe, "Me"}, {2, "张三"}, {3, "张"}}, {kMe, 3, 2}},
      {"li before liu", {{kMe, "Me"}, {2, "刘备"}, {3, "李四"}}, {kMe, 3, 2}},
      {"长江 files under Z", {{kMe, "Me"}, {2, "长江"}, {3, "陈"}}, {kMe, 3, 2}},
      {"长 (chang|zhang) before 张 (zhang)", {{kMe, "Me"}, {2, "张"}, {3, "长"}}, {kMe, 3, 2}},
      {"digits, marks and emoji go to # after Z", {{kMe, "Me"}, {2, "9a"}, {3, "Zoe"}, {4, "\U0001F600x"}}, {kMe, 3, 2, 4}},
      {"a Latin letter with marks under its base", {{kMe, "Me"}, {2, "Fay"}, {3, "Émile"}}, {kMe, 3, 2}},
      {"Ł is no A", {{kMe, "Me"}, {2, "Łukasz"}, {3, "Zoe"}}, {kMe, 3, 2}},
      {"equal names keep user-ID order", {{kMe, "Me"}, {7, "Sam"}, {5, "Sam"}, {6, "Sam"}}, {kMe, 5, 6, 7}},
      {"two hosts keep user-ID order", {{kMe, "Me"}, {9, "H", 1}, {8, "H", 1}}, {8, 9, kMe}},
      {"no name: left out below the top", {{kMe, "Me"}, {2, ""}, {3, "Ann"}, {4, "", 1}}, {4, kMe, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, ordered(c.people)) << c.what;
}

TEST_F(AttendeeOrder, NothingAndUnknownParticipants) {
  EXPECT_TRUE(attendee_order::sortWithMyUserListArrayEx({}).empty());
  EXPECT_TRUE(attendee_order::pinyinSortWithMyUserListArray({}).empty());
  auto ghost = std::make_shared<QVContactViewItem>();
  ghost->itemUserID = 77;  // no session
  EXPECT_TRUE(attendee_order::sortWithMyUserListArrayEx({ghost}).empty());
}

TEST(AttendeeNaturalCompare, CaseAndDigitRuns) {
  EXPECT_EQ(0, attendee_order::compareNatural("abc", "ABC"));
  EXPECT_LT(attendee_order::compareNatural("a2", "a10"), 0);
  EXPECT_LT(attendee_order::compareNatural("a02", "a10"), 0);
  EXPECT_GT(attendee_order::compareNatural("li ", "li"), 0);
  EXPECT_LT(attendee_order::compareNatural("li ", "liu "), 0);
}

}  // namespace
}  // namespace meeting_test
