/*
 * Checks the size, placement, timing and removal of the banners made by QVDismissAlertController
 * and QVDismissMainController. The tests share a fixture with a shown 600 by 400 window, an
 * unflipped and a flipped area of that size, and a fake clock moved by advance. Expected sizes
 * come from the measured text, so they follow the installed font. The timing test steps the clock
 * and reads alpha, button state and superview, while the resize tests change an area's frame.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <functional>
#include <memory>

#include "app/platform/appkit/view.h"
#include "app/viewkit/resources/contorl_utility.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "app/viewkit/windows/dismiss_alert_controller.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/golden.h"

namespace {

using platform::Color;
using platform::Rect;
using platform::Size;
using views_fixtures::ShownWindow;

class FlippedArea : public platform::View {
  Q_OBJECT
 public:
  bool isFlipped() const override { return true; }
};

QSizeF lineOf(const QString& text, double points) {
  return NSContorlUtility::sizeForText(text, QVBaseFont::systemFontOfSize(points)->NSFont());
}

// The clock is declared first, so it is built before the window and its views and destroyed after
// them. Both areas fill the content, hence the 600 and 400 in the expected positions.
struct Banners : ::testing::Test {
  peltrix_test::FakePlatformClock clock;
  ShownWindow shown{Rect(100, 100, 600, 400)};
  platform::View* area = platform::make<platform::View>(Rect(0, 0, 600, 400), shown.content());
  platform::View* flipped = platform::make<FlippedArea>(Rect(0, 0, 600, 400), shown.content());
  const Color text = QVDismissAlertController::alertTextColor();
  const Color back = QVDismissAlertController::alertBackgroundColor();

  // Drains the event queue after each step of at most 10 ms, so that work queued by one step is
  // done before the next. The last step is cut to what is left: 25 ms runs as 10, 10 and 5.
  void advance(double ms) {
    for (double done = 0; done < ms; done += 10) {
      clock.advanceMs(std::min(10.0, ms - done));
      peltrix_test::drainEvents();
    }
  }
  // A banner shown for 3 s is gone about 6.3 s after it appears, so 7 s lets even one shown at the
  // end of a test finish.
  void TearDown() override { advance(7000); }
};

TEST_F(Banners, TheBandIsTheTextWidthPlusThreeLineHeightsAndTheCloseRoomByTwoLines) {
  const QString message = QStringLiteral("Recording started");
  struct Case {
    double points;
    Rect (*rect)(const QString&, platform::View*);
  };
  // With a null font each class uses its own size, 13 points for the first and 19 for the second.
  const Case cases[] = {
      {13, [](const QString& m, platform::View* v) {
         return QVDismissAlertController::alertFrameRectWithMessage(m, nullptr, v, 0);
       }},
      {19, [](const QString& m, platform::View* v) {
         return QVDismissMainController::alertFrameRectWithMessage(m, nullptr, v, 0);
       }},
  };
  for (const Case& c : cases) {
    const QSizeF measured = lineOf(message, c.points);
    const double line = measured.height();
    const Rect r = c.rect(message, area);
    EXPECT_EQ(r.size.width, measured.width() + 3 * line + std::max(line, 24.0)) << c.points;
    EXPECT_EQ(r.size.height, 2 * line) << c.points;
    EXPECT_EQ(r.origin.x, (600 - r.size.width) / 2) << c.points;
  }
}

TEST_F(Banners, TopBottomAndVerticalPlacementsInFlippedAndUnflippedAreas) {
  const QString m = QStringLiteral("Hand raised");
  struct Case {
    const char* name;
    platform::View* Banners::*area;
    std::function<QVDismissAlertView*(platform::View*, const Color&, const Color&)> show;
    double y;  // from the area's own origin; -1: computed below
  };
  // In an unflipped area y is the band's lower edge, so a gap of 42 at the top means 400 - h - 42:
  // a band 32 high lies at 326. In a flipped area the same gap is simply 42.
  const double h13 = 2 * lineOf(m, 13).height();
  const double h19 = 2 * lineOf(m, 19).height();
  const Case cases[] = {
      {"top in unflipped", &Banners::area,
       [&](platform::View* v, const Color& t, const Color& b) {
         return QVDismissAlertController::showDismissAlertMessageTopSpace(m, t, b, v, 42, 3);
       },
       400 - h13 - 42},
      {"top in flipped", &Banners::flipped,
       [&](platform::View* v, const Color& t, const Color& b) {
         return QVDismissAlertController::showDismissAlertMessageTopSpace(m, t, b, v, 42, 3);
       },
       42},
      {"bottom in unflipped", &Banners::area,
       [&](platform::View* v, const Color& t, const Color& b) {
         // The true before the duration measures the 42 points from the bottom edge, so the
         // flipped and unflipped results swap.
         return QVDismissMainController::showDismissAlertMessageTopSpace(m, nullptr, t, b, v, 42, true, 3);
       },
       42},
      {"bottom in flipped", &Banners::flipped,
       [&](platform::View* v, const Color& t, const Color& b) {
         return QVDismissMainController::showDismissAlertMessageTopSpace(m, nullptr, t, b, v, 42, true, 3);
       },
       400 - h19 - 42},
      {"main top in unflipped", &Banners::area,
       [&](platform::View* v, const Color& t, const Color& b) {
         return QVDismissMainController::showDismissAlertMessageTopSpace(m, t, b, v, 42, 3);
       },
       400 - h19 - 42},
      {"vertical 0.25 in unflipped", &Banners::area,
       [&](platform::View* v, const Color& t, const Color& b) {
         // The fraction applies to the free height, area less band, and is held to 0..1: for a
         // band 32 high, 0.25 gives 92, while 7.0 counts as 1 and -2.0 as 0.
         return QVDismissAlertController::showDismissAlertMessage(m, t, b, v, 0.25f);
       },
       (400 - h13) * 0.25},
      {"vertical above 1 in flipped", &Banners::flipped,
       [&](platform::View* v, const Color& t, const Color& b) {
         return QVDismissAlertController::showDismissAlertMessage(m, t, b, v, 7.0f);
       },
       400 - h13},
      {"vertical below 0", &Banners::area,
       [&](platform::View* v, const Color& t, const Color& b) {
         return QVDismissAlertController::showDismissAlertMessage(m, t, b, v, -2.0f);
       },
       0},
  };
  for (const Case& c : cases) {
    platform::View* v = this->*c.area;
    QVDismissAlertView* banner = c.show(v, text, back);
    ASSERT_NE(banner, nullptr) << c.name;
    EXPECT_EQ(banner->superview(), v) << c.name;
    EXPECT_EQ(banner->frame().origin.y, c.y) << c.name;
    EXPECT_EQ(banner->frame().origin.x, (600 - banner->frame().size.width) / 2) << c.name;
    banner->removeFromSuperview();
    delete banner;
  }
}

TEST_F(Banners, AMainWindowBandKeepsItsFirstPositionUntilTheAreaChanges) {
  // The first placement centres the line with 12 points above and below it, a later one the band itself.
  const double line = lineOf(QStringLiteral("Host changed"), 19).height();
  const double room = line + 24;
  QVDismissAlertView* banner =
      QVDismissMainController::showDismissAlertMessage(QStringLiteral("Host changed"), text, back, area);
  // With a line of 28 the room is 52 and the first y is 174 + 52 - 56 = 170, while centring the 56
  // point band gives 172.
  const double first = (400 - room) * 0.5 + room - 2 * line;
  EXPECT_EQ(banner->frame().origin.y, first);
  EXPECT_EQ(banner->frame().size.height, 2 * line);
  area->setFrameSize(Size{600, 400});  // no change of the frame: nothing moves
  EXPECT_EQ(banner->frame().origin.y, first);
  // Going to 401 and back makes two real changes and ends at the old size, so the different y
  // comes from the second rule and not from another height.
  area->setFrameSize(Size{600, 401});
  area->setFrameSize(Size{600, 400});
  EXPECT_EQ(banner->frame().origin.y, (400 - 2 * line) * 0.5);
}

TEST_F(Banners, OnlyAResizeOfTheControlViewPlacesTheMessageAgain) {
  QVDismissAlertView* banner =
      QVDismissMainController::showDismissAlertMessageTopSpace(QStringLiteral("Muted"), nullptr, text, back, area, 42, true, 3);
  const Rect first = banner->frame();
  flipped->setFrameSize(Size{300, 200});  // another view
  EXPECT_EQ(banner->frame(), first);
  area->setFrameSize(Size{800, 500});
  EXPECT_EQ(banner->frame().origin.y, 42);  // still 42 above the bottom edge
  EXPECT_EQ(banner->frame().origin.x, (800 - first.size.width) / 2);
  QVDismissAlertView* top = QVDismissAlertController::showDismissAlertMessageTopSpace(QStringLiteral("Muted"), text, back,
                                                                                       area, 42, 3);
  area->setFrameSize(Size{800, 300});
  // A top gap is tied to the upper edge: the band's top lies at 300 - 42 = 258 after the area
  // shrinks from 500 to 300.
  EXPECT_EQ(top->frame().origin.y + top->frame().size.height, 300 - 42);
}

TEST_F(Banners, FadeStayFadeAndLeaveOnTimeOrEarlierThroughTheCloseButton) {
  QPointer<QVDismissAlertView> banner =
      QVDismissAlertController::showDismissAlertMessageTopSpace(QStringLiteral("Saved"), text, back, area, 10, 3);
  EXPECT_DOUBLE_EQ(banner->presentationAlpha().value_or(banner->alphaValue()), 0.05);
  advance(300);
  EXPECT_NEAR(banner->presentationAlpha().value_or(banner->alphaValue()), 1.0, 1e-9);
  advance(2990);  // 3.29 s
  // The fade-out begins at about 3.3 s, the 0.3 s fade-in plus the 3 s asked for. The checks at
  // 3.29 and 3.31 s close in on it, as those at 6.27 and 6.31 s do on the removal.
  EXPECT_FALSE(banner->isCallFadeOut());
  EXPECT_TRUE(banner->closeButton()->isEnabled());
  advance(20);  // 3.31 s: fading out
  EXPECT_TRUE(banner->isCallFadeOut());
  EXPECT_FALSE(banner->closeButton()->isEnabled());
  advance(2960);  // 6.27 s
  ASSERT_FALSE(banner.isNull());
  EXPECT_EQ(banner->superview(), area);
  advance(40);  // 6.31 s
  EXPECT_TRUE(banner.isNull() || banner->superview() == nullptr);

  // Pressed after the fade-in: gone 1.8 s after the press, and the timed fade never comes.
  QPointer<QVDismissAlertView> pressed =
      QVDismissAlertController::showDismissAlertMessageTopSpace(QStringLiteral("Saved"), text, back, area, 10, 3);
  advance(1000);
  // Pressed 1 s in, the banner must be gone by 2.82 s, before the timed fade would start at 3.3 s.
  // isCallFadeOut stays false on this path, so it tells the timed fade from a press.
  pressed->closeButton()->performClick();
  EXPECT_FALSE(pressed->closeButton()->isEnabled());
  advance(1780);
  ASSERT_FALSE(pressed.isNull());
  EXPECT_EQ(pressed->superview(), area);
  EXPECT_FALSE(pressed->isCallFadeOut());
  advance(40);
  EXPECT_TRUE(pressed.isNull() || pressed->superview() == nullptr);
}

TEST_F(Banners, EmptyTextsAndMissingAreas) {
  EXPECT_EQ(QVDismissAlertController::showDismissAlertMessageTopSpace(QString(), text, back, area, 10, 3), nullptr);
  EXPECT_EQ(QVDismissMainController::showDismissAlertMessageTopSpace(QString(), nullptr, text, back, area, 10, true, 3),
            nullptr);
  EXPECT_EQ(QVDismissAlertController::showDismissAlertMessageTopSpace(QStringLiteral("x"), text, back, nullptr, 10, 3),
            nullptr);
  // The vertical placement still inserts a band, of height 0.
  QVDismissAlertView* empty = QVDismissMainController::showDismissAlertMessage(QString(), text, back, area);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->superview(), area);
  EXPECT_EQ(empty->frame().size.height, 0);
  // Without an area it is made and never shown.
  QPointer<QVDismissAlertView> lost = QVDismissAlertController::showDismissAlertMessage(QStringLiteral("x"), text, back,
                                                                                          nullptr);
  ASSERT_FALSE(lost.isNull());
  EXPECT_EQ(lost->superview(), nullptr);
  // Deletion is deferred, so the caller can still look at the returned banner. No event loop runs
  // here, so the pending delete is delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(lost.isNull());
}

TEST_F(Banners, ABannerOfEachClassMatchesItsPicture) {
  QVDismissAlertView* over = QVDismissAlertController::showDismissAlertMessageTopSpace(
      QStringLiteral("文档已上传 Document uploaded"), text, back, area, 20, 3);
  QVDismissAlertView* main = QVDismissMainController::showDismissAlertMessageTopSpace(
      QStringLiteral("主持人已更换"), nullptr, QVDismissMainController::alertTextColor(),
      QVDismissMainController::alertBackgroundColor(), area, 42, true, 3);
  // The fade-in takes 300 ms; a picture rendered earlier would show a half-transparent banner.
  advance(400);  // faded in
  expectMatchesGolden(views_fixtures::render(over), "banner_over_view");
  expectMatchesGolden(views_fixtures::render(main), "banner_main_window");
}

}  // namespace

#include "dismiss_alert_test.moc"
