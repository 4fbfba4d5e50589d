// Y4mCameras: the test cameras of PELTRIX_CAMERA_SOURCES="unique|name|path;...", Y4M files or
// FIFOs standing in for the V4L2 devices. A file loops at its own frame rate on the platform
// clock; a FIFO delivers its frames as they come and ends, as an unplugged camera does, when its
// writer goes. A FIFO is opened (without waiting for a writer) when it is first listed and kept
// open, so that its header, read once, gives its size. Main thread, but the sources they open.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>

#include "app/platform/capture/capture_device.h"

namespace platform {

class Y4mCameras {
 public:
  static constexpr char kEnvironmentKey[] = "PELTRIX_CAMERA_SOURCES";
  static bool configured();
  static Y4mCameras& shared();  // over the environment's list

  explicit Y4mCameras(const QString& spec);
  ~Y4mCameras();
  QList<CaptureDevice> devices();
  std::unique_ptr<CaptureSource> open(const CaptureDevice& device, int width, int height);

  struct Fifo;

 private:
  struct Entry {
    QString unique;
    QString name;
    QString path;
  };
  QList<Entry> entries_;
  QHash<QString, std::shared_ptr<Fifo>> fifos_;
};

}  // namespace platform
