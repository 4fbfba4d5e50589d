/*
 * Checks the factory that turns a table name into an image source and keeps that source for later
 * calls. The tests tell a cached answer from a fresh load by the count of files the resource
 * bundle has opened and by object identity. Qt's messages are captured during each test, because a
 * failed load shows up as a log line as well as a null result.
 */
#include "app/viewkit/resources/image_data_factory.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include "app/platform/drawing/resource_bundle.h"
#include "app/viewkit/resources/image_cell_table.h"

namespace {

// Qt takes a plain function pointer as its message handler, which can hold no state, so the
// captured lines live in a global that SetUp empties.
QStringList g_factoryLog;
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message) { g_factoryLog.append(message); }

class ImageCache : public ::testing::Test {
 protected:
  void SetUp() override {
    g_factoryLog.clear();
    previous_ = qInstallMessageHandler(captureMessage);
  }
  // The handler is process-wide; left in place it would swallow the messages of later tests.
  void TearDown() override { qInstallMessageHandler(previous_); }
  QtMessageHandler previous_ = nullptr;
  QVImageDataFactory factory_;
};

TEST_F(ImageCache, TheSameSourceComesBackWithoutASecondRead) {
  const QVImageSourceRef first = factory_.imageSourceWithName(QStringLiteral("btnHomeBg"), QStringLiteral("png"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->xStep, 180);
  EXPECT_EQ(first->yStep, 180);
  // Counted after the first load, so an unchanged number below means the cache answered.
  const int reads = platform::ResourceBundle::fileOpenCount();
  EXPECT_EQ(factory_.imageSourceWithName(QStringLiteral("btnHomeBg")), first);
  // Another type or path still answers the cached source.
  EXPECT_EQ(factory_.imageSourceWithPath(QStringLiteral("/nowhere"), QStringLiteral("btnHomeBg"), QStringLiteral("jpg")),
            first);
  EXPECT_EQ(platform::ResourceBundle::fileOpenCount(), reads);

  factory_.removeImageSourceWithName(QStringLiteral("btnHomeBg"));
  factory_.removeImageSourceWithName(QString());
  const QVImageSourceRef again = factory_.imageSourceWithName(QStringLiteral("btnHomeBg"));
  ASSERT_TRUE(again);
  // The test still holds the first source, so the new one cannot reuse its address and the
  // comparison is reliable.
  EXPECT_NE(again, first);
  EXPECT_EQ(platform::ResourceBundle::fileOpenCount(), reads + 1);
  EXPECT_EQ(&QVImageDataFactory::sharedInstance(), &QVImageDataFactory::sharedInstance());
}

TEST_F(ImageCache, EveryTableRowLoadsItsPlaceholderWithTheRowsCellSize) {
  EXPECT_EQ(kQVImageCellTableSize, 170u);
  // Collects every row's name; a repeated name would leave the set smaller than the 170 rows.
  QSet<QString> names;
  for (std::size_t i = 0; i < kQVImageCellTableSize; ++i) {
    const QVImageCellRow& row = kQVImageCellTable[i];
    const QString name = QString::fromUtf8(row.name);
    names.insert(name);
    const QVImageSourceRef source = factory_.imageSourceWithName(name);
    ASSERT_TRUE(source) << row.name;
    EXPECT_EQ(source->xStep, row.cellWidth) << row.name;
    EXPECT_EQ(source->yStep, row.cellHeight) << row.name;
    EXPECT_FALSE(source->isRetina);
    const QVImageDataRef cell = source->imageDataWithIndex(0);
    ASSERT_TRUE(cell->imageData) << row.name;
    // A zero in the table means the cell takes the picture's full extent that way, so there is no
    // fixed number to compare with.
    if (row.cellWidth != 0) {
      EXPECT_EQ(cell->width, row.cellWidth) << row.name;
    }
    if (row.cellHeight != 0) {
      EXPECT_EQ(cell->height, row.cellHeight) << row.name;
    }
    EXPECT_EQ(cell->scaleFix, 1.0f);
    EXPECT_EQ(cell->scaleWidth, cell->width);
  }
  EXPECT_EQ(names.size(), 170);
  // Lookup goes by the exact spelling, so these names must stay in the table letter for letter.
  for (const char* spelled : {"btnRaiseO", "btnRaiseOn", "btnNoteSubFontSizeInut", "i.doc.icon", "SubBox"}) {
    EXPECT_TRUE(names.contains(QString::fromUtf8(spelled))) << spelled;
  }
  const QVImageSourceRef main_bg = factory_.imageSourceWithName(QStringLiteral("mainBg"));
  EXPECT_EQ(main_bg->imageDataWithIndex(0)->width, main_bg->imageSource->size().width());
  EXPECT_TRUE(g_factoryLog.isEmpty()) << g_factoryLog.join('\n').toStdString();
}

TEST_F(ImageCache, NamesOutsideTheTableOrInOtherCaseGiveNil) {
  EXPECT_FALSE(factory_.imageSourceWithName(QStringLiteral("mainLogo")));
  EXPECT_FALSE(factory_.imageSourceWithName(QStringLiteral("BTNHOMEBG")));
  EXPECT_FALSE(factory_.imageSourceWithName(QString()));
  // A refused name leaves no entry behind and logs nothing, unlike a table name whose file cannot
  // be loaded.
  EXPECT_TRUE(factory_.infos.isEmpty());
  EXPECT_TRUE(g_factoryLog.isEmpty());
}

TEST_F(ImageCache, AMissingTableFileIsLoggedAndTriedAgain) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // The name is in the table but the folder is still empty. The failure must not be cached, or the
  // load after the file is saved would fail too.
  EXPECT_FALSE(factory_.imageSourceWithPath(folder.path(), QStringLiteral("tabBg")));
  EXPECT_EQ(g_factoryLog, QStringList{QStringLiteral("load source failed! name: tabBg")});
  EXPECT_TRUE(factory_.infos.isEmpty());
  QImage sheet(240, 36, QImage::Format_ARGB32);
  sheet.fill(Qt::red);
  ASSERT_TRUE(sheet.save(folder.filePath("tabBg.png")));
  const QVImageSourceRef loaded = factory_.imageSourceWithPath(folder.path(), QStringLiteral("tabBg"));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->itemCount(), 2);
  // Still the one line from the failed attempt: a successful load logs nothing.
  EXPECT_EQ(g_factoryLog.size(), 1);
}

}  // namespace
