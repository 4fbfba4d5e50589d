// Bad pages: each gives a blank or partial page and a log line, never a crash or a read outside
// the data; the bounds drop what passes them and draw the rest.
#include <gtest/gtest.h>

#include "app/documents/swf/swf_parser.h"
#include "app/documents/swf/swf_player.h"
#include "app/documents/swf/swf_renderer.h"
#include "app/documents/swf/tests/swf_bad_pages.h"

using namespace swfscenes;

TEST(SwfBadPageTest, GivesABlankOrPartialPageAndALogLine) {
  for (const Bad& bad : badPages()) {
    SCOPED_TRACE(bad.name);
    QStringList log;
    auto player = CreateSwfPlayer([&](const QString& line) { log << line; });
    EXPECT_EQ(player->OpenFile(bad.swf.constData(), static_cast<uint32_t>(bad.swf.size()), nullptr, 0, 0), bad.opens);
    player->SetViewPort(0, 0, kW, kH);
    player->SetBkColor(255, 255, 255);
    player->Draw(nullptr);
    const QImage image = player->DrawnImage();
    ASSERT_EQ(image.size(), QSize(kW, kH));
    if (bad.atCentre) EXPECT_EQ(image.pixelColor(25, 40), *bad.atCentre);
    if (*bad.logLine) {
      EXPECT_EQ(log.filter(bad.logLine).size(), 1) << log.join('\n').toStdString();
    }
  }
}

TEST(SwfBadPageTest, EdgeAndCharacterBoundsDropTheRest) {
  SwfWriter w = writer();
  for (int id = 1; id <= 5; ++id) {
    ShapeBuilder s;
    s.solid(kRed).rect((id - 1) * 400, 0, 400, 1600);  // four edges each
    w.shape(id, s).place2(id, id);
  }
  w.showFrame().end();
  struct Case {
    swf::SwfLimits limits;
    const char* line;
  };
  swf::SwfLimits edges, characters;
  edges.maxEdges = 10;  // two shapes and a half
  characters.maxCharacters = 3;
  for (const Case& c : {Case{edges, "edges past"}, Case{characters, "characters past"}}) {
    QStringList log;
    auto movie = swf::parseSwfMovie(w.fws(), c.limits, [&](const QString& line) { log << line; });
    ASSERT_TRUE(movie);
    EXPECT_EQ(log.filter(c.line).size(), 1) << log.join('\n').toStdString();
    const QImage image = swf::renderSwfFrame(*movie, 0, QSize(kW, kH), kWhite, c.limits, {});
    EXPECT_EQ(image.pixelColor(5, 40), kRed);
    EXPECT_EQ(image.pixelColor(30, 40), kRed);
    EXPECT_EQ(image.pixelColor(70, 40), kWhite);
    EXPECT_EQ(image.pixelColor(95, 40), kWhite);
  }
}

TEST(SwfBadPageTest, ASpritePlacedInItselfStopsAtTheDrawingBudget) {
  // Four copies a level over eight levels would be 87,380 shapes from a page of 119 bytes.
  const QByteArray page = selfPlacingSprite(4);
  swf::SwfLimits limits;
  limits.maxDrawnPerFrame = 1000;
  QStringList log;
  auto movie = swf::parseSwfMovie(page, limits, [&](const QString& line) { log << line; });
  ASSERT_TRUE(movie);
  const QImage image = swf::renderSwfFrame(*movie, 0, QSize(kW, kH), kWhite, limits,
                                           [&](const QString& line) { log << line; });
  EXPECT_EQ(log.filter("drawing stops at 1000").size(), 1) << log.join('\n').toStdString();
  EXPECT_EQ(image.pixelColor(25, 40), kBlue);
}
