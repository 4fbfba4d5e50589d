// The frame pacer on the fake clock: the pacing gate, the camera-off frames, the hand-over at
// the engine's size (against ffmpeg's crop and scale of the same frame) and the notice.
#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include "app/camera/tests/camera_fixture.h"
#include "tests/support/qt/golden.h"

namespace {

using camera_test::CameraFixture;
using camera_test::defaults;

// Feeds synthetic BGRA frames to the pacer on a hand-moved clock and judges it by what the
// recording sink received. Blue rises and red falls from left to right and green rises downwards,
// so a wrong crop, scale or channel order shows in the pixels. The saved defaults and the
// requested size are set up first, then frames go in through captureOutput, mostly by way of feed,
// which turns arrival times into a string of P (passed) and - (dropped). One test changes
// save.video.width between frames without arming again.
platform::SampleBufferRef frameOf(int width, int height) {
  platform::PixelBufferRef p = platform::PixelBuffer::create(width, height, platform::kPixelFormat32BGRA);
  for (int y = 0; y < height; ++y) {
    uchar* row = p->baseAddress() + qsizetype(y) * p->bytesPerRow();
    for (int x = 0; x < width; ++x) {
      // A smooth picture, so that two good scalers agree closely.
      row[4 * x] = uchar(x * 255 / width);
      row[4 * x + 1] = uchar(y * 255 / height);
      row[4 * x + 2] = uchar(255 - x * 255 / width);
      row[4 * x + 3] = 255;
    }
  }
  auto sample = std::make_shared<platform::SampleBuffer>();
  sample->imageBuffer = p;
  return sample;
}

class CameraRender : public CameraFixture {
 protected:
  // Feeds one frame at each time (ms after the first) and says which passed.
  std::string feed(const std::vector<double>& times_ms, int width = 320, int height = 240) {
    std::string passed;
    double now = 0;
    for (double t : times_ms) {
      // Times count from the start of this call, not from the last one: feed({0}) leaves the clock
      // where it is, and feed({1000, 1067}) sends its first frame a full second later.
      clock.advanceMs(t - now);
      now = t;
      const size_t before = sink.count();
      pacer->captureOutput(frameOf(width, height));
      // The sink is compared right after captureOutput returns, so a frame counts as passed only
      // if it was handed over within that call.
      passed += sink.count() > before ? 'P' : '-';
    }
    return passed;
  }
  static std::vector<double> every(double spacing_ms, int count, double jitter_ms = 0) {
    std::vector<double> out;
    // Even frames come late and odd ones early by the same amount, so frames two apart keep an
    // exact distance of 2 * spacing_ms. With 1000/30 and 1 the times run 1, 32.3, 67.7, 99 and so
    // on.
    for (int i = 0; i < count; ++i) out.push_back(i * spacing_ms + (i % 2 == 0 ? jitter_ms : -jitter_ms));
    return out;
  }
};

TEST_F(CameraRender, TheGateLetsTheSavedRateThrough) {
  struct Case {
    const char* fps;
    std::vector<double> times;
    std::string passed;
  };
  // At 15 a second the gap is 66.7 ms, so 60 is too early and 67 passes; a missing rate and "0"
  // behave like 15. At 10 a second, frames 50 ms apart pass every second time and frames 110 ms
  // apart all pass.
  const Case cases[] = {
      {"15", {0, 60, 67}, "P-P"},
      {nullptr, {0, 60, 67}, "P-P"},
      {"0", {0, 60, 67}, "P-P"},
      {"10", every(50, 8), "P-P-P-P-"},
      {"10", every(110, 5), "PPPPP"},
      // A 30 fps camera with a millisecond of jitter still sends 15 a second.
      {"15", every(1000.0 / 30, 30, 1), "P-P-P-P-P-P-P-P-P-P-P-P-P-P-P-"},
  };
  for (const Case& c : cases) {
    // Without this the rate of the case before would still be saved when the nullptr case runs.
    camera_test::clearVideoDefaults();
    if (c.fps != nullptr) defaults().setObject(QString::fromLatin1(c.fps), "save.video.fps");
    armPacer("320", "240");
    EXPECT_EQ(feed(c.times), c.passed) << (c.fps ? c.fps : "none");
  }
}

TEST_F(CameraRender, ASwitchedOffCameraSendsFourFramesThenOneASecond) {
  defaults().setObject("15", "save.video.fps");
  defaults().setObject("640", "save.video.width");
  defaults().setObject("480", "save.video.height");
  armPacer("320", "240");
  EXPECT_EQ(feed({0, 67}), "PP");
  // A width of "0" alone switches the camera off, with the height still 480 and the pacer already
  // armed.
  defaults().setObject("0", "save.video.width");
  std::vector<uint64_t> counts;
  std::string passed;
  for (int i = 0; i < 4; ++i) {
    // The clock moves here because feed({0}) adds no time; each frame thus arrives 67 ms after the
    // last, inside the 15 a second rate.
    clock.advanceMs(67);
    passed += feed({0});
    counts.push_back(pacer->closeSendCount);
  }
  EXPECT_EQ(passed, "PPPP");
  EXPECT_EQ(counts, (std::vector<uint64_t>{1, 2, 3, 4}));
  // Then 30 frames at 67 ms: two seconds, two frames.
  const size_t before = sink.count();
  for (int i = 0; i < 30; ++i) {
    clock.advanceMs(67);
    pacer->captureOutput(frameOf(320, 240));
  }
  // The frames cover 30 * 67 = 2010 ms. Counted from the fourth camera-off frame, the 15th arrives
  // at 1005 ms and the 30th at 2010 ms, and those two go out.
  EXPECT_EQ(sink.count() - before, 2u);
  // Two more frames went out but the count rose only from 4 to 5, so it is not a total of
  // camera-off frames sent.
  EXPECT_EQ(pacer->closeSendCount, 5u);
  // Switched on again: the rate comes back with the next frame.
  defaults().setObject("640", "save.video.width");
  // The second frame is the telling one: 67 ms after the first, it would be dropped at one frame a
  // second.
  EXPECT_EQ(feed({1000, 1067}), "PP");
}

TEST_F(CameraRender, ArmedWithTheCameraOffTheFirstFrameIsNotCounted) {
  defaults().setObject("0", "save.video.width");
  defaults().setObject("0", "save.video.height");
  armPacer("320", "240");
  // Five frames pass at the start, not four, since the first is sent without being counted. The
  // next goes out at 1268, a full 1000 ms after the one at 268, and 1335 is too soon again.
  EXPECT_EQ(feed({0, 67, 134, 201, 268, 335, 402, 1268, 1335}), "PPPPP--P-");
  // The frames are black, with white notice pixels near the middle.
  const QByteArray bytes = sink.calls().front().bytes;
  // The length is given because the literal starts with zero bytes; without it the array would be
  // empty.
  EXPECT_EQ(bytes.left(4), QByteArray("\0\0\0\xff", 4));
}

TEST_F(CameraRender, AMissingWidthKeyLeavesTheCameraOn) {
  defaults().setObject("0", "save.video.height");
  armPacer("320", "240");
  EXPECT_EQ(feed({0, 67}), "PP");
  // The top left pixel of frameOf is 0, 0, 255, 255, so only its red byte tells it from the opaque
  // black of a camera-off frame.
  EXPECT_NE(sink.calls().back().bytes.left(4), QByteArray("\0\0\0\xff", 4));
  EXPECT_EQ(pacer->closeSendCount, 0u);
}

TEST_F(CameraRender, AFrameOfTheRequestedSizeGoesOverInPlace) {
  armPacer("640", "480");
  platform::SampleBufferRef sample = frameOf(640, 480);
  pacer->captureOutput(sample);
  ASSERT_EQ(sink.count(), 1u);
  const camera_test::RecordingSink::Call call = sink.calls().front();
  // Equal addresses prove that the pixels were not copied on the way; the sample is held in a
  // local so that its buffer stays alive for the comparison.
  EXPECT_EQ(call.data, sample->imageBuffer->baseAddress());
  EXPECT_EQ(call.format.stride, sample->imageBuffer->bytesPerRow());
  EXPECT_EQ(call.bytes.size(), sample->imageBuffer->dataSize());
  EXPECT_EQ(call.format.pixelFormat, 2);
}

TEST_F(CameraRender, NoRequestGives320x240) {
  for (const char* request : std::initializer_list<const char*>{"0", nullptr}) {
    camera_test::clearVideoDefaults();
    armPacer("0", "0");
    if (request == nullptr) {
      defaults().removeObjectForKey("StartCaptureVideoWidth");
      defaults().removeObjectForKey("StartCaptureVideoHeight");
    }
    // The sink keeps the calls of the previous round, so the new frame is counted from here.
    const size_t before = sink.count();
    pacer->captureOutput(frameOf(640, 480));
    ASSERT_EQ(sink.count(), before + 1);
    EXPECT_EQ(sink.calls().back().format.width, 320);
    EXPECT_EQ(sink.calls().back().format.height, 240);
  }
}

// ffmpeg's crop and bilinear scale of the same bytes; the two may differ by a little.
TEST_F(CameraRender, A720pFrameIsCutAndScaledTo640x480LikeFfmpeg) {
  // The wide frame is cut to 4:3 first, 960 of its 1280 columns with 160 dropped on each side, and
  // then scaled by 2/3 both ways, which gives 640x480 without distortion.
  armPacer("640", "480");
  platform::SampleBufferRef sample = frameOf(1280, 720);
  pacer->captureOutput(sample);
  ASSERT_EQ(sink.count(), 1u);
  const camera_test::RecordingSink::Call call = sink.calls().front();
  EXPECT_EQ(call.format.width, 640);
  EXPECT_EQ(call.format.height, 480);
  EXPECT_EQ(call.format.pixelFormat, 2);
  EXPECT_EQ(call.format.stride, 2560);
  EXPECT_EQ(call.format.bitCount, 0);

  QTemporaryDir dir;
  QFile in(dir.filePath("in.bgra"));
  ASSERT_TRUE(in.open(QIODevice::WriteOnly));
  const platform::PixelBufferRef& src = sample->imageBuffer;
  // Written row by row because bytesPerRow may be larger than 1280 * 4, while ffmpeg's rawvideo
  // input expects rows without padding.
  for (int y = 0; y < 720; ++y)
    in.write(reinterpret_cast<const char*>(src->baseAddress() + qsizetype(y) * src->bytesPerRow()), 1280 * 4);
  // Closing flushes the buffered bytes, which must be on disk before ffmpeg opens the file.
  in.close();
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-v", "error", "-f", "rawvideo", "-pix_fmt", "bgra", "-s", "1280x720", "-i", in.fileName(),
                          "-vf", "crop=960:720,scale=640:480:flags=bilinear", "-f", "rawvideo", "-pix_fmt", "bgra",
                          dir.filePath("out.bgra")});
  ASSERT_TRUE(ffmpeg.waitForFinished(60000));
  ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
  QFile out(dir.filePath("out.bgra"));
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  const QByteArray expected = out.readAll();
  // A short output has to stop the test here, before the loop below indexes into it.
  ASSERT_EQ(expected.size(), 640 * 480 * 4);
  int worst = 0;
  // The outermost pixels are left out, since scalers may treat the picture's border differently.
  // Here x counts bytes, four to a pixel, so every channel is compared on its own.
  for (int y = 2; y < 478; ++y)
    for (int x = 8; x < 632 * 4; ++x)
      worst = std::max(worst, std::abs(int(uchar(expected[y * 2560 + x])) - int(uchar(call.bytes[y * 2560 + x]))));
  EXPECT_LE(worst, 4);
}

TEST_F(CameraRender, TheNoticeGrowsWithTheFrameWidth) {
  defaults().setObject("0", "save.video.width");
  defaults().setObject("0", "save.video.height");
  for (const auto& [width, height, name] :
       {std::tuple{320, 240, "camera_off_320"}, {640, 480, "camera_off_640"}, {1280, 720, "camera_off_1280"}}) {
    armPacer(QString::number(width), QString::number(height));
    pacer->captureOutput(frameOf(width, height));
    const camera_test::RecordingSink::Call call = sink.calls().back();
    // This QImage only points into call.bytes, so call must outlive it; copy() below gives the
    // golden check a picture with its own pixels.
    const QImage picture(reinterpret_cast<const uchar*>(call.bytes.constData()), width, height, call.format.stride,
                         QImage::Format_ARGB32_Premultiplied);
    expectMatchesGolden(picture.copy(), name);
  }
}

}  // namespace
