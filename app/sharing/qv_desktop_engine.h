// QVDesktopEngine: the desktop capture engine, as the bridge's sharing slice sees it
// (QVDesktopEngineBase): told when a local share begins and ends, asked for the frame rate and
// for a capture, and read through its capture buffer under its lock. Capturing comes with the
// sharing subsystem; until then the buffer stays empty, so every frame pull answers "no picture".
// Main thread, but for the rate query and the buffer (see the base).
#pragma once

#include "app/bridge/meeting_collaborators.h"

class QVDesktopEngine final : public QVDesktopEngineBase {
 public:
  // Capture modes.
  static constexpr int kScreen = 1;
  static constexpr int kScreenRegion = 2;
  static constexpr int kWindow = 4;

  static QVDesktopEngine* sharedInstance();
  // Makes the shared instance the bridge's desktop capture engine.
  static void install();

  void OnAsBegin(int64_t) override {}
  void OnAsEnd() override {}
  // One window is captured at 6 frames per second, anything else at mFps.
  int OnAsQueryFps() override { return captureMode == kWindow ? 6 : mFps; }
  void OnAsCaptureDataPerformFromThreadMode() override {}

  int captureMode = 0;
  int mFps = 10;
};
