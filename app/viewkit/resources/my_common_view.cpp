#include "app/viewkit/resources/my_common_view.h"

#include "app/platform/appkit/button.h"
#include "app/platform/appkit/progress_indicator.h"
#include "app/viewkit/views/my_state_button.h"
#include "app/viewkit/views/state_button.h"

using platform::Color;
using platform::Rect;

namespace {

Color rgb(int r, int g, int b) { return Color::colorWithDeviceRed(r / 255.0, g / 255.0, b / 255.0, 1.0); }

// Title colour, fill and outline of one state; a null colour paints nothing.
struct Look {
  Color title, fill, stroke;
};
struct Style {
  Look normal, over, down, check, disabled;
};

const Color kAccentBlue = rgb(3, 100, 189);
const Color kLightText = rgb(238, 238, 238);
const Color kDisabledOutline = rgb(189, 189, 189);

Style hoverStyle() {
  const Color pressed = rgb(17, 87, 152);
  return {{kAccentBlue, {}, {}},
          {kAccentBlue, {}, kAccentBlue},
          {kLightText, pressed, pressed},
          {kLightText, kAccentBlue, kAccentBlue},
          {Color::disabledControlTextColor(), {}, {}}};
}

Style standardStyle() {
  const Color hover = rgb(19, 116, 208), pressed = rgb(17, 87, 152);
  return {{kAccentBlue, {}, kAccentBlue},
          {kLightText, hover, hover},
          {kLightText, pressed, pressed},
          {kLightText, kAccentBlue, kAccentBlue},
          {Color::disabledControlTextColor(), {}, kDisabledOutline}};
}

Style cancelStyle() {
  const Color red = rgb(195, 42, 50), hover = rgb(208, 64, 63), pressed = rgb(147, 48, 52);
  const Color selected = rgb(166, 67, 67);
  return {{red, {}, red},
          {kLightText, hover, hover},
          {kLightText, pressed, pressed},
          {kLightText, selected, selected},
          {Color::disabledControlTextColor(), {}, kDisabledOutline}};
}

// Everything of a push button's look but its frame, title and radii.
void applyStyle(MyStateButton* b, const Style& s) {
  b->setIsDrawFill(true);
  b->setIsDrawStroke(true);
  b->setIsDrawStepSpace(false);
  b->setFont(platform::Font::systemFontOfSize(13));
  b->setFontColor(s.normal.title);
  b->setRectFill(s.normal.fill);
  b->setRectStroke(s.normal.stroke);
  b->setOverColor(s.over.title);
  b->setOverFill(s.over.fill);
  b->setOverStroke(s.over.stroke);
  b->setDownColor(s.down.title);
  b->setDownFill(s.down.fill);
  b->setDownStroke(s.down.stroke);
  b->setCheckColor(s.check.title);
  b->setCheckFill(s.check.fill);
  b->setCheckStroke(s.check.stroke);
  b->setDisableColor(s.disabled.title);
  b->setDisableFill(s.disabled.fill);
  b->setDisableStroke(s.disabled.stroke);
}

MyStateButton* pushButton(const Rect& rect, const QString& title, const Style& style) {
  auto* b = platform::make<MyStateButton>(rect);
  b->setTitle(title);
  const double radius = rect.size.height / 2;  // semicircular ends
  b->setXRadius(radius);
  b->setYRadius(radius);
  // A drawn button places its title only when told there is no image; made with "image only",
  // a push button would show no title at all.
  b->setImagePosition(platform::kNoImage);
  applyStyle(b, style);
  return b;
}

platform::Button* markButton(const Rect& rect, qint64 tag, int type) {
  auto* b = platform::make<platform::Button>(rect);
  b->setTitle(QLatin1String(""));
  b->setTag(tag);
  b->setButtonType(type);
  b->setBezelStyle(platform::kRoundedBezelStyle);
  return b;
}

// NSScanner's scanHexInt over one two-character piece: leading white space skipped, then the
// hex digits that follow; none read gives 0.
unsigned hexPiece(const QString& text, int at) {
  const QString piece = text.mid(at, 2);
  int i = 0;
  while (i < piece.size() && piece.at(i).isSpace()) ++i;
  unsigned value = 0;
  for (; i < piece.size(); ++i) {
    const char16_t c = piece.at(i).unicode();
    unsigned digit = 0;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else if (c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      break;
    }
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

QVImageSourceRef MyCommonView::sourceWithName(const QString& name, const QString& type) {
  if (name.isNull()) return nullptr;
  const bool retina = name.contains(QStringLiteral("@2x"));
  return QVImageSource::sourceWithPathType(QString(), name, type, 0.0, retina);
}

QVImageSourceRef MyCommonView::sourceWithName(const QString& name) {
  return sourceWithName(name, QStringLiteral("png"));
}

QVImageDataRef MyCommonView::imageWithName(const QString& name, const QString& type) {
  const QVImageSourceRef source = sourceWithName(name, type);
  return source ? source->imageDataWithIndex(0) : nullptr;
}

QVImageDataRef MyCommonView::imageWithName(const QString& name) { return imageWithName(name, QStringLiteral("png")); }

Color MyCommonView::hexStringColor(const QString& text) {
  const float red = float(hexPiece(text, 0)) / 255.0f;
  const float green = float(hexPiece(text, 2)) / 255.0f;
  const float blue = float(hexPiece(text, 4)) / 255.0f;
  return Color::colorWithCalibratedRed(red, green, blue, 1.0);
}

platform::Button* MyCommonView::checkButtonWithRect(const Rect& rect, qint64 tag) {
  return markButton(rect, tag, platform::kSwitchButton);
}

platform::Button* MyCommonView::radioButtonWithRect(const Rect& rect, qint64 tag) {
  return markButton(rect, tag, platform::kRadioButton);
}

platform::ProgressIndicator* MyCommonView::nsIndicatorView(const Rect& rect) const {
  auto* p = platform::make<platform::ProgressIndicator>(rect);
  p->setIndeterminate(true);
  p->setBezeled(true);
  p->setStyle(platform::kProgressIndicatorSpinningStyle);
  p->setControlTint(platform::kDefaultControlTint);
  p->setControlSize(platform::kRegularControlSize);
  p->setMinValue(0);
  p->setMaxValue(100);
  p->setDoubleValue(50);
  return p;
}

platform::ProgressIndicator* MyCommonView::zorEzizidaraVozu(const Rect& rect) const {
  auto* p = platform::make<platform::ProgressIndicator>(rect);
  p->setStyle(platform::kProgressIndicatorSpinningStyle);
  p->setColor(Color::grayColor());
  p->setDrawsBackground(false);
  p->setBackgroundColor(Color::controlColor());
  p->setDisplayedWhenStopped(true);
  return p;
}

QVStateButton* MyCommonView::imageButtonWithRect(const Rect& rect, const QString& title) {
  auto* b = platform::make<QVStateButton>(rect);
  b->setTitle(title);
  b->setImagePosition(platform::kImageOnly);
  return b;
}

MyStateButton* MyCommonView::hoverButtonWithRect(const Rect& rect, const QString& title) {
  return pushButton(rect, title, hoverStyle());
}
MyStateButton* MyCommonView::normalButtonWithRect(const Rect& rect, const QString& title) {
  return pushButton(rect, title, standardStyle());
}
MyStateButton* MyCommonView::defualtButtonWithRect(const Rect& rect, const QString& title) {
  return pushButton(rect, title, standardStyle());
}
MyStateButton* MyCommonView::callPhoneButtonWithRect(const Rect& rect, const QString& title) {
  return pushButton(rect, title, standardStyle());
}
MyStateButton* MyCommonView::cancelPhoneButtonWithRect(const Rect& rect, const QString& title) {
  return pushButton(rect, title, cancelStyle());
}

void MyCommonView::configCallPhoneButtonStyle(MyStateButton* button) {
  if (button != nullptr) applyStyle(button, standardStyle());
}
void MyCommonView::configCancelPhoneButtonStyle(MyStateButton* button) {
  if (button != nullptr) applyStyle(button, cancelStyle());
}
