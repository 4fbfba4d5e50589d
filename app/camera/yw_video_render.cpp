/*
 * Takes decoded frames on the caller's thread, checks and copies or prescales them, and hands them
 * to the meeting manager's video controller and delegate on the main thread. Packed 4:2:2 frames
 * wait in a mailbox holding the newest one per user, emptied by a posted delivery or by an armed
 * batch turn. RGB frames bypass the mailbox and are converted on a queue. Views publish their
 * sizes here, which decides whether a user's frames are prescaled. The mailbox, published sizes,
 * spare buffers and both delivery flags are shared under lock_; lent_ is used without it, so
 * deliveries belong on the main thread.
 */
#include "app/camera/yw_video_render.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <algorithm>
#include <cstring>

#include "app/bridge/qv_meeting_manager.h"
#include "app/camera/colour/qv_video_convert.h"
#include "app/camera/colour/qv_yuyv_to_rgb32.h"
#include "app/platform/foundation/log.h"
#include "app/util/qv_dispatch_thread_help.h"

namespace {

// Also false when no application object exists, in which case hop posts the block instead of
// running it.
bool onMainThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

// On the main thread the block runs before hop returns, so a caller must not hold a lock that the
// block takes.
void hop(const std::function<void()>& block) {
  if (onMainThread())
    block();
  else
    QVDispatchThreadHelp::callInMainThread(block);
}

// Both receivers get the same shared frame, the controller first. A delegate that is null or of
// another type fails the cast and is skipped.
void sendYUV(int64_t userID, const YWVideoFramePtr& frame) {
  QVMeetingManager* manager = QVMeetingManager::sharedInstance();
  if (manager->videoController) manager->videoController->OnUserIDRenderVideoFrame(manager, userID, frame);
  if (auto* d = dynamic_cast<YWBroadcastVideoDelegate*>(manager->videoDelegate()))
    d->userIDRenderVideoFrame(manager, userID, frame);
}

void sendRGB(int64_t userID, const YWVideoFrameRGBPtr& frame) {
  QVMeetingManager* manager = QVMeetingManager::sharedInstance();
  if (manager->videoController) manager->videoController->OnUserIDRenderVideoFrameRGB(manager, userID, frame);
  if (auto* d = dynamic_cast<YWBroadcastVideoDelegate*>(manager->videoDelegate()))
    d->userIDRenderVideoFrameRGB(manager, userID, frame);
}

}  // namespace

YWVideoRender::YWVideoRender()
    : videoRenderQueue_(platform::DispatchQueue::create(QStringLiteral("com.kavrin.videoRender"))) {}

// The instance is never deleted, so no destructor runs at exit while another thread may still be
// calling in.
YWVideoRender* YWVideoRender::sharedInstance() {
  static YWVideoRender* render = new YWVideoRender();
  return render;
}

void YWVideoRender::install() { meetingCollaborators().videoRender = sharedInstance(); }

void YWVideoRender::OnVideoData4Render(int64_t userID, int width, int height, uint32_t frameFormat,
                                       float /*displayRatio*/, const void* data, int len) {
  OnVideoData4RenderYUV(userID, width, height, frameFormat, data, len);
}

// The byte count is computed in 64 bits so that large sides cannot overflow int. A 640 x 360 frame
// needs 460800 bytes; a longer buffer passes, and the excess is not copied.
bool YWVideoRender::takesFrame(int width, int height, uint32_t frameFormat, const void* data, int len) {
  const bool sized = width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
  return frameFormat == kFormatYUV422 && sized && data != nullptr && int64_t{len} >= int64_t{width} * height * 2;
}

// Only the insertion that first adds a user logs, so a stream of bad frames does not flood the
// log. The RGB path shares this set and passes format 0.
bool YWVideoRender::refuse(int64_t userID, int width, int height, uint32_t format, int len) {
  std::lock_guard<std::mutex> hold(lock_);
  if (refused_.insert(userID).second)
    platform::log(QStringLiteral("video frames of user %1 dropped: format %2, %3 x %4, %5 bytes")
                      .arg(userID).arg(format).arg(width).arg(height).arg(len));
  return false;
}

void YWVideoRender::OnVideoData4RenderYUV(int64_t userID, int width, int height, uint32_t frameFormat,
                                          const void* data, int len) {
  if (!takesFrame(width, height, frameFormat, data, len)) {
    refuse(userID, width, height, frameFormat, len);
    return;
  }
  // Shown by one software view at a known size: converted and scaled here, straight from the
  // decoder's bytes, to the pixels that view draws.
  if (const auto [sw, sh] = prescaleSize(userID); sw > 0 && width % 2 == 0) {
    // The buffer may hold an old picture. If the conversion fails it is dropped, and the frame
    // goes on as a packed copy.
    QByteArray picture = takeBuffer(qsizetype(sw) * sh * 4);
    if (QVYUYVToRGB32Scaled(static_cast<const uint8_t*>(data), width, height,
                            reinterpret_cast<uint32_t*>(picture.data()), sw, sw, sh) == 0) {
      post(userID, Pending{width, height, std::move(picture), sw, sh});
      return;
    }
  }
  // The decode thread's copy, moved into the frame later; only the picture's own bytes.
  const qsizetype size = qsizetype(width) * height * 2;
  QByteArray copy = takeBuffer(size);
  std::memcpy(copy.data(), data, size_t(size));
  post(userID, Pending{width, height, std::move(copy)});
}

// Keeps one frame per user: if three arrive before a delivery, only the third is sent. The flag is
// set under the lock, so concurrent posts queue one delivery between them; the hop comes after the
// unlock because deliverWaiting takes lock_ itself.
void YWVideoRender::post(int64_t userID, Pending&& pending) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = std::find_if(mailbox_.begin(), mailbox_.end(),
                           [userID](const auto& entry) { return entry.first == userID; });
    if (it == mailbox_.end()) {
      mailbox_.emplace_back(userID, std::move(pending));
    } else {
      // The older one was never drawn nor handed out: its buffer is ours alone.
      spareLocked(std::move(it->second.bytes));
      it->second = std::move(pending);
    }
    // Else a delivery already queued, or the next turn of a batch, takes this frame.
    wake = !delivery_posted_ && !turn_armed_;
    if (wake) delivery_posted_ = true;
  }
  if (wake) hop([this] { deliverWaiting(true); });
}

// A view without a usable size stays listed with 0 x 0. It still counts as a viewer, so an OpenGL
// view and a software view of one user together get packed frames.
void YWVideoRender::showsUser(int64_t userID, const void* view, int width, int height) {
  const bool sized = width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
  std::lock_guard<std::mutex> hold(lock_);
  auto it = std::find_if(shown_.begin(), shown_.end(),
                         [&](const Shown& s) { return s.userID == userID && s.view == view; });
  if (it == shown_.end()) it = shown_.insert(shown_.end(), Shown{userID, view});
  it->width = sized ? width : 0;
  it->height = sized ? height : 0;
}

void YWVideoRender::stopsShowingUser(int64_t userID, const void* view) {
  std::lock_guard<std::mutex> hold(lock_);
  std::erase_if(shown_, [&](const Shown& s) { return s.userID == userID && s.view == view; });
}

// Returns 0 x 0 for no prescaling. Both sides are stored as positive or both as zero, so the
// caller need test only the width.
std::pair<int, int> YWVideoRender::prescaleSize(int64_t userID) {
  std::lock_guard<std::mutex> hold(lock_);
  const Shown* only = nullptr;
  for (const Shown& s : shown_) {
    if (s.userID != userID) continue;
    if (only != nullptr) return {0, 0};  // two views of the user: each needs its own size
    only = &s;
  }
  if (only == nullptr) return {0, 0};
  return {only->width, only->height};
}

void YWVideoRender::turnArmed() {
  std::lock_guard<std::mutex> hold(lock_);
  turn_armed_ = true;
}

void YWVideoRender::deliverAtTurn() { deliverWaiting(false); }

// While a turn was armed, post woke nobody. Frames already waiting would stay in the mailbox until
// another post, so a delivery is queued for them here.
void YWVideoRender::turnDisarmed() {
  bool wake = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    turn_armed_ = false;
    wake = !mailbox_.empty() && !delivery_posted_;
    if (wake) delivery_posted_ = true;
  }
  // Queued even on the main thread: this runs while a window goes away.
  if (wake) QVDispatchThreadHelp::callInMainThread([this] { deliverWaiting(true); });
}

void YWVideoRender::deliverWaiting(bool posted) {
  std::vector<std::pair<int64_t, Pending>> waiting;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Each kind of delivery clears only its own flag. The other may still come and then simply
    // finds an empty mailbox.
    if (posted)
      delivery_posted_ = false;
    else
      turn_armed_ = false;
    // Swapping under the lock lets the receivers run without it, so decode threads can keep
    // posting meanwhile.
    waiting.swap(mailbox_);
  }
  // A receiver may draw at once and so deliver again: it finds only frames newer than these.
  for (auto& [userID, pending] : waiting) {
    auto frame = std::make_shared<YWVideoFrame>();
    frame->width = float(pending.width);
    frame->height = float(pending.height);
    frame->userID = userID;
    const bool prescaled = pending.scaledWidth != 0;
    if (prescaled) {
      frame->scaledRGB = pending.bytes;
      frame->scaledWidth = pending.scaledWidth;
      frame->scaledHeight = pending.scaledHeight;
    } else {
      frame->yuvData = pending.bytes;
    }
    sendYUV(userID, frame);
    // The frame's own reference has to go before the isDetached test below, or the bytes would
    // still count as shared.
    releaseFrameYUV(*frame);
    // Nobody kept the picture: its user is no longer drawn by the view that asked for it.
    if (prescaled && pending.bytes.isDetached()) {
      std::lock_guard<std::mutex> hold(lock_);
      std::erase_if(shown_, [id = userID](const Shown& s) { return s.userID == id; });
    }
    // Kept even while a receiver shares the bytes, so that reclaim can notice when the last other
    // holder lets go.
    lent_.push_back(std::move(pending.bytes));
  }
  reclaim();
}

// Only an exact size matches, searched from the newest spare back. The contents are stale or
// uninitialized, so the caller must overwrite every byte.
QByteArray YWVideoRender::takeBuffer(qsizetype size) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (size_t i = spare_.size(); i-- > 0;) {
      if (spare_[i].size() != size) continue;
      QByteArray bytes = std::move(spare_[i]);
      spare_.erase(spare_.begin() + qsizetype(i));
      spareBytes_ -= size;
      return bytes;
    }
  }
  return QByteArray(size, Qt::Uninitialized);
}

// The caller holds lock_. Shared bytes are refused, since reusing them would change a picture
// someone still shows. spareBytes_ must stay the sum of the sizes held; a buffer larger than the
// byte limit by itself is evicted at once.
void YWVideoRender::spareLocked(QByteArray&& bytes) {
  if (bytes.isEmpty() || !bytes.isDetached()) return;
  spareBytes_ += bytes.size();
  spare_.push_back(std::move(bytes));
  // The oldest go first: after a size change they are the ones of the old size.
  while (!spare_.empty() && (spare_.size() > kMaxSpares || spareBytes_ > kMaxSpareBytes)) {
    spareBytes_ -= spare_.front().size();
    spare_.erase(spare_.begin());
  }
}

// A detached array has no holder but lent_, so its memory can be written again. Dropping an entry
// over the limit gives up only this reference; the receiver's bytes stay valid.
void YWVideoRender::reclaim() {
  std::vector<QByteArray> freed;
  for (auto it = lent_.begin(); it != lent_.end();) {
    if (it->isDetached()) {
      freed.push_back(std::move(*it));
      it = lent_.erase(it);
    } else {
      ++it;
    }
  }
  // A receiver keeping many frames keeps them as its own; they are no longer watched.
  if (lent_.size() > kMaxLent) lent_.erase(lent_.begin(), lent_.begin() + qsizetype(lent_.size() - kMaxLent));
  if (freed.empty()) return;
  std::lock_guard<std::mutex> hold(lock_);
  for (QByteArray& bytes : freed) spareLocked(std::move(bytes));
}

size_t YWVideoRender::spareCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return spare_.size();
}

void YWVideoRender::OnVideoData4RenderRGB(int64_t userID, int width, int height, const void* data, int len) {
  const bool sized = width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width % 2 == 0 &&
                     height % 2 == 0;
  // This layout takes 3/2 bytes per pixel, 345600 for 640 x 360, and its half-size chroma planes
  // need even sides.
  if (!sized || data == nullptr || int64_t{len} < int64_t{width} * height * 3 / 2) {
    refuse(userID, width, height, 0, len);
    return;
  }
  // The queued block may run after this call has returned, so it works on its own copy of the
  // caller's bytes.
  QByteArray copy(static_cast<const char*>(data), qsizetype(width) * height * 3 / 2);
  videoRenderQueue_->async([userID, width, height, copy] {
    QByteArray pixels = QVVideoConvert::ConvertYV12ToRGB32(reinterpret_cast<const uchar*>(copy.constData()),
                                                           int(copy.size()), width, height);
    // Rounds up to a multiple of four: 638 becomes 640, while 640 stays. The frame then reports
    // the widened width, which its rows really have.
    const int widened = (width + 3) / 4 * 4;
    if (widened != width) pixels = copyFrameDataAlgin(pixels, width, height);
    if (pixels.isEmpty()) {
      platform::log(QStringLiteral("内存不足"));
      return;
    }
    auto frame = std::make_shared<YWVideoFrameRGB>();
    frame->width = float(widened);
    frame->height = float(height);
    frame->data = std::move(pixels);
    // Each converted frame is posted separately; a newer one does not replace an older one still
    // waiting.
    QVDispatchThreadHelp::callInMainThread([userID, frame] {
      sendRGB(userID, frame);
      releaseFrameRGB(*frame);
    });
  });
}

// Packs rows of one byte per sample, dropping the padding: with linesize 672 and width 640, each
// output row has 640 bytes. A linesize below width gives rows of linesize bytes, so reads stay
// within a source row.
QByteArray YWVideoRender::copyFrameData(const uchar* data, int linesize, int width, int height) {
  if (data == nullptr || height <= 0) return {};
  const int run = std::min(linesize, width);
  if (run <= 0) return {};
  QByteArray out(qsizetype(run) * height, '\0');
  for (int r = 0; r < height; ++r) std::memcpy(out.data() + qsizetype(r) * run, data + qsizetype(r) * linesize, size_t(run));
  return out;
}

// Takes 4-byte pixels without row gaps and returns an empty array if they are too few. A width
// already divisible by four returns the same shared bytes.
QByteArray YWVideoRender::copyFrameDataAlgin(const QByteArray& data, int width, int height) {
  if (data.isNull() || width <= 0 || height <= 0 || data.size() < qsizetype(width) * height * 4) return {};
  const int widened = (width + 3) / 4 * 4;
  if (widened == width) return data;
  QByteArray out(qsizetype(widened) * height * 4, Qt::Uninitialized);
  for (int r = 0; r < height; ++r) {
    const char* src = data.constData() + qsizetype(r) * width * 4;
    char* dst = out.data() + qsizetype(r) * widened * 4;
    std::memcpy(dst, src, size_t(width) * 4);
    // Fills the added columns with the row's last pixel, so no uninitialized bytes show: at width
    // 6, columns 6 and 7 repeat column 5.
    for (int x = width; x < widened; ++x) std::memcpy(dst + x * 4, src + (width - 1) * 4, 4);
  }
  return out;
}
