#include "app/camera/yw_camera_engine.h"

YWCameraEngine* YWCameraEngine::sharedInstance() {
  static YWCameraEngine* engine = new YWCameraEngine();
  return engine;
}

void YWCameraEngine::install() { meetingCollaborators().cameraEngine = sharedInstance(); }

void YWCameraEngine::startCameraCapture(const QString& /*uniqueID*/, int /*width*/, int /*height*/, int /*fps*/,
                                        YWCameraRenderBase* /*vSink*/) {
  // No camera to capture from yet.
}
