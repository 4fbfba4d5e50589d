// Where the program's own windows are covered: in a monitor's portal frame (placed from the
// layout, scaled, or on every screen the monitor may be when the portal does not say), and on
// the X root with the window manager's frame around the client.
#include <gtest/gtest.h>

#include "app/platform/windowserver/monitor_frame_places.h"
#include "app/platform/windowserver/x11_own_windows.h"

namespace {

using platform::MonitorOfStream;
using platform::monitorFramePlaces;

// Rectangles go in as layout coordinates and come out in the frame's pixels; the lists are
// compared exactly, so their order counts too.
TEST(OwnWindowPlaces, MonitorFramesPlaceTheLayoutsRectanglesScaledAndOutward) {
  // The sizes differ, so a stream's size alone can pick a screen: 1920x1080 is the second, whose
  // left edge at 1440 turns x 1500 into 60.
  const QList<QRect> twoScreens{QRect(0, 0, 1440, 900), QRect(1440, 0, 1920, 1080)};
  struct Case {
    const char* name;
    QList<QRect> rects;
    MonitorOfStream monitor;
    QSize frame;
    QList<QRect> screens;
    QList<QRect> places;
  };
  // Edges round outward after scaling. In the fractional case 4/3 takes 1..2 to 1.33..2.67, hence
  // 1..3. Where no screen matches, the first scales by 1280/1440 and 720/900, so 10..30 becomes
  // 8..27 across and 8..24 down; the second scales by 2/3 from its own corner, so 1450 lies 10 in
  // and its window spans 6..14.
  const Case cases[] = {
      {"the second monitor, told, at its own size", {QRect(1500, 100, 200, 100)}, {QPoint(1440, 0), QSize(1920, 1080)},
       QSize(1920, 1080), twoScreens, {QRect(60, 100, 200, 100)}},
      {"a monitor of scale 2: its frame has twice the layout's pixels", {QRect(10, 20, 30, 40)},
       {QPoint(0, 0), QSize(720, 450)}, QSize(1440, 900), {}, {QRect(20, 40, 60, 80)}},
      {"a fractional scale covers every touched pixel", {QRect(1, 1, 1, 1)}, {QPoint(0, 0), QSize(3, 3)}, QSize(4, 4),
       {}, {QRect(1, 1, 2, 2)}},
      {"cut to the monitor; a window elsewhere is not placed", {QRect(1400, 850, 100, 100), QRect(2000, 0, 10, 10)},
       {QPoint(0, 0), QSize(1440, 900)}, QSize(1440, 900), twoScreens, {QRect(1400, 850, 40, 50)}},
      {"no place told: the screen of the stream's size", {QRect(1500, 100, 200, 100), QRect(10, 10, 5, 5)},
       {std::nullopt, QSize(1920, 1080)}, QSize(1920, 1080), twoScreens, {QRect(60, 100, 200, 100)}},
      {"no place nor size: the screen of the frame's size", {QRect(10, 10, 5, 5)}, {std::nullopt, QSize()},
       QSize(1440, 900), twoScreens, {QRect(10, 10, 5, 5)}},
      {"no screen of that size: every screen, each scaled to the frame", {QRect(10, 10, 20, 20), QRect(1450, 0, 10, 10)},
       {std::nullopt, QSize(1280, 720)}, QSize(1280, 720), twoScreens,
       {QRect(8, 8, 19, 16), QRect(6, 0, 8, 7)}},
      {"an empty frame places nothing", {QRect(10, 10, 5, 5)}, {QPoint(0, 0), QSize(10, 10)}, QSize(), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(monitorFramePlaces(c.rects, c.monitor, c.frame, c.screens), c.places);
  }
}

TEST(OwnWindowPlaces, TheFrameExtentsGrowTheClientUnlessBroken) {
  const QRect client(100, 50, 400, 300);
  // The extents run left, right, top, bottom: x is 100 - 1, y is 50 - 20, the width 400 + 1 + 2
  // and the height 300 + 20 + 3.
  EXPECT_EQ(platform::X11OwnWindows::withFrame(client, {1, 2, 20, 3}), QRect(99, 30, 403, 323));
  EXPECT_EQ(platform::X11OwnWindows::withFrame(client, {}), client);
  EXPECT_EQ(platform::X11OwnWindows::withFrame(client, {1, 2, 3}), client);
  // One absurdly large extent discards all four, the plausible ones included, and the client comes
  // back unchanged.
  EXPECT_EQ(platform::X11OwnWindows::withFrame(client, {1, 2, 0xFFFFFFF0u, 3}), client);
}

}  // namespace
