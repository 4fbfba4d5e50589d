// The PulseAudio side of the layer: a connection (a threaded main loop and its context), the
// listing of sinks and sources with hot-plug through the subscription API, and the record and
// playback streams of a device (48 kHz s16 stereo, 10 ms fragments).
//
// Threads: the main loop runs callbacks on its own thread with its lock held. Everything here
// is called from other threads and takes that lock itself; the record stream hands blocks to
// the device thread through a ring, the playback stream takes them from it directly.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace voe {

struct VoeDeviceInfo {
  std::string name;      // the description
  std::string uniqueId;  // the PulseAudio name
};

// True when a server answers within timeoutMs.
bool PulseServerAnswers(const std::string& server, int timeoutMs);

class CPulseConnection {
 public:
  CPulseConnection() = default;
  ~CPulseConnection();
  CPulseConnection(const CPulseConnection&) = delete;
  CPulseConnection& operator=(const CPulseConnection&) = delete;

  // Starts the main loop and connects (no autospawn); false when not ready within timeoutMs.
  bool Connect(const std::string& server, const std::string& appName, int timeoutMs);
  bool IsReady() const;
  // Sinks (capture false) or sources without monitors, in the server's order.
  std::vector<VoeDeviceInfo> List(bool capture);
  // Called on the main loop's thread whenever a sink or source comes or goes, until the
  // connection ends. Set once, before anything else can call it.
  void Subscribe(std::function<void()> changed);

  void Lock();
  void Unlock();
  void Wait();
  void Signal();
  pa_context* Context() const { return m_context; }
  pa_threaded_mainloop* Mainloop() const { return m_mainloop; }
  // The main loop's thread: a sink or source came or went.
  void NotifyChanged() {
    if (m_changed) m_changed();
  }

 private:
  static void OnState(pa_context* context, void* self);

  pa_threaded_mainloop* m_mainloop = nullptr;
  pa_context* m_context = nullptr;
  std::function<void()> m_changed;
};

// A record stream into a ring of blocks (at most half a second kept; the oldest goes).
class CPulseCapture {
 public:
  explicit CPulseCapture(CPulseConnection& connection) : m_connection(connection) {}
  ~CPulseCapture() { Close(); }
  CPulseCapture(const CPulseCapture&) = delete;
  CPulseCapture& operator=(const CPulseCapture&) = delete;

  // The source named uniqueId (empty: the server's default).
  bool Open(const std::string& uniqueId);
  void Close();
  // Device thread: waits for one 1920-byte block; false once stop is set and Wake called, or
  // after a second without data.
  bool Read(int16_t* block, const std::atomic<bool>& stop);
  void Wake();

 private:
  static void OnRead(pa_stream* stream, size_t bytes, void* self);

  CPulseConnection& m_connection;
  pa_stream* m_stream = nullptr;
  std::mutex m_mutex;
  std::condition_variable m_cond;
  std::deque<uint8_t> m_ring;
};

// A playback stream written straight from the device thread: a block is made only when the
// stream asks for one, so nothing waits between the mix and the server's own two blocks (a
// ring ahead of them held every block some 20 ms longer). A request the device thread misses
// is the server's underrun: it plays silence and starts again with the next block.
class CPulsePlayout {
 public:
  explicit CPulsePlayout(CPulseConnection& connection) : m_connection(connection) {}
  ~CPulsePlayout() { Close(); }
  CPulsePlayout(const CPulsePlayout&) = delete;
  CPulsePlayout& operator=(const CPulsePlayout&) = delete;

  bool Open(const std::string& uniqueId);
  void Close();
  // Device thread: waits until the stream asks for a block; false once stop is set and Wake
  // called.
  bool WaitRoom(const std::atomic<bool>& stop);
  // Device thread: the block to the stream, under the main loop's lock.
  void Write(const int16_t* block);
  void Wake();

 private:
  static void OnWrite(pa_stream* stream, size_t bytes, void* self);

  CPulseConnection& m_connection;
  pa_stream* m_stream = nullptr;
  std::mutex m_mutex;  // taken after the main loop's lock, never before it
  std::condition_variable m_cond;
  size_t m_wanted = 0;  // the bytes the stream can take now, as it last said
};

}  // namespace voe
