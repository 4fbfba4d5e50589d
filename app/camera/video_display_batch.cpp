#include "app/camera/video_display_batch.h"

#include <QtOpenGLWidgets/QOpenGLWidget>
#include <QtWidgets/QWidget>

#include <algorithm>

#include "app/platform/appkit/opengl_view.h"
#include "app/platform/foundation/clock.h"

namespace {

constexpr qint64 kFrameNs = 1000000000LL / 60;

}  // namespace

QVVideoDisplayBatch::QVVideoDisplayBatch(QWidget* window) : QObject(window) {
  setObjectName(QStringLiteral("QVVideoDisplayBatch"));
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &QVVideoDisplayBatch::flush);
}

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
  if (timer_.isActive()) return;
  const qint64 wait = last_flush_ns_ < 0 ? 0 : last_flush_ns_ + kFrameNs - platform::Clock::steadyNs();
  if (wait <= 0)
    flush();
  else
    timer_.start(int((wait + 999999) / 1000000));
}

void QVVideoDisplayBatch::flush() {
  last_flush_ns_ = platform::Clock::steadyNs();
  ++flushes_;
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
}
