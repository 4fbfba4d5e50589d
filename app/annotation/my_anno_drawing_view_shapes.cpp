// The line and rectangle tools: press, drag (the preview follows), release (one annotation in
// page points, sent, recorded and drawn into the cache once accepted). Any drag sends; a press
// without one sends nothing. A refused shape's preview goes at once.
#include <algorithm>
#include <cmath>

#include "app/annotation/my_anno_drawing_view.h"
#include "app/annotation/qv_anno_tool_tag.h"
#include "app/annotation/tools/drawing_shape_tools.h"

using platform::Point;
using platform::Rect;

namespace {

// Holds one shape in two forms during a gesture: initiativeTool draws the preview in view points,
// while annoLine or annoRect is the record that receives page points on release. previousPoint
// stays at the press and currentPoint follows the drag. The press handler relies on
// annoToolOnMouseDown having built the tool, and without one it creates no record.
Point floored(const Point& p) { return Point(std::floor(p.x), std::floor(p.y)); }

}  // namespace

// Gives the same rectangle whichever corner came first: (30, 10) and (10, 40) give origin (10,
// 10), width 20 and height 30.
Rect MyAnnoDrawingView::getRectangleRect(const Point& a, const Point& b) {
  return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

void MyAnnoDrawingView::annoShapeOnMouseDown(const platform::Event* e) {
  if (!initiativeTool) return;
  const bool line = selectTag() == kAnnoToolLine;
  // Both are cleared so that a record left from an earlier gesture cannot be taken for this one.
  annoLine.reset();
  annoRect.reset();
  previousPoint = floored(eventPoint(e));
  const QString colourKey = line ? QStringLiteral("save.doc.annoLine.lineColor") : QStringLiteral("save.doc.annoRect.lineColor");
  const QString sizeKey = line ? QStringLiteral("save.doc.annoLine.lineSize") : QStringLiteral("save.doc.annoRect.lineSize");
  QColor colour = colorUserDefaults(colourKey);
  auto size = static_cast<uint8_t>(integerUserDefaults(sizeKey));
  // A saved size of 0 means none was saved; lineWidth then applies with its fraction cut, so 2.5
  // becomes 2.
  if (size == 0) size = static_cast<uint8_t>(static_cast<int64_t>(lineWidth));
  initiativeTool->setLineColor(colour);
  // Only the preview is scaled; the record keeps the unscaled size.
  initiativeTool->setLineWidth(size * scale);
  YWAnnoBasePtr record;
  if (line) {
    annoLine = std::make_shared<YWAnnoLine>();
    annoLine->type = 7;
    annoLine->lineSize = size;
    annoLine->lineColor = colour;
    record = annoLine;
  } else {
    annoRect = std::make_shared<YWAnnoRect>();
    annoRect->type = 6;
    annoRect->lineSize = size;
    annoRect->lineColor = colour;
    record = annoRect;
  }
  record->annoID = 0;
  record->setAddBySelf(true);
  // The target page is fixed at the press; the release sends to these IDs.
  record->docID = editPage ? editPage->docID : 0;
  record->pageID = editPage ? editPage->pageID : 0;
  if (record->ownerID == 0) record->ownerID = ywLocalUserID();
}

void MyAnnoDrawingView::annoShapeOnMouseDragged(const platform::Event* e) {
  const bool line = selectTag() == kAnnoToolLine;
  if (!initiativeTool || (line ? !annoLine : !annoRect)) return;
  isDrag = true;
  currentPoint = floored(eventPoint(e));
  if (line) {
    // The line's start was already given through setInitialPoint at the press, so just the end
    // moves.
    initiativeTool->moveFromPoint(Point(), currentPoint);
  } else {
    // The cast holds because drawingToolWithCurrentSettings builds this class for kAnnoToolRect,
    // and annoRect exists only after a press with that tool.
    static_cast<DrawingRectangleTool*>(initiativeTool.get())->rectangle = getRectangleRect(previousPoint, currentPoint);
  }
  setNeedsDisplay(true);
}

void MyAnnoDrawingView::annoShapeOnMouseUp(const platform::Event*) {
  const bool line = selectTag() == kAnnoToolLine;
  // mouseDown cleared this flag and a drag sets it, so a plain click ends here.
  if (!isDrag) return;
  YWAnnoBasePtr record = line ? YWAnnoBasePtr(annoLine) : YWAnnoBasePtr(annoRect);
  if (!editPage) {
    annoLine.reset();
    annoRect.reset();
    return;
  }
  if (!record) return;
  const uint64_t doc = record->docID, page = record->pageID;
  if (doc == 0) return;
  record->annoID = 0;
  record->setAddBySelf(true);
  // Uses the last dragged position; the release event's own position is not read.
  const YWIntPoint start = pagePoint(previousPoint);
  const YWIntPoint end = pagePoint(currentPoint);
  if (line) {
    annoLine->startPoint = QPointF(start.x, start.y);
    annoLine->endPoint = QPointF(end.x, end.y);
  } else {
    // Ordered again after the conversion, so width and height are not negative in page points. A
    // line keeps its direction instead.
    const Rect r = getRectangleRect(Point(start.x, start.y), Point(end.x, end.y));
    annoRect->rect = QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height);
  }
  const int64_t id = addAnnotation(record, doc, page);
  if (id != -1) {
    record->annoID = id;
    record->deletePtr = false;
    // Both lists may share this object, unlike a pen stroke's steps, because a shape is complete
    // when sent and no later points are merged into it.
    editPage->insertReceiveAnnotation(record);
    editPage->insertOwnerReceiveAnnotation(record);
    drawWithAnno(record);
    updateDrawCacheImage();
  }
  // Asked either way: a refused shape's preview must not stay on screen.
  setNeedsDisplay(true);
  // Dropped whether or not the shape was accepted; an accepted one lives on in the page's lists.
  annoLine.reset();
  annoRect.reset();
}
