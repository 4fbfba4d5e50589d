// QVVideoWaveValueView: the five-step audio level meter of a video tile's label bar. It stores
// one level and draws it at the next redraw: each started block of 20 lights one more step from
// the left, everything above 80 lights all five. The row of steps is centred in the bounds; the
// background shape is drawn only when asked for. Drawn again above each video frame, the meter
// keeps its drawing until the level's steps, its size or its look change. It takes no input.
// Main thread only.
#pragma once

#include "app/platform/appkit/view.h"
#include "app/platform/drawing/color.h"
#include "app/viewkit/views/kept_drawing.h"

#include <array>

class QVVideoWaveValueView : public platform::View {
  Q_OBJECT
 public:
  using Color = platform::Color;
  static constexpr int kStepCount = 5;

  void initWithFrame(const platform::Rect& frame) override;
  void initVariable();

  // Stores the level and marks the whole meter for redrawing.
  void resetUserWaveValue(qint64 value);
  // The lit steps for the current level (0 to 5).
  qint64 currentStepOffsetValue() const;
  // The rectangle of step i (0 to 4) in the present bounds.
  platform::Rect stepRectAtIndex(int i) const;

  void drawRect(const platform::Rect& dirty) override;
  void drawStepItemInRect(const platform::Rect& ignored);

  // The look; a setter stores only (no redraw).
  double xRadius = 4.0;
  double yRadius = 4.0;
  bool isDrawFill = false;
  bool isDrawStroke = false;
  Color rectFill;
  double rectAlpha = 1.0;
  Color rectStroke;
  double rectStrokeWidth = 1.0;
  double stepSpace = 4.0;
  double stepWidth = 4.0;
  double stepHeight = 10.0;
  Color stepRectFill;
  double stepRectAlpha = 1.0;
  Color stepRectStroke;
  double stepRectStrokeWidth = 1.0;
  Color stepCheckFill;
  double stepCheckAlpha = 1.0;
  Color stepCheckStroke;
  double stepCheckStrokeWidth = 1.0;
  qint64 userID = 0;

  qint64 waveValue() const { return wave_value_; }
  void setWaveValue(qint64 value) { wave_value_ = value; }

  // What the meter's drawing shows: the lit steps, the size and every field of the look.
  struct Drawn {
    qint64 lit = 0;
    platform::Size size;
    std::array<double, 6> shape{};  // the radii, the stroke's width, the steps' space and size
    std::array<bool, 2> drawn{};    // fill, stroke
    std::array<QRgb, 4> colours{};  // fill, stroke, unlit and lit steps (0 for none)
    bool operator==(const Drawn& o) const = default;
  };
  Drawn drawnNow() const;

 private:
  void drawMeter(const platform::Rect& dirty);

  qint64 wave_value_ = 0;
  QVKeptDrawing<Drawn> kept_;
};
