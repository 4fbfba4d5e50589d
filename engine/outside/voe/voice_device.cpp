// CVoiceDevice: the voice engine's device over the sound system; its settings, its reader and
// writer channels, and the capture and playout passes its side threads (side_thread.cpp) run.
#include "engine/outside/voe/voice_device.h"

#include <algorithm>
#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/outside/voe/latency_probe.h"
#include "engine/outside/voe/voice_device_impl.h"

namespace voe {

namespace {

// What a channel's FIFO keeps at most: 200 ms; older PCM goes.
const size_t kFifoLimit = static_cast<size_t>(kBlockSamples) * 20;
// The most PCM one OnNeedPlayData may hand over.
const unsigned int kMaxPlayBytes = 65536;

int16_t Saturate(int32_t v) { return static_cast<int16_t>(std::max(-32768, std::min(32767, v))); }

// gain in 1/1000: 1000 leaves the samples as they are.
void ApplyGain(int16_t* samples, int count, int gain) {
  if (gain == 1000) return;
  for (int i = 0; i < count; ++i) {
    // At the largest gain CapturePass can pass, 10000, the product stays within 32 bits (32768 *
    // 10000 = 327680000). With gain 500, 3 becomes 2 and -3 becomes -2.
    const int32_t v = static_cast<int32_t>(samples[i]) * gain;
    samples[i] = Saturate((v >= 0 ? v + 500 : v - 500) / 1000);  // to nearest, either sign alike
  }
}

int ClampLevel(int level) { return std::max(0, std::min(100, level)); }

}  // namespace

CVoiceDevice::CVoiceDevice()
    : m_settings(GetVoeSettings()),
      m_catalog(CVoeDeviceCatalog::Acquire()),
      m_processing(m_settings.processing) {
  // The kind comes from the catalog, so the ids that Find returns and the backend that later opens
  // them belong together.
  m_backendKind = m_catalog->GetBackend();
  m_backend = MakeBackend(m_backendKind, m_settings);
  m_captureThread = std::make_unique<CSideThread>(
      "voe-capture", [this] { m_backend->BeginCapture(); }, [this](const std::atomic<bool>& stop) { CapturePass(stop); },
      [this] { m_backend->EndCapture(); }, [this] { m_backend->WakeCapture(); });
  m_playoutThread = std::make_unique<CSideThread>(
      "voe-playout", [this] { m_backend->BeginPlayout(); }, [this](const std::atomic<bool>& stop) { PlayoutPass(stop); },
      [this] { m_backend->EndPlayout(); }, [this] { m_backend->WakePlayout(); });
  LOG_THIS_INFO("voe: device on the " << BackendName(m_backendKind) << " backend");
}

CVoiceDevice::~CVoiceDevice() {
  // The threads' callbacks use m_backend, so both threads go before it.
  m_captureThread.reset();
  m_playoutThread.reset();
  m_backend.reset();
  LOG_THIS_INFO("voe: device ended");
}

void CVoiceDevice::Trace(const std::string& text) {
  if (m_pTraceSink)
    m_pTraceSink->WriteLog(text.c_str());
  else
    LOG_THIS_INFO(text);
}

// Out-of-range levels are clamped, not refused: 150 is stored as 100, which CapturePass turns into
// gain 1000, the unchanged signal. A new level takes effect at the next block.
int CVoiceDevice::SetRecordLevel(int level) {
  m_recordLevel.store(ClampLevel(level));
  return 0;
}

int CVoiceDevice::SetPlayerLevel(int level) {
  m_playerLevel.store(ClampLevel(level));
  return 0;
}

int CVoiceDevice::SetRecordMute(unsigned char on) {
  m_recordMute.store(on != 0);
  return 0;
}

int CVoiceDevice::SetPlayerMute(unsigned char on) {
  m_playerMute.store(on != 0);
  return 0;
}

int CVoiceDevice::GetRecordMute(unsigned char& on) {
  on = m_recordMute.load() ? 1 : 0;
  return 0;
}

int CVoiceDevice::GetPlayerMute(unsigned char& on) {
  on = m_playerMute.load() ? 1 : 0;
  return 0;
}

// The value counts tenths: 10 leaves the signal as it is, 100 makes it ten times as large. Unlike
// the levels, a value out of range is refused and changes nothing.
int CVoiceDevice::SetRecordingDeviceBoost(unsigned char on, int value) {
  if (value < 0 || value > 100) return -1;
  // Stored before the switch, so a pass that sees the boost just turned on also sees its value.
  m_boostValue.store(value);
  m_boostOn.store(on != 0);
  return 0;
}

int CVoiceDevice::GetRecordingDeviceBoost(unsigned char& on, int& value) {
  on = m_boostOn.load() ? 1 : 0;
  value = m_boostValue.load();
  return 0;
}

int CVoiceDevice::GetSpeechOutputLevel(unsigned int& level) {
  level = m_outputLevel.load();
  return 0;
}

int CVoiceDevice::SetEc(unsigned char on) {
  m_processing.SetEc(on != 0);
  return 0;
}
int CVoiceDevice::GetEc(unsigned char& on) {
  on = m_processing.Ec() ? 1 : 0;
  return 0;
}
int CVoiceDevice::SetAgc(unsigned char on) {
  m_processing.SetAgc(on != 0);
  return 0;
}
int CVoiceDevice::GetAgc(unsigned char& on) {
  on = m_processing.Agc() ? 1 : 0;
  return 0;
}
int CVoiceDevice::SetNs(unsigned char on) {
  m_processing.SetNs(on != 0);
  return 0;
}
int CVoiceDevice::GetNs(unsigned char& on) {
  on = m_processing.Ns() ? 1 : 0;
  return 0;
}
int CVoiceDevice::SetVad(unsigned char on) {
  m_processing.SetVad(on != 0);
  return 0;
}
int CVoiceDevice::GetVad(unsigned char& on) {
  on = m_processing.Vad() ? 1 : 0;
  return 0;
}

int CVoiceDevice::SetCurrMicphone(int index, char* uniqueId) {
  VoeDeviceInfo info;
  if (!m_catalog->Find(true, index, uniqueId, info)) {
    Trace("voe: SetCurrMicphone: no such microphone");
    return -1;
  }
  // The choice is remembered even while nothing is captured; StartReader opens it then. Choosing
  // the same microphone again leaves a running capture undisturbed.
  bool changed = info.uniqueId != m_micId;
  m_micId = info.uniqueId;
  Trace("voe: microphone " + m_micId);
  return changed && m_capturing ? RestartCapture() : 0;
}

int CVoiceDevice::RestartCapture() {
  // The thread must be out of ReadCapture before the stream under it is closed and reopened.
  m_captureThread->Stop();
  m_backend->CloseCapture();
  if (!m_backend->OpenCapture(m_micId)) {
    // Back to the stopped state, so that a later StartReader tries to open again instead of
    // returning 0 at once.
    m_capturing = false;
    return -1;
  }
  m_captureThread->Start();
  return 0;
}

int CVoiceDevice::SetCurrSpeaker(int index, char* uniqueId) {
  VoeDeviceInfo info;
  if (!m_catalog->Find(false, index, uniqueId, info)) {
    Trace("voe: SetCurrSpeaker: no such speaker");
    return -1;
  }
  bool changed = info.uniqueId != m_speakerId;
  m_speakerId = info.uniqueId;
  Trace("voe: speaker " + m_speakerId);
  if (!changed || !m_playoutThread->Running()) return 0;
  m_playoutThread->Stop();
  m_backend->ClosePlayout();
  if (!m_backend->OpenPlayout(m_speakerId)) return -1;
  m_playoutThread->Start();
  return 0;
}

int CVoiceDevice::CreateWriteChann(int& wChannId) {
  std::lock_guard<std::mutex> guard(m_playLock);
  // The lowest free id is given, so ids are reused after DestroyWriteChann; with all slots taken,
  // wChannId is left untouched.
  for (int id = 0; id < kWriteChannels; ++id) {
    if (m_channels[id].exists) continue;
    m_channels[id].Clear();
    m_channels[id].exists = true;
    wChannId = id;
    return 0;
  }
  return -1;
}

int CVoiceDevice::DestroyWriteChann(int wChannId) {
  if (wChannId < 0 || wChannId >= kWriteChannels) return -1;
  // StopPlay takes m_playLock itself, and a std::mutex cannot be locked twice by one thread, so it
  // comes before the guard.
  StopPlay(wChannId);
  std::lock_guard<std::mutex> guard(m_playLock);
  if (!m_channels[wChannId].exists) return -1;
  m_channels[wChannId].Clear();
  KeepRxDenoiser();
  return 0;
}

// Keeps one rule: m_rxDenoiser exists exactly while some existing channel has rxNs set. Callers
// hold m_playLock, since PlayoutPass uses the denoiser under it. A denoiser already there is kept
// when further channels join.
void CVoiceDevice::KeepRxDenoiser() {
  bool any = false;
  for (const Channel& c : m_channels) any = any || (c.exists && c.rxNs);
  if (any && !m_rxDenoiser) m_rxDenoiser = std::make_unique<CVoeDenoiser>();
  if (!any) m_rxDenoiser.reset();
}

int CVoiceDevice::CreateReaderChann(int& wChannId) {
  if (m_readerExists) return -1;
  m_readerExists = true;
  wChannId = kReaderId;
  return 0;
}

int CVoiceDevice::DestroyReaderChann(int wChannId) {
  if (wChannId != kReaderId || !m_readerExists) return -1;
  StopReader(wChannId);
  m_readerExists = false;
  return 0;
}

int CVoiceDevice::StartReader(int wChannId) {
  if (wChannId != kReaderId || !m_readerExists) return -1;
  if (m_capturing) return 0;
  if (!m_backend->OpenCapture(m_micId)) {
    Trace("voe: StartReader: the backend cannot capture");
    return -1;
  }
  m_capturing = true;
  m_captureThread->Start();
  return 0;
}

int CVoiceDevice::PauseReader(int wChannId, BOOL bPaused) {
  if (wChannId != kReaderId || !m_readerExists) return -1;
  // Pausing only holds back OnRecord: capture and processing go on. StopReader does not clear the
  // flag, so a reader stopped while paused starts again paused.
  m_paused.store(bPaused != 0);
  return 0;
}

int CVoiceDevice::StopReader(int wChannId) {
  if (wChannId != kReaderId || !m_readerExists) return -1;
  if (!m_capturing) return 0;
  m_capturing = false;
  m_captureThread->Stop();
  m_backend->CloseCapture();
  return 0;
}

int CVoiceDevice::StartPlay(int wChannId) {
  bool first;
  {
    std::lock_guard<std::mutex> guard(m_playLock);
    if (!ValidWrite(wChannId)) return -1;
    if (m_channels[wChannId].started) return 0;
    first = m_started == 0;
  }
  // The first channel to start opens the backend, outside m_playLock. The channel is marked
  // started only after the open has succeeded, so a failure leaves it stopped and StartPlay can be
  // tried again.
  if (first && !m_backend->OpenPlayout(m_speakerId)) {
    Trace("voe: StartPlay: the backend cannot play");
    return -1;
  }
  {
    std::lock_guard<std::mutex> guard(m_playLock);
    m_channels[wChannId].started = true;
    m_channels[wChannId].fifo.clear();
    ++m_started;
  }
  m_playoutThread->Start();
  return 0;
}

int CVoiceDevice::StopPlay(int wChannId) {
  bool last;
  {
    std::lock_guard<std::mutex> guard(m_playLock);
    if (!ValidWrite(wChannId)) return -1;
    if (!m_channels[wChannId].started) return 0;
    m_channels[wChannId].started = false;
    m_channels[wChannId].fifo.clear();
    // m_started counts the started channels: with two, the first StopPlay leaves 1 and the playout
    // runs on, the second leaves 0 and ends it.
    last = --m_started == 0;
  }
  if (last) {
    // Done without m_playLock, which PlayoutPass takes: waiting for a pass with the lock held
    // would block both threads.
    m_playoutThread->Stop();
    m_backend->ClosePlayout();
  }
  return 0;
}

int CVoiceDevice::SetRxNs(int wChannId, unsigned char on) {
  std::lock_guard<std::mutex> guard(m_playLock);
  if (!ValidWrite(wChannId)) return -1;
  Channel& channel = m_channels[wChannId];
  channel.rxNs = on != 0;
  KeepRxDenoiser();
  return 0;
}

int CVoiceDevice::GetRxNs(int wChannId, unsigned char& on) {
  std::lock_guard<std::mutex> guard(m_playLock);
  if (!ValidWrite(wChannId)) return -1;
  on = m_channels[wChannId].rxNs ? 1 : 0;
  return 0;
}

int CVoiceDevice::SetRxAgc(int wChannId, unsigned char on) {
  std::lock_guard<std::mutex> guard(m_playLock);
  if (!ValidWrite(wChannId)) return -1;
  m_channels[wChannId].rxAgc = on != 0;
  return 0;
}

int CVoiceDevice::GetRxAgc(int wChannId, unsigned char& on) {
  std::lock_guard<std::mutex> guard(m_playLock);
  if (!ValidWrite(wChannId)) return -1;
  on = m_channels[wChannId].rxAgc ? 1 : 0;
  return 0;
}

// Makes one capture block: gain, processing, mute, then the sink. A false ReadCapture ends the
// pass with nothing delivered and no CaptureDone.
void CVoiceDevice::CapturePass(const std::atomic<bool>& stop) {
  int16_t block[kBlockSamples];
  if (!m_backend->ReadCapture(block, stop)) return;
  latency_probe::NoteCaptured();
  int gain = m_recordLevel.load() * 10;
  // Level 50 with boost 20 gives 500 * 20 / 10 = 1000, the unchanged signal.
  if (m_boostOn.load()) gain = gain * m_boostValue.load() / 10;
  ApplyGain(block, kBlockSamples, gain);
  m_processing.ProcessCapture(block);
  latency_probe::NoteProcessed();
  // Muting comes after the processing, which so keeps getting the microphone's sound; the sink
  // still gets its blocks, filled with zeros.
  if (m_recordMute.load()) memset(block, 0, sizeof block);
  if (!m_paused.load() && m_pSink) m_pSink->OnRecord(kReaderId, block, kBlockBytes, kDeviceChannels, kDeviceRate);
  m_backend->CaptureDone();
}

// Brings one delivery from the sink to 48 kHz stereo and appends it to the channel's FIFO. Input
// outside the limits is dropped without a report. Called with m_playLock held.
void CVoiceDevice::Take(Channel& channel, const void* data, unsigned int length, unsigned char channels,
                        unsigned int rate) {
  if (!data || length == 0 || length > kMaxPlayBytes || channels < 1 || channels > 2 || rate < 8000 ||
      rate > 192000)
    return;
  const int16_t* pcm = static_cast<const int16_t*>(data);
  // 1920 bytes of stereo are 480 frames; bytes after the last whole frame are ignored.
  int frames = static_cast<int>(length / (2u * channels));
  if (channels == kDeviceChannels && rate == static_cast<unsigned int>(kDeviceRate)) {
    channel.fifo.insert(channel.fifo.end(), pcm, pcm + frames * kDeviceChannels);
  } else {
    // Init runs only on a change of format: doing it for each delivery would start the conversion
    // anew every time.
    if (!channel.resampler.IsInit() || channel.resampler.Channels() != channels ||
        channel.resampler.InRate() != static_cast<int>(rate))
      channel.resampler.Init(channels, static_cast<int>(rate), kDeviceRate);
    std::vector<int16_t> converted;
    channel.resampler.Process(pcm, frames, converted);
    if (channels == 1) {
      for (int16_t v : converted) {
        channel.fifo.push_back(v);
        channel.fifo.push_back(v);
      }
    } else {
      channel.fifo.insert(channel.fifo.end(), converted.begin(), converted.end());
    }
  }
  // The oldest samples go: 20000 are cut by 800 to 19200. The limit is even, so left and right
  // stay in place.
  if (channel.fifo.size() > kFifoLimit)
    channel.fifo.erase(channel.fifo.begin(), channel.fifo.begin() + static_cast<long>(channel.fifo.size() - kFifoLimit));
}

void CVoiceDevice::PlayoutPass(const std::atomic<bool>& stop) {
  if (!m_backend->WaitPlayout(stop)) return;
  int32_t mix[kBlockSamples] = {};
  {
    std::lock_guard<std::mutex> guard(m_playLock);
    int32_t quieted[kBlockSamples] = {};  // the channels to denoise, summed
    bool anyQuieted = false;
    for (int id = 0; id < kWriteChannels; ++id) {
      Channel& channel = m_channels[id];
      if (!channel.started) continue;
      void* data = nullptr;
      unsigned int length = 0;
      unsigned char channels = 0;
      unsigned int rate = 0;
      // Runs with m_playLock held, so the sink must not call a method that locks it, such as
      // StopPlay, from inside OnNeedPlayData.
      if (m_pSink && m_pSink->OnNeedPlayData(id, data, length, channels, rate) == 0)
        Take(channel, data, length, channels, rate);
      if (channel.fifo.empty()) continue;
      int16_t block[kBlockSamples] = {};
      // A short FIFO gives what it has, and the rest of the block stays zero.
      size_t take = std::min(channel.fifo.size(), static_cast<size_t>(kBlockSamples));
      std::copy(channel.fifo.begin(), channel.fifo.begin() + static_cast<long>(take), block);
      channel.fifo.erase(channel.fifo.begin(), channel.fifo.begin() + static_cast<long>(take));
      int32_t* into = mix;
      if (channel.rxNs && m_rxDenoiser) {
        into = quieted;
        anyQuieted = true;
      }
      // Seventeen channels of full-scale samples sum to at most 557056 in size, far inside 32
      // bits.
      for (int i = 0; i < kBlockSamples; ++i) into[i] += block[i];
    }
    if (anyQuieted) {
      int16_t block[kBlockSamples];
      for (int i = 0; i < kBlockSamples; ++i) block[i] = Saturate(quieted[i]);
      // One denoiser serves the sum of its channels, not each of them. The lock is still held here
      // because KeepRxDenoiser may delete it.
      m_rxDenoiser->Process(block);
      for (int i = 0; i < kBlockSamples; ++i) mix[i] += block[i];
    }
  }
  int16_t out[kBlockSamples];
  for (int i = 0; i < kBlockSamples; ++i) out[i] = Saturate(mix[i]);
  if (m_playerMute.load())
    memset(out, 0, sizeof out);
  else
    ApplyGain(out, kBlockSamples, m_playerLevel.load() * 10);
  // The analysis and the output level both use the block after level and mute, so a muted player
  // reports level 0.
  m_processing.AnalyzeReverse(out);
  m_outputLevel.store(static_cast<unsigned int>(LevelOfPeak(PeakOf(out, kBlockSamples))));
  m_backend->WritePlayout(out);
  m_backend->PlayoutDone();
}

}  // namespace voe

IVoiceDevice* CreateAudioEngineDevice() { return new voe::CVoiceDevice(); }

void DestroyAudioEngineDevice(void* device) {
  // The pointer must be the IVoiceDevice* that CreateAudioEngineDevice returned: a void* has to be
  // turned back into the type it came from before the cast down to the class. Null is ignored.
  if (device) delete static_cast<voe::CVoiceDevice*>(static_cast<IVoiceDevice*>(device));
}
