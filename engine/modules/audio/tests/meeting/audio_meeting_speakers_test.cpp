// Meetings of many speakers, whole engines (corvane_engine_client processes) on the meeting
// server program and the file devices, each microphone a tone of its own band, measured in what
// each member plays:
// - eight members, every microphone open: each plays all seven others, never itself, on both
//   codec paths;
// - churn: a long-lived member, four who stay, twenty who join, speak and leave two at a time
//   (their keys passing from one to the next), a server restart that hands every key out
//   afresh, and the newest speaker: the long-lived member heard each churner, and in the end
//   plays the four and the newest.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/audio_signal.h"
#include "tools/media_interop/run_program.h"
#include "tools/meeting_client/engine_meeting_fixture.h"

namespace corvane_test {
namespace many_speakers {
namespace {

constexpr int kRate = 48000;  // the file device's rate, two channels
constexpr double kTailSeconds = 2;
// Each tone is sent in bursts at -20 dBFS, some -23 over a whole stretch; a tone that is played
// comes out near that, and where it is not played its band holds only what the other tones'
// coding and edges leave there, some 45 dB lower.
constexpr double kHeardDb = -30;
constexpr double kUnheardDb = -45;

std::string Conf(int codec) { return "<conf><audio enable=\"true\" codec=\"" + std::to_string(codec) + "\"/></conf>"; }

// The first channel of the last `seconds` the file device wrote into path (its header's sizes
// may not be fixed yet).
std::vector<double> PlayedTail(const std::string& path, double seconds) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const long long size = in ? static_cast<long long>(in.tellg()) : 0;
  const long long want = static_cast<long long>(seconds * kRate) * 4;
  const long long from = std::max(44LL, (size - want) / 4 * 4);
  std::vector<double> out;
  if (size <= from) return out;
  in.seekg(from);
  std::vector<char> bytes(static_cast<size_t>(size - from));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
    out.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8));
  return out;
}

double PlayedSeconds(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size - 44) / (4.0 * kRate) : 0;
}

// The level of a tone of hz in x, in dB of full scale (a sine of amplitude A at 20 log A): the
// power of its band (12 Hz either side) under Hann windows of 16384 samples, averaged.
double ToneDb(const std::vector<double>& x, double hz) {
  const size_t n = 16384;
  double power = 0;
  int windows = 0;
  for (size_t at = 0; at + n <= x.size(); at += n, ++windows) {
    const std::vector<double> mag = Spectrum(std::vector<double>(x.begin() + static_cast<long>(at),
                                                                 x.begin() + static_cast<long>(at + n)), n);
    const size_t low = static_cast<size_t>((hz - 12) * n / kRate), high = static_cast<size_t>((hz + 12) * n / kRate);
    for (size_t k = low; k <= high && k < mag.size(); ++k) power += mag[k] * mag[k];
  }
  if (windows == 0) return -200;
  // A Hann-windowed sine of amplitude A puts 3 A^2 n^2 / 32 into its band.
  const double amplitude = std::sqrt(power / windows * 32 / (3.0 * n * n));
  return Db(amplitude / 32767);
}

bool HasLevelFrom(const ClientProcess& c, long long user) {
  const std::string suffix = " " + std::to_string(user);
  for (const std::string& line : c.lines)
    if (line.rfind("audio level ", 0) == 0 && line.size() > suffix.size() &&
        line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0 && std::atoi(line.c_str() + 12) > 0)
      return true;
  return false;
}

class ManySpeakers : public EngineMeetingTest {
 protected:
  struct Person {
    ClientProcess* process = nullptr;
    long long user = 0;
    std::string name;
    double hz = 0;
    std::string played;
  };

  void SetUp() override {
    if (!media_interop::ProgramAvailable("sox")) {
      if (getenv("CORVANE_REQUIRE_PEERS")) FAIL() << "sox is needed";
      GTEST_SKIP() << "sox missing";
    }
    char dir[] = "/tmp/corvane_many_speakers_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
  }
  void TearDown() override {
    EngineMeetingTest::TearDown();
    if (!m_dir.empty()) media_interop::RunProgram({"rm", "-rf", m_dir});
  }
  std::string File(const std::string& name) const { return m_dir + "/" + name; }

  // A member on the file devices, its microphone a tone of hz at -20 dBFS (0 Hz: silence),
  // playing into <name>.wav, joined as an attendee (the first as the host) with its speaker
  // open. The join is awaited by Joined.
  Person Start(long long user, const std::string& name, double hz) {
    Person p{nullptr, user, name, hz, File(name + ".wav")};
    const std::string tone = File(name + "_tone.wav");
    // Bursts of 0.3 s every 0.5 s, faded in and out: Speex's long-term predictor runs away on a
    // steady pure tone that a listener began to decode in its middle, and pauses bring it back
    // (speech has them); the fades keep the bursts' edges out of the other bands.
    std::vector<std::string> sox = {"sox", "-n", "-r", "48000", "-c", "2", "-b", "16", tone, "synth", "0.3"};
    if (hz > 0) sox.insert(sox.end(), {"sine", std::to_string(hz), "vol", "0.1", "fade", "0.03", "0.3", "0.03"});
    sox.insert(sox.end(), {"pad", "0", "0.2"});
    EXPECT_EQ(0, media_interop::RunProgram(sox).status) << tone;
    setenv("CORVANE_AUDIO_BACKEND", "file", 1);
    setenv("CORVANE_AUDIO_CAPTURE", tone.c_str(), 1);
    setenv("CORVANE_AUDIO_PLAYOUT", p.played.c_str(), 1);
    p.process = &Join(user, name, m_people++ == 0 ? 1 : 8);
    unsetenv("CORVANE_AUDIO_BACKEND");
    unsetenv("CORVANE_AUDIO_CAPTURE");
    unsetenv("CORVANE_AUDIO_PLAYOUT");
    return p;
  }
  // Waits for the member's join and its audio, then opens its speaker, and its microphone when
  // it speaks.
  void Ready(const Person& p, bool speaks) {
    ASSERT_TRUE(Joined(*p.process, p.user)) << Tail(*p.process);
    ASSERT_TRUE(Until([&] { return p.process->CountWith("audio join 1") > 0; })) << Tail(*p.process);
    EXPECT_EQ(Do(*p.process, "speaker open"), "1");
    if (speaks) Speak(p);
  }
  void Speak(const Person& p) {
    const size_t before = p.process->CountWith("audio mic opened");
    EXPECT_EQ(Do(*p.process, "mic open"), "1");
    ASSERT_TRUE(Until([&] { return p.process->CountWith("audio mic opened") > before; })) << Tail(*p.process);
  }
  void Leave(const Person& p) {
    EXPECT_EQ(Do(*p.process, "leave"), "1");
    ASSERT_TRUE(Until([&] { return p.process->Has("room leave 0"); })) << Tail(*p.process);
    ASSERT_TRUE(p.process->Send("quit"));
    EXPECT_EQ(p.process->Wait(30000), 0) << Tail(*p.process);
  }
  // Waits until each listener's file holds kTailSeconds more than now, and gives, for each, every
  // speaker's tone level in that last stretch.
  std::vector<std::vector<double>> LevelsPlayed(const std::vector<Person>& listeners,
                                                const std::vector<Person>& speakers) {
    std::vector<double> marks;
    for (const Person& l : listeners) marks.push_back(PlayedSeconds(l.played));
    EXPECT_TRUE(Until([&] {
      for (size_t k = 0; k < listeners.size(); ++k)
        if (PlayedSeconds(listeners[k].played) < marks[k] + kTailSeconds + 0.5) return false;
      return true;
    })) << "the played files stopped growing";
    std::vector<std::vector<double>> levels;
    for (const Person& listener : listeners) {
      const std::vector<double> tail = PlayedTail(listener.played, kTailSeconds);
      levels.emplace_back();
      std::string table = listener.name + " plays:";
      for (const Person& s : speakers) {
        levels.back().push_back(ToneDb(tail, s.hz));
        char cell[64];
        std::snprintf(cell, sizeof cell, " %s %.1f", s.name.c_str(), levels.back().back());
        table += cell;
      }
      std::printf("%s\n", table.c_str());
    }
    return levels;
  }

  std::string m_dir;
  int m_people = 0;
};

class EightSpeakers : public ManySpeakers, public ::testing::WithParamInterface<int> {};

TEST_P(EightSpeakers, EachMemberPlaysTheOtherSevenAndNeverItself) {
  StartMeeting("sessions 1\n", Conf(GetParam()));
  if (HasFatalFailure()) return;
  std::vector<Person> people;
  for (int k = 0; k < 8; ++k) people.push_back(Start(5100000001 + k, "m" + std::to_string(k), 400 + 230 * k));
  for (const Person& p : people) {
    Ready(p, true);
    if (HasFatalFailure()) return;
  }
  for (const Person& listener : people)
    for (const Person& speaker : people)
      if (&speaker != &listener)
        ASSERT_TRUE(Until([&] { return HasLevelFrom(*listener.process, speaker.user); }))
            << listener.name << " never reports " << speaker.name << Tail(*listener.process);
  const std::vector<std::vector<double>> levels = LevelsPlayed(people, people);
  for (size_t l = 0; l < people.size(); ++l)
    for (size_t k = 0; k < people.size(); ++k) {
      if (k == l)
        EXPECT_LT(levels[l][k], kUnheardDb) << people[l].name << " plays itself";
      else
        EXPECT_GT(levels[l][k], kHeardDb) << people[l].name << " does not play " << people[k].name;
    }
}

INSTANTIATE_TEST_SUITE_P(AacAndSpeex, EightSpeakers, ::testing::Values(106, 97));

TEST_F(ManySpeakers, ALongLivedMemberHearsTheNewestSpeakerAfterChurnAndARestart) {
  StartMeeting("sessions 1\n", Conf(106));
  if (HasFatalFailure()) return;
  const Person listener = Start(5200000001, "long", 0);
  Ready(listener, false);
  std::vector<Person> stayers;
  for (int k = 0; k < 4; ++k) stayers.push_back(Start(5200000010 + k, "stay" + std::to_string(k), 400 + 230 * k));
  for (const Person& p : stayers) Ready(p, true);
  if (HasFatalFailure()) return;
  // Twenty join, speak until the long-lived member hears them, and leave, two at a time: the
  // keys after the stayers' pass from each pair to the next.
  for (int pair = 0; pair < 10; ++pair) {
    std::vector<Person> two;
    for (int k = 0; k < 2; ++k)
      two.push_back(Start(5200000100 + 2 * pair + k, "churn" + std::to_string(2 * pair + k), 1320 + 230 * k));
    for (const Person& p : two) Ready(p, true);
    if (HasFatalFailure()) return;
    for (const Person& p : two)
      ASSERT_TRUE(Until([&] { return HasLevelFrom(*listener.process, p.user); }))
          << "the long-lived member never hears " << p.name << Tail(*listener.process);
    for (const Person& p : two) Leave(p);
    if (HasFatalFailure()) return;
  }
  // The server restarts: everyone comes back, registering afresh in the order they reconnect,
  // listening; the stayers speak again, and the newest speaker joins.
  RestartServer();
  if (HasFatalFailure()) return;
  std::vector<Person> back = stayers;
  back.push_back(listener);
  for (const Person& p : back)
    ASSERT_TRUE(Until([&] { return p.process->CountWith("audio join 1") >= 2; })) << p.name << Tail(*p.process);
  for (const Person& p : stayers) Speak(p);
  const Person newest = Start(5200000200, "newest", 2240);
  Ready(newest, true);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(Until([&] { return HasLevelFrom(*listener.process, newest.user); }))
      << "the long-lived member never hears the newest speaker" << Tail(*listener.process);
  std::vector<Person> heard = stayers;
  heard.push_back(newest);
  const std::vector<double> levels = LevelsPlayed({listener}, heard)[0];
  for (size_t k = 0; k < heard.size(); ++k)
    EXPECT_GT(levels[k], kHeardDb) << "the long-lived member does not play " << heard[k].name;
}

}  // namespace
}  // namespace many_speakers
}  // namespace corvane_test
