// CSpeexVoiceEngine: the Speex voice engine of CreateVOEAudioEngine, over one CVoiceDevice.
// Its packets are those of voice_engine.h.
//
// Sending, on the device's capture thread: the processed 48 kHz stereo block is mixed to mono,
// resampled to 16 kHz by speexdsp, encoded by libspeex (wideband, CBR, fixed quality), and
// every 120 ms one packet goes to the sink's SendPacket.
// Receiving, per write channel: ReceivedRTPPacket puts each 40 ms sub-frame into a speexdsp
// jitter buffer keyed on its time stamp (the receive path's synthetic ones); the device's
// playout thread takes them out, decodes them with speex_decode_int (concealing a gap, for at
// most 200 ms), resamples to 48 kHz stereo and hands 10 ms at a time to the device, which
// mixes. Write channel kTestChannel also takes the speaker test's L16 packets (payload type 108)
// and whole packets with the first-audio-packet-length block (the loopback test's replay).
// FlashNetBuffer empties a channel's jitter buffer and starts its decoder, resampler and
// denoiser afresh, for a new speaker on it.
//
// Threads: the IVOE_Engine operations on the driving thread (ReceivedRTPPacket also on a
// device test's worker); each channel's lock orders its receive side against the playout
// thread. The engine never drives some slots: gain control on the received audio is a kept
// flag; playout into the microphone or the speaker answers 0 without effect;
// recording the speaker answers -1 (not available).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/outside/voe/latency_probe.h"
#include "engine/outside/voe/resampler.h"
#include "engine/outside/voe/voice_device.h"
#include "engine/outside/voe/voice_device_impl.h"
#include "engine/outside/voe/voice_engine.h"

struct JitterBuffer_;
struct SpeexPreprocessState_;

namespace voe {

class CSpeexVoiceEngine final : public IVOE_Engine, public IVoiceDeviceSink {
 public:
  static constexpr int kChannels = kWriteChannels;
  // Gaps concealed at most this many sub-frames in a row; then the channel falls silent.
  static constexpr int kMaxConcealed = 5;
  // Sub-frames longer than this are not Speex at our quality: dropped.
  static constexpr unsigned int kMaxSubFrame = 1024;

  CSpeexVoiceEngine();
  ~CSpeexVoiceEngine();
  // The first sequence number of the engines made from now on (0 unless set): the test tools
  // start it near 65535 so that a short call wraps it.
  static void SetFirstSequence(uint16_t first);
  CSpeexVoiceEngine(const CSpeexVoiceEngine&) = delete;
  CSpeexVoiceEngine& operator=(const CSpeexVoiceEngine&) = delete;

  void SetSink(IVOE_EngineSink* pSink) override;
  int SetRecordLevel(int level) override { return m_device.SetRecordLevel(level); }
  int GetRecordLevel() override { return m_device.GetRecordLevel(); }
  int SetPlayerLevel(int level) override { return m_device.SetPlayerLevel(level); }
  int GetPlayerLevel() override { return m_device.GetPlayerLevel(); }
  int SetRecordMute(unsigned char on) override { return m_device.SetRecordMute(on); }
  int SetPlayerMute(unsigned char on) override { return m_device.SetPlayerMute(on); }
  int GetRecordMute(unsigned char& on) override { return m_device.GetRecordMute(on); }
  int GetPlayerMute(unsigned char& on) override { return m_device.GetPlayerMute(on); }
  int SetRecordingDeviceBoost(unsigned char on, int value) override {
    return m_device.SetRecordingDeviceBoost(on, value);
  }
  int SetEc(unsigned char on) override { return m_device.SetEc(on); }
  int GetEc(unsigned char& on) override { return m_device.GetEc(on); }
  int SetAgc(unsigned char on) override { return m_device.SetAgc(on); }
  int GetAgc(unsigned char& on) override { return m_device.GetAgc(on); }
  int SetNs(unsigned char on) override { return m_device.SetNs(on); }
  int GetNs(unsigned char& on) override { return m_device.GetNs(on); }
  int SetVad(unsigned char on) override { return m_device.SetVad(on); }
  int GetVad(unsigned char& on) override { return m_device.GetVad(on); }
  int SetCurrMicphone(int index, char* uniqueId) override { return m_device.SetCurrMicphone(index, uniqueId); }
  int SetCurrSpeaker(int index, char* uniqueId) override { return m_device.SetCurrSpeaker(index, uniqueId); }
  int CreateWriteChann(int& wChannId) override;
  int DestroyWriteChann(int wChannId) override;
  // Only (97, 1, 16000); -1 for anything else.
  int CreateReaderChann(int& wChannId, enctype type, int channels, int sampleRate) override;
  int DestroyReaderChann(int wChannId) override;
  int StartReader(const int wChannId) override;
  int PauseReader(const int wChannId, BOOL bPaused) override { return m_device.PauseReader(wChannId, bPaused); }
  int StopReader(const int wChannId) override { return m_device.StopReader(wChannId); }
  int StartPlay(const int wChannId) override;
  int StopPlay(const int wChannId) override;
  // Receive noise suppression, on the decoded 16 kHz audio of the channel.
  int SetRxNs(int wChannId, unsigned char on) override;
  int GetRxNs(int wChannId, unsigned char& on) override;
  int SetRxAgc(int wChannId, unsigned char on) override;
  int GetRxAgc(int wChannId, unsigned char& on) override;
  // The level, 0 to 9, of the last encoded frame.
  int GetSpeechInputLevel(unsigned int& level) override;
  // The level, 0 to 9, of the channel's last decoded frame; -1: the highest of all channels.
  int GetSpeechOutputLevel(int wChannId, unsigned int& level) override;
  // 0 when taken; -1 for a channel that is not created or a packet it cannot take; 0 without
  // effect while the channel is not playing.
  int ReceivedRTPPacket(int wChannId, const void* data, unsigned int length) override;
  int SetLocalSSRC(unsigned int ssrc) override;
  int FlashNetBuffer(int wChannId) override;
  int StartRecordSpeaker(int a, char* b) override { return m_device.StartRecordSpeaker(a, b); }
  int StopRecordSpeaker() override { return m_device.StopRecordSpeaker(); }
  bool IsSupportMixer() override { return false; }

  int OnRecord(int channelId, const void* data, int length, unsigned char channels, unsigned int rate) override;
  int OnNeedPlayData(int channelId, void*& data, unsigned int& length, unsigned char& channels,
                     unsigned int& rate) override;

  CVoiceDevice& Device() { return m_device; }

 private:
  struct Player {
    std::mutex lock;
    bool exists = false;
    bool playing = false;
    bool streaming = false;  // a sub-frame was decoded since the start
    int concealed = 0;
    JitterBuffer_* jitter = nullptr;
    void* decoder = nullptr;
    SpeexPreprocessState_* denoiser = nullptr;
    CSpeexResampler resampler;
    std::deque<int16_t> l16;       // the speaker test's 16 kHz samples
    std::vector<int16_t> pending;  // 48 kHz stereo not yet handed out
    int16_t out[kBlockSamples] = {};
    std::atomic<unsigned int> level{0};
    bool rxAgc = false;
    latency_probe::PendingMarks marks;  // while a latency recorder watches the channel
  };

  void ResetPlayer(Player& player);
  // The channel's jitter buffer, decoder, resampler and (when on) denoiser, made anew.
  void MakeReceiveState(Player& player);
  void PutSubFrame(Player& player, const uint8_t* data, unsigned int length, uint32_t timestamp);
  // Decodes (or conceals) the next 40 ms, or takes the speaker test's samples; false when
  // the channel has nothing to play.
  bool Produce(Player& player);
  void Encode(const int16_t* mono16, size_t count);
  void SendSubFrames();
  Player* PlayerOf(int id) { return id >= 0 && id < kChannels ? &m_players[id] : nullptr; }

  CVoiceDevice m_device;
  std::atomic<IVOE_EngineSink*> m_sink{nullptr};
  std::atomic<unsigned int> m_ssrc{0};
  int m_readerId = -1;

  // Capture thread only, while the reader runs.
  void* m_encoder = nullptr;
  void* m_bits = nullptr;  // SpeexBits
  CSpeexResampler m_captureResampler;
  std::vector<int16_t> m_pcm16;
  int m_framesInBits = 0;
  int m_peak = 0;
  std::vector<uint8_t> m_subFrames;
  int m_subFrameCount = 0;
  uint16_t m_sequence = 0;
  uint32_t m_timestamp = 0;
  std::atomic<unsigned int> m_inputLevel{0};
  // While a latency recorder is set: the 16 kHz samples of each captured block, the packets
  // sent since the reader started, and the current block's times.
  latency_probe::SampleClock m_probeClock;
  int64_t m_probePackets = 0;
  latency_probe::BlockTimes m_probeBlock;
  int64_t m_probeResampled = 0;

  Player m_players[kChannels];
};

}  // namespace voe
