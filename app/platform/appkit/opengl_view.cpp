#include "app/platform/appkit/opengl_view.h"

#include <dlfcn.h>
#include <link.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QOffscreenSurface>
#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFunctions>
#include <QtOpenGLWidgets/QOpenGLWidget>

namespace platform {

class OpenGLView::Surface final : public QOpenGLWidget {
 public:
  explicit Surface(OpenGLView* view) : QOpenGLWidget(view), view_(view) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void initializeGL() override {
    ++view_->contexts_;
    view_->prepareOpenGL();
  }
  void resizeGL(int, int) override { view_->reshape(); }
  void paintGL() override {
    if (view_->drawing_ahead_) {
      view_->drawAhead();
      return;
    }
    view_->drawing();
    view_->drawRect(view_->bounds());
  }

 private:
  OpenGLView* view_;
};

namespace {

// Steady milliseconds of the real clock: the pacing of redisplay is the screen's, not a test's.
qint64 nowNs() {
  static QElapsedTimer started = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return started.nsecsElapsed();
}

constexpr qint64 kFrameNs = 1000000000LL / 60;

// The loaded OpenGL drivers: Mesa's DRI drivers, and its gallium library where it is one.
QByteArrayList loadedDrivers() {
  QByteArrayList paths;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        const QByteArray path(info->dlpi_name);
        if (path.contains("/dri/") || path.mid(path.lastIndexOf('/') + 1).startsWith("libgallium")) {
          static_cast<QByteArrayList*>(out)->append(path);
        }
        return 0;
      },
      &paths);
  return paths;
}

// The driver keeps caches for the life of the process (its shader compiler's, for one), and Qt
// closes its display at exit, which unloads the driver with them still allocated. A leak-checking
// build then takes them for leaks and looks up each of their stack frames in a module that is
// gone, re-reading the module list for every one: half a minute to minutes at each exit. Loaded
// until the process ends, the driver keeps its caches reachable. RTLD_NOLOAD only marks a driver
// already loaded; the reference it adds is never dropped.
void keepDriversLoaded() {
  for (const QByteArray& path : loadedDrivers()) dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

struct Driver {
  bool available = false;
  bool software = false;
};

const Driver& driver() {
  static const Driver found = [] {
    Driver d;
    QOpenGLContext context;
    if (!context.create()) return d;
    keepDriversLoaded();
    QOffscreenSurface surface;
    surface.create();
    d.available = surface.isValid() && context.makeCurrent(&surface);
    if (d.available) {
      const QByteArray renderer(reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER)));
      d.software = renderer.contains("llvmpipe") || renderer.contains("softpipe") || renderer.contains("swrast") ||
                   renderer.contains("Software Rasterizer");
      context.doneCurrent();
    }
    return d;
  }();
  return found;
}

bool software_fallback = true;

}  // namespace

QByteArrayList OpenGLView::loadedDriverPaths() { return loadedDrivers(); }

OpenGLView::OpenGLView(QWidget* parent) : View(parent) {}

OpenGLView::~OpenGLView() = default;

bool OpenGLView::openGLAvailable() { return driver().available; }

bool OpenGLView::softwareRenderer() { return driver().software; }

void OpenGLView::setSoftwareRendererFallback(bool enabled) { software_fallback = enabled; }

bool OpenGLView::makesWidget() const {
  return openGLAvailable() && !(raster_on_software_ && software_fallback && softwareRenderer());
}

void OpenGLView::initWithFrame(const Rect& frame) {
  View::initWithFrame(frame);
  throttle_ = new QTimer(this);
  throttle_->setSingleShot(true);
  connect(throttle_, &QTimer::timeout, this, [this] { drawNow(); });
}

QOpenGLContext* OpenGLView::openGLContext() const { return gl_ != nullptr ? gl_->context() : nullptr; }

void OpenGLView::requestDisplay() {
  if (throttle_ == nullptr || throttle_->isActive() || pending_) return;
  const qint64 wait = last_draw_ns_ + kFrameNs - nowNs();
  if (wait <= 0)
    drawNow();
  else
    throttle_->start(int((wait + 999999) / 1000000));
}

void OpenGLView::displayNow() {
  last_draw_ns_ = nowNs();
  if (gl_ != nullptr)
    gl_->repaint();
  else
    repaint();
}

void OpenGLView::drawNow() {
  last_draw_ns_ = nowNs();
  QWidget* target = gl_ != nullptr ? static_cast<QWidget*>(gl_) : this;
  target->update();
  // Qt drops an update of a hidden widget (and paints it whole once shown).
  pending_ = target->isVisible() && target->updatesEnabled();
}

void OpenGLView::drawing() {
  ++draws_;
  pending_ = false;
  if (throttle_ != nullptr) throttle_->stop();
}

bool OpenGLView::displayPending() const { return pending_ || (throttle_ != nullptr && throttle_->isActive()); }

QImage OpenGLView::grabFramebuffer() {
  if (gl_ != nullptr) return gl_->grabFramebuffer();
  return grab().toImage();
}

void OpenGLView::makeSurface() {
  gl_ = new Surface(this);
  gl_->setGeometry(rect());
  gl_->show();
}

void OpenGLView::prepareAhead() {
  if (gl_ != nullptr || !QWidget::window()->isVisible() || !makesWidget()) return;
  makeSurface();
  // The context and the draw in a pass of their own, so that what waits in the run loop is not
  // held for both.
  QTimer::singleShot(0, this, [this] { drawAheadNow(); });
}

void OpenGLView::drawAheadNow() {
  // Shown meanwhile, the view has had (or will have) its own first draw; with no area yet there
  // is no frame buffer to draw into.
  if (gl_ == nullptr || gl_->isVisible() || gl_->size().isEmpty()) return;
  drawing_ahead_ = true;
  gl_->grabFramebuffer();
  drawing_ahead_ = false;
  prepared_ahead_ = true;
}

void OpenGLView::showEvent(QShowEvent* e) {
  View::showEvent(e);
  // Made when first shown (unless made ahead): an OpenGL widget turns its whole window to OpenGL
  // composition, which a view on a page never shown should not do.
  if (gl_ == nullptr && makesWidget()) makeSurface();
}

void OpenGLView::resizeEvent(QResizeEvent* e) {
  View::resizeEvent(e);
  if (gl_ != nullptr) gl_->setGeometry(rect());
}

void OpenGLView::paintEvent(QPaintEvent* e) {
  // With OpenGL the widget over the view paints; the view itself has nothing to add.
  if (gl_ != nullptr) return;
  drawing();
  View::paintEvent(e);
}

}  // namespace platform
