// Taking annotations off the page: the eraser (the topmost annotation under its corner), undo
// (the page's last annotation, whoever made it) and clear (one request as host, else one per
// annotation, newest first). An annotation is forgotten locally only once its removal was sent.
#include <cmath>

#include "app/annotation/my_anno_drawing_view.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/foundation/log.h"

using platform::Point;

YWAnnoBasePtr MyAnnoDrawingView::hitAnnoByViewPoint(const Point& viewPoint, const QPointF& annoPoint) {
  if (!editPage) return nullptr;
  editPage->hitDelegate = nullptr;
  const YWAnnoBasePtr hit = editPage->hitAnnoByPoint(QPointF(viewPoint.x, viewPoint.y), &annoPoint);
  if (hit) platform::log(QStringLiteral("hit anno type is %1").arg(hit->type));
  editPage->hitDelegate = nullptr;
  return hit;
}

// The return value tells whether this layer could decide at all, and the decision itself goes to
// *hit: true with *hit at 0 is a definite miss. srcPoint is in view coordinates, like the paths
// the tools were built from.
bool MyAnnoDrawingView::hitTestAnno(const YWAnnoBasePtr& anno, QPointF srcPoint, QPointF, uint8_t* hit) {
  if (!anno || anno->annoID == 0 || (anno->type != 2 && anno->type != 16)) return false;
  const std::shared_ptr<DrawingTool> tool = toolsMap.value(ywAnnoKey(anno->annoID));
  if (!tool) return false;
  const bool inside = tool->pathContainsPoint(Point(srcPoint.x(), srcPoint.y()));
  if (hit != nullptr) *hit = inside ? 1 : 0;
  if (inside) platform::log(QStringLiteral("hit anno type is %1").arg(anno->type));
  return true;
}

void MyAnnoDrawingView::annoEraserOnMouseDown(const platform::Event* e) {
  const Point p = eventPoint(e);
  // The corner lies kPenOffset left of and below the click, as y grows upward: a click at (100.7,
  // 50.2) tests (88, 38).
  const Point eraser(std::floor(p.x) - kPenOffset, std::floor(p.y) - kPenOffset);
  if (!editPage || editPage->docID == 0) return;
  const QPointF page = YWAnnoConverterRecords::convertFromPoint(pagePoint(eraser));
  const YWAnnoBasePtr anno = hitAnnoByViewPoint(eraser, page);
  if (!anno || !channel()->canRemoveAnnotation(anno)) return;
  if (removeAnnotation(anno, editPage->docID, editPage->pageID)) forgetAnnotation(anno);
  // The cache is one flattened picture, so a single mark can't be lifted out of it; the remaining
  // annotations are painted afresh.
  resetDrawDocPageAnnotions();
}

void MyAnnoDrawingView::removeCurrentLastAnnotation() {
  if (!editPage || editPage->annosMap.isEmpty() || editPage->docID == 0) return;
  // annosMap was tested above, but last() needs annos itself to be non-empty.
  const YWAnnoBasePtr last = editPage->annos.isEmpty() ? nullptr : editPage->annos.last();
  if (!last || last->annoID == 0) return;
  if (removeAnnotation(last, editPage->docID, editPage->pageID)) forgetAnnotation(last);
  resetDrawDocPageAnnotions();
}

void MyAnnoDrawingView::removeCurrentAllAnnotation() {
  if (!editPage || editPage->annosMap.isEmpty() || editPage->docID == 0) return;
  const uint64_t doc = editPage->docID, page = editPage->pageID;
  if (QVMeetingCenter::sharedInstance()->isMyUserRoleOrganizer()) {
    if (channel()->removeAllAnnotation(doc, page)) {
      // The lists, their maps and the tools describe the same annotations, so they are emptied
      // together, and only if the request was accepted.
      editPage->annos.clear();
      editPage->annosMap.clear();
      editPage->ownerAnnos.clear();
      editPage->ownerAnnosMap.clear();
      toolsMap.clear();
    }
  } else {
    // Walks a copy, because forgetAnnotation takes entries off the edit page during the loop. With
    // A, B, C on the page and B refused, C and A go and B stays.
    QList<YWAnnoBasePtr> left = editPage->annos;
    while (!left.isEmpty()) {
      const YWAnnoBasePtr anno = left.takeLast();
      if (anno && removeAnnotation(anno, doc, page)) forgetAnnotation(anno);
    }
  }
  resetDrawDocPageAnnotions();
}
