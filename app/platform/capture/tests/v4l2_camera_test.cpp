// The V4L2 cameras on recorded answers: which nodes are cameras, their names and sizes, the
// format chosen for a session, the frames of YUYV, NV12 and MJPEG streams (held against ffmpeg's
// conversion of the same bytes) and the end of an unplugged one.
#include <gtest/gtest.h>

#include <QtCore/QHash>

#include <linux/videodev2.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

#include "app/camera/tests/ffmpeg_pipe.h"
#include "app/platform/capture/v4l2_camera.h"
#include "tests/support/qt/log_lines.h"

namespace {

// One pixel format with its frame sizes, enumerated in the order given here.
struct RecordedFormat {
  uint32_t fourcc;
  std::vector<std::pair<int, int>> sizes;
};

struct RecordedNode {
  QString path;
  // Empty when the node has no by-id link, which makes the device's ID fall back to bus and card.
  QString byId;
  uint32_t deviceCaps;
  const char* card;
  const char* bus;
  std::vector<RecordedFormat> formats;
};

// Stands in for the kernel: answers ioctls from the recorded nodes and plays the queued frames
// through fake mapped buffers. A descriptor is the node's index plus 10, and a buffer's memory is
// found by its mmap offset. Format and buffer state is kept once for the whole object, so one
// stream at a time.
class RecordedIo final : public platform::V4l2Io {
 public:
  std::vector<RecordedNode> nodes;
  std::deque<QByteArray> frames;  // pictures the stream gives, then ENODEV
  uint32_t nv12Stride = 0;        // the driver's NV12 row length; 0: the width
  // The format as last set, with the row length filled in; VIDIOC_QUERYBUF sizes the buffers from
  // it and the tests inspect it.
  v4l2_pix_format asked{};
  v4l2_fract timePerFrame{};
  int streams = 0;

  QStringList videoNodes() override {
    QStringList out;
    for (const RecordedNode& n : nodes) out << n.path;
    return out;
  }
  QString byIdLink(const QString& node) override { return find(node) ? find(node)->byId : QString(); }
  int open(const QString& path) override {
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].path == path) return int(i) + 10;
    errno = ENOENT;
    return -1;
  }
  void close(int) override {}
  void* mmap(size_t length, int, off_t offset) override {
    // Map entries do not move when others are added, so the pointer stays good as long as this
    // offset is not mapped again with another length.
    QByteArray& b = memory[offset];
    b.resize(qsizetype(length));
    return b.data();
  }
  void munmap(void*, size_t) override {}
  // Reports the descriptor as ready at once, so no test waits; the end of the stream comes from
  // VIDIOC_DQBUF instead.
  int poll(int, int) override { return 1; }

  int ioctl(int fd, unsigned long request, void* arg) override {
    const RecordedNode& node = nodes[size_t(fd - 10)];
    switch (request) {
      case VIDIOC_QUERYCAP: {
        auto* cap = static_cast<v4l2_capability*>(arg);
        std::strncpy(reinterpret_cast<char*>(cap->card), node.card, sizeof cap->card);
        std::strncpy(reinterpret_cast<char*>(cap->bus_info), node.bus, sizeof cap->bus_info);
        std::strncpy(reinterpret_cast<char*>(cap->driver), "uvcvideo", sizeof cap->driver);
        // V4L2_CAP_DEVICE_CAPS marks device_caps as valid, which describes this node rather than
        // the whole device.
        cap->capabilities = node.deviceCaps | V4L2_CAP_DEVICE_CAPS;
        cap->device_caps = node.deviceCaps;
        return 0;
      }
      case VIDIOC_ENUM_FMT: {
        auto* d = static_cast<v4l2_fmtdesc*>(arg);
        // EINVAL past the last index is how V4L2 ends an enumeration.
        if (d->index >= node.formats.size()) return fail(EINVAL);
        d->pixelformat = node.formats[d->index].fourcc;
        return 0;
      }
      case VIDIOC_ENUM_FRAMESIZES: {
        auto* s = static_cast<v4l2_frmsizeenum*>(arg);
        for (const RecordedFormat& f : node.formats) {
          if (f.fourcc != s->pixel_format) continue;
          if (s->index >= f.sizes.size()) return fail(EINVAL);
          s->type = V4L2_FRMSIZE_TYPE_DISCRETE;
          s->discrete = {uint32_t(f.sizes[s->index].first), uint32_t(f.sizes[s->index].second)};
          return 0;
        }
        return fail(EINVAL);
      }
      case VIDIOC_S_FMT: {
        auto* f = static_cast<v4l2_format*>(arg);
        // Width, height and pixel format are accepted as asked; only the row length is the
        // driver's answer: 1280 for YUYV at 640, and nv12Stride when set for NV12.
        const uint32_t w = f->fmt.pix.width;
        f->fmt.pix.bytesperline = f->fmt.pix.pixelformat == V4L2_PIX_FMT_YUYV ? w * 2
                                  : f->fmt.pix.pixelformat == V4L2_PIX_FMT_NV12
                                      ? (nv12Stride != 0 ? nv12Stride : w)
                                      : 0;  // compressed
        asked = f->fmt.pix;
        return 0;
      }
      case VIDIOC_S_PARM:
        timePerFrame = static_cast<v4l2_streamparm*>(arg)->parm.capture.timeperframe;
        return 0;
      case VIDIOC_REQBUFS:
        // Grants two buffers whatever number was asked for, as a driver may.
        static_cast<v4l2_requestbuffers*>(arg)->count = 2;
        return 0;
      case VIDIOC_QUERYBUF: {
        auto* b = static_cast<v4l2_buffer*>(arg);
        // Large enough for each format used here: YUYV at 640 x 480 gets 1280 * 480 * 2 = 1228800
        // bytes for a 614400-byte picture. MJPEG has a row length of 0, so the width counts
        // instead, giving 4147200 bytes at 1920 x 1080.
        b->length = std::max(asked.width, asked.bytesperline) * asked.height * 2;
        // Offsets lie 16 MiB apart, more than any buffer here is long; VIDIOC_DQBUF repeats this
        // product to find the memory.
        b->m.offset = b->index * 0x1000000;
        return 0;
      }
      case VIDIOC_QBUF:
        queued.push_back(static_cast<v4l2_buffer*>(arg)->index);
        return 0;
      case VIDIOC_DQBUF: {
        // Running out of queued buffers ends the stream like unplugging does, so a reader that
        // failed to queue its buffers again would get at most two pictures.
        if (frames.empty() || queued.empty()) return fail(ENODEV);
        auto* b = static_cast<v4l2_buffer*>(arg);
        // Buffers come back in the order they were queued, holding the next recorded frame, which
        // must fit the mapped length.
        b->index = queued.front();
        queued.pop_front();
        QByteArray& memoryOf = memory[off_t(b->index) * 0x1000000];
        std::memcpy(memoryOf.data(), frames.front().constData(), size_t(frames.front().size()));
        b->bytesused = uint32_t(frames.front().size());
        frames.pop_front();
        return 0;
      }
      case VIDIOC_STREAMON:
        ++streams;
        return 0;
      case VIDIOC_STREAMOFF:
        return 0;
      default:
        return fail(EINVAL);
    }
  }

 private:
  static int fail(int e) {
    errno = e;
    return -1;
  }
  const RecordedNode* find(const QString& path) const {
    for (const RecordedNode& n : nodes)
      if (n.path == path) return &n;
    return nullptr;
  }
  std::map<off_t, QByteArray> memory;
  std::deque<uint32_t> queued;
};

constexpr uint32_t kCapture = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;

// Of the four nodes only the first and last are usable cameras, so in the device list the webcam
// is 0 and the capture card is 1.
RecordedIo recordedRig() {
  RecordedIo io;
  io.nodes = {
      {"/dev/video0", "/dev/v4l/by-id/usb-Acme_HD_Webcam-video-index0", kCapture, "HD Webcam", "usb-0000:00:14.0-1",
       {{V4L2_PIX_FMT_YUYV, {{640, 480}, {1280, 720}}}, {V4L2_PIX_FMT_MJPEG, {{1280, 720}, {1920, 1080}}}}},
      // The metadata node of the same camera: no VIDEO_CAPTURE.
      {"/dev/video1", "", V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING, "HD Webcam", "usb-0000:00:14.0-1", {}},
      // A capture device with no format this code takes.
      {"/dev/video2", "", kCapture, "IR Camera", "usb-0000:00:14.0-2", {{V4L2_PIX_FMT_GREY, {{340, 340}}}}},
      {"/dev/video3", "", kCapture, "Capture Card", "pci-0000:03:00.0", {{V4L2_PIX_FMT_NV12, {{720, 576}}}}},
  };
  return io;
}

TEST(V4l2Cameras, ListsCaptureNodesWithTheirNamesAndSizes) {
  RecordedIo io = recordedRig();
  const QList<platform::CaptureDevice> devices = platform::V4l2Cameras(io).devices();
  ASSERT_EQ(devices.size(), 2);
  EXPECT_EQ(devices[0].uniqueID, QStringLiteral("/dev/v4l/by-id/usb-Acme_HD_Webcam-video-index0"));
  EXPECT_EQ(devices[0].localizedName, QStringLiteral("HD Webcam"));
  EXPECT_EQ(devices[0].modelID, QStringLiteral("uvcvideo"));
  // 1280 x 720 is offered in both YUYV and MJPEG but is listed once, at its first place.
  const QList<platform::Size> sizes{platform::Size(640, 480), platform::Size(1280, 720), platform::Size(1920, 1080)};
  EXPECT_EQ(devices[0].formatSizes, sizes);
  // Without a by-id link the ID is the bus and the card's name joined with no separator.
  EXPECT_EQ(devices[1].uniqueID, QStringLiteral("pci-0000:03:00.0Capture Card"));
  EXPECT_EQ(devices[1].path, QStringLiteral("/dev/video3"));
}

// A picture of one colour. Four bytes hold two pixels that share their chroma, so 640 x 480 takes
// 153600 rounds and 614400 bytes; the pixel count has to be even.
QByteArray yuyv(int width, int height, uint8_t y, uint8_t cb, uint8_t cr) {
  QByteArray out;
  for (int i = 0; i < width * height / 2; ++i) out.append(char(y)).append(char(cb)).append(char(y)).append(char(cr));
  return out;
}

TEST(V4l2Cameras, StreamsTheEqualSizeAt15FpsAndEndsOnceWhenUnplugged) {
  RecordedIo io = recordedRig();
  // In limited-range BT.601, Y, Cb, Cr of 81, 90, 240 is pure red and 145, 54, 34 pure green.
  io.frames = {yuyv(640, 480, 81, 90, 240), yuyv(640, 480, 145, 54, 34)};
  platform::V4l2Cameras cameras(io);
  const platform::CaptureDevice device = cameras.devices().front();
  peltrix_test::LogLines log;
  std::unique_ptr<platform::CaptureSource> source = cameras.open(device, 640, 480);
  ASSERT_TRUE(source);
  EXPECT_EQ(io.asked.pixelformat, uint32_t(V4L2_PIX_FMT_YUYV));
  EXPECT_EQ(io.asked.width, 640u);
  EXPECT_EQ(io.timePerFrame.numerator, 1u);
  EXPECT_EQ(io.timePerFrame.denominator, 15u);
  EXPECT_EQ(io.streams, 1);

  platform::PixelBufferRef red = source->nextFrame();
  // The red picture is checked only after the green one has been read, so a source that reused its
  // output buffer would fail.
  platform::PixelBufferRef green = source->nextFrame();
  ASSERT_TRUE(red && green);
  EXPECT_EQ(red->width(), 640);
  EXPECT_GT(red->baseAddress()[2], 240);   // R of B, G, R, A
  EXPECT_GT(green->baseAddress()[1], 240);  // G
  EXPECT_FALSE(source->nextFrame());
  // Asking again after the end must give null again without a second log line, which the exact
  // list below verifies.
  EXPECT_FALSE(source->nextFrame());
  EXPECT_EQ(log.lines(), QStringList{QStringLiteral("camera /dev/video0 is gone")});
}

TEST(V4l2Cameras, ASmallerSessionScalesTheNextLargerSizeDown) {
  RecordedIo io = recordedRig();
  io.frames = {yuyv(640, 480, 81, 90, 240)};
  platform::V4l2Cameras cameras(io);
  // No format offers 320 x 240, so the camera has to run at 640 x 480, the smallest size that
  // covers it, and the picture is scaled to half.
  std::unique_ptr<platform::CaptureSource> source = cameras.open(cameras.devices().front(), 320, 240);
  ASSERT_TRUE(source);
  EXPECT_EQ(io.asked.width, 640u);
  EXPECT_EQ(io.asked.height, 480u);
  platform::PixelBufferRef frame = source->nextFrame();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width(), 320);
  EXPECT_EQ(frame->height(), 240);
}

// The largest channel difference between a BGRA buffer and ffmpeg's BGRA bytes of its size. With
// flatOnly, only where ffmpeg's picture is flat around the pixel: at sharp colour edges the two
// scalers upsample 4:2:0 chroma differently, while a wrong plane layout shows everywhere.
int worstDifference(const platform::PixelBufferRef& frame, const QByteArray& bgra, bool flatOnly = false) {
  const int w = frame->width(), h = frame->height(), rowBytes = w * 4;
  // Greater than any channel difference, which is at most 255, so a picture of the wrong size
  // fails every bound.
  if (bgra.size() != qsizetype(rowBytes) * h) return 999;
  auto ref = [&](int x, int y, int c) { return int(uchar(bgra[y * rowBytes + x * 4 + c])); };
  // Flat means that no neighbour in the 3 x 3 square differs by more than 8 in any colour channel;
  // at the borders the coordinates are clamped, so edge pixels compare with themselves.
  auto flat = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        for (int c = 0; c < 3; ++c)
          if (std::abs(ref(std::clamp(x + dx, 0, w - 1), std::clamp(y + dy, 0, h - 1), c) - ref(x, y, c)) > 8)
            return false;
    return true;
  };
  int worst = 0;
  for (int y = 0; y < h; ++y) {
    // The frame's rows may be padded, so they are stepped by bytesPerRow, while ffmpeg's are
    // packed at w * 4.
    const uint8_t* row = frame->baseAddress() + size_t(y) * size_t(frame->bytesPerRow());
    for (int x = 0; x < w; ++x) {
      if (flatOnly && !flat(x, y)) continue;
      // Covers blue, green and red; alpha is left out.
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(row[x * 4 + c]) - ref(x, y, c)));
    }
  }
  return worst;
}

QByteArray ffmpegBgra(const QStringList& input, const QByteArray& bytes) {
  // Asks for the bilinear filter that FrameScaler uses too, so that the choice of filter adds no
  // difference.
  return camera_test::ffmpegPipe(
      QStringList{"-sws_flags", "bilinear"} + input + QStringList{"-f", "rawvideo", "-pix_fmt", "bgra", "-"},
      bytes);
}

TEST(V4l2Cameras, Nv12WithPaddedRowsGivesFfmpegsColours) {
  constexpr int kW = 720, kH = 576, kStride = 768;
  const QByteArray nv12 = camera_test::ffmpegPipe({"-f", "lavfi", "-i", "smptebars=size=720x576", "-frames:v",
                                                   "1", "-f", "rawvideo", "-pix_fmt", "nv12", "-"});
  // Makes sure ffmpeg gave a whole picture, 622080 bytes, before it is cut into rows.
  ASSERT_EQ(nv12.size(), kW * kH * 3 / 2);
  QByteArray padded;  // the luma rows, then the interleaved chroma rows, each padded to the stride
  // 864 rows: 576 of luma and 288 of chroma, each 720 bytes because a chroma row holds 360 Cb, Cr
  // pairs. Each gets 48 bytes of padding, so reading with the width as row length would skew the
  // picture and shift the chroma plane.
  for (int row = 0; row < kH * 3 / 2; ++row)
    padded.append(nv12.mid(row * kW, kW)).append(kStride - kW, char(0x10));
  RecordedIo io = recordedRig();
  io.nv12Stride = kStride;
  io.frames = {padded};
  platform::V4l2Cameras cameras(io);
  const platform::CaptureDevice card = cameras.devices().at(1);
  std::unique_ptr<platform::CaptureSource> source = cameras.open(card, kW, kH);
  ASSERT_TRUE(source);
  EXPECT_EQ(io.asked.pixelformat, uint32_t(V4L2_PIX_FMT_NV12));
  platform::PixelBufferRef frame = source->nextFrame();
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->width(), kW);
  const QByteArray expected =
      ffmpegBgra({"-f", "rawvideo", "-pix_fmt", "nv12", "-s", "720x576", "-i", "-"}, nv12);
  EXPECT_LE(worstDifference(frame, expected, true), 4);  // rounding of the two scalers
}

// Only MJPEG offers 1920 x 1080 here. A frame the decoder refuses is skipped; the next decodes.
TEST(V4l2Cameras, MjpegFramesAreDecodedAndABrokenOneIsSkipped) {
  const QByteArray jpeg = camera_test::ffmpegPipe(
      {"-f", "lavfi", "-i", "testsrc2=size=1920x1080", "-frames:v", "1", "-q:v", "3", "-f", "mjpeg", "-"});
  ASSERT_GT(jpeg.size(), 1000);
  RecordedIo io = recordedRig();
  // The first 4096 bytes have no JPEG header, so the decoder refuses them; the first nextFrame
  // must move on to the real picture instead of returning null, which would mean the end.
  io.frames = {QByteArray(4096, char(0x5A)), jpeg};
  platform::V4l2Cameras cameras(io);
  std::unique_ptr<platform::CaptureSource> source = cameras.open(cameras.devices().front(), 1920, 1080);
  ASSERT_TRUE(source);
  EXPECT_EQ(io.asked.pixelformat, uint32_t(V4L2_PIX_FMT_MJPEG));
  platform::PixelBufferRef frame = source->nextFrame();
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->width(), 1920);
  ASSERT_EQ(frame->height(), 1080);
  // Both sides decode the same JPEG at its own size, so every pixel is compared, not just the flat
  // areas.
  EXPECT_LE(worstDifference(frame, ffmpegBgra({"-f", "mjpeg", "-i", "-"}, jpeg)), 3);
  EXPECT_FALSE(source->nextFrame());  // then unplugged
}

}  // namespace
