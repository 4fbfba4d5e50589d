/*
 * Plays Y4M streams as cameras, set up from a text of entries. A regular file gets a source with
 * its own descriptor that paces the frames by the clock and starts over at the end. A FIFO has one
 * shared state that outlives its captures, so the header and a half-read frame are still there for
 * the next one. That state is created by devices(), so a FIFO has to be listed before open() can
 * recognise it. Both kinds read through a byte source that watches a stop flag, and the planes are
 * then scaled to BGRA.
 */
#include "app/platform/capture/y4m_camera.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/platform/capture/fd_byte_source.h"
#include "app/platform/capture/frame_scaler.h"
#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/log.h"

namespace platform {

namespace {

FrameScaler::Format scalerFormat(Y4mHeader::Chroma chroma) {
  switch (chroma) {
    case Y4mHeader::Chroma::k420:
      return FrameScaler::Format::kYUV420P;
    case Y4mHeader::Chroma::k422:
      return FrameScaler::Format::kYUV422P;
    case Y4mHeader::Chroma::k444:
      return FrameScaler::Format::kYUV444P;
    case Y4mHeader::Chroma::kMono:
      return FrameScaler::Format::kGray;
  }
  return FrameScaler::Format::kYUV420P;
}

bool isFifo(const QString& path) {
  // stat() follows links, so a link to a FIFO counts as one. A path that cannot be examined is
  // treated as a file and fails when it is opened.
  struct stat st {};
  return ::stat(path.toLocal8Bit().constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

int openNonBlocking(const QString& path) {
  // Without O_NONBLOCK, opening a FIFO for reading would wait until a writer opens it.
  return ::open(path.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// A file's header, read and closed again.
bool fileHeader(const QString& path, Y4mHeader* header) {
  const int fd = openNonBlocking(path);
  if (fd < 0) return false;
  std::atomic<bool> stop{false};
  FdByteSource bytes(fd, &stop);
  Y4mReader reader(&bytes);
  QString error;
  const bool ok = reader.readHeader(&error);
  ::close(fd);
  if (!ok) platform::log(QStringLiteral("Y4M camera %1 refused: %2").arg(path, error));
  if (ok) *header = reader.header();
  return ok;
}

// Plays a file in a loop, frame n at start + n / rate on the platform clock.
class FileSource final : public CaptureSource {
 public:
  FileSource(QString path, int width, int height) : path_(std::move(path)), width_(width), height_(height) {}
  ~FileSource() override {
    if (fd_ >= 0) ::close(fd_);
  }

  PixelBufferRef nextFrame() override {
    QByteArray planes;
    QString error;
    if (!ensureOpen()) return nullptr;
    if (!reader_->readFrame(&planes, &error)) {
      // An empty error without a stop means the file ended between two frames; anything else ends
      // the playback.
      if (!error.isEmpty() || stop_.load()) return fail(error);
      // The end: round again from the first frame.
      ::close(fd_);
      fd_ = -1;
      // Reopening builds a new reader, which takes the header again and stands at the first frame.
      // A second failure ends the call, so a file with a header and no frames does not loop
      // forever.
      if (!ensureOpen() || !reader_->readFrame(&planes, &error)) return fail(error);
    }
    // The header is fetched after the possible reopening, because that replaces the reader and
    // would leave an earlier reference dangling.
    const Y4mHeader& h = reader_->header();
    // The due time comes from the frame count, not from the previous frame, so rounding and delays
    // do not add up. At 30:1, frame 3 is due 100000000 ns after the start. The count runs on
    // across loops, which keeps the pace even at the seam.
    if (!waitUntil(start_ns_ + count_ * 1000000000LL * h.rateDen / h.rateNum)) return nullptr;
    ++count_;
    return scaler_.toBGRA(scalerFormat(h.chroma), reinterpret_cast<const uint8_t*>(planes.constData()),
                          size_t(planes.size()), h.width, h.height, 0, width_, height_);
  }

  void stop() override {
    // The lock keeps the flag from being set between the check in waitUntil() and its wait, where
    // the notification would be missed.
    std::lock_guard<std::mutex> hold(mutex_);
    stop_.store(true);
    wake_.notify_all();
  }

 private:
  PixelBufferRef fail(const QString& error) {
    if (!error.isEmpty()) platform::log(QStringLiteral("Y4M camera %1 stops: %2").arg(path_, error));
    return nullptr;
  }

  bool ensureOpen() {
    if (fd_ >= 0) return true;
    fd_ = openNonBlocking(path_);
    if (fd_ < 0) return false;
    // The reader holds a bare pointer to the byte source, so the two are renewed together.
    bytes_ = std::make_unique<FdByteSource>(fd_, &stop_);
    reader_ = std::make_unique<Y4mReader>(bytes_.get());
    QString error;
    if (!reader_->readHeader(&error)) {
      fail(error);
      return false;
    }
    // The start is set at the first opening and kept when the file loops, to match the running
    // frame count.
    if (start_ns_ == 0) start_ns_ = Clock::steadyNs();
    return true;
  }

  bool waitUntil(qint64 due_ns) {
    std::unique_lock<std::mutex> hold(mutex_);
    while (!stop_.load()) {
      const qint64 now = Clock::steadyNs();
      if (now >= due_ns) return true;
      // Short slices, so that a test's moved clock is seen too.
      wake_.wait_for(hold, std::chrono::nanoseconds(std::min<qint64>(due_ns - now, 10000000)));
    }
    return false;
  }

  QString path_;
  int width_;
  int height_;
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  // Declared before the reader that points to it, so it is destroyed after it.
  std::unique_ptr<FdByteSource> bytes_;
  std::unique_ptr<Y4mReader> reader_;
  FrameScaler scaler_;
  qint64 start_ns_ = 0;
  qint64 count_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
};

}  // namespace

// A FIFO kept open between captures; its reader continues where the last capture stopped.
struct Y4mCameras::Fifo {
  QString path;
  int fd = -1;
  // These flags are atomic because ready() reads them without the lock while a capture is reading.
  std::atomic<bool> hasHeader{false};
  std::atomic<bool> ended{false};
  std::atomic<bool> stop{false};
  std::mutex reading;  // one source reads at a time
  std::unique_ptr<FdByteSource> bytes;
  std::unique_ptr<Y4mReader> reader;

  ~Fifo() {
    if (fd >= 0) ::close(fd);
  }
  // Opens it once and reads its header when its writer has sent one.
  bool ready() {
    // A capture reading it now holds the lock: it is as it was.
    std::unique_lock<std::mutex> hold(reading, std::try_to_lock);
    // nextFrame() can hold the lock for as long as a writer is silent. Trying it instead of
    // waiting keeps the listing of devices from hanging behind a running capture.
    if (!hold.owns_lock()) return hasHeader.load() && !ended.load();
    // After an end, the FIFO is opened anew with a fresh reader, so that the next writer can begin
    // with its own header.
    if (ended && fd >= 0) {
      ::close(fd);
      fd = -1;
    }
    if (fd < 0) {
      fd = openNonBlocking(path);
      if (fd < 0) return false;
      ended = false;
      hasHeader = false;
      bytes = std::make_unique<FdByteSource>(fd, &stop);
      reader = std::make_unique<Y4mReader>(bytes.get());
    }
    if (!hasHeader) {
      pollfd p{fd, POLLIN, 0};
      // A timeout of 0 looks without waiting: a FIFO with no bytes yet is simply not ready and is
      // asked again at the next call.
      if (::poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0) return false;
      QString error;
      // The last capture may have left the flag set, which would break off the header read.
      stop.store(false);
      hasHeader = reader->readHeader(&error);
      if (!hasHeader.load()) {
        platform::log(QStringLiteral("Y4M camera %1 refused: %2").arg(path, error));
        ended = true;
      }
    }
    return hasHeader.load();
  }
};

namespace {

class FifoSource final : public CaptureSource {
 public:
  FifoSource(std::shared_ptr<Y4mCameras::Fifo> fifo, int width, int height)
      : fifo_(std::move(fifo)), width_(width), height_(height) {
    // The flag is shared by successive captures of the FIFO, so the stop of the previous one is
    // cleared here.
    fifo_->stop.store(false);
  }
  PixelBufferRef nextFrame() override {
    // The lock is held for the whole frame, so two sources on one FIFO cannot split a frame
    // between them.
    std::lock_guard<std::mutex> hold(fifo_->reading);
    if (fifo_->ended || !fifo_->hasHeader) return nullptr;
    QByteArray planes;
    QString error;
    if (!fifo_->reader->readFrame(&planes, &error)) {
      // A stop leaves the descriptor and the reader as they are, so a frame broken off here is
      // finished by the next capture.
      if (fifo_->stop.load()) return nullptr;
      // Its writer went (or wrote nonsense): the camera is gone.
      fifo_->ended = true;
      platform::log(QStringLiteral("Y4M camera %1 ended%2").arg(fifo_->path, error.isEmpty() ? QString() : ": " + error));
      return nullptr;
    }
    const Y4mHeader& h = fifo_->reader->header();
    return scaler_.toBGRA(scalerFormat(h.chroma), reinterpret_cast<const uint8_t*>(planes.constData()),
                          size_t(planes.size()), h.width, h.height, 0, width_, height_);
  }
  void stop() override { fifo_->stop.store(true); }

 private:
  std::shared_ptr<Y4mCameras::Fifo> fifo_;
  int width_;
  int height_;
  FrameScaler scaler_;
};

}  // namespace

bool Y4mCameras::configured() { return qEnvironmentVariableIsSet(kEnvironmentKey); }

Y4mCameras& Y4mCameras::shared() {
  // The environment is read once, at the first call; later changes to the variable have no effect.
  static Y4mCameras cameras(qEnvironmentVariable(kEnvironmentKey));
  return cameras;
}

Y4mCameras::Y4mCameras(const QString& spec) {
  for (const QString& item : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QStringList parts = item.split(QLatin1Char('|'));
    // An entry needs exactly three parts, and the name may be empty: "a||/x" is taken, "a|b" is
    // not. A bad entry is logged and skipped while the others stay.
    if (parts.size() != 3 || parts[0].isEmpty() || parts[2].isEmpty()) {
      platform::log(QStringLiteral("Y4M camera entry \"%1\" is not unique|name|path").arg(item));
      continue;
    }
    entries_.append(Entry{parts[0], parts[1], parts[2]});
  }
}

Y4mCameras::~Y4mCameras() = default;

QList<CaptureDevice> Y4mCameras::devices() {
  QList<CaptureDevice> out;
  for (const Entry& e : entries_) {
    CaptureDevice device{e.unique, e.name, QStringLiteral("Y4M"), e.path, {}};
    if (isFifo(e.path)) {
      // The lookup inserts an empty pointer for a new path, which is filled below. Entries with
      // the same path share one state.
      std::shared_ptr<Fifo>& fifo = fifos_[e.path];
      if (!fifo) {
        fifo = std::make_shared<Fifo>();
        fifo->path = e.path;
      }
      // A FIFO without a header yet is still listed, with no sizes, whereas a file whose header is
      // refused is left out.
      if (fifo->ready()) device.formatSizes.append(Size(fifo->reader->header().width, fifo->reader->header().height));
    } else {
      Y4mHeader header;
      if (!fileHeader(e.path, &header)) continue;
      device.formatSizes.append(Size(header.width, header.height));
    }
    out.append(device);
  }
  return out;
}

std::unique_ptr<CaptureSource> Y4mCameras::open(const CaptureDevice& device, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  if (auto it = fifos_.find(device.path); it != fifos_.end()) {
    if (!(*it)->ready()) return nullptr;
    // The source shares ownership, so the state lives on while a capture uses it, even if the
    // cameras are destroyed.
    return std::make_unique<FifoSource>(*it, width, height);
  }
  // The file is opened at the first nextFrame(), so a missing one shows up there as null and not
  // here.
  return std::make_unique<FileSource>(device.path, width, height);
}

}  // namespace platform
