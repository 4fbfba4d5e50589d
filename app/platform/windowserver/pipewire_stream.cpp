/*
 * Receives video frames from one PipeWire node and turns the newest into a QImage on demand.
 * open() builds loop, context, core, registry and stream in that order, and the destructor undoes
 * them. On the loop thread, onParamChanged stores the negotiated size and layout and onProcess
 * swaps the latest buffer into kept; take() later converts that buffer on the caller's thread.
 * State::mutex guards what the two threads share, while the thread loop's lock guards PipeWire
 * calls made from outside the loop. Failures met by callbacks or take() end up in failure, where
 * the first reason stays.
 */
#include "app/platform/windowserver/pipewire_stream.h"

#include <fcntl.h>
#include <pipewire/pipewire.h>
#include <spa/debug/types.h>
#include <spa/param/video/format-utils.h>
#include <spa/param/video/type-info.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <utility>
#include <mutex>

#include "app/platform/foundation/log.h"
#include "app/platform/windowserver/video_frame.h"

namespace platform {

namespace {

const QString kNoPipeWire = QStringLiteral("无法连接 PipeWire 画面流");
const QString kStreamEnded = QStringLiteral("屏幕画面流已结束");
const QString kUnmappable = QStringLiteral("合成器只以无法读取的 DMA-BUF 提供画面");
const QString kBadFormat = QStringLiteral("合成器提供的画面格式无法读取");

void initialiseOnce() {
  static std::once_flag once;
  std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

}  // namespace

struct PipeWireStream::State {
  pw_thread_loop* loop = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  pw_stream* stream = nullptr;
  pw_registry* registry = nullptr;
  uint32_t node = 0;
  spa_hook coreListener{};
  spa_hook registryListener{};
  spa_hook streamListener{};

  // Under `mutex`: the kept buffer, the negotiated format and what take() made last.
  mutable std::mutex mutex;
  pw_buffer* kept = nullptr;
  // keptSerial rises with each buffer onProcess keeps, and takenSerial records which one take()
  // converted last. With 5 and 4 there is a new frame to convert; with 5 and 5 the picture in
  // taken is still current.
  uint64_t keptSerial = 0;
  uint64_t takenSerial = 0;
  QImage taken;
  int width = 0;
  int height = 0;
  VideoLayout layout = VideoLayout::kBGRx;
  QString failure;
  std::atomic<uint64_t> frames{0};
  bool closing = false;  // our own end is no failure

  // The first reason wins: if a stream reports an error and then becomes unconnected, failure
  // keeps kNoPipeWire instead of turning into kStreamEnded. Takes the mutex itself, so it must not
  // be called with the mutex held.
  void fail(const QString& reason, const QString& logged) {
    if (closing) return;
    {
      std::lock_guard<std::mutex> hold(mutex);
      if (!failure.isEmpty()) return;
      failure = reason;
    }
    log(QStringLiteral("desktop sharing: ") + logged);
  }

  // Loop thread.
  static void onParamChanged(void* data, uint32_t id, const spa_pod* param);
  static void onStateChanged(void* data, pw_stream_state old, pw_stream_state state, const char* error);
  static void onProcess(void* data);
  static void onCoreError(void* data, uint32_t id, int seq, int res, const char* message);
  static void onGlobalRemoved(void* data, uint32_t id);
  static void onRemoveBuffer(void* data, pw_buffer* buffer);
};

// A buffer the stream takes back (its link ended, or the format changed) is no longer ours to
// read or to hand back.
void PipeWireStream::State::onRemoveBuffer(void* data, pw_buffer* buffer) {
  auto* self = static_cast<State*>(data);
  // Waits here while take() reads the buffer, so its memory is not withdrawn in the middle of a
  // conversion.
  std::lock_guard<std::mutex> hold(self->mutex);
  if (self->kept == buffer) self->kept = nullptr;
}

// The source's node going away (the compositor ended the share, the window closed) leaves the
// stream merely paused: the registry tells.
void PipeWireStream::State::onGlobalRemoved(void* data, uint32_t id) {
  auto* self = static_cast<State*>(data);
  if (id == self->node) self->fail(kStreamEnded, QStringLiteral("the shared stream's node %1 is gone").arg(id));
}

void PipeWireStream::State::onParamChanged(void* data, uint32_t id, const spa_pod* param) {
  auto* self = static_cast<State*>(data);
  if (param == nullptr || id != SPA_PARAM_Format) return;
  spa_video_info_raw info{};
  if (spa_format_video_raw_parse(param, &info) < 0) {
    self->fail(kBadFormat, QStringLiteral("the stream's format cannot be read"));
    return;
  }
  {
    std::lock_guard<std::mutex> hold(self->mutex);
    self->width = static_cast<int>(info.size.width);
    self->height = static_cast<int>(info.size.height);
    self->layout = info.format == SPA_VIDEO_FORMAT_RGBx || info.format == SPA_VIDEO_FORMAT_RGBA ? VideoLayout::kRGBx
                                                                                              : VideoLayout::kBGRx;
  }
  // Shared memory first; DMA-BUF is taken too, and mapped, for compositors that offer nothing else.
  uint8_t buffer[512];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
  // A set of bits, one per memory type: types 1, 2 and 3 give 2 | 4 | 8 = 14. The range below asks
  // for 4 buffers and accepts 2 to 8; one stays in kept, so even 2 leave the source one to fill.
  const int types = (1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd) | (1 << SPA_DATA_DmaBuf);
  const spa_pod* params[1];
  params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers, SPA_POD_CHOICE_RANGE_Int(4, 2, 8),
      SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int(types)));
  pw_stream_update_params(self->stream, params, 1);
}

void PipeWireStream::State::onStateChanged(void* data, pw_stream_state, pw_stream_state state, const char* error) {
  auto* self = static_cast<State*>(data);
  if (state == PW_STREAM_STATE_ERROR) {
    self->fail(kNoPipeWire, QStringLiteral("the PipeWire stream failed: ") + QString::fromUtf8(error != nullptr ? error : "?"));
  } else if (state == PW_STREAM_STATE_UNCONNECTED) {
    self->fail(kStreamEnded, QStringLiteral("the PipeWire stream ended"));
  }
}

void PipeWireStream::State::onCoreError(void* data, uint32_t id, int, int res, const char* message) {
  if (id != PW_ID_CORE) return;
  auto* self = static_cast<State*>(data);
  self->fail(kNoPipeWire, QStringLiteral("PipeWire: %1 (%2)").arg(QString::fromUtf8(message != nullptr ? message : "?")).arg(res));
}

void PipeWireStream::State::onProcess(void* data) {
  auto* self = static_cast<State*>(data);
  pw_buffer* newest = nullptr;
  // Only the newest of what waits is kept.
  while (pw_buffer* b = pw_stream_dequeue_buffer(self->stream)) {
    // With A, B and C waiting, A and B go straight back and C remains.
    if (newest != nullptr) pw_stream_queue_buffer(self->stream, newest);
    newest = b;
  }
  if (newest == nullptr) return;
  const spa_data& first = newest->buffer->datas[0];
  if (newest->buffer->n_datas == 0 || first.chunk == nullptr || first.chunk->size == 0 ||
      (first.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) != 0) {
    // An empty or corrupted buffer goes back at once, and the previous good one stays kept for
    // take().
    pw_stream_queue_buffer(self->stream, newest);
    return;
  }
  pw_buffer* old = nullptr;
  {
    // The swap waits for a take() in progress, so old is no longer being read when it is queued
    // again below, after the mutex is released.
    std::lock_guard<std::mutex> hold(self->mutex);
    old = self->kept;
    self->kept = newest;
    ++self->keptSerial;
  }
  self->frames.fetch_add(1);
  if (old != nullptr) pw_stream_queue_buffer(self->stream, old);
}

std::unique_ptr<PipeWireStream> PipeWireStream::open(int fd, uint32_t node, QString* error) {
  initialiseOnce();
  auto d = std::make_unique<State>();
  *error = kNoPipeWire;
  // error already holds a reason here and is cleared at the very end, so an early return needs no
  // text of its own.
  d->loop = pw_thread_loop_new("share-stream", nullptr);
  if (d->loop == nullptr) return nullptr;
  d->context = pw_context_new(pw_thread_loop_get_loop(d->loop), nullptr, 0);
  // From here on the stream object owns the state, so returning nullptr runs the destructor, which
  // tears down whichever parts are non-null.
  std::unique_ptr<PipeWireStream> stream(new PipeWireStream(std::move(d)));
  State* s = stream->d_.get();
  if (s->context == nullptr || pw_thread_loop_start(s->loop) < 0) return nullptr;
  // While this lock is held the loop thread dispatches no events, so no callback runs before
  // s->stream and the listeners are set. It must be released before a return, since the destructor
  // stops the loop and waits for its thread.
  pw_thread_loop_lock(s->loop);
  const int own = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  s->core = own < 0 ? nullptr : pw_context_connect_fd(s->context, own, nullptr, 0);
  if (s->core == nullptr) {
    if (own >= 0 && s->core == nullptr) close(own);
    pw_thread_loop_unlock(s->loop);
    log(QStringLiteral("desktop sharing: the portal's PipeWire remote does not answer"));
    return nullptr;
  }
  // Listeners keep a pointer to the event table, not a copy, so each of these tables is static.
  static const pw_core_events coreEvents = [] {
    pw_core_events e{};
    e.version = PW_VERSION_CORE_EVENTS;
    e.error = &State::onCoreError;
    return e;
  }();
  pw_core_add_listener(s->core, &s->coreListener, &coreEvents, s);
  s->node = node;
  s->registry = pw_core_get_registry(s->core, PW_VERSION_REGISTRY, 0);
  static const pw_registry_events registryEvents = [] {
    pw_registry_events e{};
    e.version = PW_VERSION_REGISTRY_EVENTS;
    e.global_remove = &State::onGlobalRemoved;
    return e;
  }();
  if (s->registry != nullptr) pw_registry_add_listener(s->registry, &s->registryListener, &registryEvents, s);
  s->stream = pw_stream_new(s->core, "share-capture",
                            pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE,
                                              "Screen", nullptr));
  static const pw_stream_events streamEvents = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = &State::onStateChanged;
    e.param_changed = &State::onParamChanged;
    e.process = &State::onProcess;
    e.remove_buffer = &State::onRemoveBuffer;
    return e;
  }();
  if (s->stream == nullptr) {
    pw_thread_loop_unlock(s->loop);
    return nullptr;
  }
  pw_stream_add_listener(s->stream, &s->streamListener, &streamEvents, s);
  // params[0] points into this stack memory, which must stay alive until pw_stream_connect
  // returns.
  uint8_t buffer[1024];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
  const spa_rectangle defaultSize = SPA_RECTANGLE(1920, 1080);
  const spa_rectangle minSize = SPA_RECTANGLE(1, 1);
  const spa_rectangle maxSize = SPA_RECTANGLE(16384, 16384);
  const spa_fraction defaultRate = SPA_FRACTION(30, 1);
  const spa_fraction minRate = SPA_FRACTION(0, 1);
  const spa_fraction maxRate = SPA_FRACTION(60, 1);
  const spa_pod* params[1];
  // The first id of the format choice is the default and is then listed again among the
  // alternatives, which is why 5 ids name 4 formats.
  params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
      SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
      SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_BGRA,
                             SPA_VIDEO_FORMAT_RGBA),
      SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &minSize, &maxSize), SPA_FORMAT_VIDEO_framerate,
      SPA_POD_CHOICE_RANGE_Fraction(&defaultRate, &minRate, &maxRate)));
  // AUTOCONNECT links the stream to the node; MAP_BUFFERS maps the memory it can, and a DMA-BUF
  // whose data stays null is mapped in take().
  const int connected = pw_stream_connect(
      s->stream, PW_DIRECTION_INPUT, node,
      static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
  pw_thread_loop_unlock(s->loop);
  if (connected < 0) {
    log(QStringLiteral("desktop sharing: the PipeWire stream cannot connect to node %1").arg(node));
    return nullptr;
  }
  error->clear();
  return stream;
}

PipeWireStream::PipeWireStream(std::unique_ptr<State> state) : d_(std::move(state)) {}

PipeWireStream::~PipeWireStream() {
  d_->closing = true;
  if (d_->loop != nullptr && d_->stream != nullptr) {
    // The kept buffer goes back before the link ends: a source that keeps its buffers across
    // consumers would otherwise lose one with every share.
    pw_thread_loop_lock(d_->loop);
    {
      std::lock_guard<std::mutex> hold(d_->mutex);
      if (d_->kept != nullptr) pw_stream_queue_buffer(d_->stream, d_->kept);
      d_->kept = nullptr;
    }
    // The mutex is already released here, because a buffer removal triggered by disconnecting
    // calls onRemoveBuffer, which locks it.
    pw_stream_disconnect(d_->stream);
    pw_thread_loop_unlock(d_->loop);
  }
  // Once the loop thread has stopped no callback can run on it, so the rest is destroyed without
  // the lock, dependants first: stream, registry, core, context, and finally the loop the context
  // was made on.
  if (d_->loop != nullptr) pw_thread_loop_stop(d_->loop);
  if (d_->stream != nullptr) pw_stream_destroy(d_->stream);  // hands the kept buffer back with the rest
  if (d_->registry != nullptr) {
    spa_hook_remove(&d_->registryListener);
    pw_proxy_destroy(reinterpret_cast<pw_proxy*>(d_->registry));
  }
  if (d_->core != nullptr) pw_core_disconnect(d_->core);
  if (d_->context != nullptr) pw_context_destroy(d_->context);
  if (d_->loop != nullptr) pw_thread_loop_destroy(d_->loop);
}

QImage PipeWireStream::take() {
  std::lock_guard<std::mutex> hold(d_->mutex);
  if (d_->kept == nullptr || d_->keptSerial == d_->takenSerial) return d_->taken;
  // The loop thread waits on the mutex while the kept buffer is read, so it stays ours.
  const spa_data& first = d_->kept->buffer->datas[0];
  VideoFrame frame;
  frame.width = d_->width;
  frame.height = d_->height;
  frame.stride = first.chunk->stride;
  frame.layout = d_->layout;
  void* mapped = nullptr;
  size_t mappedLength = 0;
  const uint8_t* base = static_cast<const uint8_t*>(first.data);
  if (base == nullptr && first.type == SPA_DATA_DmaBuf && first.fd >= 0) {
    // A linear DMA-BUF reads like shared memory; a tiled one cannot be mapped.
    mappedLength = first.maxsize + first.mapoffset;
    // The mapping starts at 0 and not at mapoffset, as mmap wants page-aligned offsets; the length
    // therefore includes mapoffset, which is added to the base afterwards.
    mapped = mmap(nullptr, mappedLength, PROT_READ, MAP_SHARED, static_cast<int>(first.fd), 0);
    if (mapped == MAP_FAILED) {
      mapped = nullptr;
    } else {
      base = static_cast<const uint8_t*>(mapped) + first.mapoffset;
    }
  }
  if (base == nullptr) {
    // failure is written here directly because fail() would lock the mutex held above. takenSerial
    // stays behind, so the next take() tries the frame again, but the log line is not repeated.
    if (d_->failure.isEmpty()) {
      d_->failure = kUnmappable;
      log(QStringLiteral("desktop sharing: a frame of type %1 cannot be mapped").arg(first.type));
    }
    return {};
  }
  // An offset past the end of the memory wraps: with maxsize 1000, 1200 becomes 200 and leaves 800
  // bytes. A maxsize of 0 is replaced by 1 as the divisor, which avoids dividing by zero and gives
  // length 0.
  const uint32_t offset = first.chunk->offset % (first.maxsize == 0 ? 1 : first.maxsize);
  frame.data = base + offset;
  frame.length = first.maxsize - offset;
  // The last picture's memory is written over when no caller holds that picture any more.
  QImage picture = pictureOfVideoFrame(frame, std::exchange(d_->taken, QImage()));
  // Unmapped once the conversion has read it, so the picture must hold pixels of its own.
  if (mapped != nullptr) munmap(mapped, mappedLength);
  d_->takenSerial = d_->keptSerial;
  d_->taken = picture;
  return picture;
}

uint64_t PipeWireStream::frames() const { return d_->frames.load(); }

QString PipeWireStream::failure() const {
  std::lock_guard<std::mutex> hold(d_->mutex);
  return d_->failure;
}

}  // namespace platform
