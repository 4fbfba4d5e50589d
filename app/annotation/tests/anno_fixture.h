// The annotation tests' common ground: a layer in a window (offscreen) over the meeting state and
// coordinator of the meeting tests, a channel that numbers accepted annotations and refuses as
// told, page and record makers, and mouse events at view points.
#pragma once

#include <QtGui/QPainter>

#include <functional>

#include "app/annotation/my_anno_drawing_view.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/platform/appkit/window.h"
#include "app/platform/drawing/graphics_context.h"

namespace anno_test {

struct Request {
  QString what;  // "add", "remove", "clear"
  YWAnnoBasePtr anno;
  uint64_t doc = 0, page = 0;
  int64_t id = 0;  // the ID handed out, or -1
  QString step;    // a pen step as sent: "stepType:ID:(x,y)"
};

class RecordingChannel final : public AnnotationChannel {
 public:
  int64_t addAnnotation(const YWAnnoBasePtr& anno, uint64_t docID, uint64_t pageID) override {
    const bool ok = !refuseAdd || !refuseAdd(*anno);
    const int64_t id = ok ? next++ : -1;
    // The engine numbers a stroke once: later steps keep the stroke's ID.
    const int64_t answer = ok && anno->type == 16 && anno->annoID != 0 ? anno->annoID : id;
    if (ok) anno->annoID = answer;
    QString sent;
    if (const auto* pen = dynamic_cast<const YWAnnoFreePenEx*>(anno.get())) {
      const QPointF p = pen->points.value(0);
      sent = QStringLiteral("%1:%2:(%3,%4)").arg(pen->stepType).arg(ok ? answer : -1).arg(p.x()).arg(p.y());
    }
    requests.push_back({QStringLiteral("add"), anno, docID, pageID, ok ? answer : -1, sent});
    return ok ? answer : -1;
  }
  bool removeAnnotation(const YWAnnoBasePtr& anno, uint64_t docID, uint64_t pageID) override {
    const bool ok = !refuseRemove || !refuseRemove(*anno);
    requests.push_back({QStringLiteral("remove"), anno, docID, pageID, ok ? anno->annoID : -1, {}});
    return ok;
  }
  bool removeAllAnnotation(uint64_t docID, uint64_t pageID) override {
    requests.push_back({QStringLiteral("clear"), nullptr, docID, pageID, clearAnswer ? 0 : -1, {}});
    return clearAnswer;
  }
  bool canRemoveAnnotation(const YWAnnoBasePtr& anno) override { return anno && anno->docID != 0; }
  std::vector<Request> of(const QString& what) const {
    std::vector<Request> out;
    for (const Request& r : requests)
      if (r.what == what) out.push_back(r);
    return out;
  }

  std::vector<Request> requests;
  std::function<bool(const YWAnnoBase&)> refuseAdd, refuseRemove;
  bool clearAnswer = true;
  int64_t next = 100;
};

inline YWDocPagePtr makePage(uint64_t doc = 12, uint64_t page = 3) {
  auto p = std::make_shared<YWDocPage>();
  p->docID = doc;
  p->pageID = page;
  return p;
}

template <class T>
std::shared_ptr<T> record(int64_t type, int64_t id) {
  auto r = std::make_shared<T>();
  r->type = type;
  r->annoID = id;
  r->docID = 12;
  r->pageID = 3;
  r->ownerID = 99;  // somebody else
  return r;
}

inline std::shared_ptr<YWAnnoFreePenEx> step(int64_t id, uint8_t stepType, QList<QPointF> points, bool highlight = false,
                                             uint8_t size = 4) {
  auto r = record<YWAnnoFreePenEx>(16, id);
  r->stepType = stepType;
  r->points = std::move(points);
  r->isHighlight = highlight;
  r->lineSize = size;
  r->lineColor = QColor(0xD9, 0x3A, 0x3A);
  return r;
}

class AnnoTest : public meeting_test::MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    center()->setMyUserID(7);
    ywSetLocalUserIDSource([] { return QVMeetingCenter::sharedInstance()->myUserID(); });
    window.reset(platform::make<platform::Window>(platform::Rect(0, 0, 800, 600)));
    layer = platform::make<MyAnnoDrawingView>(platform::Rect(0, 0, 800, 600), window->contentView());
    layer->setChannel(&channel);
    page = makePage();
    layer->drawPage(page, 0);
  }
  void TearDown() override {
    window.reset();
    drain();
    ywSetLocalUserIDSource(nullptr);
    center()->setMyUserID(0);
    MeetingTest::TearDown();
  }
  // A mouse event at a point of the layer (its window is the layer's frame).
  static platform::Event at(double x, double y) {
    platform::Event e;
    e.locationInWindow = platform::Point(x, y);
    return e;
  }
  void down(double x, double y) { const platform::Event e = at(x, y); layer->mouseDown(&e); }
  void drag(double x, double y) { const platform::Event e = at(x, y); layer->mouseDragged(&e); }
  void up(double x, double y) { const platform::Event e = at(x, y); layer->mouseUp(&e); }
  void move(double x, double y) { const platform::Event e = at(x, y); layer->mouseMoved(&e); }
  void select(int64_t tag) { layer->testDrawingEditView(tag); }
  // The layer as drawRect paints it (without its subviews).
  QImage paint() const {
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(0, 600);
    painter.scale(1, -1);
    platform::GraphicsContext context(painter, false);
    layer->drawRect(layer->bounds());
    return image;
  }
  // The cache image's pixels.
  QImage cache() const { return layer->cacheImage()->representation(); }
  static int inked(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return count;
  }

  std::unique_ptr<platform::Window> window;
  MyAnnoDrawingView* layer = nullptr;
  RecordingChannel channel;
  YWDocPagePtr page;
};

}  // namespace anno_test
