// The rendered artwork in the build tree: every picture the application names is there at 1x
// and "@2x", at its size, drawn (not one flat colour, with antialiased edges), and the cells of
// a state sheet differ from each other.
#include <gtest/gtest.h>

#include <QtCore/QSet>
#include <QtGui/QImage>

#include "app/platform/drawing/resource_bundle.h"
#include "app/viewkit/resources/image_cell_table.h"
#include "app/viewkit/resources/named_pictures.h"

namespace {

constexpr int kStates = 5;
constexpr int kLargeCell = 200;

QImage load(const QString& file) {
  return QImage(platform::ResourceBundle::mainBundle().resourcePath() + "/" + file);
}

// Distinct colours, and whether some pixel is partly transparent (an antialiased edge or a
// translucent form).
struct Look {
  int colours = 0;
  bool partial_alpha = false;
};

Look lookOf(const QImage& image) {
  QSet<QRgb> seen;
  Look look;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    for (int x = 0; x < argb.width(); ++x) {
      const QRgb p = argb.pixel(x, y);
      if (seen.size() < 64) seen.insert(p);
      const int a = qAlpha(p);
      look.partial_alpha = look.partial_alpha || (a > 0 && a < 255);
    }
  }
  look.colours = int(seen.size());
  return look;
}

void expectDrawn(const QImage& image, const QString& what) {
  // Pictures with a one-pixel side (rules) may be a single colour; all others are drawn.
  if (image.width() > 2 && image.height() > 2) {
    EXPECT_GT(lookOf(image).colours, 4) << what.toStdString() << ": a flat picture";
  }
}

TEST(Artwork, EveryTableSheetIsThereAtBothScalesAtItsSizeDrawnWithStatesThatDiffer) {
  for (std::size_t i = 0; i < kQVImageCellTableSize; ++i) {
    const QVImageCellRow& row = kQVImageCellTable[i];
    const QString name = QString::fromUtf8(row.name);
    const QImage one = load(name + ".png");
    const QImage two = load(name + "@2x.png");
    ASSERT_FALSE(one.isNull()) << row.name;
    ASSERT_FALSE(two.isNull()) << row.name << "@2x";
    EXPECT_EQ(two.size(), one.size() * 2) << row.name;
    const bool whole = row.cellWidth == 0 || row.cellHeight == 0;
    if (whole) continue;
    const int columns = row.cellWidth > kLargeCell || row.cellHeight > kLargeCell ? 1 : kStates;
    // A sheet of more cells than states (a "cellsN" source) holds whole cells, the states first.
    EXPECT_EQ(one.height(), row.cellHeight) << row.name;
    EXPECT_EQ(one.width() % row.cellWidth, 0) << row.name;
    EXPECT_GE(one.width() / row.cellWidth, columns) << row.name;
    expectDrawn(two, name);
    for (int a = 0; a + 1 < columns; ++a) {
      const QImage cell = two.copy(a * row.cellWidth * 2, 0, row.cellWidth * 2, row.cellHeight * 2);
      for (int b = a + 1; b < columns; ++b) {
        EXPECT_NE(cell, two.copy(b * row.cellWidth * 2, 0, row.cellWidth * 2, row.cellHeight * 2))
            << row.name << ": states " << a << " and " << b << " look the same";
      }
    }
  }
}

TEST(Artwork, EveryNamedPictureIsThereAtBothScalesAtItsSizeAndDrawn) {
  for (std::size_t i = 0; i < kQVNamedPicturesSize; ++i) {
    const QVNamedPicture& named = kQVNamedPictures[i];
    QString name = QString::fromUtf8(named.name);
    const bool at2x = name.endsWith(QStringLiteral("@2x"));
    if (at2x) name.chop(3);
    const QString type = QString::fromLatin1(named.type);
    const QImage one = load(name + "." + type);
    const QImage two = load(name + "@2x." + type);
    ASSERT_FALSE(one.isNull()) << named.name;
    ASSERT_FALSE(two.isNull()) << named.name;
    const QSize listed(named.width, named.height);
    EXPECT_EQ(at2x ? two.size() : one.size(), listed) << named.name;
    EXPECT_EQ(two.size(), one.size() * 2) << named.name;
    expectDrawn(two, name);
    // Drawn with antialiased edges or translucent forms, not as hard-edged blocks.
    EXPECT_TRUE(lookOf(two).partial_alpha || lookOf(two).colours > 16) << named.name;
  }
}

// The tool bar's presentations of one item differ: normal, hover, selected, disabled.
TEST(Artwork, ToolBarPresentationsOfAnItemDiffer) {
  const QStringList presentations = {QStringLiteral("正常"), QStringLiteral("浮动大"), QStringLiteral("选中"),
                                     QStringLiteral("停用")};
  QList<QImage> seen;
  for (const QString& p : presentations) {
    const QImage image = load("LeftToolBar-btn-" + p + "-数据@2x.png");
    ASSERT_FALSE(image.isNull()) << p.toStdString();
    for (const QImage& earlier : seen) EXPECT_NE(image, earlier) << p.toStdString();
    seen.append(image);
  }
}

}  // namespace
