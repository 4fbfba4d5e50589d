// The PulseAudio backend against a pulseaudio server the test starts itself (its own
// configuration and runtime folder, a unix socket, null sinks, no hardware): the device list
// without monitors, a tone we play into a sink and capture back through a source over its
// monitor, a tone paplay plays behind the source we capture, and sinks loaded and unloaded
// while we run. (parec on a null sink's monitor gets its data in chunks of up to two seconds,
// so the sink's output is read back through our own capture.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/outside/voe/pulse_context.h"
#include "engine/outside/voe/tests/pulse_server.h"
#include "engine/outside/voe/tests/voe_test_support.h"
#include "engine/outside/voe/voice_device.h"
#include "engine/outside/voe/voice_device_impl.h"
#include "engine/outside/voe/voice_engine.h"
#include "engine/outside/voe/voe_types.h"
#include "tests/support/audio_signal.h"
#include "tests/support/loopback_peer.h"
#include "tools/media_interop/run_program.h"
#include "tests/support/spin_until.h"

namespace {

using corvane_test::Channel;
using corvane_test::Db;
using corvane_test::Rms;

// Plays a tone on channel 0; keeps what is captured.
struct ToneSink : voe_test::CapturingSink {
  std::vector<int16_t> tone = corvane_test::Tone(1000, 48000, 480 * 100, 0.25, 2);  // 1 s, looped
  size_t at = 0;
  int OnNeedPlayData(int, void*& data, unsigned int& length, unsigned char& channels, unsigned int& rate) override {
    data = tone.data() + at;
    at = (at + 960) % tone.size();
    length = 1920;
    channels = 2;
    rate = 48000;
    return 0;
  }
};

struct Changes : IVoiceDeviceChangeSink {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> seen;
  void OnVoiceDeviceChanged(bool capture, const char*, const char* uniqueId, bool removed, int) override {
    std::lock_guard<std::mutex> guard(mutex);
    seen.push_back(std::string(removed ? "removed " : "added ") + (capture ? "mic " : "speaker ") + uniqueId);
    changed.notify_all();
  }
  bool WaitFor(const std::string& notice) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), [&] {
      for (const std::string& s : seen)
        if (s == notice) return true;
      return false;
    });
  }
};

class PulsePeer : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(server.Start(dir, {"module-null-sink sink_name=room rate=48000 channels=2",
                                               "module-null-sink sink_name=far rate=48000 channels=2",
                                               "module-remap-source source_name=headset master=far.monitor",
                                               "module-remap-source source_name=roomcap master=room.monitor"}));
  }
  media_interop::ProgramResult Pactl(std::vector<std::string> args, const std::string& program = "pactl") {
    return server.Pactl(std::move(args), program);
  }
  // The index of uniqueId in the device list, or -1.
  static int IndexOf(IVoiceDeviceMgr* mgr, bool capture, const std::string& uniqueId) {
    const int count = capture ? mgr->GetNumOfRecordingDevices() : mgr->GetNumOfPlayoutDevices();
    for (int i = 0; i < count; ++i) {
      char name[300] = {}, id[300] = {};
      int rc = capture ? mgr->GetRecordingDeviceName(i, 0, name, id) : mgr->GetPlayoutDeviceName(i, name, id);
      if (rc == 0 && uniqueId == id) return i;
    }
    return -1;
  }

  voe_test::ScratchDir dir;
  voe_test::PulseServer server;
};

// Waits (spinUntil) until the device has captured `samples`; gives what it has.
std::vector<int16_t> WaitForCapture(ToneSink& sink, size_t samples) {
  corvane_test::spinUntil(
      corvane_test::kSpinDeadline,
      [&] {
        std::lock_guard<std::mutex> guard(sink.mutex);
        return sink.captured.size() >= samples;
      },
      [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
  std::lock_guard<std::mutex> guard(sink.mutex);
  return sink.captured;
}

// The loudest stretch of 16384 samples of the left channel holds the tone at 0.25 of full scale.
void ExpectTone(const std::vector<int16_t>& pcm, double hz) {
  std::vector<double> left = Channel(pcm, 2, 0);
  ASSERT_GT(left.size(), 16384u) << hz;
  size_t best = 0;
  double bestRms = 0;
  for (size_t from = 0; from + 16384 <= left.size(); from += 2400) {
    double r = Rms(std::vector<double>(left.begin() + static_cast<long>(from), left.begin() + static_cast<long>(from + 16384)));
    if (r > bestRms) {
      bestRms = r;
      best = from;
    }
  }
  std::vector<double> stretch(left.begin() + static_cast<long>(best), left.begin() + static_cast<long>(best + 16384));
  EXPECT_NEAR(hz, corvane_test::PeakHz(stretch, 16384, 48000), 48000.0 / 16384);
  EXPECT_NEAR(0, Db(bestRms / (0.25 * 32767 / std::sqrt(2.0))), 1.0) << hz;
}

TEST_F(PulsePeer, PlaysIntoASinkCapturesFromASourceAndHearsDevicesComeAndGo) {
  IVoiceDeviceMgr* mgr = CreateVOEVoiceDeviceMgr();
  ASSERT_NE(nullptr, mgr);
  EXPECT_EQ(2, mgr->GetNumOfPlayoutDevices());
  EXPECT_EQ(2, mgr->GetNumOfRecordingDevices()) << "monitors are hidden";
  const int room = IndexOf(mgr, false, "room"), headset = IndexOf(mgr, true, "headset");
  ASSERT_GE(room, 0);
  ASSERT_GE(headset, 0);

  ToneSink sink;
  IVoiceDevice* device = CreateAudioEngineDevice();
  device->m_pSink = &sink;
  EXPECT_EQ(voe::Backend::kPulse, static_cast<voe::CVoiceDevice*>(device)->GetBackend());
  char roomId[] = "room", headsetId[] = "headset", roomCapId[] = "roomcap";
  ASSERT_EQ(0, device->SetCurrSpeaker(room, roomId));
  // What we play, captured back through a source over the sink's monitor.
  ASSERT_EQ(0, device->SetCurrMicphone(IndexOf(mgr, true, "roomcap"), roomCapId));
  int id = -1, reader = -1;
  ASSERT_EQ(0, device->CreateWriteChann(id));
  ASSERT_EQ(0, device->CreateReaderChann(reader));
  ASSERT_EQ(0, device->StartPlay(id));
  ASSERT_EQ(0, device->StartReader(reader));

  std::vector<int16_t> played = WaitForCapture(sink, 48000 * 2 * 2);
  device->StopReader(reader);
  // paplay plays a 500 Hz tone into the sink behind the source we capture.
  ASSERT_EQ(0, device->SetCurrMicphone(headset, headsetId));
  {
    std::lock_guard<std::mutex> guard(sink.mutex);
    sink.captured.clear();
  }
  ASSERT_EQ(0, device->StartReader(reader));
  const std::string far = dir.File("far.wav");
  voe_test::WriteWav(far, corvane_test::Tone(500, 48000, 48000, 0.25, 2), 48000, 2);
  media_interop::ProgramResult paplay = Pactl({"-d", "far", far}, "paplay");
  EXPECT_EQ(0, paplay.status) << paplay.err;
  std::vector<int16_t> heard = WaitForCapture(sink, 48000 * 2 * 2);

  Changes changes;
  ASSERT_EQ(0, VOEAddDeviceChangeSink(mgr, &changes));
  media_interop::ProgramResult loaded = Pactl({"load-module", "module-null-sink", "sink_name=extra"});
  ASSERT_EQ(0, loaded.status) << loaded.err;
  EXPECT_TRUE(changes.WaitFor("added speaker extra"));
  EXPECT_EQ(3, mgr->GetNumOfPlayoutDevices());
  EXPECT_EQ(0, Pactl({"unload-module", loaded.out.substr(0, loaded.out.find('\n'))}).status);
  EXPECT_TRUE(changes.WaitFor("removed speaker extra"));
  EXPECT_EQ(0, VOERemoveDeviceChangeSink(mgr, &changes));

  device->StopReader(reader);
  device->StopPlay(id);
  DestroyAudioEngineDevice(device);
  DestroyVOEVoiceDeviceMgr(mgr);

  ExpectTone(played, 1000);
  ExpectTone(heard, 500);
}

// The microseconds of sound the server holds for the one playback stream ("Buffer Latency"),
// or -1 without one.
long BufferUs(voe_test::PulseServer& server) {
  const std::string out = server.Pactl({"list", "sink-inputs"}).out;
  const size_t at = out.find("Buffer Latency: ");
  return at == std::string::npos ? -1 : std::stol(out.substr(at + 16));
}

// The speaker's stream holds the blocks the device made for it and nothing ahead of them (no
// filler of the client's own that every later block waits behind). The sink is suspended by
// the user at first, so nothing is played and what the server holds is exactly what it was
// given.
TEST_F(PulsePeer, ThePlaybackStreamHoldsOnlyTheBlocksMadeForIt) {
  ASSERT_EQ(0, Pactl({"suspend-sink", "room", "1"}).status);
  voe::CPulseConnection connection;
  ASSERT_TRUE(connection.Connect(server.Address(), "test", 10000));
  voe::CPulsePlayout playout(connection);
  ASSERT_TRUE(playout.Open("room"));
  // A stream that never asked would hold WaitRoom: the deadline stops it.
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (!finished.wait_for(lock, corvane_test::kSpinDeadline, [&] { return done; })) {
      stop = true;
      playout.Wake();
    }
  });
  const std::vector<int16_t> block(voe::kBlockSamples, 1000);
  const auto holds = [&](long us) {
    return corvane_test::spinUntil(corvane_test::kSpinDeadline, [&] { return BufferUs(server) == us; },
                                   [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
  };
  // The stream's first request is its whole target, two blocks; each is in the server as made.
  ASSERT_TRUE(playout.WaitRoom(stop));
  playout.Write(block.data());
  EXPECT_TRUE(holds(10000)) << BufferUs(server);
  ASSERT_TRUE(playout.WaitRoom(stop));
  playout.Write(block.data());
  EXPECT_TRUE(holds(20000)) << BufferUs(server);
  // Played out and run dry, the stream starts again on one block: the device makes whole
  // blocks, so a start level of the server's whole target might never be met.
  ASSERT_EQ(0, Pactl({"suspend-sink", "room", "0"}).status);
  EXPECT_TRUE(holds(0)) << BufferUs(server);
  ASSERT_TRUE(playout.WaitRoom(stop));
  playout.Write(block.data());
  EXPECT_TRUE(holds(0)) << BufferUs(server);
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  finished.notify_all();
  watchdog.join();
  playout.Close();
}

}  // namespace
