/*
 * Configures a text view that extends with its text, strokes a frame around it, and builds
 * attributed link strings.
 */
#include "app/viewkit/controls/text_views.h"

#include <cfloat>

#include "app/platform/drawing/graphics_context.h"

void MyTextView::initWithFrame(const platform::Rect& frame) {
  platform::TextView::initWithFrame(frame);
  setHorizontallyResizable(true);
  setVerticallyResizable(true);
  setMaxSize(platform::Size{FLT_MAX, FLT_MAX});
  // A container that followed the view's width would wrap lines at that width.
  setWidthTracksTextView(false);
  setContainerSize(platform::Size{FLT_MAX, FLT_MAX});
}

void MyTextView::drawRect(const platform::Rect&) {
  // The whole bounds are drawn, not just the dirty part, and the frame is stroked afterwards so
  // that it lies on top.
  platform::TextView::drawRect(bounds());
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr) return;
  context->strokeRect(bounds(), getColor(QStringLiteral("646464")).toQColor(), 1);
}

platform::Color MyTextView::getColor(const QString& hex) {
  auto pair = [&hex](int i) -> double {
    bool ok = false;
    const int v = hex.mid(i * 2, 2).toInt(&ok, 16);
    // toInt accepts a single digit too, so the size check makes "7" read as 0; "7f" gives 127 /
    // 255.
    return ok && hex.mid(i * 2, 2).size() == 2 ? double(float(v) / 255.0f) : 0.0;
  };
  return platform::Color::colorWithCalibratedRed(pair(0), pair(1), pair(2), 1.0);
}

platform::AttributedString Hyperlink::hyperlinkFromString(const QString& text, const QUrl& url) {
  platform::TextAttributes attributes;
  attributes.link = url.toString(QUrl::FullyEncoded);
  attributes.foregroundColor = platform::Color::blueColor();
  attributes.underlineStyle = 1;
  return platform::AttributedString(text, attributes);
}
