// YWASStreamRender: the renderer of desktop shares received from others. The bridge hands it
// each decoded picture on the sharing decode thread; it checks the sizes there (sides 1 to 8192,
// computed in 64 bits, and even widths for packed 4:2:2: anything else is dropped with one
// warning per sharer), copies the bytes into a one-frame mailbox and converts them on its render
// queue into an opaque image, which goes through a second one-frame mailbox to the main thread,
// to the bridge's sharing controller and stream delegate. A newer frame replaces one not yet
// taken at either hand-over, so a slow main thread holds one picture, not a queue, and spends no
// time converting: frames kept coming faster than a loaded main thread converted them, which
// starved its repaints for good. The other entries give a YWVideoFrame, 32-bit pixels, or an
// image of 24-bit RGB.
// Threads: entries on any thread; conversion on the render queue; delivery on the main thread;
// the mailboxes under a lock. Destroyed on the main thread.
#pragma once

#include <QtCore/QByteArray>

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

#include "app/bridge/meeting_collaborators.h"
#include "app/platform/foundation/dispatch_queue.h"
#include "app/sharing/yw_as_stream_frame.h"

class YWASStreamRender final : public YWASStreamRenderBase {
 public:
  static constexpr int kMaxSide = 8192;

  YWASStreamRender();
  ~YWASStreamRender() override;
  YWASStreamRender(const YWASStreamRender&) = delete;
  YWASStreamRender& operator=(const YWASStreamRender&) = delete;
  static YWASStreamRender* sharedInstance();
  // Makes the shared instance the bridge's received-share renderer.
  static void install();

  void OnAsStreamData(const char* data, uint32_t dataLen, int width, int height) override;
  // Packed 4:2:2 to an opaque image; a short frame is converted from a zero-padded copy.
  void OnAsStreamDataYUV2(const char* data, uint32_t dataLen, int width, int height);
  // The bytes as a YWVideoFrame.
  void OnAsStreamDataYUV(const char* data, uint32_t dataLen, int width, int height);
  // 24-bit RGB into a YWVideoFrameRGB of 32-bit pixels, rows widened to a multiple of 4.
  void OnAsStreamDataRGB(const char* data, uint32_t dataLen, int width, int height);
  // 24-bit RGB into an image; rows past dataLen stay transparent black.
  void OnAsStreamDataIMG(const char* data, uint32_t dataLen, int width, int height);
  // 24-bit RGB to 32-bit pixels (A 255), rows widened to a multiple of 4 by repeating the last
  // pixel; null for no data, a side below 1 or fewer than width x height x 3 bytes.
  static QByteArray copyFrameRGB32Algin(const char* data, uint32_t dataLen, int width, int height);
  static void releaseFrameYUV(YWVideoFrame& frame) { frame.cleanObj(); }
  static void releaseFrameRGB(YWVideoFrameRGB& frame) { frame.cleanObj(); }
  // Whether the sides are ones the renderer takes (even width: the packed 4:2:2 entries).
  static bool takesSize(int width, int height, bool evenWidth);

  // Deliveries so far, and the queue of the RGB entries, for tests that wait on them.
  int delivered() const { return delivered_.load(); }
  platform::DispatchQueue::Ref renderQueue() const { return renderQueue_; }

 private:
  struct Pending {
    int width = 0, height = 0;
    QByteArray bytes;
    bool queued = false;
  };
  bool refuse(const char* entry, uint32_t dataLen, int width, int height);
  void convertPending();  // render queue
  YWASStreamFramePtr convert(const Pending& frame);
  void handToMain(const YWASStreamFramePtr& frame);
  void deliver(int kind, const YWASStreamFramePtr& frame);

  std::mutex lock_;  // the mailboxes
  Pending pending_;
  YWASStreamFramePtr ready_;  // converted, for the main thread
  bool readyQueued_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // main thread's hand-overs check it
  std::set<int64_t> warned_;  // main thread
  std::atomic<int> delivered_{0};
  platform::DispatchQueue::Ref renderQueue_;
};
