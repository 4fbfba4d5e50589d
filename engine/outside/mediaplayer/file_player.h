// Our media-file player library: opens a local media file with FFmpeg, decodes it on one worker
// thread paced to the play clock, and hands its sink BGRA frames of exactly the size asked,
// 16-bit PCM in 20 ms blocks and play positions in milliseconds. Made by CreatePlayer, freed by
// DestoryPlayer (only when stopped or never started).
#pragma once

#include <cstdint>
#include <string>

// What the library knows about an opened file; the owner copies it.
struct _UcMultiMediafileInfo {
  virtual ~_UcMultiMediafileInfo() = default;
  bool bHaveAudio = false;
  int m_iAudioCodecType = 0;  // not the library's business: always 0 from GetInfo
  bool bHaveVideo = false;
  uint16_t m_wVideoWidth = 0;
  uint16_t m_wVideoHeight = 0;
  int m_iVideoFps = 0;
  long long m_llTotalTime = 0;  // milliseconds, the unit of every position
  std::string m_strFile;
  int m_iWide = 0;  // 1 when the display aspect is at least 1.5
  int m_iAudioSampleRate = 0;
  int m_iAudioChannels = 0;  // at most 2: more are mixed down
};

// Called on the player's worker thread only, never after Stop has returned.
class UcFilePlayerSink {
 public:
  // Position in ms; atEnd once, with the position equal to the total time.
  virtual void OnFilePlayPostion(long long position, bool atEnd, const std::string& file) = 0;
  // Audio: s16 interleaved PCM, len counts 4-byte units. Video: one BGRA frame, len in bytes.
  // time is the block's position in ms. The bytes are valid for the call only.
  virtual void OnDataIndation(unsigned char* data, unsigned int len, bool audio, unsigned int time) = 0;

 protected:
  ~UcFilePlayerSink() = default;
};

// The owner's thread calls every operation; none may be called from the sink.
class IFilePlayer {
 public:
  // False when the file does not open or neither stream decodes.
  virtual bool Open(const std::string& path) = 0;
  // True from Start (with a stream open) to Stop.
  virtual bool IsPlaying() = 0;
  // Moves play to position ms (clamped to the file); also while paused. Seek does not wait for the
  // worker: the one block it may be handing out as the seek comes can still reach the sink after
  // Seek returns (the owner drops it); every block after that comes from the new position.
  virtual int Seek(long long position) = 0;
  // Freezes (true) or releases (false) the play clock; repeating either does no harm.
  virtual int Pause(bool pause) = 0;
  // Joins the worker and rewinds; harmless when not started.
  virtual int Stop() = 0;
  // mode 3 with eight int32: width, height of the frames handed out, then -1, 0, 0, 3, 0, 0.
  virtual int Start(int mode, void* output) = 0;
  // index 0 only; 10001 before a successful Open or for a null record.
  virtual int GetInfo(int index, _UcMultiMediafileInfo* info) = 0;
  virtual ~IFilePlayer() = default;
};

IFilePlayer* CreatePlayer(UcFilePlayerSink* sink);
void DestoryPlayer(IFilePlayer* player);

// Tests only: how many times faster than real time every player plays; 0 or less plays as fast
// as the machine decodes (nothing is paced and no late frame is dropped). 1 by default.
void SetFilePlayerSpeed(double factor);
double GetFilePlayerSpeed();
