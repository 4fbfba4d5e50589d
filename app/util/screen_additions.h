// Screen, window and image geometry helpers: NSScreen's additions, the window and view
// additions (active, Retina, pointer over the view), the identifier search, the aspect-fit
// scales, and the packed bottom-up BGR buffer of the desktop-sharing capture.
// Screens and windows: main thread. The scale and image helpers keep no state: any thread.
#pragma once

#include <QtGui/QImage>

#include <cstddef>
#include <optional>

#include "app/platform/appkit/screen.h"
#include "app/platform/foundation/geometry.h"

namespace platform {
class Event;
class View;
class Window;
}  // namespace platform

struct NSScreenAdditions {
  static quint32 displayID(const platform::Screen& screen);
  static bool hasMenuBar(const platform::Screen& screen);
  static bool hasDockBar(const platform::Screen& screen);
  static bool isRetinaDisplay(const platform::Screen& screen);  // 1 and -1 read as YES
  static platform::Rect unionAllScreensFrame();
  static std::optional<platform::Screen> screenFromPoint(const platform::Point& p);
  static std::optional<platform::Screen> screenFromRect(const platform::Rect& r);
  static platform::Size deviceSizeOfScreen(const platform::Screen* screen);
  static platform::Size deviceResolutionOfScreen(const platform::Screen* screen);
  static qint32 isRetinaDisplayOfScreen(const platform::Screen* screen);  // 1, 0, or -1 when unknown
  static platform::Point convertFromPoint(const platform::Point& p, const platform::Screen* screen);
};

struct QVSessivo_Additions {
  static bool isWindowActive(const platform::Window* window);
  static bool isWindowActive(const platform::View* view);
  static bool isRetinaDisplay(const platform::Window* window);
  static bool isRetinaDisplay(const platform::View* view);
  // Whether the live pointer is over the view: for state changes that carry no event.
  static bool hitMouseLocationInView(const platform::View* view);
  // Whether a mouse event happened over the view, judged by the position it carries: the pointer
  // may have moved on by the time a busy program handles the event.
  static bool hitEventLocationInView(const platform::View* view, const platform::Event& event);
};

struct YWCustomEvent {
  static platform::View* viewWithIdentifier(const QString& identifier, const platform::View* view);
};

struct YWSizeScale {
  static platform::Size getImageScaleFromRect(const platform::Size& area, const platform::Size& image);
};

struct QVScaleUtility {
  static float ScaleOfScaleWidth(double width, double height, double frameWidth, double frameHeight);
  static float CGScaleOfSize(const platform::Size& size, const platform::Size& frame);
  static float NSScaleOfSize(const platform::Size& size, const platform::Size& frame);
  // `size` scaled by NSScaleOfSize to fit `frame`, centred in it (aspect kept).
  static platform::Rect NSCentredRectOfSize(const platform::Size& size, const platform::Size& frame);
};

struct YWImageHelper {
  // Width × height pixels of blue, green, red (0 stored as 1), premultiplied, rows bottom-up,
  // written to `mapData`. Null without writing when the buffer is null or shorter than
  // width × height × 3 bytes, or the image is empty.
  static unsigned char* convertImageToBitmapRGB(const QImage& image, unsigned char* mapData, std::size_t length);
};
