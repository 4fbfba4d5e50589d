#include "engine/outside/voe/pulse_context.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "engine/outside/voe/voe_types.h"

namespace voe {

namespace {

// Half a second of device audio: what the capture ring keeps at most.
const size_t kRingLimit = kBlockBytes * 50;

const pa_sample_spec kSpec = {PA_SAMPLE_S16LE, static_cast<uint32_t>(kDeviceRate), kDeviceChannels};

// Polls a state under the main loop's lock until done says so or the time is up.
bool WaitState(CPulseConnection& c, int timeoutMs, const std::function<int()>& state) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int s = state();
    if (s != 0) return s > 0;
    if (std::chrono::steady_clock::now() > deadline) return false;
    c.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    c.Lock();
  }
}

int StreamState(pa_stream* stream) {
  switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
      return 1;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
      return -1;
    default:
      return 0;
  }
}

void OnEvent(pa_context*, pa_subscription_event_type_t type, uint32_t, void* self) {
  unsigned int kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
  if (kind != PA_SUBSCRIPTION_EVENT_NEW && kind != PA_SUBSCRIPTION_EVENT_REMOVE) return;
  static_cast<CPulseConnection*>(self)->NotifyChanged();
}

void OnStreamState(pa_stream*, void* connection) { static_cast<CPulseConnection*>(connection)->Signal(); }

struct ListState {
  CPulseConnection* connection;
  std::vector<VoeDeviceInfo> devices;
  bool done = false;
};

void OnSink(pa_context*, const pa_sink_info* info, int eol, void* state) {
  ListState* s = static_cast<ListState*>(state);
  if (eol || !info) {
    s->done = true;
    s->connection->Signal();
    return;
  }
  s->devices.push_back({info->description ? info->description : info->name, info->name});
}

void OnSource(pa_context*, const pa_source_info* info, int eol, void* state) {
  ListState* s = static_cast<ListState*>(state);
  if (eol || !info) {
    s->done = true;
    s->connection->Signal();
    return;
  }
  // A monitor repeats what a sink plays: not a microphone.
  if (info->monitor_of_sink != PA_INVALID_INDEX) return;
  s->devices.push_back({info->description ? info->description : info->name, info->name});
}

pa_stream* OpenStream(CPulseConnection& c, const char* name, bool capture, const std::string& device, void* self,
                      pa_stream_request_cb_t callback) {
  pa_stream* stream = pa_stream_new(c.Context(), name, &kSpec, nullptr);
  if (!stream) return nullptr;
  pa_stream_set_state_callback(stream, OnStreamState, &c);
  pa_buffer_attr attr;
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.fragsize = static_cast<uint32_t>(kBlockBytes);
  // Two blocks queued ahead of the speaker, not four: a call's mouth to ear on the sound server
  // comes some 8 ms nearer its figure on the file devices (the server's own latency is the rest).
  attr.tlength = static_cast<uint32_t>(kBlockBytes * 2);
  attr.minreq = static_cast<uint32_t>(kBlockBytes);
  // Playback starts, and after an underrun starts again, on the first block: the device makes
  // whole blocks only, so a server that asks for a target not a whole number of blocks would
  // otherwise never get its start level.
  attr.prebuf = capture ? static_cast<uint32_t>(-1) : static_cast<uint32_t>(kBlockBytes);
  const char* target = device.empty() ? nullptr : device.c_str();
  int rc;
  if (capture) {
    pa_stream_set_read_callback(stream, callback, self);
    rc = pa_stream_connect_record(stream, target, &attr, PA_STREAM_ADJUST_LATENCY);
  } else {
    pa_stream_set_write_callback(stream, callback, self);
    rc = pa_stream_connect_playback(stream, target, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr);
  }
  if (rc < 0 || !WaitState(c, 3000, [stream] { return StreamState(stream); })) {
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    return nullptr;
  }
  return stream;
}

void CloseStream(CPulseConnection& c, pa_stream*& stream) {
  if (!stream) return;
  c.Lock();
  pa_stream_set_state_callback(stream, nullptr, nullptr);
  pa_stream_set_read_callback(stream, nullptr, nullptr);
  pa_stream_set_write_callback(stream, nullptr, nullptr);
  pa_stream_disconnect(stream);
  pa_stream_unref(stream);
  stream = nullptr;
  c.Unlock();
}

}  // namespace

bool PulseServerAnswers(const std::string& server, int timeoutMs) {
  CPulseConnection probe;
  return probe.Connect(server, "probe", timeoutMs);
}

CPulseConnection::~CPulseConnection() {
  if (m_context) {
    Lock();
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
    Unlock();
  }
  if (m_mainloop) {
    pa_threaded_mainloop_stop(m_mainloop);
    pa_threaded_mainloop_free(m_mainloop);
  }
}

bool CPulseConnection::Connect(const std::string& server, const std::string& appName, int timeoutMs) {
  m_mainloop = pa_threaded_mainloop_new();
  if (!m_mainloop) return false;
  m_context = pa_context_new(pa_threaded_mainloop_get_api(m_mainloop), appName.c_str());
  if (!m_context) return false;
  pa_context_set_state_callback(m_context, OnState, this);
  Lock();
  bool ok = pa_threaded_mainloop_start(m_mainloop) >= 0 &&
            pa_context_connect(m_context, server.empty() ? nullptr : server.c_str(), PA_CONTEXT_NOAUTOSPAWN,
                               nullptr) >= 0;
  if (ok) {
    ok = WaitState(*this, timeoutMs, [this] {
      pa_context_state_t s = pa_context_get_state(m_context);
      if (s == PA_CONTEXT_READY) return 1;
      return (s == PA_CONTEXT_FAILED || s == PA_CONTEXT_TERMINATED) ? -1 : 0;
    });
  }
  Unlock();
  return ok;
}

bool CPulseConnection::IsReady() const {
  if (!m_context) return false;
  const_cast<CPulseConnection*>(this)->Lock();
  bool ready = pa_context_get_state(m_context) == PA_CONTEXT_READY;
  const_cast<CPulseConnection*>(this)->Unlock();
  return ready;
}

std::vector<VoeDeviceInfo> CPulseConnection::List(bool capture) {
  ListState state{this, {}, false};
  if (!m_context) return {};
  Lock();
  pa_operation* op = capture ? pa_context_get_source_info_list(m_context, OnSource, &state)
                             : pa_context_get_sink_info_list(m_context, OnSink, &state);
  if (op) {
    WaitState(*this, 3000, [&] { return state.done || pa_operation_get_state(op) != PA_OPERATION_RUNNING ? 1 : 0; });
    pa_operation_unref(op);
  }
  Unlock();
  return state.devices;
}

void CPulseConnection::Subscribe(std::function<void()> changed) {
  if (!m_context) return;
  Lock();
  m_changed = std::move(changed);
  pa_context_set_subscribe_callback(m_context, OnEvent, this);
  pa_operation* op = pa_context_subscribe(
      m_context, static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE), nullptr,
      nullptr);
  if (op) pa_operation_unref(op);
  Unlock();
}

void CPulseConnection::OnState(pa_context*, void* self) { static_cast<CPulseConnection*>(self)->Signal(); }


void CPulseConnection::Lock() { pa_threaded_mainloop_lock(m_mainloop); }
void CPulseConnection::Unlock() { pa_threaded_mainloop_unlock(m_mainloop); }
void CPulseConnection::Wait() { pa_threaded_mainloop_wait(m_mainloop); }
void CPulseConnection::Signal() { pa_threaded_mainloop_signal(m_mainloop, 0); }

bool CPulseCapture::Open(const std::string& uniqueId) {
  Close();
  m_connection.Lock();
  m_stream = OpenStream(m_connection, "capture", true, uniqueId, this, OnRead);
  m_connection.Unlock();
  return m_stream != nullptr;
}

void CPulseCapture::Close() {
  CloseStream(m_connection, m_stream);
  std::lock_guard<std::mutex> guard(m_mutex);
  m_ring.clear();
}

void CPulseCapture::OnRead(pa_stream* stream, size_t, void* self) {
  CPulseCapture* capture = static_cast<CPulseCapture*>(self);
  while (pa_stream_readable_size(stream) > 0) {
    const void* data = nullptr;
    size_t bytes = 0;
    if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) break;
    {
      std::lock_guard<std::mutex> guard(capture->m_mutex);
      if (data) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        capture->m_ring.insert(capture->m_ring.end(), p, p + bytes);
      } else {
        capture->m_ring.insert(capture->m_ring.end(), bytes, 0);  // a hole in the stream
      }
      if (capture->m_ring.size() > kRingLimit) capture->m_ring.erase(capture->m_ring.begin(), capture->m_ring.begin() + static_cast<long>(capture->m_ring.size() - kRingLimit));
    }
    pa_stream_drop(stream);
  }
  capture->m_cond.notify_all();
}

bool CPulseCapture::Read(int16_t* block, const std::atomic<bool>& stop) {
  std::unique_lock<std::mutex> guard(m_mutex);
  if (!m_cond.wait_for(guard, std::chrono::seconds(1),
                       [&] { return stop.load() || m_ring.size() >= static_cast<size_t>(kBlockBytes); }))
    return false;
  if (stop.load()) return false;
  uint8_t* out = reinterpret_cast<uint8_t*>(block);
  std::copy(m_ring.begin(), m_ring.begin() + kBlockBytes, out);
  m_ring.erase(m_ring.begin(), m_ring.begin() + kBlockBytes);
  return true;
}

void CPulseCapture::Wake() {
  { std::lock_guard<std::mutex> guard(m_mutex); }
  m_cond.notify_all();
}

bool CPulsePlayout::Open(const std::string& uniqueId) {
  Close();
  m_connection.Lock();
  m_stream = OpenStream(m_connection, "playout", false, uniqueId, this, OnWrite);
  m_connection.Unlock();
  return m_stream != nullptr;
}

void CPulsePlayout::Close() {
  CloseStream(m_connection, m_stream);
  std::lock_guard<std::mutex> guard(m_mutex);
  m_wanted = 0;
}

void CPulsePlayout::OnWrite(pa_stream*, size_t bytes, void* self) {
  CPulsePlayout* playout = static_cast<CPulsePlayout*>(self);
  {
    std::lock_guard<std::mutex> guard(playout->m_mutex);
    playout->m_wanted = bytes;
  }
  playout->m_cond.notify_all();
}

bool CPulsePlayout::WaitRoom(const std::atomic<bool>& stop) {
  std::unique_lock<std::mutex> guard(m_mutex);
  // Without a stream that asks (a server gone) nothing is made until the device stops.
  m_cond.wait(guard, [&] { return stop.load() || m_wanted >= static_cast<size_t>(kBlockBytes); });
  return !stop.load();
}

void CPulsePlayout::Write(const int16_t* block) {
  m_connection.Lock();
  size_t left = 0;
  if (m_stream) {
    pa_stream_write(m_stream, block, kBlockBytes, nullptr, 0, PA_SEEK_RELATIVE);
    size_t writable = pa_stream_writable_size(m_stream);
    left = writable == static_cast<size_t>(-1) ? 0 : writable;
  }
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_wanted = left;
  }
  m_connection.Unlock();
}

void CPulsePlayout::Wake() {
  { std::lock_guard<std::mutex> guard(m_mutex); }
  m_cond.notify_all();
}

}  // namespace voe
