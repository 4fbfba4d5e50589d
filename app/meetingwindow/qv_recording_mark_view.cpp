/*
 * Draws a pill with an icon and a short text from the meeting centre's recording status, and hides
 * itself when neither the recording nor the paused bit is set. initWithFrame builds the views,
 * subscribes to three notifications and then updates once, so a status that was set earlier shows
 * at once. Each notification leads to updateRecordingMark, which reads the status afresh and
 * ignores the payload. The last drawn status is remembered, so repeated notifications do not
 * redraw the mark.
 */
#include "app/meetingwindow/qv_recording_mark_view.h"

#include <QtCore/QJsonObject>
#include <QtCore/QPointer>

#include "app/meeting/coordinator/attendee_state_file.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/state_notifications.h"
#include "app/records/qv_recording_status.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/resources/my_common_view.h"
#include "app/viewkit/views/base_view.h"

using platform::Color;
using platform::Rect;

namespace {

constexpr double kIconSide = 14;
constexpr double kIconX = 9;
// 9 + 14 + 5 = 28: the text starts 5 points after the icon.
constexpr double kTextX = kIconX + kIconSide + 5;

QVImageDataRef iconFor(bool paused) {
  QVImageDataRef image = MyCommonView::imageWithName(
      paused ? QStringLiteral("MeetingWindow-icon-录制暂停@2x") : QStringLiteral("MeetingWindow-icon-录制中@2x"),
      QStringLiteral("png"));
  if (image) {
    image->width = kIconSide;
    image->height = kIconSide;
  }
  return image;
}

}  // namespace

// The centre was given this object as observer; without the removal a later post could reach a
// destroyed view.
QVRecordingMarkView::~QVRecordingMarkView() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void QVRecordingMarkView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  installAllSubviews();
  platform::NotificationCenter& centre = platform::NotificationCenter::defaultCenter();
  for (const char* name : {QVNotif::broadcastManager_didSetRecordingStatus_, QVNotif::notification_joinsuccess_broadcast_receive,
                           QVNotif::notification_clearmyself_broadcast_leave})
    centre.addObserver(this, &QVRecordingMarkView::statusDidChange, QString::fromLatin1(name));
  // Must follow installAllSubviews, since the update fills the icon and the label made there.
  updateRecordingMark();
  // For tests: what the mark says and where, while it shows.
  QPointer<QVRecordingMarkView> self(this);
  QVAttendeeStateFile::setControls(QStringLiteral("recordingMark"), this, [self]() -> QJsonValue {
    if (!self || self->isHidden() || !self->isVisible()) return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("text"), self->markText()},
                       {QStringLiteral("rect"), QVAttendeeStateFile::screenRect(self)}};
  });
}

void QVRecordingMarkView::installAllSubviews() {
  // A second call must not add a second set of views.
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  const Rect b = bounds();
  back_view_ = platform::make<QVBaseView>(b);
  back_view_->setIsDrawFill(true);
  back_view_->setRectFill(Color::colorWithDeviceBytes(255, 255, 255, 255));
  back_view_->setIsDrawStroke(true);
  back_view_->setRectStroke(Color::colorWithDeviceBytes(0xF0, 0xC4, 0xC4, 255));
  // Half the height as radius gives fully round ends: 12 for a mark 24 high.
  back_view_->setXRadius(b.size.height / 2);
  back_view_->setYRadius(b.size.height / 2);
  addSubview(back_view_);
  icon_view_ = platform::make<QVBaseView>(Rect(kIconX, (b.size.height - kIconSide) / 2, kIconSide, kIconSide));
  icon_view_->setIsImageScale(true);
  back_view_->addSubview(icon_view_);
  text_label_ = platform::make<QVBaseLabel>(Rect(kTextX, 0, b.size.width - kTextX - 6, b.size.height));
  text_label_->setFont(QVBaseFont::systemFontOfSize(13));
  text_label_->setTextAlignment(0);
  back_view_->addSubview(text_label_);
}

void QVRecordingMarkView::layoutAllSubviews() {
  QVView::layoutAllSubviews();
  // A layout pass that comes before the views are built has nothing to place.
  if (back_view_ == nullptr) return;
  const Rect b = bounds();
  back_view_->setFrame(b);
  icon_view_->setFrame(Rect(kIconX, (b.size.height - kIconSide) / 2, kIconSide, kIconSide));
  // An 18-point label centred by height: at 24 high it sits at y 3, and at 100 wide it gets 100 -
  // 28 - 6 = 66 points.
  text_label_->setFrame(Rect(kTextX, (b.size.height - 18) / 2, b.size.width - kTextX - 6, 18));
}

QString QVRecordingMarkView::markText() const { return text_label_ != nullptr ? text_label_->text() : QString(); }

void QVRecordingMarkView::updateRecordingMark() {
  const int64_t status = QVMeetingCenter::sharedInstance()->recordingStatus() &
                         (QVRecordingStatus::kBitRecording | QVRecordingStatus::kBitPaused);
  // Done before the early return, so visibility follows the status even when the drawing is up to
  // date.
  setHidden(status == 0);
  // The remembered status starts at -1, which no masked status equals, so the first update always
  // passes this test.
  if (status == shown_status_ || text_label_ == nullptr) return;
  shown_status_ = status;
  if (status == 0) return;
  const bool paused = (status & QVRecordingStatus::kBitPaused) != 0;
  icon_view_->setImageNormal(iconFor(paused));
  icon_view_->setNeedsDisplay(true);
  text_label_->setText(paused ? QStringLiteral("录制已暂停") : QStringLiteral("录制中"));
  text_label_->setTextColor(paused ? Color::colorWithDeviceBytes(0x2B, 0x33, 0x40, 255)
                                   : Color::colorWithDeviceBytes(0xD9, 0x3A, 0x3A, 255));
}

void QVRecordingMarkView::statusDidChange(const platform::Notification&) { updateRecordingMark(); }
