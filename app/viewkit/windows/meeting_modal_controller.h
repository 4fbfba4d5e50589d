// QVMeetingModalController and QVMeetingSheetController: the holders of one modal run or one
// sheet of a panel. Each is made for one show with the panel's window controller and view
// controller, creates its runner (model_window_controller.h), passes the show to it and, on
// closeSheetWindowController, the code; then it drops the runner and both references, keeping
// only baseView until it is freed. Made by std::make_shared and owned by the panel base; the
// controllers are not owned. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include <functional>
#include <memory>

#include "app/platform/appkit/view.h"
#include "app/viewkit/windows/core_controllers.h"
#include "app/viewkit/windows/model_window_controller.h"

template <class Runner>
class QVMeetingRunnerHolder {
 public:
  using Completion = QVPanelRunner::Completion;

  virtual ~QVMeetingRunnerHolder() {
    sheet_controller_.reset();
    view_controller_ = nullptr;
    window_controller_ = nullptr;
    base_view_ = nullptr;
  }

  void initWithWindowContoller(platform::WindowController* windowController, QVCoreViewController* viewController) {
    view_controller_ = viewController;
    window_controller_ = windowController;
    installWindowController(windowController, viewController);
  }
  void installWindowController(platform::WindowController* windowController, QVCoreViewController* viewController) {
    auto runner = std::make_shared<Runner>();
    runner->initWithWindowContoller(windowController, viewController);
    base_view_ = viewController != nullptr ? viewController->view() : nullptr;
    sheet_controller_ = runner;
  }

  bool modelSheetWindowController(platform::Window* parent) { return modelSheetWindowController(parent, nullptr); }
  bool modelSheetWindowController(platform::Window* parent, Completion completion) {
    // Kept for the call: a modal show ends after the close has dropped the runner.
    const std::shared_ptr<Runner> runner = sheet_controller_;
    return runner != nullptr && runner->modelSheetWindowController(parent, std::move(completion));
  }
  // A second close finds no runner and does nothing.
  void closeSheetWindowController(qint64 code) {
    if (const std::shared_ptr<Runner> runner = sheet_controller_) runner->closeSheetWindowController(code);
    sheet_controller_.reset();
    view_controller_ = nullptr;
    window_controller_ = nullptr;
  }

  platform::View* baseView() const { return base_view_.data(); }
  QVCoreViewController* viewController() const { return view_controller_.data(); }
  platform::WindowController* windowController() const { return window_controller_.data(); }
  Runner* sheetController() const { return sheet_controller_.get(); }

 private:
  QPointer<platform::View> base_view_;
  QPointer<QVCoreViewController> view_controller_;
  QPointer<platform::WindowController> window_controller_;
  std::shared_ptr<Runner> sheet_controller_;
};

class QVMeetingModalController : public QVMeetingRunnerHolder<QVModelWindowController> {};
class QVMeetingSheetController : public QVMeetingRunnerHolder<QVSheetWindowController> {};
