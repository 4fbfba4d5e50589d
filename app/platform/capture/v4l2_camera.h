// The V4L2 cameras: /dev/video* nodes whose device caps have VIDEO_CAPTURE, their sizes from
// ENUM_FRAMESIZES, and a streaming source over mmap buffers taking YUYV, NV12 or MJPEG into
// BGRA. The device is asked for 1/15 s per frame. ENODEV (unplugged) ends the source with one
// log line. Every system call goes through V4l2Io, so that tests play recorded answers.
#pragma once

#include <QtCore/QStringList>

#include <cstddef>
#include <memory>
#include <sys/types.h>

#include "app/platform/capture/capture_device.h"

namespace platform {

// The system calls of the V4L2 code. Results and errno as the system's.
class V4l2Io {
 public:
  virtual ~V4l2Io() = default;
  virtual QStringList videoNodes() = 0;  // the /dev/video* paths
  // The /dev/v4l/by-id link that resolves to the node, or empty.
  virtual QString byIdLink(const QString& node) = 0;
  virtual int open(const QString& path) = 0;
  virtual void close(int fd) = 0;
  virtual int ioctl(int fd, unsigned long request, void* arg) = 0;
  virtual void* mmap(size_t length, int fd, off_t offset) = 0;
  virtual void munmap(void* address, size_t length) = 0;
  // Waits up to timeout_ms for a filled buffer: > 0 ready, 0 timed out, < 0 error (errno).
  virtual int poll(int fd, int timeout_ms) = 0;

  static V4l2Io& system();
};

class V4l2Cameras {
 public:
  explicit V4l2Cameras(V4l2Io& io) : io_(io) {}
  QList<CaptureDevice> devices();
  // Streams the format whose size equals width x height, else the smallest larger one (scaled
  // down), else the largest; null when the device refuses.
  std::unique_ptr<CaptureSource> open(const CaptureDevice& device, int width, int height);

 private:
  V4l2Io& io_;
};

}  // namespace platform
