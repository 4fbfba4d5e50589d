// Where an audio packet's time goes between capture and playout, for the benchmarks: each stage
// marks the monotonic time by the packet's RTP sequence number into a recorder that a benchmark
// sets. Without one, the normal case, a mark costs one relaxed load.
//
// The per-block stages (the device's capture and processing) note their times on the capture
// thread, and the voice engine carries them with the block to the packet it completes. The
// engines count the codec-rate samples of each block while a recorder is set (SampleClock), so
// that a packet's first and last samples are tied to the blocks that held them. The receive
// side is recorded on the one playout channel the recorder watches; PendingMarks follows a
// packet's first sample through the PCM a voice engine holds for the device.
//
// Threads: marks come from the capture, encode, engine and playout threads; the recorder takes
// them concurrently. It is set before the engine starts and cleared after it has stopped.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>

namespace latency_probe {

enum Stage : int {
  kFirstCaptured,  // the device delivered the block holding the packet's first sample
  kFramed,         // the device delivered the block holding its last sample
  kCaptured,       // the device delivered the block in which the packet was sent
  kProcessed,      // that block's capture processing was done
  kEncodeThread,   // that block reached the AAC encode thread
  kResampled,      // that block was at the codec rate
  kSent,           // the packet left the voice engine
  kReceived,       // the audio engine took it in
  kJitterOut,      // the jitter buffer handed it (its first sub-frame) out
  kDecoded,        // it was decoded
  kHandedOut,      // its first sample left the voice engine for the device, in a 10 ms block
  kStageCount
};

class Recorder {
 public:
  virtual ~Recorder() = default;
  virtual void Mark(Stage stage, uint32_t sequence, int64_t ns) = 0;
  // The playout channel whose receive side is recorded.
  virtual int WatchedChannel() const = 0;
  // The Speex path's receive side keys sub-frames by the time stamps it gives them: the first
  // sub-frame of packet `sequence` was given `timestamp`.
  virtual void Alias(uint32_t timestamp, uint32_t sequence) = 0;
  // The packet whose first sub-frame has that time stamp, or -1.
  virtual int64_t Unalias(uint32_t timestamp) = 0;
};

inline std::atomic<Recorder*> g_recorder{nullptr};

inline void SetRecorder(Recorder* recorder) { g_recorder.store(recorder, std::memory_order_release); }

inline Recorder* Active() {
  Recorder* recorder = g_recorder.load(std::memory_order_relaxed);
  if (recorder) std::atomic_thread_fence(std::memory_order_acquire);
  return recorder;
}

inline int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline void MarkAt(Stage stage, uint32_t sequence, int64_t ns) {
  if (Recorder* recorder = Active()) recorder->Mark(stage, sequence & 0xFFFF, ns);
}

inline void Mark(Stage stage, uint32_t sequence) {
  if (Recorder* recorder = Active()) recorder->Mark(stage, sequence & 0xFFFF, NowNs());
}

inline bool Watched(int channel) {
  Recorder* recorder = Active();
  return recorder && recorder->WatchedChannel() == channel;
}

inline void MarkOn(int channel, Stage stage, uint32_t sequence) {
  Recorder* recorder = Active();
  if (recorder && recorder->WatchedChannel() == channel) recorder->Mark(stage, sequence & 0xFFFF, NowNs());
}

// The capture thread's current block.
struct BlockTimes {
  int64_t captured = 0;
  int64_t processed = 0;
};

inline thread_local BlockTimes t_block;

inline void NoteCaptured() {
  if (Active()) t_block.captured = NowNs();
}

inline void NoteProcessed() {
  if (Active()) t_block.processed = NowNs();
}

inline BlockTimes CurrentBlock() { return t_block; }

// The key of the packet the playout thread decoded last (-1: none), for the owner of the channel.
inline thread_local int64_t t_decoded = -1;

// Which capture block held a codec-rate sample, over the last few hundred milliseconds.
class SampleClock {
 public:
  void Reset() {
    m_blocks.clear();
    m_total = 0;
  }
  void Add(int64_t captured, int64_t samples) {
    m_blocks.push_back({m_total, m_total + samples, captured});
    m_total += samples;
    while (m_blocks.size() > 64) m_blocks.pop_front();
  }
  // The delivery time of the block that held sample `at`; 0 when it is not known.
  int64_t Captured(int64_t at) const {
    for (const Block& b : m_blocks)
      if (at >= b.first && at < b.end) return b.captured;
    return 0;
  }

 private:
  struct Block {
    int64_t first, end, captured;
  };
  std::deque<Block> m_blocks;
  int64_t m_total = 0;
};

// Packets' first samples in a voice engine's pending PCM, by their distance from its front.
class PendingMarks {
 public:
  void Clear() { m_marks.clear(); }
  void Add(size_t offset, uint32_t sequence) { m_marks.push_back({offset, sequence}); }
  // `taken` units left the front for the device: the packets whose first sample went are marked.
  void Take(size_t taken, int channel) {
    while (!m_marks.empty() && m_marks.front().offset < taken) {
      MarkOn(channel, kHandedOut, m_marks.front().sequence);
      m_marks.pop_front();
    }
    for (Entry& e : m_marks) e.offset -= taken;
  }

 private:
  struct Entry {
    size_t offset;
    uint32_t sequence;
  };
  std::deque<Entry> m_marks;
};

}  // namespace latency_probe
