// The pointer tool: every move sends the pointer's page position; the page keeps only the
// newest own pointer. The engine refuses pointers closer than its gap, so a refusal is logged at
// most once a second (with a count) and the newest refused position is sent again shortly after
// the moves stop, so that peers see the pointer where it rests.
#include <cmath>

#include "app/annotation/my_anno_drawing_view.h"
#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"

using platform::Point;

void MyAnnoDrawingView::annoPointOnMouseMoved(const platform::Event* e) {
  const Point p = eventPoint(e);
  sendPointer(Point(std::floor(p.x), std::floor(p.y)));
}

void MyAnnoDrawingView::sendPointer(const Point& position) {
  if (!editPage || editPage->docID == 0) return;
  auto pointer = std::make_shared<YWAnnoPointEx>();
  pointer->docID = editPage->docID;
  pointer->pageID = editPage->pageID;
  pointer->ownerID = ywLocalUserID();
  pointer->annoID = 0;
  pointer->setAddBySelf(true);
  pointer->type = 9;
  pointer->pointType = 0;
  pointer->point = YWAnnoConverterRecords::convertFromPoint(pagePoint(position));
  drawWithAnno(pointer);
  const int64_t id = addAnnotation(pointer, editPage->docID, editPage->pageID);
  if (id == -1) {
    refused_pointer_ = position;
    noteRefusedPointer(pointer);
    return;
  }
  pointer->annoID = id;
  pointer->deletePtr = false;
  editPage->insertOwnerReceiveAnnotation(pointer);
  stopPointerResend();  // the newest position went out: nothing to send again
}

void MyAnnoDrawingView::noteRefusedPointer(const YWAnnoBasePtr& anno) {
  ++refused_pointers_;
  const double now = platform::Clock::steadySeconds();
  if (refusal_logged_at_ < 0 || now - refusal_logged_at_ >= 1.0) {
    platform::log(QStringLiteral("annoPointEx add failed %1 (%2 refused)")
                      .arg(static_cast<qulonglong>(anno->annoPtr), 0, 16)
                      .arg(refused_pointers_));
    refusal_logged_at_ = now;
    refused_pointers_ = 0;
  }
  if (pointer_timer_) pointer_timer_->invalidate();
  QPointer<MyAnnoDrawingView> self(this);
  pointer_timer_ = platform::Timer::scheduledTimer(kPointerResendDelay, false, [self](platform::Timer&) {
    if (!self) return;
    self->pointer_timer_.reset();
    self->sendPointer(self->refused_pointer_);
  });
}

void MyAnnoDrawingView::stopPointerResend() {
  if (pointer_timer_) pointer_timer_->invalidate();
  pointer_timer_.reset();
}

namespace {

// Asks the removal of every pointer of the map; forgets those the meeting agreed to.
template <class Remove, class Forget>
void removePointers(const QHash<QString, YWAnnoBasePtr>& map, Remove remove, Forget forget) {
  const QStringList keys = map.keys();
  for (const QString& key : keys) {
    const YWAnnoBasePtr anno = map.value(key);
    if (!anno || key.toLongLong() == 0 || (anno->type != 1 && anno->type != 9)) continue;
    if (remove(anno)) forget(anno);
  }
}

}  // namespace

void MyAnnoDrawingView::removeCurrentPointerAnnotation() {
  if (!editPage || editPage->ownerAnnosMap.isEmpty()) return;
  const uint64_t doc = editPage->docID, page = editPage->pageID;
  removePointers(
      editPage->ownerAnnosMap, [&](const YWAnnoBasePtr& a) { return removeAnnotation(a, doc, page); },
      [&](const YWAnnoBasePtr& a) { forgetAnnotation(a); });
}

void MyAnnoDrawingView::removeReceivePointerAnnotation() {
  if (!editPage || editPage->annosMap.isEmpty()) return;
  const uint64_t doc = editPage->docID, page = editPage->pageID;
  removePointers(
      editPage->annosMap, [&](const YWAnnoBasePtr& a) { return removeAnnotation(a, doc, page); },
      [&](const YWAnnoBasePtr& a) { forgetAnnotation(a); });
}
