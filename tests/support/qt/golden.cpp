/*
 * Compares a rendered picture with its reference file and turns the outcome into a gtest result.
 * matchesGoldenFile loads the reference, has compareImages count the differing pixels, and gathers
 * any reason to fail in one text; an empty text means success. Only when there is a reason does it
 * either rewrite the reference, in update mode, or leave pictures in the artifacts folder and
 * fail.
 */
#include "tests/support/qt/golden.h"
#include "corvane_source_dir.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <cstdlib>

namespace peltrix_test {
namespace {

QString artifactsFolder() {
  QString root = qEnvironmentVariable("PELTRIX_ARTIFACTS_DIR");
  if (root.isEmpty()) {
    root = QStringLiteral(PELTRIX_SOURCE_DIR "/build/test-artifacts");
  }
  // Null while no test is running, for instance in code that runs before the first one; such
  // pictures go to the folder "none".
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString suite = info != nullptr ? QString::fromUtf8(info->test_suite_name()) : QStringLiteral("none");
  return root + "/" + suite;
}

bool updating() { return qEnvironmentVariable("PELTRIX_UPDATE_GOLDENS") == QLatin1String("1"); }

// The largest gap of the four channels, not their sum: ARGB (255, 10, 20, 30) against (255, 14,
// 11, 30) gives 9, just beyond a tolerance of 8.
int channelGap(QRgb a, QRgb b) {
  int gap = std::abs(qAlpha(a) - qAlpha(b));
  gap = std::max(gap, std::abs(qRed(a) - qRed(b)));
  gap = std::max(gap, std::abs(qGreen(a) - qGreen(b)));
  return std::max(gap, std::abs(qBlue(a) - qBlue(b)));
}

}  // namespace

ImageDifference compareImages(const QImage& expected, const QImage& actual, int channel) {
  ImageDifference result;
  // Both sides get the same 32-bit layout, so that the scan lines below can be read as QRgb
  // whatever format the pictures came in.
  const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
  const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
  result.sizesMatch = e.size() == a.size();
  if (!result.sizesMatch) {
    // With unequal sizes no pixel is compared: total stays 0 and diff stays a null image, which
    // the caller takes as nothing to save.
    return result;
  }
  result.total = static_cast<qint64>(e.width()) * e.height();
  result.diff = QImage(e.size(), QImage::Format_ARGB32);
  for (int y = 0; y < e.height(); ++y) {
    const QRgb* er = reinterpret_cast<const QRgb*>(e.constScanLine(y));
    const QRgb* ar = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    QRgb* dr = reinterpret_cast<QRgb*>(result.diff.scanLine(y));
    for (int x = 0; x < e.width(); ++x) {
      if (channelGap(er[x], ar[x]) > channel) {
        ++result.differing;
        dr[x] = qRgb(255, 0, 0);
      } else {
        // Keeps the backdrop between 192 (black) and 255 (white), pale enough for the red pixels
        // to stand out.
        const int grey = 192 + qGray(er[x]) / 4;
        dr[x] = qRgb(grey, grey, grey);
      }
    }
  }
  return result;
}

QString sourceTreePath(const QString& relative) {
  return QStringLiteral(PELTRIX_SOURCE_DIR "/") + relative;
}

::testing::AssertionResult matchesGoldenFile(const QImage& image, const QString& golden_path,
                                             const QString& name, GoldenTolerance tolerance) {
  if (image.isNull()) {
    return ::testing::AssertionFailure() << "no picture was rendered for " << name.toStdString();
  }
  const QImage expected(golden_path);
  QString problem;
  ImageDifference difference;
  if (expected.isNull()) {
    problem = QStringLiteral("no reference image at %1").arg(golden_path);
  } else {
    difference = compareImages(expected, image, tolerance.channel);
    if (!difference.sizesMatch) {
      // The limit itself still passes: 64x48 is 3072 pixels, and a fraction of 0.005 allows 15.36,
      // so 15 differing pixels pass and 16 fail.
      problem = QStringLiteral("size %1x%2, the reference is %3x%4")
                    .arg(image.width()).arg(image.height()).arg(expected.width()).arg(expected.height());
    } else if (static_cast<double>(difference.differing) > tolerance.fraction * static_cast<double>(difference.total)) {
      problem = QStringLiteral("%1 of %2 pixels differ by more than %3")
                    .arg(difference.differing).arg(difference.total).arg(tolerance.channel);
    }
  }
  if (problem.isEmpty()) {
    return ::testing::AssertionSuccess();
  }
  // Reached only with a problem at hand, so an update run leaves references that still match
  // within the tolerance untouched.
  if (updating()) {
    QDir().mkpath(QFileInfo(golden_path).absolutePath());
    if (!image.save(golden_path, "PNG")) {
      return ::testing::AssertionFailure() << "cannot write the reference " << golden_path.toStdString();
    }
    std::printf("golden written: %s (%s)\n", qPrintable(golden_path), qPrintable(problem));
    return ::testing::AssertionSuccess();
  }
  const QString folder = artifactsFolder();
  QDir().mkpath(folder);
  QString base = name;
  // A slash in the name would otherwise point into a subfolder that mkpath above did not make.
  base.replace('/', '_');
  base = folder + "/" + base;
  if (!expected.isNull()) {
    expected.save(base + ".expected.png", "PNG");
  }
  image.save(base + ".actual.png", "PNG");
  if (!difference.diff.isNull()) {
    difference.diff.save(base + ".diff.png", "PNG");
  }
  return ::testing::AssertionFailure() << name.toStdString() << ": " << problem.toStdString()
                                       << " (pictures in " << folder.toStdString() << ")";
}

}  // namespace peltrix_test
