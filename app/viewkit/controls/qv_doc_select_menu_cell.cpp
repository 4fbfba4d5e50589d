/*
 * Shows one line of text in a row and tints the row under the pointer. A hidden label stores the
 * text, alignment and frame, and drawRect reads them back to paint the text itself. The tracking
 * area delivers the enter and exit events; these switch the tint through light and keep a single
 * shared pointer to the lit row, so that entering one row puts out the other.
 */
#include "app/viewkit/controls/qv_doc_select_menu_cell.h"

#include <algorithm>

#include "app/platform/drawing/attributed_string.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/viewkit/resources/base_font.h"

using platform::Color;
using platform::Rect;

namespace {

// The QPointer turns null by itself when the lit cell is destroyed, so the destructor need not
// clear it.
QPointer<QVDocSelectMenuCell>& hovered() {
  static QPointer<QVDocSelectMenuCell> cell;  // main thread only
  return cell;
}

platform::Font menuFont() { return platform::Font::systemFontOfSize(13); }
const Color kText = Color::colorWithDeviceWhite(0.2, 1.0);

}  // namespace

Color QVDocSelectMenuCell::selectedMenuItemColor() { return Color::colorWithDeviceBytes(0x1F, 0x6F, 0xEB, 64); }

QVDocSelectMenuCell* QVDocSelectMenuCell::hoveredMenuCell() { return hovered().data(); }

// The area was created with this cell as its receiver and is shared, so it has to be withdrawn
// before the cell goes.
QVDocSelectMenuCell::~QVDocSelectMenuCell() {
  if (tracking_) removeTrackingArea(tracking_);
}

void QVDocSelectMenuCell::initWithFrame(const Rect& frame) {
  QVTableCellView::initWithFrame(frame);
  installAllSubviews();
  updateTrackingAreas();
}

// Not the base's: the row has no highlight frame.
void QVDocSelectMenuCell::installAllSubviews() {
  if (built_) return;
  built_ = true;
  auto* label = platform::make<QVBaseLabel>(Rect(0, 0, 0, 0));
  label->setFont(QVBaseFont::fontWithNSFont(menuFont()));
  label->setTextColor(kText);
  label->setText(QStringLiteral(""));
  label->setTextAlignment(2);
  label->setHidden(true);  // the cell draws the text itself
  addSubview(label);
  label_ = label;
  layoutAllSubviews();
}

// The frame set here also places the painted text, although the label is hidden: a 200 by 21 cell
// gives (10, 0.5, 180, 20).
void QVDocSelectMenuCell::layoutAllSubviews() {
  if (label_.isNull()) return;
  const platform::Size size = frame().size;
  label_->setFrame(Rect(10, (size.height - 20) / 2, size.width - 20, 20));
}

QString QVDocSelectMenuCell::selectLabelString() const { return label_.isNull() ? QString() : label_->text(); }

void QVDocSelectMenuCell::setSelectLabelString(const QString& text) {
  if (label_.isNull()) return;
  label_->setText(text.isNull() ? QStringLiteral("") : text);
  update();
}

// An area keeps the bounds it was made with, so a resized cell needs a new one; the old one is
// removed first so that the two do not both report.
void QVDocSelectMenuCell::updateTrackingAreas() {
  if (tracking_) removeTrackingArea(tracking_);
  tracking_ = std::make_shared<platform::TrackingArea>(
      bounds(), platform::kTrackingMouseEnteredAndExited | platform::kTrackingActiveAlways, this);
  addTrackingArea(tracking_);
}

void QVDocSelectMenuCell::light(bool on) {
  lit_ = on;
  setBackgroundColor(on ? selectedMenuItemColor() : Color());
  update();
}

void QVDocSelectMenuCell::mouseEntered(const platform::Event*) {
  light(true);
  QVDocSelectMenuCell* previous = hovered().data();
  // The previous row may not have received its exit yet, so it is put out from here.
  if (previous != nullptr && previous != this) previous->light(false);
  hovered() = this;
}

void QVDocSelectMenuCell::mouseExited(const platform::Event*) {
  light(false);
  // When the next row's enter came first, the shared pointer already names that row and must stay.
  if (hovered().data() == this) hovered() = nullptr;
}

void QVDocSelectMenuCell::drawRect(const Rect& dirty) {
  QVTableCellView::drawRect(dirty);
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  const QString text = selectLabelString();
  if (context == nullptr || label_.isNull() || text.isEmpty()) return;
  if (lit_) context->fillRect(bounds(), selectedMenuItemColor().toQColor());
  const Rect f = label_->frame();
  platform::TextAttributes attributes;
  attributes.font = menuFont();
  attributes.foregroundColor = kText;
  const platform::AttributedString shown(text, attributes);
  const QSizeF size = shown.size();
  if (label_->textAlignment() == 2) {
    // The box is the text's width plus 2 points of slack on each side, centred in the label's
    // frame. A text of 60 by 16 in the frame (10, 0.5, 180, 20) is drawn at x 68, y 2.5, in a box
    // of 64 by 16.
    shown.drawWithRect(QRectF(f.origin.x + f.size.width / 2 - size.width() / 2 - 2,
                              f.origin.y + f.size.height / 2 - size.height() / 2, size.width() + 4, size.height()),
                       0);
  } else {
    shown.drawWithRect(QRectF(f.origin.x, f.origin.y + f.size.height / 2 - size.height() / 2, f.size.width, size.height()),
                       platform::kStringDrawingUsesLineFragmentOrigin | platform::kStringDrawingTruncatesLastVisibleLine);
  }
}
