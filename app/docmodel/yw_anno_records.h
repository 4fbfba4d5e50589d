// The annotation records: YWAnnoBase and its kinds, plain values that the page collections,
// tools and views share (std::shared_ptr). A record's `type` is set by whoever makes it (the
// engine's code: 0 plain, 1 pointer, 2 pen, 3 eraser, 4 text, 5 ellipse, 6 rectangle, 7 line,
// 8 line with a style, 9 pointer with a shape, 16 pen stroke in steps); code decides by `type`,
// not by class. Coordinates are unscaled page coordinates, y down. A record never owns the engine
// object it came from (annoPtr is the bridge's opaque handle). Main thread.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <cstdint>
#include <functional>
#include <memory>

#include "app/records/engine_handles.h"

// The local user's ID as the meeting state knows it (0 while unknown); installed by the
// document manager, 0 until then.
int64_t ywLocalUserID();
void ywSetLocalUserIDSource(std::function<int64_t()> source);

class YWAnnoBase {
 public:
  virtual ~YWAnnoBase() = default;
  int64_t type = 0;
  int64_t annoID = 0;  // 0: not yet numbered; never put into a page
  uint64_t pageID = 0;
  uint64_t docID = 0;
  int64_t ownerID = 0;
  bool deletePtr = false;
  YWEngineAnnotation annoPtr = YWEngineAnnotation::none;  // borrowed

  bool addBySelf() const { return addBySelf_; }
  void setAddBySelf(bool bySelf) { addBySelf_ = bySelf; }
  // The local user's: a known (non-zero) local ID equal to ownerID.
  bool isOwnerAnnotation() const;
  // Mine for the page rules: drawn here, or the local user's by ID.
  bool isMine() const { return addBySelf_ || isOwnerAnnotation(); }

 private:
  bool addBySelf_ = false;
};

class YWAnnoPoint : public YWAnnoBase {
 public:
  QPointF point;
};

class YWAnnoPointEx : public YWAnnoPoint {
 public:
  uint8_t pointType = 0;  // 0 cross, 1 arrow
};

class YWAnnoFreePen : public YWAnnoBase {
 public:
  QList<QPointF> points;
  uint8_t lineSize = 0;
  QColor lineColor;
  bool isHighlight = false;
};

class YWAnnoFreePenEx : public YWAnnoFreePen {
 public:
  uint8_t stepType = 0;  // 0 full, 1 begin, 2 add, 3 end
};

class YWAnnoLine : public YWAnnoBase {
 public:
  uint8_t lineSize = 0;
  QColor lineColor;
  QPointF startPoint;
  QPointF endPoint;
};

class YWAnnoLineEx : public YWAnnoLine {
 public:
  uint8_t lineType = 0;  // 0 solid, 1 dashed, 2 arrow head at the end
};

class YWAnnoRect : public YWAnnoBase {
 public:
  uint8_t lineSize = 0;
  QColor lineColor;
  QRectF rect;
};

class YWAnnoCircle : public YWAnnoRect {};

class YWAnnoText : public YWAnnoBase {
 public:
  QColor textColor;
  uint8_t fontSize = 0;
  QString text;  // null: no text at all (undecodable bytes), as apart from an empty one
  QRectF rect;
  QPointF point;
};

class YWAnnoCleaner : public YWAnnoBase {
 public:
  int64_t removedAnnoID = 0;
};

using YWAnnoBasePtr = std::shared_ptr<YWAnnoBase>;

// The annotation key: the ID's decimal text.
inline QString ywAnnoKey(int64_t annoID) { return QString::number(annoID); }
