// corvane: own unit (its file-local names are also those of another unit in its library)
#include "app/camera/yw_camera_render.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

#include "app/camera/colour/qv_yuv2rgb_ffmpeg.h"
#include "app/camera/qv_frame_gate.h"
#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/resources/image_tool.h"

namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

// Nothing is kept between calls, so the frame path looks up the saved values again for each frame.
int savedInt(const char* key) { return QVIntValue(defaults().objectForKey(QString::fromLatin1(key))); }

// The upper bounds are inclusive: 640 gives 48 and 641 gives 72. Widths up to 320 and those above
// 1280 get 24.
int fontSizeForWidth(int width) {
  if (width > 320 && width <= 640) return 48;
  if (width > 640 && width <= 1280) return 72;
  return 24;
}

// Expects a non-null base address and four bytes a pixel. Each row starts from bytesPerRow, since
// rows may be padded beyond width x 4, and alpha is set to 255 to keep the black opaque.
void fillBlack(const platform::PixelBufferRef& buffer) {
  uchar* base = buffer->baseAddress();
  for (int row = 0; row < buffer->height(); ++row) {
    uchar* p = base + qsizetype(row) * buffer->bytesPerRow();
    for (int x = 0; x < buffer->width(); ++x, p += 4) {
      p[0] = p[1] = p[2] = 0;
      p[3] = 255;
    }
  }
}

}  // namespace

// A missing key counts as switched on, so a size that was never saved does not black out the
// picture.
bool QVIsCameraSwitchedOff() {
  const QString w = QStringLiteral("save.video.width"), h = QStringLiteral("save.video.height");
  if (!defaults().objectForKey(w).isValid() || !defaults().objectForKey(h).isValid()) return false;
  return savedInt("save.video.width") == 0 || savedInt("save.video.height") == 0;
}

YWCameraRender* YWCameraRender::sharedInstance() {
  static YWCameraRender* render = new YWCameraRender();
  return render;
}

void YWCameraRender::install() { meetingCollaborators().cameraRender = sharedInstance(); }

// While the camera is off, four counted frames pass at the saved rate and bring closeSendCount to
// 4; from then on fps is 1. Switching the camera on again resets the count, so the next switch-off
// starts over.
bool YWCameraRender::admit() {
  int fps = savedInt("save.video.fps");
  if (fps <= 0) fps = 15;
  const bool off = QVIsCameraSwitchedOff();
  if (!off)
    closeSendCount = 0;
  else if (closeSendCount > 3)
    fps = 1;
  // Read before the gate, which is handed timePrev by pointer and may change it.
  const bool first = timePrev == 0;
  // fps is at least 1 here, so the division is sound; 15 gives an interval of 66666666 ns.
  if (!QVFrameGatePasses(&timePrev, uint64_t(platform::Clock::steadyNs()), 1000000000ULL / uint64_t(fps)))
    return false;
  // The first frame after arming is not counted.
  if (off && !first) closeSendCount = std::min<uint64_t>(closeSendCount + 1, 5);
  return true;
}

void YWCameraRender::captureOutput(const platform::SampleBufferRef& sample) {
  if (!sample || !sample->imageBuffer) return;
  // The cut and scale steps take this lock again on the same thread, which works only because the
  // mutex is recursive.
  std::lock_guard<std::recursive_mutex> hold(lock());
  if (!admit()) return;
  const platform::PixelBufferRef& buffer = sample->imageBuffer;
  if (buffer->width() == savedInt("StartCaptureVideoWidth") && buffer->height() == savedInt("StartCaptureVideoHeight"))
    captureOutputScale(buffer);
  else
    captureOutputCut(buffer);
}

void YWCameraRender::captureOutputScale(const platform::PixelBufferRef& buffer) {
  buffer->lockBaseAddress();
  YWCaptureFrameFormat format;
  format.width = buffer->width();
  format.height = buffer->height();
  format.pixelFormat = 2;
  format.stride = buffer->bytesPerRow();
  format.bitCount = 0;
  // The black and the notice are written into the buffer itself, so the sink gets them in place of
  // the picture. The fill comes first, as it would wipe out the text.
  if (QVIsCameraSwitchedOff() && buffer->baseAddress() != nullptr) {
    fillBlack(buffer);
    drawCloseCameraTextToVideoFrame(buffer);
  }
  {
    // Already held when the frame came through captureOutput; taken here for direct callers of
    // this public method.
    std::lock_guard<std::recursive_mutex> hold(lock());
    if (isStart && dataSink != nullptr && buffer->baseAddress() != nullptr)
      dataSink->OnVideoData(format, buffer->baseAddress(), int(buffer->dataSize()));
  }
  buffer->unlockBaseAddress();
}

void YWCameraRender::captureOutputCut(const platform::PixelBufferRef& buffer) {
  if (!buffer) return;
  const int width = std::max(savedInt("StartCaptureVideoWidth"), 320);
  const int height = std::max(savedInt("StartCaptureVideoHeight"), 240);
  // Drops the frame when either side is over 16384. At that limit a buffer already takes 16384 x
  // 16384 x 4 bytes, or 1 GiB.
  if (width > (1 << 14) || height > (1 << 14)) return;
  // One buffer for the frames of a size: a frame's worth of memory made, zeroed and unmapped
  // again at every frame costs more than its scaling. The sink copies what it is handed.
  std::lock_guard<std::recursive_mutex> hold(lock());
  if (!cut_ || cut_->width() != width || cut_->height() != height) {
    cut_ = platform::PixelBuffer::create(width, height, platform::kPixelFormat32BGRA);
  }
  // A failed resize sends nothing, since the reused buffer may still hold an earlier frame.
  if (QVImageTool::pixelImageResizeInto(buffer, cut_)) captureOutputScale(cut_);
}

void YWCameraRender::drawCloseCameraTextToVideoFrame(const platform::PixelBufferRef& buffer) {
  if (!buffer || buffer->baseAddress() == nullptr) return;
  // The image wraps the frame's memory without copying it, so the painter draws straight into the
  // frame and the buffer must outlive the canvas. On a little-endian machine this format lies in
  // memory as B, G, R, A.
  QImage canvas(buffer->baseAddress(), buffer->width(), buffer->height(), buffer->bytesPerRow(),
                QImage::Format_ARGB32_Premultiplied);
  if (canvas.isNull()) return;
  // Made here rather than through platform::Font, which wants the GUI thread.
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(fontSizeForWidth(buffer->width()));
  font.setBold(true);
  const QString text = QString::fromUtf8(kCloseCameraText);
  const QFontMetricsF metrics(font);
  const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
  // Centred and rounded down to whole pixels: text 384 wide in a frame of 640 starts at (640 -
  // 384) x 0.5 = 128.
  const QRectF rect(std::floor((buffer->width() - size.width()) * 0.5), std::floor((buffer->height() - size.height()) * 0.5),
                    size.width(), size.height());
  // Declared after the canvas and so destroyed before it, as Qt requires of a painter and its
  // device.
  QPainter painter(&canvas);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop, text);
}

int YWCameraRender::RGB2YUV(const unsigned char* bgra, unsigned char* yuv, int width, int height) {
  return QVYUV2RGBFFMpeg::RGB2YUV(bgra, yuv, width, height);
}
