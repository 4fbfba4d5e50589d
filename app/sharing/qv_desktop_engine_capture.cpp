// The frame captures of QVDesktopEngine: the window server's picture on the main thread, the
// thumbnail, the frame and the preview on the worker.
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/platform/windowserver/bgr_rows.h"
#include "app/sharing/qv_desktop_engine.h"
#include "app/sharing/qv_screen_window_infos.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/screen_additions.h"

using platform::Rect;
using platform::Size;

namespace {

constexpr float kMaxWidth = 3840, kMaxHeight = 2160;
// The plain plate that stands where nothing of what is shared may show: the program's own windows.
const QColor kPlate(0x3A, 0x43, 0x52);

bool isRetina(const std::optional<platform::Screen>& screen) {
  return screen && NSScreenAdditions::isRetinaDisplayOfScreen(&*screen) == 1;
}

// min(fit of (w, h) into 3840 x 2160, 1), single precision.
float limitScale(float w, float h) {
  return std::min(QVScaleUtility::NSScaleOfSize(Size(w, h), Size(kMaxWidth, kMaxHeight)), 1.0f);
}

// Makes the buffer at least `length` bytes and its own. One that a pull still holds is left to
// the pull and replaced by new memory, not copied first: the caller writes every byte it reads.
void ownBuffer(QByteArray* buffer, qsizetype length) {
  if (!buffer->isDetached()) *buffer = QByteArray(std::max(length, buffer->size()), Qt::Uninitialized);
  else if (buffer->size() < length) buffer->resize(length);
}

}  // namespace

// ---- The frame --------------------------------------------------------------------------------

QSize QVDesktopEngine::writeFrame(const QImage& picture, QByteArray* frame) {
  const int w = picture.width(), h = picture.height();
  const int fw = frameSide(w), fh = frameSide(h);
  if (fw == 0 || fh == 0) return QSize(0, 0);
  const qsizetype length = static_cast<qsizetype>((w + 15) / 16 * 16) * 3 * ((h + 15) / 16 * 16);
  ownBuffer(frame, length);
  // The window server's 32-bit pixels are read as they are, in one pass; any other picture is
  // made 32-bit by Qt first.
  const QImage pixels = platform::bgrRowsRead(picture.format()) ? picture : picture.convertToFormat(QImage::Format_RGB32);
  uchar* out = reinterpret_cast<uchar*>(frame->data());
  const int copied = std::min(w, fw);
  for (int i = 0; i < fh; ++i) {
    uchar* row = out + static_cast<qsizetype>(fw) * 3 * i;
    if (i >= h) {
      memset(row, 0xFF, static_cast<size_t>(fw) * 3);
      continue;
    }
    // Frame row i is picture row h - 1 - i: the bottom row comes first.
    platform::bgrRowOfPixels(pixels.constScanLine(h - 1 - i), copied, pixels.format(), row);
    if (fw > w) memset(row + static_cast<qsizetype>(copied) * 3, 0xFF, static_cast<size_t>(fw - w) * 3);
  }
  return QSize(fw, fh);
}

void QVDesktopEngine::swapInFrame(QByteArray* back, QSize size) {
  std::lock_guard<std::recursive_mutex> hold(lock());
  cacheSize = Size(size.width(), size.height());
  // The old front becomes the next back buffer, so both keep their memory.
  cacheBuffer.swap(*back);
}

platform::ImageRef QVDesktopEngine::thumbnailImageWithCGImageRef(const QImage& image, const Size& maxSize,
                                                                 const QImage& cursor, const QRectF& cursorRect) {
  if (image.isNull()) return nullptr;
  const float s = std::min(QVScaleUtility::NSScaleOfSize(Size(image.width(), image.height()), maxSize), 1.0f);
  const int w = static_cast<int>(std::floor(static_cast<float>(image.width()) * s));
  const int h = static_cast<int>(std::floor(static_cast<float>(image.height()) * s));
  if (w <= 0 || h <= 0) return nullptr;
  QImage thumb;
  if (w == image.width() && h == image.height()) {
    thumb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  } else {
    thumb = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    thumb.fill(Qt::transparent);
    QPainter p(&thumb);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, w, h), image);
  }
  if (!cursor.isNull() && !cursorRect.isEmpty()) {
    QPainter p(&thumb);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(cursorRect, cursor);  // clipped to the picture
  }
  return platform::Image::imageWithCGImage(thumb, QSizeF(w, h));
}

// ---- Screen path ------------------------------------------------------------------------------

void QVDesktopEngine::cachedDesktopImageFromScreen2(const std::optional<platform::Screen>& given, const Rect& rect) {
  const QList<platform::Screen> screens = platform::Screen::screens();
  const std::optional<platform::Screen> screen = given ? given : platform::Screen::mainScreen();
  if (screens.isEmpty() || !screen) return captureDone();
  const Rect area = rect == Rect() ? flippedScreenBoundsToBounds(screen->frame()) : rect;
  const QRect pixels = pixelsOfGlobalRect(area);
  // The main thread only waits for the server: the picture stays in the server's memory, and
  // the worker finishes it.
  platform::ScreenCapture capture =
      platform::WindowServer::shared().captureScreenAndCursor(pixels, links().ownWindows());
  if (capture.picture.image.isNull()) return captureDone();
  const bool retina = isRetina(screen);
  QPointer<QVDesktopEngine> self(this);
  worker_->async([self, capture = std::move(capture), retina, pixels]() mutable {
    if (self.isNull()) return;
    self->screenWorkerStep(std::move(capture.picture).finished(), retina, pixels, std::move(capture.cursor),
                           capture.ownWindows);
    self->captureDone();
  });
}

void QVDesktopEngine::coverOwnWindows(QImage* picture, const QList<QRect>& own) {
  if (own.isEmpty() || picture->isNull()) return;
  QPainter painter(picture);
  for (const QRect& place : own) painter.fillRect(place, kPlate);
}

QImage QVDesktopEngine::offScreenNotice(const QSize& size) {
  if (offScreenNotice_.size() == size) return offScreenNotice_;
  QImage notice(size, QImage::Format_RGB32);
  notice.fill(kPlate);
  QPainter painter(&notice);
  QFont font = painter.font();
  font.setPixelSize(std::max(12, std::min(size.width() / 18, size.height() / 7)));
  painter.setFont(font);
  painter.setPen(QColor(238, 238, 238));
  painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter | Qt::TextWordWrap,
                   QString::fromUtf8(kOffScreenNotice));
  painter.end();
  offScreenNotice_ = notice;
  return notice;
}

void QVDesktopEngine::screenWorkerStep(QImage picture, bool retina, QRect pixels,
                                       std::optional<platform::CursorImage> cursor, const QList<QRect>& own) {
  coverOwnWindows(&picture, own);
  const int w = picture.width(), h = picture.height();
  const float w0 = retina ? std::floor(w * 0.5f) : static_cast<float>(w);
  const float h0 = retina ? std::floor(h * 0.5f) : static_cast<float>(h);
  const float s = limitScale(w0, h0);
  // Picture points per pixel, then the scale to the thumbnail.
  const float perPixel = (retina ? 0.5f : 1.0f) * s;
  QImage cursorImage;
  QRectF cursorRect;
  if (cursor && !cursor->image.isNull()) {
    // Placed by its hot spot, so the arrow's tip is on the mouse; only inside the region.
    const QPointF mouse = QPointF(cursor->location - pixels.topLeft()) * perPixel;
    const QPointF hot = QPointF(cursor->hotSpot) * perPixel;
    const double cw = std::floor(cursor->image.width() * perPixel), ch = std::floor(cursor->image.height() * perPixel);
    cursorImage = cursor->image;
    cursorRect = QRectF(std::floor(mouse.x() - hot.x()), std::floor(mouse.y() - hot.y()), cw, ch);
    if (!pixels.contains(cursor->location)) cursorImage = QImage();
  }
  const Size maxSize(std::floor(w0 * s), std::floor(h0 * s));
  const platform::ImageRef thumb = thumbnailImageWithCGImageRef(picture, maxSize, cursorImage, cursorRect);
  setPreviewImage(thumb);
  if (thumb) {
    const int64_t mode = myModeState.load();
    if ((mode == kScreen || mode == kScreenRegion) && isBegin()) {
      const QImage pixelsOfThumb = thumb->CGImageForProposedRect(nullptr);
      const QSize size = writeFrame(pixelsOfThumb, &backBuffer_);
      // Only while still begun: a capture finishing after the end writes nothing.
      if (isBegin()) swapInFrame(&backBuffer_, size);
    }
  }
  callPreview(thumb);
}

// ---- Window path ------------------------------------------------------------------------------

void QVDesktopEngine::cacheDesktopImageFromWindow1(uint32_t windowNumber, const Rect&) {
  if (windowNumber == 0) return captureDone();
  const Rect rect = QVScreenWindowInfos::screenRectWithWindowNumber(windowNumber);
  if (rect == Rect()) {
    // Gone: once per pull until the share ends; the buffer keeps the last frame.
    QVariantMap info;
    info.insert(QStringLiteral("windowID"), QString::number(windowNumber));
    QVDispatchThreadHelp::callInMainThread([info] {
      QVDispatchThreadHelp::sharedInstance()->postNotificationName(
          QString::fromLatin1(QVDesktopEngine_cacheWindowFaileByWindowClosed_), info, {});
    });
    return captureDone();
  }
  QPointer<QVDesktopEngine> self(this);
  if (!hasWindowNumber(static_cast<int32_t>(windowNumber))) {
    // Known but not on screen (minimised, hidden, on another desktop): there is no picture of
    // it, and the viewers and the preview are told so rather than shown a blank.
    QImage notice = offScreenNotice(pixelsOfGlobalRect(rect).size());
    worker_->async([self, notice = std::move(notice)]() mutable {
      if (self.isNull()) return;
      self->windowWorkerStep(std::move(notice));
      self->captureDone();
    });
    return;
  }
  platform::RawPicture picture = platform::WindowServer::shared().captureWindowRaw(windowNumber);
  if (picture.image.isNull()) return captureDone();
  worker_->async([self, picture = std::move(picture)]() mutable {
    if (self.isNull()) return;
    self->windowWorkerStep(std::move(picture).finished());
    self->captureDone();
  });
}

void QVDesktopEngine::windowWorkerStep(QImage picture) {
  const platform::ImageRef preview =
      picture.isNull() ? nullptr : platform::Image::imageWithCGImage(picture, QSizeF(picture.width(), picture.height()));
  setPreviewImage(preview);
  if (myModeState.load() == kWindow && isBegin()) {
    const QSize size = writeFrame(picture, &backBuffer_);
    if (isBegin()) swapInFrame(&backBuffer_, size);
  }
  callPreview(preview);
}

bool QVDesktopEngine::hasWindowNumber(int32_t windowNumber) {
  const std::optional<QList<platform::WindowInfo>> list = platform::WindowServer::shared().windowList();
  if (!list) return true;
  for (const platform::WindowInfo& info : *list) {
    if (info.level == platform::kDesktopWindowLevel) continue;
    if (static_cast<int32_t>(info.number) == windowNumber && !info.bounds.isEmpty()) return true;
  }
  return false;
}

// ---- Synchronous forms ------------------------------------------------------------------------

QByteArray QVDesktopEngine::syncFrame(const QImage& picture, bool retina) {
  const float w0 = retina ? std::floor(picture.width() * 0.5f) : static_cast<float>(picture.width());
  const float h0 = retina ? std::floor(picture.height() * 0.5f) : static_cast<float>(picture.height());
  const QImage scaled = createScaleImageRefWithCGImage(picture, (retina ? 0.5 : 1.0) * limitScale(w0, h0));
  if (scaled.isNull()) return {};
  {
    std::lock_guard<std::mutex> hold(delegateLock_);
    if (previewDelegate_ != nullptr) previewDelegate_->previewOutputDidOutputSampleBuffer(this, scaled);
  }
  // The exact size: no multiple of 16, no padding.
  QByteArray frame(static_cast<qsizetype>(scaled.width()) * scaled.height() * 3, Qt::Uninitialized);
  if (YWImageHelper::convertImageToBitmapRGB(scaled, reinterpret_cast<unsigned char*>(frame.data()),
                                             static_cast<size_t>(frame.size())) == nullptr)
    return {};
  std::lock_guard<std::recursive_mutex> hold(lock());
  cacheSize = Size(scaled.width(), scaled.height());
  return frame;
}

QByteArray QVDesktopEngine::captureDesktopImageFromScreen(const std::optional<platform::Screen>& given, const Rect& rect) {
  const std::optional<platform::Screen> screen = given ? given : platform::Screen::mainScreen();
  if (!screen) return {};
  const Rect area = rect == Rect() ? flippedScreenBoundsToBounds(screen->frame()) : rect;
  const QRect pixels = pixelsOfGlobalRect(area);
  platform::ScreenCapture capture =
      platform::WindowServer::shared().captureScreenAndCursor(pixels, links().ownWindows());
  QImage picture = std::move(capture.picture).finished();
  if (picture.isNull()) return {};
  coverOwnWindows(&picture, capture.ownWindows);
  if (const std::optional<platform::CursorImage>& cursor = capture.cursor) {
    QPainter p(&picture);
    p.drawImage(cursor->location - cursor->hotSpot - pixels.topLeft(), cursor->image);
  }
  return syncFrame(picture, isRetina(screen));
}

QByteArray QVDesktopEngine::captureDesktopImageFromWindow(uint32_t windowNumber) {
  if (windowNumber == 0 || QVScreenWindowInfos::screenRectWithWindowNumber(windowNumber) == Rect()) return {};
  const QImage picture = platform::WindowServer::shared().captureWindow(windowNumber);
  if (picture.isNull()) return {};
  return syncFrame(picture, isRetina(platform::Screen::mainScreen()));
}

QByteArray QVDesktopEngine::OnAsCaptureData(int* width, int* height) {
  QByteArray frame;
  switch (myModeState.load()) {
    case kScreen: frame = captureDesktopImageFromScreen(platform::Screen::mainScreen(), Rect()); break;
    case kScreenRegion: frame = captureDesktopImageFromScreen(platform::Screen::mainScreen(), mCaptureScreenRegion()); break;
    case kWindow: frame = captureDesktopImageFromWindow(static_cast<uint32_t>(mWindowID.load())); break;
    default: {
      std::lock_guard<std::recursive_mutex> hold(lock());
      return cacheBuffer;
    }
  }
  if (width != nullptr) *width = static_cast<int>(cacheSize.width);
  if (height != nullptr) *height = static_cast<int>(cacheSize.height);
  return frame;
}
