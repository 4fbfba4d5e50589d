/*
 * Finds the capture nodes of the system and streams one of them as BGRA frames of the size the
 * session asked for. Listing opens a node, queries it and closes it again, while opening picks a
 * format and hands the descriptor to a source that owns it from then on. The source negotiates the
 * format, maps and queues the buffers and then starts the stream, in that order. A frame is then
 * polled for, dequeued, converted out of the mapped memory and its buffer queued again. Failures
 * are told apart by errno, so it has to be read right after the failing call.
 */
#include "app/platform/capture/v4l2_camera.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "app/platform/capture/frame_scaler.h"
#include "app/platform/foundation/log.h"

namespace platform {

namespace {

class SystemV4l2Io final : public V4l2Io {
 public:
  QStringList videoNodes() override {
    QStringList out;
    const QDir dev(QStringLiteral("/dev"));
    // Qt counts device nodes as system files, so without QDir::System the list would lack them.
    for (const QString& name : dev.entryList({QStringLiteral("video*")}, QDir::System, QDir::Name))
      out << dev.filePath(name);
    return out;
  }
  QString byIdLink(const QString& node) override {
    // Both sides are resolved to their real path before they are compared, since the by-id entries
    // are links. If several links lead to the node, the first by name wins.
    const QString target = QFileInfo(node).canonicalFilePath();
    const QDir ids(QStringLiteral("/dev/v4l/by-id"));
    for (const QString& name : ids.entryList(QDir::System | QDir::Files, QDir::Name))
      if (QFileInfo(ids.filePath(name)).canonicalFilePath() == target) return ids.filePath(name);
    return {};
  }
  int open(const QString& path) override {
    // O_NONBLOCK makes a dequeue without a filled buffer fail with EAGAIN, which nextFrame() takes
    // as a reason to poll again. A blocking dequeue would keep it from seeing stop().
    return ::open(path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  }
  void close(int fd) override { ::close(fd); }
  int ioctl(int fd, unsigned long request, void* arg) override {
    int r = 0;
    do {
      r = ::ioctl(fd, request, arg);
    } while (r < 0 && errno == EINTR);
    return r;
  }
  void* mmap(size_t length, int fd, off_t offset) override {
    void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
    // mmap reports failure as MAP_FAILED, which is not null, while start() tests for null.
    return p == MAP_FAILED ? nullptr : p;
  }
  void munmap(void* address, size_t length) override { ::munmap(address, length); }
  int poll(int fd, int timeout_ms) override {
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, timeout_ms);
    // poll() counts an error or hang-up as ready. Without POLLIN there is no buffer to fetch, so
    // it becomes ENODEV and ends the source; with POLLIN the waiting buffer is taken first.
    if (r > 0 && (p.revents & (POLLERR | POLLHUP)) != 0 && (p.revents & POLLIN) == 0) {
      errno = ENODEV;
      return -1;
    }
    return r;
  }
};

struct Format {
  uint32_t fourcc = 0;
  int width = 0;
  int height = 0;
};

bool takenFormat(uint32_t fourcc) {
  return fourcc == V4L2_PIX_FMT_YUYV || fourcc == V4L2_PIX_FMT_NV12 || fourcc == V4L2_PIX_FMT_MJPEG;
}

// Every size of every taken format, in the device's order.
std::vector<Format> formatsOf(V4l2Io& io, int fd) {
  std::vector<Format> out;
  // The device ends both enumerations by failing the ioctl. The limits of 64 formats and 256 sizes
  // stop the loops for a driver that never does.
  for (uint32_t i = 0; i < 64; ++i) {
    v4l2_fmtdesc desc{};
    desc.index = i;
    desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (io.ioctl(fd, VIDIOC_ENUM_FMT, &desc) < 0) break;
    if (!takenFormat(desc.pixelformat)) continue;
    for (uint32_t j = 0; j < 256; ++j) {
      v4l2_frmsizeenum size{};
      size.index = j;
      size.pixel_format = desc.pixelformat;
      if (io.ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) < 0) break;
      if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
        out.push_back({desc.pixelformat, int(size.discrete.width), int(size.discrete.height)});
      } else {
        // Stepwise or continuous: the largest stands for the range.
        out.push_back({desc.pixelformat, int(size.stepwise.max_width), int(size.stepwise.max_height)});
        // A stepwise or continuous range is described by index 0 alone, so there is no further
        // size to ask for.
        break;
      }
    }
  }
  return out;
}

bool isCapture(V4l2Io& io, int fd, v4l2_capability* cap) {
  if (io.ioctl(fd, VIDIOC_QUERYCAP, cap) < 0) return false;
  // capabilities covers the whole physical device, device_caps just the opened node. Without this
  // choice, a metadata node of a camera could pass as a capture node.
  const uint32_t caps = (cap->capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? cap->device_caps : cap->capabilities;
  return (caps & V4L2_CAP_VIDEO_CAPTURE) != 0 && (caps & V4L2_CAP_STREAMING) != 0;
}

QString text(const __u8* bytes, size_t size) {
  // The kernel's text fields have a fixed size, so the length is bounded by the array instead of
  // trusting a closing zero.
  return QString::fromUtf8(reinterpret_cast<const char*>(bytes), int(strnlen(reinterpret_cast<const char*>(bytes), size)));
}

// The size the session asked for, else the smallest larger one, else the largest; YUYV before
// NV12 before MJPEG at that size.
Format chooseFormat(const std::vector<Format>& formats, int width, int height) {
  // The area is computed in 64 bits, because the sizes come from the driver and their product
  // could overflow an int.
  auto area = [](const Format& f) { return int64_t{f.width} * f.height; };
  const Format* best = nullptr;
  auto better = [&](const Format& f) {
    if (best == nullptr) return true;
    const bool fits = f.width >= width && f.height >= height;
    const bool best_fits = best->width >= width && best->height >= height;
    // Fitting outranks area. For 640 x 480 with 320 x 240, 1280 x 720 and 800 x 600 on offer, the
    // first is taken as a start, the second replaces it because it fits, and the third replaces
    // that because it fits with less area.
    if (fits != best_fits) return fits;
    if (area(f) != area(*best)) return fits ? area(f) < area(*best) : area(f) > area(*best);
    return false;  // the earlier format of the same size (YUYV first in most drivers)
  };
  for (const Format& f : formats)
    if (better(f)) best = &f;
  // An empty list gives a fourcc of 0, which open() treats as a camera that cannot start.
  return best != nullptr ? *best : Format{};
}

// Owns the descriptor from construction, so the destructor also cleans up after a start() that
// failed halfway. The V4l2Io is held by reference and must outlive the source.
class V4l2Source final : public CaptureSource {
 public:
  V4l2Source(V4l2Io& io, int fd, QString path, int width, int height)
      : io_(io), fd_(fd), path_(std::move(path)), width_(width), height_(height) {}
  ~V4l2Source() override {
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Streaming stops before the buffers are unmapped and the descriptor closed, so the driver is
    // no longer filling them.
    if (streaming_) io_.ioctl(fd_, VIDIOC_STREAMOFF, &type);
    for (const Mapped& m : buffers_) io_.munmap(m.address, m.length);
    io_.close(fd_);
  }

  bool start(const Format& chosen) {
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = uint32_t(chosen.width);
    fmt.fmt.pix.height = uint32_t(chosen.height);
    fmt.fmt.pix.pixelformat = chosen.fourcc;
    fmt.fmt.pix.field = V4L2_FIELD_ANY;
    // The driver may change the size and even the pixel format it was asked for and still succeed.
    // The values it wrote back are the ones kept, and a format the scaler has no case for is
    // refused.
    if (io_.ioctl(fd_, VIDIOC_S_FMT, &fmt) < 0 || !takenFormat(fmt.fmt.pix.pixelformat)) return false;
    format_ = {fmt.fmt.pix.pixelformat, int(fmt.fmt.pix.width), int(fmt.fmt.pix.height)};
    bytes_per_line_ = int(fmt.fmt.pix.bytesperline);
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    parm.parm.capture.timeperframe = {1, 15};
    io_.ioctl(fd_, VIDIOC_S_PARM, &parm);  // a device without rates keeps its own
    v4l2_requestbuffers req{};
    req.count = 4;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (io_.ioctl(fd_, VIDIOC_REQBUFS, &req) < 0 || req.count == 0) return false;
    // The driver may grant another number of buffers than the four asked for, so the loop follows
    // the count it wrote back.
    for (uint32_t i = 0; i < req.count; ++i) {
      v4l2_buffer buf{};
      buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buf.memory = V4L2_MEMORY_MMAP;
      buf.index = i;
      if (io_.ioctl(fd_, VIDIOC_QUERYBUF, &buf) < 0) return false;
      void* address = io_.mmap(buf.length, fd_, off_t(buf.m.offset));
      if (address == nullptr) return false;
      // The mapping is recorded before the buffer is queued, so the destructor unmaps it even if
      // queueing fails.
      buffers_.push_back({address, buf.length});
      if (io_.ioctl(fd_, VIDIOC_QBUF, &buf) < 0) return false;
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (io_.ioctl(fd_, VIDIOC_STREAMON, &type) < 0) return false;
    streaming_ = true;
    return true;
  }

  PixelBufferRef nextFrame() override {
    while (!stop_.load() && !ended_) {
      // The wait is cut into 50 ms slices, because stop() sets a flag and does not wake the poll.
      const int ready = io_.poll(fd_, 50);
      if (ready < 0 && errno != EINTR) return end(errno);
      if (ready <= 0) continue;
      v4l2_buffer buf{};
      buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buf.memory = V4L2_MEMORY_MMAP;
      if (io_.ioctl(fd_, VIDIOC_DQBUF, &buf) < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        return end(errno);
      }
      PixelBufferRef out;
      // A buffer marked as damaged, or with an index outside the mapped ones, is not converted but
      // still goes back to the driver below.
      if (buf.index < buffers_.size() && (buf.flags & V4L2_BUF_FLAG_ERROR) == 0) {
        const Mapped& m = buffers_[buf.index];
        out = scaler_.toBGRA(scalerFormat(), static_cast<const uint8_t*>(m.address),
                             std::min<size_t>(buf.bytesused, m.length), format_.width, format_.height,
                             bytes_per_line_, width_, height_);
      }
      // The buffer is returned after the conversion, since the driver may overwrite it from here
      // on. Skipped frames return theirs too; otherwise the driver would run out of buffers. A
      // frame that could not be converted makes the loop wait for the next one.
      if (io_.ioctl(fd_, VIDIOC_QBUF, &buf) < 0) return end(errno);
      if (out) return out;
    }
    return nullptr;
  }

  void stop() override { stop_.store(true); }

 private:
  struct Mapped {
    void* address;
    size_t length;
  };

  FrameScaler::Format scalerFormat() const {
    if (format_.fourcc == V4L2_PIX_FMT_NV12) return FrameScaler::Format::kNV12;
    if (format_.fourcc == V4L2_PIX_FMT_MJPEG) return FrameScaler::Format::kMJPEG;
    return FrameScaler::Format::kYUYV;
  }

  PixelBufferRef end(int error) {
    // A failure is final: later calls to nextFrame() return null without touching the device or
    // logging again.
    ended_ = true;
    platform::log(error == ENODEV ? QStringLiteral("camera %1 is gone").arg(path_)
                                  : QStringLiteral("camera %1 stops: %2").arg(path_, QString::fromLocal8Bit(strerror(error))));
    return nullptr;
  }

  V4l2Io& io_;
  int fd_;
  QString path_;
  int width_;
  int height_;
  Format format_;
  int bytes_per_line_ = 0;
  std::vector<Mapped> buffers_;
  bool streaming_ = false;
  bool ended_ = false;
  // Atomic, so that stop() can be called from another thread while nextFrame() waits.
  std::atomic<bool> stop_{false};
  FrameScaler scaler_;
};

}  // namespace

V4l2Io& V4l2Io::system() {
  static SystemV4l2Io io;
  return io;
}

QList<CaptureDevice> V4l2Cameras::devices() {
  QList<CaptureDevice> out;
  for (const QString& node : io_.videoNodes()) {
    const int fd = io_.open(node);
    if (fd < 0) continue;
    v4l2_capability cap{};
    if (isCapture(io_, fd, &cap)) {
      CaptureDevice device;
      device.path = node;
      device.localizedName = text(cap.card, sizeof cap.card);
      device.modelID = text(cap.driver, sizeof cap.driver);
      device.uniqueID = io_.byIdLink(node);
      // Without a by-id link the bus position and the name form the ID, so it can change when the
      // camera is plugged in elsewhere.
      if (device.uniqueID.isEmpty()) device.uniqueID = text(cap.bus_info, sizeof cap.bus_info) + device.localizedName;
      for (const Format& f : formatsOf(io_, fd)) {
        const Size size(f.width, f.height);
        // The same size often comes in several pixel formats and is listed once.
        if (!device.formatSizes.contains(size)) device.formatSizes.append(size);
      }
      if (!device.formatSizes.isEmpty()) out.append(device);
    }
    io_.close(fd);
  }
  return out;
}

std::unique_ptr<CaptureSource> V4l2Cameras::open(const CaptureDevice& device, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  const int fd = io_.open(device.path);
  if (fd < 0) return nullptr;
  const Format chosen = chooseFormat(formatsOf(io_, fd), width, height);
  // The source owns the descriptor from here, so the failure path below closes it by destroying
  // the source.
  auto source = std::make_unique<V4l2Source>(io_, fd, device.path, width, height);
  if (chosen.fourcc == 0 || !source->start(chosen)) {
    platform::log(QStringLiteral("camera %1 does not start").arg(device.path));
    return nullptr;
  }
  return source;
}

}  // namespace platform
