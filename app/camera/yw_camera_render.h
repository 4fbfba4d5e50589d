// YWCameraRender: the frame pacer between the camera engine and the engine's capture sink. The
// bridge arms and disarms it under its lock (YWCameraRenderBase); the pacing itself comes with
// the camera subsystem, so for now no frame is delivered. Any thread, under lock().
#pragma once

#include "app/bridge/meeting_collaborators.h"

class YWCameraRender final : public YWCameraRenderBase {
 public:
  static YWCameraRender* sharedInstance();
  // Makes the shared instance the bridge's frame pacer.
  static void install();
};
