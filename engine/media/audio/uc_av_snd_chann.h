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
// Threads: the channel lock serialises every operation (the owner calls from its engine,
// encode and playout threads); GetAVCData, SetMaxDelayTime, SetWaveFormat and ComputeLevel
// take none. The owner's three fields are atomics the owner reads and writes directly.
#pragma once

#include <atomic>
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
  // 0 with one output record; 10001 otherwise (the record untouched but for the level).
  int GetPacket(_UCPacketData& out, unsigned short& level);
  int GetAVCData(std::string& data);
  int SetssrcId(int ssrc);
  int UnActive();
  int OnRecvAvgPacket(const _UCPacketData& packet);
  int SetChannParam(const _UCAudioCodecInfo& info);
  int SetMaxDelayTime(unsigned long ms);
  int DiscardPacket();
  int SetWaveFormat(_UC_SndFormatWave format);
  void ComputeLevel(const short* samples, short count);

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
  int DecodePath(_UCPacketData& out, unsigned short& level);
  int EncodePath(_UCPacketData& out, unsigned short& level);
  void FreeQueueLocked();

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
};
