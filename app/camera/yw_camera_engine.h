// YWCameraEngine: the process's camera capture engine, as the bridge asks it for cameras and
// capture (YWCameraEngineBase). Its capture comes with the camera subsystem; until then it knows
// no camera, so the engine is told of none and every capture start is refused. Main thread.
#pragma once

#include "app/bridge/meeting_collaborators.h"

class YWCameraEngine final : public YWCameraEngineBase {
 public:
  static YWCameraEngine* sharedInstance();
  // Makes the shared instance the bridge's camera engine.
  static void install();

  uint64_t numberOfCaptureDevices() override { return 0; }
  QList<YWCaptureDevice> getCameraDeviceList() override { return {}; }
  QVariantList getCurrentCameraInfos() override { return {}; }
  void startCameraCapture(const QString& uniqueID, int width, int height, int fps, YWCameraRenderBase* vSink) override;
  void stopCameraCapture() override {}
};
