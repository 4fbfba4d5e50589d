/*
 * Holds a button's look and state and paints them. Two masks drive the feedback: one says what
 * changes while highlighted, the other what changes while the state is not off, and setButtonType
 * fills both. Painting runs in a fixed order, first the mark or bezel, then the image, then the
 * title, with each step narrowing the rectangle left for the next. Nothing here asks for a
 * repaint; the owner does that after changing a value.
 */
#include "app/platform/appkit/button_cell.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

#include "app/platform/drawing/graphics_context.h"

namespace platform {
namespace {

QRectF qt(const Rect& r) { return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height); }

constexpr double kMarkSize = 14;  // check box and radio circle
constexpr double kMarkGap = 4;

}  // namespace

ButtonCell::ButtonCell() : font_(Font::systemFontOfSize(Font::systemFontSize())) {}

void ButtonCell::setTitle(const QString& title) {
  title_ = title;
  // From here attributedTitle() builds its result from title_ and font_ again.
  has_attributed_ = false;
}

AttributedString ButtonCell::attributedTitle() const {
  if (has_attributed_) return attributed_title_;
  TextAttributes attributes;
  attributes.paragraphStyle = ParagraphStyle{TextAlignment::kCenter};
  attributes.font = font_;
  return AttributedString(title_, attributes);
}

void ButtonCell::setAttributedTitle(const AttributedString& title) {
  attributed_title_ = title;
  has_attributed_ = true;
  // The plain text is kept in step because drawWithFrame tests and draws title_, taking only the
  // font and colour from the attributed form.
  title_ = title.string();
}

void ButtonCell::setButtonType(int type) {
  button_type_ = type;
  switch (type) {
    case kMomentaryLightButton:
      highlights_by_ = kChangeBackgroundCellMask | kChangeGrayCellMask;
      shows_state_by_ = kNoCellMask;
      break;
    case kPushOnPushOffButton:
      highlights_by_ = kPushInCellMask | kChangeGrayCellMask;
      shows_state_by_ = kChangeBackgroundCellMask | kChangeGrayCellMask;
      break;
    case kToggleButton:
      highlights_by_ = kPushInCellMask | kContentsCellMask;
      shows_state_by_ = kContentsCellMask;
      break;
    case kSwitchButton:
    case kRadioButton:
      highlights_by_ = kContentsCellMask;
      shows_state_by_ = kContentsCellMask;
      // These two types draw a mark instead of a bezel, so any earlier image position and border
      // setting is overwritten. A caller that wants other values sets them after the type;
      // changing to another type later does not bring the old ones back.
      image_position_ = kImageLeft;
      bordered_ = false;
      break;
    case kMomentaryChangeButton:
      highlights_by_ = kContentsCellMask;
      shows_state_by_ = kNoCellMask;
      break;
    case kOnOffButton:
      highlights_by_ = kChangeBackgroundCellMask;
      shows_state_by_ = kChangeBackgroundCellMask;
      break;
    // Covers kMomentaryPushInButton and any unknown number, with the same masks a new cell starts
    // with.
    default:
      highlights_by_ = kPushInCellMask | kChangeGrayCellMask;
      shows_state_by_ = kNoCellMask;
      break;
  }
}

void ButtonCell::setState(qint64 state) {
  if (state == kControlStateValueMixed) {
    // Mixed is accepted only when allowed and otherwise becomes on, so state_ holds one of three
    // values: 5 is stored as on, and -1 as on or mixed.
    state_ = allows_mixed_ ? kControlStateValueMixed : kControlStateValueOn;
  } else {
    state_ = state == 0 ? kControlStateValueOff : kControlStateValueOn;
  }
}

bool ButtonCell::hasState() const {
  return button_type_ == kPushOnPushOffButton || button_type_ == kToggleButton || button_type_ == kSwitchButton ||
         button_type_ == kRadioButton || button_type_ == kOnOffButton;
}

// With mixed allowed, clicks run off, on, mixed, off; without it, off, on, off. A radio button
// goes to on from any state, so a click never clears it, and turning off the others in a group is
// not done here.
qint64 ButtonCell::nextState() const {
  if (!hasState()) return state_;
  if (button_type_ == kRadioButton) return kControlStateValueOn;
  if (state_ == kControlStateValueOff) return kControlStateValueOn;
  if (state_ == kControlStateValueOn && allows_mixed_) return kControlStateValueMixed;
  return kControlStateValueOff;
}

ImageRef ButtonCell::shownImage() const {
  const bool contents = (highlighted_ && (highlights_by_ & kContentsCellMask)) ||
                        (state_ != kControlStateValueOff && (shows_state_by_ & kContentsCellMask));
  // Without an alternate image the normal one stays, even when the masks ask for a change of
  // contents.
  if (contents && alternate_image_) return alternate_image_;
  return image_;
}

void ButtonCell::drawBezel(const Rect& frame, GraphicsContext& context) const {
  QPainter& p = context.painter();
  // The contents bit is left out on purpose of the test: a toggle button that is on swaps its
  // image through shownImage() but keeps the light fill, and darkens only while pressed.
  const bool lit = (highlighted_ && (highlights_by_ & (kChangeGrayCellMask | kChangeBackgroundCellMask | kPushInCellMask))) ||
                   (state_ != kControlStateValueOff && (shows_state_by_ & (kChangeGrayCellMask | kChangeBackgroundCellMask)));
  QColor fill = lit ? QColor(190, 190, 190) : QColor(250, 250, 250);
  // Disabled comes last so that it wins over the pressed or on fill.
  if (!enabled_) fill = QColor(240, 240, 240);
  // The radius is capped at half the height so the corners cannot overlap: a frame 8 high gets 4,
  // one 22 high gets 5. Other styles have square corners.
  const double radius = bezel_style_ == kRoundedBezelStyle || bezel_style_ == kRoundRectBezelStyle ||
                                bezel_style_ == kInlineBezelStyle
                            ? std::min(frame.size.height / 2, 5.0)
                            : 0.0;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(QColor(160, 160, 160), 1));
  p.setBrush(fill);
  // A pen 1 wide is centred on the outline, so the half-unit inset keeps the whole stroke inside
  // the frame.
  p.drawRoundedRect(qt(insetRect(frame, 0.5, 0.5)), radius, radius);
  p.restore();
}

void ButtonCell::drawMark(const Rect& box, GraphicsContext& context) const {
  QPainter& p = context.painter();
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(enabled_ ? QColor(110, 110, 110) : QColor(180, 180, 180), 1));
  p.setBrush(highlighted_ ? QColor(200, 200, 200) : QColor(255, 255, 255));
  const QRectF r = qt(insetRect(box, 0.5, 0.5));
  if (button_type_ == kRadioButton) {
    p.drawEllipse(r);
    if (state_ != kControlStateValueOff) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(40, 40, 40));
      // These are radii, so a quarter of the box makes a dot half as wide as the circle: 3.25 for
      // the inset width of 13.
      p.drawEllipse(r.center(), r.width() / 4, r.height() / 4);
    }
  } else {
    p.drawRoundedRect(r, 2, 2);
    if (state_ == kControlStateValueOn) {
      // The check runs bottom-left to top-right in Cocoa space (y up when unflipped).
      const bool up = !context.isFlipped();
      // f is measured from the visual bottom. For a box from 0.5 to 13.5, f = 0.25 gives 3.75 when
      // unflipped and 10.25 when flipped, so the tick stands upright in both.
      auto y = [&](double f) { return up ? r.top() + r.height() * f : r.bottom() - r.height() * f; };
      QPainterPath check;
      check.moveTo(r.left() + r.width() * 0.2, y(0.5));
      check.lineTo(r.left() + r.width() * 0.42, y(0.25));
      check.lineTo(r.left() + r.width() * 0.8, y(0.78));
      p.setPen(QPen(QColor(40, 40, 40), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
      p.drawPath(check);
    } else if (state_ == kControlStateValueMixed) {
      p.setPen(QPen(QColor(40, 40, 40), 2));
      p.drawLine(QPointF(r.left() + 3, r.center().y()), QPointF(r.right() - 3, r.center().y()));
    }
  }
  p.restore();
}

void ButtonCell::drawWithFrame(const Rect& frame, GraphicsContext& context) const {
  Rect content = frame;
  const bool marked = button_type_ == kSwitchButton || button_type_ == kRadioButton;
  if (marked) {
    const Rect box(frame.origin.x + 2, frame.origin.y + (frame.size.height - kMarkSize) / 2, kMarkSize, kMarkSize);
    drawMark(box, context);
    // In a frame 100 wide and 20 high the box sits 2 in and 3 up, used is 20, and 80 remains for
    // image and title. The max below keeps a very narrow frame from giving a negative width.
    const double used = 2 + kMarkSize + kMarkGap;
    content = Rect(frame.origin.x + used, frame.origin.y, std::max(0.0, frame.size.width - used), frame.size.height);
  } else if (bordered_) {
    drawBezel(frame, context);
    content = insetRect(frame, 4, 2);
  }

  const ImageRef image = image_position_ == kNoImage ? ImageRef() : shownImage();
  const bool show_title = image_position_ != kImageOnly && !title_.isEmpty();
  Rect image_rect;
  Rect title_rect = content;
  if (image && !image->size().isEmpty()) {
    // Each side is capped separately to the content, so a large image shrinks to fit and a small
    // one is not enlarged.
    const double iw = std::min(image->size().width(), content.size.width);
    const double ih = std::min(image->size().height(), content.size.height);
    const double cx = content.origin.x + (content.size.width - iw) / 2;
    const double cy = content.origin.y + (content.size.height - ih) / 2;
    const double gap = show_title ? 2 : 0;
    // Without a title the side no longer matters and the image is centred. kImageOverlaps also
    // reaches the default case, where title_rect stays the full content and the title is painted
    // over the image.
    switch (show_title ? image_position_ : kImageOnly) {
      case kImageLeft:
      case kImageLeading:
        image_rect = Rect(content.origin.x, cy, iw, ih);
        // With content 92 wide and an image 16 wide, the title starts 18 in and gets 74.
        title_rect = Rect(content.origin.x + iw + gap, content.origin.y, std::max(0.0, content.size.width - iw - gap),
                          content.size.height);
        break;
      case kImageRight:
      case kImageTrailing:
        image_rect = Rect(content.origin.x + content.size.width - iw, cy, iw, ih);
        title_rect = Rect(content.origin.x, content.origin.y, std::max(0.0, content.size.width - iw - gap),
                          content.size.height);
        break;
      case kImageAbove:  // unflipped: above is the larger y
        image_rect = Rect(cx, content.origin.y + content.size.height - ih, iw, ih);
        title_rect = Rect(content.origin.x, content.origin.y, content.size.width,
                          std::max(0.0, content.size.height - ih - gap));
        break;
      case kImageBelow:
        image_rect = Rect(cx, content.origin.y, iw, ih);
        title_rect = Rect(content.origin.x, content.origin.y + ih + gap, content.size.width,
                          std::max(0.0, content.size.height - ih - gap));
        break;
      default:
        image_rect = Rect(cx, cy, iw, ih);
        break;
    }
    const double fraction = enabled_ ? 1.0 : 0.5;
    image->drawInRect(qt(image_rect), QRectF(), CompositingOperation::kSourceOver, fraction, true);
  }
  if (show_title) {
    const AttributedString text = attributedTitle();
    Font font = font_;
    Color color = Color::blackColor();
    // Index 0 exists because show_title requires a non-empty title. The first character's font and
    // colour are used for the whole line.
    const TextAttributes first = text.attributesAtIndex(0);
    if (first.font) font = *first.font;
    if (first.foregroundColor) color = *first.foregroundColor;
    QColor qcolor = color.toQColor();
    // The disabled colour replaces even a colour set in the attributed title.
    if (!enabled_) qcolor = Color::disabledControlTextColor().toQColor();
    const int align = marked ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter;
    context.drawText(title_, title_rect, align | Qt::TextSingleLine, font.qfont(), qcolor);
  }
}

}  // namespace platform
