#include <gtest/gtest.h>

#include <memory>

#include "app/viewkit/views/edge_shadow_view.h"
#include "app/viewkit/views/tests/views_fixtures.h"

namespace {

using platform::Color;
using platform::Rect;

// The pixel at a point of the view's unflipped space (y up), in a picture of the view.
QColor at(const QImage& image, double x, double y) {
  return image.pixelColor(static_cast<int>(x), image.height() - 1 - static_cast<int>(y));
}

TEST(EdgeShadow, DefaultsCopyTheRadiiAndFlagNoEdge) {
  std::unique_ptr<MyBaseView> view(platform::make<MyBaseView>(Rect(0, 0, 100, 50)));
  EXPECT_FALSE(view->isShadowTop() || view->isShadowLeft() || view->isShadowRight() || view->isShadowBottom());
  EXPECT_FALSE(view->isImageShadowMode());
  for (double v : {view->shadowSizeTop(), view->shadowSizeLeft(), view->shadowSizeRight(), view->shadowSizeBottom(),
                   view->shadowBlurRadiusTop(), view->shadowBlurRadiusLeft(), view->shadowBlurRadiusRight(),
                   view->shadowBlurRadiusBottom()}) {
    EXPECT_EQ(v, 1.0);
  }
  EXPECT_TRUE(view->shadowColorTop().isNull());
  EXPECT_FALSE(view->layer()->masksToBounds());
  // Later radii leave the copies alone.
  view->setXRadius(9);
  EXPECT_EQ(view->shadowSizeTop(), 1.0);
}

TEST(EdgeShadow, TheTopStripRunsFromTheShadowColourInsideToWhiteAtTheRoundedEdge) {
  std::unique_ptr<MyBaseView> view(platform::make<MyBaseView>(Rect(0, 0, 100, 50)));
  const QImage plain = views_fixtures::render(view.get());
  view->setIsShadowTop(true);
  EXPECT_EQ(views_fixtures::render(view.get()), plain);  // no colour: nothing added
  view->setShadowColorTop(Color::colorWithDeviceRed(0, 0, 1, 1));
  view->setShadowSizeTop(8);
  view->setShadowBlurRadiusTop(4);
  const QImage image = views_fixtures::render(view.get());
  // Nothing below the strip, blue at its inner side (y 42), white at the edge (y 50).
  EXPECT_EQ(at(image, 50, 40).alpha(), 0);
  const QColor inner = at(image, 50, 42.2);
  EXPECT_GT(inner.blue(), 230);
  EXPECT_LT(inner.red(), 40);
  const QColor edge = at(image, 50, 49.8);
  EXPECT_GT(edge.red(), 215);
  EXPECT_GT(edge.green(), 215);
  // The outer corners are rounded with radius 4, the inner ones square.
  EXPECT_LT(at(image, 0.2, 49.8).alpha(), 40);
  EXPECT_LT(at(image, 99.8, 49.8).alpha(), 40);
  EXPECT_EQ(at(image, 0.5, 42.5).alpha(), 255);
  // A fill colour replaces the white.
  view->setRectFill(Color::colorWithDeviceRed(1, 0, 0, 1));
  const QColor filled = at(views_fixtures::render(view.get()), 50, 49.8);
  EXPECT_GT(filled.red(), 215);
  EXPECT_LT(filled.green(), 40);
}

TEST(EdgeShadow, LaterEdgesCoverEarlierOnesAtTheCorners) {
  std::unique_ptr<MyBaseView> view(platform::make<MyBaseView>(Rect(0, 0, 100, 50)));
  const Color colours[4] = {Color::colorWithDeviceRed(1, 0, 0, 1), Color::colorWithDeviceRed(0, 1, 0, 1),
                            Color::colorWithDeviceRed(0, 0, 1, 1), Color::colorWithDeviceRed(0, 0, 0, 1)};
  view->setIsShadowTop(true);
  view->setIsShadowLeft(true);
  view->setIsShadowRight(true);
  view->setIsShadowBottom(true);
  view->setShadowColorTop(colours[0]);
  view->setShadowColorLeft(colours[1]);
  view->setShadowColorRight(colours[2]);
  view->setShadowColorBottom(colours[3]);
  for (auto setter : {&MyBaseView::setShadowSizeTop, &MyBaseView::setShadowSizeLeft, &MyBaseView::setShadowSizeRight,
                      &MyBaseView::setShadowSizeBottom}) {
    (view.get()->*setter)(12);
  }
  const QImage image = views_fixtures::render(view.get());
  // Near each corner, inside both strips: the later edge's colour shows.
  const QColor top_left = at(image, 11, 39);     // top, then left
  const QColor top_right = at(image, 89, 39);    // top, then right
  const QColor bottom_left = at(image, 11, 11);  // left, then bottom
  const QColor bottom_right = at(image, 89, 11);  // right, then bottom
  EXPECT_GT(top_left.green(), 200);
  EXPECT_LT(top_left.red(), 60);
  EXPECT_GT(top_right.blue(), 200);
  EXPECT_LT(top_right.red(), 60);
  EXPECT_LT(bottom_left.green(), 60);
  EXPECT_LT(bottom_right.blue(), 60);
  // Along the middle of each edge, its own colour.
  EXPECT_GT(at(image, 50, 38.5).red(), 200);
  EXPECT_GT(at(image, 11.5, 25).green(), 200);
}

TEST(EdgeShadow, ImageTilesStepAlongTheEdgeAndTheLastIsCut) {
  // A 6 × 4 picture: a red first column, blue elsewhere.
  QImage pixels(6, 4, QImage::Format_ARGB32_Premultiplied);
  pixels.fill(Qt::blue);
  for (int y = 0; y < 4; ++y) pixels.setPixelColor(0, y, Qt::red);
  std::unique_ptr<MyBaseView> view(platform::make<MyBaseView>(Rect(0, 0, 20, 10)));
  view->setIsImageShadowMode(true);
  view->setIsShadowTop(true);
  view->setShadowImageTop(QVImageData::imageDataWithImage(platform::Image::imageWithCGImage(pixels, QSizeF(6, 4)), false));
  const QImage image = views_fixtures::render(view.get());
  for (int x = 0; x < 20; ++x) {
    const bool tile_start = x % 6 == 0;
    EXPECT_EQ(at(image, x + 0.5, 9.5), tile_start ? QColor(Qt::red) : QColor(Qt::blue)) << x;
    EXPECT_EQ(at(image, x + 0.5, 6.5), tile_start ? QColor(Qt::red) : QColor(Qt::blue)) << x;
    EXPECT_EQ(at(image, x + 0.5, 5.5).alpha(), 0) << x;
  }
  EXPECT_EQ(view->defaultImageLoads(), 0);
}

TEST(EdgeShadow, DefaultPicturesLoadOnceAndAZeroStepEdgeIsSkipped) {
  std::unique_ptr<MyBaseView> view(platform::make<MyBaseView>(Rect(0, 0, 60, 40)));
  view->setIsImageShadowMode(true);
  view->setIsShadowTop(true);
  view->setIsShadowLeft(true);
  view->setIsShadowRight(true);
  view->setIsShadowBottom(true);
  views_fixtures::render(view.get());
  EXPECT_EQ(view->defaultImageLoads(), 4);
  for (const QVImageDataRef& image :
       {view->shadowImageTop(), view->shadowImageLeft(), view->shadowImageRight(), view->shadowImageBottom()}) {
    ASSERT_TRUE(image);
    EXPECT_GT(image->scaleWidth, 0);
  }
  views_fixtures::render(view.get());
  EXPECT_EQ(view->defaultImageLoads(), 4);

  // A picture with no width along the top edge would never advance.
  auto flat = std::make_shared<QVImageData>(*view->shadowImageTop());
  flat->scaleWidth = 0;
  view->setShadowImageTop(flat);
  view->setIsShadowLeft(false);
  view->setIsShadowRight(false);
  view->setIsShadowBottom(false);
  views_fixtures::render(view.get());  // returns: the edge is skipped
  SUCCEED();
}

}  // namespace
