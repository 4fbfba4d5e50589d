// The attendee order over real sessions: the three groups, the letter groups, the name
// comparison's steps, and ties in user-ID order.
#include <gtest/gtest.h>

#include <random>

#include "app/attendees/table/attendee_order.h"
#include "app/attendees/tests/attendee_fixture.h"

namespace meeting_test {
namespace {

// Builds small meetings through the fixture, sorts items that carry only a user ID, and compares
// the resulting ID sequences. Names, roles and pins reach the sort through the sessions in the
// meeting center, so a session must exist before its item is sorted. Fixed cases state the
// expected order outright; the long random run instead takes the full sort as its reference and
// checks the kept order against it after each change. The natural comparison is tested on bare
// strings without a meeting. This constant is the local user, whom the tests join first and do not
// remove.
constexpr int64_t kMe = 1;

// The defaults describe a plain participant who is not pinned. In the cases, role 1 is the host
// and role 2 the presenter, and any order other than 0 is a pin.
struct Person {
  int64_t id;
  QString name;
  int64_t role = 0;
  int64_t order = 0;
};

class AttendeeOrder : public AttendeeTest {
 protected:
  // Arrivals and items both run backwards through the case, so a result cannot come from the order
  // written there. The three Sams written as 7, 5, 6 go in as 6, 5, 7 and must come out as 5, 6,
  // 7.
  std::vector<int64_t> ordered(const std::vector<Person>& people) {
    QVContactViewItems items;
    for (auto it = people.rbegin(); it != people.rend(); ++it) {  // the input order carries no meaning
      // The local user's session is made once by the test and shared by all cases, so a role or
      // pin written for kMe in a case would have no effect.
      if (it->id != kMe) arriveAs(it->id, it->name, it->role, 0, it->order);
      auto item = std::make_shared<QVContactViewItem>();
      item->itemUserID = it->id;
      items.push_back(item);
    }
    std::vector<int64_t> ids;
    for (const QVContactViewItemPtr& item : attendee_order::sortWithMyUserListArrayEx(items))
      ids.push_back(item->itemUserID);
    // Cases reuse IDs: 2 is Zed in the first and Bea in the next. The removal comes after the
    // sort, which still needs the sessions.
    for (const Person& p : people)
      if (p.id != kMe) center()->removeUserSessionByID(p.id);
    return ids;
  }
};

TEST_F(AttendeeOrder, GroupsLetterGroupsAndNames) {
  joinAs(kMe);
  arriveAs(kMe, QStringLiteral("Me"));
  // An ID missing from the expected list must be left out of the result. In the last case nameless
  // 2 disappears while nameless host 4 stays first. In the pinned case "Aa" would lead by name,
  // yet comes last because it is the only one of the others without a pin.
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
  // EXPECT lets the remaining cases run after a failure, and the label tells which one failed.
  for (const auto& c : cases) EXPECT_EQ(c.expected, ordered(c.people)) << c.what;
}

// Nobody joins here: empty input must give empty output from both sorts, and an item whose
// participant has no session must be dropped.
TEST_F(AttendeeOrder, NothingAndUnknownParticipants) {
  EXPECT_TRUE(attendee_order::sortWithMyUserListArrayEx({}).empty());
  EXPECT_TRUE(attendee_order::pinyinSortWithMyUserListArray({}).empty());
  auto ghost = std::make_shared<QVContactViewItem>();
  ghost->itemUserID = 77;  // no session
  EXPECT_TRUE(attendee_order::sortWithMyUserListArrayEx({ghost}).empty());
}

// The kept order against a full sort after every step of a long, seeded run of arrivals,
// departures, renames, role and pin changes, a new local user, a repeated item and an item
// without a session.
TEST_F(AttendeeOrder, KeptOrderEqualsAFullSortThroughEveryKindOfChange) {
  joinAs(kMe);
  arriveAs(kMe, QStringLiteral("Me"));
  // "Sam" appears twice to make ties likelier, and the empty name brings in participants who are
  // left out below the top group.
  const QStringList names = {"张三", "长江", "Ann", "ann", "李四", "刘备", "9a", "Émile", "Sam", "Sam",
                             "\U0001F600x", "阿姨", "Zoe", "陈", ""};
  // The fixed seed makes a failing step repeatable with the same build.
  std::mt19937 random(20261219);
  // The argument must be above zero. Picking from the present list meets this because kMe is not
  // removed from it.
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<int64_t> present = {kMe};
  // Lives outside the loop, so each update starts from the order the previous step left; a new one
  // per step would only test building from nothing.
  attendee_order::KeptOrder kept;
  for (int step = 0; step < 400; ++step) {
    // Of the eight values, 0 to 2 are arrivals, 3 a departure, 4 a rename, 5 a role, 6 a pin and 7
    // a new local user. A departure drawn for kMe falls through to the last branch and changes the
    // local user instead.
    const int action = pick(8);
    const int64_t someone = present[static_cast<size_t>(pick(static_cast<int>(present.size())))];
    const QVUserSessionPtr session = center()->getUserSessionByID(someone);
    if (action <= 2 || present.size() < 3) {
      // Gives 2 to 61, so it cannot hit kMe or the 999 used below. An ID already present arrives
      // again with new data and is not listed twice.
      const int64_t id = 2 + pick(60);
      if (std::find(present.begin(), present.end(), id) == present.end()) present.push_back(id);
      arriveAs(id, names[pick(static_cast<int>(names.size()))], pick(4) == 0 ? 1 + pick(2) : 0, 0, pick(4) == 0 ? 1 : 0);
    } else if (action == 3 && someone != kMe) {
      center()->removeUserSessionByID(someone);
      present.erase(std::find(present.begin(), present.end(), someone));
    } else if (action == 4) {
      center()->insertOrUpdateUserSessionByInfo(user(someone, names[pick(static_cast<int>(names.size()))]));
    } else if (action == 5) {
      // Written straight into the session's record without an event, so the kept order has to
      // notice the change by itself in its next update.
      session->userInfo()->role = pick(3);
    } else if (action == 6) {
      // Gives -1, 0 or 1, which covers the negative pin as well as no pin.
      session->userInfo()->order = pick(3) - 1;
    } else {
      // One draw in three takes the picked participant, who may leave in a later step, so the
      // local user need not be in the list.
      center()->setMyUserID(pick(3) == 0 ? someone : kMe);
    }
    QVContactViewItems items;
    attendee_order::KeptOrder::Listed listed;
    for (const int64_t id : present) {
      auto item = std::make_shared<QVContactViewItem>();
      item->itemUserID = id;
      items.push_back(item);
      // Sessions handed over for some, looked up for the others.
      listed.emplace_back(item, id % 2 == 0 ? center()->getUserSessionByID(id) : nullptr);
    }
    // Happens at steps 7, 57 and so on up to 357; the steps between check that the extra entries
    // vanish again. The front item is kMe's, as that entry keeps its first place.
    if (step % 50 == 7) {  // the same participant twice, and one without a session
      items.push_back(items.front());
      listed.emplace_back(items.front(), nullptr);
      auto ghost = std::make_shared<QVContactViewItem>();
      ghost->itemUserID = 999;
      items.push_back(ghost);
      listed.emplace_back(ghost, nullptr);
    }
    const auto idsOf = [](const QVContactViewItems& list) {
      std::vector<int64_t> ids;
      for (const QVContactViewItemPtr& item : list) ids.push_back(item->itemUserID);
      return ids;
    };
    // Stops at the first difference, because later steps build on the same kept order and would
    // only repeat the error.
    ASSERT_EQ(idsOf(attendee_order::sortWithMyUserListArrayEx(items)), idsOf(kept.update(listed))) << "step " << step;
  }
  center()->setMyUserID(kMe);
}

TEST(AttendeeNaturalCompare, CaseAndDigitRuns) {
  // Case alone makes no difference here, so the order of "Alice" before "alice" in the cases above
  // is decided by another step.
  EXPECT_EQ(0, attendee_order::compareNatural("abc", "ABC"));
  // Digit runs compare as numbers, 2 below 10; character by character "2" would come after "1".
  EXPECT_LT(attendee_order::compareNatural("a2", "a10"), 0);
  EXPECT_LT(attendee_order::compareNatural("a02", "a10"), 0);
  EXPECT_GT(attendee_order::compareNatural("li ", "li"), 0);
  // The space ranks before "u", so a short syllable followed by a space precedes a longer one that
  // begins alike.
  EXPECT_LT(attendee_order::compareNatural("li ", "liu "), 0);
}

}  // namespace
}  // namespace meeting_test
