// DrawingWordTool: a text annotation. The text is measured unscaled with its font and drawn
// scaled by `scale` as one picture hanging from the top-left corner of drawRect; it is drawn
// straight into the context under that scale (no picture of its own, so a huge text asks for no
// huge image) and clipped by the context. Main thread.
#pragma once

#include <QtCore/QString>

#include <optional>

#include "app/annotation/tools/drawing_tool.h"
#include "app/platform/drawing/font.h"

class DrawingWordTool final : public DrawingTool {
 public:
  void draw() override;
  // The rectangle the text of the measured size covers (also the hit rectangle).
  platform::Rect destinationRect(const QSizeF& measured) const;
  // Inside that rectangle for the text (a single space when there is none), by NSPointInRect.
  bool pathContainsPoint(const platform::Point& p) const override;

  // The text's unscaled size in its font, by the platform's measure.
  QSizeF measure(const QString& text) const;

  QString drawStr;
  platform::Font font;
  platform::Rect drawRect;
  // drawStr's measure in font when the owner already knows it (else draw measures).
  std::optional<QSizeF> measured;
};
