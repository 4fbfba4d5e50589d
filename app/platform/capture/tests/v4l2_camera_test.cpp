// The V4L2 cameras on recorded answers: which nodes are cameras, their names and sizes, the
// format chosen for a session, the frames of a YUYV stream and the end of an unplugged one.
#include <gtest/gtest.h>

#include <QtCore/QHash>

#include <cerrno>
#include <cstring>
#include <deque>
#include <linux/videodev2.h>
#include <map>

#include "app/platform/capture/v4l2_camera.h"
#include "tests/support/qt/log_lines.h"

namespace {

struct RecordedFormat {
  uint32_t fourcc;
  std::vector<std::pair<int, int>> sizes;
};

struct RecordedNode {
  QString path;
  QString byId;
  uint32_t deviceCaps;
  const char* card;
  const char* bus;
  std::vector<RecordedFormat> formats;
};

class RecordedIo final : public platform::V4l2Io {
 public:
  std::vector<RecordedNode> nodes;
  std::deque<QByteArray> frames;  // YUYV pictures the stream gives, then ENODEV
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
    QByteArray& b = memory[offset];
    b.resize(qsizetype(length));
    return b.data();
  }
  void munmap(void*, size_t) override {}
  int poll(int, int) override { return 1; }

  int ioctl(int fd, unsigned long request, void* arg) override {
    const RecordedNode& node = nodes[size_t(fd - 10)];
    switch (request) {
      case VIDIOC_QUERYCAP: {
        auto* cap = static_cast<v4l2_capability*>(arg);
        std::strncpy(reinterpret_cast<char*>(cap->card), node.card, sizeof cap->card);
        std::strncpy(reinterpret_cast<char*>(cap->bus_info), node.bus, sizeof cap->bus_info);
        std::strncpy(reinterpret_cast<char*>(cap->driver), "uvcvideo", sizeof cap->driver);
        cap->capabilities = node.deviceCaps | V4L2_CAP_DEVICE_CAPS;
        cap->device_caps = node.deviceCaps;
        return 0;
      }
      case VIDIOC_ENUM_FMT: {
        auto* d = static_cast<v4l2_fmtdesc*>(arg);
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
        f->fmt.pix.bytesperline = f->fmt.pix.width * 2;
        asked = f->fmt.pix;
        return 0;
      }
      case VIDIOC_S_PARM:
        timePerFrame = static_cast<v4l2_streamparm*>(arg)->parm.capture.timeperframe;
        return 0;
      case VIDIOC_REQBUFS:
        static_cast<v4l2_requestbuffers*>(arg)->count = 2;
        return 0;
      case VIDIOC_QUERYBUF: {
        auto* b = static_cast<v4l2_buffer*>(arg);
        b->length = asked.width * asked.height * 2;
        b->m.offset = b->index * 0x100000;
        return 0;
      }
      case VIDIOC_QBUF:
        queued.push_back(static_cast<v4l2_buffer*>(arg)->index);
        return 0;
      case VIDIOC_DQBUF: {
        if (frames.empty() || queued.empty()) return fail(ENODEV);
        auto* b = static_cast<v4l2_buffer*>(arg);
        b->index = queued.front();
        queued.pop_front();
        QByteArray& memoryOf = memory[off_t(b->index) * 0x100000];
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
  const QList<platform::Size> sizes{platform::Size(640, 480), platform::Size(1280, 720), platform::Size(1920, 1080)};
  EXPECT_EQ(devices[0].formatSizes, sizes);
  EXPECT_EQ(devices[1].uniqueID, QStringLiteral("pci-0000:03:00.0Capture Card"));
  EXPECT_EQ(devices[1].path, QStringLiteral("/dev/video3"));
}

QByteArray yuyv(int width, int height, uint8_t y, uint8_t cb, uint8_t cr) {
  QByteArray out;
  for (int i = 0; i < width * height / 2; ++i) out.append(char(y)).append(char(cb)).append(char(y)).append(char(cr));
  return out;
}

TEST(V4l2Cameras, StreamsTheEqualSizeAt15FpsAndEndsOnceWhenUnplugged) {
  RecordedIo io = recordedRig();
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
  platform::PixelBufferRef green = source->nextFrame();
  ASSERT_TRUE(red && green);
  EXPECT_EQ(red->width(), 640);
  EXPECT_GT(red->baseAddress()[2], 240);   // R of B, G, R, A
  EXPECT_GT(green->baseAddress()[1], 240);  // G
  EXPECT_FALSE(source->nextFrame());
  EXPECT_FALSE(source->nextFrame());
  EXPECT_EQ(log.lines(), QStringList{QStringLiteral("camera /dev/video0 is gone")});
}

TEST(V4l2Cameras, ASmallerSessionScalesTheNextLargerSizeDown) {
  RecordedIo io = recordedRig();
  io.frames = {yuyv(640, 480, 81, 90, 240)};
  platform::V4l2Cameras cameras(io);
  std::unique_ptr<platform::CaptureSource> source = cameras.open(cameras.devices().front(), 320, 240);
  ASSERT_TRUE(source);
  EXPECT_EQ(io.asked.width, 640u);
  EXPECT_EQ(io.asked.height, 480u);
  platform::PixelBufferRef frame = source->nextFrame();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width(), 320);
  EXPECT_EQ(frame->height(), 240);
}

}  // namespace
