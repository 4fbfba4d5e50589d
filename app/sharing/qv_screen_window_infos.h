// QVScreenWindowInfos: one entry of the window server's window list, with the window's picture
// taken on demand and a cached test whether that picture is wholly transparent; its class
// operations read the live list (every query asks the window server afresh). Rectangles are
// global display points (origin top left of the primary screen). Main thread only.
#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>

#include <memory>
#include <optional>

#include "app/platform/foundation/geometry.h"
#include "app/platform/windowserver/window_server.h"

class QVScreenWindowInfos {
 public:
  using Ref = std::shared_ptr<QVScreenWindowInfos>;
  // Flag bits of the list.
  static constexpr long kSkipSystemLevel = 1;
  static constexpr long kSkipOwnProcess = 2;

  // The on-screen windows front to back, less those the flags leave out; nullopt without a list.
  static std::optional<QList<Ref>> arrayWindowInfosWithFlags(long flags);
  // An entry with the list's values; nil for an entry without a window number.
  static Ref windowInfosWithDictionary(const platform::WindowInfo& info);
  // Below 0, the dock, the main menu and the status levels.
  static bool isSystemLevel(int32_t level);
  static int32_t windowPidWithWindowNumber(uint32_t window);  // -1 when not on screen
  static platform::Rect screenRectWithWindowNumber(uint32_t window);  // zero when none
  static platform::Rect screenNSRectWithWindowNumber(uint32_t window);  // the same, screen space
  static platform::Point carbonScreenPointFromCocoaScreenPoint(const platform::Point& p);

  // The picture: the stored one unless forced or none is stored (then captured and stored).
  QImage getImageForWindowInfos(bool force);
  void fillInImageForWindowInfos();
  void cleanInImageForWindowInfos() { windowImage = QImage(); }
  // YES when the picture drawn at 8 x 8 has alpha 0 everywhere; opaque pictures never are.
  static bool isImageAllTransparent(const QImage& image);
  // The test of the stored picture (captured when missing), made once.
  bool isFullyTransparent();
  bool isWindowServerLevel() const { return connectionID == 0; }
  bool isPopMenuWindowLevel() const;
  bool isDesktopWindowLevel() const { return windowLayer == platform::kDesktopWindowLevel; }
  bool isDockWindowLevel() const;
  platform::Rect boundsFromWindowBounds() const;
  platform::Rect boundsFromWindowBoundsNSRect() const;
  QString description() const;

  int32_t windowLayer = 0;
  uint32_t windowNumber = 0;
  int32_t windowOwnerPID = -1;
  double windowWindowAlpha = 1;
  bool windowIsOnscreen = false;
  QString windowName;       // null: none reported
  QString windowOwnerName;  // null: none reported
  std::optional<platform::Rect> windowBounds;
  int connectionID = 0;
  QImage windowImage;
  bool hasBeenCheckForFullyTransparent = false;

 private:
  bool fullyTransparent_ = false;
};
