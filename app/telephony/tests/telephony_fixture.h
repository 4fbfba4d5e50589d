// The dialogs' common ground: the meeting fixture with the local user joined (5, "我") beside a
// host (1), reachable, the telephone service up, no saved number, and the engine answering
// commands YES unless a test says otherwise.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/viewkit/windows/dismiss_alert_controller.h"
#include "tests/support/qt/event_helpers.h"

namespace telephony_test {

using meeting_test::user;

inline constexpr int64_t kMe = 5;
inline constexpr int64_t kHost = 1;

// Engine slots the dialogs' commands reach.
enum Slot : int {
  kSetData = 23,
  kEject = 29,
  kRename = 43,
  kGrantHost = 50,
  kCallPhone = 60,
  kCancelCall = 61,
};

class DialogTest : public meeting_test::MeetingTest {
 public:
  void coordinatorLeaves(int64_t id) {
    coordinator()->didLoseOtherUser(manager(), id);
    drain();
  }

 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    platform::UserDefaults::standardUserDefaults().setObject(QVariant(), QStringLiteral("CallMyPhoneNumber"));
    center()->setIsMeetingReach(true);
    engineKnows(kMe, "我", 8);
    engineKnows(kHost, "主持人", 1);
    joinAs(kMe);
    arrive(user(kMe, QStringLiteral("我"), 8));
    arrive(user(kHost, QStringLiteral("主持人"), 1));
    center()->setMyPhoneServiceAvailable(true);
    for (int slot : {kSetData, kEject, kRename, kGrantHost, kCallPhone, kCancelCall}) fake().answer(slot, 1);
    drain();
    fake().clearCalls();
    journal.clear();
  }
  void TearDown() override {
    window.reset();
    drain();
    MeetingTest::TearDown();
  }
  // A participant record the engine answers for.
  void engineKnows(int64_t id, const std::string& name, uint32_t role, uint32_t type = 0,
                   const std::string& data = std::string()) {
    UserInfo info;
    info.llUserID = id;
    info.strUserName = name;
    info.dwRole = role;
    info.dwUserType = type;
    info.strUserData = data;
    fake().users[id] = info;
  }
  // Shows `panel` as the content of a fresh window (owned by the fixture).
  template <class Panel>
  Panel* show(Panel* panel) {
    window.reset(platform::make<platform::Window>(platform::Rect(100, 100, panel->frame().size.width,
                                                                 panel->frame().size.height)));
    window->setContentView(panel);
    window->makeKeyAndOrderFront();
    drain();
    return panel;
  }
  // The texts of the banners over a view.
  static QStringList banners(platform::View* over) {
    QStringList texts;
    for (platform::View* v : over->subviews())
      if (auto* b = qobject_cast<QVDismissAlertView*>(v)) texts << b->text();
    return texts;
  }
  // The engine calls of some slots, as "name(args)".
  std::vector<std::string> sent(std::initializer_list<std::string> names) { return commands(names); }

  std::unique_ptr<platform::Window> window;
};

}  // namespace telephony_test
