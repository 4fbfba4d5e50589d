/*
 * Tests the golden-image comparison with a small one-colour picture: what passes, what fails,
 * which pictures a failure leaves behind, and how a reference gets written. The fixture gives each
 * case its own artifacts folder through the environment and clears update mode, so the cases share
 * no output. A case changes single pixels of flat() and then reads both the result message and the
 * files on disk.
 */
#include "tests/support/qt/golden.h"
#include "corvane_source_dir.h"


#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>

namespace {

// The checked-in reference harness/flat_16x8.png: 16 x 8, opaque (10, 20, 30).
QImage flat() {
  QImage image(16, 8, QImage::Format_ARGB32);
  image.fill(QColor(10, 20, 30));
  return image;
}

class GoldenHarness : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(artifacts_.isValid());
    qputenv("PELTRIX_ARTIFACTS_DIR", artifacts_.path().toUtf8());
    // An update flag inherited from the shell would turn the failures expected here into writes.
    qunsetenv("PELTRIX_UPDATE_GOLDENS");
  }
  void TearDown() override { qunsetenv("PELTRIX_ARTIFACTS_DIR"); }
  QString artifact(const char* kind) const {
    // The folder is the test suite's name, and the slash in the golden's name becomes an
    // underscore.
    return artifacts_.path() + "/GoldenHarness/harness_flat_16x8." + kind + ".png";
  }
  QTemporaryDir artifacts_;
};

TEST_F(GoldenHarness, MatchesItsReferenceWithinTolerance) {
  expectMatchesGolden(flat(), "harness/flat_16x8", peltrix_test::GoldenTolerance::exact());
  QImage near = flat();
  near.setPixelColor(3, 3, QColor(18, 20, 30));  // 8 of 255 off: inside the default tolerance
  expectMatchesGolden(near, "harness/flat_16x8");
  EXPECT_FALSE(QFileInfo::exists(artifact("actual")));
}

// One pixel of 128 is about 0.0078 of the picture, so the last check, which allows 0.01, accepts
// the image that failed before.
TEST_F(GoldenHarness, OnePixelBeyondToleranceFailsAndWritesItsPictures) {
  QImage off = flat();
  off.setPixelColor(5, 2, QColor(19, 20, 30));  // 9 of 255 off
  const ::testing::AssertionResult result = peltrix_test::matchesGolden(off, "harness/flat_16x8");
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("1 of 128 pixels differ by more than 8"), std::string::npos)
      << result.message();
  const QImage diff(artifact("diff"));
  ASSERT_FALSE(diff.isNull());
  EXPECT_EQ(diff.pixel(5, 2), qRgb(255, 0, 0));
  // Red marks differing pixels alone; an equal pixel must not carry it.
  EXPECT_NE(diff.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(QImage(artifact("actual")).pixelColor(5, 2), QColor(19, 20, 30));
  EXPECT_EQ(QImage(artifact("expected")).pixelColor(5, 2), QColor(10, 20, 30));
  // A looser fraction lets it pass.
  expectMatchesGolden(off, "harness/flat_16x8", peltrix_test::GoldenTolerance{8, 0.01});
}

TEST_F(GoldenHarness, SizeMismatchAndMissingReferenceFailWithoutCreatingOne) {
  const ::testing::AssertionResult wrong_size = peltrix_test::matchesGolden(QImage(16, 9, QImage::Format_ARGB32), "harness/flat_16x8");
  EXPECT_FALSE(wrong_size);
  EXPECT_NE(std::string(wrong_size.message()).find("size 16x9, the reference is 16x8"), std::string::npos);
  const ::testing::AssertionResult missing = peltrix_test::matchesGolden(flat(), "harness/not_there");
  EXPECT_FALSE(missing);
  // A mistyped name must fail rather than add a file to the source tree.
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral(PELTRIX_SOURCE_DIR "/" PELTRIX_TEST_DIR "/golden/harness/not_there.png")));
  EXPECT_TRUE(QFileInfo::exists(artifacts_.path() + "/GoldenHarness/harness_not_there.actual.png"));
}

TEST_F(GoldenHarness, UpdateModeWritesTheReference) {
  QTemporaryDir folder;
  // The golden subfolder does not exist yet, so the write has to create it.
  const QString path = folder.path() + "/golden/new.png";
  qputenv("PELTRIX_UPDATE_GOLDENS", "1");
  EXPECT_TRUE(peltrix_test::matchesGoldenFile(flat(), path, "new", {}));
  // Cleared before the second call, which must compare with the written file instead of writing it
  // again.
  qunsetenv("PELTRIX_UPDATE_GOLDENS");
  EXPECT_TRUE(peltrix_test::matchesGoldenFile(flat(), path, "new", peltrix_test::GoldenTolerance::exact()));
}

}  // namespace
