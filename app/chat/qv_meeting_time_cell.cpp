/*
 * Builds a badge with one label inside it, then sizes both to the measured text of the date.
 * setTimeCellDate stores the date and its text first and lays out last, because layoutAllSubviews
 * reads both and hides the badge while the date is invalid. A cell can therefore be given another
 * date at any time.
 */
#include "app/chat/qv_meeting_time_cell.h"

#include <QtCore/QLocale>

#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/resources/contorl_utility.h"

using platform::Color;
using platform::Rect;

void QVMeetingTimeCell::initWithFrame(const Rect& frame) {
  QVTableCellView::initWithFrame(frame);
  installAllSubviews();
}

// Not the base's: the row has no highlight frame.
void QVMeetingTimeCell::installAllSubviews() {
  // A further call ends here, so the cell never gets a second badge.
  if (built_) return;
  built_ = true;
  auto* badge = platform::make<QVBaseView>(Rect(0, 0, 0, 0));
  badge->setXRadius(4);
  badge->setYRadius(4);
  badge->setRectFill(Color::colorWithDeviceBytes(0x4A, 0x90, 0xE2, 254));
  badge->setIsDrawFill(true);
  badge->setIsMouseEnabled(false);
  auto* label = platform::make<QVBaseLabel>(Rect(0, 0, 0, 0));
  label->setTextColor(Color::colorWithDeviceBytes(0xED, 0xED, 0xED, 254));
  label->setFont(QVBaseFont::systemFontOfSize(11));
  label->setTextAlignment(2);
  label->setIsMouseEnabled(false);
  label->setText(QStringLiteral(""));
  badge->addSubview(label);
  addSubview(badge);
  badge_ = badge;
  label_ = label;
  layoutAllSubviews();
}

void QVMeetingTimeCell::setTimeCellDate(const QDateTime& date) {
  date_ = date;
  text_ = date.isValid() ? getTimeCellString() : QString();
  if (!label_.isNull()) label_->setText(text_.isNull() ? QStringLiteral("") : text_);
  layoutAllSubviews();
}

QString QVMeetingTimeCell::getTimeCellString() const {
  return QLocale(QLocale::Chinese, QLocale::China).toString(date_.toLocalTime(), QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

void QVMeetingTimeCell::layoutAllSubviews() {
  if (badge_.isNull()) return;
  if (!date_.isValid()) {
    badge_->setHidden(true);
    return;
  }
  badge_->setHidden(false);
  if (text_.isEmpty()) text_ = getTimeCellString();
  const QSizeF text = text_.isEmpty() ? QSizeF() : NSContorlUtility::sizeForText(text_, platform::Font::systemFontOfSize(11));
  const platform::Size size = frame().size;
  // The badge is 20 wider and 4 higher than the text and centred in the row: a text of 110 x 14 in
  // a row of 300 x 28 gives a badge of 130 x 18 at (85, 5).
  badge_->setFrame(Rect((size.width - (text.width() + 20)) * 0.5, (size.height - (text.height() + 4)) * 0.5,
                        text.width() + 20, text.height() + 4));
  label_->setFrame(Rect(8, 1, text.width() + 4, text.height() + 2));
}
