/*
 * Checks how a picture sheet is loaded and cut into cells by an x step and a y step given in
 * pixels. The tests write coded pictures to a temporary folder, load them back through the source
 * class and compare each cell with the same rectangle copied straight from the sheet. Since a
 * pixel's colour tells its position, a cell taken from the wrong place fails even when its size is
 * right. Loads and cuts that find nothing are checked for what they answer in place of a picture.
 */
#include "app/viewkit/resources/image_source.h"

#include <gtest/gtest.h>

#include "app/viewkit/resources/tests/image_fixtures.h"

namespace {

class GridCut : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
  // Goes through a real file so that its 144 dpi stamp takes part in the load. The write is
  // checked with EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
  QVImageSourceRef load(const QString& name, const QImage& image, double x_step, double y_step, bool retina = false) {
    EXPECT_TRUE(fixtures::writePng(folder_, name, image));
    return QVImageSource::sourceWithPathType(folder_.path(), name, QStringLiteral("png"), x_step, y_step, retina);
  }
  // The cell's pixels equal QImage::copy of the same rectangle counted from the top.
  static void expectCell(const QVImageDataRef& cell, const QImage& sheet, const QRect& rect) {
    // A failed ASSERT leaves only this helper, not the test that called it; the rectangle in the
    // message tells which cell it was.
    ASSERT_TRUE(cell->imageData) << rect.x() << "," << rect.y();
    EXPECT_EQ(cell->width, rect.width());
    EXPECT_EQ(cell->height, rect.height());
    // QImage equality also compares the format, so both sides are brought to the same one first.
    const QImage got = fixtures::premultiplied(cell->imageData->representation());
    const QImage want = fixtures::premultiplied(sheet.copy(rect));
    EXPECT_EQ(got, want) << "cell at " << rect.x() << "," << rect.y();
  }
  QTemporaryDir folder_;
};

TEST_F(GridCut, OneRowSheetCutsItsColumnsAndCountsWholeCells) {
  const QImage sheet = fixtures::coded(120, 22);
  const QVImageSourceRef source = load(QStringLiteral("row"), sheet, 30, 0);
  ASSERT_TRUE(source->imageSource);
  // 144 dpi: 60 x 11 points as read, the source takes the pixel size.
  EXPECT_EQ(source->imageSource->size(), QSizeF(120, 22));
  const QVariantMap info = source->imageDataInfo();
  EXPECT_EQ(info.value("imageCount").toString(), QStringLiteral("4"));
  EXPECT_EQ(info.value("imageWidth").toString(), QStringLiteral("30"));
  EXPECT_EQ(info.value("imageHeight").toString(), QStringLiteral("22"));
  EXPECT_EQ(source->itemSize(), QSizeF(30, 22));
  for (int i = 0; i < 4; ++i) {
    expectCell(source->imageDataWithIndex(i), sheet, QRect(i * 30, 0, 30, 22));
    // With yStep 0 the y index has no effect.
    expectCell(source->imageDataWithIndex(i, 3), sheet, QRect(i * 30, 0, 30, 22));
  }
  // Index 4 is the first past the four cells and -1 lies before them. Both give an empty record
  // rather than null, so callers must look at imageData.
  for (int outside : {4, -1}) {
    const QVImageDataRef empty = source->imageDataWithIndex(outside);
    EXPECT_FALSE(empty->imageData);
    EXPECT_EQ(empty->width, 0);
    EXPECT_EQ(empty->scaleFix, 1.0f);
  }
  const QVImageSourceRef narrow = load(QStringLiteral("narrow"), fixtures::coded(100, 10), 30, 0);
  // 100 / 30 leaves three whole cells; the last 10 columns belong to no cell, so index 3 is empty.
  EXPECT_EQ(narrow->itemCount(), 3);
  EXPECT_FALSE(narrow->imageDataWithIndex(3)->imageData);
  const QVImageSourceRef whole = load(QStringLiteral("whole"), fixtures::coded(50, 20), 0, 0);
  // With both steps 0 the whole picture is the only cell, and any index, here 7, gives it.
  expectCell(whole->imageDataWithIndex(7), fixtures::coded(50, 20), QRect(0, 0, 50, 20));
}

TEST_F(GridCut, RowsAreCountedFromTheTop) {
  const QImage sheet = fixtures::coded(40, 80);
  const QVImageSourceRef source = load(QStringLiteral("rows"), sheet, 40, 40);
  // The green channel holds y, so the first cell runs from 0 to 39 and the second from 40 to 79.
  // Counting rows from the bottom would swap them.
  expectCell(source->imageDataWithIndex(0, 0), sheet, QRect(0, 0, 40, 40));
  expectCell(source->imageDataWithIndex(0, 1), sheet, QRect(0, 40, 40, 40));
  EXPECT_FALSE(source->imageDataWithIndex(0, 2)->imageData);
  // One column by two rows: 40 / 40 times 80 / 40.
  EXPECT_EQ(source->itemCount(), 2);
}

TEST_F(GridCut, RetinaCellsAreDrawnAtHalfTheirPixelSize) {
  const QImage sheet = fixtures::coded(120, 44);
  // The step counts pixels for retina sheets too: 120 / 60 gives two cells, and the second starts
  // at x 60. Only the drawn size is halved, from 60 x 44 to 30 x 22.
  const QVImageSourceRef source = load(QStringLiteral("retina@2x"), sheet, 60, 0, true);
  const QVImageDataRef cell = source->imageDataWithIndex(1);
  expectCell(cell, sheet, QRect(60, 0, 60, 44));
  EXPECT_TRUE(cell->isRetina);
  EXPECT_EQ(cell->scaleFix, 2.0f);
  EXPECT_EQ(cell->scaleWidth, 30);
  EXPECT_EQ(cell->scaleHeight, 22);
  const QVImageDataRef all = source->imageDataSource();
  // The whole sheet is handed out as the source's own image, not as a copy.
  EXPECT_EQ(all->imageData, source->imageSource);
  EXPECT_EQ(all->scaleWidth, 60);

  // Without an image the retina flag passed in is dropped and the scale stays 1.
  const QVImageDataRef none = QVImageData::imageDataWithImage(nullptr, true);
  EXPECT_FALSE(none->isRetina);
  EXPECT_EQ(none->scaleFix, 1.0f);
}

TEST_F(GridCut, OnePixelCutsAreDrawnAndEmptyOnesStayEmpty) {
  // Sheets of 1-pixel lines (a 1 x 34 and a 10 x 1 cell) must show.
  const QImage tall = fixtures::coded(3, 34);
  const QVImageSourceRef lines = load(QStringLiteral("lines"), tall, 1, 0);
  expectCell(lines->imageDataWithIndex(2), tall, QRect(2, 0, 1, 34));
  const QImage flat = fixtures::coded(10, 3);
  const QVImageSourceRef border = load(QStringLiteral("border"), flat, 10, 1);
  expectCell(border->imageDataWithIndex(0, 2), flat, QRect(0, 2, 10, 1));
  // An empty rectangle gives an empty picture of its size.
  const platform::ImageRef empty = lines->getSourceSubImageFromRect(QRectF(0, 0, 0, 20));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size(), QSizeF(0, 20));
  EXPECT_FALSE(empty->hasRepresentation());
}

TEST_F(GridCut, MissingFilesAndDefaultsOfPathAndType) {
  const QVImageSourceRef missing =
      QVImageSource::sourceWithPathType(folder_.path(), QStringLiteral("absent"), QStringLiteral("png"), 10.0, 0.0);
  // A failed load still gives a source object, so callers test imageSource. The calls below must
  // all cope with that state and answer with empty or zero values.
  EXPECT_FALSE(missing->imageSource);
  EXPECT_FALSE(missing->imageDataWithIndex(0)->imageData);
  EXPECT_TRUE(missing->imageDataInfo().isEmpty());
  EXPECT_EQ(missing->itemSize(), QSizeF(0, 0));
  EXPECT_EQ(missing->itemCount(), 0);
  EXPECT_FALSE(missing->getSourceSubImageFromRect(QRectF(0, 0, 2, 2)));

  // Not a picture.
  QFile junk(folder_.filePath("junk.png"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a png");
  // Closing flushes the bytes to disk before the loader opens the file.
  junk.close();
  EXPECT_FALSE(QVImageSource::sourceWithPath(folder_.path(), QStringLiteral("junk"))->imageSource);

  // An empty type is "png"; an empty path is the bundle's resource folder.
  ASSERT_TRUE(fixtures::writePng(folder_, QStringLiteral("typed"), fixtures::coded(4, 4)));
  EXPECT_TRUE(QVImageSource::sourceWithPathType(folder_.path(), QStringLiteral("typed"), QString())->imageSource);
  const QVImageSourceRef bundled = QVImageSource::sourceWithPathType(QString(), QStringLiteral("btnHomeBg"), QString());
  ASSERT_TRUE(bundled->imageSource);
  EXPECT_EQ(bundled->sourceType, QStringLiteral("png"));
  // The bundled sheet is five cells of 180 pixels side by side, 900 x 180.
  EXPECT_EQ(bundled->imageSource->size(), QSizeF(180 * 5, 180));
}

}  // namespace
