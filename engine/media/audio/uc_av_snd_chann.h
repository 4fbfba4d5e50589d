// CUcAvSndChann: one audio channel of the AAC path, the owner of one codec and its buffers.
// Encode mode (the reader): PCM records are collected into whole encoder frames and leave as
// AAC records with a sequence number, a time stamp and the frame's level. Decode mode (a
// playout channel): RTP packet records go through the jitter buffer, are decoded, checked for
// decoder noise after a gap, and leave as PCM records with their level.
//
// Losses: a packet after a gap of n lost packets comes out behind the last in-sequence frame,
// repeated once, and n - 1 frames of silence (at most 4 frames in all), so the stream keeps
// its length. PCM handed to the encoder is gone from the channel whether or not a frame came
// out (the encoder keeps what it primes with).
//
// Backlog drain (a shared media file's sound only, switched on by the owner): the file's units
// come in bursts, and playout pulls them at exactly their own rate, so what a burst leaves
// queued would stay for the whole play, the sound trailing the picture by it. When the
// smallest depth over a window of pulls stands above the target, that many decoded units are
// dropped, quiet ones first; voice keeps only the jitter buffer's thinning.
//
// Threads: the channel lock serialises every operation (the owner calls from its engine,
// encode and playout threads); GetAVCData, SetMaxDelayTime, SetWaveFormat and ComputeLevel
// take none. The owner's three fields are atomics the owner reads and writes directly.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <string>

#include "engine/media/audio/udp_jitter_buffer.h"
#include "engine/media/audio/uni_audio_codec.h"
#include "engine/media/audio/voice_buffer.h"
#include "engine/base/mutex_wrapper.h"

struct _UC_SndFormatWave {
  unsigned int sampleRate = 0;
  unsigned int channels = 0;
  unsigned int bits = 0;
  unsigned int blockAlign = 0;
};

class CUcAvSndChann {
 public:
  // Frames a gap is filled with at most, the repeated one included.
  static constexpr int kMaxConcealFrames = 4;
  // The drain: units left queued after a pull, at least, once drained; pulls per window; the
  // loudest sample of a unit dropped as quiet; pulls an owed drop waits for a quiet unit.
  static constexpr size_t kDrainTarget = 2;
  static constexpr int kDrainWindow = 40;
  static constexpr int kDrainQuietPeak = 256;
  static constexpr int kDrainMaxWait = 80;

  CUcAvSndChann();
  virtual ~CUcAvSndChann();
  // The first sequence number of the channels made from now on (0 unless set): the test tools
  // start it near 65535 so that a short call wraps it.
  static void SetFirstSequence(uint16_t first);
  CUcAvSndChann(const CUcAvSndChann&) = delete;
  CUcAvSndChann& operator=(const CUcAvSndChann&) = delete;

  // isEncode 0: decode mode. Returns 0.
  int Initlize(const _UCAudioCodecInfo& info, unsigned char isEncode, int channelId);
  int CreateCodec();
  int OnRecvPacket(const _UCPacketData& packet);
  // 0 with one output record; 10001 otherwise (the record untouched but for the level). In
  // decode mode *concealed (when given) is set to the octets at the record's start that stand
  // in for lost frames.
  int GetPacket(_UCPacketData& out, unsigned short& level, size_t* concealed = nullptr);
  int GetAVCData(std::string& data);
  int SetssrcId(int ssrc);
  int UnActive();
  // Decode mode: a new stream from here on, nothing of the last one kept (queued units, the
  // decoder, the gap's last frame, the drain's window).
  int Restart();
  int OnRecvAvgPacket(const _UCPacketData& packet);
  int SetChannParam(const _UCAudioCodecInfo& info);
  int SetMaxDelayTime(unsigned long ms);
  int DiscardPacket();
  int SetWaveFormat(_UC_SndFormatWave format);
  void ComputeLevel(const short* samples, short count);
  // Drains a standing backlog (above), or leaves it to the jitter buffer's thinning.
  void SetDrainBacklog(bool on);
  bool DrainsBacklog() const { return m_bDrain.load(); }
  // Units in the jitter buffer; units dropped by the drain since the channel was made.
  size_t QueuedUnits();
  int64_t DrainedUnits() const { return m_nDrained.load(); }
  // Of the last record a decode-mode GetPacket handed out: its unit's sender time stamp and the
  // octets in front of that unit's PCM (a gap's stand-ins); false before one.
  bool LastOutStamp(uint32_t& stamp, size_t& lead);

  // The owner's fields (the AAC path's channel table).
  std::atomic<int> m_nChannNum{-1};
  std::atomic<bool> m_bActived{false};
  std::atomic<int> m_nOwnerValue{0};

  int GetChannelId() const { return m_iChannelId; }
  int GetMode() const { return m_mode; }
  const _UCAudioCodecInfo& GetCodecInfo() const { return m_info; }
  int GetCurrentLevel() const { return m_nLevel; }
  // The thread that calls SetssrcId.
  int GetSsrc() const { return m_ssrc; }
  int64_t GetMaxDelay() const { return m_maxDelay; }
  CUniAudioCodec* GetCodec() const { return m_pAudioCodec; }

 private:
  int CreateCodecLocked();
  int DecodePath(_UCPacketData& out, unsigned short& level, size_t* concealed);
  int EncodePath(_UCPacketData& out, unsigned short& level);
  void FreeQueueLocked();
  void ResetDrainLocked();
  void LogDrainedLocked();
  // Counts the pull into the window and, with a drop owed, whether this decoded unit goes.
  void NoteDepthLocked();
  bool DrainsUnitLocked(const unsigned char* pcm, unsigned int length);

  CMutexWrapper m_lock;
  CUniAudioCodec* m_pAudioCodec = nullptr;
  _UCAudioCodecInfo m_info;
  int m_mode = 0;
  std::string m_strAVCData;
  std::list<_UCPacketData*> m_inputQueue;
  _UCPacketData m_pending;
  uint16_t m_wPacketSequence = 0;
  uint16_t m_dwSendNum = 0;
  DWORD m_dwSendWindowEnd = 0;
  int m_iChannelId = -1;
  CUdpJitterBuffer m_jitter;
  CVoiceBuffer m_voiceBuffer;
  int m_nNoiseCheck = 10;
  int m_ssrc = 0;
  int64_t m_maxDelay = 700;
  int64_t m_lastDiscard = 0;
  int m_nLargest = 0;
  int m_nCalls = 0;
  int m_nLevel = 0;
  _UC_SndFormatWave m_wave;
  std::string m_lastFrame;  // the last in-sequence decoded frame, for a gap
  std::atomic<bool> m_bDrain{false};
  std::atomic<int64_t> m_nDrained{0};
  size_t m_drainLeast = SIZE_MAX;  // the window's smallest depth after a pull
  int m_drainPulls = 0;
  size_t m_drainOwed = 0;
  int m_drainWaited = 0;
  bool m_bOutStamp = false;
  uint32_t m_outStamp = 0;
  size_t m_outLead = 0;
};
