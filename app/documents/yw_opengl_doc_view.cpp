#include "app/documents/yw_opengl_doc_view.h"

#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFunctions>
#include <QtOpenGL/QOpenGLTextureBlitter>
#include <QtOpenGLWidgets/QOpenGLWidget>

#include "app/platform/appkit/screen.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/screen_additions.h"

namespace {

std::function<bool()>& forbidHook() {
  static std::function<bool()> hook;
  return hook;
}

constexpr int kMaxTextureSide = 8192;

}  // namespace

void YWOpenGLDocView::setForbidRenderHook(std::function<bool()> takeFlag) { forbidHook() = std::move(takeFlag); }

YWOpenGLDocView::YWOpenGLDocView() = default;

YWOpenGLDocView::~YWOpenGLDocView() {
  OnKillTimer();
  // GL objects go with their context current.
  if (glWidget() != nullptr && openGLContext() != nullptr) {
    glWidget()->makeCurrent();
    if (texture_ != 0) openGLContext()->functions()->glDeleteTextures(1, &texture_);
    blitter_.reset();
    glWidget()->doneCurrent();
  }
}

void YWOpenGLDocView::initWithFrame(const platform::Rect& frame) {
  platform::OpenGLView::initWithFrame(frame);
  // A page drawn by a CPU's OpenGL would turn its whole window to OpenGL composition, paid pixel
  // by pixel at every redisplay of anything in it; in the raster backing store a draw costs the
  // page's rectangle only.
  setRasterOnSoftwareRenderer(true);
  fFrame = platform::Rect(0, 0, frame.size.width, frame.size.height);
  SwfPlayerManager::shareSwfPlayerManager()->setSwfPlayerSink(this);
}

void YWOpenGLDocView::setFrame(const platform::Rect& frame) {
  platform::OpenGLView::setFrame(frame);
  fFrame = platform::Rect(0, 0, frame.size.width, frame.size.height);
}

void YWOpenGLDocView::changeDocScale(const platform::Rect& r) {
  const std::optional<platform::Screen> screen = platform::Screen::mainScreen();
  const double factor = screen && NSScreenAdditions::isRetinaDisplayOfScreen(&*screen) == 1 ? 2.0 : 1.0;
  // Bounded by the largest texture side.
  const double w = std::min(r.size.width * factor, double{kMaxTextureSide});
  const double h = std::min(r.size.height * factor, double{kMaxTextureSide});
  SwfPlayerManager::shareSwfPlayerManager()->SetViewPort(0, 0, static_cast<float>(w), static_cast<float>(h));
  NeedDraw();
}

bool YWOpenGLDocView::openSwfFile(const YWDocPagePtr& page, int step) {
  SwfPlayerManager* player = SwfPlayerManager::shareSwfPlayerManager();
  bool opened = false;
  if (page) {
    // Every page re-measures its cache files, page 0 (a whiteboard's) included.
    page->resetPageDataWhenShowOrHide(true);
    page->resetAniCfgDataWhenShowOrHide(true);
    const QByteArray data = page->pageDataToShow();
    const QByteArray config = page->aniCfgToShow();
    if (!data.isEmpty()) {
      opened = player->OpenFile(data.constData(), static_cast<int>(data.size()), config.constData(),
                                static_cast<int>(config.size()), static_cast<int>(page->pageID));
    }
  }
  if (!opened) player->CloseFile();
  setHidden(false);
  if (step != 0) player->GotoAnimation(step, false);
  return opened;
}

bool YWOpenGLDocView::reOpenFile() {
  SwfPlayerManager* player = SwfPlayerManager::shareSwfPlayerManager();
  return player->isFileOpened() && player->ReOpenFile();
}

void YWOpenGLDocView::closeFile() {
  SwfPlayerManager* player = SwfPlayerManager::shareSwfPlayerManager();
  if (player->isFileOpened()) player->CloseFile();
}

int YWOpenGLDocView::getCurrentDocAnnoStepCount() { return SwfPlayerManager::shareSwfPlayerManager()->GetFrameCount(); }
void YWOpenGLDocView::changeDocAnimation(int step) { SwfPlayerManager::shareSwfPlayerManager()->GotoAnimation(step, true); }
void YWOpenGLDocView::callTimer() { SwfPlayerManager::shareSwfPlayerManager()->callOnTimer(); }

void YWOpenGLDocView::OnBeginDraw() { platform::log(QStringLiteral("OnBeginDraw")); }
void YWOpenGLDocView::OnEndDraw() { platform::log(QStringLiteral("OnEndDraw")); }

void YWOpenGLDocView::OnSetTimer() {
  OnKillTimer();
  timer_ = platform::Timer::timer(0.1, true, [this](platform::Timer&) { callTimer(); });
  platform::RunLoop* loop = platform::RunLoop::current();
  loop->addTimer(timer_, QString::fromLatin1(platform::kDefaultRunLoopMode));
  loop->addTimer(timer_, QString::fromLatin1(platform::kRunLoopCommonModes));
  loop->addTimer(timer_, QString::fromLatin1(platform::kModalPanelRunLoopMode));
}

void YWOpenGLDocView::OnKillTimer() {
  if (!timer_) return;
  timer_->invalidate();
  timer_.reset();
}

void YWOpenGLDocView::OnOpenComplete(int pageId) {
  openedPage_ = pageId;
  if (docOpenFinishCallBack) docOpenFinishCallBack(pageId);
}

void YWOpenGLDocView::prepareOpenGL() {
  // Also called again for a new context, when the view goes into another window (or its window
  // is made anew): the old context's texture went with it, so its name is forgotten, not deleted,
  // and the page is uploaded again.
  texture_ = 0;
  textureKey_ = -1;
  blitter_ = std::make_unique<QOpenGLTextureBlitter>();
  if (!blitter_->create()) blitter_.reset();
}

void YWOpenGLDocView::drawRect(const platform::Rect&) {
  if (forbidHook() && forbidHook()()) {
    ++skipped_;
    QVDispatchThreadHelp::callInMainThread([self = QPointer<YWOpenGLDocView>(this)] {
      if (self) self->requestDisplay();
    });
    return;
  }
  SwfPlayerManager* player = SwfPlayerManager::shareSwfPlayerManager();
  player->SetBkColor(255, 255, 255);
  player->Draw();
  if (usesOpenGL()) {
    drawGL();
  } else {
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (context == nullptr) return;
    context->fillRect(bounds(), Qt::white);
    const QImage& raster = shownRaster(player->drawnImage());
    if (!raster.isNull()) {
      context->painter().save();
      context->painter().setRenderHint(QPainter::SmoothPixmapTransform);
      context->drawImage(raster, bounds());
      context->painter().restore();
    }
  }
  // The time a newly opened page first reaches the screen, for the opening's measurement.
  if (openedPage_ >= 0) {
    platform::log(QStringLiteral("page %1 drawn at %2 ms").arg(openedPage_).arg(platform::Clock::wallUs() / 1000));
    openedPage_ = -1;
  }
}

const QImage& YWOpenGLDocView::shownRaster(const QImage& raster) {
  // The texture's levels are halvings of the raster, and its filter reads the one of the shown
  // size: the same halvings here draw the same pixels in software. Made again only for another
  // raster or size, as a draw comes with every change of anything over the page.
  const QSize shown = (QSizeF(bounds().size.width, bounds().size.height) * devicePixelRatioF()).toSize();
  if (raster.isNull() || shown.isEmpty()) return raster;
  if (shownKey_ == raster.cacheKey() && shownSize_ == shown) return shown_;
  QImage level = raster;
  while (level.width() / 2 >= shown.width() && level.height() / 2 >= shown.height()) {
    level = level.scaled(level.width() / 2, level.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  shown_ = level;
  shownKey_ = raster.cacheKey();
  shownSize_ = shown;
  return shown_;
}

void YWOpenGLDocView::drawGL() {
  QOpenGLFunctions* gl = openGLContext()->functions();
  gl->glClearColor(1, 1, 1, 1);
  gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  drawRaster(SwfPlayerManager::shareSwfPlayerManager()->drawnImage());
}

void YWOpenGLDocView::drawAhead() {
  // A picture of uneven sides, as pages have, through the same texture state and blending: the
  // driver compiles its programs for that state at the first draw that uses it.
  QImage sample(6, 5, QImage::Format_RGBA8888);
  sample.fill(Qt::white);
  QOpenGLFunctions* gl = openGLContext()->functions();
  gl->glClearColor(1, 1, 1, 1);
  gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  drawRaster(sample);
}

void YWOpenGLDocView::drawRaster(const QImage& raster) {
  QOpenGLFunctions* gl = openGLContext()->functions();
  if (raster.isNull() || !blitter_) return;
  if (texture_ == 0) gl->glGenTextures(1, &texture_);
  gl->glBindTexture(GL_TEXTURE_2D, texture_);
  if (textureKey_ != raster.cacheKey()) {
    // The mipmap levels are made here rather than by the driver: software drivers' mipmap
    // generation keeps state past the context's end.
    QImage level = raster.convertToFormat(QImage::Format_RGBA8888);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (int i = 0;; ++i) {
      gl->glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA, level.width(), level.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                       level.constBits());
      if (level.width() == 1 && level.height() == 1) break;
      level = level.scaled(std::max(1, level.width() / 2), std::max(1, level.height() / 2), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
    }
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    textureKey_ = raster.cacheKey();
  }
  gl->glEnable(GL_BLEND);
  gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  blitter_->bind();
  blitter_->blit(texture_, QMatrix4x4(), QOpenGLTextureBlitter::OriginTopLeft);
  blitter_->release();
}
