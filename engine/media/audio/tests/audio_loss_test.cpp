// Two audio engines on the AAC path over UDP loopback through the lossy relay: the sender's
// packets lose 2 % or 10 % and are reordered on the way; the receiver plays them into a file.
// Single losses are concealed by the repeated frame, longer ones keep the stream's length with
// silence, and the receive side logs its loss count for every 100 sequence numbers, exactly as
// the losses fell. Both engines run on the stepped file clock; the relay is waited for after
// every 100 ms of audio, so each run is the same.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/media/audio/uc_audio_engine.h"
#include "tests/support/quiet_audio_engine_sink.h"
#include "engine/media/audio/us_av_device_snd_aac.h"
#include "engine/outside/voe/tests/voe_test_support.h"
#include "engine/thread/thread_manager.h"
#include "engine/media/kernel/av_device_enum.h"
#include "tests/support/audio_signal.h"
#include "tests/support/log_capture.h"
#include "tools/lossy_relay/lossy_relay.h"
#include "tests/support/spin_until.h"

namespace {

using Bytes = std::vector<uint8_t>;
using corvane_test::LossyRelay;

int LoopbackSocket(uint16_t* port) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  int size = 4 << 20;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  sockaddr_in a = LossyRelay::Loopback(0);
  EXPECT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a));
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  *port = ntohs(a.sin_port);
  return fd;
}

// The sender's sink: every packet the engine hands the meeting goes to the relay.
struct SendingSink : corvane_test::QuietAudioEngineSink {
  int fd = -1;
  sockaddr_in to{};
  std::atomic<int> sent{0};
  int OnMicData(CDataPackage& packet) override {
    std::string flat = packet.FlattenPackage();
    sendto(fd, flat.data(), flat.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ++sent;
    return 0;
  }
};

// The receive side's loss windows as the jitter buffer counts them, from the sequence numbers
// it plays in order: a window opens at a played number (its own gap counted), closes once it
// spans 100 numbers, and the next played number opens the next.
std::vector<int> LossWindows(const std::vector<int>& played) {
  std::vector<int> windows;
  bool restart = true;
  int first = 0, total = 0, last = -1;
  for (int seq : played) {
    const int lost = last < 0 ? 0 : seq - last - 1;
    if (restart) {
      first = seq;
      total = 0;
      restart = false;
    }
    total += lost;
    if (seq + 1 - first >= 100) {
      windows.push_back(total);
      restart = true;
    }
    last = seq;
  }
  return windows;
}

CUcAudioEngine* g_initialising = nullptr;  // whose device lists the enumerators fill
std::map<IAvDeviceEnum*, CUcAudioEngine*> g_enumOwners;

class AudioLossTest : public testing::TestWithParam<double> {
 protected:
  void SetUp() override {
    ASSERT_NE(nullptr, CThreadManager::Instance());
    // The enumerators the device lists ask for, as the multimedia manager binds them.
    IAvDeviceEnum::Makers enums;
    enums.create = [](unsigned char kind, IDeviceNotify* notify) -> IAvDeviceEnum* {
      IAvDeviceEnum* made = g_initialising->CreateAudioEnum(kind, notify);
      g_enumOwners[made] = g_initialising;
      return made;
    };
    enums.destroy = [](IAvDeviceEnum* e, unsigned char) {
      g_enumOwners[e]->DeleteAudioEnum(e);
      g_enumOwners.erase(e);
    };
    IAvDeviceEnum::SetMakers(enums);
  }
  void TearDown() override { IAvDeviceEnum::SetMakers({}); }
  voe_test::ScratchDir dir;
};

TEST_P(AudioLossTest, LossesAreConcealedAndCountedPerHundredSequenceNumbers) {
  const double loss = GetParam();
  const int seconds = 14;
  const double amplitude = 0.3;
  // Sweeps from 300 Hz to 3 kHz, one every 3 s: within a period nothing repeats, so the delay
  // (below 2.4 s) can be measured at any time.
  std::vector<int16_t> input(static_cast<size_t>(48000) * seconds * 2);
  for (size_t i = 0; i < input.size() / 2; ++i) {
    const double t = static_cast<double>(i % 144000) / 48000;
    const double phase = 2 * corvane_test::kPi * (300 * t + (3000.0 - 300) / 3 * t * t / 2);
    input[2 * i] = input[2 * i + 1] = static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(phase)));
  }
  voe_test::WriteWav(dir.File("in.wav"), input, 48000, 2);

  uint16_t serverPort = 0, clientPort = 0;
  const int serverFd = LoopbackSocket(&serverPort);
  const int clientFd = LoopbackSocket(&clientPort);
  LossyRelay relay;
  corvane_test::RelayConfig config;
  config.upstream = LossyRelay::Loopback(serverPort);
  config.seed = 41;
  config.to_server.delay_ms = 1;
  config.to_server.jitter_ms = 1;
  config.to_server.reorder = 0.05;
  config.to_server.reorder_extra_ms = 15;
  // Losses by a generator of the test's own, so the lost sequence numbers are known.
  std::mutex lostMutex;
  std::set<int> lost;
  corvane_test::RelayRandom random(7);
  relay.SetFilter([&](corvane_test::RelayDirection, uint64_t, const uint8_t* data, size_t len) {
    if (len < 4 || !random.Chance(loss)) return false;
    std::lock_guard<std::mutex> guard(lostMutex);
    lost.insert(data[2] << 8 | data[3]);
    return true;
  });
  ASSERT_EQ(0, relay.Start(config));

  corvane_test::LogCapture log;
  SendingSink senderSink, receiverSink;
  senderSink.fd = clientFd;
  senderSink.to = LossyRelay::Loopback(relay.Port());
  // The sender captures the tone; the receiver plays into the output file.
  voe_test::UseSteppedBackend(dir.File("in.wav"), dir.File("unused.wav"));
  auto* sender = g_initialising = new CUcAudioEngine(nullptr, nullptr);
  ASSERT_EQ(0, sender->Init(&senderSink, AUDIO_CODEC_PARAM_HEAAC44));
  ASSERT_EQ(0, sender->SetSrcId(0x11));
  voe_test::UseSteppedBackend(dir.File("in.wav"), dir.File("out.wav"));
  auto* receiver = g_initialising = new CUcAudioEngine(nullptr, nullptr);
  ASSERT_EQ(0, receiver->Init(&receiverSink, AUDIO_CODEC_PARAM_HEAAC44));
  ASSERT_EQ(0, receiver->SetSrcId(0x22));
  ASSERT_EQ(0, sender->StartMic());

  int delivered = 0;
  const int batches = seconds * 10;
  for (int batch = 0; batch < batches; ++batch) {
    for (int step = 0; step < 10; ++step) {
      ASSERT_TRUE(voe_test::Step(1));
      sender->AacPath()->FlushEncoder();
    }
    // Every datagram sent so far has left the relay, or was dropped there.
    const int sent = senderSink.sent.load();
    EXPECT_TRUE(corvane_test::spinUntil([&] {
      corvane_test::RelayStats stats = relay.Stats();
      const auto& up = stats.ToServer();
      return up.received == static_cast<uint64_t>(sent) && up.forwarded + up.dropped + up.overflow == up.received;
    }));
    const auto forwarded = static_cast<int>(relay.Stats().ToServer().forwarded);
    for (; delivered < forwarded; ++delivered) {
      pollfd p{serverFd, POLLIN, 0};
      ASSERT_EQ(1, poll(&p, 1, 5000));
      uint8_t buffer[2048];
      const ssize_t n = recv(serverFd, buffer, sizeof buffer, 0);
      ASSERT_GT(n, 0);
      CDataPackage package(static_cast<DWORD>(n), reinterpret_cast<const char*>(buffer), CDataPackage::DONT_DELETE,
                           static_cast<DWORD>(n));
      EXPECT_EQ(0, receiver->ReceivedData(0, package));
    }
    // The receiver starts 400 ms in, with about 300 ms of audio queued: a lost packet is only
    // seen as lost when the next batch brings the one after it.
    if (batch == 3) {
      ASSERT_EQ(0, receiver->StartSpeaker());
    }
  }
  const int sent = senderSink.sent.load();
  delete sender;
  delete receiver;
  relay.Stop();
  close(serverFd);
  close(clientFd);

  EXPECT_EQ(0u, relay.Stats().ToServer().overflow);
  EXPECT_GT(relay.Stats().ToServer().reordered, 0u);
  ASSERT_GT(sent, 290);
  std::vector<int> played;
  for (int seq = 0; seq < sent; ++seq)
    if (!lost.count(seq)) played.push_back(seq);
  EXPECT_GE(static_cast<double>(lost.size()), sent * loss / 2);

  // The loss count of every window of 100 sequence numbers, as logged.
  std::vector<int> logged;
  for (const std::string& line : log.Matching("CUdpJitterBuffer::RecvSeq # recv")) {
    const size_t at = line.rfind(" lost ");
    if (at != std::string::npos) logged.push_back(atoi(line.c_str() + at + 6));
  }
  std::vector<int> expected = LossWindows(played);
  // The last packets may still have been queued when the receiver stopped.
  if (logged.size() + 1 == expected.size()) expected.pop_back();
  EXPECT_EQ(expected, logged);
  EXPECT_GE(logged.size(), 2u);

  // Played: the sweep throughout, at one delay from start to end, since every gap is filled
  // with as many frames as were lost: the last in-sequence frame once, then silence. Only the
  // silence of runs of two or more lost frames (46 ms each) leaves silent 10 ms blocks.
  int allowed = 0;
  for (auto it = lost.begin(); it != lost.end();) {
    int run = 1;
    for (auto next = std::next(it); next != lost.end() && *next == *it + run; ++next) ++run;
    allowed += 6 * (run - 1);
    it = std::next(it, run);
  }
  voe::WavAudio out = voe_test::ReadWav(dir.File("out.wav"));
  const std::vector<double> in = corvane_test::Channel(input, 2, 0);
  const std::vector<double> left = corvane_test::Channel(out.samples, 2, 0);
  ASSERT_GE(left.size(), 48000u * 10 + 129600);
  std::vector<int> lags;
  for (int at : {1, 4, 7, 10}) {
    const auto x0 = in.begin() + 48000 * at;
    const auto y0 = left.begin() + 48000 * at;
    const int lag = corvane_test::DelayOf(std::vector<double>(x0, x0 + 14400), std::vector<double>(y0, y0 + 129600), 115200);
    lags.push_back(lag);
    EXPECT_NEAR(lags.front(), lag, 2) << "at " << at << " s";
  }
  RecordProperty("delay_ms", std::to_string(lags.front() / 48.0));
  int silent = 0, blocks = 0;
  std::vector<double> levels;
  // From 0.6 s (past the start) to where the sender's last frames left off.
  for (size_t from = 28800; from + 480 <= left.size() && from < 48000u * (seconds - 1); from += 480, ++blocks) {
    const std::vector<double> block(left.begin() + static_cast<std::ptrdiff_t>(from),
                                    left.begin() + static_cast<std::ptrdiff_t>(from + 480));
    levels.push_back(corvane_test::Rms(block));
  }
  // Silent against the played level: the receive side's noise suppression lowers it.
  std::vector<double> sorted = levels;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  EXPECT_GT(median, 0.05 * amplitude * 32767 / std::sqrt(2.0));
  for (double level : levels) silent += level < 0.1 * median ? 1 : 0;
  EXPECT_GT(blocks, 1000);
  EXPECT_LE(silent, allowed) << lost.size() << " lost of " << sent;
  RecordProperty("lost", static_cast<int>(lost.size()));
  RecordProperty("silent_blocks", silent);
}

INSTANTIATE_TEST_SUITE_P(TwoAndTenPercent, AudioLossTest, testing::Values(0.02, 0.10));

}  // namespace
