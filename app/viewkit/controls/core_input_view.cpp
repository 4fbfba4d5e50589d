#include "app/viewkit/controls/core_input_view.h"

#include <algorithm>

#include "app/platform/drawing/bezier_path.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/platform/foundation/log.h"
#include "app/viewkit/resources/contorl_utility.h"
#include "app/viewkit/resources/text_string_drawing.h"

using platform::Color;
using platform::Rect;

namespace {

constexpr double kSide = 20;
constexpr double kTop = 20;
constexpr double kSpacing = 10;
constexpr double kMinButtonWidth = 100;
constexpr double kTextPad = 8;

// The height of a sample text in a font, as the platform measures attributed text.
double sampleHeight(const QString& text, const QVBaseFontRef& font) {
  platform::TextAttributes a;
  a.font = font ? font->NSFont() : platform::Font::systemFontOfSize(12);
  return platform::AttributedString(text, a).size().height();
}

double buttonWidth(const QString& title, double font_size) {
  platform::TextAttributes a;
  a.font = QVBaseFont::systemFontOfSize(font_size)->NSFont();
  return std::max(platform::AttributedString(title, a).size().width() + kTextPad, kMinButtonWidth);
}

}  // namespace

QVCoreInputView::~QVCoreInputView() {
  platform::log(QStringLiteral("%1 is dealloc").arg(className()));
  event_delegate_.reset();
}

void QVCoreInputView::initWithFrame(const Rect& frame) {
  platform::View::initWithFrame(frame);
  initAllVariable();
  installAllSubviews();
  layoutAllSubviews();
}

void QVCoreInputView::initAllVariable() {
  setEnterTitle(QStringLiteral("确认"));
  setTitle(QStringLiteral("请输入："));
  setDefualText(QStringLiteral("白板"));
  setCancelTitle(QStringLiteral("取消"));
  setInputFont(QVBaseFont::systemFontOfSize(13));
  setTitleFont(QVBaseFont::boldSystemFontOfSize(13));
}

void QVCoreInputView::installAllSubviews() {
  if (is_init_) return;
  is_init_ = true;
  const double w = bounds().size.width;
  const Color grey = Color::colorWithDeviceRed(0.2, 0.2, 0.2, 1.0);

  auto* label = platform::make<QVBaseLabel>(Rect(kSide, kTop, w - 2 * kSide, 32), this);
  label->setFont(title_font_);
  label->setTextColor(grey);
  label->setNumberOfLines(1);
  label->setTextAlignment(0);
  title_label_ = label;
  label->setText(title_);

  const double h = sampleHeight(QStringLiteral("新建白板"), input_font_);
  auto* field = platform::make<QVBaseTextField>(Rect(kSide, kTop + 32 + kSpacing, w - 2 * kSide, h + kTextPad), this);
  field->setBordered(false);
  field->setIsDrawFill(true);
  field->setIsDrawStroke(true);
  field->setDrawFocusRingMask(true);
  field->setBezeled(false);
  field->setBezelStyle(1);
  field->setEditable(true);
  field->setSelectable(true);
  field->setTextColor(grey);
  field->setTextAlignment(0);
  field->setText(QStringLiteral(""));
  field->setPlaceholder(defual_text_);
  field->setFont(input_font_);
  text_input_ = field;

  QVBaseButton* enter = systemButton(enter_title_, buttonWidth(enter_title_, 13));
  addSubview(enter);
  enter_button_ = enter;
  enter->setKeyEquivalent(QStringLiteral("\r"));
  enter->setWantsLayer(true);
  enter->layer()->setBackgroundColor(QColor(36, 143, 243, 254));
  enter->setTarget(this);
  enter->setAction("enterButtonDidPress");

  QVBaseButton* cancel = systemButton(cancel_title_, buttonWidth(cancel_title_, 13));
  addSubview(cancel);
  cancel_button_ = cancel;
  cancel->setTarget(this);
  cancel->setAction("cancelButtonDidPress");
  layoutAllSubviews();
}

QVBaseButton* QVCoreInputView::systemButton(const QString& title, double width) {
  auto* b = platform::make<QVBaseButton>(Rect(0, 0, width, 24));
  b->setXRadius(2);
  b->setYRadius(2);
  b->setIsDrawFill(true);
  b->setIsDrawStroke(true);
  b->setRectFill(Color::controlBackgroundColor());
  b->setRectStroke(Color::controlHighlightColor());
  b->setImagePosition(0);
  b->setHidden(false);
  b->setTitle(title);
  return b;
}

void QVCoreInputView::layoutAllSubviews() {
  if (superview() == nullptr || enter_button_ == nullptr || cancel_button_ == nullptr) return;
  const double w = bounds().size.width;
  const double ht = sampleHeight(QStringLiteral("请输入："), title_font_);
  title_label_->setFrame(Rect(kSide, kTop, w - 2 * kSide, ht + kTextPad));
  title_label_->setFont(title_font_);
  title_label_->setText(title_);
  const Rect field(kSide, kTop + ht + kTextPad, w - 2 * kSide, 32);
  text_input_->setFrame(field);
  text_input_->setFont(input_font_);
  text_input_->setPlaceholder(defual_text_);
  const double we = buttonWidth(enter_title_, 12);
  const double wc = buttonWidth(cancel_title_, 12);
  const double y = platform::maxY(field) + 1.2 * kSpacing;
  const double enter_x = platform::maxX(field) - we + 2;
  enter_button_->setFrame(Rect(enter_x, y, we, 32));
  enter_button_->setTitle(enter_title_);
  cancel_button_->setFrame(Rect(enter_x - wc - kSpacing, y, wc, 32));
  cancel_button_->setTitle(cancel_title_);
}

void QVCoreInputView::setFrame(const Rect& frame) {
  platform::View::setFrame(frame);
  layoutAllSubviews();
}

void QVCoreInputView::enterButtonDidPress(QObject*) {
  if (!event_delegate_ || enter_button_ == nullptr) return;
  if (event_delegate_->coreInputViewDidEnterButtonPress(this, enter_button_.data()).value_or(false)) {
    enter_button_->setEnabled(false);
  }
}

void QVCoreInputView::cancelButtonDidPress(QObject*) {
  if (!event_delegate_ || cancel_button_ == nullptr) return;
  if (event_delegate_->coreInputViewDidCancelButtonPress(this, cancel_button_.data()).value_or(false)) {
    cancel_button_->setEnabled(false);
  }
}

void QVCoreInputView::drawRect(const Rect&) {
  const Rect b = bounds();
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr || platform::isEmptyRect(b)) return;
  platform::BezierPath path = platform::BezierPath::bezierPathWithRoundedRect(b, 1, 1);
  path.setLineWidth(2);
  context->setFillColor(Color::controlColor().toQColor());
  path.fill();
  context->setStrokeColor(Color::controlHighlightColor().toQColor());
  path.stroke();
}
