/*
 * Gives the voice device its capture blocks and takes its playout blocks, from a generated tone or
 * silence, WAV files or a PulseAudio server. MakeBackend chooses the class. The clock-paced class
 * waits on one pacer per direction before it handles a block, and the file class inherits that
 * pacing and changes only the source and the destination. The PulseAudio class instead passes its
 * calls to two streams over one shared connection, which the first open sets up.
 */
#include "engine/outside/voe/audio_backend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/base/log_wrapper.h"
#include "engine/outside/voe/pulse_context.h"
#include "engine/outside/voe/voe_clock.h"
#include "engine/outside/voe/voe_types.h"
#include "engine/outside/voe/wav_file.h"

namespace voe {

namespace {

// The clock-paced backends: null, and file over it.
class CPacedBackend : public IVoeBackend {
 public:
  explicit CPacedBackend(const VoeSettings& settings)
      : m_settings(settings), m_capturePacer(settings.stepped, true), m_playoutPacer(settings.stepped, false) {}

  // The pacer's side is registered here, on the driving thread, so that a step made right
  // after a start already waits for the new side's block.
  bool OpenCapture(const std::string&) override {
    m_capturePacer.Begin();
    return true;
  }
  void CloseCapture() override { m_capturePacer.End(); }
  bool ReadCapture(int16_t* block, const std::atomic<bool>& stop) override {
    // A false return leaves the block unfilled. Filling only after the wait also keeps the tone or
    // file position from moving for a block that is not delivered.
    if (!m_capturePacer.Wait(stop)) return false;
    Fill(block);
    return true;
  }
  void CaptureDone() override { m_capturePacer.Done(); }
  void WakeCapture() override { m_capturePacer.Wake(); }

  bool OpenPlayout(const std::string&) override {
    m_playoutPacer.Begin();
    return true;
  }
  void ClosePlayout() override { m_playoutPacer.End(); }
  bool WaitPlayout(const std::atomic<bool>& stop) override { return m_playoutPacer.Wait(stop); }
  // The blocks are dropped, but WaitPlayout still holds the caller to the clock.
  void WritePlayout(const int16_t*) override {}
  void PlayoutDone() override { m_playoutPacer.Done(); }
  void WakePlayout() override { m_playoutPacer.Wake(); }

 protected:
  // Silence, or the settings' tone on both channels.
  virtual void Fill(int16_t* block) {
    if (m_settings.toneHz <= 0) {
      memset(block, 0, kBlockBytes);
      return;
    }
    // The phase advance per frame: 440 Hz at 48 kHz gives about 0.0576 radians. toneAmplitude is a
    // fraction of full scale, so 0.5 peaks at 16384; above 1 the peaks would no longer fit 16
    // bits.
    const double step = 2 * M_PI * m_settings.toneHz / kDeviceRate;
    for (int i = 0; i < kBlockFrames; ++i) {
      int16_t v = static_cast<int16_t>(std::lround(m_settings.toneAmplitude * 32767 * std::sin(m_phase)));
      block[2 * i] = block[2 * i + 1] = v;
      m_phase += step;
      // The phase carries over to the next block, as a block seldom holds whole periods: 440 Hz
      // makes 4.4 in 10 ms, and starting again from zero would click. Taking off 2 pi keeps the
      // number small and its precision constant.
      if (m_phase > 2 * M_PI) m_phase -= 2 * M_PI;
    }
  }

  VoeSettings m_settings;
  CBlockPacer m_capturePacer;
  CBlockPacer m_playoutPacer;
  double m_phase = 0;
};

class CFileBackend : public CPacedBackend {
 public:
  explicit CFileBackend(const VoeSettings& settings) : CPacedBackend(settings) {}
  ~CFileBackend() override { m_writer.Close(); }

  bool OpenCapture(const std::string& uniqueId) override {
    // Reset at each opening, so each one logs its start, while m_at stays where it was.
    m_firstFilled = false;
    // The converted audio is kept for the backend's life. A later opening does not read the file
    // again, but still has to register with the pacer through the base class.
    if (!m_capture.empty()) return CPacedBackend::OpenCapture(uniqueId);
    WavAudio wav;
    std::string reason;
    if (m_settings.captureFile.empty() || !ReadWavFile(m_settings.captureFile, wav, &reason)) {
      LOG_ERROR("voe: the capture file cannot be read: " << m_settings.captureFile << " (" << reason << ")");
      return false;
    }
    // The whole file is converted here, on the driving thread, so that Fill only copies memory. A
    // minute takes about 11.5 MB.
    m_capture = ConvertAudio(std::move(wav.samples), wav.rate, wav.channels, kDeviceRate, kDeviceChannels);
    m_at = 0;
    // Fill relies on this check: with an empty buffer its loop would copy nothing and never end.
    if (m_capture.empty()) {
      LOG_ERROR("voe: the capture file holds no audio: " << m_settings.captureFile);
      return false;
    }
    return CPacedBackend::OpenCapture(uniqueId);
  }

  bool OpenPlayout(const std::string& uniqueId) override {
    // A writer that is already open is kept, so playout after a close and a new open goes on in
    // the same file. With no file name set, the side opens all the same.
    if (!m_settings.playoutFile.empty() && !m_writer.IsOpen() &&
        !m_writer.Open(m_settings.playoutFile, kDeviceRate, kDeviceChannels)) {
      LOG_ERROR("voe: the playout file cannot be written: " << m_settings.playoutFile);
      return false;
    }
    return CPacedBackend::OpenPlayout(uniqueId);
  }
  void WritePlayout(const int16_t* block) override {
    if (!m_firstWritten && m_writer.IsOpen()) {
      // The time of day of the file's first sample, in the log's clock: the file's sound can
      // then be set against what else the log and the tests' logs time.
      m_firstWritten = true;
      LOG_INFO("voe: the playout file's first sample at " << NowUs() << " us");
    }
    m_writer.Write(block, kBlockSamples);
  }

 protected:
  void Fill(int16_t* block) override {
    if (!m_firstFilled) {
      // As for the playout file: the capture file's sound can then be timed against a listener's
      // (it goes on where the last opening stopped).
      m_firstFilled = true;
      LOG_INFO("voe: the capture file plays from frame " << m_at / kDeviceChannels << " at " << NowUs() << " us");
    }
    // In runs up to the loop's end, the file's start after it.
    for (size_t done = 0; done < static_cast<size_t>(kBlockSamples);) {
      // With a 700-sample file and a 960-sample block, the first run copies 700 and the second
      // 260, leaving m_at at 260.
      const size_t n = std::min(static_cast<size_t>(kBlockSamples) - done, m_capture.size() - m_at);
      memcpy(block + done, m_capture.data() + m_at, n * sizeof(int16_t));
      done += n;
      m_at += n;
      // Wrapping at once keeps m_at below the size, so the next run copies at least one sample.
      if (m_at == m_capture.size()) m_at = 0;
    }
  }

 private:
  std::vector<int16_t> m_capture;
  // Counts samples, not frames.
  size_t m_at = 0;
  CWavWriter m_writer;
  bool m_firstWritten = false;  // playout thread
  bool m_firstFilled = false;   // capture thread

  static long long NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
};

class CPulseBackend : public IVoeBackend {
 public:
  explicit CPulseBackend(const VoeSettings& settings)
      : m_settings(settings), m_capture(m_connection), m_playout(m_connection) {}
  ~CPulseBackend() override {
    m_capture.Close();
    m_playout.Close();
  }

  bool OpenCapture(const std::string& uniqueId) override { return Connected() && m_capture.Open(uniqueId); }
  void CloseCapture() override { m_capture.Close(); }
  bool ReadCapture(int16_t* block, const std::atomic<bool>& stop) override { return m_capture.Read(block, stop); }
  void WakeCapture() override { m_capture.Wake(); }

  bool OpenPlayout(const std::string& uniqueId) override { return Connected() && m_playout.Open(uniqueId); }
  void ClosePlayout() override { m_playout.Close(); }
  bool WaitPlayout(const std::atomic<bool>& stop) override { return m_playout.WaitRoom(stop); }
  void WritePlayout(const int16_t* block) override { m_playout.Write(block); }
  void WakePlayout() override { m_playout.Wake(); }

 private:
  bool Connected() {
    if (m_connection.IsReady()) return true;
    // The connection is tried once in the backend's life. After a failure, later opens return
    // false at once instead of waiting again, and the error is logged a single time.
    if (m_tried) return false;
    m_tried = true;
    bool ok = m_connection.Connect(m_settings.pulseServer, m_settings.appName, 3000);
    if (!ok) LOG_ERROR("voe: no PulseAudio server answers");
    return ok;
  }

  VoeSettings m_settings;
  // Declared before the two streams that are built on it, and so destroyed after them.
  CPulseConnection m_connection;
  bool m_tried = false;
  CPulseCapture m_capture;
  CPulsePlayout m_playout;
};

}  // namespace

std::unique_ptr<IVoeBackend> MakeBackend(Backend backend, const VoeSettings& settings) {
  switch (backend) {
    case Backend::kPulse:
      return std::make_unique<CPulseBackend>(settings);
    case Backend::kFile:
      return std::make_unique<CFileBackend>(settings);
    default:
      return std::make_unique<CPacedBackend>(settings);
  }
}

}  // namespace voe
