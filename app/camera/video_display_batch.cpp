#include "app/camera/video_display_batch.h"

#include <QtOpenGLWidgets/QOpenGLWidget>
#include <QtWidgets/QWidget>

#include <algorithm>

#include "app/camera/yw_video_render.h"
#include "app/platform/appkit/opengl_view.h"
#include "app/platform/foundation/clock.h"

namespace {

constexpr qint64 kFrameNs = 1000000000LL / 60;
quint64 g_all_flushes = 0;  // main thread only

}  // namespace

QVVideoDisplayBatch::QVVideoDisplayBatch(QWidget* window) : QObject(window) {
  setObjectName(QStringLiteral("QVVideoDisplayBatch"));
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &QVVideoDisplayBatch::flush);
}

QVVideoDisplayBatch::~QVVideoDisplayBatch() {
  // Frames left for this batch's turn would otherwise wait for the next frame of any view.
  if (timer_.isActive()) YWVideoRender::sharedInstance()->turnDisarmed();
}

quint64 QVVideoDisplayBatch::allFlushes() { return g_all_flushes; }

QVVideoDisplayBatch* QVVideoDisplayBatch::of(QWidget* window) {
  if (window == nullptr) return nullptr;
  // Asked once per frame of every tile, nearly always for the same window: the last answer is
  // kept rather than searched among the window's children each time.
  static QPointer<QVVideoDisplayBatch> last;
  if (last != nullptr && last->parent() == window) return last;
  auto* batch = window->findChild<QVVideoDisplayBatch*>(QStringLiteral("QVVideoDisplayBatch"), Qt::FindDirectChildrenOnly);
  last = batch != nullptr ? batch : new QVVideoDisplayBatch(window);
  return last;
}

void QVVideoDisplayBatch::request(platform::OpenGLView* view) {
  if (view == nullptr) return;
  of(view->QWidget::window())->add(view);
}

void QVVideoDisplayBatch::add(platform::OpenGLView* view) {
  if (std::find(pending_.begin(), pending_.end(), view) == pending_.end()) pending_.emplace_back(view);
  if (turning_) return;
  const qint64 wait = last_flush_ns_ < 0 ? 0 : last_flush_ns_ + kFrameNs - platform::Clock::steadyNs();
  if (wait <= 0)
    flush();
  else if (!timer_.isActive())
    arm(wait);
}

void QVVideoDisplayBatch::arm(qint64 wait_ns) {
  timer_.start(int((wait_ns + 999999) / 1000000));
  YWVideoRender::sharedInstance()->turnArmed();
}

void QVVideoDisplayBatch::flush() {
  timer_.stop();
  QPointer<QVVideoDisplayBatch> self(this);
  turning_ = true;
  YWVideoRender::sharedInstance()->deliverAtTurn();
  if (self == nullptr) return;  // a receiver closed the window
  turning_ = false;
  if (pending_.empty()) return;  // a turn kept for frames that did not come
  last_flush_ns_ = platform::Clock::steadyNs();
  ++flushes_;
  ++g_all_flushes;
  std::vector<QPointer<platform::OpenGLView>> views;
  views.swap(pending_);
  // Updates made in one turn of the event loop are painted and composed together.
  for (const QPointer<platform::OpenGLView>& view : views) {
    if (view == nullptr) continue;
    if (view->glWidget() != nullptr)
      view->glWidget()->update();
    else
      view->update();
  }
  arm(kFrameNs);
}
