// The panel tests' common ground: a fresh coordinator with the six panels' factories, a fake
// screen and the fake clock; a panel opened as its menu item opens it, and whether it is open
// (asked without building one). Main thread only.
#pragma once

#include <gtest/gtest.h>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/panels/windows/qv_panel_window_controllers.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/fake_screens.h"

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QVMeetingDelegate::resetSharedInstanceForTests();
    QVMeetingCenter::resetSharedInstanceForTests();
    registerPanelWindowControllers();
  }
  void TearDown() override {
    QVMeetingDelegate::resetSharedInstanceForTests();
    peltrix_test::drainEvents();
  }
  static QVMeetingDelegate* registry() { return QVMeetingDelegate::sharedInstance(); }
  static QVPanelWindowController* controller(const char* key) {
    return qobject_cast<QVPanelWindowController*>(registry()->getWindowControllerWithKey(QString::fromLatin1(key)));
  }
  // Shown as the coordinator's show request does.
  template <class View>
  static View* open(const char* key) {
    registry()->showWindowWithKey(QString::fromLatin1(key));
    peltrix_test::drainEvents();
    QVPanelWindowController* p = controller(key);
    return p != nullptr ? qobject_cast<View*>(p->panelView()) : nullptr;
  }
  static bool isOpen(const char* key) {
    return registry()->hasWindowController(QString::fromLatin1(key)) && controller(key)->window()->isVisible();
  }

  peltrix_test::FakeScreens screens{{peltrix_test::fakeScreen(0, 0, 1440, 900)}};
  peltrix_test::FakePlatformClock clock;
};
