// SteppedCameras: a capture backend of listed cameras whose running source gives exactly the
// pictures the test pushes. RecordingSink keeps what the pacer hands to the engine. Any thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "app/bridge/meeting_collaborators.h"
#include "app/platform/capture/capture_device.h"

namespace camera_test {

// Stands in for the camera at one end of the capture path and for the engine at the other, so that
// a test decides when each picture arrives and can read what came out. SteppedCameras hands out a
// source on open and passes pushed pictures to the newest one, whose nextFrame blocks until a
// picture or a stop comes. RecordingSink stores the delivered frames and counts those that arrive
// after close. Each class has its own mutex; SteppedCameras takes the source's lock while holding
// its own, and the source never calls back.
class SteppedSource final : public platform::CaptureSource {
 public:
  platform::PixelBufferRef nextFrame() override {
    std::unique_lock<std::mutex> hold(lock_);
    // The condition is checked before sleeping and after each wake-up, so a picture pushed before
    // the reader gets here is not missed.
    wake_.wait(hold, [&] { return stopped_ || !pictures_.empty(); });
    // A stop wins over waiting pictures: those still queued are not delivered, and every later
    // call returns null at once, as stopped_ is never cleared.
    if (stopped_) return nullptr;
    platform::PixelBufferRef next = pictures_.front();
    pictures_.pop_front();
    return next;
  }
  void stop() override {
    std::lock_guard<std::mutex> hold(lock_);
    stopped_ = true;
    wake_.notify_all();
  }
  // Counts pictures not yet taken; zero does not mean that the last one has been processed.
  size_t pending() {
    std::lock_guard<std::mutex> hold(lock_);
    return pictures_.size();
  }
  void push(platform::PixelBufferRef picture) {
    std::lock_guard<std::mutex> hold(lock_);
    pictures_.push_back(std::move(picture));
    wake_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<platform::PixelBufferRef> pictures_;
  bool stopped_ = false;
};

class SteppedCameras final : public platform::CaptureBackend {
 public:
  struct Opened {
    QString uniqueID;
    int width;
    int height;
  };
  // Read and filled without lock_, so add the cameras before another thread may ask for devices().
  QList<platform::CaptureDevice> cameras;

  SteppedCameras() { platform::CaptureBackend::setForTests(this); }
  ~SteppedCameras() override { platform::CaptureBackend::setForTests(nullptr); }

  void add(const QString& id, const QString& name, QList<platform::Size> sizes) {
    cameras.append(platform::CaptureDevice{id, name, QStringLiteral("stepped"), QStringLiteral("/dev/null"), sizes});
  }
  QList<platform::CaptureDevice> devices() override { return cameras; }
  std::unique_ptr<platform::CaptureSource> open(const platform::CaptureDevice& device, int width, int height) override {
    auto source = std::make_unique<SteppedSource>();
    std::lock_guard<std::mutex> hold(lock_);
    opened_.push_back({device.uniqueID, width, height});
    // The caller owns the source and only a plain pointer stays here. A second open redirects push
    // and pending to the new source.
    running_ = source.get();
    return source;
  }
  std::vector<Opened> opened() {
    std::lock_guard<std::mutex> hold(lock_);
    return opened_;
  }
  size_t pending() {
    std::lock_guard<std::mutex> hold(lock_);
    return running_ != nullptr ? running_->pending() : 0;
  }
  // A picture of the running session's size, in one colour (B, G, R).
  void push(int width, int height, uint8_t b = 0, uint8_t g = 0, uint8_t r = 255) {
    platform::PixelBufferRef p = platform::PixelBuffer::create(width, height, platform::kPixelFormat32BGRA);
    for (int y = 0; y < height; ++y) {
      uchar* row = p->baseAddress() + qsizetype(y) * p->bytesPerRow();
      for (int x = 0; x < width; ++x) {
        row[4 * x] = b;
        row[4 * x + 1] = g;
        row[4 * x + 2] = r;
        row[4 * x + 3] = 255;
      }
    }
    std::lock_guard<std::mutex> hold(lock_);
    // Before the first open the picture is dropped, not kept for a later source.
    if (running_ != nullptr) running_->push(p);
  }

 private:
  std::mutex lock_;
  std::vector<Opened> opened_;
  SteppedSource* running_ = nullptr;  // the last opened; valid while its session runs
};

class RecordingSink final : public YWCaptureSink {
 public:
  struct Call {
    YWCaptureFrameFormat format;
    // The address as the caller passed it, for comparing only; the pixels may be gone by the time
    // a test looks, so read them from bytes, a copy of len bytes.
    const void* data;
    QByteArray bytes;
  };
  int OnVideoData(const YWCaptureFrameFormat& format, const void* data, int len) override {
    std::lock_guard<std::mutex> hold(lock_);
    // A late call is still recorded below, so it shows in count() as well as in lateCalls().
    if (!open_) ++lateCalls_;
    calls_.push_back({format, data, QByteArray(static_cast<const char*>(data), len)});
    return 0;
  }
  std::vector<Call> calls() {
    std::lock_guard<std::mutex> hold(lock_);
    return calls_;
  }
  size_t count() {
    std::lock_guard<std::mutex> hold(lock_);
    return calls_.size();
  }
  void close() {
    std::lock_guard<std::mutex> hold(lock_);
    open_ = false;
  }
  // Later calls are no longer late, but the late ones already counted remain.
  void reopen() {
    std::lock_guard<std::mutex> hold(lock_);
    open_ = true;
  }
  int lateCalls() {
    std::lock_guard<std::mutex> hold(lock_);
    return lateCalls_;
  }

 private:
  std::mutex lock_;
  std::vector<Call> calls_;
  bool open_ = true;
  int lateCalls_ = 0;
};

}  // namespace camera_test
