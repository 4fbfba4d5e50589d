// What the video tiles ask of the meeting window above them: whether the meeting view can show
// video now (isCanDisplayVideoState), whether one of its areas fills it in full-screen view mode
// and which (theFullScreenState: 0 none, 1 the multimedia area, 2 the video panel), and whether
// the view is in the platform's full-screen mode. Until the window installs its hooks, the
// defaults answer as no window would: no video, no full screen.
//
// Install from the main thread before the first meeting window; not owned. Main thread only.
#pragma once

#include <cstdint>

class QVVideoTilesWindowHooks {
 public:
  virtual ~QVVideoTilesWindowHooks() = default;
  virtual bool isCanDisplayVideoState() { return false; }
  virtual bool isFullScreenViewMode() { return false; }
  virtual int64_t theFullScreenState() { return 0; }
  virtual bool isInFullScreenMode() { return false; }

  static QVVideoTilesWindowHooks& installed();
  // nullptr restores the defaults.
  static void install(QVVideoTilesWindowHooks* hooks);
};
