// corvane: own unit (its file-local names are also those of another unit in its library)
#include "app/camera/yw_show_video_view.h"

#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtGui/QOpenGLFunctions>
#include <QtOpenGL/QOpenGLShaderProgram>
#include <QtOpenGLWidgets/QOpenGLWidget>

#include "app/camera/colour/qv_yuyv_to_rgb32.h"
#include "app/camera/qv_gl_quad.h"
#include "app/camera/video_display_batch.h"
#include "app/camera/yw_video_render.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/util/qv_dispatch_thread_help.h"

namespace {

// Texel (Y0, Cb, Y1, Cr) per pair of pixels; luma by parity, bilinear between pixel centres,
// chroma of each neighbour's pair, BT.601 studio range.
constexpr char kFragment[] = R"(
uniform sampler2D tex;
uniform vec2 size;
varying vec2 v;
vec4 texel(float px, float row) {
  return texture2D(tex, vec2((floor(px / 2.0) + 0.5) / (size.x / 2.0), (row + 0.5) / size.y));
}
vec3 ycc(float px, float row) {
  px = clamp(px, 0.0, size.x - 1.0);
  row = clamp(row, 0.0, size.y - 1.0);
  vec4 t = texel(px, row);
  return vec3(mod(px, 2.0) < 0.5 ? t.r : t.b, t.g, t.a);
}
void main() {
  vec2 p = v * size - 0.5;
  vec2 i = floor(p);
  vec2 f = p - i;
  vec3 c = mix(mix(ycc(i.x, i.y), ycc(i.x + 1.0, i.y), f.x), mix(ycc(i.x, i.y + 1.0), ycc(i.x + 1.0, i.y + 1.0), f.x), f.y);
  float y = 1.164 * (c.x - 16.0 / 255.0);
  float cb = c.y - 128.0 / 255.0;
  float cr = c.z - 128.0 / 255.0;
  gl_FragColor = vec4(clamp(vec3(y + 1.596 * cr, y - 0.391 * cb - 0.813 * cr, y + 2.018 * cb), 0.0, 1.0), 1.0);
}
)";

quint64 g_frames_drawn = 0;  // main thread only

}  // namespace

YWShowVideoView::YWShowVideoView() = default;

quint64 YWShowVideoView::framesDrawn() { return g_frames_drawn; }

const char* YWShowVideoView::fragmentShader() { return kFragment; }

YWShowVideoView::~YWShowVideoView() {
  stopShowingUser();
  if (QOpenGLContext* context = openGLContext(); context != nullptr && glWidget() != nullptr) {
    glWidget()->makeCurrent();
    if (videoTexture != 0) context->functions()->glDeleteTextures(1, &videoTexture);
    delete program_;
    glWidget()->doneCurrent();
  }
}

void YWShowVideoView::initWithFrame(const platform::Rect& frame) {
  OpenGLView::initWithFrame(frame);
  setWantsLayer(true);
  layer()->setBackgroundColor(Qt::black);
  setAutoresizesSubviews(true);
  // Sixteen tiles redrawn in software OpenGL compose their whole window each time; drawn in the
  // raster backing store, a new frame costs its tile's rectangle only.
  setRasterOnSoftwareRenderer(true);
  // In software the layer's black fills the whole view before the picture: nothing beneath it
  // needs painting again for a new frame.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void YWShowVideoView::setPixelBuffer(const YWVideoFramePtr& frame) {
  if (!frame) {
    cleanPixelBuffer();
    return;
  }
  const int w = int(frame->width), h = int(frame->height);
  if (!frame->scaledRGB.isNull()) {
    const int sw = frame->scaledWidth, sh = frame->scaledHeight;
    // The texture takes packed bytes only; the next frames come packed once this view has
    // published no size (at its next draw).
    if (usesOpenGL() || w <= 0 || h <= 0 || sw <= 0 || sh <= 0 || frame->scaledRGB.size() < qsizetype(sw) * sh * 4)
      return;
    takeUser(frame->userID, true);
    take(QByteArray(), platform::Rect(0, 0, frame->width, frame->height), frame->scaledRGB, QSize(sw, sh));
    return;
  }
  // The packed layout needs pairs of pixels.
  if (w <= 0 || h <= 0 || w % 2 != 0 || frame->yuvData.size() < qsizetype(w) * h * 2) return;
  takeUser(frame->userID, false);
  take(frame->yuvData, platform::Rect(0, 0, frame->width, frame->height));
}

void YWShowVideoView::setTakesPrescaledFrames(bool takes) {
  takesPrescaled_ = takes;
  if (!takes) stopShowingUser();
}

void YWShowVideoView::takeUser(int64_t userID, bool prescaled) {
  if (!takesPrescaled_ || userID == 0) return;
  if (userID != shownUser_) {
    stopShowingUser();
    shownUser_ = userID;
  } else if (!prescaled && !published_.isEmpty()) {
    // Packed although a size was published: one frame on its way before it, or the renderer
    // forgot the size (the picture went elsewhere); the next draw publishes it again.
    publishedOnce_ = false;
  }
}

void YWShowVideoView::publish(QSize size) {
  if (shownUser_ == 0 || (publishedOnce_ && size == published_)) return;
  published_ = size;
  publishedOnce_ = true;
  YWVideoRender::sharedInstance()->showsUser(shownUser_, this, size.width(), size.height());
}

void YWShowVideoView::stopShowingUser() {
  if (shownUser_ != 0) YWVideoRender::sharedInstance()->stopsShowingUser(shownUser_, this);
  shownUser_ = 0;
  published_ = QSize();
  publishedOnce_ = false;
}

void YWShowVideoView::updateView(const void* data, int len, const platform::Rect& rect) {
  const int w = int(rect.size.width), h = int(rect.size.height);
  if (data == nullptr || w <= 0 || h <= 0 || w % 2 != 0 || len < w * h * 2) return;
  take(QByteArray(static_cast<const char*>(data), len), rect);
}

void YWShowVideoView::take(QByteArray bytes, const platform::Rect& rect, QByteArray scaled, QSize scaledSize) {
  // A new size, or a first picture; a switch between packed and prescaled frames of one size is
  // neither.
  const bool packedResized = !bytes.isNull() && !videoData.isNull() && bytes.size() != videoData.size();
  if (!holdsPicture() || rect.size != videoRect.size || packedResized) {
    needReset = true;
    videoRect = rect;
  }
  videoData = std::move(bytes);
  scaledData_ = std::move(scaled);
  scaledSize_ = scaledSize;
  ++frames_;
  // Frames are routed on the main thread: redisplay is asked in the same pass, so the window's
  // batch turn that delivered the frame draws it.
  if (QThread::currentThread() == thread()) {
    updateVideoView();
    return;
  }
  QPointer<YWShowVideoView> self(this);
  QVDispatchThreadHelp::callInMainThread([self] {
    if (self) self->updateVideoView();
  });
}

void YWShowVideoView::cleanPixelBuffer() {
  if (QThread::currentThread() == thread()) {
    freeBuffer();
    return;
  }
  QPointer<YWShowVideoView> self(this);
  QVDispatchThreadHelp::callInMainThread([self] {
    if (self) self->freeBuffer();
  });
}

void YWShowVideoView::freeBuffer() {
  videoData = QByteArray();
  scaledData_ = QByteArray();
  videoRect = platform::Rect();
  picture_ = QImage();
  stopShowingUser();
}

void YWShowVideoView::updateVideoView() {
  if (!showOpenGLView()) return;
  if (isHidden()) setHidden(false);
  QVVideoDisplayBatch::request(this);
}

void YWShowVideoView::prepareOpenGL() {
  // Also called again for a new context, when the view moves into another window: the texture and
  // the program of the old one are gone with it, so both are made again. The old texture's name
  // means nothing here (or another object of this context), so it is forgotten, not deleted.
  QOpenGLFunctions* gl = openGLContext()->functions();
  gl->glClearColor(0, 0, 0, 1);
  delete program_;
  program_ = QVMakeQuadProgram(kFragment);
  videoTexture = 0;
  needReset = true;
}

void YWShowVideoView::drawRect(const platform::Rect& /*dirty*/) {
  if (!holdsPicture()) return;  // nothing, not even the background
  if (usesOpenGL())
    drawGL();
  else
    drawSoftware();
}

void YWShowVideoView::drawGL() {
  QOpenGLFunctions* gl = openGLContext()->functions();
  lockContext();
  gl->glClearColor(0, 0, 0, 1);
  gl->glClear(GL_COLOR_BUFFER_BIT);
  publish(QSize());  // the texture needs the packed bytes
  if (videoData.isNull()) {  // a prescaled picture taken before this view had OpenGL
    flushBuffer();
    unlockContext();
    return;
  }
  const int w = int(videoRect.size.width), h = int(videoRect.size.height);
  if (needReset) {
    needReset = false;
    ++textureResets;
    windowRect = frame();
    if (videoTexture != 0) gl->glDeleteTextures(1, &videoTexture);
    gl->glGenTextures(1, &videoTexture);
    gl->glBindTexture(GL_TEXTURE_2D, videoTexture);
    // The shader filters itself: the texels are pairs of pixels.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w / 2, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, videoData.constData());
    uploaded_ = frames_;
    ++g_frames_drawn;
  }
  gl->glBindTexture(GL_TEXTURE_2D, videoTexture);
  // The storage is made once per size; a draw without a new frame (an expose, a move) uploads
  // nothing.
  if (uploaded_ != frames_) {
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w / 2, h, GL_RGBA, GL_UNSIGNED_BYTE, videoData.constData());
    uploaded_ = frames_;
    ++uploads;
    ++g_frames_drawn;
  }
  if (program_ != nullptr && program_->bind()) {
    program_->setUniformValue("tex", 0);
    program_->setUniformValue("size", GLfloat(w), GLfloat(h));
    // Stretched over the whole drawable, the first row at the top.
    QVDrawTexturedQuad(gl, program_, -1, -1, 1, 1);
    program_->release();
  }
  gl->glBindTexture(GL_TEXTURE_2D, 0);
  flushBuffer();
  unlockContext();
}

void YWShowVideoView::drawSoftware() {
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr) return;
  const int w = int(videoRect.size.width), h = int(videoRect.size.height);
  if (needReset) {
    needReset = false;
    ++textureResets;
    windowRect = frame();
  }
  // Converted once per frame at the size the view covers on screen: an expose or an overlapping
  // sibling's redraw copies it again as is, and the copy is 32-bit xRGB, the backing store's own
  // format, unscaled.
  QPainter& painter = context->painter();
  const qreal ratio = painter.device()->devicePixelRatioF();
  const QSize target(qRound(width() * ratio), qRound(height() * ratio));
  if (target.isEmpty()) return;
  painter.save();
  // The view's whole widget, first row at the top, in the widget's own pixels.
  painter.resetTransform();
  publish(target);
  if (!scaledData_.isNull()) {
    // Converted and scaled on the decode thread: drawn from the frame's own bytes.
    QImage held(reinterpret_cast<const uchar*>(scaledData_.constData()), scaledSize_.width(), scaledSize_.height(),
                qsizetype(scaledSize_.width()) * 4, QImage::Format_RGB32);
    if (scaledSize_ == target) {
      if (converted_ != frames_) {
        converted_ = frames_;
        ++g_frames_drawn;
      }
      held.setDevicePixelRatio(ratio);
      painter.drawImage(QPointF(0, 0), held);
      painter.restore();
      return;
    }
    // Scaled for the size the view had when it was decoded: picked once more for this one, so a
    // layout change shows the new frame at once; the next frames come at the published size.
    if (converted_ != frames_ || picture_.size() != target) {
      picture_ = held.scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation);
      converted_ = frames_;
      ++g_frames_drawn;
    }
  } else if (converted_ != frames_ || picture_.size() != target) {
    if (picture_.size() != target) picture_ = QImage(target, QImage::Format_RGB32);
    if (QVYUYVToRGB32Scaled(reinterpret_cast<const uint8_t*>(videoData.constData()), w, h,
                            reinterpret_cast<uint32_t*>(picture_.bits()), int(picture_.bytesPerLine() / 4),
                            target.width(), target.height()) != 0) {
      picture_ = QImage();
      // The view is opaque: the black the layer would have filled.
      painter.fillRect(rect(), Qt::black);
      painter.restore();
      return;
    }
    converted_ = frames_;
    ++g_frames_drawn;
  }
  picture_.setDevicePixelRatio(ratio);
  painter.drawImage(QPointF(0, 0), picture_);
  painter.restore();
}

// ---- QVShowVideoView ------------------------------------------------------------------------

void QVShowVideoView::initWithFrame(const platform::Rect& frame) {
  platform::View::initWithFrame(frame);
  setWantsLayer(true);
  installVideoOpenGLView();
  setScaleSubviews(2.0);
}

void QVShowVideoView::installVideoOpenGLView() {
  openGLView_ = platform::make<YWShowVideoView>(platform::Rect(0, 0, bounds().size.width, bounds().size.height), this);
  openGLView_->setAutoresizingMask(63);
  openGLView_->layer()->setZPosition(0);
  openGLView_->layer()->setBackgroundColor(Qt::black);
}

void QVShowVideoView::setScaleSubviews(double scale) {
  scale_ = scale;
  layer()->setSublayerTransform(1.0 / scale, 1.0 / scale);
  changeDocScale(bounds());
}

void QVShowVideoView::changeDocScale(const platform::Rect& r) {
  if (openGLView_ != nullptr)
    openGLView_->setFrame(platform::Rect(0, 0, r.size.width * scale_, r.size.height * scale_));
}

void QVShowVideoView::setFrame(const platform::Rect& frame) {
  platform::View::setFrame(frame);
  changeDocScale(bounds());
}

void QVShowVideoView::setHidden(bool hidden) {
  platform::View::setHidden(hidden);
  if (openGLView_ != nullptr) openGLView_->setHidden(hidden);
}

#define QV_FORWARD(call) \
  if (openGLView_ != nullptr) openGLView_->call
void QVShowVideoView::setPixelBuffer(const YWVideoFramePtr& frame) { QV_FORWARD(setPixelBuffer(frame)); }
void QVShowVideoView::cleanPixelBuffer() { QV_FORWARD(cleanPixelBuffer()); }
void QVShowVideoView::updateView(const void* data, int len, const platform::Rect& rect) {
  QV_FORWARD(updateView(data, len, rect));
}
void QVShowVideoView::freeBuffer() { QV_FORWARD(freeBuffer()); }
void QVShowVideoView::setEmptyImage(const platform::ImageRef& image) { QV_FORWARD(setEmptyImage(image)); }
void QVShowVideoView::cleanEmptyBuffer() { QV_FORWARD(cleanEmptyBuffer()); }
void QVShowVideoView::setFrameBuffer(const YWVideoFrameRGBPtr& frame) { QV_FORWARD(setFrameBuffer(frame)); }
void QVShowVideoView::cleanFrameBuffer() { QV_FORWARD(cleanFrameBuffer()); }
void QVShowVideoView::setTakesPrescaledFrames(bool takes) { QV_FORWARD(setTakesPrescaledFrames(takes)); }
#undef QV_FORWARD
