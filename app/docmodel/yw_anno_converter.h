// YWAnnoConverter, the record side: page points and rectangles between the records' floating
// point and the engine's 32-bit integers, packed colours (red in bits 0-7, green 8-15, blue
// 16-23, no alpha), and the geometric hit tests on integer page coordinates. The engine side
// (records to and from engine objects) is the bridge's YWAnnoConverter. Stateless; any thread.
//
// Differences are taken in 64 bits and squares in floating point, so large coordinates cannot
// overflow; a conversion to 32 bits
// saturates and NaN becomes 0.
#pragma once

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QColor>

#include <cstdint>

#include "app/docmodel/yw_anno_records.h"

struct YWIntPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const YWIntPoint&) const = default;
};

struct YWIntRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const YWIntRect&) const = default;
};

class YWAnnoConverterRecords {
 public:
  YWAnnoConverterRecords() = delete;

  static int32_t toInt32(double v);  // toward zero, saturating; NaN 0
  static QPointF convertFromPoint(YWIntPoint p) { return QPointF(p.x, p.y); }
  static YWIntPoint convertFromNSPoint(QPointF p) { return {toInt32(p.x()), toInt32(p.y())}; }
  static QRectF convertFromRect(YWIntRect r);
  static YWIntRect convertFromNSRect(const QRectF& r);
  static QColor convertFromColor(uint32_t packed);
  static uint32_t convertFromNSColor(const QColor& colour);  // invalid: 0

  static bool ptInRect(const YWIntRect& r, YWIntPoint p);
  static bool pointInRect(const QRectF& r, QPointF p) { return ptInRect(convertFromNSRect(r), convertFromNSPoint(p)); }
  // The point inside the thin ellipse whose foci are the segment's ends (d1 + d2 within L ± 5).
  static bool lineTest(YWIntPoint p, YWIntPoint start, YWIntPoint end);
  // The segment's bounding box grown by width / 2 + 2.
  static bool segmentBoxTest(YWIntPoint p, YWIntPoint start, YWIntPoint end, int32_t width);
  // Near the outline of the ellipse inscribed in r (0.5 < v < 1.5).
  static bool ellipseRingTest(YWIntPoint p, const YWIntRect& r);
  static bool rectOutlineTest(YWIntPoint p, const YWIntRect& r);

  static bool hitTestLine(QPointF p, const QRectF& frame);
  static bool hitTestLine(QPointF p, QPointF start, QPointF end, int32_t width);
  static bool hitTestRect(QPointF p, const QRectF& frame);
  static bool hitTestCircle(QPointF p, const QRectF& frame);
  // Whether the page point touches the record, by its type: text box, ellipse ring, rectangle
  // outline, line, a 32 x 32 box at a shaped pointer, a stepped pen's segments; other kinds never.
  static bool hitTestAnno(const YWAnnoBase* anno, const QPointF* pagePoint);
};
