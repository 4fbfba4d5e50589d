// CLodAvSync: keeps a shared media file's pictures in step with its sound on a viewer.
//
// The file's owner stamps both streams' units with its own millisecond clock: the time its
// player handed the content out. A viewer's sound runs through a longer path than its pictures
// (the owner's AAC framing and priming, the jitter queue, the playout's pending PCM and start
// silence), and pictures used to be drawn as they came, a quarter of a second ahead of their
// sound. The playout notes, for each unit of the file's sound, when the content of an owner time
// is heard here; the picture channel then releases a picture for decoding once its stamp plus
// that offset has come (less the decode and draw that follow the release).
//
// The offset is smoothed over units (the owner's stamps round to its 20 ms blocks) and set anew
// on a jump (a drained backlog, a restarted stream, another owner). Without sound heard in the
// last second (no sound track, paused, stopped) nothing is held, and a wait longer than a second
// is taken for a broken stamp: the picture goes at once.
//
// Threads: NoteSound on the playout thread, PictureWait on the decode threads, Reset anywhere;
// one lock. Clocks: get_tick_count() milliseconds; every sum and difference wraps at 2^32.
#pragma once

#include <cstdint>
#include <mutex>

class CLodAvSync {
 public:
  // The media file's picture user (the video module's LOD_VIDEO_USER_ID).
  static constexpr long long kPictureUser = 0x7F00000000000000LL;
  static constexpr int32_t kFreshMs = 1000;
  static constexpr int32_t kMaxWaitMs = 1000;
  // A note this far from the smoothed offset sets it anew.
  static constexpr int32_t kJumpMs = 150;
  // The smoothing's weight of a new note: 1 / kSmoothing.
  static constexpr int32_t kSmoothing = 8;
  // What follows a picture's release: its decode and the application's draw.
  static constexpr int32_t kReleaseLeadMs = 20;

  static CLodAvSync& Instance() {
    static CLodAvSync sync;
    return sync;
  }

  // The content the owner stamped ownerMs is heard at local time heardMs; now is the local time.
  void NoteSound(uint32_t ownerMs, uint32_t heardMs, uint32_t now) {
    std::lock_guard<std::mutex> lock(m_lock);
    const uint32_t offset = heardMs - ownerMs;
    const int32_t off = static_cast<int32_t>(offset - m_offset);
    if (!m_have || off > kJumpMs || off < -kJumpMs) {
      m_offset = offset;
      m_rest = 0;
      m_have = true;
    } else {
      // What the division leaves is carried to the next note, so the offset gets all the way.
      m_rest += off;
      m_offset += static_cast<uint32_t>(m_rest / kSmoothing);
      m_rest %= kSmoothing;
    }
    m_noted = now;
  }

  // How long a picture stamped ownerMs waits from now (0: release it).
  uint32_t PictureWait(uint32_t ownerMs, uint32_t now) {
    std::lock_guard<std::mutex> lock(m_lock);
    const bool first = !m_bPicture || ownerMs != m_pictureStamp;
    if (first) {
      m_bPicture = true;
      m_pictureStamp = ownerMs;
      m_pictureArrived = now - ownerMs;
    }
    uint32_t wait = 0;
    if (m_have && static_cast<int32_t>(now - m_noted) <= kFreshMs) {
      const int32_t w =
          static_cast<int32_t>(ownerMs + m_offset - static_cast<uint32_t>(kReleaseLeadMs) - now);
      if (w > 0 && w <= kMaxWaitMs) wait = static_cast<uint32_t>(w);
    }
    if (first) m_pictureHeld = wait;
    return wait;
  }

  // For the log: the sound's offset (heard minus owner time), the last new picture's (its first
  // look minus its owner time) and the wait it was given there.
  struct Figures {
    bool sound = false, picture = false;
    uint32_t soundOffset = 0, pictureOffset = 0, pictureHeld = 0;
  };
  Figures Snapshot() const {
    std::lock_guard<std::mutex> lock(m_lock);
    Figures f;
    f.sound = m_have;
    f.soundOffset = m_offset;
    f.picture = m_bPicture;
    f.pictureOffset = m_pictureArrived;
    f.pictureHeld = m_pictureHeld;
    return f;
  }

  void Reset() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_have = false;
    m_offset = 0;
    m_rest = 0;
    m_bPicture = false;
  }

 private:
  mutable std::mutex m_lock;
  bool m_have = false;
  uint32_t m_offset = 0;
  int32_t m_rest = 0;
  uint32_t m_noted = 0;
  bool m_bPicture = false;
  uint32_t m_pictureStamp = 0;
  uint32_t m_pictureArrived = 0;
  uint32_t m_pictureHeld = 0;
};
