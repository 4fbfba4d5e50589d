// The camera as the capture engine sees it (AVCaptureDevice and its input): the listed devices
// with their capture sizes, and the backend that lists them and opens a running source of
// BGRA pictures. The system backend lists V4L2 cameras, or the Y4M test cameras of
// PELTRIX_CAMERA_SOURCES="unique|name|path;..." when that is set; tests install their own.
// Listing and opening: main thread. A source: one reader thread, stop() from any thread.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

#include "app/platform/drawing/bitmap_context.h"
#include "app/platform/foundation/geometry.h"

namespace platform {

struct CaptureDevice {
  QString uniqueID;       // the /dev/v4l/by-id link, else bus_info + card; the Y4M source's own
  QString localizedName;  // the card's name
  QString modelID;        // the driver's name
  QString path;           // the device node or the Y4M file or FIFO
  QList<Size> formatSizes;  // one per capture size, in the device's order, without repeats
};

// A running camera. nextFrame blocks until the next picture at the size it was opened with,
// and returns null once the camera is gone (unplugged, end of a FIFO) or stop() was called.
class CaptureSource {
 public:
  virtual ~CaptureSource() = default;
  virtual PixelBufferRef nextFrame() = 0;
  virtual void stop() = 0;
};

class CaptureBackend {
 public:
  virtual ~CaptureBackend() = default;
  virtual QList<CaptureDevice> devices() = 0;
  // A source delivering width x height BGRA pictures, or null when the device cannot start.
  virtual std::unique_ptr<CaptureSource> open(const CaptureDevice& device, int width, int height) = 0;

  // The backend in force: the one installed for tests, else the system's.
  static CaptureBackend& current();
  // Not owned; nullptr restores the system's.
  static void setForTests(CaptureBackend* backend);
};

}  // namespace platform
