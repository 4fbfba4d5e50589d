// UsAvDeviceSndAac: the engine's own voice engine of the AAC path (44.1 kHz stereo, payload
// type 106) over the voice-engine layer's audio device. Capture: the device's capture thread
// hands a 10 ms block to OnRecord, which posts it to the class's encode thread; there it is
// resampled to the codec format, collected by the reader channel and encoded, and each frame
// leaves in an RTP packet with the first-audio-packet-length block through the sink's
// SendPacket. Receive: ReceivedRTPPacket re-packs an AAC packet as a plain RTP packet for the
// playout channel's jitter buffer and decoder; a packet that keeps its block (the server's
// framing of a shared media file's sound) sets the channel to drain a standing backlog, and the playout then
// notes when each of its units is heard, which the file's pictures wait for. Playout: OnNeedPlayData, on the
// device's playout thread, cuts the channel's decoded PCM into 10 ms and resamples it to 48 kHz stereo; the
// device mixes the channels. Decoded frames (2048 samples, about 46 ms) arrive every fourth or
// fifth 10 ms block, so a channel starts, and starts again after running dry, behind 20 ms of
// silence; without it the first frames run out just before the next one comes and each 10 ms
// block would be cut short with a hole of silence. FlashNetBuffer starts a playout channel's
// stream afresh for a new speaker: its jitter buffer, decoder, pending PCM and resampler.
//
// Bounds: a captured block over 1920 bytes is refused, an encoded frame over 1008 bytes dropped,
// a received payload longer than 1012 bytes or than what arrived dropped, and StartPlay fails
// for a codec whose 10 ms block is above 4000 bytes.
//
// Threads: the IVOE_Engine operations on the engine thread; OnRecord on the device's capture
// thread (copy and post only); OnNeedPlayData on its playout thread; DoEncodeData on the encode
// thread under the encode lock. The channel table's fields are atomics, each playout channel's
// pending PCM and resampler have a lock of their own, and the playout thread never waits for
// the encode thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "engine/outside/voe/latency_probe.h"
#include "engine/media/audio/uc_av_snd_chann.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/outside/voe/voice_device.h"
#include "engine/outside/voe/voice_engine.h"
#include "engine/thread/msg_queue.h"
#include "engine/media/kernel/audio_resample.h"

class CThreadWrapper;
class UsAvDeviceSndAac;

class CAACEncodeMsg : public IMsg {
 public:
  CAACEncodeMsg() = default;
  int OnMsgHandled() override;
  ~CAACEncodeMsg() override = default;
  void AssginData(int channelId, const void* data, int length, unsigned char channels, unsigned int rate,
                  UsAvDeviceSndAac* owner);

  int m_nChannelId = -1;
  unsigned char m_nChannels = 0;
  unsigned int m_nSampleRate = 0;
  _UCPacketData m_data;
  UsAvDeviceSndAac* m_pOwner = nullptr;
};

class UsAvDeviceSndAac : public IVOE_Engine, public IVoiceDeviceSink, public CZentavoTraceSink {
 public:
  // The reader (slot 0) and the device's write channels; arrays below are indexed by channel id
  // (the write channels' 0 to 16 and the reader's 17).
  static constexpr int kSlots = voe::kWriteChannels + 1;
  static constexpr unsigned int kMaxBlock = 1920;
  static constexpr unsigned int kMaxFrame = 1008;
  static constexpr unsigned int kMaxReceived = 1012;
  static constexpr unsigned int kScratch = 4000;
  // Silence ahead of a channel's first decoded frame, in 10 ms blocks.
  static constexpr unsigned int kStartBlocks = 2;
  // A channel dry for longer than this (in 10 ms blocks) starts its stream again: the
  // concealment stands in for at most four frames.
  static constexpr unsigned int kMaxDryBlocks = 20;
  // The blocks a media file's owner hands its encoder (ms), and the spacing of the lines that
  // log its sound's and pictures' offsets.
  static constexpr uint32_t kOwnerBlockMs = 20;
  // The frames the AAC encoder takes before it hands out its first unit.
  static constexpr int kEncoderLookahead = 1;
  static constexpr uint32_t kSyncLogMs = 5000;

  UsAvDeviceSndAac();
  virtual ~UsAvDeviceSndAac();
  UsAvDeviceSndAac(const UsAvDeviceSndAac&) = delete;
  UsAvDeviceSndAac& operator=(const UsAvDeviceSndAac&) = delete;

  void SetSink(IVOE_EngineSink* pSink) override;
  int SetRecordLevel(int level) override;
  int GetRecordLevel() override;
  int SetPlayerLevel(int level) override;
  int GetPlayerLevel() override;
  int SetRecordMute(unsigned char on) override;
  int SetPlayerMute(unsigned char on) override;
  int GetRecordMute(unsigned char& on) override;
  int GetPlayerMute(unsigned char& on) override;
  int SetRecordingDeviceBoost(unsigned char on, int value) override;
  int SetEc(unsigned char on) override;
  int GetEc(unsigned char& on) override;
  int SetAgc(unsigned char on) override;
  int GetAgc(unsigned char& on) override;
  int SetNs(unsigned char on) override;
  int GetNs(unsigned char& on) override;
  int SetVad(unsigned char on) override;
  int GetVad(unsigned char& on) override;
  int SetCurrMicphone(int index, char* uniqueId) override;
  int SetCurrSpeaker(int index, char* uniqueId) override;
  int CreateWriteChann(int& wChannId) override;
  int DestroyWriteChann(int wChannId) override;
  int CreateReaderChann(int& wChannId, enctype type, int channels, int sampleRate) override;
  int DestroyReaderChann(int wChannId) override;
  int StartReader(const int wChannId) override;
  int PauseReader(const int wChannId, BOOL bPaused) override;
  int StopReader(const int wChannId) override;
  int StartPlay(const int wChannId) override;
  int StopPlay(const int wChannId) override;
  int SetRxNs(int wChannId, unsigned char on) override;
  int GetRxNs(int wChannId, unsigned char& on) override;
  int SetRxAgc(int wChannId, unsigned char on) override;
  int GetRxAgc(int wChannId, unsigned char& on) override;
  // The level, 0 to 9, of the last encoded frame.
  int GetSpeechInputLevel(unsigned int& level) override;
  // -1: 10 x the highest playout level of the active playout channels (0 to 90); a write
  // channel's id: 10 x its own.
  int GetSpeechOutputLevel(int wChannId, unsigned int& level) override;
  int ReceivedRTPPacket(int wChannId, const void* data, unsigned int length) override;
  int SetLocalSSRC(unsigned int ssrc) override;
  int StartRecordSpeaker(int a, char* b) override;
  int StopRecordSpeaker() override;
  bool IsSupportMixer() override;
  int FlashNetBuffer(int wChannId) override;

  virtual int Init();
  virtual int AttachSndSink(IVOE_EngineSink* pSink);
  virtual int DetachSndSink();

  // Device capture thread.
  int OnRecord(int channelId, const void* data, int length, unsigned char channels, unsigned int rate) override;
  // Device playout thread.
  int OnNeedPlayData(int channelId, void*& data, unsigned int& length, unsigned char& channels,
                     unsigned int& rate) override;
  void WriteLog(const char* text) override;

  // Encode thread, under the encode lock.
  int DoEncodeData(int channelId, const void* data, int length, unsigned char channels, unsigned int rate);

  // For tests: returns once every block posted before the call has been encoded.
  void FlushEncoder();
  IVoiceDevice* Device() const { return m_pVoiceDevice; }
  const _UCAudioCodecInfo& CodecInfo() const { return m_codecInfo; }
  CUcAvSndChann& Slot(int index) { return m_channels[index]; }
  int DeviceSampleRate() const { return m_iDeviceSampleRate.load(); }

 private:
  // Drops the owed dry time from the front of the pending PCM, keeping one block: from the
  // stand-ins for lost frames (concealed octets at the decoded record's start), and from the
  // frame itself only while more frames wait (more). Without more, what is left is forgiven.
  // Under the channel's play lock.
  void RepayDryTime(int channelId, unsigned int block, size_t concealed, bool more);
  // A shared media file's sound: when the unit just decoded (decodedBytes at the end of the
  // pending PCM) is heard, for the file's pictures to follow (lod_av_sync.h); playout thread.
  void NoteFileSound(int slot, size_t decodedBytes, size_t pendingBytes);
  int FindSlot(int channelId) const;
  IVOE_EngineSink* Sink() const { return m_pSink.load(); }

  std::atomic<IVOE_EngineSink*> m_pSink{nullptr};
  _UCAudioCodecInfo m_codecInfo;
  CMutexWrapper m_sinkLock;
  std::atomic<unsigned int> m_dwLocalSSRC{0};
  unsigned char m_bRxNs = 0;
  unsigned char m_bRxAgc = 0;
  IVoiceDevice* m_pVoiceDevice = nullptr;
  CUcAvSndChann m_channels[kSlots];
  std::atomic<unsigned short> m_levels[kSlots] = {};
  IAudioResample* m_pCaptureResample = nullptr;
  IAudioResample* m_pPlayResample[kSlots] = {};
  bool m_bCaptureFormat = false;
  int m_nCaptureChannels = 0;
  unsigned int m_nCaptureRate = 0;
  unsigned char m_playScratch[kSlots][kScratch] = {};
  unsigned char m_encodeScratch[kScratch] = {};
  std::string m_pending[kSlots];
  bool m_bPrimed[kSlots] = {};     // the stream started behind its start silence
  size_t m_dryBytes[kSlots] = {};  // silence played since the channel ran dry, not yet repaid
  std::mutex m_playLocks[kSlots];  // each channel's pending PCM, its primed flag and resampler
  uint32_t m_syncLogAt = 0;        // playout thread: the next line of the file sound's figures
  bool m_bSyncLogged = false;
  CMutexWrapper m_encodeLock;
  std::atomic<int> m_iDeviceSampleRate{0};
  std::atomic<unsigned int> m_inputLevel{0};
  CThreadWrapper* m_AACEncodeThread = nullptr;
  // While a latency recorder is set: each posted block's capture times (capture thread to
  // encode thread), the 44.1 kHz samples of each block and the frames sent since the reader
  // started (encode thread), and the packets' first samples in the pending PCM (play locks).
  std::mutex m_probeLock;
  std::deque<latency_probe::BlockTimes> m_probeBlocks;
  latency_probe::SampleClock m_probeClock;
  int64_t m_probePackets = 0;
  latency_probe::PendingMarks m_probeMarks[kSlots];
};
