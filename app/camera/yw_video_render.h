// YWVideoRender: the renderer of decoded remote frames. Its drawing path comes with the camera
// subsystem; until then it drops every frame. Called on the engine's decode threads.
#pragma once

#include "app/bridge/meeting_collaborators.h"

class YWVideoRender final : public YWVideoRenderBase {
 public:
  static YWVideoRender* sharedInstance();
  // Makes the shared instance the bridge's video renderer.
  static void install();

  void OnVideoData4Render(int64_t userID, int width, int height, uint32_t frameFormat, float displayRatio,
                          const void* data, int len) override;
};
