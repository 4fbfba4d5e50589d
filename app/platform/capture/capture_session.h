// CaptureSession: AVCaptureSession with its one device input, its video data output and that
// output's connection. It runs the device at the preset size: a reader thread takes each BGRA
// picture and hands it to the output's delegate on the delegate's serial queue; a picture that
// comes while the delegate still handles the last one is dropped (late frames are discarded).
// Control: main thread. The delegate runs on its queue; after setSampleBufferDelegate(nullptr)
// returns, no call is in flight and none follows.
#pragma once

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <thread>

#include "app/platform/capture/capture_device.h"
#include "app/platform/foundation/dispatch_queue.h"

namespace platform {

class CaptureSession {
 public:
  using Delegate = std::function<void(const SampleBufferRef& sample)>;

  CaptureSession();
  ~CaptureSession();  // stops a running session
  CaptureSession(const CaptureSession&) = delete;
  CaptureSession& operator=(const CaptureSession&) = delete;

  void setPresetSize(const Size& size) { preset_ = size; }
  Size presetSize() const { return preset_; }
  void setDevice(const CaptureDevice& device) { device_ = device; has_device_ = true; }
  bool hasDevice() const { return has_device_; }
  const CaptureDevice& device() const { return device_; }
  // The connection's bounds on the frame duration.
  void setMinFrameDuration(const MediaTime& t) { min_duration_ = t; }
  void setMaxFrameDuration(const MediaTime& t) { max_duration_ = t; }
  MediaTime minFrameDuration() const { return min_duration_; }
  MediaTime maxFrameDuration() const { return max_duration_; }

  void setSampleBufferDelegate(Delegate delegate, DispatchQueue::Ref queue);

  // Opens the device through the capture backend and starts reading; false when it cannot.
  bool startRunning();
  // Stops the reader and waits for it.
  void stopRunning();
  bool isRunning() const { return reader_.joinable(); }

  struct Shared;

 private:
  Size preset_;
  CaptureDevice device_;
  bool has_device_ = false;
  MediaTime min_duration_;
  MediaTime max_duration_;
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<CaptureSource> source_;
  std::thread reader_;
};

}  // namespace platform
