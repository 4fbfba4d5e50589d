/*
 * Chooses where cameras come from: an installed backend wins, else the system one, which asks on
 * every call whether Y4M cameras are configured and falls back to V4L2.
 */
#include "app/platform/capture/capture_device.h"

#include "app/platform/capture/v4l2_camera.h"
#include "app/platform/capture/y4m_camera.h"

namespace platform {

namespace {

CaptureBackend* installed = nullptr;

class SystemBackend final : public CaptureBackend {
 public:
  QList<CaptureDevice> devices() override {
    if (Y4mCameras::configured()) return Y4mCameras::shared().devices();
    return V4l2Cameras(V4l2Io::system()).devices();
  }
  std::unique_ptr<CaptureSource> open(const CaptureDevice& device, int width, int height) override {
    if (Y4mCameras::configured()) return Y4mCameras::shared().open(device, width, height);
    // The V4l2Cameras object is a temporary, so the source it returns has to work without it.
    return V4l2Cameras(V4l2Io::system()).open(device, width, height);
  }
};

}  // namespace

CaptureBackend& CaptureBackend::current() {
  static SystemBackend system;
  return installed != nullptr ? *installed : system;
}

void CaptureBackend::setForTests(CaptureBackend* backend) { installed = backend; }

}  // namespace platform
