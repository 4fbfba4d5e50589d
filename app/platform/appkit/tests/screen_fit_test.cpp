#include <gtest/gtest.h>

#include <memory>

#include "app/platform/appkit/window.h"
#include "tests/support/qt/fake_screens.h"
#include "tests/support/qt/qt_printers.h"

namespace {

using peltrix_test::fakeScreen;
using platform::Rect;
using platform::ScreenInfo;
using platform::Size;

// A screen whose work area leaves a panel of 30 points at its top.
ScreenInfo withTopPanel(double x, double y, double w, double h) {
  ScreenInfo info = fakeScreen(x, y, w, h);
  info.visibleFrame = Rect(x, y, w, h - 30);
  return info;
}

// Where a shown window kept inside its screen ends, from where it was put, on the screens there
// are: on the screen it is on, or the nearest one (the primary when two are as near) when it meets
// none, and never larger than that screen's work area, whatever its least size.
TEST(ScreenFit, AWindowEndsInsideTheWorkAreaOfItsScreenOrOfTheNearest) {
  struct Case {
    const char* what;
    QList<ScreenInfo> screens;
    Rect put;
    Size least;
    Rect fitted;
  };
  const QList<ScreenInfo> one{withTopPanel(0, 0, 1280, 800)};
  const QList<ScreenInfo> two{withTopPanel(0, 0, 1280, 800), fakeScreen(1280, 0, 1024, 800)};
  const Case cases[] = {
      {"inside: left alone", one, Rect(100, 100, 400, 300), {}, Rect(100, 100, 400, 300)},
      {"under the panel: moved down", one, Rect(100, 600, 400, 300), {}, Rect(100, 470, 400, 300)},
      {"partly off the left: moved in", one, Rect(-50, 100, 400, 300), {}, Rect(0, 100, 400, 300)},
      {"larger than its screen: shrunk to the work area", one, Rect(100, 100, 1600, 1000), {}, Rect(0, 0, 1280, 770)},
      {"a least size larger than the screen: the screen wins", one, Rect(10, 10, 400, 300), {2000, 900},
       Rect(0, 0, 1280, 770)},
      {"off every screen: onto the nearest place", one, Rect(3000, 200, 400, 300), {}, Rect(880, 200, 400, 300)},
      {"off every screen and larger than it", one, Rect(3000, 3000, 1600, 1000), {}, Rect(0, 0, 1280, 770)},
      {"below every screen", one, Rect(200, -900, 400, 300), {}, Rect(200, 0, 400, 300)},
      {"on the second screen", two, Rect(2000, 700, 400, 300), {}, Rect(1904, 500, 400, 300)},
      {"off both, nearer the second: onto the second", two, Rect(2500, 100, 1200, 900), {},
       Rect(1280, 0, 1024, 800)},
      {"as near to both: onto the primary", two, Rect(1180, 1000, 200, 100), {}, Rect(1080, 670, 200, 100)},
      {"no screen at all: left alone", {}, Rect(3000, 3000, 400, 300), {}, Rect(3000, 3000, 400, 300)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    peltrix_test::FakeScreens screens(c.screens);
    std::unique_ptr<platform::Window> window(platform::make<platform::Window>(c.put));
    window->keepInsideScreen(c.least);
    window->makeKeyAndOrderFront();
    window->setFrame(c.put, true);  // wherever showing it put it
    window->screenFit()->fitFrameToScreen();
    EXPECT_EQ(platform::stringFromRect(window->frame()), platform::stringFromRect(c.fitted));
  }
}

}  // namespace
