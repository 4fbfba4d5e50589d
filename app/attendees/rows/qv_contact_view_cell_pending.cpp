// Pending requests: a spinner in place of the device's buttons until the meeting reports the
// wanted state, recorded in the participant's statusInfo with an 8 s one-shot timer whose
// time-out checks the state once more and tells the user when it was not reached.
#include <vector>

#include "app/attendees/rows/attendee_window_hooks.h"
#include "app/attendees/rows/qv_contact_view_cell.h"
#include "app/attendees/table/qv_contact_view.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/appkit/progress_indicator.h"
#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/run_loop.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/flash_light_view.h"
#include "app/viewkit/views/my_state_button.h"
#include "app/viewkit/views/state_button.h"

namespace {

// Gives the first half of the statusInfo keys. The writers and readers of a request all build keys
// from these words, so changing one here changes it for them together.
const char* deviceWord(QVContactViewCell::Device device) {
  switch (device) {
    case QVContactViewCell::Device::HandUp: return "HandUp";
    case QVContactViewCell::Device::Camera: return "Camera";
    case QVContactViewCell::Device::Micphone: return "Micphone";
  }
  return "";
}

// Converts by number, so the two Device enums must list their values in the same order.
QVAttendeeWindowHooks::Device toolBarDevice(QVContactViewCell::Device device) {
  return static_cast<QVAttendeeWindowHooks::Device>(static_cast<int>(device));
}

// Accepts null, so callers can pass hover-bar views that do not exist.
void reveal(platform::View* view, bool shown) {
  if (view != nullptr) view->setHidden(!shown);
}

void stopSpinner(platform::ProgressIndicator* spinner) {
  if (spinner == nullptr) return;
  spinner->stopAnimation();
  spinner->setHidden(true);
}

}  // namespace

// Puts device and entry together, as in "CameraWantToOpen". Because the device is part of the key,
// one participant can have a hand, a camera and a microphone request pending side by side.
QString QVContactViewCell::statusKey(Device device, const char* entry) {
  return QString::fromLatin1(deviceWord(device)) + QString::fromLatin1(entry);
}

// Can run again while a request is pending. The spinners are then shown anew, for example on a
// freshly built row, but the recorded want and the running timer stay, so repeated refreshes do
// not push the time-out back.
void QVContactViewCell::startAnimating(Device device, bool want) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const QVUserSessionPtr session = center->getUserSessionByID(user_id_);
  // Without a session nothing records the request and nothing would ever end a spinner on a
  // row the next rebuild drops: none is shown.
  if (session) {
    // A list of its own: the arrays behind initializer lists chosen by a conditional die with the
    // expression, so the loop below would read freed memory.
    std::vector<platform::View*> row_buttons;
    if (device == Device::HandUp)
      row_buttons = {hand_up_button_};
    else if (device == Device::Camera)
      row_buttons = {camera_button_, hover_camera_button_};
    else
      row_buttons = {micphone_button_, telphone_button_, hover_micphone_button_, hover_telphone_button_};
    platform::ProgressIndicator* spinner = device == Device::HandUp   ? hand_up_indicator_
                                           : device == Device::Camera ? camera_indicator_
                                                                      : micphone_indicator_;
    // The buttons are hidden only when there is a spinner to take their place; otherwise the row
    // would show nothing for the device.
    if (spinner != nullptr) {
      for (platform::View* view : row_buttons) reveal(view, false);
      spinner->setHidden(false);
      spinner->startAnimation();
    }
    platform::ProgressIndicator* hover_spinner = device == Device::Camera     ? hover_camera_indicator_
                                                 : device == Device::Micphone ? hover_micphone_indicator_
                                                                              : nullptr;
    // For HandUp this picks the microphone's box, but the box is used only with a hover spinner,
    // and HandUp has none.
    QVBaseView* box = device == Device::Camera ? hover_camera_super_process_ : hover_micphone_super_process_;
    if (hover_spinner != nullptr) {
      if (device == Device::Camera) {
        reveal(hover_camera_button_, false);
      } else {
        reveal(hover_micphone_button_, false);
        reveal(hover_telphone_button_, false);
      }
      reveal(box, true);
      hover_spinner->setHidden(false);
      hover_spinner->startAnimation();
    }
    QVariantMap& status = session->statusInfo();
    // WantToOpen is the mark of a pending request. Testing it first keeps a second timer from
    // replacing the recorded one, which could then no longer be invalidated through statusInfo.
    if (!status.contains(statusKey(device, "WantToOpen"))) {
      // The timer is held by the session's record and the run loop, not by the row, so it can
      // outlast the row. The QPointer turns null when the row is destroyed and the callback then
      // does nothing.
      QPointer<QVContactViewCell> self(this);
      auto timer = platform::Timer::timer(
          kPendingTimeOut_s, false,
          [self, device](platform::Timer& t) {
            if (self) self->timeOut(device, t);
          },
          QVCoreUtility::stringForLongLong(user_id_));
      platform::RunLoop* loop = platform::RunLoop::current();
      // Added under both modes so that the time-out can also fire while a modal panel is running
      // the loop.
      loop->addTimer(timer, QString::fromLatin1(platform::kRunLoopCommonModes));
      loop->addTimer(timer, QString::fromLatin1(platform::kModalPanelRunLoopMode));
      status.insert(statusKey(device, "WorkDate"), platform::Clock::timeIntervalSinceReferenceDate());
      // Stored as the text "1" or "0" and read back through QVBoolValue, both at the time-out and
      // at the row's refresh.
      status.insert(statusKey(device, "WantToOpen"), want ? QStringLiteral("1") : QStringLiteral("0"));
      status.insert(statusKey(device, "DoTimeOut"), QVariant::fromValue(timer));
      status.insert(statusKey(device, "RunLoop"), QVariant::fromValue(loop));
      noteRequestsChanged();
    }
  }
  // The tool bar mirrors the local user's row alone. The test for 0 keeps a row without a user
  // from matching a local id that is still 0.
  if (user_id_ != 0 && user_id_ == center->myUserID())
    QVAttendeeWindowHooks::installed().startToolBarAnimating(toolBarDevice(device), want);
}

// Clears the request's record first, then sets the buttons from the participant's present state
// rather than from the want. With no request recorded, the first part does nothing and the views
// are still put right.
void QVContactViewCell::stopAnimating(Device device, bool want) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const QVUserSessionPtr session = center->getUserSessionByID(user_id_);
  const YWUserInfoPtr info = session ? session->userInfo() : nullptr;
  if (session) {
    QVariantMap& status = session->statusInfo();
    if (status.contains(statusKey(device, "WantToOpen"))) {
      // Removing the mark is what ends the request for later refreshes. The rows' report is
      // scheduled only when a mark was there, so repeated stops do not ask for more reports.
      status.remove(statusKey(device, "WantToOpen"));
      status.remove(statusKey(device, "WorkDate"));
      noteRequestsChanged();
    }
    if (status.contains(statusKey(device, "DoTimeOut"))) {
      // Invalidating takes the timer out of every mode of its run loop.
      if (auto timer = status.value(statusKey(device, "DoTimeOut")).value<std::shared_ptr<platform::Timer>>())
        timer->invalidate();
      status.remove(statusKey(device, "DoTimeOut"));
      status.remove(statusKey(device, "RunLoop"));
    }
  }
  switch (device) {
    case Device::HandUp:
      // The button returns only if the hand is still up. After a hand has been lowered, the
      // spinner goes and nothing replaces it.
      if (info && info->isHandup()) reveal(hand_up_button_, true);
      stopSpinner(hand_up_indicator_);
      break;
    case Device::Camera:
      if (info && info->hasCamera()) {
        reveal(camera_button_, true);
        reveal(hover_camera_button_, true);
      }
      stopSpinner(camera_indicator_);
      stopSpinner(hover_camera_indicator_);
      reveal(hover_camera_super_process_, false);
      break;
    case Device::Micphone: {
      // True for a participant who is a telephone, or whose linked line has a session at this
      // moment. A linked id without a session does not count, and the microphone buttons are then
      // used.
      const bool line = session && ((session->userPhoneID() != 0 && center->getUserSessionByID(session->userPhoneID())) ||
                                    session->isUserTypeTelephone());
      // Telephone and microphone buttons share one place, so showing one pair hides the other. A
      // participant with neither a line nor a microphone gets neither pair back.
      if (line) {
        reveal(micphone_button_, false);
        reveal(hover_micphone_button_, false);
        reveal(telphone_button_, true);
        reveal(hover_telphone_button_, true);
      } else if (info && info->hasMicrophone()) {
        reveal(telphone_button_, false);
        reveal(hover_telphone_button_, false);
        reveal(micphone_button_, true);
        reveal(hover_micphone_button_, true);
      }
      stopSpinner(micphone_indicator_);
      stopSpinner(hover_micphone_indicator_);
      reveal(hover_micphone_super_process_, false);
      break;
    }
  }
  if (user_id_ != 0 && user_id_ == center->myUserID())
    QVAttendeeWindowHooks::installed().stopToolBarAnimating(toolBarDevice(device), want);
}

// A request began or ended, or the hover bar covered or uncovered the row's buttons: the panel's
// rows as shown are written again (at the next turn, so that the rows' own refresh, which starts
// and stops requests, never runs inside it).
void QVContactViewCell::noteRequestsChanged() {
  // Without a panel table there are no rows to report and the call is dropped.
  if (QVContactView* table = QVAttendeeWindowHooks::installed().windowContactView()) table->scheduleRowsReport();
}

void QVContactViewCell::timeOut(Device device, platform::Timer& timer) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  // The id travels with the timer as text and is turned back into a number here to find the
  // session.
  const QVUserSessionPtr session = center->getUserSessionByID(QVCoreUtility::longlongForString(timer.userInfo()));
  if (!session) return;
  const QString want_key = statusKey(device, "WantToOpen");
  // Read before stopAnimating, which removes the key.
  const bool want = QVBoolValue(session->statusInfo().value(want_key));
  if (session->statusInfo().contains(want_key)) {
    // Stays empty when the participant's info is missing. An empty optional is unequal to both
    // true and false, so a state that cannot be read counts as not reached. Wanting the hand down
    // (false) and finding it down (false) gives no message; wanting it down and finding no info
    // does.
    std::optional<bool> reached;
    const YWUserInfoPtr& info = session->userInfo();
    switch (device) {
      case Device::HandUp:
        if (info) reached = info->isHandup();
        break;
      case Device::Camera:
        if (info) reached = info->isCameraOpen();
        break;
      case Device::Micphone:
        if (!session->isUserTypeTelephone()) {
          if (info) reached = info->isMicrophoneOpen();
        } else if (const QVUserSessionPtr line = center->getUserSessionByID(session->userPhoneID());
                   line && line->userInfo()) {
          reached = line->userInfo()->isMicrophoneOpen();
        }
        break;
    }
    if (reached != want) {
      // Indexed by the number of the Device value, so the texts must stay in that enum's order,
      // with one for each device.
      static const char* const kTexts[] = {"取消举手操作超时", "视频广播操作超时", "您的音频广播操作超时"};
      showTimeOutMessage(QString::fromUtf8(kTexts[static_cast<int>(device)]));
    }
    // Runs whether or not the state was reached, so the spinner does not outlive the time-out.
    stopAnimating(device, want);
  }
  if (session->statusInfo().contains(want_key)) stopAnimating(device, want);
}

void QVContactViewCell::showTimeOutMessage(const QString& text) {
  // The base's error message is this one: same colour, blinking frame and 3 s; only the view-mode
  // test is skipped.
  force_message_ = true;
  // The flag is on for this call alone; left on, it would let later messages skip the view-mode
  // test too.
  showDismissPopoverErrorsMessage(text, 2);
  force_message_ = false;
}

// Touches the spinners alone. Pending requests, their timers and the hidden buttons stay as they
// are, so a later refresh that still finds the mark can show the spinner again.
void QVContactViewCell::onlyStopAllUIAnimation() {
  for (platform::ProgressIndicator* spinner : {hand_up_indicator_, camera_indicator_, hover_camera_indicator_,
                                               micphone_indicator_, hover_micphone_indicator_})
    if (spinner != nullptr) {
      spinner->stopAnimation();
      spinner->setHidden(true);
    }
}
