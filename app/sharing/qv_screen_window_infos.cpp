/*
 * Turns the window server's list into entries with a window's identity, level and bounds, and
 * answers single questions about a window by its number. arrayWindowInfosWithFlags filters the
 * list and leaves each entry to windowInfosWithDictionary, which converts pixel bounds to display
 * points. Pictures are captured later, entry by entry, and kept in windowImage; the transparency
 * test works on that stored picture and remembers its answer.
 */
#include "app/sharing/qv_screen_window_infos.h"

#include <QtGui/QPainter>

#include <unistd.h>

#include "app/sharing/qv_desktop_engine.h"

using platform::Rect;

std::optional<QList<QVScreenWindowInfos::Ref>> QVScreenWindowInfos::arrayWindowInfosWithFlags(long flags) {
  const std::optional<QList<platform::WindowInfo>> list = platform::WindowServer::shared().windowList();
  // An empty list, by contrast, means the read worked and nothing was left to return.
  if (!list) return std::nullopt;
  const int32_t me = static_cast<int32_t>(getpid());
  QList<Ref> entries;
  for (const platform::WindowInfo& info : *list) {
    // The flags combine as bits: 3 applies both tests, 0 neither.
    if ((flags & kSkipSystemLevel) != 0 && isSystemLevel(info.level)) continue;
    if ((flags & kSkipOwnProcess) != 0 && info.ownerPID == me) continue;
    // Entries refused for having no window number are dropped here, so the result holds no null
    // references.
    if (Ref entry = windowInfosWithDictionary(info)) entries.append(entry);
  }
  return entries;
}

QVScreenWindowInfos::Ref QVScreenWindowInfos::windowInfosWithDictionary(const platform::WindowInfo& info) {
  if (info.number == 0) return nullptr;
  auto entry = std::make_shared<QVScreenWindowInfos>();
  entry->windowLayer = info.level;
  entry->windowNumber = info.number;
  entry->windowOwnerPID = info.ownerPID;
  entry->windowName = info.name;
  entry->windowOwnerName = info.ownerName;
  entry->windowWindowAlpha = info.alpha;
  entry->windowIsOnscreen = info.onScreen;
  entry->windowBounds = QVDesktopEngine::globalRectOfPixels(info.bounds);
  return entry;
}

bool QVScreenWindowInfos::isSystemLevel(int32_t level) {
  return level < 0 || level == platform::kDockWindowLevel || level == platform::kMainMenuWindowLevel ||
         level == platform::kStatusWindowLevel;
}

int32_t QVScreenWindowInfos::windowPidWithWindowNumber(uint32_t window) {
  const std::optional<QList<platform::WindowInfo>> list = platform::WindowServer::shared().windowList();
  if (!list) return -1;
  for (const platform::WindowInfo& info : *list)
    if (info.number == window) return info.ownerPID;
  return -1;
}

Rect QVScreenWindowInfos::screenRectWithWindowNumber(uint32_t window) {
  if (window == 0) return Rect();
  const QRect pixels = platform::WindowServer::shared().windowRect(window);
  // Tested before the conversion, so a missing window gives the plain zero rectangle, not a
  // converted empty one.
  return pixels.isEmpty() ? Rect() : QVDesktopEngine::globalRectOfPixels(pixels);
}

Rect QVScreenWindowInfos::screenNSRectWithWindowNumber(uint32_t window) {
  return QVDesktopEngine::flippedScreenBoundsToBounds(screenRectWithWindowNumber(window));
}

platform::Point QVScreenWindowInfos::carbonScreenPointFromCocoaScreenPoint(const platform::Point& p) {
  return QVDesktopEngine::carbonPointForCocoaPoint(p);
}

QImage QVScreenWindowInfos::getImageForWindowInfos(bool force) {
  if (!force && !windowImage.isNull()) return windowImage;
  const QImage image = QVDesktopEngine::captureImageOfWindow(windowNumber);
  // A failed capture keeps the earlier picture, so even a forced call can return an older one.
  if (!image.isNull()) windowImage = image;
  return windowImage;
}

void QVScreenWindowInfos::fillInImageForWindowInfos() {
  if (windowImage.isNull()) getImageForWindowInfos(true);
}

bool QVScreenWindowInfos::isImageAllTransparent(const QImage& image) {
  // A missing picture proves nothing, so a window whose capture failed does not count as
  // transparent.
  if (image.isNull()) return false;
  QImage sample(8, 8, QImage::Format_ARGB32_Premultiplied);
  sample.fill(Qt::transparent);
  {
    // The painter lives in its own block so that drawing has ended before the pixels are read.
    QPainter p(&sample);
    p.drawImage(QRect(0, 0, 8, 8), image);
  }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (qAlpha(sample.pixel(x, y)) != 0) return false;
  return true;
}

bool QVScreenWindowInfos::isFullyTransparent() {
  if (hasBeenCheckForFullyTransparent) return fullyTransparent_;
  // Set before the capture, so the answer stands until this flag is cleared, even if the capture
  // fails or the picture is replaced later.
  hasBeenCheckForFullyTransparent = true;
  fillInImageForWindowInfos();
  fullyTransparent_ = isImageAllTransparent(windowImage);
  return fullyTransparent_;
}

bool QVScreenWindowInfos::isPopMenuWindowLevel() const {
  return windowLayer == platform::kPopUpMenuWindowLevel || windowLayer == platform::kMainMenuWindowLevel;
}

bool QVScreenWindowInfos::isDockWindowLevel() const {
  // Takes in one level on either side, where isSystemLevel wants an exact match: a dock level of
  // 20 would accept 19, 20 and 21.
  return windowLayer >= platform::kDockWindowLevel - 1 && windowLayer <= platform::kDockWindowLevel + 1;
}

// An entry without bounds reads as the zero rectangle, which a caller cannot tell from a real
// empty one.
Rect QVScreenWindowInfos::boundsFromWindowBounds() const { return windowBounds.value_or(Rect()); }

Rect QVScreenWindowInfos::boundsFromWindowBoundsNSRect() const {
  return QVDesktopEngine::flippedScreenBoundsToBounds(boundsFromWindowBounds());
}

QString QVScreenWindowInfos::description() const {
  return QStringLiteral("\nWindow ID    :%1\nWindow Level :%2\nWindow Title :%3\nWindow Name  :%4\nWindow Pid   :%5")
      .arg(windowNumber)
      .arg(windowLayer)
      .arg(windowName, windowOwnerName)
      .arg(windowOwnerPID);
}
