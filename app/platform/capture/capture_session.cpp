/*
 * Moves pictures from a blocking reader thread to the delegate through a shared block that each
 * queued hand-over keeps alive. The busy flag, set by the reader and cleared by the hand-over,
 * allows one sample in the queue at a time.
 */
#include "app/platform/capture/capture_session.h"

#include <atomic>
#include <mutex>

namespace platform {

// What the reader's queued hand-overs share with the session; they may outlive it.
struct CaptureSession::Shared {
  std::mutex lock;  // held around every delegate call and change
  Delegate delegate;
  DispatchQueue::Ref queue;
  std::atomic<bool> busy{false};
};

CaptureSession::CaptureSession() : shared_(std::make_shared<Shared>()) {}

CaptureSession::~CaptureSession() { stopRunning(); }

void CaptureSession::setSampleBufferDelegate(Delegate delegate, DispatchQueue::Ref queue) {
  // Waits for a delegate call in progress, so the delegate itself must not call this: the mutex is
  // not recursive.
  std::lock_guard<std::mutex> hold(shared_->lock);
  shared_->delegate = std::move(delegate);
  shared_->queue = std::move(queue);
}

bool CaptureSession::startRunning() {
  // Running means joinable: a reader that ended with its camera still counts until stopRunning
  // joins it.
  if (isRunning()) return true;
  if (!has_device_ || preset_.width < 1 || preset_.height < 1) return false;
  source_ = CaptureBackend::current().open(device_, int(preset_.width), int(preset_.height));
  if (!source_) return false;
  CaptureSource* source = source_.get();
  std::shared_ptr<Shared> shared = shared_;
  reader_ = std::thread([source, shared] {
    while (PixelBufferRef picture = source->nextFrame()) {
      DispatchQueue::Ref queue;
      {
        std::lock_guard<std::mutex> hold(shared->lock);
        queue = shared->queue;
      }
      if (!queue || shared->busy.exchange(true)) continue;  // late: dropped
      auto sample = std::make_shared<SampleBuffer>();
      sample->imageBuffer = picture;
      sample->format = {picture->width(), picture->height(), picture->pixelFormatType()};
      sample->dataReady = true;
      queue->async([shared, sample] {
        {
          std::lock_guard<std::mutex> hold(shared->lock);
          if (shared->delegate) shared->delegate(sample);
        }
        shared->busy.store(false);
      });
    }
  });
  return true;
}

void CaptureSession::stopRunning() {
  if (!reader_.joinable()) return;
  // stop() wakes a blocked nextFrame so that join can return; the source goes last because the
  // reader uses it through a raw pointer.
  source_->stop();
  reader_.join();
  source_.reset();
}

}  // namespace platform
