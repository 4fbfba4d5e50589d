// Golden images: a rendered picture is compared with a checked-in reference,
// <test folder>/golden/<name>.png (the test folder is the tests/ folder of the calling program).
//
// Sizes must match. A pixel differs when any channel (A, R, G, B) differs by more than
// `channel`; the check fails when more than `fraction` of the pixels differ. On a mismatch or a
// missing reference the check fails and writes <name>.expected.png, .actual.png and .diff.png to
// build/test-artifacts/<suite>/ (PELTRIX_ARTIFACTS_DIR replaces build/test-artifacts). With
// PELTRIX_UPDATE_GOLDENS=1 (scripts/refresh_goldens.sh) it writes the reference instead.
#pragma once

#include "tests/support/qt/qt_printers.h"

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtGui/QImage>

namespace peltrix_test {

struct GoldenTolerance {
  int channel = 8;          // of 255
  double fraction = 0.005;  // of the pixels
  static GoldenTolerance exact() { return {0, 0.0}; }
};

struct ImageDifference {
  bool sizesMatch = false;
  qint64 differing = 0;  // pixels beyond the channel tolerance
  qint64 total = 0;
  QImage diff;  // differing pixels red over a faded copy of the expected picture
};

ImageDifference compareImages(const QImage& expected, const QImage& actual, int channel);

// The check behind expectMatchesGolden, given the reference's path.
::testing::AssertionResult matchesGoldenFile(const QImage& image, const QString& golden_path,
                                             const QString& name, GoldenTolerance tolerance);

// The path of a file of the source tree, given relative to its root.
QString sourceTreePath(const QString& relative);

#ifdef PELTRIX_TEST_DIR
inline ::testing::AssertionResult matchesGolden(const QImage& image, const QString& name,
                                                GoldenTolerance tolerance = {}) {
  return matchesGoldenFile(image,
                           sourceTreePath(QStringLiteral(PELTRIX_TEST_DIR "/golden/") + name + QStringLiteral(".png")),
                           name, tolerance);
}
#endif

}  // namespace peltrix_test

#define expectMatchesGolden(image, ...) EXPECT_TRUE(::peltrix_test::matchesGolden((image), __VA_ARGS__))
