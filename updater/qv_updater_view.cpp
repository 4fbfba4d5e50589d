/*
 * Shows how the update is going and turns the two buttons into calls on the delegate. A press
 * switches the buttons first and then reaches the delegate, which reports back through the status
 * setters, all ending in showStatus(), and through the stopButtonDid methods, which settle the
 * buttons. is_progress_running_ ties this together: it decides whether a press counts, whether the
 * spinner shows and how wide the bar is, so a change of it is followed by a new layout.
 */
#include "updater/qv_updater_view.h"

#include "app/platform/appkit/button.h"
#include "app/platform/appkit/image_view.h"
#include "app/platform/appkit/progress_indicator.h"
#include "app/platform/drawing/font.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/viewkit/resources/my_common_view.h"

using platform::Color;
using platform::Rect;

namespace {
constexpr char kLead[] = "检测到更新程序，下载更新文件";
constexpr char kInstallingLead[] = "检测到更新程序，安装更新文件";
constexpr double kStatusFontSize = 13;
}  // namespace

void QVStatusTextField::setAttributedStringValue(const platform::AttributedString& text) {
  text_ = text;
  // Keeps the field's plain string equal to the text that drawRect() draws from text_.
  setStringValue(text.string());
  setNeedsDisplay(true);
}

// Does not call the base class's drawing, which would put the plain string under the coloured
// runs. The text is inset by 2 on each side, hence the width less 4.
void QVStatusTextField::drawRect(const Rect&) {
  if (text_.length() == 0) return;
  const Rect b = bounds();
  // One line, cut at the tail like the field's own text.
  text_.drawWithRect(QRectF(b.origin.x + 2, b.origin.y, b.size.width - 4, b.size.height),
                     platform::kStringDrawingTruncatesLastVisibleLine);
}

Color QVUpdaterView::greyColor() { return Color::colorWithDeviceRed(0.2, 0.2, 0.2, 1); }
Color QVUpdaterView::redColor() { return Color::colorWithDeviceRed(208 / 255.0, 64 / 255.0, 63 / 255.0, 1); }
Color QVUpdaterView::blueColor() { return Color::colorWithDeviceBytes(0, 122, 255); }

QVUpdaterView::~QVUpdaterView() { uninstallNotification(); }

void QVUpdaterView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  setIsMouseEnabled(true);
  setIsTestWindowActive(false);
  // Comes before the subviews are made, because their layout reads is_progress_running_.
  initVariable();
  installAllSubviews();
  installNotification();
}

QVStatusTextField* QVUpdaterView::textLabelWithRect(const Rect& rect) {
  auto* field = platform::make<QVStatusTextField>(rect);
  field->setStringValue(QLatin1String(""));
  field->setBezelStyle(1);
  field->setBordered(false);
  field->setBezeled(false);
  field->setEditable(false);
  field->setSelectable(false);
  field->setFont(platform::Font::systemFontOfSize(12));
  field->setBackgroundColor(Color());
  field->setDrawsBackground(false);
  field->setLineBreakMode(4);  // truncating at the tail
  field->setAlignment(0);
  return field;
}

platform::ProgressIndicator* QVUpdaterView::progressIndicatorView(const Rect& rect) {
  auto* bar = platform::make<platform::ProgressIndicator>(rect);
  bar->setStyle(platform::kProgressIndicatorBarStyle);
  bar->setBezeled(true);
  bar->setIndeterminate(false);
  bar->setUsesThreadedAnimation(true);
  bar->setControlTint(platform::kDefaultControlTint);
  bar->setControlSize(platform::kRegularControlSize);
  bar->setMinValue(0);
  bar->setMaxValue(100);
  bar->setDoubleValue(0);
  return bar;
}

void QVUpdaterView::installAllSubviews() {
  // A second call would otherwise add a second set of subviews over the first.
  if (isInit()) return;
  QVView::installAllSubviews();
  logo_ = platform::make<platform::ImageView>(Rect(0, 0, 132, 36), this);
  logo_->setImageScaling(platform::kImageScaleProportionallyUpOrDown);
  if (QVImageDataRef logo = MyCommonView::imageWithName(QStringLiteral("Meeting-about_logo"), QStringLiteral("png"))) {
    logo_->setImage(logo->imageData);
  }
  status_ = textLabelWithRect(Rect(0, 0, 100, 22));
  status_->setTextColor(greyColor());
  addSubview(status_);
  bar_ = progressIndicatorView(Rect(0, 0, 100, 12));
  addSubview(bar_);
  spinner_ = MyCommonView::indicatorViewWithRect(Rect(0, 0, 12, 12));
  spinner_->setHidden(true);
  addSubview(spinner_);
  start_ = MyCommonView::systemButton(QStringLiteral("开始"), 100);
  start_->setTarget(this);
  // The action is given by name, so this string and the method must be renamed together.
  start_->setAction("startButtonDidPressed");
  addSubview(start_);
  stop_ = MyCommonView::systemButton(QStringLiteral("停止"), 100);
  stop_->setTarget(this);
  stop_->setAction("cancelButtonDidPressed");
  addSubview(stop_);
  start_->setEnabled(true);
  stop_->setEnabled(false);
  layoutAllSubviews();
  // Needs status_, so it can run only after the labels are made.
  setDownloadedStatusEmpty();
}

void QVUpdaterView::layoutAllSubviews() {
  QVView::layoutAllSubviews();
  // A layout that comes before the buttons exist has nothing to place.
  if (start_ == nullptr) return;
  const double w = bounds().size.width;
  const double h = bounds().size.height;
  logo_->setFrame(Rect(30, h - 66, 132, 36));
  status_->setFrame(Rect(30, h - 118, w - 60, 22));
  // The bar gives up 12 points to the spinner while it runs. In a view 500 wide it then spans 30
  // to 458, with the spinner from 460 to 472; at rest it reaches 470.
  bar_->setFrame(Rect(30, h - 140, is_progress_running_ ? w - 72 : w - 60, 12));
  spinner_->setFrame(Rect(w - 40, h - 140, 12, 12));
  const Rect start = start_->frame();
  start_->setFrame(Rect(w - 30 - start.size.width, 30, start.size.width, start.size.height));
  const Rect stop = stop_->frame();
  // Placed from Start's new frame, 30 to its left, so Start has to be laid out first.
  stop_->setFrame(Rect(start_->frame().origin.x - 30 - stop.size.width, 30, stop.size.width, stop.size.height));
}

// Fewer decimals as the number grows: 5 of 100 gives "5.000% ", 50 gives "50.00% " and 100 gives
// "100.0% ". Only an exact 100 takes the short form, so 99999 of 100000 rounds to "100.00% ".
// `expected` must not be 0, which setDownloadedBytes() sees to for its own calls.
QString QVUpdaterView::percentText(qint64 bytes, qint64 expected) {
  const double p = static_cast<double>(bytes) * 100 / static_cast<double>(expected);
  const int decimals = p == 100 ? 1 : (p <= 10 ? 3 : 2);
  return QString::asprintf("%0.*f%% ", decimals, p);
}

// Builds the line as grey lead, coloured middle and optional grey brackets. The lead is picked
// from installing_ at this moment, so setInstalling() alone changes nothing on screen until the
// next status is set.
void QVUpdaterView::showStatus(const QString& middle, const Color& colour, bool bracketed) {
  platform::TextAttributes grey;
  grey.font = platform::Font::systemFontOfSize(kStatusFontSize);
  grey.foregroundColor = greyColor();
  platform::TextAttributes coloured = grey;
  coloured.foregroundColor = colour;
  platform::AttributedString text(QStringLiteral("%1 ").arg(QString::fromUtf8(installing_ ? kInstallingLead : kLead)), grey);
  if (bracketed) text.append(platform::AttributedString(QStringLiteral("( "), grey));
  text.append(platform::AttributedString(middle, coloured));
  if (bracketed) text.append(platform::AttributedString(QStringLiteral(") "), grey));
  status_->setAttributedStringValue(text);
}

void QVUpdaterView::setDownloadedStatusEmpty() { showStatus(QStringLiteral("..."), greyColor(), false); }
void QVUpdaterView::setDownloadedStatusString(const QString& text) { showStatus(text, blueColor(), true); }
void QVUpdaterView::setDownloadedStatusError(const QString& text) { showStatus(text, redColor(), true); }
void QVUpdaterView::setDownloadedStatusErrorCode(qint64 code) {
  showStatus(QStringLiteral("错误码：%1").arg(code), redColor(), true);
}
void QVUpdaterView::setDownloadedStatus(qint64 bytes, qint64 expected) {
  showStatus(percentText(bytes, expected), blueColor(), true);
}

void QVUpdaterView::setDownloadedBytes(qint64 bytes, qint64 expected) {
  // Avoids a division by zero: 0 of 0 shows as 0 percent.
  const qint64 e = expected == 0 ? 1 : expected;
  const double lo = bar_->minValue();
  const double hi = bar_->maxValue();
  const double value = lo + (hi - lo) * static_cast<double>(bytes) / static_cast<double>(e);
  // Only the bar is clamped. With 150 of 100 bytes it stops at its maximum while the text says
  // "150.00% ".
  bar_->setDoubleValue(std::clamp(value, lo, hi));
  setDownloadedStatus(bytes, e);
}

void QVUpdaterView::startButtonDidPressed(const QVariant& sender) {
  // A press during a running download is ignored, as cancelButtonDidPressed() ignores one when
  // none runs.
  if (is_progress_running_) return;
  start_->setEnabled(false);
  stop_->setEnabled(true);
  startHttpRequestOperation(sender);
}

void QVUpdaterView::cancelButtonDidPressed(const QVariant& sender) {
  if (!is_progress_running_) return;
  start_->setEnabled(true);
  stop_->setEnabled(false);
  stopHttpRequestOperation(sender);
}

void QVUpdaterView::startHttpRequestOperation(const QVariant& sender) {
  // Goes first, so that a failure the delegate reports while starting finds the animation running
  // and can stop it.
  startAnimation(sender);
  if (delegate_ != nullptr) delegate_->startHttpRequestOperationWithUrl(delegate_->downloadUrl(), delegate_->defualtTargetFilePath());
}

// Called for a press of Stop and also by the delegate when a download has ended; in the second
// case the delegate is no longer loading and the call back into it cancels nothing.
void QVUpdaterView::stopHttpRequestOperation(const QVariant& sender) {
  if (delegate_ != nullptr) delegate_->stopHttpRequestOperationUpdaterUrl();
  stopAnimation(sender);
}

void QVUpdaterView::startAnimation(const QVariant&) {
  if (is_progress_running_) return;
  is_progress_running_ = true;
  spinner_->setHidden(false);
  spinner_->startAnimation();
  // The flag has changed the bar's width, so the frames must be set again.
  layoutAllSubviews();
}

void QVUpdaterView::stopAnimation(const QVariant&) {
  if (!is_progress_running_) return;
  is_progress_running_ = false;
  spinner_->setHidden(true);
  spinner_->stopAnimation();
  layoutAllSubviews();
}

// Leaves both buttons disabled, so no new download can be started from them while the installation
// goes on; stopButtonDidFailure() enables Start again for another try.
void QVUpdaterView::stopButtonDidSuccess(const QVariant& sender) {
  start_->setEnabled(false);
  stop_->setEnabled(false);
  stopAnimation(sender);
  is_progress_running_ = false;
}

void QVUpdaterView::stopButtonDidFailure(const QVariant& sender) {
  start_->setEnabled(true);
  stop_->setEnabled(false);
  stopAnimation(sender);
  is_progress_running_ = false;
}
