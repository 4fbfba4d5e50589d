// MyMeetingWindowController: the base of every panel window controller. It owns one content view
// (in its window) and one view controller, and shows the panel normally, modally for a parent
// window (the show returns once the panel has closed) or as a sheet (the show returns at once),
// through a one-run holder (meeting_modal_controller.h). The end is reported once to the caller's
// completion with a signed 64-bit code; a panel already running is not shown again.
//
// A subclass sets contentView and viewController before a show, is its window's delegate (this
// base is a window delegate) and passes windowWillClose on to this base before it drops the two.
// The controller must outlive a run it started (a registry or the caller holds it). Main thread
// only.
#pragma once

#include <QtCore/QPointer>

#include <functional>
#include <memory>

#include "app/platform/appkit/view_controller.h"
#include "app/platform/appkit/window.h"
#include "app/viewkit/views/qv_view.h"
#include "app/viewkit/windows/core_controllers.h"

class QVMeetingModalController;
class QVMeetingSheetController;

class MyMeetingWindowController : public platform::WindowController, public platform::WindowDelegate {
  Q_OBJECT
 public:
  using Completion = std::function<void(qint64)>;
  enum ShowMode : qint64 { kShowModal = 1, kShowSheet = 2 };

  MyMeetingWindowController();
  ~MyMeetingWindowController() override;
  void windowDidLoad() override { platform::WindowController::windowDidLoad(); }

  bool showNormalForWindow(platform::Window* window);
  bool showModalForWindow(platform::Window* parent) { return showModalForWindow(parent, nullptr); }
  bool showModalForWindow(platform::Window* parent, Completion completion);
  bool showSheetForWindow(platform::Window* parent) { return showSheetForWindow(parent, nullptr); }
  bool showSheetForWindow(platform::Window* parent, Completion completion);
  bool closeModalByReturnCode(qint64 code);
  bool closeSheetByReturnCode(qint64 code);
  bool closeWindowByReturnCode(qint64 code);
  void windowWillClose(const platform::Notification& n) override;
  qint64 doModal(platform::Window* parent);
  qint8 doSheet(platform::Window* parent) { return doSheet(parent, nullptr); }
  qint8 doSheet(platform::Window* parent, Completion completion);

  qint64 showMode() const { return show_mode_; }
  void setShowMode(qint64 mode) { show_mode_ = mode; }
  qint64 returnCode() const { return return_code_; }
  void setReturnCode(qint64 code) { return_code_ = code; }
  QVView* contentView() const { return content_view_.data(); }
  void setContentView(QVView* view) { content_view_ = view; }
  QVCoreViewController* viewController() const { return view_controller_.get(); }
  // Takes the view controller; nullptr drops the present one (later, off the present call chain).
  void setViewController(QVCoreViewController* controller);
  platform::Window* modalForWindow() const { return modal_for_window_.data(); }
  const Completion& completionHandle() const { return completion_handle_; }
  QVMeetingModalController* currentModalInstance() const { return current_modal_.get(); }
  QVMeetingSheetController* currentSheetInstance() const { return current_sheet_.get(); }

 private:
  // Closes the held runner of one kind with the code and forgets it (this may die meanwhile).
  template <class Holder>
  bool closeHeld(std::shared_ptr<Holder>& held, qint64 mode, qint64 code);
  bool canShow(platform::Window* parent) const;
  // The completion the holder calls: the caller's, once, then dropped.
  Completion internalCompletion();

  qint64 show_mode_ = 0;
  qint64 return_code_ = 0;
  QPointer<QVView> content_view_;
  std::unique_ptr<QVCoreViewController, void (*)(QVCoreViewController*)> view_controller_;
  QPointer<platform::Window> modal_for_window_;
  Completion completion_handle_;
  std::shared_ptr<QVMeetingModalController> current_modal_;
  std::shared_ptr<QVMeetingSheetController> current_sheet_;
};
