// The soak: three engines in a meeting on the meeting server program for ten minutes (after a
// minute's warm-up), each speaking (a chirp at its own place in a looped 5 s file), sending its
// QVGA camera and showing the other two, on the file audio devices. Every 30 s: each engine's
// resident memory and, per picture stream, the capture-to-render delay of the window (p50, p95).
// At the end, from the played files: each chirp's mouth-to-ear delay, the first minute's
// median beside the last minute's. A growing queue shows as a growing delay. Passes (exit 0)
// when every engine's resident memory stays within 5 % of its value after the warm-up and no
// delay grew by more than a frame (video) or a packet (audio).
//   meeting_soak [minutes (10)] [codec (106; 97: Speex)] [warm-up seconds (60)]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/audio_signal.h"
#include "tests/support/played_wav.h"
#include "tools/media_interop/meeting_driver.h"

namespace {

using media_interop::MeetingDriver;

// Samples per second, both of the generated files and of the positions computed in the played
// ones.
constexpr int kRate = 48000;
// The three chirps start at 0, 1.5 and 3.0 s of each loop. A chirp heard up to a second late has
// therefore ended before the next speaker's is captured.
constexpr double kLoopSeconds = 5, kChirpSeconds = 0.5, kSpacing = 1.5;
constexpr int kSampleSeconds = 30;
constexpr double kVideoGrowthMs = 67, kAudioGrowthMs = 50;  // a frame at 15 fps; an AAC frame and change

// Reads the number after the label; atoll skips the blanks before it and stops at the unit.
// Returns -1 when the process is gone or the line is absent.
long long RssKb(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6);
  return -1;
}

// Takes a copy because sorting reorders it. An even count gives the upper middle value, so 1, 2,
// 3, 4 gives 3. An empty list gives NAN, which compares false with everything, so callers check
// for emptiness first.
double Median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool Sox(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"sox"};
  argv.insert(argv.end(), args.begin(), args.end());
  return media_interop::RunProgram(argv).status == 0;
}

// Status 2 marks a run that could not be carried out, apart from 1 for a soak that ran and did not
// pass.
int Fail(const std::string& why, const MeetingDriver& d) {
  std::fprintf(stderr, "meeting_soak: %s: %s\n", why.c_str(), d.Error().c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // A pass needs at least two minutes. With one, the first and last minute are the same, every
  // chirp counts as first and the last list stays empty.
  const int minutes = argc > 1 ? std::atoi(argv[1]) : 10;
  const int codec = argc > 2 ? std::atoi(argv[2]) : 106;
  const int warmup = argc > 3 ? std::atoi(argv[3]) : 60;
  MeetingDriver d({MEETING_SERVER_PATH, ENGINE_CLIENT_PATH});
  // The names key the result maps and name the sound files, and the table prints just their first
  // letters, so both must differ between members.
  const std::vector<std::pair<long long, std::string>> who = {
      {5000000001, "Ann"}, {5000000002, "Ben"}, {5000000003, "Cay"}};
  const std::vector<std::string> fmt = {"-r", "48000", "-c", "2", "-b", "16"};
  // The format options stand before the output file, so they apply to it. The null input supplies
  // silence, or whatever the effect generates.
  auto synth = [&](const std::string& file, const std::vector<std::string>& effect) {
    std::vector<std::string> args = {"-n"};
    args.insert(args.end(), fmt.begin(), fmt.end());
    args.push_back(file);
    args.insert(args.end(), effect.begin(), effect.end());
    return Sox(args);
  };
  if (!synth(d.File("chirp.wav"), {"synth", "0.5", "sine", "400-3000", "vol", "0.5"})) return Fail("sox", d);
  for (size_t i = 0; i < who.size(); ++i) {
    // Silence around the chirp makes every file exactly one loop long: 0 + 0.5 + 4.5, 1.5 + 0.5 +
    // 3.0 and 3.0 + 0.5 + 1.5 s. Another length would shift the chirp a little further on each
    // repeat.
    const double before = kSpacing * static_cast<double>(i), after = kLoopSeconds - kChirpSeconds - before;
    const std::string pre = d.File("pre" + std::to_string(i) + ".wav"), post = d.File("post" + std::to_string(i) + ".wav");
    if ((before > 0 && !synth(pre, {"trim", "0", std::to_string(before)})) || !synth(post, {"trim", "0", std::to_string(after)}))
      return Fail("sox", d);
    std::vector<std::string> join;
    if (before > 0) join.push_back(pre);
    // Given several inputs, sox joins them in order into the last file named.
    join.insert(join.end(), {d.File("chirp.wav"), post, d.File(who[i].second + "_mouth.wav")});
    if (!Sox(join)) return Fail("sox", d);
  }
  const std::vector<double> chirp = corvane_test::PlayedChannel0(d.File("chirp.wav"));

  if (!d.Start("sessions 1 2\n", "<conf><audio enable=\"true\" codec=\"" + std::to_string(codec) +
                                     "\"/><video enable=\"true\" maxfps=\"30\" maxsize=\"40\"/></conf>"))
    return Fail("start", d);
  // Kept in the order of the sound files: the index later tells which chirp slot a member speaks
  // in.
  std::vector<MeetingDriver::Member*> members;
  for (size_t i = 0; i < who.size(); ++i) {
    MeetingDriver::Member* m = d.AddMember(who[i].first, who[i].second, i == 0 ? 1 : 4, d.File(who[i].second + "_mouth.wav"));
    if (!m) return Fail("join", d);
    members.push_back(m);
  }
  for (MeetingDriver::Member* m : members)
    if (!d.Until([&] { return m->process->Has("audio join 1") && m->process->Has("video joinconfirm 1"); }))
      return Fail("module join", d);
  for (MeetingDriver::Member* m : members)
    if (!d.Run(*m, {{"speaker open", "1"}, {"mic open", "1"}, {"camera open", "1"}})) return Fail("open", d);
  for (MeetingDriver::Member* m : members)
    for (MeetingDriver::Member* other : members) {
      if (other == m) continue;
      const std::string user = std::to_string(other->user);
      if (!d.Until([&] { return m->process->Has("video join " + user); }) || !d.Run(*m, {{"display " + user, "1"}}))
        return Fail("display", d);
    }
  // Used below as microseconds on the system's monotonic clock, which makes them comparable
  // between processes.
  std::map<std::string, std::vector<long long>> stamps;  // join, mic opened, speaker opened
  for (MeetingDriver::Member* m : members) {
    std::istringstream in(d.Do(*m->process, "audio stamps"));
    std::vector<long long> s(3, 0);
    in >> s[0] >> s[1] >> s[2];
    stamps[m->name] = s;
  }
  // The system's monotonic clock minus each engine's (ms, in the stamps' 20 bits): a viewer's
  // delay is off by its offset less the sender's.
  std::map<std::string, long long> offset;
  for (MeetingDriver::Member* m : members) {
    long long engine = 0, system = 0;
    std::istringstream(d.Do(*m->process, "clock")) >> engine >> system;
    // The mask also folds a negative difference into 0 to 1048575.
    offset[m->name] = (system - engine) & 0xFFFFF;
  }
  // Brings the difference back to a signed value, so a wrap between the two offsets does no harm.
  // Offsets 10 and 1048570 give 16; the other way round, 1048560 is past the half and becomes -16.
  auto between = [&](MeetingDriver::Member* viewer, MeetingDriver::Member* sender) {
    long long o = (offset[viewer->name] - offset[sender->name]) & 0xFFFFF;
    return o >= 0x80000 ? o - 0x100000 : o;
  };
  // The condition never holds, so this simply waits out the warm-up, given in milliseconds.
  d.Until([] { return false; }, warmup * 1000);
  const auto start = std::chrono::steady_clock::now();
  timespec now{};
  // Read by name because chirp times are compared with the engines' stamps; the steady clock above
  // only paces the samples.
  clock_gettime(CLOCK_MONOTONIC, &now);
  const double measuredFrom = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;

  std::map<std::string, long long> rss0, rssMax, rssMin, rssEnd;
  std::map<std::string, std::vector<double>> videoP50;  // "<viewer> <- <sender>", per window
  // Throws away the delays gathered during warm-up.
  for (MeetingDriver::Member* m : members)
    for (MeetingDriver::Member* other : members)
      if (other != m) d.Do(*m->process, "latency " + std::to_string(other->user) + " reset");
  std::printf("%6s", "t (s)");
  for (MeetingDriver::Member* m : members) std::printf(" %10s", (m->name + " RSS kB").c_str());
  std::printf("  video capture to render p50/p95 ms per stream\n");
  // Both ends are included: ten minutes give 21 rows, at 0, 30 and so on to 600 s.
  for (int t = 0; t <= minutes * 60; t += kSampleSeconds) {
    // Waits for a time counted from the start, so the time spent on each row does not add up.
    if (t > 0) d.Until([&] { return std::chrono::steady_clock::now() - start >= std::chrono::seconds(t); }, kSampleSeconds * 2000);
    std::printf("%6d", t);
    for (MeetingDriver::Member* m : members) {
      const long long kb = RssKb(m->process->Pid());
      if (t == 0) rss0[m->name] = rssMax[m->name] = rssMin[m->name] = kb;
      rssMax[m->name] = std::max(rssMax[m->name], kb);
      rssMin[m->name] = std::min(rssMin[m->name], kb);
      rssEnd[m->name] = kb;
      std::printf(" %10lld", kb);
    }
    std::printf(" ");
    for (MeetingDriver::Member* m : members)
      for (MeetingDriver::Member* other : members) {
        if (other == m) continue;
        long long count = 0, p50 = 0, p95 = 0;
        // Reading also resets, so each figure covers just the time since the previous row.
        std::istringstream(d.Do(*m->process, "latency " + std::to_string(other->user) + " reset")) >> count >> p50 >> p95;
        if (count > 0) p50 += between(m, other), p95 += between(m, other);
        // The row at 0 follows the reset by moments and is no full window, so it is printed but
        // not judged.
        if (t > 0) videoP50[m->name + "<-" + other->name].push_back(static_cast<double>(p50));
        std::printf(" %s<-%s %lld/%lld(%lld)", m->name.substr(0, 1).c_str(), other->name.substr(0, 1).c_str(), p50, p95,
                    count);
      }
    std::printf("\n");
    // Shows each row at once even when the output goes to a file or pipe.
    std::fflush(stdout);
  }
  if (!d.Finish()) return Fail("finish", d);

  bool pass = true;
  std::printf("\nresident memory, kB: after warm-up, end, lowest, highest, end over warm-up\n");
  for (MeetingDriver::Member* m : members) {
    const double ratio = static_cast<double>(rssEnd[m->name]) / static_cast<double>(rss0[m->name]);
    // Judges the extremes, not the end value. From 100000 kB, a peak of 106000 fails even if
    // memory later returns to 100000.
    const bool ok = std::fabs(static_cast<double>(rssMax[m->name]) / rss0[m->name] - 1) <= 0.05 &&
                    std::fabs(static_cast<double>(rssMin[m->name]) / rss0[m->name] - 1) <= 0.05;
    pass = pass && ok;
    std::printf("  %s %lld %lld %lld %lld %.3f %s\n", m->name.c_str(), rss0[m->name], rssEnd[m->name], rssMin[m->name],
                rssMax[m->name], ratio, ok ? "within 5 %" : "OUTSIDE 5 %");
  }
  std::printf("video capture to render p50, ms: first window, last window\n");
  for (const auto& [stream, p50] : videoP50) {
    // Only growth counts: 80 to 140 ms passes, 80 to 150 does not, and a fall always passes. One
    // window alone cannot show growth.
    const bool ok = p50.size() >= 2 && p50.back() - p50.front() <= kVideoGrowthMs;
    pass = pass && ok;
    std::printf("  %s %.0f %.0f %s\n", stream.c_str(), p50.front(), p50.back(), ok ? "" : "GREW");
  }
  std::printf("audio mouth to ear, ms: median of the first minute's chirps, of the last minute's (chirps found)\n");
  const double endAt = measuredFrom + minutes * 60.0;
  for (MeetingDriver::Member* ear : members) {
    const std::vector<double> played = corvane_test::PlayedChannel0(d.Played(ear->name));
    // The moment, in seconds, taken as the first sample of the played file.
    const double playStart = static_cast<double>(stamps[ear->name][2]) / 1e6;
    for (size_t i = 0; i < members.size(); ++i) {
      MeetingDriver::Member* mouth = members[i];
      if (mouth == ear) continue;
      const double micStart = static_cast<double>(stamps[mouth->name][1]) / 1e6;
      std::vector<double> first, last;
      for (int k = 0;; ++k) {
        // When the microphone took in this speaker's chirp of loop k. For the third speaker and k
        // = 3 that is 15 + 3 = 18 s after its microphone opened.
        const double captured = micStart + k * kLoopSeconds + kSpacing * static_cast<double>(i);
        if (captured > endAt) break;
        // The final two seconds are left out, since a chirp captured there may not have 1.5 s of
        // playback after it.
        const bool inFirst = captured >= measuredFrom && captured < measuredFrom + 60,
                   inLast = captured >= endAt - 60 && captured < endAt - 2;
        if (!inFirst && !inLast) continue;
        // The window begins at the capture moment, so a chirp's position in it is the mouth-to-ear
        // delay itself. Captured 20 s after the speaker opened, it begins at sample 960000.
        const long from = std::lround((captured - playStart) * kRate);
        // 72000 samples, room for a whole chirp arriving up to one second late.
        const long length = std::lround((1.0 + kChirpSeconds) * kRate);
        if (from < 0 || from + length > static_cast<long>(played.size())) continue;
        const std::vector<double> window(played.begin() + from, played.begin() + from + length);
        double score = 0;
        const int at = corvane_test::DelayOf(chirp, window, kRate, &score);
        // A weak match counts as a chirp not found, so it lowers the printed count instead of
        // distorting the median.
        if (score < 0.5) continue;
        (inFirst ? first : last).push_back(1000.0 * at / kRate);
      }
      // Both lists must hold something: a stream whose chirps vanished fails just as one whose
      // delay grew.
      const bool ok = !first.empty() && !last.empty() && Median(last) - Median(first) <= kAudioGrowthMs;
      pass = pass && ok;
      std::printf("  %s<-%s %.1f (%zu) %.1f (%zu) %s\n", ear->name.c_str(), mouth->name.c_str(), Median(first),
                  first.size(), Median(last), last.size(), ok ? "" : "GREW OR LOST");
    }
  }
  std::printf("%s\n", pass ? "soak passed" : "soak FAILED");
  return pass ? 0 : 1;
}
