// The pen and the highlighter: a stroke sent in steps (begin, one add per drag, end), drawn
// meanwhile as the live path of the gesture and baked into the cache once a step of it was
// accepted; a stroke the meeting refused whole leaves no ink.
#include <cmath>

#include "app/annotation/my_anno_drawing_view.h"
#include "app/annotation/qv_anno_tool_tag.h"
#include "app/platform/foundation/log.h"

using platform::Point;

namespace {

QString sizeKey(int64_t tag) {
  return tag == kAnnoToolPen ? QStringLiteral("save.doc.annoPen.lineSize") : QStringLiteral("save.doc.annoBrush.lineSize");
}
QString colourKey(int64_t tag) {
  return tag == kAnnoToolPen ? QStringLiteral("save.doc.annoPen.lineColor") : QStringLiteral("save.doc.annoBrush.lineColor");
}

uint8_t stepTypeOf(const QString& step) {
  if (step == QLatin1String("begin")) return 1;
  if (step == QLatin1String("add")) return 2;
  if (step == QLatin1String("end")) return 3;
  return 0;
}

}  // namespace

Point MyAnnoDrawingView::penPoint(const platform::Event* e) const {
  const Point p = eventPoint(e);
  return Point(std::floor(p.x) - kPenOffset, std::floor(p.y) - kPenOffset);
}

void MyAnnoDrawingView::annoPenOnMouseDown(const platform::Event* e) {
  annoNumber = 0;
  annoFreePenEx.reset();
  stroke_refusal_logged_ = false;
  previousPoint = penPoint(e);
  auto pen = std::make_shared<YWAnnoFreePenEx>();
  pen->annoID = 0;
  pen->setAddBySelf(true);
  pen->type = 16;
  pen->lineColor = colorUserDefaults(colourKey(selectTag()));
  pen->lineSize = static_cast<uint8_t>(integerUserDefaults(sizeKey(selectTag())));
  if (pen->lineSize == 0) pen->lineSize = static_cast<uint8_t>(static_cast<int64_t>(lineWidth));
  if (initiativeTool) {
    initiativeTool->setLineColor(pen->lineColor);
    initiativeTool->setLineWidth(pen->lineSize * scale);
    initiativeTool->setInitialPoint(previousPoint);  // the pen point, not the mouse's
  }
  pen->docID = editPage ? editPage->docID : 0;
  pen->pageID = editPage ? editPage->pageID : 0;
  if (pen->ownerID == 0) pen->ownerID = ywLocalUserID();
  annoFreePenEx = pen;
  trace_.pressed();
  annoPenStepTypeStatus(QStringLiteral("begin"), {YWAnnoConverterRecords::convertFromPoint(pagePoint(previousPoint))});
}

void MyAnnoDrawingView::annoPenOnMouseDragged(const platform::Event* e) {
  if (!annoFreePenEx) return;
  currentPoint = penPoint(e);
  trace_.moved();
  if (initiativeTool) initiativeTool->moveFromPoint(previousPoint, currentPoint);
  annoPenStepTypeStatus(QStringLiteral("add"), {YWAnnoConverterRecords::convertFromPoint(pagePoint(currentPoint))});
  previousPoint = currentPoint;
  setNeedsDisplay(true);  // the live path grew
}

void MyAnnoDrawingView::annoPenOnMouseUp(const platform::Event* e) {
  if (!annoFreePenEx) return;
  currentPoint = penPoint(e);
  trace_.released();
  annoPenStepTypeStatus(QStringLiteral("end"), {YWAnnoConverterRecords::convertFromPoint(pagePoint(currentPoint))});
  previousPoint = currentPoint;
}

void MyAnnoDrawingView::annoPenStepTypeStatus(const QString& step, const QList<QPointF>& points) {
  if (!annoFreePenEx) return;
  auto record = std::make_shared<YWAnnoFreePenEx>();
  record->annoID = 0;
  record->setAddBySelf(true);
  record->type = 16;
  record->lineSize = annoFreePenEx->lineSize;
  record->lineColor = annoFreePenEx->lineColor;
  record->docID = annoFreePenEx->docID;
  record->pageID = annoFreePenEx->pageID;
  record->ownerID = ywLocalUserID();
  record->isHighlight = selectTag() != kAnnoToolPen;
  record->stepType = stepTypeOf(step);
  record->points = points;
  record->annoID = annoNumber;
  annoFreePenEx->annoID = annoNumber;
  const int64_t id = addAnnotation(record, record->docID, record->pageID);
  if (id != -1) {
    annoNumber = id;
    record->annoID = id;
    record->deletePtr = false;
    annoFreePenEx->annoID = id;
    if (editPage) {
      editPage->insertReceiveAnnotation(record);
      // A record of its own for the own list: steps are merged into the stored first step, and
      // one object in both lists would take every later point twice.
      editPage->insertOwnerReceiveAnnotation(std::make_shared<YWAnnoFreePenEx>(*record));
    }
    setNeedsDisplay(true);
  }
  if (record->stepType != 3) return;
  annoFreePenEx.reset();
  // Baked only when the meeting took some of it: a wholly refused stroke is on nobody's page.
  if (annoNumber != 0) {
    currentTool = std::move(initiativeTool);
    updateDrawCacheImage();
  } else {
    initiativeTool.reset();
    if (!stroke_refusal_logged_) {
      platform::log(QStringLiteral("WARN: annotation stroke refused by the meeting; not kept"));
      stroke_refusal_logged_ = true;
    }
  }
  setNeedsDisplay(true);
}
