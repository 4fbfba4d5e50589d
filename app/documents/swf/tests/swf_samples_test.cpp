// The page player over an outside writer's pages: FreeHEP's SWF driver wrote each scene of
// tools/swf_samples beside a PDF and Java2D's own raster. Our raster of the SWF must be close to
// pdftoppm's raster of the PDF (PSNR of 30 dB or more) and to Java2D's (as close as pdftoppm's
// where those two differ more), and stay as its golden shows; an outside reader (python3-yaswfp)
// lists the tags, all within what the player draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include "app/documents/swf/swf_player.h"
#include "tests/support/python_script.h"
#include "tests/support/qt/golden.h"

namespace {

const char* const kScenes[] = {"paths", "strokes", "gradients", "alpha", "cjk_text", "jpeg_photo", "png_photo", "a4_page"};

bool peersRequired() { return std::getenv("CORVANE_REQUIRE_PEERS") != nullptr; }

QString samplePath(const QString& name) { return QStringLiteral(SWF_SAMPLES_DIR "/") + name; }

// Skips (or fails, when the peers are required) without the samples.
#define REQUIRE_SAMPLES()                                                                  \
  if (!QFile::exists(samplePath(QStringLiteral("stamp")))) {                               \
    if (peersRequired()) FAIL() << "no samples in " SWF_SAMPLES_DIR " (java and FreeHEP)"; \
    GTEST_SKIP() << "no outside writer's samples (java and FreeHEP)";                      \
  }

QImage ourRaster(const QString& scene, QSize size, QStringList& log) {
  QFile file(samplePath(scene + QStringLiteral(".swf")));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray swf = file.readAll();
  auto player = CreateSwfPlayer([&](const QString& line) { log << line; });
  if (!player->OpenFile(swf.constData(), static_cast<uint32_t>(swf.size()), nullptr, 0, 0)) return {};
  player->SetViewPort(0, 0, static_cast<float>(size.width()), static_cast<float>(size.height()));
  player->SetBkColor(255, 255, 255);
  player->Draw(nullptr);
  return player->DrawnImage().convertToFormat(QImage::Format_RGB32);
}

// Peak signal-to-noise ratio over the three colour channels, in dB (999 when equal).
double psnr(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      for (int shift : {0, 8, 16}) {
        const double d = ((pa[x] >> shift) & 0xFF) - double((pb[x] >> shift) & 0xFF);
        sum += d * d;
      }
    }
  }
  const double mse = sum / (3.0 * a.width() * a.height());
  return mse == 0 ? 999 : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace

TEST(SwfSamplesTest, OurRasterIsCloseToJava2DAndPdftoppm) {
  REQUIRE_SAMPLES();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* name : kScenes) {
    const QString scene = QString::fromLatin1(name);
    SCOPED_TRACE(name);
    const QImage java2d = QImage(samplePath(scene + QStringLiteral(".png"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(java2d.isNull());
    QStringList log;
    const QImage ours = ourRaster(scene, java2d.size(), log);
    ASSERT_EQ(ours.size(), java2d.size()) << log.join('\n').toStdString();
    // The page's points are the PDF's, so 72 dots an inch gives the same size.
    const QString prefix = dir.filePath(scene);
    const int rc = QProcess::execute(QStringLiteral("pdftoppm"),
                                     {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                      QStringLiteral("-singlefile"), samplePath(scene + QStringLiteral(".pdf")), prefix});
    if (rc != 0 && !peersRequired()) GTEST_SKIP() << "pdftoppm is not there (poppler-utils)";
    ASSERT_EQ(rc, 0);
    const QImage poppler = QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(poppler.size(), java2d.size());
    EXPECT_GE(psnr(ours, poppler), 30.0);
    // Java2D moves strokes to pixel centres and hints its glyphs: where it and pdftoppm differ by
    // more, ours must be as close to it as pdftoppm is (within 1 dB).
    const double outside = psnr(java2d, poppler);
    EXPECT_GE(psnr(ours, java2d), std::min(30.0, outside - 1.0)) << "pdftoppm against Java2D: " << outside;
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
    expectMatchesGolden(ours, QStringLiteral("sample_") + scene);
  }
}

// The outside reader lists every tag of the samples; each is one the player draws or needs.
TEST(SwfSamplesTest, TheSamplesUseOnlyTagsThePlayerDraws) {
  REQUIRE_SAMPLES();
  std::string input;
  for (const char* name : kScenes) {
    QFile file(samplePath(QString::fromLatin1(name) + QStringLiteral(".swf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    corvane_test::AppendFramed(input, file.readAll().toStdString());
  }
  // The writer's compressed header counts one byte more than its body holds, which the reader
  // refuses; it reads the inflated body under a header of the true length.
  const std::string script = std::string(corvane_test::PythonFramedReader()) +
                             "import io, struct, zlib\n"
                             "from yaswfp import swfparser\n"
                             "for page in frames():\n"
                             "    body = zlib.decompress(page[8:]) if page[:1] == b'C' else page[8:]\n"
                             "    fws = b'FWS' + page[3:4] + struct.pack('<I', len(body) + 8) + body\n"
                             "    tags = swfparser.SWFParser(io.BytesIO(fws)).tags\n"
                             "    print(' '.join(sorted({t.name for t in tags})))\n";
  std::string output;
  if (!corvane_test::RunPythonScript(script, input, output)) GTEST_SKIP() << "python3-yaswfp is not there";
  const QStringList drawn = {QStringLiteral("FileAttributes"), QStringLiteral("SetBackgroundColor"),
                             QStringLiteral("DefineShape"), QStringLiteral("DefineShape2"),
                             QStringLiteral("DefineShape3"), QStringLiteral("DefineShape4"),
                             QStringLiteral("DefineBitsJPEG2"), QStringLiteral("DefineBitsJPEG3"),
                             QStringLiteral("DefineBitsLossless"), QStringLiteral("DefineBitsLossless2"),
                             QStringLiteral("PlaceObject2"), QStringLiteral("RemoveObject2"),
                             QStringLiteral("ShowFrame")};
  const QStringList lines = QString::fromStdString(output).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), static_cast<qsizetype>(std::size(kScenes))) << output;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    for (const QString& tag : lines[i].split(' ')) EXPECT_TRUE(drawn.contains(tag)) << kScenes[i] << ": " << tag.toStdString();
  }
}
