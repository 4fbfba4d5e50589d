// The annotation layer on annotations made from bytes, as a peer could send them: every kind,
// coordinates at the 32-bit limits and not-a-number, up to 10^5 points, texts up to 64 KiB,
// sizes 0-255 and pen steps in any order. Inserting them in a page, drawing each, hit-testing
// and redrawing all into 256 x 192 never crash, and the cache picture stays the layer's size.
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "app/annotation/my_anno_drawing_view.h"
#include "app/platform/drawing/graphics_context.h"
#include "fuzz/app_fuzz_home.h"

namespace {

// A failed check traps, which ends the process so the fuzzer records the input; unlike assert, it
// still works when NDEBUG is defined.
void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Turns the input into typed values, front to back. Reading past the end gives zeros instead of
// failing, so a record begun on the last bytes is still completed; loops must ask done() to stop.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t u32() {
    uint32_t v = 0;
    // Big-endian: bytes 01 02 03 04 give 0x01020304. An input that ends midway leaves the low
    // bytes zero.
    for (int i = 0; i < 4; ++i) v = v << 8 | byte();
    return v;
  }
  // A coordinate: small numbers mostly, and the limits and NaN.
  double coordinate() {
    // The low three bits choose the case, and the upper five push a limit up to 31 beyond the
    // 32-bit range: kind 9 gives 2147483647 + 1. The default reads four more bytes and keeps the
    // low 16 bits as signed eighths, so 0x0009 is 1.125. Exhausted input reads kind 0, hence NaN.
    const uint8_t kind = byte();
    switch (kind % 8) {
      case 0: return std::numeric_limits<double>::quiet_NaN();
      case 1: return static_cast<double>(std::numeric_limits<int32_t>::max()) + (kind >> 3);
      case 2: return static_cast<double>(std::numeric_limits<int32_t>::min()) - (kind >> 3);
      default: return static_cast<int16_t>(u32() & 0xFFFF) / 8.0;
    }
  }
  QPointF point() {
    // x is read in its own statement because C++ leaves the evaluation order of arguments open;
    // the same bytes must give the same point with any compiler.
    const double x = coordinate();
    return QPointF(x, coordinate());
  }
  QString text() {
    // The stated length is cut to the bytes left, so fromUtf8 stays inside the input and at_ never
    // passes size_.
    const size_t length = std::min<size_t>(u32() & 0xFFFF, size_ - std::min(at_, size_));
    QString out = QString::fromUtf8(reinterpret_cast<const char*>(data_ + at_), static_cast<qsizetype>(length));
    at_ += length;
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Builds one annotation of a type chosen by the first byte. Types 0, 3, 17 and 255 have no case of
// their own and become a YWAnnoCleaner that keeps its number.
YWAnnoBasePtr makeRecord(Reader& in) {
  static const int64_t kTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 255};
  const int64_t type = kTypes[in.byte() % (sizeof(kTypes) / sizeof(kTypes[0]))];
  YWAnnoBasePtr anno;
  switch (type) {
    case 1:
    case 9: {
      auto p = std::make_shared<YWAnnoPointEx>();
      p->point = in.point();
      p->pointType = in.byte();
      anno = p;
      break;
    }
    case 2:
    case 16: {
      auto p = std::make_shared<YWAnnoFreePenEx>();
      p->stepType = in.byte() % 5;
      p->lineSize = in.byte();
      p->isHighlight = in.byte() & 1;
      p->lineColor = QColor::fromRgb(in.u32());
      const uint32_t count = std::min<uint32_t>(in.u32() % 100001, 100000);
      // A point takes at least two bytes, so stopping at the end of input keeps a large count from
      // a short input cheap. A count of zero leaves a pen without points.
      for (uint32_t i = 0; i < count && !in.done(); ++i) p->points.append(in.point());
      anno = p;
      break;
    }
    case 4: {
      auto t = std::make_shared<YWAnnoText>();
      t->fontSize = in.byte();
      const QPointF origin = in.point();
      t->rect = QRectF(origin, in.point() - origin);
      t->text = in.text();
      anno = t;
      break;
    }
    case 5:
    case 6: {
      auto r = type == 5 ? std::make_shared<YWAnnoCircle>() : std::make_shared<YWAnnoRect>();
      r->lineSize = in.byte();
      const QPointF origin = in.point();
      r->rect = QRectF(origin, QSizeF(in.coordinate(), in.coordinate()));
      anno = r;
      break;
    }
    case 7:
    case 8: {
      auto l = std::make_shared<YWAnnoLineEx>();
      l->lineSize = in.byte();
      l->lineType = in.byte();
      l->startPoint = in.point();
      l->endPoint = in.point();
      anno = l;
      break;
    }
    default:
      anno = std::make_shared<YWAnnoCleaner>();
      break;
  }
  anno->type = type;
  anno->annoID = 1 + in.byte() % 16;  // few keys: steps meet earlier steps
  anno->docID = 1;
  anno->pageID = 0;
  anno->ownerID = in.byte() % 3;
  return anno;
}

// Made on the first call and kept for the whole process, so state left in the view carries over to
// the next input.
MyAnnoDrawingView* layer() {
  static MyAnnoDrawingView* view = [] {
    app_fuzz::useOwnHome();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "anno_layer_fuzz";
    static char* argv[] = {name, nullptr};
    // The home and platform variables are set before this, as Qt reads them at start-up, and a
    // widget needs the application to exist. argc and argv are static because QApplication keeps
    // referring to them.
    new QApplication(argc, argv);
    return platform::make<MyAnnoDrawingView>(platform::Rect(0, 0, 256, 192));
  }();
  return view;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  MyAnnoDrawingView* view = layer();
  Reader in(data, size);
  // From 0.25 to 4.0 in quarter steps: byte 5 gives 1.5.
  view->scale = 0.25 + (in.byte() % 16) * 0.25;
  auto page = std::make_shared<YWDocPage>();
  page->docID = 1;
  page->pageID = 0;
  view->drawPage(page, 0);
  for (int i = 0; i < 64 && !in.done(); ++i) {
    const YWAnnoBasePtr anno = makeRecord(in);
    page->insertReceiveAnnotation(anno);
    // Draws what the page holds under this key after the insertion, or the record itself when the
    // key is absent.
    view->drawAnno(page->annosMap.value(ywAnnoKey(anno->annoID), anno), page);
  }
  view->editPage = page;
  for (int i = 0; i < 4; ++i) {
    const QPointF p = in.point();
    view->hitAnnoByViewPoint(platform::Point(p.x(), p.y()), p);
  }
  view->resetDrawDocPageAnnotions();
  QImage image(256, 192, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    platform::GraphicsContext context(painter, false);
    view->drawRect(view->bounds());
  }
  Check(view->cacheImage()->size() == QSizeF(256, 192));
  // The view outlives this run, so it must let go of the page before the next input.
  view->editPage.reset();
  view->drawPage(nullptr, 0);
  return 0;
}
