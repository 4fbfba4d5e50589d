// Whole engines in a meeting on the meeting server program, on loopback, judged by what the
// member processes did:
// - under loss: Ann speaks (a chirp, looped: never silent) and sends her QVGA camera at 15 fps;
//   Ben listens and watches. Every data link is on reliable UDP through the lossy relay
//   (20 +- 5 ms each way, 1 % reordered, one seed) with 2 % and 10 % lost each way, beside the
//   same meeting with nothing lost, on the Speex (97) and the AAC (106) path. Figures: the
//   seconds Ben played nothing per minute played (with the number of quiet stretches and the
//   longest), and the stall of the video at Ben's video module (his session tap's arrival
//   times): the longest wait between two frames (and when, from the first key frame), and the
//   longest ending at a key frame, where a lost key frame shows; beside the longest wait between
//   two frames Ann's module sent. Time: the longest stall. Ben only listens, so the conference
//   buffers what he gets (CAVBuffer: everything passes for 10 s, then it is held 500 to 3000 ms
//   and paced by its time stamps), and the step at 10 s is a stall of its own; BM_LossSpeaking
//   is the same meeting with Ben's microphone open too, which keeps that buffer out.
// - CPU per participant: three engines, each speaking (AAC), sending its QVGA camera and showing
//   the other two, each process's CPU per wall second over 20 s; beside the sum of the engine
//   benchmarks' figures for those streams, those programs run as children in the same run:
//   audio_engine_bench's whole AAC call with one sender and two receivers (as a member here
//   hears), video_engine_bench's QVGA 15 fps send path and two of its sixteen QVGA tiles. Goal:
//   at most 1.2 times.
// Needs the tests' tools (the synthetic camera of a build with CORVANE_TESTS and CORVANE_BENCH).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/module_meeting.h"
#include "tools/media_interop/meeting_driver.h"
#include "tools/media_interop/pcap_reader.h"
#include "tools/media_interop/played_audio.h"
#include "tools/meeting_client/session_tap.h"

namespace {

using media_interop::MeetingDriver;

constexpr long long kAnn = 5000000001, kBen = 5000000002, kCay = 5000000003;
constexpr unsigned kVideoSession = 2, kKeyKind = 4, kFrameKind = 5;
constexpr int kLossMediaSeconds = 30;
constexpr int kCpuSeconds = 20;

std::string Conf(int codec) {
  return "<conf><audio enable=\"true\" codec=\"" + std::to_string(codec) +
         "\"/><video enable=\"true\" maxfps=\"30\" maxsize=\"40\"/></conf>";
}

MeetingDriver::Programs Programs() { return {MEETING_SERVER_PATH, ENGINE_CLIENT_PATH}; }

bool Sox(MeetingDriver& d, const std::string& name, std::vector<std::string> effect) {
  std::vector<std::string> argv = {"sox", "-n", "-r", "48000", "-c", "2", "-b", "16", d.File(name), "synth"};
  argv.insert(argv.end(), effect.begin(), effect.end());
  return media_interop::RunProgram(argv).status == 0;
}

// ---- loss ----

struct LossFigures {
  bool ok = false;
  std::string error;
  double gapPerMinute = 0, gapRuns = 0, gapLongestS = 0, stallMaxMs = 0, stallMaxAtS = 0, keyStallMaxMs = 0;
  double senderStallMaxMs = 0;
  double keyFrames = 0, frames = 0, dropped = 0;
};

// The frames a video module got (sent: sent) by time, each with whether it is a key frame.
std::vector<std::pair<uint64_t, bool>> Frames(const std::string& tap, bool sent) {
  const uint16_t key = corvane_test::TapModulePort(kVideoSession, kKeyKind),
                 frame = corvane_test::TapModulePort(kVideoSession, kFrameKind);
  std::vector<std::pair<uint64_t, bool>> out;
  for (const media_interop::UdpRecord& r : media_interop::ReadPcapUdp(tap)) {
    const uint16_t port = sent ? r.srcPort : r.dstPort;
    if (port == key || port == frame) out.emplace_back(r.timeUs, port == key);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The longest waits between two frames' arrival at the receiving video module, over all and
// ending at a key frame, from the first key frame on; and the longest between two the sender's
// module sent.
void Stalls(const std::string& receiverTap, const std::string& senderTap, LossFigures& f) {
  const std::vector<std::pair<uint64_t, bool>> sent = Frames(senderTap, true);
  for (size_t i = 1; i < sent.size(); ++i)
    f.senderStallMaxMs = std::max(f.senderStallMaxMs, static_cast<double>(sent[i].first - sent[i - 1].first) / 1000);
  const std::vector<std::pair<uint64_t, bool>> arrivals = Frames(receiverTap, false);
  const auto first = std::find_if(arrivals.begin(), arrivals.end(), [](const auto& a) { return a.second; });
  for (auto it = first; it != arrivals.end(); ++it) {
    ++f.frames;
    f.keyFrames += it->second;
    if (it == first) continue;
    const double ms = static_cast<double>(it->first - (it - 1)->first) / 1000;
    if (ms > f.stallMaxMs) f.stallMaxAtS = static_cast<double>(it->first - first->first) / 1e6;
    f.stallMaxMs = std::max(f.stallMaxMs, ms);
    if (it->second) f.keyStallMaxMs = std::max(f.keyStallMaxMs, ms);
  }
}

// speaking: Ben's microphone is open as well (a panelist, capturing the chirp), which keeps the
// conference's listener buffer (CAVBuffer) out of his way.
LossFigures RunLoss(int codec, double drop, bool speaking) {
  LossFigures f;
  MeetingDriver d(Programs());
  corvane_test::LinkImpairment link;
  link.drop = drop;
  link.delay_ms = 20;
  link.jitter_ms = 5;
  link.reorder = 0.01;
  auto fail = [&](const std::string& why) {
    f.error = why + ": " + d.Error();
    return f;
  };
  if (!Sox(d, "chirp.wav", {"3", "sine", "300-3000", "vol", "0.3"})) return fail("sox");
  if (!d.StartLossy("sessions 1 2\n", Conf(codec), link, 20261220)) return fail("start");
  MeetingDriver::Member* ann = d.AddMember(kAnn, "Ann", 1, d.File("chirp.wav"));
  MeetingDriver::Member* ben = ann ? d.AddMember(kBen, "Ben", speaking ? 4 : 8, speaking ? d.File("chirp.wav") : "") : nullptr;
  if (!ben) return fail("join");
  for (MeetingDriver::Member* m : {ann, ben})
    if (!d.Until([&] { return m->process->Has("audio join 1") && m->process->Has("video joinconfirm 1"); }))
      return fail("module join");
  if (!d.Run(*ben, {{"speaker open", "1"}}) || !d.Run(*ann, {{"mic open", "1"}, {"camera open", "1"}}))
    return fail("open");
  if (!d.Until([&] { return ben->process->Has("video join " + std::to_string(kAnn)); })) return fail("video join");
  if (!d.Run(*ben, {{"display " + std::to_string(kAnn), "1"}})) return fail("display");
  if (speaking && !d.Run(*ben, {{"mic open", "1"}})) return fail("Ben's microphone");
  d.Until([] { return false; }, kLossMediaSeconds * 1000);
  const corvane_test::RelayStats stats = d.Relay().Stats();
  f.dropped = static_cast<double>(stats.ToServer().dropped + stats.ToClient().dropped);
  if (!d.Finish()) return fail("finish");
  voe::WavAudio played;
  if (!voe::ReadWavFile(d.Played("Ben"), played)) return fail("no played file");
  const double sounding = media_interop::SoundingSeconds(played);
  if (sounding < kLossMediaSeconds / 2) return fail("Ben played " + std::to_string(sounding) + " s");
  f.gapPerMinute = media_interop::GapSeconds(played) * 60 / sounding;
  // How the silence falls: the number of quiet stretches and the longest.
  const size_t channels = static_cast<size_t>(played.channels), block = static_cast<size_t>(played.rate / 100);
  size_t run = 0;
  for (size_t at = 0; (at + block) * channels <= played.samples.size(); at += block) {
    double sum = 0;
    for (size_t i = at; i < at + block; ++i) sum += std::pow(played.samples[i * channels], 2);
    if (corvane_test::Db(std::sqrt(sum / static_cast<double>(block)) / 32768) < -50) {
      ++run;
      continue;
    }
    if (run > 0 && at > run * block) {
      ++f.gapRuns;
      f.gapLongestS = std::max(f.gapLongestS, static_cast<double>(run) / 100);
    }
    run = 0;
  }
  Stalls(d.Tap("Ben"), d.Tap("Ann"), f);
  if (f.keyFrames == 0) return fail("no key frame came");
  f.ok = true;
  return f;
}

const int kLossCodecs[] = {97, 106};
const double kDrops[] = {0.02, 0.10};

// Per codec: the 0 % meeting, then 2 % and 10 %, in that order.
const std::map<int, std::vector<LossFigures>>& LossRuns(bool speaking) {
  static std::map<bool, std::map<int, std::vector<LossFigures>>> runs;
  auto it = runs.find(speaking);
  if (it != runs.end()) return it->second;
  std::map<int, std::vector<LossFigures>> m;
  for (int codec : kLossCodecs) {
    m[codec].push_back(RunLoss(codec, 0, speaking));
    for (double drop : kDrops) m[codec].push_back(RunLoss(codec, drop, speaking));
  }
  return runs.emplace(speaking, m).first->second;
}

void ReportLoss(benchmark::State& state, const LossFigures& f) {
  if (!f.ok) state.SkipWithError(f.error.c_str());
  for (auto _ : state) state.SetIterationTime(f.stallMaxMs / 1000);
  state.counters["gap_s_per_min"] = f.gapPerMinute;
  state.counters["gap_stretches"] = f.gapRuns;
  state.counters["gap_longest_s"] = f.gapLongestS;
  state.counters["stall_max_ms"] = f.stallMaxMs;
  state.counters["stall_max_at_s"] = f.stallMaxAtS;
  state.counters["sender_stall_max_ms"] = f.senderStallMaxMs;
  state.counters["key_stall_max_ms"] = f.keyStallMaxMs;
  state.counters["key_frames"] = f.keyFrames;
  state.counters["frames"] = f.frames;
  state.counters["datagrams_dropped"] = f.dropped;
}

// Range: codec index * 2 + drop index (0: Speex 2 %, 1: Speex 10 %, 2: AAC 2 %, 3: AAC 10 %).
void BM_Loss_Ours(benchmark::State& state) {
  const int codec = kLossCodecs[state.range(0) / 2];
  ReportLoss(state, LossRuns(false).at(codec)[static_cast<size_t>(1 + state.range(0) % 2)]);
}

// The same meeting with nothing lost.
void BM_Loss_Peer(benchmark::State& state) {
  ReportLoss(state, LossRuns(false).at(kLossCodecs[state.range(0) / 2])[0]);
}

// The same with Ben speaking too.
void BM_LossSpeaking_Ours(benchmark::State& state) {
  const int codec = kLossCodecs[state.range(0) / 2];
  ReportLoss(state, LossRuns(true).at(codec)[static_cast<size_t>(1 + state.range(0) % 2)]);
}

void BM_LossSpeaking_Peer(benchmark::State& state) {
  ReportLoss(state, LossRuns(true).at(kLossCodecs[state.range(0) / 2])[0]);
}

// ---- CPU per participant ----

struct CpuFigures {
  std::string error;
  std::vector<double> shares;  // per member
};

const CpuFigures& CpuRun() {
  static const CpuFigures figures = [] {
    CpuFigures f;
    MeetingDriver d(Programs());
    auto fail = [&](const std::string& why) {
      f.error = why + ": " + d.Error();
      f.shares.clear();
      return f;
    };
    if (!Sox(d, "a.wav", {"3", "sine", "300-3000", "vol", "0.3"}) || !Sox(d, "b.wav", {"3", "sine", "700", "vol", "0.3"}) ||
        !Sox(d, "c.wav", {"3", "sine", "1100", "vol", "0.3"}))
      return fail("sox");
    if (!d.Start("sessions 1 2\n", Conf(106))) return fail("start");
    const std::vector<std::pair<long long, std::string>> who = {{kAnn, "Ann"}, {kBen, "Ben"}, {kCay, "Cay"}};
    std::vector<MeetingDriver::Member*> members;
    for (size_t i = 0; i < who.size(); ++i) {
      MeetingDriver::Member* m =
          d.AddMember(who[i].first, who[i].second, i == 0 ? 1 : 4, d.File(std::string(1, static_cast<char>('a' + i)) + ".wav"));
      if (!m) return fail("join");
      members.push_back(m);
    }
    for (MeetingDriver::Member* m : members)
      if (!d.Until([&] { return m->process->Has("audio join 1") && m->process->Has("video joinconfirm 1"); }))
        return fail("module join");
    for (MeetingDriver::Member* m : members)
      if (!d.Run(*m, {{"speaker open", "1"}, {"mic open", "1"}, {"camera open", "1"}})) return fail("open");
    for (MeetingDriver::Member* m : members)
      for (MeetingDriver::Member* other : members) {
        if (other == m) continue;
        const std::string user = std::to_string(other->user);
        if (!d.Until([&] { return m->process->Has("video join " + user); })) return fail("video join");
        if (!d.Run(*m, {{"display " + user, "1"}})) return fail("display");
      }
    // Every member shows both others before the clock starts.
    auto frames = [&](MeetingDriver::Member* m, long long user) {
      long long count = 0;
      std::istringstream(d.Do(*m->process, "frames " + std::to_string(user))) >> count;
      return count;
    };
    for (MeetingDriver::Member* m : members)
      for (MeetingDriver::Member* other : members)
        if (other != m && !d.Until([&] { return frames(m, other->user) >= 30; })) return fail("no pictures");
    std::vector<double> cpu0;
    for (MeetingDriver::Member* m : members) cpu0.push_back(bench_support::ModuleMeeting::CpuSeconds(*m->process));
    const auto start = std::chrono::steady_clock::now();
    d.Until([] { return false; }, kCpuSeconds * 1000);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (size_t i = 0; i < members.size(); ++i)
      f.shares.push_back((bench_support::ModuleMeeting::CpuSeconds(*members[i]->process) - cpu0[i]) / wall);
    if (!d.Finish()) return fail("finish");
    return f;
  }();
  return figures;
}

// A counter of the first benchmark whose name starts with name in Google Benchmark's JSON; -1
// when absent.
double JsonCounter(const std::string& json, const std::string& name, const std::string& counter) {
  const size_t at = json.find("\"name\": \"" + name);
  if (at == std::string::npos) return -1;
  const size_t end = json.find('}', at);
  const size_t key = json.find("\"" + counter + "\": ", at);
  if (key == std::string::npos || key > end) return -1;
  return std::atof(json.c_str() + key + counter.size() + 4);
}

struct PeerFigures {
  std::string error;
  double audio = -1, send = -1, tiles16 = -1;
  double Sum() const { return audio + send + tiles16 * 2 / 16; }
};

const PeerFigures& EnginePeer() {
  static const PeerFigures figures = [] {
    PeerFigures f;
    const media_interop::ProgramResult audio = media_interop::RunProgram(
        {AUDIO_ENGINE_BENCH_PATH, "--benchmark_filter=^BM_Call_Ours/2", "--benchmark_format=json"}, 600000);
    const media_interop::ProgramResult video = media_interop::RunProgram(
        {VIDEO_ENGINE_BENCH_PATH, "--benchmark_filter=^BM_(Send_Ours/2|Tiles16_Ours)", "--benchmark_format=json"},
        600000);
    f.audio = JsonCounter(audio.out, "BM_Call_Ours/2", "core_share");
    f.send = JsonCounter(video.out, "BM_Send_Ours/2", "core_share");
    f.tiles16 = JsonCounter(video.out, "BM_Tiles16_Ours", "core_share");
    if (f.audio < 0 || f.send < 0 || f.tiles16 < 0) f.error = "an engine benchmark gave no figure: " + audio.err + video.err;
    return f;
  }();
  return figures;
}

// Time: CPU seconds per wall second, the members' median.
void BM_CpuPerParticipant_Ours(benchmark::State& state) {
  const CpuFigures& f = CpuRun();
  if (f.shares.empty()) state.SkipWithError(f.error.c_str());
  std::vector<double> s = f.shares;
  std::sort(s.begin(), s.end());
  const double median = s.empty() ? 0 : s[s.size() / 2];
  for (auto _ : state) state.SetIterationTime(median);
  for (size_t i = 0; i < f.shares.size(); ++i) state.counters["member" + std::to_string(i) + "_core_share"] = f.shares[i];
  const PeerFigures& p = EnginePeer();
  if (p.error.empty()) state.counters["over_engine_sum"] = median / p.Sum();
}

void BM_CpuPerParticipant_Peer(benchmark::State& state) {
  const PeerFigures& p = EnginePeer();
  if (!p.error.empty()) state.SkipWithError(p.error.c_str());
  for (auto _ : state) state.SetIterationTime(p.Sum());
  state.counters["audio_call_core_share"] = p.audio;
  state.counters["qvga_send_core_share"] = p.send;
  state.counters["two_tiles_core_share"] = p.tiles16 * 2 / 16;
}

}  // namespace

BENCHMARK(BM_Loss_Ours)->DenseRange(0, 3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Loss_Peer)->DenseRange(0, 3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LossSpeaking_Ours)->DenseRange(0, 3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LossSpeaking_Peer)->DenseRange(0, 3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CpuPerParticipant_Ours)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CpuPerParticipant_Peer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
