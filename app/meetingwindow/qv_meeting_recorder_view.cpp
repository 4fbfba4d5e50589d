/*
 * Draws a small recording strip with start, pause and stop buttons, a status text and popover
 * messages, and passes presses on to the meeting manager. The status held by QVMeetingCenter is
 * the source: updateRecorderButtonShowState copies it into m_staus_, sets buttons and text from
 * its bits, and layoutAllSubviews then sizes the strip from the same value. A press goes to the
 * manager first, and the new status reaches the center only if that succeeds. Status notices run
 * the same refresh and may add a message. A one-shot timer fades the strip out after a finished
 * recording or a press by someone who is not the organizer.
 */
#include "app/meetingwindow/qv_meeting_recorder_view.h"

#include <QtCore/QJsonObject>

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/attendee_state_file.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/platform/appkit/animation_context.h"
#include "app/platform/foundation/run_loop.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/state_notifications.h"
#include "app/records/qv_recording_status.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/resources/my_common_view.h"
#include "app/viewkit/resources/stretchable_image.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/flash_light_view.h"
#include "app/viewkit/views/image_color_transform.h"
#include "app/viewkit/views/state_button.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"

using platform::Color;
using platform::Rect;

namespace {

// With both button places in use, the first button starts at 12, the second at 12 + 32 + 8 = 52
// and the text at 52 + 32 + 8 = 92.
constexpr double kLeftMargin = 12;
constexpr double kGap = 8;
constexpr double kButtonSide = 32;
constexpr double kHideAfter_s = 3.5;

QVImageDataRef sizedImage(const QString& name, double side) {
  QVImageDataRef image = MyCommonView::imageWithName(name, QStringLiteral("png"));
  if (image) {
    image->width = side;
    image->height = side;
  }
  return image;
}

// The start picture's centre 32 x 32 cut out and rounded into a circle.
QVImageDataRef startImage() {
  const QVImageDataRef loaded = MyCommonView::imageWithName(QStringLiteral("Settings-更多-录制-开始录制@2x"),
                                                            QStringLiteral("png"));
  if (!loaded || !loaded->imageData) return loaded;
  const QSizeF size = loaded->imageData->size();
  // Equal margins are left on both sides: a 64 x 64 picture gives an origin of (64 - 32) / 2 = 16
  // on each axis.
  const QRectF centre((size.width() - kButtonSide) / 2, (size.height() - kButtonSide) / 2, kButtonSide, kButtonSide);
  platform::ImageRef cut = Stretchable::getSourceSubImageFromRect(loaded->imageData, centre);
  if (!cut) return loaded;
  platform::ImageRef round = Stretchable::createRoundedImage(cut);
  // Each step falls back to the one before: no cut returns the whole loaded picture, and no
  // rounding uses the square cut.
  QVImageDataRef image = QVImageData::imageDataWithImage(round ? round : cut, true);
  if (image) {
    image->width = 16;
    image->height = 16;
  }
  return image;
}

}  // namespace

// The timer and the notification center both hold callbacks into this view, so both are detached
// before it goes.
QVMeetingRecorderView::~QVMeetingRecorderView() {
  uninstallHideTestTimer();
  uninstallNotification();
}

void QVMeetingRecorderView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  // Runs before the subviews are built, because stateButtonWithRect reads broder_color_.
  initAllVariable();
  setWantsLayer(true);
  // The strip starts almost transparent; showRecorderView is what brings it to full opacity.
  setAlphaValue(0.01);
  layer()->setZPosition(100);
  installAllSubviews();
  installNotification();
  updateRecorderButtonShowState();
  // For tests: where the strip's buttons are while it stands whole, and what it says.
  QPointer<QVMeetingRecorderView> self(this);
  QVAttendeeStateFile::setControls(QStringLiteral("recorder"), this, [self]() -> QJsonValue {
    // The flag drops as soon as a hide begins and alpha reaches 1.0 only at the end of a show, so
    // nothing is reported during either fade.
    if (!self || !self->isShowRecorderView() || self->alphaValue() < 1.0 || !self->isVisible()) return QJsonValue::Null;
    auto rect = [](const QWidget* w) -> QJsonValue {
      return w != nullptr && w->isVisible() ? QJsonValue(QVAttendeeStateFile::screenRect(w)) : QJsonValue::Null;
    };
    return QJsonObject{{QStringLiteral("start"), rect(self->start_button_)},
                       {QStringLiteral("stop"), rect(self->stoped_button_)},
                       {QStringLiteral("status"), self->status_text_label_->text()}};
  });
}

void QVMeetingRecorderView::initAllVariable() {
  QVView::initVariable();
  m_staus_ = 0;
  left_max_state_width_ = 180;
  broder_color_ = Color::colorWithDeviceBytes(239, 239, 239, 239);
}

QVStateButton* QVMeetingRecorderView::stateButtonWithRect(const Rect& frame) {
  auto* button = platform::make<QVStateButton>(frame);
  button->setIsDrawFill(true);
  button->setRectFill(Color::colorWithDeviceBytes(102, 102, 102, 239));
  button->setOverFill(Color::colorWithDeviceBytes(102, 102, 102, 239));
  button->setDownFill(Color::colorWithDeviceBytes(153, 153, 153, 239));
  button->setIsDrawStroke(true);
  button->setRectStroke(broder_color_);
  button->setRectStrokeWidth(2);
  button->setOverStrokeWidth(2);
  button->setDownStrokeWidth(2);
  // Half the shorter side turns the 32 x 32 button into a circle of radius 16.
  const double radius = std::min(frame.size.width, frame.size.height) / 2;
  button->setXRadius(radius);
  button->setYRadius(radius);
  button->setTarget(this);
  // The handler is named by a string, so renaming recorderStateButtonDidPress means changing this
  // text as well.
  button->setAction("recorderStateButtonDidPress");
  return button;
}

void QVMeetingRecorderView::installAllSubviews() {
  // A second call must not build a second set of views over the first, so the flag is set once and
  // checked here.
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  const Rect b = bounds();

  back_view_ = platform::make<QVBaseView>(b);
  back_view_->setIsDrawFill(true);
  back_view_->setRectFill(Color::colorWithDeviceBytes(102, 102, 102, 239));
  back_view_->setIsDrawStroke(true);
  back_view_->setRectStroke(Color::colorWithDeviceBytes(0, 0, 0, 90));
  const double radius = std::min(b.size.width, b.size.height) / 2;
  back_view_->setXRadius(radius);
  back_view_->setYRadius(radius);
  addSubview(back_view_);

  // The order of this array fixes the tags: start is 1, pause 2, stop 3.
  // recorderStateButtonDidPress chooses its command by these numbers, so the two must change
  // together.
  QVStateButton** buttons[] = {&start_button_, &pause_button_, &stoped_button_};
  for (int i = 0; i < 3; ++i) {
    QVStateButton* button = stateButtonWithRect(Rect(0, 0, kButtonSide, kButtonSide));
    button->setTag(i + 1);
    back_view_->addSubview(button);
    *buttons[i] = button;
  }
  start_button_->setImageNormal(startImage());
  pause_button_->setImageNormal(sizedImage(QStringLiteral("Settings-更多-录制-暂停@2x"), 14));
  stoped_button_->setImageNormal(sizedImage(QStringLiteral("Settings-更多-录制-停止可用@2x"), 14));
  stoped_button_->setImageDisable(sizedImage(QStringLiteral("Settings-更多-录制-停止不可用@2x"), 14));

  status_text_label_ = platform::make<QVBaseLabel>(b);
  status_text_label_->setText(QStringLiteral("录制"));
  status_text_label_->setTextColor(Color::colorWithDeviceBytes(254, 254, 254, 239));
  status_text_label_->setTextAlignment(0);
  status_text_label_->setFont(QVBaseFont::systemFontOfSize(19));
  back_view_->addSubview(status_text_label_);

  // Added last so that its light draws above the buttons and the text; it takes the same corner
  // radius as the back view and is inset by that view's stroke width to follow the border.
  flashlight_view_ = platform::make<MyFlashLightView>(b);
  flashlight_view_->setXRadius(radius);
  flashlight_view_->setYRadius(radius);
  flashlight_view_->setXInsetValue(back_view_->rectStrokeWidth());
  flashlight_view_->setYInsetValue(back_view_->rectStrokeWidth());
  flashlight_view_->setLightMaxCount(9);
  back_view_->addSubview(flashlight_view_);

  // The subviews were created with provisional frames; this gives them their real places.
  layoutAllSubviews();
}

void QVMeetingRecorderView::layoutAllSubviews() {
  QVView::layoutAllSubviews();
  if (back_view_ == nullptr) return;  // before the build
  const double h = bounds().size.height;
  const double y = (h - kButtonSide) / 2;
  const Rect first(kLeftMargin, y, kButtonSide, kButtonSide);
  // Start and pause share one place, which works because updateRecorderButtonShowState hides one
  // whenever it shows the other.
  start_button_->setFrame(first);
  pause_button_->setFrame(first);
  start_button_->setNeedsDisplay(true);
  pause_button_->setNeedsDisplay(true);
  const Rect stop(kLeftMargin + kButtonSide + kGap, y, kButtonSide, kButtonSide);
  stoped_button_->setFrame(stop);
  stoped_button_->setNeedsDisplay(true);

  left_max_state_width_ = 180;
  // Without the stop button the strip shrinks by that button and its gap: 180 - 32 - 8 = 140.
  left_min_state_width_ = left_max_state_width_ - stop.size.width - kGap;
  double width = left_max_state_width_;
  double label_x = platform::maxX(stop) + kGap;
  // When idle the text moves left into the place of the stop button, from 92 to 52. Its width
  // stays the same: 180 - 92 = 88 and 140 - 52 = 88.
  if (m_staus_ == 0) {
    width = left_min_state_width_;
    label_x = platform::maxX(first) + kGap;
  }
  back_view_->setFrame(Rect(0, 0, width, h));
  status_text_label_->setFrame(Rect(label_x, y, width - label_x, kButtonSide));
  // The back view sits at the origin, so its frame can also serve as a frame in its own
  // coordinates, where the light view lives.
  flashlight_view_->setFrame(back_view_->frame());
}

void QVMeetingRecorderView::updateRecorderButtonShowState() {
  // The center's value replaces whatever m_staus_ held, so a local change has to be stored in the
  // center before this is called. The copy is made even when the buttons are not built yet.
  m_staus_ = QVMeetingCenter::sharedInstance()->recordingStatus();
  if (stoped_button_ == nullptr) return;
  // Three separate tests in this order: with both bits set the paused display wins.
  if (m_staus_ == 0) {
    stoped_button_->setEnabled(false);
    start_button_->setHidden(false);
    pause_button_->setHidden(true);
    stoped_button_->setHidden(true);
    status_text_label_->setText(QStringLiteral("录制"));
  }
  if ((m_staus_ & QVRecordingStatus::kBitRecording) != 0) {
    stoped_button_->setEnabled(true);
    start_button_->setHidden(true);
    pause_button_->setHidden(false);
    stoped_button_->setHidden(false);
    status_text_label_->setText(QStringLiteral("录制中"));
  }
  if ((m_staus_ & QVRecordingStatus::kBitPaused) != 0) {
    stoped_button_->setEnabled(true);
    start_button_->setHidden(false);
    pause_button_->setHidden(true);
    stoped_button_->setHidden(false);
    status_text_label_->setText(QStringLiteral("已暂停"));
  }
  // Comes after the status is read, since the strip's width and the text position depend on
  // whether it is 0.
  layoutAllSubviews();
}

void QVMeetingRecorderView::updateRecorderButtonBySetRecordingStatus() {
  // Messages go to the organizer alone; other participants just see the buttons and the text
  // change.
  if (!QVMeetingCenter::sharedInstance()->isMyUserRoleOrganizer()) return;
  if (m_staus_ == 0) {
    showDismissPopoverAlertMessage(QStringLiteral("录制完成，可在次日的会议记录中查看"));
    // Only the finished state starts the countdown, so the strip stays up while recording or
    // paused.
    installHideTestTimer(kHideAfter_s);
  } else if ((m_staus_ & QVRecordingStatus::kBitRecording) != 0) {
    showDismissPopoverAlertMessage(QStringLiteral("录制开始，您的录像将保存在服务器"));
  } else if ((m_staus_ & QVRecordingStatus::kBitPaused) != 0) {
    showDismissPopoverAlertMessage(QStringLiteral("录制已暂停"));
  }
}

void QVMeetingRecorderView::recorderStateButtonDidPress(const QVariant& sender) {
  // A press cancels a pending hide, so the strip does not fade while it is in use. Of the paths
  // below, only the one for a missing organizer role starts a new countdown.
  uninstallHideTestTimer();
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (!center->isMyUserRoleOrganizer()) {
    showDismissPopoverAlertMessage(QStringLiteral("该操作需要主持人权限"));
    installHideTestTimer(kHideAfter_s);
    return;
  }
  if (!center->checkIsInternetConnectionReachability()) {
    showDismissPopoverWarningMessage(center->reachabilityStringInfo());
    return;
  }
  const auto* button = qobject_cast<platform::Button*>(sender.value<QObject*>());
  // A sender that is not a button yields tag 0, which matches no command, so the press ends in a
  // plain refresh.
  const qint64 tag = button != nullptr ? button->tag() : 0;
  // Start (or resume), pause and stop ask the engine for the state of that name.
  int64_t command = 0;
  // The start button is also shown while paused, so the same command serves for resuming.
  if (tag == 1) command = QVRecordingStatus::kCodeRecording;
  if (tag == 2) command = QVRecordingStatus::kCodePaused;
  if (tag == 3) command = QVRecordingStatus::kCodeStopped;
  if (command != 0) {
    QVMeetingManager* manager = center->broadcastManager();
    // A missing manager and a refused request are treated alike: the status stays as it was and a
    // warning appears.
    if (manager != nullptr && manager->setRecordingStatus(command)) {
      m_staus_ = QVRecordingStatus::bitsAfter(m_staus_, command);
      // Stored before the refresh below, which reads the status back from the center and would
      // otherwise undo the change in m_staus_.
      center->setRecordingStatus(m_staus_);
    } else {
      showDismissPopoverWarningMessage(QStringLiteral("本次操作不成功，请网络状态后重试"));
    }
  }
  updateRecorderButtonShowState();
}

void QVMeetingRecorderView::showDismissPopoverAlertMessage(const QString& text) {
  showMessage(text, Color::colorWithDeviceBytes(121, 147, 231, 239));
}

void QVMeetingRecorderView::showDismissPopoverWarningMessage(const QString& text) {
  showMessage(text, Color::colorWithDeviceBytes(236, 43, 61, 239));
}

void QVMeetingRecorderView::showMessage(const QString& text, const Color& color) {
  // An empty text returns before anything is touched, so a popover already up stays and the border
  // does not blink.
  if (text.isEmpty()) return;
  // The new popover is up before the old one closes; closing the old one must not stop the
  // frame that is about to blink in the new colour.
  QVDismissPopoverController* shown =
      QVDismissPopoverController::showDismissPopoverMessage(text, color, color, back_view_, 1, true, true, 3.0);
  if (QVDismissPopoverController* old = popover_controller_.data()) {
    if (old->flashlightView() == flashlight_view_) old->setFlashlightView(nullptr);
    closePopoverIfNeeded();
  }
  flashlight_view_->setStrokeLight(color);
  flashlight_view_->startAnimation();
  if (shown != nullptr) shown->setFlashlightView(flashlight_view_);
  // Remembered only now, because closePopoverIfNeeded closes and clears whatever this field holds;
  // set earlier, it would close the new popover.
  popover_controller_ = shown;
}

void QVMeetingRecorderView::closePopoverIfNeeded(const QVariant&) {
  if (QVDismissPopoverController* old = popover_controller_.data()) old->closePopover();
  popover_controller_ = nullptr;
}

void QVMeetingRecorderView::showRecorderView(const QVariant&) {
  is_show_recorder_view_ = true;
  // Unhidden before the fade starts, as a hidden view would show none of it. The repeat at the end
  // matters when an earlier hide is still running: a hide begun at 0 s hides the view at 0.5 s,
  // and a show begun at 0.3 s brings it back at 0.6 s.
  setHidden(false);
  QPointer<QVMeetingRecorderView> self(this);
  QVCoreAnimation::animateWithDuration(
      0.3, [self] { if (self) platform::animator(self).setAlphaValue(1.0); },
      [self](bool) { if (self) self->setHidden(false); });
}

void QVMeetingRecorderView::hideRecorderView(const QVariant&) {
  // The flag changes at once, but the view is hidden only when the fade ends, so the fade itself
  // can be seen. The callbacks check self because the view may be destroyed in the meantime.
  is_show_recorder_view_ = false;
  QPointer<QVMeetingRecorderView> self(this);
  QVCoreAnimation::animateWithDuration(
      0.5, [self] { if (self) platform::animator(self).setAlphaValue(0); },
      [self](bool) { if (self) self->setHidden(true); });
}

void QVMeetingRecorderView::installHideTestTimer(double interval_s) {
  // Dropping the earlier timer keeps at most one countdown, and a repeated call starts the full
  // interval again.
  uninstallHideTestTimer();
  QPointer<QVMeetingRecorderView> self(this);
  recoder_test_timer_ = platform::Timer::timer(interval_s, false, [self](platform::Timer& timer) {
    if (self) self->testHideTestTimerFunc(timer);
  });
  platform::RunLoop* loop = platform::RunLoop::current();
  // One timer is registered in several modes so that it can also fire while a modal panel is
  // running; it does not repeat, so it still fires once.
  loop->addTimer(recoder_test_timer_, QString::fromLatin1(platform::kDefaultRunLoopMode));
  loop->addTimer(recoder_test_timer_, QString::fromLatin1(platform::kRunLoopCommonModes));
  loop->addTimer(recoder_test_timer_, QString::fromLatin1(platform::kModalPanelRunLoopMode));
  recoder_test_run_loop_ = loop;
}

void QVMeetingRecorderView::uninstallHideTestTimer() {
  // Makes the call harmless when no countdown is pending, as in the destructor or on an ordinary
  // press.
  if (!recoder_test_timer_) return;
  recoder_test_run_loop_ = nullptr;
  // Invalidating takes the timer out of the run loop; dropping the pointer alone could leave it
  // there to fire.
  recoder_test_timer_->invalidate();
  recoder_test_timer_.reset();
}

void QVMeetingRecorderView::testHideTestTimerFunc(platform::Timer&) {
  QPointer<QVMeetingRecorderView> self(this);
  // Views may be changed on the main thread only, so the work is passed there. self is tested
  // inside the block, since the view may be gone by the time it runs.
  QVDispatchThreadHelp::callInMainThread([self] {
    if (!self) return;
    self->uninstallHideTestTimer();
    self->hideRecorderView();
  });
}

void QVMeetingRecorderView::installNotification() {
  platform::NotificationCenter& centre = platform::NotificationCenter::defaultCenter();
  centre.addObserver(this, &QVMeetingRecorderView::didSetRecordingStatus,
                     QString::fromLatin1(QVNotif::broadcastManager_didSetRecordingStatus_));
  centre.addObserver(this, &QVMeetingRecorderView::receiveBroadcastJoinSuccess,
                     QString::fromLatin1(QVNotif::notification_joinsuccess_broadcast_receive));
  centre.addObserver(this, &QVMeetingRecorderView::leaveBroadcastClearMySelf,
                     QString::fromLatin1(QVNotif::notification_clearmyself_broadcast_leave));
}

// Removing by observer alone drops all three registrations in one call, so a notice added to
// installNotification needs no matching line here.
void QVMeetingRecorderView::uninstallNotification() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void QVMeetingRecorderView::didSetRecordingStatus(const platform::Notification&) {
  m_staus_ = QVMeetingCenter::sharedInstance()->recordingStatus();
  updateRecorderButtonShowState();
  // Runs after the refresh so that the message is chosen from the same status the buttons now
  // show. This is the only notice that brings up a message.
  updateRecorderButtonBySetRecordingStatus();
}

// Joining refreshes the strip silently: a recording already under way appears in the buttons
// without a message that it has started.
void QVMeetingRecorderView::receiveBroadcastJoinSuccess(const platform::Notification&) {
  m_staus_ = QVMeetingCenter::sharedInstance()->recordingStatus();
  updateRecorderButtonShowState();
}

// Leaving needs the same refresh, since the status is read from the center and the notice's own
// content is not used.
void QVMeetingRecorderView::leaveBroadcastClearMySelf(const platform::Notification& n) { receiveBroadcastJoinSuccess(n); }
