// YWVideoRender: the renderer of other attendees' decoded frames. The engine calls it on its
// decode threads; it checks and copies the bytes there and hands each frame, on the main thread,
// to the bridge's video controller and video delegate, then empties it.
// Only packed YCbCr 4:2:2 (format 6) with 0 < width, height <= 4096 and at least width x
// height x 2 bytes is taken; anything else (the hardware-decode mode's H.264, a zero-byte
// frame) is dropped and logged once per user. Each user has a one-frame mailbox: a newer frame
// replaces one not yet delivered, so a stalled main thread holds one frame per user, not a queue.
// The promise, as live video wants it (the latest picture wins): of each user's frames, those
// delivered are some of those taken, in the order taken, none twice, and the last one taken is
// always delivered. How many of the others are is up to how the main thread keeps up with the
// decode threads: none is promised.
// While a window's QVVideoDisplayBatch waits for its next turn, frames wait in the mailbox for
// that turn (they would not be drawn sooner) instead of waking the main thread one by one; the
// turn delivers them all before it redraws. Otherwise a frame wakes the main thread at once.
// Picture buffers are reused rather than allocated a frame: after delivery the renderer keeps
// each frame's QByteArray (lent_, main thread only); once no receiver shares it any more it
// becomes a spare (spare_, under the lock), which a decode thread takes and writes into. A buffer
// a receiver still holds is never written; a frame replaced in the mailbox goes back at once.
// Prescaling: a software video view publishes (showsUser, main thread) the device size it draws
// its user's video at. A user shown by exactly one view, at a known size, gets each frame
// converted and scaled to that size on the decode thread, while the picture is still in that
// core's cache (QVYUYVToRGB32Scaled, the view's own conversion): the main thread receives the
// small RGB32 picture (YWVideoFrame::scaledRGB) instead of a copy of the packed frame. Any other
// user (no view, two views, an OpenGL view, an unknown size) gets the packed bytes as before. A
// prescaled picture no receiver kept (it went to a consumer that needs the packed bytes) drops
// the user's published sizes, so the next frames come packed.
// Threads: the entries on any thread; delivery and showsUser/stopsShowingUser on the main
// thread; the mailbox, the spares and the published sizes under a lock.
#pragma once

#include <QtCore/QByteArray>

#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/bridge/meeting_collaborators.h"
#include "app/camera/yw_video_frame.h"
#include "app/platform/foundation/dispatch_queue.h"

class YWVideoRender final : public YWVideoRenderBase {
 public:
  static constexpr uint32_t kFormatYUV422 = 6;
  static constexpr int kMaxSide = 4096;

  static YWVideoRender* sharedInstance();
  // Makes the shared instance the bridge's video renderer.
  static void install();

  void OnVideoData4Render(int64_t userID, int width, int height, uint32_t frameFormat, float displayRatio,
                          const void* data, int len) override;
  void OnVideoData4RenderYUV(int64_t userID, int width, int height, uint32_t frameFormat, const void* data, int len);
  // A planar 4:2:0 frame (Y, Cb, Cr), converted to 32-bit pixels on the render queue; rows are
  // widened to a multiple of 4 pixels. Even sizes up to 4096 and width x height x 3 / 2 bytes.
  void OnVideoData4RenderRGB(int64_t userID, int width, int height, const void* data, int len);

  // Whether a decoded frame is one the views can draw (the checks of OnVideoData4Render).
  static bool takesFrame(int width, int height, uint32_t frameFormat, const void* data, int len);

  static void releaseFrameYUV(YWVideoFrame& frame) { frame.cleanObj(); }
  static void releaseFrameRGB(YWVideoFrameRGB& frame) { frame.cleanObj(); }
  // The rows packed without gaps: min(linesize, width) bytes of each.
  static QByteArray copyFrameData(const uchar* data, int linesize, int width, int height);
  // 32-bit rows widened to a multiple of 4 pixels by repeating the last pixel; null for bad input.
  static QByteArray copyFrameDataAlgin(const QByteArray& data, int width, int height);

  // The batches' turns, main thread: one is due within 1/60 s (it will call deliverAtTurn), one
  // turns now, one that was due is gone without turning.
  void turnArmed();
  void deliverAtTurn();
  void turnDisarmed();

  // At most this many spare buffers, and bytes in them, wait for the decode threads.
  static constexpr size_t kMaxSpares = 48;
  static constexpr qsizetype kMaxSpareBytes = qsizetype{64} << 20;
  // At most this many delivered buffers are watched for their receivers to let go.
  static constexpr size_t kMaxLent = 96;
  // How many buffers wait as spares (for tests).
  size_t spareCount();

  // Main thread: `view` shows userID's video and draws it at width x height device pixels; 0 x 0
  // where the size is not known or the view needs the packed bytes (OpenGL). Replaces that
  // view's earlier entry for the user.
  void showsUser(int64_t userID, const void* view, int width, int height);
  // Main thread: `view` no longer shows userID's video.
  void stopsShowingUser(int64_t userID, const void* view);
  // The size userID's frames are prescaled to, or 0 x 0 for packed frames (for tests too).
  std::pair<int, int> prescaleSize(int64_t userID);

 private:
  YWVideoRender();
  struct Pending {
    int width = 0;
    int height = 0;
    QByteArray bytes;     // packed, or the prescaled picture when scaledWidth > 0
    int scaledWidth = 0;
    int scaledHeight = 0;
  };
  struct Shown {
    int64_t userID = 0;
    const void* view = nullptr;
    int width = 0;
    int height = 0;
  };
  bool refuse(int64_t userID, int width, int height, uint32_t format, int len);
  // Any thread: puts a frame (or prescaled picture) in userID's mailbox and wakes the main thread
  // if no delivery or turn will take it.
  void post(int64_t userID, Pending&& pending);
  // Main thread: every waiting frame, in the order their users first sent one.
  void deliverWaiting(bool posted);
  // A spare of exactly size bytes, or a new buffer.
  QByteArray takeBuffer(qsizetype size);
  void spareLocked(QByteArray&& bytes);
  // After a delivery: the delivered buffers (lent_) nobody else holds any more become spares.
  void reclaim();  // main thread

  std::mutex lock_;  // the mailbox, its two flags, the refused users and the spares
  std::vector<std::pair<int64_t, Pending>> mailbox_;
  bool delivery_posted_ = false;  // a delivery is queued on the main thread
  bool turn_armed_ = false;       // a batch's turn will deliver
  std::unordered_set<int64_t> refused_;
  std::vector<Shown> shown_;  // under lock_: the views' published sizes
  std::vector<QByteArray> spare_;  // under lock_, each detached: written by whoever takes it
  qsizetype spareBytes_ = 0;       // under lock_
  std::vector<QByteArray> lent_;   // main thread: delivered, maybe still shared by receivers
  platform::DispatchQueue::Ref videoRenderQueue_;
};
