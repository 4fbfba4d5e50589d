/*
 * Gives the attendee rows their answers about the meeting window and its tool bar, and puts the
 * contact panel, the pinyin table and the hand-up notices into their slots. The hooks keep no
 * window pointer: each question about the window fetches it again from the coordinator, so a
 * window may come and go between calls. Without one the answers are false, 0 or null, and the tool
 * bar requests do nothing.
 */
#include "app/startup/attendee_list_wiring.h"

#include "app/attendees/handup/qv_hand_up_view_controller.h"
#include "app/attendees/panels/qv_meeting_contact_view2.h"
#include "app/attendees/pinyin/qv_hanzi_pinyin_table.h"
#include "app/attendees/rows/attendee_window_hooks.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meetingwindow/meeting_region_views.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/toolbar/my_menu_helper.h"
#include "app/toolbar/qv_left_tool_bar_view.h"
#include "app/viewkit/controls/menus.h"

namespace {

class MeetingWindowHooks final : public QVAttendeeWindowHooks {
 public:
  bool isFullScreenViewMode() override { return window() != nullptr && window()->isFullScreenViewMode(); }
  int64_t theFullScreenState() override { return window() != nullptr ? window()->theFullScreenState() : 0; }
  void startToolBarAnimating(Device device, bool want) override {
    QVLeftToolBarView* bar = toolBar();
    if (bar == nullptr) return;
    // The switch has no default, so a new Device value needs its own case here and in
    // stopToolBarAnimating; otherwise the request is silently dropped.
    switch (device) {
      case Device::HandUp: bar->startHandUpAnimating(want); break;
      case Device::Camera: bar->startCameraAnimating(want); break;
      case Device::Micphone: bar->startMicphoneAnimating(want); break;
    }
  }
  void stopToolBarAnimating(Device device, bool want) override {
    QVLeftToolBarView* bar = toolBar();
    if (bar == nullptr) return;
    switch (device) {
      case Device::HandUp: bar->stopHandUpAnimating(want); break;
      case Device::Camera: bar->stopCameraAnimating(want); break;
      case Device::Micphone: bar->stopMicphoneAnimating(want); break;
    }
  }
  int64_t videoItemInfosCount() override { return window() != nullptr ? window()->videoRegion().videoItemInfosCount() : 0; }
  bool hasVideoItem(int64_t userID) override {
    return window() != nullptr && window()->videoRegion().getVideoItemInfoByItemID(userID) != nullptr;
  }
  QVContactView* windowContactView() override {
    // The window hands out the outer panel, and the rows need the list inside it. The cast
    // succeeds only for the panel type that makeContactView creates below; another region view
    // gives null.
    auto* panel = window() != nullptr ? qobject_cast<QVMeetingContactView2*>(window()->contactView()) : nullptr;
    return panel != nullptr ? panel->contactView() : nullptr;
  }
  std::unique_ptr<platform::Menu> menuMoresUser(int64_t role, int64_t userID) override {
    return MyMenuHelper::sharedInstance()->menuMoresUserWithUserRole(role, userID);
  }

 private:
  static QVMeetingWindowView2* window() {
    return qobject_cast<QVMeetingWindowView2*>(QVMeetingDelegate::sharedInstance()->meetingView());
  }
  static QVLeftToolBarView* toolBar() {
    return window() != nullptr ? qobject_cast<QVLeftToolBarView*>(window()->leftToolbar()) : nullptr;
  }
};

}  // namespace

void installAttendeeListWiring() {
  QVSetPinyinTable(&QVHanziPinyinTable::shared());
  // Static because install takes a bare pointer: the object has to outlive the rows that call it.
  static MeetingWindowHooks hooks;
  QVAttendeeWindowHooks::install(&hooks);
  // Start from the installed factory and replace one maker. Installing a fresh factory would lose
  // the makers that other wirings have set.
  QVMeetingRegionFactory factory = QVMeetingRegionFactory::installed();
  factory.makeContactView = [](const platform::Rect& frame) -> platform::View* {
    return platform::make<QVMeetingContactView2>(frame);
  };
  QVMeetingRegionFactory::install(factory);
  QVMeetingDelegate::sharedInstance()->setHandUpNoticeService(&QVHandUpViewController::sharedInstance());
}

bool createHandUpViewController() {
  QVHandUpViewController::sharedInstance();
  return true;
}
