/*
 * Gives a window a header strip that is painted by the strip itself and placed by the window.
 * Creation runs initWithContentRect, then installAllSubviews, which makes the strip and stores it
 * before placing and colouring it, since both steps go through header_view_. After that, resize
 * events lead to placeHeader, while title and colour changes pass to the base class first and then
 * mark the strip for redrawing. Coordinates have y growing upwards, so the top edge is at the full
 * height.
 */
#include "app/windowbase/qv_meeting_window.h"

#include <QtGui/QFontMetricsF>

#include "app/platform/appkit/class_registry.h"
#include "app/platform/drawing/bezier_path.h"
#include "app/platform/drawing/font.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/platform/drawing/shadow.h"
#include "app/platform/foundation/log.h"

using platform::Color;
using platform::Rect;

QV_REGISTER_CLASS(QVMeetingWindow);

// Reads the flag that the registration above defines. A call from another object file makes the
// linker bring in this one, and the registration comes with it.
bool registerMeetingWindowClass() { return qv_registered_QVMeetingWindow; }

// ---- QVMeetingHeaderView --------------------------------------------------------------------------

void QVMeetingHeaderView::initWithFrame(const Rect& frame) {
  platform::View::initWithFrame(frame);
  draw_title_ = true;
}

// The side views are only dropped, not deleted: the strip holds them through QPointer and does not
// own them.
QVMeetingHeaderView::~QVMeetingHeaderView() {
  background_color_ = Color();
  left_view_ = nullptr;
  right_view_ = nullptr;
}

void QVMeetingHeaderView::setBackgroundColor(const Color& color) {
  background_color_ = color;
  setNeedsDisplay(true);
}

std::optional<Rect> QVMeetingHeaderView::imageRect() const {
  if (!background_data_ || !background_data_->imageData || background_data_->scaleWidth <= 0) return std::nullopt;
  const Rect b = bounds();
  // Keeps the image's proportions at the strip's full width. A 800 x 100 image in a strip 400 wide
  // and 22 high gets h = 50 and y = -28, so its top edge meets the strip's top and the rest
  // reaches below it. The check above keeps a zero scaleWidth out of this division.
  const double h = background_data_->scaleHeight * b.size.width / background_data_->scaleWidth;
  return Rect(0, b.size.height - h, b.size.width, h);
}

void QVMeetingHeaderView::drawRect(const Rect& dirty) {
  platform::View::drawRect(dirty);
  const Rect b = bounds();
  if (b.size.width <= 0 || b.size.height <= 0) return;
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr) return;
  if (const std::optional<Rect> at = imageRect()) {
    background_data_->imageData->drawInRect(QRectF(at->origin.x, at->origin.y, at->size.width, at->size.height), QRectF(),
                                            platform::CompositingOperation::kSourceOver, 1.0, true);
    return;
  }
  (!background_color_.isNull() ? background_color_ : Color::whiteColor()).setFill();
  const double min_x = b.origin.x, min_y = b.origin.y;
  const double max_x = b.origin.x + b.size.width, max_y = b.origin.y + b.size.height;
  platform::BezierPath path;
  // Only the top corners are rounded. For a 600 x 22 strip the path starts at (0, -0.5), rises to
  // (0, 18), curves to (4, 22), runs to (596, 22), curves to (600, 18) and drops to (600, -0.5).
  // The extra half unit carries the square lower end past the bottom edge.
  path.moveToPoint({min_x, min_y - 0.5});
  path.appendBezierPathWithArcFromPoint({min_x, max_y}, {min_x + 4, max_y}, 4);
  path.appendBezierPathWithArcFromPoint({max_x, max_y}, {max_x, max_y - 4}, 4);
  path.lineToPoint({max_x, min_y - 0.5});
  path.closePath();
  path.fill();
}

void QVMeetingHeaderView::drawShowTitleInRectangle(const Rect& rect) {
  platform::Window* w = window();
  if (!draw_title_ || rect.size.width <= 0 || rect.size.height <= 0 || w == nullptr || w->title().isEmpty()) return;
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr) return;
  const double grey = (w->isKeyWindow() ? 50 : 80) / 255.0;
  const platform::Font font = platform::Font::labelFontOfSize(13);
  // Measured with the same font that draws the text, or the centring would be off. A title wider
  // than the rectangle spills out equally on both sides: 140 in a width of 100 starts 20 to the
  // left.
  const QFontMetricsF metrics(font.qfont());
  const QSizeF size = metrics.size(Qt::TextSingleLine, w->title());
  // The shadow belongs to the graphics state, so it is set between save and restore; otherwise it
  // would also fall on whatever is drawn next.
  context->saveGraphicsState();
  platform::Shadow shadow;
  shadow.setShadowOffset({0, -1});
  shadow.setShadowColor(Color::colorWithCalibratedWhite(240 / 255.0, 1.0));
  shadow.set();
  const Rect at(rect.origin.x + rect.size.width / 2 - size.width() / 2,
                rect.origin.y + rect.size.height / 2 - size.height() / 2, size.width(), size.height());
  context->drawText(w->title(), at, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, font.qfont(),
                    Color::colorWithCalibratedWhite(grey, 1.0).toQColor());
  context->restoreGraphicsState();
}

// ---- QVMeetingWindow -------------------------------------------------------------------------------

void QVMeetingWindow::initWithContentRect(const Rect& content, quint64 style_mask) {
  QVEventWindow::initWithContentRect(content, style_mask);
  setInitialFrame(content);
  setHasShadow(true);
  setMovableByWindowBackground(true);
  installAllSubviews();
}

QVMeetingWindow::~QVMeetingWindow() {
  setDelegate(nullptr);
  setCloseDelegate(nullptr);
  setKeyController(nullptr);
  setMouseController(nullptr);
  platform::log(QStringLiteral("%1 is delloc").arg(className()));
}

void QVMeetingWindow::installAllSubviews() {
  if (is_init_) return;
  is_init_ = true;
  auto* header = platform::make<QVMeetingHeaderView>(Rect());
  header->setBackgroundColor(Color::whiteColor());
  header->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewMinYMargin);
  // Qt hides a widget when its parent changes, hence the show() below. As a child of the window,
  // the strip is deleted along with it.
  header->setParent(this);
  header->lower();  // behind the content view
  header->show();
  header_view_ = header;
  placeHeader();
  setBackgroundColor(header->backgroundColor());
  setMovableByWindowBackground(true);
}

void QVMeetingWindow::placeHeader() {
  if (header_view_.isNull()) return;
  // With a frame 628 high and a content 600 high, the strip is 28 high at y = 572. When both
  // heights are equal, the default gives 22 at y = 578.
  const double title_bar = frame().size.height - contentRect().size.height;
  const double h = title_bar > 0 ? title_bar : kDefaultHeaderHeight;
  const platform::Size content = contentRect().size;
  header_view_->setFrame(Rect(0, content.height - h, content.width, h));
  header_view_->updateQtGeometry();
}

void QVMeetingWindow::resizeEvent(QResizeEvent* e) {
  QVEventWindow::resizeEvent(e);
  // A resize that comes before the strip exists is harmless, as placeHeader returns when there is
  // none.
  placeHeader();
}

void QVMeetingWindow::setTitle(const QString& title) {
  QVEventWindow::setTitle(title);
  // The strip keeps no copy of the title; its title drawing reads it from the window, so a
  // redisplay is enough.
  if (header_view_) header_view_->setNeedsDisplay(true);
}

void QVMeetingWindow::setBackgroundColor(const Color& color) {
  QVEventWindow::setBackgroundColor(color);
  if (header_view_) header_view_->setBackgroundColor(color);
}
