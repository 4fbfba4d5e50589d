#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "app/platform/appkit/window.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/windows/dismiss_alert_controller.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"

namespace {

using platform::Color;
using platform::Rect;

QImage screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

// How far a pixel has gone from the background towards the banner's own colour, on the channel
// where the two differ most: 0 is the background, 1 the banner drawn at full strength.
double blend(const QColor& pixel, const QColor& background, const QColor& full) {
  const int channels[3][3] = {{pixel.red(), background.red(), full.red()},
                              {pixel.green(), background.green(), full.green()},
                              {pixel.blue(), background.blue(), full.blue()}};
  int best = 0;
  for (int c = 1; c < 3; ++c) {
    if (std::abs(channels[c][2] - channels[c][1]) > std::abs(channels[best][2] - channels[best][1])) best = c;
  }
  return double(channels[best][0] - channels[best][1]) / double(channels[best][2] - channels[best][1]);
}

// The screen's colour at the banner's point, waited for until the window system shows it.
QColor shownAt(const QPoint& p, const std::function<bool(const QColor&)>& ready) {
  QColor seen;
  peltrix_test::spinUntil(
      [&] {
        const QImage shot = screen();
        if (!shot.valid(p)) return false;
        seen = shot.pixelColor(p);
        return ready(seen);
      },
      20000);
  return seen;
}

// A main-window banner over a light window fades as one on a real X screen: half-way through its
// fade, the band's edge (its own fill only) and its middle (where the text label lies over the
// fill) carry the same share of the banner colour, about the animated alpha.
TEST(BannerXvfb, TheWholeBandFadesWithOneAlpha) {
  peltrix_test::FakePlatformClock clock;
  std::unique_ptr<platform::Window> window(platform::make<platform::Window>(Rect(100, 100, 600, 400)));
  window->setBackgroundColor(Color::colorWithDeviceBytes(250, 250, 250, 255));
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return window->isVisible(); }, 20000));
  platform::View* area = window->contentView();
  const QColor background(250, 250, 250);
  const QPoint corner = area->mapToGlobal(QPoint(0, 0));
  ASSERT_EQ(shownAt(corner + QPoint(5, 5), [&](const QColor& c) { return c == background; }), background);

  QPointer<QVDismissAlertView> banner = QVDismissMainController::showDismissAlertMessageTopSpace(
      QStringLiteral("Recording started"), QVBaseFont::systemFontOfSize(19), QVDismissMainController::alertTextColor(),
      QVDismissMainController::alertBackgroundColor(), area, 52, false, 3.0);
  ASSERT_FALSE(banner.isNull());
  auto advance = [&](double ms) {
    for (double done = 0; done < ms; done += 10) {
      clock.advanceMs(std::min(10.0, ms - done));
      peltrix_test::drainEvents();
    }
  };
  // Points of the band in screen coordinates: the fill between the rounded corner and the label,
  // and the label's left part, clear of the centred text.
  const QRect band(banner->mapToGlobal(QPoint(0, 0)), banner->size());
  const QPoint outer(band.left() + 6, band.center().y());
  const QPoint inner(band.left() + 16, band.center().y());
  advance(400);
  ASSERT_EQ(banner->presentationAlpha().value_or(banner->alphaValue()), 1.0);
  // Faded in: the fill alone over the background, at the edge and in the middle alike.
  const QColor fill = QVDismissMainController::alertBackgroundColor().toQColor();
  const double a = fill.alphaF();
  auto over = [a](int top, int under) { return qRound(top * a + under * (1 - a)); };
  const QColor full(over(fill.red(), background.red()), over(fill.green(), background.green()),
                    over(fill.blue(), background.blue()));
  auto near = [](const QColor& x, const QColor& y) {
    return std::abs(x.red() - y.red()) <= 3 && std::abs(x.green() - y.green()) <= 3 &&
           std::abs(x.blue() - y.blue()) <= 3;
  };
  for (const QPoint& p : {outer, inner}) {
    const QColor seen = shownAt(p, [&](const QColor& c) { return near(c, full); });
    EXPECT_TRUE(near(seen, full)) << seen.name().toStdString() << " for " << full.name().toStdString();
  }

  banner->closeButtonDidPress(QVariant());
  advance(150);  // half of the close's fade
  const double alpha = banner->presentationAlpha().value_or(banner->alphaValue());
  ASSERT_GT(alpha, 0.2);
  ASSERT_LT(alpha, 0.8);
  QImage shot;
  ASSERT_TRUE(peltrix_test::spinUntil(
      [&] {
        shot = screen();
        return std::abs(blend(shot.pixelColor(outer), background, full) - alpha) < 0.05;
      },
      20000));
  const double at_edge = blend(shot.pixelColor(outer), background, full);
  const double in_middle = blend(shot.pixelColor(inner), background, full);
  EXPECT_NEAR(in_middle, at_edge, 0.05) << "edge " << shot.pixelColor(outer).name().toStdString() << ", middle "
                                        << shot.pixelColor(inner).name().toStdString();
  advance(3000);
}

}  // namespace
