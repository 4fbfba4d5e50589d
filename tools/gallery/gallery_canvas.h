// A gallery page's canvas: flipped, so rows go down the page as they are listed, white, with
// grey captions drawn where they were put. Main thread.
#pragma once

#include <QtCore/QString>

#include <utility>
#include <vector>

#include "app/platform/appkit/view.h"
#include "app/platform/drawing/font.h"
#include "app/platform/drawing/graphics_context.h"

namespace gallery {

class Canvas : public platform::View {
  Q_OBJECT
 public:
  bool isFlipped() const override { return true; }
  void drawRect(const platform::Rect&) override {
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    context->fillRect(bounds(), Qt::white);
    const QFont font = platform::Font::systemFontOfSize(11).qfont();
    for (const auto& [at, text] : captions) {
      context->drawText(text, platform::Rect(at.x, at.y, 600, 14), Qt::AlignLeft | Qt::AlignTop, font,
                        QColor(90, 90, 90));
    }
  }
  std::vector<std::pair<platform::Point, QString>> captions;
  void caption(double x, double y, const QString& text) { captions.push_back({platform::Point{x, y}, text}); }
};

}  // namespace gallery
