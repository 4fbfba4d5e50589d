// platform::Screen: NSScreen over QScreen, behind a source that tests replace with fakes.
// Frames are in Cocoa screen space: origin at the bottom left of the primary (first) screen,
// y upward. The device description's "NSScreenNumber" is the screen's index + 1, its
// "NSDeviceResolution" is 72 × the device pixel ratio dpi. Main thread only.
#pragma once

#include <QtCore/QList>
#include <QtCore/QVariantMap>

#include <optional>

#include "app/platform/foundation/geometry.h"

namespace platform {

struct ScreenInfo {
  Rect frame;         // Cocoa screen space
  Rect visibleFrame;  // without panels and docks
  double devicePixelRatio = 1;
  QVariantMap extra;  // a fake's own device description entries (override the derived ones)
};

class ScreenSource {
 public:
  virtual ~ScreenSource() = default;
  virtual QList<ScreenInfo> screens() const = 0;
};

class Screen {
 public:
  // The system's screens, the primary first; through the installed source when there is one.
  static QList<Screen> screens();
  static std::optional<Screen> mainScreen();  // the first screen
  // Replaces the system's screens while `source` lives (nullptr restores them); not owned.
  static void setSource(const ScreenSource* source);
  // Cocoa screen space from Qt's global coordinates and back (primary screen's height).
  static Rect fromQtGlobal(double x, double y, double w, double h);
  static void toQtGlobal(const Rect& r, double* x, double* y);

  int index() const { return index_; }
  Rect frame() const { return info_.frame; }
  Rect visibleFrame() const { return info_.visibleFrame; }
  double backingScaleFactor() const { return info_.devicePixelRatio; }
  QVariantMap deviceDescription() const;
  friend bool operator==(const Screen& a, const Screen& b) { return a.index_ == b.index_; }

  Screen(int index, ScreenInfo info) : index_(index), info_(std::move(info)) {}

 private:
  int index_ = 0;
  ScreenInfo info_;
};

inline constexpr char kScreenNumberKey[] = "NSScreenNumber";
inline constexpr char kDeviceSizeKey[] = "NSDeviceSize";
inline constexpr char kDeviceResolutionKey[] = "NSDeviceResolution";

// NSStatusBar: Linux has no system menu bar, so its thickness is 0.
struct StatusBar {
  static double systemStatusBarThickness() { return 0; }
};

}  // namespace platform
