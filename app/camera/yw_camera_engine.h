// YWCameraEngine: the application's one camera. It lists the cameras with their capture sizes
// and runs one capture session for two clients at once, the settings panel's preview (status
// bit 2) and the frame pacer that feeds the conference engine (bit 1); the session runs while
// either bit is set, at the camera's largest usable size, in BGRA.
// Threads: listing and control on the main thread. Frames arrive on the serial capture queue
// "videoQueueEX", where the fan-out calls the preview delegate and the receiver under one mutex;
// setPreviewDelegate and stopCameraCapture take it, so no call is in flight once they return.
// The receiver is not owned and must outlive the capture (the pacer is a process singleton).
#pragma once

#include <QtCore/QVariantMap>

#include <memory>
#include <mutex>

#include "app/bridge/meeting_collaborators.h"
#include "app/camera/qv_camera_preview_delegate.h"
#include "app/meeting/state/meeting_services.h"
#include "app/platform/capture/capture_session.h"

class YWCameraEngine final : public YWCameraEngineBase, public QVCameraEngineService {
 public:
  static constexpr int64_t kStatusCapture = 1;
  static constexpr int64_t kStatusPreview = 2;

  static YWCameraEngine* sharedInstance();
  // Makes the shared instance the bridge's camera engine and the meeting's camera service.
  static void install();

  // ---- Listing (any time; touches no session state) ----
  QList<platform::CaptureDevice> getVideoDevices();
  uint64_t numberOfCaptureDevices() override;
  QList<YWCaptureDevice> getCameraDeviceList() override;
  QString defualtCameraUniqueIDName();
  QString currentCameraUniqueIDName();
  QVariantList getCurrentCameraInfos() override;
  // The largest size up to 1280 wide or 720 high; the zero size for an unknown camera.
  platform::Size getMaxCameraPixelSize(const QString& uniqueID);
  int64_t videoOrientation() const { return 1; }

  // ---- Session control (main thread) ----
  void startCameraPreview(const QString& uniqueID, int width, int height, int fps);
  void resetCameraPreview(const QString& uniqueID, int width, int height, int fps) override;
  void stopCameraPreview() override;
  void startCameraCapture(const QString& uniqueID, int width, int height, int fps, YWCameraRenderBase* vSink) override;
  void stopCameraCapture() override;
  // Builds and starts a new session; 1 when it runs, else 0.
  int startCaptureVideo(const QString& uniqueID, int width, int height, int fps);
  void stopVideoCapture();
  void setPreviewDelegate(QVCameraPreviewDelegate* delegate) override;
  // Clears the preview delegate when it is that one (a panel going away).
  void clearPreviewDelegate(QVCameraPreviewDelegate* delegate);
  int64_t myStatus() override { return myStatus_; }

  // ---- State the tests read ----
  platform::CaptureSession* mySession() { return mySession_.get(); }
  int mWidth = 0;
  int mHeight = 0;

  // The session size for a largest usable width W (and height H for the low preset).
  static platform::Size presetSize(int W, int H);

 private:
  YWCameraEngine() = default;
  void captureOutput(const platform::SampleBufferRef& sample);  // capture queue
  void installDelegate();

  int64_t myStatus_ = 0;
  std::unique_ptr<platform::CaptureSession> mySession_;
  std::mutex fanOut_;  // guards the two receivers
  QVCameraPreviewDelegate* previewDelegate_ = nullptr;
  QVCaptureOutputReceiver* mSink_ = nullptr;
};
