/*
 * Starts and ends a panel's modal or sheet run. A show passes canShow, stores the caller's
 * completion, builds a holder, sets its mode bit and starts the run. An end requested here, or the
 * window's own close, comes back through closeHeld, which stops the runner and only then clears
 * the bit and the holder. Ending a run can destroy the controller, so the close paths check a
 * QPointer to it before touching members again.
 */
#include "app/viewkit/windows/my_meeting_window_controller.h"

#include "app/platform/appkit/application.h"
#include "app/platform/foundation/log.h"
#include "app/viewkit/windows/meeting_modal_controller.h"

using platform::Window;

namespace {
void deleteLaterController(QVCoreViewController* c) {
  if (c != nullptr) c->deleteLater();
}
}  // namespace

MyMeetingWindowController::MyMeetingWindowController() : view_controller_(nullptr, &deleteLaterController) {}

MyMeetingWindowController::~MyMeetingWindowController() {
  platform::log(QStringLiteral("%1 is dealloc").arg(className()));
  if (window() != nullptr && window()->delegate() == this) window()->setDelegate(nullptr);
  view_controller_.reset();
  content_view_ = nullptr;
}

void MyMeetingWindowController::setViewController(QVCoreViewController* controller) {
  // Resetting to the pointer already held would schedule deletion of the controller still in use.
  if (controller == view_controller_.get()) return;
  view_controller_.reset(controller);
}

// The argument is unused and show_mode_ stays 0, so a panel shown normally can still go modal or
// become a sheet.
bool MyMeetingWindowController::showNormalForWindow(Window*) {
  if (content_view_.isNull() || !view_controller_) return false;
  if (Window* w = window()) w->makeKeyAndOrderFront();
  return true;
}

bool MyMeetingWindowController::canShow(Window* parent) const {
  return parent != nullptr && !content_view_.isNull() && view_controller_ && show_mode_ == 0 && !current_modal_ &&
         !current_sheet_;
}

MyMeetingWindowController::Completion MyMeetingWindowController::internalCompletion() {
  QPointer<MyMeetingWindowController> self(this);
  return [self](qint64 code) {
    if (self.isNull() || !self->completion_handle_) return;
    // The handler moves to a local first: a second report finds the member empty, and the call
    // survives the controller being destroyed inside it.
    const Completion handler = std::move(self->completion_handle_);
    self->completion_handle_ = nullptr;
    handler(code);
  };
}

bool MyMeetingWindowController::showModalForWindow(Window* parent, Completion completion) {
  if (!canShow(parent)) return false;
  modal_for_window_ = parent;
  completion_handle_ = std::move(completion);
  auto holder = std::make_shared<QVMeetingModalController>();
  holder->initWithWindowContoller(this, view_controller_.get());
  // Bit and holder are set before the start, which returns only after the run; a close during the
  // run needs both.
  show_mode_ |= kShowModal;
  current_modal_ = holder;
  // The run returns after the close has cleared current_modal_: the local keeps the holder.
  return holder->modelSheetWindowController(parent, internalCompletion());
}

bool MyMeetingWindowController::showSheetForWindow(Window* parent, Completion completion) {
  if (!canShow(parent)) return false;
  completion_handle_ = std::move(completion);
  auto holder = std::make_shared<QVMeetingSheetController>();
  holder->initWithWindowContoller(this, view_controller_.get());
  show_mode_ |= kShowSheet;
  current_sheet_ = holder;
  return holder->modelSheetWindowController(parent, internalCompletion());
}

template <class Holder>
bool MyMeetingWindowController::closeHeld(std::shared_ptr<Holder>& held, qint64 mode, qint64 code) {
  if (!held && !(show_mode_ & mode)) return true;
  QPointer<MyMeetingWindowController> self(this);
  // The local copy keeps the runner alive through its own close, even if a nested close resets the
  // member.
  if (const std::shared_ptr<Holder> holder = held) holder->closeSheetWindowController(code);
  if (self.isNull()) return true;
  show_mode_ &= ~mode;
  held.reset();
  modal_for_window_ = nullptr;
  return true;
}

bool MyMeetingWindowController::closeModalByReturnCode(qint64 code) { return closeHeld(current_modal_, kShowModal, code); }

bool MyMeetingWindowController::closeSheetByReturnCode(qint64 code) { return closeHeld(current_sheet_, kShowSheet, code); }

bool MyMeetingWindowController::closeWindowByReturnCode(qint64 code) {
  // Stored first because windowWillClose reads it when closeWindow below leads there.
  return_code_ = code;
  if (show_mode_ != 0 || current_modal_ || current_sheet_) {
    // The runner orders the window out; it is not closed.
    QPointer<MyMeetingWindowController> self(this);
    closeModalByReturnCode(return_code_);
    if (!self.isNull()) closeSheetByReturnCode(return_code_);
    return true;
  }
  if (Window* w = window(); w != nullptr && w->isVisible()) w->closeWindow();
  return true;
}

void MyMeetingWindowController::windowWillClose(const platform::Notification&) {
  QPointer<MyMeetingWindowController> self(this);
  // A close from the title bar passes on whatever code was last stored, 0 if none was.
  closeModalByReturnCode(return_code_);
  if (!self.isNull()) closeSheetByReturnCode(return_code_);
}

qint64 MyMeetingWindowController::doModal(Window* parent) {
  // Shared with the handler: the controller may be gone when the run returns.
  auto code = std::make_shared<qint64>(platform::kModalResponseStop);
  const bool shown = showModalForWindow(parent, [code](qint64 c) { *code = c; });
  // A refused show gives -1; a run that reported nothing gives the stop response.
  return shown ? *code : -1;
}

qint8 MyMeetingWindowController::doSheet(Window* parent, Completion completion) {
  auto code = std::make_shared<qint64>(platform::kModalResponseStop);
  const bool shown = showSheetForWindow(parent, [code, completion](qint64 c) {
    *code = c;
    if (completion) completion(c);
  });
  // Tells only whether the sheet started; its end code comes later, through the completion.
  return shown ? 1 : -1;
}
