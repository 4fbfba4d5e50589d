// Fixtures for the window tests: a panel built as the panel controllers build theirs (a
// "QVEventWindow" with a content view holding a confirm button, and a view controller), a
// parent window, and timed steps inside nested runs on the fake clock.
#pragma once

#include <QtCore/QStringList>

#include <functional>
#include <memory>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/class_registry.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/run_loop.h"
#include "app/viewkit/resources/my_common_view.h"
#include "app/viewkit/views/my_state_button.h"
#include "app/viewkit/windows/core_controllers.h"
#include "app/viewkit/windows/event_window.h"
#include "app/viewkit/windows/my_meeting_window_controller.h"
#include "tests/support/qt/event_helpers.h"

namespace windows_fixtures {

// Its confirm button closes the panel with -1000, as the panel views' confirm buttons do.
class PanelContent : public QVView {
  Q_OBJECT
 public:
  MyMeetingWindowController* panel = nullptr;
  MyStateButton* confirm = nullptr;
  void installAllSubviews() override {
    if (isInit()) return;
    QVView::installAllSubviews();
    setIsInit(true);
    confirm = MyCommonView::defualtButtonWithRect(platform::Rect(bounds().size.width - 130, 20, 100, 26),
                                                  QStringLiteral("确定"));
    addSubview(confirm);
    confirm->setTarget(this);
    confirm->setAction("confirmDidPress");
  }
  Q_INVOKABLE void confirmDidPress(const QVariant&) {
    if (panel != nullptr) panel->closeWindowByReturnCode(platform::kModalResponseStop);
  }
};

class TestPanel : public MyMeetingWindowController {
  Q_OBJECT
 public:
  explicit TestPanel(const platform::Size& size = {300, 200}, bool with_view_controller = true) {
    platform::Window* w = platform::ClassRegistry::makeWindow(
        QStringLiteral("QVEventWindow"), platform::Rect(0, 0, 50, 50), 15, platform::kBackingStoreBuffered, true);
    initWithWindow(w);
    w->setDelegate(this);
    content = platform::make<PanelContent>(platform::Rect(0, 0, size.width, size.height));
    content->panel = this;
    content->installAllSubviews();
    setContentView(content);
    if (with_view_controller) {
      auto* controller = new QVCoreViewController();
      controller->initWithView(content);
      setViewController(controller);
    } else {
      owned_content_.reset(content);
    }
  }
  PanelContent* content = nullptr;
  int will_close = 0;
  void windowWillClose(const platform::Notification& n) override {
    ++will_close;
    MyMeetingWindowController::windowWillClose(n);
  }

 private:
  std::unique_ptr<PanelContent> owned_content_;
};

// A shown, titled parent window.
inline std::unique_ptr<platform::Window> parentWindow(const platform::Rect& content = platform::Rect(200, 200, 600, 400)) {
  auto w = std::unique_ptr<platform::Window>(platform::make<platform::Window>(content));
  w->makeKeyAndOrderFront();
  peltrix_test::drainEvents();
  return w;
}

// Work on the main loop after `delay_s` in the given mode (modal panel by default).
inline void after(double delay_s, std::function<void()> work,
                  const char* mode = platform::kModalPanelRunLoopMode) {
  platform::RunLoop::main()->addTimer(
      platform::Timer::timer(delay_s, false, [work = std::move(work)](platform::Timer&) { work(); }),
      QString::fromLatin1(mode));
}

}  // namespace windows_fixtures
