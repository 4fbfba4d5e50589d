// The coordinator's modal and sheet alerts over the view kit's alert window.
#include <QtCore/QPointer>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/windows/alert_window_controller.h"

using platform::Color;
using platform::Window;

namespace {

Color rgb255(int red, int green, int blue) { return Color::colorWithDeviceRed(red / 255.0, green / 255.0, blue / 255.0, 1.0); }

// A missing title becomes an empty string, so callers may pass fewer buttons than the alert has
// places for.
QString titleAt(const QStringList& buttons, qsizetype index) { return index < buttons.size() ? buttons[index] : QString(); }

}  // namespace

// A nonzero local user ID selects the meeting window, zero the login window. There is no fallback
// from one to the other: if the selected controller is absent, the result is null.
Window* QVMeetingDelegate::defualtModalWindow() {
  platform::WindowController* controller = QVMeetingCenter::sharedInstance()->myUserID() != 0
                                               ? mainMeetingWindowController()
                                               : loginBaseWindowController();
  return controller != nullptr ? controller->window() : nullptr;
}

// The other overloads here all end in this one. It builds the alert, colours its labels, registers
// its view in openAlerts_ and shows it as a sheet or a modal. The completion runs from the done
// callback, so only once a shown alert has ended, and it receives the alert view's response code.
void QVMeetingDelegate::showWindowAlertSheetMessage(const QString& message, const Color& messageColor,
                                                    const QString& informative, const Color& informativeColor,
                                                    const QStringList& buttons, const AlertCompletion& completion,
                                                    Window* window, bool sheet) {
  // When alerts_ is set it takes over entirely: nothing is registered in openAlerts_, and it gets
  // the window as the caller passed it, before any default is chosen.
  if (alerts_ != nullptr) {
    alerts_->showAlert(message, messageColor, informative, informativeColor, buttons, completion, window, sheet);
    return;
  }
  Window* parent = window != nullptr ? window : defualtModalWindow();
  // Three titles at most: a fourth entry in buttons is ignored, and with two entries the third
  // title is empty.
  QVAlertWindowController* alert = QVAlertWindowController::alertWithMessageText(
      message, informative, titleAt(buttons, 0), titleAt(buttons, 1), titleAt(buttons, 2));
  // A guarded pointer, because the done callback reads it much later, when the view may already be
  // destroyed.
  QPointer<QVMeetingAlertView> view = alert->alertView();
  if (view != nullptr) {
    // A null colour means the label keeps its own, which is how the plain message overload asks
    // for no tint.
    if (!messageColor.isNull() && view->messageView() != nullptr) {
      view->messageView()->setTextColor(messageColor);
      view->messageView()->setNeedsDisplay(true);
    }
    if (!informativeColor.isNull() && view->informativeView() != nullptr) {
      view->informativeView()->setTextColor(informativeColor);
      view->informativeView()->setNeedsDisplay(true);
    }
  }
  if (parent == nullptr) {
    // Made and never shown: nothing will end it, so it goes now rather than staying registered.
    delete alert;
    return;
  }
  // Kept while open, so that closeMainWindowAlerts finds it.
  if (view != nullptr) openAlerts_.push_back(view.data());
  // The alert can end after the delegate is gone; the guard then skips the list, while the
  // completion still runs.
  QPointer<QVMeetingDelegate> self(this);
  // The panel's own code is ignored: the alert view's records which button closed it.
  auto done = [self, view, completion](qint64) {
    if (self) {
      // Taken off the list before the completion runs, so a completion that shows or closes alerts
      // does not meet this one again. Entries whose view has been destroyed are swept out at the
      // same time.
      std::erase_if(self->openAlerts_,
                    [&view](const QPointer<QObject>& open) { return open.isNull() || open.data() == view.data(); });
    }
    // 0 stands in for the code when the view no longer exists, so a completion should not read 0
    // as a particular button.
    if (completion) completion(view != nullptr ? view->responesCode() : 0);
  };
  if (sheet) {
    alert->showSheetForWindow(parent, done);
  } else {
    alert->showModalForWindow(parent, done);
  }
}

void QVMeetingDelegate::showWindowAlertSheetMessage(const QString& message, const QString& informative,
                                                    const QStringList& buttons, const AlertCompletion& completion,
                                                    Window* window, bool sheet) {
  showWindowAlertSheetMessage(message, Color(), informative, Color(), buttons, completion, window, sheet);
}

void QVMeetingDelegate::showWindowAlertSheetWarning(const QString& message, const QString& informative,
                                                    const QStringList& buttons, const AlertCompletion& completion,
                                                    Window* window, bool sheet) {
  // Only the informative text is tinted; the message keeps the label's colour. The errored form
  // below tints both.
  showWindowAlertSheetMessage(message, Color(), informative, rgb255(128, 147, 208), buttons, completion, window, sheet);
}

void QVMeetingDelegate::showWindowAlertSheetErrored(const QString& message, const QString& informative,
                                                    const QStringList& buttons, const AlertCompletion& completion,
                                                    Window* window, bool sheet) {
  showWindowAlertSheetMessage(message, rgb255(195, 42, 50), informative, rgb255(195, 42, 50), buttons, completion,
                              window, sheet);
}

void QVMeetingDelegate::showWindowAlertModelMessage(const QString& message, const QString& informative,
                                                    const QStringList& buttons, const AlertCompletion& completion,
                                                    Window* window) {
  showWindowAlertSheetMessage(message, informative, buttons, completion, window, false);
}

void QVMeetingDelegate::showMainWindowAlertSheetMessage(const QString& message, const QString& informative,
                                                        const QStringList& buttons, const AlertCompletion& completion,
                                                        bool sheet) {
  // The default window is chosen here rather than left null, so alerts_, when set, is handed it as
  // well.
  showWindowAlertSheetMessage(message, informative, buttons, completion, defualtModalWindow(), sheet);
}

void QVMeetingDelegate::showMainWindowAlertModelMessage(const QString& message, const QString& informative,
                                                        const QStringList& buttons, const AlertCompletion& completion) {
  showMainWindowAlertSheetMessage(message, informative, buttons, completion, false);
}

void QVMeetingDelegate::showMainWindowAlertSheetMessage(const QString& message, const QString& informative,
                                                        const QStringList& buttons, const AlertCompletion& completion) {
  showMainWindowAlertSheetMessage(message, informative, buttons, completion, true);
}

// Alerts are matched by their exact message, so two open alerts with the same words both close.
// MediaConsent relies on this to take a withdrawn question off the screen: it empties the question
// first, since closing runs the completion.
void QVMeetingDelegate::closeMainWindowAlerts(const QString& message) {
  if (alerts_ != nullptr) {
    alerts_->closeAlerts(message);
    return;
  }
  // A copy: each close runs its completion, which may show the next alert.
  const std::vector<QPointer<QObject>> open = openAlerts_;
  for (const QPointer<QObject>& alert : open) {
    // An earlier close in this loop may have destroyed a later view. Its guarded pointer is then
    // null, the cast gives null and the entry is skipped.
    auto* view = qobject_cast<QVMeetingAlertView*>(alert.data());
    // Closes as a press on the cancel button would, so the alert ends along its usual path and its
    // completion is told.
    if (view != nullptr && view->strMessage() == message) view->cancelButtonDidPressed();
  }
}
