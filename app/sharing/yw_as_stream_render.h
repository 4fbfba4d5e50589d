// YWASStreamRender: the renderer of desktop shares received from others. Its drawing path comes
// with the sharing subsystem; until then it drops every frame. Called on the sharing decode
// thread.
#pragma once

#include "app/bridge/meeting_collaborators.h"

class YWASStreamRender final : public YWASStreamRenderBase {
 public:
  static YWASStreamRender* sharedInstance();
  // Makes the shared instance the bridge's received-share renderer.
  static void install();

  void OnAsStreamData(const char*, uint32_t, int, int) override {}
};
