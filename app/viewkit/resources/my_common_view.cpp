/*
 * Builds configured controls and looks up named images, keeping no state between calls. A push
 * button factory picks a Style, and pushButton makes the button, sets its shape and passes it to
 * applyStyle, which the two restyling methods also call on existing buttons. Labels, check boxes
 * and radio buttons share small helpers in the same way, while text fields, indicators, the pop-up
 * and the table are set up in place. An image lookup goes from name to source to the source's
 * first cell, and a null source ends it with null.
 */
#include "app/viewkit/resources/my_common_view.h"

#include "app/platform/appkit/button.h"
#include "app/platform/appkit/progress_indicator.h"
#include "app/platform/appkit/scroll_view.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/controls/base_text_field.h"
#include "app/viewkit/controls/qv_pop_up_button.h"
#include "app/viewkit/controls/qv_table_view.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/views/my_state_button.h"
#include "app/viewkit/views/state_button.h"

using platform::Color;
using platform::Rect;

namespace {

// Title colour, fill and outline of one state; a null colour paints nothing.
struct Look {
  Color title, fill, stroke;
};
// One Look for each state. The style functions fill this by position, so reordering the fields
// here or in Look would silently swap states or colours.
struct Style {
  Look normal, over, down, check, disabled;
};

// Text alignments as the platform numbers them.
constexpr qint64 kLeftAlignment = 0;
constexpr qint64 kCentreAlignment = 2;

const Color kDarkText = Color::colorWithDeviceBytes(51, 51, 51);
// Both the hover and the standard style use this blue, so a change shows in each of them.
const Color kAccentBlue = Color::colorWithDeviceBytes(3, 100, 189);
const Color kLightText = Color::colorWithDeviceBytes(238, 238, 238);
// The outline of a disabled button in the standard and cancel styles; a disabled hover button has
// none.
const Color kDisabledOutline = Color::colorWithDeviceBytes(189, 189, 189);

// At rest only the title is painted. The pointer over the button adds an outline, and the pressed
// and checked states fill the shape and turn the title light.
Style hoverStyle() {
  const Color pressed = Color::colorWithDeviceBytes(17, 87, 152);
  return {{kAccentBlue, {}, {}},
          {kAccentBlue, {}, kAccentBlue},
          {kLightText, pressed, pressed},
          {kLightText, kAccentBlue, kAccentBlue},
          {Color::disabledControlTextColor(), {}, {}}};
}

// Unlike the hover style, this one has an outline at rest and fills as soon as the pointer is over
// it. Disabled, it keeps a grey outline without a fill.
Style standardStyle() {
  const Color hover = Color::colorWithDeviceBytes(19, 116, 208), pressed = Color::colorWithDeviceBytes(17, 87, 152);
  return {{kAccentBlue, {}, kAccentBlue},
          {kLightText, hover, hover},
          {kLightText, pressed, pressed},
          {kLightText, kAccentBlue, kAccentBlue},
          {Color::disabledControlTextColor(), {}, kDisabledOutline}};
}

// The same pattern as the standard style in reds, except that the checked state has a shade of its
// own instead of reusing the resting colour.
Style cancelStyle() {
  const Color red = Color::colorWithDeviceBytes(195, 42, 50), hover = Color::colorWithDeviceBytes(208, 64, 63), pressed = Color::colorWithDeviceBytes(147, 48, 52);
  const Color selected = Color::colorWithDeviceBytes(166, 67, 67);
  return {{red, {}, red},
          {kLightText, hover, hover},
          {kLightText, pressed, pressed},
          {kLightText, selected, selected},
          {Color::disabledControlTextColor(), {}, kDisabledOutline}};
}

// Everything of a push button's look but its frame, title and radii.
void applyStyle(MyStateButton* b, const Style& s) {
  // Fill and outline drawing are switched on for good; whether a state shows them depends on its
  // colours being null or not. Switching one off here would hide it in the other states too.
  b->setIsDrawFill(true);
  b->setIsDrawStroke(true);
  b->setIsDrawStepSpace(false);
  b->setFont(platform::Font::systemFontOfSize(13));
  // The resting state has no setters named after it: the plain font colour, rectangle fill and
  // rectangle stroke serve as its colours.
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
  // Taken from the frame given at creation, so a height of 32 gives a radius of 16. Nothing here
  // recomputes it if the caller later changes the height.
  const double radius = rect.size.height / 2;  // semicircular ends
  b->setXRadius(radius);
  b->setYRadius(radius);
  // A drawn button places its title only when told there is no image; made with "image only",
  // a push button would show no title at all.
  b->setImagePosition(platform::kNoImage);
  applyStyle(b, style);
  return b;
}

QVBaseLabel* label(const Rect& rect, const QString& title, const QVBaseFontRef& font, const Color& colour) {
  auto* l = platform::make<QVBaseLabel>(rect);
  l->setNumberOfLines(1);
  l->setFont(font);
  l->setText(title);
  l->setTextColor(colour);
  l->setTextAlignment(kLeftAlignment);
  return l;
}

// Check boxes and radio buttons differ only in the type passed in. The empty title is set
// explicitly, and the tag is the caller's means of telling the buttons apart.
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
  // A position past the end of the text gives an empty piece, which skips both loops and yields 0.
  // A single remaining character is read as one digit, so "A" gives 10.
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
      // Stopping keeps what was read so far: "4Z" gives 4, while "Z4" gives 0.
      break;
    }
    // For "3F" the value goes from 3 to 3 x 16 + 15 = 63. Two characters reach 255 at most, which
    // keeps the colour parts in hexStringColor within 0 to 1.
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

QVImageSourceRef MyCommonView::sourceWithName(const QString& name, const QString& type) {
  // Only a null name stops here; an empty string that is not null goes on to the source.
  if (name.isNull()) return nullptr;
  const bool retina = name.contains(QStringLiteral("@2x"));
  // The name is passed on unchanged, with any "@2x" still in it; the flag only tells the source
  // about the resolution.
  return QVImageSource::sourceWithPathType(QString(), name, type, 0.0, retina);
}

QVImageSourceRef MyCommonView::sourceWithName(const QString& name) {
  return sourceWithName(name, QStringLiteral("png"));
}

QVImageDataRef MyCommonView::imageWithName(const QString& name, const QString& type) {
  const QVImageSourceRef source = sourceWithName(name, type);
  // Index 0 is the one cell that covers the whole picture.
  return source ? source->imageDataWithIndex(0) : nullptr;
}

QVImageDataRef MyCommonView::imageWithName(const QString& name) { return imageWithName(name, QStringLiteral("png")); }

Color MyCommonView::hexStringColor(const QString& text) {
  // "FF8000" gives 255, 128 and 0, so about 1.0, 0.502 and 0. The digits must start at the first
  // character: a leading "#" is not skipped and would shift the pieces, turning "#FF800" into
  // "#F", "F8" and "00".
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

// Forwards to the class form, so both ways of asking give the same indicator.
platform::ProgressIndicator* MyCommonView::nsIndicatorView(const Rect& rect) const { return indicatorViewWithRect(rect); }

platform::Button* MyCommonView::systemButton(const QString& title, double width) {
  auto* b = platform::make<platform::Button>(Rect(0, 0, width, 32));
  b->setBezelStyle(platform::kRegularSquareBezelStyle);
  b->setBordered(true);
  b->setButtonType(platform::kToggleButton);
  b->setImage(nullptr);
  b->setHidden(false);
  // A null title becomes an empty one, so the button is never handed a null string.
  b->setTitle(title.isNull() ? QLatin1String("") : title);
  return b;
}

platform::ProgressIndicator* MyCommonView::indicatorViewWithRect(const Rect& rect) {
  auto* p = platform::make<platform::ProgressIndicator>(rect);
  p->setIndeterminate(true);
  p->setBezeled(true);
  p->setStyle(platform::kProgressIndicatorSpinningStyle);
  p->setControlTint(platform::kDefaultControlTint);
  p->setControlSize(platform::kRegularControlSize);
  // The range and the value of 50 describe a determinate display; the indicator is made
  // indeterminate, so they matter only if a caller changes that.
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
  // This colour has no effect while background drawing is off, as set just above.
  p->setBackgroundColor(Color::controlColor());
  // The indicator stays visible while it is not spinning, so a caller that wants it gone has to
  // hide it.
  p->setDisplayedWhenStopped(true);
  return p;
}

// Failure until the kit has its text and table controls.
QVBaseLabel* MyCommonView::titleLabelWithRect(const Rect& rect, const QString& title) {
  return label(rect, title, QVBaseFont::systemFontOfSize(16), kDarkText);
}

QVBaseLabel* MyCommonView::subTitleLabelWithRect(const Rect& rect, const QString& title) {
  return label(rect, title, QVBaseFont::boldSystemFontOfSize(14), Color::colorWithDeviceBytes(153, 153, 153));
}

QVBaseLabel* MyCommonView::stringLabelWithRect(const Rect& rect, const QString& title) {
  return label(rect, title, QVBaseFont::systemFontOfSize(13), kDarkText);
}

QVBaseTextField* MyCommonView::textFieldWithRect(const Rect& rect, const QString& placeholder) {
  auto* f = platform::make<QVBaseTextField>(rect);
  const double radius = rect.size.height / 2;  // semicircular ends
  f->setXRadius(radius);
  f->setYRadius(radius);
  // The platform's border and bezel are turned off because the field paints its own rounded fill
  // and outline; leaving them on would draw a second frame around it.
  f->setBordered(false);
  f->setIsDrawFill(true);
  f->setDrawFocusRingMask(true);
  f->setCanSetFirstResponder(false);
  f->setRectStroke(Color::colorWithCalibratedWhite(0.444, 1.0));
  f->setIsDrawStroke(true);
  f->setBezeled(false);
  f->setBezelStyle(1);
  f->setEditable(true);
  f->setSelectable(true);
  f->setTextColor(kDarkText);
  f->setTextAlignment(kLeftAlignment);
  f->setText(QLatin1String(""));
  f->setPlaceholder(placeholder.isNull() ? QLatin1String("") : placeholder);
  f->setFont(QVBaseFont::systemFontOfSize(13));
  // The field always shows its side views and narrows the text by their widths: these keep the
  // text 10 points from either end.
  f->setLeftView(platform::make<platform::View>(Rect(0, 0, 10, 1)));
  // Each end gets a view of its own, since one view cannot sit in two places at once.
  f->setRightView(platform::make<platform::View>(Rect(0, 0, 10, 1)));
  return f;
}

// Read-only, selectable text in the field's font; the caller fills it in.
QVBaseTextField* MyCommonView::selectLabelWithRect(const Rect& rect, const QString&) {
  auto* f = platform::make<QVBaseTextField>(rect);
  f->setBordered(false);
  f->setIsDrawFill(false);
  f->setDrawFocusRingMask(false);
  // Stored but not painted, because outline drawing is turned off in the next line. A caller that
  // turns it on gets this grey.
  f->setRectStroke(Color::colorWithCalibratedWhite(0.666, 1.0));
  f->setIsDrawStroke(false);
  f->setBezeled(false);
  f->setBezelStyle(1);
  f->setEditable(false);
  f->setSelectable(true);
  f->setTextColor(kDarkText);
  f->setTextAlignment(kLeftAlignment);
  f->setFont(QVBaseFont::systemFontOfSize(13));
  return f;
}

QVPopUpButton* MyCommonView::popupButtonWithRect(const Rect& rect) {
  auto* p = platform::make<QVPopUpButton>(rect);
  // The preferred edge is set on the button itself, the other settings on its cell.
  p->cell()->setBordered(false);
  p->setPreferredEdge(1);  // opens below
  p->cell()->setPullsDown(false);
  p->cell()->setArrowPosition(0);  // no arrow: the drawn cell paints its own triangle
  p->cell()->setBezelStyle(platform::kRegularSquareBezelStyle);
  p->cell()->setAlignment(int(kLeftAlignment));
  return p;
}

platform::ScrollView* MyCommonView::scrollTableViewWithRect(const Rect& rect, const QString& title) {
  auto* scroll = platform::make<platform::ScrollView>(rect);
  scroll->setBorderType(platform::kNoBorder);
  scroll->setAutohidesScrollers(true);
  scroll->setHasVerticalScroller(true);
  scroll->setHasHorizontalScroller(false);
  scroll->setDrawsBackground(false);
  scroll->setBackgroundColor(Color::lightGrayColor());

  // The table starts at the scroll view's own size with its origin at 0, 0, because its frame is
  // relative to the scroll view and not to the parent that rect refers to.
  auto* table = platform::make<QVTableView>(Rect(0, 0, rect.size.width, rect.size.height));
  table->setBackgroundColor(Color::clearColor());
  table->setGridStyleMask(0);
  // With a grid mask of 0 no lines are drawn, so the colour counts only if a caller turns the grid
  // on.
  table->setGridColor(Color::colorWithDeviceBytes(196, 194, 200));
  table->setRowSizeStyle(0);  // the table's own row height

  auto column = std::make_unique<platform::TableColumn>(QStringLiteral("MainCell"));
  column->setWidth(rect.size.width);
  column->setHeaderText(title);
  column->setHeaderAlignment(kCentreAlignment);
  column->setResizingMask(platform::kTableColumnAutoresizingMask | platform::kTableColumnUserResizingMask);
  // Ownership moves to the table here and leaves the local pointer null, so the column has to be
  // fully set up before this line.
  table->addTableColumn(std::move(column));
  // The column keeps its title, but no header row is shown.
  table->setHeaderView(nullptr);

  // The caller receives only the scroll view and reaches the table as its document view.
  scroll->setDocumentView(table);
  return scroll;
}

QVStateButton* MyCommonView::imageButtonWithRect(const Rect& rect, const QString& title) {
  auto* b = platform::make<QVStateButton>(rect);
  b->setTitle(title);
  // The title is stored but not painted in this mode, the opposite of the choice made in
  // pushButton.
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
  // Shares standardStyle with the normal and call buttons and with configCallPhoneButtonStyle, so
  // an edit to that style changes all of them.
  return pushButton(rect, title, standardStyle());
}
MyStateButton* MyCommonView::callPhoneButtonWithRect(const Rect& rect, const QString& title) {
  return pushButton(rect, title, standardStyle());
}
MyStateButton* MyCommonView::cancelPhoneButtonWithRect(const Rect& rect, const QString& title) {
  return pushButton(rect, title, cancelStyle());
}

void MyCommonView::configCallPhoneButtonStyle(MyStateButton* button) {
  // A null button is ignored. applyStyle sets the colours of all five states, so none from an
  // earlier cancel style remain; the font also goes back to 13 points.
  if (button != nullptr) applyStyle(button, standardStyle());
}
void MyCommonView::configCancelPhoneButtonStyle(MyStateButton* button) {
  if (button != nullptr) applyStyle(button, cancelStyle());
}
