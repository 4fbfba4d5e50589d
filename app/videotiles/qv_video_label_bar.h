// QVVideoLabelBar: a video tile's translucent label bar, a plain bar in its layer's colour whose
// parts (name, role mark, record mark, level meter) it draws itself. It is painted again over
// every new video frame beneath it while its picture mostly stays the same: its colour and its
// labels are then laid from a kept picture with one image draw, and only the parts after them
// (the record mark, the meter) are drawn again.
//
// The meter, whose steps are plain fills, is laid into a copy of the picture while its drawing
// stays the same (and no other part drawn over the labels overlaps it); a new level makes only
// that copy again.
//
// The kept picture reproduces the bar drawn straight onto opaque pixels: Qt blends glyph edges
// into opaque pixels with a gamma correction, so the picture is drawn once over black and once
// over white, and each pixel's colour and coverage are taken from the two; one that misses the
// drawing over three greys between them by more than a level is not used. It is made again
// when anything it shows changes (the bar's colour and size, each label's frame, text, font,
// colours, shadow and flags, the pixel ratio and format of the surface), and not used where
// the pixels beneath are not known to be opaque (over an OpenGL widget, under a fade, a turned
// or scaled painter), nor for coloured text, whose edges no single coverage can lay. Main
// thread only.
#pragma once

#include <QtCore/QVarLengthArray>
#include <QtGui/QImage>

#include <functional>
#include <utility>
#include <vector>

#include "app/platform/drawing/color.h"
#include "app/videotiles/qv_video_wave_value_view.h"
#include "app/viewkit/views/base_view.h"

class QVBaseLabel;

class QVVideoLabelBar : public QVBaseView {
  Q_OBJECT
 public:
  // Whether the pixels beneath the bar are opaque now (no OpenGL widget's frame shows through);
  // without it they are taken to be.
  void setOpaqueBeneath(std::function<bool()> opaque) { opaque_beneath_ = std::move(opaque); }
  // The bar is its layer's colour: its style draws nothing (a style set on it is not shown).
  void drawRect(const platform::Rect&) override {}
  bool drawsContent() const override { return false; }
  // Pictures of the labels made so far (each change of what they show makes one), and copies
  // with the meter laid in.
  int keptPictureCount() const { return made_; }
  int meterCopyCount() const { return meter_copies_; }
  // Whether the last picture made stands for the drawing (else the bar draws it anew).
  bool keptPictureUsable() const { return usable_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  struct LabelKey {
    const QVBaseLabel* label = nullptr;
    QRect geometry;
    QRectF bounds;
    QString text;
    const void* font = nullptr;
    // Compared as stored (no conversion at each paint), with their spaces.
    platform::Color colour;
    platform::Color shadow;
    std::pair<platform::Color::Space, platform::Color::Space> spaces;
    QSizeF shadow_offset;
    qint64 alignment = 0;
    unsigned line_break = 0;
    qint64 lines = 0;
    QRgb layer_fill = 0;
    QRgb layer_border = 0;
    double layer_border_width = 0;
    bool operator==(const LabelKey&) const = default;
  };
  struct Key {
    QSize size;
    qreal ratio = 0;
    int dpi_x = 0, dpi_y = 0;
    QImage::Format format = QImage::Format_Invalid;
    QRgb fill = 0;
    QRgb border = 0;
    double border_width = 0;
    std::vector<LabelKey> labels;
    bool operator==(const Key&) const = default;
    // Whether `part` is one of the labels the picture holds.
    bool holds(const platform::View* part) const;
  };
  struct MeterKey {
    const QVVideoWaveValueView* meter = nullptr;
    QRect geometry;
    QVVideoWaveValueView::Drawn drawn;
    bool operator==(const MeterKey&) const = default;
  };
  // The key of what the kept picture would show, and the labels it holds; false when the
  // labels cannot be kept (a part drawn live comes before one of them).
  using Parts = QVarLengthArray<platform::View*, 8>;
  // The subviews the bar's paint draws now, in their order.
  Parts partsNow() const;
  bool keyNow(QImage::Format format, qreal ratio, const Parts& parts, Key* key) const;
  // The meter laid into the picture's copy now (no meter: a null one).
  MeterKey meterNow(const Parts& parts) const;
  // An image of the bar's device pixels for `key`, with its pixel ratio and DPI.
  QImage imageFor(const Key& key, QImage::Format format) const;
  QImage drawnOver(const Key& key, const QColor& under,
                   const std::function<bool(const platform::View*)>& part);
  void makePicture(const Key& key);

  std::function<bool()> opaque_beneath_;
  Key key_;
  Key scratch_;  // the key of each paint, kept for its storage
  QImage picture_;
  bool usable_ = false;  // the picture stands for key_'s drawing (else it is drawn anew)
  int made_ = 0;
  MeterKey meter_key_;
  QImage with_meter_;  // picture_ with the meter laid in
  int meter_copies_ = 0;
};
