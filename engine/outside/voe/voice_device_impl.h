// CVoiceDevice: our IVoiceDevice (voice_device.h) over one backend. Made by
// CreateAudioEngineDevice; also the device under the Speex voice engine.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/outside/voe/audio_backend.h"
#include "engine/outside/voe/audio_processing.h"
#include "engine/outside/voe/device_catalog.h"
#include "engine/outside/voe/resampler.h"
#include "engine/outside/voe/voice_device.h"

namespace voe {

// One side's thread: idle until Start, then runs the pass again and again until Stop, which
// returns once the thread is idle again. The thread lives from construction to destruction.
class CSideThread {
 public:
  CSideThread(const char* name, std::function<void()> begin, std::function<void(const std::atomic<bool>&)> pass,
              std::function<void()> end, std::function<void()> wake);
  ~CSideThread();
  CSideThread(const CSideThread&) = delete;
  CSideThread& operator=(const CSideThread&) = delete;

  void Start();
  void Stop();
  bool Running() const;

 private:
  void Loop();

  std::string m_name;
  std::function<void()> m_begin;
  std::function<void(const std::atomic<bool>&)> m_pass;
  std::function<void()> m_end;
  std::function<void()> m_wake;
  mutable std::mutex m_mutex;
  std::condition_variable m_cond;
  bool m_run = false;
  bool m_active = false;
  bool m_quit = false;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

class CVoiceDevice final : public IVoiceDevice {
 public:
  static constexpr int kWriteChannels = voe::kWriteChannels;
  static constexpr int kReaderId = kWriteChannels;

  CVoiceDevice();
  ~CVoiceDevice();
  CVoiceDevice(const CVoiceDevice&) = delete;
  CVoiceDevice& operator=(const CVoiceDevice&) = delete;

  int SetRecordLevel(int level) override;
  int GetRecordLevel() override { return m_recordLevel.load(); }
  int SetPlayerLevel(int level) override;
  int GetPlayerLevel() override { return m_playerLevel.load(); }
  int SetRecordMute(unsigned char on) override;
  int SetPlayerMute(unsigned char on) override;
  int GetRecordMute(unsigned char& on) override;
  int GetPlayerMute(unsigned char& on) override;
  int SetRecordingDeviceBoost(unsigned char on, int value) override;
  int GetRecordingDeviceBoost(unsigned char& on, int& value) override;
  int GetSpeechOutputLevel(unsigned int& level) override;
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
  int CreateReaderChann(int& wChannId) override;
  int DestroyReaderChann(int wChannId) override;
  int StartReader(int wChannId) override;
  int PauseReader(int wChannId, BOOL bPaused) override;
  int StopReader(int wChannId) override;
  int StartPlay(int wChannId) override;
  int StopPlay(int wChannId) override;
  int SetRxNs(int wChannId, unsigned char on) override;
  int GetRxNs(int wChannId, unsigned char& on) override;
  int SetRxAgc(int wChannId, unsigned char on) override;
  int GetRxAgc(int wChannId, unsigned char& on) override;
  // Recording the speaker mix has no caller; it answers -1 (not available).
  int StartRecordSpeaker(int, char*) override { return -1; }
  int StopRecordSpeaker() override { return -1; }
  bool IsSupportMixer() override { return false; }

  Backend GetBackend() const { return m_backendKind; }
  Processing GetProcessing() const { return m_processing.Kind(); }
  bool HasVoice() const { return m_processing.HasVoice(); }
  // The driving thread: whether the reader runs.
  bool Capturing() const { return m_capturing; }
  const std::string& CurrentMicrophone() const { return m_micId; }
  const std::string& CurrentSpeaker() const { return m_speakerId; }

 private:
  struct Channel {
    bool exists = false;
    bool started = false;
    bool rxNs = false;
    bool rxAgc = false;
    std::vector<int16_t> fifo;  // 48 kHz stereo not yet mixed
    CSpeexResampler resampler;  // for PCM of another format
    void Clear() {
      exists = started = rxNs = rxAgc = false;
      fifo.clear();
      resampler.Close();
    }
  };

  void Trace(const std::string& text);
  void CapturePass(const std::atomic<bool>& stop);
  void PlayoutPass(const std::atomic<bool>& stop);
  void KeepRxDenoiser();  // with m_playLock held
  void Take(Channel& channel, const void* data, unsigned int length, unsigned char channels, unsigned int rate);
  bool ValidWrite(int id) const { return id >= 0 && id < kWriteChannels && m_channels[id].exists; }
  int RestartCapture();

  VoeSettings m_settings;
  Backend m_backendKind;
  std::shared_ptr<CVoeDeviceCatalog> m_catalog;
  std::unique_ptr<IVoeBackend> m_backend;
  CVoeProcessing m_processing;

  std::atomic<int> m_recordLevel{100};
  std::atomic<int> m_playerLevel{100};
  std::atomic<bool> m_recordMute{false};
  std::atomic<bool> m_playerMute{false};
  std::atomic<bool> m_boostOn{false};
  std::atomic<int> m_boostValue{10};
  std::atomic<bool> m_paused{false};
  std::atomic<unsigned int> m_outputLevel{0};

  bool m_readerExists = false;
  bool m_capturing = false;
  std::string m_micId;
  std::string m_speakerId;

  std::mutex m_playLock;  // the channel table, held for a whole playout pass
  Channel m_channels[kWriteChannels];
  int m_started = 0;
  // The receive noise suppression: once, on the sum of the channels whose flag is set, not
  // once per channel (four speakers cost a quarter); made while any flag is set.
  std::unique_ptr<CVoeDenoiser> m_rxDenoiser;

  std::unique_ptr<CSideThread> m_captureThread;
  std::unique_ptr<CSideThread> m_playoutThread;
};

}  // namespace voe
