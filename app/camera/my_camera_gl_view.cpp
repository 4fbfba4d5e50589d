/*
 * Holds up to three pictures and paints the one that choose() picks. The setters copy or take a
 * reference to a picture and then ask for a redraw, moving to the main thread where they are
 * called from another. Each draw starts in drawRect, which asks choose() for the picture, fits it
 * into the bounds and passes both to drawGL or drawSoftware. The textures and the shader program
 * belong to the view and live in its own OpenGL context, so they are made and deleted with that
 * context current.
 */
#include "app/camera/my_camera_gl_view.h"

#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtGui/QOpenGLFunctions>
#include <QtOpenGL/QOpenGLShaderProgram>
#include <QtOpenGLWidgets/QOpenGLWidget>

#include <cmath>
#include <cstring>

#include "app/camera/qv_gl_quad.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/viewkit/resources/image_tool.h"

using platform::Rect;

namespace {

// The pixel buffer's bytes go up as they are (B, G, R, A) and are swizzled here.
constexpr char kFragment[] = R"(
uniform sampler2D tex;
uniform float bgra;
varying vec2 v;
void main() {
  vec4 c = texture2D(tex, v);
  gl_FragColor = vec4(mix(c.rgb, c.bgr, bgra), 1.0);
}
)";

// Main here means the thread the object lives in, compared with the one that is running.
bool onMain(const QObject* o) { return QThread::currentThread() == o->thread(); }

}  // namespace

// OpenGL names can be deleted only while their context is current, hence the makeCurrent around
// the two deletions. A texture slot that was never used holds 0, which glDeleteTextures ignores.
MyCameraGLView::~MyCameraGLView() {
  if (glWidget() != nullptr && openGLContext() != nullptr) {
    glWidget()->makeCurrent();
    openGLContext()->functions()->glDeleteTextures(3, textures_);
    delete program_;
    glWidget()->doneCurrent();
  }
}

void MyCameraGLView::initWithFrame(const Rect& frame) {
  OpenGLView::initWithFrame(frame);
  setWantsLayer(true);
  setAutoresizesSubviews(true);
}

// Runs clean at once on the main thread, otherwise queues it there. The callers' lambdas capture a
// bare this, so the QPointer is tested before clean runs: a view destroyed while the call waits is
// then not touched.
template <class Clean>
void MyCameraGLView::onMainThread(Clean clean) {
  if (onMain(this)) {
    clean();
    return;
  }
  QPointer<MyCameraGLView> self(this);
  QVDispatchThreadHelp::callInMainThread([self, clean] {
    if (self) clean();
  });
}

void MyCameraGLView::setEmptyImage(const platform::ImageRef& image) {
  if (!image) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // A zero size is enough to withdraw the picture, since choose() tests the sizes; the buffer
    // keeps its memory for the next image.
    emptyWidth_ = emptyHeight_ = 0;
  } else {
    const QImage pixels = QVImageTool::imageFromNSImage(image);
    // An image without pixels leaves the previous picture in place and asks for no redraw.
    if (pixels.isNull() || pixels.width() == 0 || pixels.height() == 0) return;
    const QByteArray bytes = QVImageTool::imageDataFromNSImage(image);
    if (bytes.isEmpty()) return;
    // Four bytes a pixel: 460 x 345 needs 634800. The cast comes first so that the product is
    // worked out in qsizetype and not in int. The buffer only grows here, so its size may exceed
    // the picture's; the stored width and height say how much of it counts.
    const qsizetype needed = qsizetype(pixels.width()) * pixels.height() * 4;
    if (emptyBuffer_.size() < needed) emptyBuffer_.resize(needed);
    std::memcpy(emptyBuffer_.data(), bytes.constData(), size_t(std::min(needed, bytes.size())));
    std::lock_guard<std::recursive_mutex> hold(lock_);
    emptyWidth_ = pixels.width();
    emptyHeight_ = pixels.height();
  }
  refreshPixelBuffer();
}

void MyCameraGLView::setFrameBuffer(const YWVideoFrameRGBPtr& frame) {
  if (!frame) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    lastRGBBuffer_.reset();
    frameWidth_ = frameHeight_ = 0;
  } else if (frame != lastRGBBuffer_) {
    // The frame is copied only when it is another object than the last one; setting the same one
    // again just redraws.
    const int w = int(frame->width), h = int(frame->height);
    if (w <= 0 || h <= 0) return;
    const qsizetype needed = qsizetype(w) * h * 4;
    if (lastBuffer_.size() < needed) lastBuffer_.resize(needed);
    // The smaller of the two sizes bounds the copy, so a frame with less data than its dimensions
    // call for is not read past its end.
    std::memcpy(lastBuffer_.data(), frame->data.constData(), size_t(std::min(needed, frame->data.size())));
    std::lock_guard<std::recursive_mutex> hold(lock_);
    lastRGBBuffer_ = frame;
    frameWidth_ = w;
    frameHeight_ = h;
  }
  refreshPixelBuffer();
}

void MyCameraGLView::setPixelBuffer(const platform::PixelBufferRef& buffer) {
  // The reference taken here lives across the hop to the main thread.
  if (onMain(this)) {
    realSetFrameBuffer(buffer);
    return;
  }
  QPointer<MyCameraGLView> self(this);
  QVDispatchThreadHelp::callInMainThread([self, buffer] {
    if (self) self->realSetFrameBuffer(buffer);
  });
}

// Buffers are compared by reference, not by content: new pixels written into the buffer already
// held bring no redraw, so a new picture has to come in another buffer. The lock is released
// before displayNow, which leads into drawing.
void MyCameraGLView::realSetFrameBuffer(const platform::PixelBufferRef& buffer) {
  {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (buffer == lastPixelBuffer_) return;  // the same buffer draws nothing again
    lastPixelBuffer_ = buffer;
  }
  displayNow();
}

// The sizes go to zero together with the bytes, under one lock, so that choose() cannot pick a
// size whose bytes are gone.
void MyCameraGLView::cleanEmptyBuffer() {
  onMainThread([this] {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    emptyWidth_ = emptyHeight_ = 0;
    emptyBuffer_.clear();
    requestDisplay();
  });
}

// With the frame dropped, the next draw falls through to the pixel buffer or the empty image.
void MyCameraGLView::cleanFrameBuffer() {
  onMainThread([this] {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    lastRGBBuffer_.reset();
    frameWidth_ = frameHeight_ = 0;
    lastBuffer_.clear();
    requestDisplay();
  });
}

void MyCameraGLView::cleanPixelBuffer() {
  onMainThread([this] {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    lastPixelBuffer_.reset();
    lastBuffer_.clear();
    requestDisplay();
  });
}

// Draws at once on the main thread; from another thread it queues a display request, which is
// dropped if the view has gone by then.
void MyCameraGLView::refreshPixelBuffer() {
  if (onMain(this)) {
    displayNow();
    return;
  }
  QPointer<MyCameraGLView> self(this);
  QVDispatchThreadHelp::callInMainThread([self] {
    if (self) self->requestDisplay();
  });
}

// The result borrows its bytes from the view's buffers and owns nothing, so it is good for one
// draw and must not be kept. A pixel buffer without a base address is passed over in favour of the
// empty image. Its row length is turned from bytes into pixels: 1472 bytes a row make 368 pixels,
// even if the picture is 352 wide.
MyCameraGLView::Chosen MyCameraGLView::choose() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  Chosen c;
  if (lastRGBBuffer_ && frameWidth_ > 0) {
    c = {Picture::kFrame, frameWidth_, frameHeight_, frameWidth_, reinterpret_cast<const uchar*>(lastBuffer_.constData()),
         false};
  } else if (lastPixelBuffer_ && lastPixelBuffer_->baseAddress() != nullptr) {
    const platform::PixelBufferRef& p = lastPixelBuffer_;
    c = {Picture::kPixel, p->width(), p->height(), p->bytesPerRow() / 4, p->baseAddress(), true};
  } else if (emptyWidth_ > 0 && emptyHeight_ > 0) {
    c = {Picture::kEmpty, emptyWidth_, emptyHeight_, emptyWidth_, reinterpret_cast<const uchar*>(emptyBuffer_.constData()),
         false};
  }
  return c;
}

void MyCameraGLView::prepareOpenGL() {
  openGLContext()->functions()->glClearColor(0, 0, 0, 1);
  program_ = QVMakeQuadProgram(kFragment);
}

void MyCameraGLView::drawRect(const Rect&) {
  if (isHidden() || superview() == nullptr) return;
  // The held buffer stays alive (and its pixels unchanged) for the whole draw.
  platform::PixelBufferRef held;
  {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    held = lastPixelBuffer_;
  }
  const Chosen c = choose();
  drawn_ = c.kind;
  const double W = bounds().size.width, H = bounds().size.height;
  double w = c.width, h = c.height;
  if (w <= 0 || h <= 0) {
    // With no picture the view's own size stands in, which avoids a division by zero below and
    // makes the picture rectangle cover about the whole view.
    w = std::round(W);
    h = std::round(H);
  }
  // The smaller ratio makes the whole picture fit. For 1280 x 720 in a 460 x 345 view the ratios
  // are 0.359 and 0.479; 0.359375 gives 460 x 258.75, placed at y 43.125, with equal black bars
  // above and below.
  const float f = float(std::min(W / w, H / h));
  picture_rect_ = Rect(W / 2 - w * f / 2, H / 2 - h * f / 2, w * f, h * f);
  if (usesOpenGL())
    drawGL(c, picture_rect_);
  else
    drawSoftware(c, picture_rect_);
}

void MyCameraGLView::drawGL(const Chosen& c, const Rect& r) {
  QOpenGLFunctions* gl = openGLContext()->functions();
  lockContext();
  gl->glClearColor(0, 0, 0, 1);
  // The clear paints the bars around the picture, and the whole view when there is no picture or
  // the program cannot be bound.
  gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (c.kind != Picture::kNone && program_ != nullptr && program_->bind()) {
    // Each kind of picture has its own texture, generated at its first use. The image is uploaded
    // anew in every draw, so a change of size needs no extra step.
    unsigned& texture = textures_[c.kind == Picture::kEmpty ? 0 : c.kind == Picture::kFrame ? 1 : 2];
    if (texture == 0) gl->glGenTextures(1, &texture);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Padded rows: the row length in pixels for this upload only.
    if (c.rowPixels != c.width) gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, c.rowPixels);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, c.width, c.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, c.bytes);
    // The row length is state of the context, not of the texture: left set, it would skew later
    // uploads of unpadded pictures.
    if (c.rowPixels != c.width) gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const double W = bounds().size.width, H = bounds().size.height;
    // View coordinates become device coordinates from -1 to 1. In the 460 x 345 example, y 43.125
    // gives -0.75 and the upper edge, 301.875, gives 0.75.
    const GLfloat x0 = GLfloat(r.origin.x / W * 2 - 1), x1 = GLfloat((r.origin.x + r.size.width) / W * 2 - 1);
    const GLfloat y0 = GLfloat(r.origin.y / H * 2 - 1), y1 = GLfloat((r.origin.y + r.size.height) / H * 2 - 1);
    program_->setUniformValue("tex", 0);
    program_->setUniformValue("bgra", c.bgra ? 1.0f : 0.0f);
    QVDrawTexturedQuad(gl, program_, x0, y0, x1, y1);
    program_->release();
    gl->glBindTexture(GL_TEXTURE_2D, 0);
  }
  flushBuffer();
  unlockContext();
}

void MyCameraGLView::drawSoftware(const Chosen& c, const Rect& r) {
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr) return;
  context->fillRect(bounds(), Qt::black);
  if (c.kind == Picture::kNone) return;
  // This QImage wraps the borrowed bytes, with the padded row length as its stride. The two
  // formats match the two byte orders, so no swizzling is needed here.
  const QImage picture(c.bytes, c.width, c.height, c.rowPixels * 4,
                       c.bgra ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGBA8888_Premultiplied);
  // The deep copy gives the drawing call an image that owns its pixels and no longer depends on
  // the borrowed memory.
  context->drawImage(picture.copy(), r);
}
