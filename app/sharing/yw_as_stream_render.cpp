/*
 * Takes raw share pictures from the sharing code, checks and copies them, and delivers them on the
 * main thread to the controller and the stream delegate. Packed 4:2:2 pictures pass through two
 * one-slot mailboxes, pending_ before conversion and ready_ after it, each with a flag telling
 * whether a block is already queued to empty it. The other entries bypass the mailboxes and post
 * one delivery for each picture they accept. All paths end in deliver, whose kind argument must
 * match the one field set in the frame.
 */
#include "app/sharing/yw_as_stream_render.h"

#include <cstring>

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/foundation/log.h"
#include "app/sharing/yw_as_colour_converter.h"
#include "app/util/qv_dispatch_thread_help.h"

namespace {

// Picks the receiver's method in deliver; kRGB is handled by the default branches there.
enum Kind { kImage, kYUV, kRGB };

}  // namespace

YWASStreamRender::YWASStreamRender() : renderQueue_(platform::DispatchQueue::create(QStringLiteral("com.kavrin.streamRender"))) {}

YWASStreamRender::~YWASStreamRender() {
  renderQueue_->sync([] {});  // no conversion still reads this renderer
}

YWASStreamRender* YWASStreamRender::sharedInstance() {
  // Created on the first call and not deleted, so blocks that captured it stay valid until the
  // process ends.
  static YWASStreamRender* render = new YWASStreamRender();
  return render;
}

void YWASStreamRender::install() { meetingCollaborators().asStreamRender = sharedInstance(); }

bool YWASStreamRender::takesSize(int width, int height, bool evenWidth) {
  // The cap keeps later sizes small: the largest packed picture is 8192 x 8192 x 2 = 134217728
  // bytes.
  const bool sides = width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide;
  return sides && (!evenWidth || width % 2 == 0);
}

bool YWASStreamRender::refuse(const char* entry, uint32_t dataLen, int width, int height) {
  const QString line = QStringLiteral("desktop share frame dropped (%1): %2 x %3, %4 bytes")
                           .arg(QLatin1String(entry)).arg(width).arg(height).arg(dataLen);
  // One warning per sharer, decided on the main thread where the sharer is known.
  QVDispatchThreadHelp::callInMainThread([this, line] {
    // warned_ is touched only inside this block on the main thread, so it needs no lock. The
    // insertion reports true just the first time an ID appears, which keeps a stream of bad frames
    // from filling the log.
    const int64_t sharer = QVMeetingCenter::sharedInstance()->activeDesktopShareUserID();
    if (warned_.insert(sharer).second) platform::log(QStringLiteral("WARN ") + line);
  });
  return false;
}

void YWASStreamRender::OnAsStreamData(const char* data, uint32_t dataLen, int width, int height) {
  OnAsStreamDataYUV2(data, dataLen, width, height);
}

void YWASStreamRender::OnAsStreamDataYUV2(const char* data, uint32_t dataLen, int width, int height) {
  if (data == nullptr || !takesSize(width, height, true)) {
    refuse("4:2:2", dataLen, width, height);
    return;
  }
  // Sizes in 64 bits; only the picture's own bytes are kept, a short frame zero-padded.
  const int64_t size = int64_t{width} * height * 2;
  // A 4 x 2 picture takes 16 bytes: of 20 received the last 4 are ignored, and of 10 received the
  // missing 6 stay zero. The copy is made before locking, so the lock covers only a move.
  QByteArray copy(static_cast<qsizetype>(size), '\0');
  memcpy(copy.data(), data, static_cast<size_t>(std::min<int64_t>(size, dataLen)));
  bool post = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    pending_.width = width;
    pending_.height = height;
    pending_.bytes = std::move(copy);
    post = !pending_.queued;  // else the conversion already queued takes this newer frame
    pending_.queued = true;
  }
  if (post) renderQueue_->async([this] { convertPending(); });
}

void YWASStreamRender::convertPending() {
  Pending frame;
  {
    std::lock_guard<std::mutex> hold(lock_);
    frame = std::move(pending_);
    // Also resets queued, so the next frame posts a new conversion; left true, it would stop all
    // further ones. The conversion itself runs after the lock is released, so an arriving frame
    // need not wait for it.
    pending_ = Pending();
  }
  if (frame.bytes.isEmpty()) return;
  if (YWASStreamFramePtr out = convert(frame)) handToMain(out);
}

// Mirrors the first mailbox: storing into ready_ drops a converted picture that the main thread
// has not taken yet, and only the first store since the last pickup posts a block.
void YWASStreamRender::handToMain(const YWASStreamFramePtr& frame) {
  bool post = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    ready_ = frame;
    post = !readyQueued_;  // else the delivery already queued takes this newer picture
    readyQueued_ = true;
  }
  if (!post) return;
  // A block may still be waiting when the renderer is destroyed. The weak pointer expires with
  // alive_, and since destruction and the block both happen on the main thread, the check cannot
  // be overtaken by the destructor.
  std::weak_ptr<int> alive = alive_;
  QVDispatchThreadHelp::callInMainThread([this, alive] {
    if (alive.expired()) return;
    YWASStreamFramePtr out;
    {
      std::lock_guard<std::mutex> hold(lock_);
      // Taken under the lock but delivered after it is released, so slow receivers do not hold up
      // the render queue.
      out = std::move(ready_);
      ready_.reset();
      readyQueued_ = false;
    }
    if (out) deliver(kImage, out);
  });
}

YWASStreamFramePtr YWASStreamRender::convert(const Pending& frame) {
  // Straight into the image's rows, opaque whatever the sender's padding held.
  QImage image(frame.width, frame.height, QImage::Format_RGBX8888);
  // QImage reports a failed allocation as a null image, which has no rows to write into; the frame
  // is dropped.
  if (image.isNull()) {
    platform::log(QStringLiteral("内存不足"));
    return nullptr;
  }
  // The image's own row length is passed as the stride, because QImage decides how its rows are
  // laid out.
  if (!YWASColourConverter::yuyvToRGBX(reinterpret_cast<const uchar*>(frame.bytes.constData()), frame.width,
                                       frame.height, image.bits(), image.bytesPerLine())) {
    platform::log(QStringLiteral("转换失败"));
    return nullptr;
  }
  auto out = std::make_shared<YWASStreamFrame>();
  out->image = platform::Image::imageWithCGImage(image, QSizeF(frame.width, frame.height));
  return out;
}

void YWASStreamRender::OnAsStreamDataYUV(const char* data, uint32_t dataLen, int width, int height) {
  if (data == nullptr || !takesSize(width, height, true)) {
    refuse("frame", dataLen, width, height);
    return;
  }
  // A deep copy, since the block runs after this call may have returned and the caller's buffer
  // may be gone. It keeps the received length, which is not compared with the sides here.
  QByteArray copy(data, static_cast<qsizetype>(dataLen));
  QVDispatchThreadHelp::callInMainThread([this, copy, width, height] {
    auto out = std::make_shared<YWASStreamFrame>();
    out->frame = std::make_shared<YWVideoFrame>();
    out->frame->width = float(width);
    out->frame->height = float(height);
    out->frame->yuvData = copy;
    deliver(kYUV, out);
  });
}

// Works in two hops: the copy is widened on the render queue, then the finished frame is posted to
// the main thread. Too few bytes for the sides is found only in the first hop, and is logged
// without a warning per sharer.
void YWASStreamRender::OnAsStreamDataRGB(const char* data, uint32_t dataLen, int width, int height) {
  if (data == nullptr || !takesSize(width, height, false)) {
    refuse("RGB", dataLen, width, height);
    return;
  }
  QByteArray copy(data, static_cast<qsizetype>(dataLen));
  renderQueue_->async([this, copy, width, height] {
    QByteArray pixels = copyFrameRGB32Algin(copy.constData(), static_cast<uint32_t>(copy.size()), width, height);
    if (pixels.isNull()) {
      platform::log(QStringLiteral("转换失败"));
      return;
    }
    auto out = std::make_shared<YWASStreamFrame>();
    out->frameRGB = std::make_shared<YWVideoFrameRGB>();
    // Must match the row width that copyFrameRGB32Algin produces: for a width of 5 the rows hold 8
    // pixels, and a reader assuming 5 would skew the picture.
    out->frameRGB->width = float((width + 3) / 4 * 4);
    out->frameRGB->height = float(height);
    out->frameRGB->data = std::move(pixels);
    QVDispatchThreadHelp::callInMainThread([this, out] { deliver(kRGB, out); });
  });
}

void YWASStreamRender::OnAsStreamDataIMG(const char* data, uint32_t dataLen, int width, int height) {
  if (data == nullptr || !takesSize(width, height, false)) {
    refuse("RGB image", dataLen, width, height);
    return;
  }
  QByteArray copy(data, static_cast<qsizetype>(dataLen));
  renderQueue_->async([this, copy, width, height] {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    // QImage leaves new pixels uninitialised, so what the data does not reach has to be cleared
    // first.
    image.fill(Qt::transparent);
    const int64_t length = copy.size();
    const auto* in = reinterpret_cast<const uchar*>(copy.constData());
    // Stops at the first row that starts past the data. With width 4 and 30 bytes, row 2 starts at
    // byte 24 and gets two pixels; the third would end at 33, so it is left clear, and row 3 would
    // start at 36.
    for (int i = 0; i < height && int64_t{i} * width * 3 < length; ++i) {
      uchar* out = image.scanLine(i);
      for (int j = 0; j < width; ++j) {
        const int64_t at = (int64_t{i} * width + j) * 3;
        if (at + 3 > length) break;
        out[j * 4] = in[at];
        out[j * 4 + 1] = in[at + 1];
        out[j * 4 + 2] = in[at + 2];
        out[j * 4 + 3] = 255;
      }
    }
    auto frame = std::make_shared<YWASStreamFrame>();
    frame->image = platform::Image::imageWithCGImage(image, QSizeF(width, height));
    QVDispatchThreadHelp::callInMainThread([this, frame] { deliver(kImage, frame); });
  });
}

QByteArray YWASStreamRender::copyFrameRGB32Algin(const char* data, uint32_t dataLen, int width, int height) {
  if (data == nullptr || width <= 0 || height <= 0) return {};
  // Bounded by division: the product of two large sides overflows even 64 bits.
  if (uint64_t{dataLen} / 3 / static_cast<uint64_t>(width) < static_cast<uint64_t>(height)) return {};
  // Rounds up to a multiple of 4: 5 becomes 8, while 4 stays 4.
  const int aligned = (width + 3) / 4 * 4;
  QByteArray out(static_cast<qsizetype>(aligned) * height * 4, Qt::Uninitialized);
  const auto* in = reinterpret_cast<const uchar*>(data);
  auto* o = reinterpret_cast<uchar*>(out.data());
  for (int i = 0; i < height; ++i) {
    const uchar* row = in + int64_t{i} * width * 3;
    uchar* target = o + int64_t{i} * aligned * 4;
    for (int j = 0; j < aligned; ++j) {
      // Past the real width the index sticks at the last pixel: in a row of 5, targets 5, 6 and 7
      // repeat pixel 4.
      const uchar* p = row + std::min(j, width - 1) * 3;
      target[j * 4] = p[0];
      target[j * 4 + 1] = p[1];
      target[j * 4 + 2] = p[2];
      target[j * 4 + 3] = 255;
    }
  }
  return out;
}

void YWASStreamRender::deliver(int kind, const YWASStreamFramePtr& frame) {
  // Counted before looking for receivers, so a picture that nobody takes still counts.
  ++delivered_;
  QVMeetingManager* manager = QVMeetingManager::sharedInstance();
  if (manager->asController) {
    switch (kind) {
      case kImage: manager->asController->OnRenderASStreamFrame(manager, frame); break;
      case kYUV: manager->asController->OnRenderASStreamFrameYUV(manager, frame); break;
      default: manager->asController->OnRenderASStreamFrameRGB(manager, frame); break;
    }
  }
  // The cast gives null when there is no delegate or it does not implement the share interface;
  // the controller above has had the frame by then.
  auto* d = dynamic_cast<YWBroadcastASStreamDelegate*>(manager->streamDelegate());
  if (d == nullptr) return;
  switch (kind) {
    case kImage: d->renderDesktopShareFrame(manager, frame); break;
    case kYUV: d->renderDesktopShareFrameYUV(manager, frame); break;
    default: d->renderDesktopShareFrameRGB(manager, frame); break;
  }
}
