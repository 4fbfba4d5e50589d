// Audio through whole engines in a meeting: two corvane_engine_client processes on the meeting
// server program, on loopback, with the file devices.
// - Mouth to ear, A to B, both speaking (so neither is buffered): A captures a second of silence,
//   a chirp and silence; B's played file is searched for the chirp by cross-correlation. The
//   delay is B's time of the chirp's first played sample less A's time of its first captured
//   one, both on CLOCK_MONOTONIC: each device starts at its open report (the client's "audio
//   stamps"), and runs at the file's pace from then on. Set beside audio_engine_bench's
//   BM_Latency_Ours (the engine alone) and beside G.114's 150 ms.
// - The same on PulseAudio null sinks: each member on a pulseaudio server of its own (-n, our
//   configuration only), its microphone a source remapped from the monitor of a "mouth" sink, its
//   speaker an "ear" sink. The bench plays the chirp into A's mouth and records A's mouth monitor
//   and B's ear monitor; each recording's samples are placed on CLOCK_MONOTONIC by the server's
//   sample clock from the median of its blocks' read times. The delay is B's time of the chirp
//   less A's. Beside G.114 and
//   the file devices' figure of the same run (counter file_device_ms).
// - First audio after join: A speaks already; B joins and opens its speaker at once; from B's
//   audio join confirm, and from its room join result (as the driver read the line), to the first
//   played sample of A's speech. Goals 1 s and 2 s.
// Arguments 0 and 1: the Speex path (codec 97) and the engine's own AAC path (codec 106).
#include <benchmark/benchmark.h>

#include <pulse/simple.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/audio_signal.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/played_wav.h"
#include "tools/media_interop/run_program.h"
#include "tools/meeting_client/client_group.h"
#include "tools/meeting_client/client_process.h"

namespace {

using corvane_test::ClientGroup;
using corvane_test::ClientProcess;

constexpr int kRate = 48000;
constexpr double kG114Seconds = 0.150;

struct Files {
  std::string dir;
  bool ok = false;
  std::vector<double> chirp;
  std::string File(const std::string& name) const { return dir + "/" + name; }
};

bool Run(const std::vector<std::string>& argv) {
  return media_interop::RunProgram(argv).status == 0;
}

std::vector<double> Mono(const std::string& path) {
  media_interop::ProgramResult r = media_interop::RunProgram({"sox", path, "-t", "raw", "-e", "signed", "-b", "16",
                                                              "-c", "1", "-"});
  std::vector<double> out;
  for (size_t at = 0; at + 2 <= r.out.size(); at += 2)
    out.push_back(static_cast<int16_t>(static_cast<uint8_t>(r.out[at]) | static_cast<uint8_t>(r.out[at + 1]) << 8));
  return out;
}

const Files& TheFiles() {
  static Files f = [] {
    Files m;
    char dir[] = "/tmp/corvane_audio_meeting_bench_XXXXXX";
    if (!mkdtemp(dir)) return m;
    m.dir = dir;
    const std::vector<std::string> fmt = {"-r", "48000", "-c", "2", "-b", "16"};
    auto make = [&](const std::string& name, std::vector<std::string> effect) {
      std::vector<std::string> argv = {"sox", "-n"};
      argv.insert(argv.end(), fmt.begin(), fmt.end());
      argv.push_back(m.File(name));
      argv.insert(argv.end(), effect.begin(), effect.end());
      return Run(argv);
    };
    m.ok = make("silence1.wav", {"trim", "0", "1"}) && make("silence9.wav", {"trim", "0", "9"}) &&
           make("chirp.wav", {"synth", "0.5", "sine", "400-3000", "vol", "0.5"}) &&
           make("tone.wav", {"synth", "2", "sine", "700", "vol", "0.4"}) &&
           Run({"sox", m.File("silence1.wav"), m.File("chirp.wav"), m.File("silence9.wav"), m.File("mouth.wav")});
    if (m.ok) m.chirp = Mono(m.File("chirp.wav"));
    return m;
  }();
  // The scratch folder (played files, the PulseAudio servers' folders) goes with the program.
  struct RemoveAtExit {
    std::string dir;
    ~RemoveAtExit() {
      std::error_code ignored;
      if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }
  };
  static const RemoveAtExit cleanup{f.dir};
  return f;
}

long long NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A meeting on the server program; members on the file devices.
class Meeting {
 public:
  explicit Meeting(int codec) {
    signal(SIGPIPE, SIG_IGN);
    const Files& f = TheFiles();
    m_conf = f.File("conf.xml");
    std::ofstream(f.File("script.txt")) << "sessions 1\n";
    std::ofstream(m_conf) << "<conf><audio enable=\"true\" codec=\"" << codec << "\"/></conf>";
    clients.Watch(server);
    if (!server.Start(MEETING_SERVER_PATH, {"--script", f.File("script.txt"), "--meeting", "8830021"}, true)) return;
    if (!clients.Until([&] { return !server.Last("listening ").empty(); }, 30000)) return;
    m_address = server.Last("listening ").substr(10);
  }
  ~Meeting() {
    clients.Clear();
    server.Kill(SIGTERM);
    server.Wait(10000);
  }
  bool Up() const { return !m_address.empty(); }

  // On the file devices, or (pulseServer given) on that PulseAudio server's default devices.
  ClientProcess* Join(long long user, const std::string& name, const std::string& capture,
                      const std::string& pulseServer = "") {
    const Files& f = TheFiles();
    setenv("CORVANE_AUDIO_BACKEND", pulseServer.empty() ? "file" : "pulse", 1);
    if (pulseServer.empty()) {
      setenv("CORVANE_AUDIO_CAPTURE", f.File(capture).c_str(), 1);
      setenv("CORVANE_AUDIO_PLAYOUT", f.File(name + ".wav").c_str(), 1);
    } else {
      setenv("PULSE_SERVER", pulseServer.c_str(), 1);
    }
    ClientProcess& c = clients.Add();
    const bool started = c.Start(ENGINE_CLIENT_PATH, {"--conf", m_conf}, true);
    unsetenv("CORVANE_AUDIO_BACKEND");
    unsetenv("CORVANE_AUDIO_CAPTURE");
    unsetenv("CORVANE_AUDIO_PLAYOUT");
    unsetenv("PULSE_SERVER");
    if (!started) return nullptr;
    if (Do(c, "join " + m_address + " 8830021 " + std::to_string(user) + " " + name + " 8") != "1") return nullptr;
    const std::string joined = "room join 0 " + std::to_string(user) + " 0";
    if (!clients.Until([&] { return c.Has(joined); }, 60000)) return nullptr;
    joinResultUs = NowUs();
    return &c;
  }
  std::string Do(ClientProcess& c, const std::string& command) { return clients.Do(c, command, 60000); }
  bool Until(const std::function<bool()>& pred, int ms = 60000) { return clients.Until(pred, ms); }
  // The client's stamps: join, microphone opened, speaker opened (µs, CLOCK_MONOTONIC).
  std::vector<long long> Stamps(ClientProcess& c) {
    std::istringstream in(Do(c, "audio stamps"));
    std::vector<long long> s(3, 0);
    in >> s[0] >> s[1] >> s[2];
    return s;
  }
  void Quit(ClientProcess& c) {
    if (c.Send("quit")) c.Wait(30000);
  }

  ClientProcess server;
  ClientGroup clients{ClientGroup::Sleep(2)};
  long long joinResultUs = 0;

 private:
  std::string m_conf, m_address;
};

int Codec(const benchmark::State& state) {
  return state.range(0) == 0 ? 97 : 106;
}

// Seconds from A's chirp captured to B's chirp played; negative when it failed.
double MouthToEar(int codec, double* score) {
  const Files& f = TheFiles();
  Meeting m(codec);
  if (!f.ok || !m.Up()) return -1;
  ClientProcess* a = m.Join(5000000001, "a", "mouth.wav");
  ClientProcess* b = m.Join(5000000002, "b", "silence9.wav");
  if (!a || !b) return -1;
  if (!m.Until([&] { return a->Has("audio join 1") && b->Has("audio join 1"); })) return -1;
  if (m.Do(*b, "speaker open") != "1" || m.Do(*b, "mic open") != "1" || m.Do(*a, "mic open") != "1") return -1;
  if (!m.Until([&] { return a->Has("audio mic opened") && b->Has("audio speaker opened"); })) return -1;
  const std::vector<long long> sa = m.Stamps(*a), sb = m.Stamps(*b);
  // The chirp is captured a second after the open; four seconds cover its way.
  const std::string heard = "audio level";
  if (!m.Until([&] { return b->CountWith(heard) > 0; }, 30000)) return -1;
  std::this_thread::sleep_for(std::chrono::seconds(3));
  m.Quit(*b);
  const std::vector<double> played = corvane_test::PlayedChannel0(f.File("b.wav"));
  if (played.size() <= f.chirp.size()) return -1;
  const int at = corvane_test::DelayOf(f.chirp, played, static_cast<int>(played.size() - f.chirp.size()), score);
  const double playedAt = sb[2] / 1e6 + static_cast<double>(at) / kRate;
  const double capturedAt = sa[1] / 1e6 + 1.0;
  return playedAt - capturedAt;
}

struct Figure {
  double seconds = -1, score = 0;
};

// The file devices' figure, once per codec and run.
const Figure& FileMouthToEar(int codec) {
  static std::map<int, Figure> figures;
  auto it = figures.find(codec);
  if (it != figures.end()) return it->second;
  Figure f;
  f.seconds = MouthToEar(codec, &f.score);
  return figures.emplace(codec, f).first->second;
}

void BM_MouthToEar_Ours(benchmark::State& state) {
  const Figure& f = FileMouthToEar(Codec(state));
  if (f.seconds < 0) state.SkipWithError("the meeting did not carry the chirp");
  for (auto _ : state) state.SetIterationTime(f.seconds > 0 ? f.seconds : 0);
  state.counters["correlation"] = f.score;
}

// A pulseaudio server of the bench's own in a folder: an "ear" sink (the default), a "mouth"
// sink and a "mic" source remapped from its monitor (the default source).
class PulseServer {
 public:
  explicit PulseServer(const std::string& dir) : m_dir(dir) {
    mkdir(dir.c_str(), 0700);
    std::ofstream(dir + "/default.pa") << "load-module module-native-protocol-unix socket=" << dir
                                       << "/native auth-anonymous=1\n"
                                          "load-module module-null-sink sink_name=ear rate=48000 channels=2\n"
                                          "load-module module-null-sink sink_name=mouth rate=48000 channels=2\n"
                                          "load-module module-remap-source source_name=mic master=mouth.monitor\n"
                                          "set-default-sink ear\nset-default-source mic\n";
    if (!m_server.StartProgram({"env", "HOME=" + dir, "XDG_RUNTIME_DIR=" + dir, "PULSE_RUNTIME_PATH=" + dir,
                                "PULSE_STATE_PATH=" + dir, "PULSE_CONFIG_PATH=" + dir, "pulseaudio", "-n", "-F",
                                dir + "/default.pa", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                                "--disable-shm=yes", "--log-target=file:" + dir + "/pulse.log"},
                               0))
      return;
    const std::string address = "unix:" + dir + "/native";
    for (int tries = 0; tries < 100; ++tries) {
      if (media_interop::RunProgram({"pactl", "--server=" + address, "info"}, 5000).status == 0) {
        m_address = address;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  const std::string& Address() const { return m_address; }

 private:
  std::string m_dir, m_address;
  corvane_test::LoopbackPeer m_server;
};

long long MonotonicUs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// Records one source (mono, 48 kHz) in 10 ms blocks on a thread of its own; each block's end
// is stamped with the read's return less the latency the server reports (a single stamp can be
// far off just after the connect, hence the median in TimeOf).
class PulseRecorder {
 public:
  PulseRecorder(const std::string& server, const std::string& source) {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 1};
    pa_buffer_attr attr{static_cast<uint32_t>(-1), static_cast<uint32_t>(-1), static_cast<uint32_t>(-1),
                        static_cast<uint32_t>(-1), 960};
    int error = 0;
    m_pa = pa_simple_new(server.c_str(), "audio_meeting_bench", PA_STREAM_RECORD, source.c_str(), "probe", &spec,
                         nullptr, &attr, &error);
    if (m_pa) m_thread = std::thread([this] { Loop(); });
  }
  ~PulseRecorder() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_pa) pa_simple_free(m_pa);
  }
  bool Ok() const { return m_pa != nullptr; }
  // The CLOCK_MONOTONIC time (s) of sample at: the server's sample clock, its start the median
  // over the blocks of each stamp less the samples before it; negative before the first block.
  double TimeOf(size_t at) {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<double> starts;
    for (const auto& [end, us] : m_stamps) starts.push_back(static_cast<double>(us) / 1e6 - static_cast<double>(end) / kRate);
    if (starts.empty()) return -1;
    std::nth_element(starts.begin(), starts.begin() + static_cast<long>(starts.size() / 2), starts.end());
    return starts[starts.size() / 2] + static_cast<double>(at) / kRate;
  }
  std::vector<double> Samples() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_samples;
  }

 private:
  void Loop() {
    int16_t block[480];
    while (!m_stop) {
      int error = 0;
      if (pa_simple_read(m_pa, block, sizeof block, &error) < 0) return;
      const long long now = MonotonicUs();
      const long long latency = static_cast<long long>(pa_simple_get_latency(m_pa, &error));
      std::lock_guard<std::mutex> guard(m_lock);
      m_samples.insert(m_samples.end(), block, block + 480);
      m_stamps.emplace_back(m_samples.size(), now - latency);
    }
  }
  pa_simple* m_pa = nullptr;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  std::mutex m_lock;
  std::vector<double> m_samples;
  std::vector<std::pair<size_t, long long>> m_stamps;  // samples read by then, time (µs)
};

// Plays silence, the chirp at about 1 s and silence into a sink, on a thread of its own.
class PulsePlayer {
 public:
  PulsePlayer(const std::string& server, const std::string& sink, const std::vector<double>& chirp) {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 1};
    int error = 0;
    m_pa = pa_simple_new(server.c_str(), "audio_meeting_bench", PA_STREAM_PLAYBACK, sink.c_str(), "mouth", &spec,
                         nullptr, nullptr, &error);
    if (!m_pa) return;
    m_pcm.assign(kRate, 0);
    for (double v : chirp) m_pcm.push_back(static_cast<int16_t>(v));
    m_pcm.resize(m_pcm.size() + 4 * kRate, 0);
    m_thread = std::thread([this] {
      int error = 0;
      for (size_t at = 0; at < m_pcm.size() && !m_stop; at += 480)
        if (pa_simple_write(m_pa, m_pcm.data() + at, 2 * std::min<size_t>(480, m_pcm.size() - at), &error) < 0) return;
      pa_simple_drain(m_pa, &error);
    });
  }
  ~PulsePlayer() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_pa) pa_simple_free(m_pa);
  }
  bool Ok() const { return m_pa != nullptr; }

 private:
  pa_simple* m_pa = nullptr;
  std::vector<int16_t> m_pcm;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// The chirp's time in a recording (s, CLOCK_MONOTONIC); negative when not found.
double ChirpTime(PulseRecorder& r, double* score) {
  const std::vector<double> pcm = r.Samples();
  const Files& f = TheFiles();
  if (pcm.size() <= f.chirp.size()) return -1;
  const int at = corvane_test::DelayOf(f.chirp, pcm, static_cast<int>(pcm.size() - f.chirp.size()), score);
  return *score > 0.5 ? r.TimeOf(static_cast<size_t>(at)) : -1;
}

// Seconds from the chirp in A's mouth to the chirp in B's ear, on PulseAudio; negative when it failed.
double PulseMouthToEar(int codec, double* score) {
  const Files& f = TheFiles();
  if (!f.ok) return -1;
  PulseServer pa(f.File("pulse_a")), pb(f.File("pulse_b"));
  if (pa.Address().empty() || pb.Address().empty()) return -1;
  Meeting m(codec);
  if (!m.Up()) return -1;
  ClientProcess* a = m.Join(5000000001, "a", "", pa.Address());
  ClientProcess* b = m.Join(5000000002, "b", "", pb.Address());
  if (!a || !b) return -1;
  if (!m.Until([&] { return a->Has("audio join 1") && b->Has("audio join 1"); })) return -1;
  if (m.Do(*b, "speaker open") != "1" || m.Do(*b, "mic open") != "1" || m.Do(*a, "mic open") != "1" ||
      m.Do(*a, "speaker open") != "1")
    return -1;
  if (!m.Until([&] { return a->Has("audio mic opened") && b->Has("audio speaker opened"); })) return -1;
  // Both speak (B's microphone hears its silent mouth sink), so neither is buffered.
  PulseRecorder mouth(pa.Address(), "mouth.monitor"), ear(pb.Address(), "ear.monitor");
  if (!mouth.Ok() || !ear.Ok()) return -1;
  {
    PulsePlayer player(pa.Address(), "mouth", f.chirp);
    if (!player.Ok()) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5000));
  }
  double mouthScore = 0;
  const double spoken = ChirpTime(mouth, &mouthScore), heard = ChirpTime(ear, score);
  m.Quit(*b);
  m.Quit(*a);
  if (spoken < 0 || heard < 0) return -1;
  return heard - spoken;
}

void BM_MouthToEarPulse_Ours(benchmark::State& state) {
  double score = 0;
  const double seconds = PulseMouthToEar(Codec(state), &score);
  if (seconds < 0) state.SkipWithError("the meeting on PulseAudio did not carry the chirp");
  for (auto _ : state) state.SetIterationTime(seconds > 0 ? seconds : 0);
  state.counters["correlation"] = score;
  state.counters["file_device_ms"] = 1000 * FileMouthToEar(Codec(state)).seconds;
}

void BM_MouthToEarPulse_Peer(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(kG114Seconds);
}

void BM_MouthToEar_Peer(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(kG114Seconds);
}

// Seconds from B's audio join confirm (first) and from its join result (second) to the first
// played sample of A's speech.
bool FirstAudio(int codec, double& fromAudioJoin, double& fromJoinResult) {
  const Files& f = TheFiles();
  Meeting m(codec);
  if (!f.ok || !m.Up()) return false;
  ClientProcess* a = m.Join(5000000001, "a", "tone.wav");
  if (!a || !m.Until([&] { return a->Has("audio join 1"); }) || m.Do(*a, "mic open") != "1") return false;
  if (!m.Until([&] { return a->Has("audio mic opened"); })) return false;
  ClientProcess* b = m.Join(5000000002, "b", "silence9.wav");
  if (!b) return false;
  const long long joinResult = m.joinResultUs;
  if (!m.Until([&] { return b->Has("audio join 1"); }) || m.Do(*b, "speaker open") != "1") return false;
  if (!m.Until([&] { return b->CountWith("audio level") > 0; }, 30000)) return false;
  // The first level line can come on the decoder's quiet onset, before the tone is played:
  // a second more holds the tone's first loud sample.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const std::vector<long long> sb = m.Stamps(*b);
  m.Quit(*b);
  const std::vector<double> played = corvane_test::PlayedChannel0(f.File("b.wav"));
  size_t first = 0;
  while (first < played.size() && std::fabs(played[first]) < 1000) ++first;
  if (first == played.size()) return false;
  const double heardAt = sb[2] / 1e6 + static_cast<double>(first) / kRate;
  fromAudioJoin = heardAt - sb[0] / 1e6;
  fromJoinResult = heardAt - joinResult / 1e6;
  return true;
}

void BM_FirstAudioAfterJoin_Ours(benchmark::State& state) {
  double fromAudioJoin = 0, fromJoinResult = 0;
  if (!FirstAudio(Codec(state), fromAudioJoin, fromJoinResult)) state.SkipWithError("B heard nothing");
  for (auto _ : state) state.SetIterationTime(fromAudioJoin);
  state.counters["from_join_result_ms"] = 1000 * fromJoinResult;
}

void BM_FirstAudioAfterJoin_Peer(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(1.0);  // the goal
}

}  // namespace

BENCHMARK(BM_MouthToEar_Ours)->DenseRange(0, 1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MouthToEar_Peer)->DenseRange(0, 1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MouthToEarPulse_Ours)->DenseRange(0, 1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MouthToEarPulse_Peer)->DenseRange(0, 1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstAudioAfterJoin_Ours)->DenseRange(0, 1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstAudioAfterJoin_Peer)->DenseRange(0, 1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
