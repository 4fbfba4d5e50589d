// The status list's items by the local user's role, for the own row, another participant,
// a telephone participant and one holding a line.
#include <gtest/gtest.h>

#include "app/attendees/table/attendee_status_items.h"
#include "app/attendees/tests/attendee_fixture.h"

namespace meeting_test {
namespace {

using Item = QVContactStatusItem;

class StatusItems : public AttendeeTest {};

TEST_F(StatusItems, ByRoleAndParticipant) {
  joinAs(1);
  const struct {
    int64_t myRole;
    int64_t of;
    std::vector<Item> devices, lecture;
  } cases[] = {
      {1, 2, {{Item::Camera, 2}, {Item::Micphone, 2}}, {{Item::HandUp, 2}, {Item::FirstAction, 2}, {Item::SecondAction, 2}}},
      {1, 1, {{Item::Camera, 1}, {Item::Micphone, 1}}, {{Item::FirstAction, 1}}},
      {1, 3, {{Item::Telphone, 3}}, {{Item::SecondAction, 3}}},  // a telephone participant
      {1, 4, {{Item::Camera, 4}, {Item::Telphone, 90}}, {{Item::FirstAction, 4}, {Item::SecondAction, 4}}},
      {2, 1, {{Item::Camera, 1}, {Item::Micphone, 1}}, {{Item::FirstAction, 1}}},
      {2, 2, {}, {}},
      {0, 1, {{Item::Micphone, 1}}, {}},
      {0, 2, {}, {}},
      {1, 0, {}, {}},
      {1, 77, {}, {}},  // no session
  };
  for (const auto& c : cases) {
    arriveAs(1, QStringLiteral("Me"), c.myRole, kHasMic | kHasCamera);
    arriveAs(2, QStringLiteral("Ann"), 0, kHasMic | kHasCamera | kHandUp);
    arriveAs(3, QStringLiteral("Line"), 0, kHasMic, 0, 12);
    arrive(user(4, QStringLiteral("Bo"), 0, kHasMic | kHasCamera, 0, QStringLiteral("90")));
    arrive(user(90, QStringLiteral("Bo's line"), 0, 0, 12));
    center()->getCurrentUserListArray();  // links the line
    EXPECT_EQ(attendee_status_items::getButtonItemsByUserID(c.of), c.devices) << c.myRole << " " << c.of;
    EXPECT_EQ(attendee_status_items::getLectureItemsByUserID(c.of), c.lecture) << c.myRole << " " << c.of;
  }
}

}  // namespace
}  // namespace meeting_test
