// Meetings of whole engines (corvane_engine_client processes) on the meeting server program, on
// the file devices: a spoken phrase and a chirp from one member reach the other, found in its
// played file by cross-correlation at about their own level, on both codec paths, with the
// speaker's per-user level reports; a mute brings that level to 0 by the next sweep; three
// speakers at once are heard in three play slots; the host's mute closes a member's microphone;
// a lost link closes the microphone, the member comes back listening and can speak again; a
// media file keeps the host's microphone, or closes it until she opens it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/audio_signal.h"
#include "tests/support/played_wav.h"
#include "tools/media_interop/run_program.h"
#include "tools/meeting_client/engine_meeting_fixture.h"

namespace corvane_test {
namespace {

constexpr long long kAnn = 5000000001;
constexpr long long kBen = 5000000002;
constexpr long long kCay = 5000000003;
constexpr long long kDee = 5000000004;
constexpr int kRate = 48000;  // the file device's rate, two channels

std::string Conf(int codec) {
  return "<conf><audio enable=\"true\" codec=\"" + std::to_string(codec) + "\"/></conf>";
}

// The level a client's line reports of the user, or -1 where it is no level report of theirs.
int LevelOf(const std::string& line, long long user) {
  const std::string suffix = " " + std::to_string(user);
  if (line.rfind("audio level ", 0) != 0 || line.size() < suffix.size() ||
      line.compare(line.size() - suffix.size(), suffix.size(), suffix) != 0)
    return -1;
  return std::atoi(line.c_str() + 12);
}
// Level reports of a speaker as a client printed them.
std::vector<int> Levels(const ClientProcess& c, long long user) {
  std::vector<int> levels;
  for (const std::string& line : c.lines)
    if (const int level = LevelOf(line, user); level >= 0) levels.push_back(level);
  return levels;
}
bool Heard(const ClientProcess& c, long long user) {
  const std::vector<int> levels = Levels(c, user);
  return std::any_of(levels.begin(), levels.end(), [](int l) { return l > 0; });
}

class AudioMeeting : public EngineMeetingTest {
 protected:
  void SetUp() override {
    if (!media_interop::ProgramAvailable("espeak-ng") || !media_interop::ProgramAvailable("sox")) {
      if (getenv("CORVANE_REQUIRE_PEERS")) FAIL() << "espeak-ng and sox are needed";
      GTEST_SKIP() << "espeak-ng or sox missing";
    }
    char dir[] = "/tmp/corvane_audio_meeting_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
    // A phrase and a chirp, three seconds in all, at the device's rate; and silence.
    ASSERT_TRUE(Run({"espeak-ng", "-s", "190", "-w", File("phrase.wav"), "the quick brown fox jumps"}));
    ASSERT_TRUE(Run({"sox", File("phrase.wav"), "-r", "48000", "-c", "2", "-b", "16", File("phrase48.wav"), "pad", "0", "0.2"}));
    ASSERT_TRUE(Run({"sox", "-n", "-r", "48000", "-c", "2", "-b", "16", File("chirp.wav"), "synth", "0.8", "sine", "300-3000",
                     "vol", "0.5"}));
    ASSERT_TRUE(Run({"sox", File("phrase48.wav"), File("chirp.wav"), File("speech.wav")}));
    ASSERT_TRUE(Run({"sox", "-n", "-r", "48000", "-c", "2", "-b", "16", File("quiet.wav"), "trim", "0", "1"}));
  }
  void TearDown() override {
    EngineMeetingTest::TearDown();
    if (!m_dir.empty()) media_interop::RunProgram({"rm", "-rf", m_dir});
  }
  std::string File(const std::string& name) const { return m_dir + "/" + name; }
  static bool Run(const std::vector<std::string>& argv) { return media_interop::RunProgram(argv).status == 0; }
  // The first channel of one of the files made here (two channels).
  std::vector<double> Said(const std::string& name) const {
    media_interop::ProgramResult r =
        media_interop::RunProgram({"sox", File(name), "-t", "raw", "-e", "signed", "-b", "16", "-"});
    std::vector<int16_t> pcm(r.out.size() / 2);
    std::copy_n(reinterpret_cast<const int16_t*>(r.out.data()), pcm.size(), pcm.data());
    return Channel(pcm, 2, 0);
  }

  // A member on the file devices: it captures the file given (looped) and plays into <name>.wav.
  ClientProcess& Member(long long user, const std::string& name, int role, const std::string& capture) {
    setenv("CORVANE_AUDIO_BACKEND", "file", 1);
    setenv("CORVANE_AUDIO_CAPTURE", File(capture).c_str(), 1);
    setenv("CORVANE_AUDIO_PLAYOUT", File(name + ".wav").c_str(), 1);
    ClientProcess& c = Join(user, name, role);
    unsetenv("CORVANE_AUDIO_BACKEND");
    unsetenv("CORVANE_AUDIO_CAPTURE");
    unsetenv("CORVANE_AUDIO_PLAYOUT");
    EXPECT_TRUE(Joined(c, user)) << Tail(c);
    EXPECT_TRUE(Until([&] { return c.Has("audio join 1"); })) << Tail(c);
    return c;
  }
  // The member speaks: the microphone opens.
  void Speak(ClientProcess& c) {
    const size_t before = c.CountWith("audio mic opened");
    EXPECT_EQ(Do(c, "mic open"), "1");
    EXPECT_TRUE(Until([&] { return c.CountWith("audio mic opened") > before; })) << Tail(c);
  }
  void Listen(ClientProcess& c) { EXPECT_EQ(Do(c, "speaker open"), "1"); }
  // Ann (the host) and Ben (an attendee) in a meeting of the script and codec, each capturing
  // the file given; false when that failed (the failure is reported).
  bool AnnAndBen(const std::string& script, int codec, const std::string& annCapture, const std::string& benCapture) {
    StartMeeting(script, Conf(codec));
    if (HasFatalFailure()) return false;
    ann = &Member(kAnn, "ann", 1, annCapture);
    ben = &Member(kBen, "ben", 8, benCapture);
    return !HasFailure();
  }
  // The listener opens its speaker, the speaker its microphone, and the listener's level reports
  // tell it hears the speaker.
  bool Hears(ClientProcess& listener, ClientProcess& speaker, long long speakerId) {
    Listen(listener);
    Speak(speaker);
    return Until([&] { return Heard(listener, speakerId); });
  }
  // Ends a member; its played file is complete.
  void Quit(ClientProcess& c) {
    ASSERT_TRUE(c.Send("quit"));
    EXPECT_EQ(c.Wait(30000), 0) << Tail(c);
  }

  ClientProcess* ann = nullptr;
  ClientProcess* ben = nullptr;
  std::string m_dir;
};

class AudioMeetingCodecs : public AudioMeeting, public ::testing::WithParamInterface<int> {};

TEST_P(AudioMeetingCodecs, SpeechReachesTheListenerAndAMuteSilencesItByTheNextSweep) {
  ASSERT_TRUE(AnnAndBen("sessions 1\n", GetParam(), "speech.wav", "quiet.wav"));
  ASSERT_TRUE(Hears(*ben, *ann, kAnn)) << Tail(*ben);
  // Ben hears Ann for two rounds of her phrase (the level comes five times a second).
  const size_t heard = Levels(*ben, kAnn).size();
  ASSERT_TRUE(Until([&] { return Levels(*ben, kAnn).size() >= heard + 35; })) << Tail(*ben);
  EXPECT_EQ(Do(*ann, "mute mic 1"), "1");
  ASSERT_TRUE(Until([&] { return Levels(*ben, kAnn).back() == 0; }, 15000)) << Tail(*ben);
  Quit(*ben);

  const std::vector<double> said = Said("speech.wav");
  const std::vector<double> played = PlayedChannel0(File("ben.wav"));
  ASSERT_GT(played.size(), said.size() * 2) << "Ben played " << played.size() << " frames";
  double score = 0;
  const int at = DelayOf(said, played, static_cast<int>(played.size() - said.size()), &score);
  EXPECT_GE(score, 0.8) << "at frame " << at;
  const std::vector<double> part(played.begin() + at, played.begin() + at + static_cast<long>(said.size()));
  const double db = Db(Rms(part) / Rms(said));
  EXPECT_NEAR(db, 0, 3);
  std::printf("codec %d: correlation %.3f, level %+.2f dB\n", GetParam(), score, db);
}

INSTANTIATE_TEST_SUITE_P(AacAndSpeex, AudioMeetingCodecs, ::testing::Values(106, 97));

TEST_F(AudioMeeting, ThreeSpeakersAtOnceAreHeardInThreePlaySlots) {
  for (auto [name, hz] : {std::pair{"low.wav", "500"}, {"mid.wav", "1100"}, {"high.wav", "1700"}})
    ASSERT_TRUE(Run({"sox", "-n", "-r", "48000", "-c", "2", "-b", "16", File(name), "synth", "2", "sine", hz, "vol", "0.3"}));
  StartMeeting("sessions 1\n", Conf(106));
  if (HasFatalFailure()) return;
  ClientProcess& low = Member(kAnn, "ann", 1, "low.wav");
  ClientProcess& mid = Member(kBen, "ben", 8, "mid.wav");
  ClientProcess& high = Member(kCay, "cay", 8, "high.wav");
  ClientProcess& dee = Member(kDee, "dee", 8, "quiet.wav");
  if (HasFailure()) return;
  Listen(dee);
  for (ClientProcess* c : {&low, &mid, &high}) Speak(*c);
  ASSERT_TRUE(Until([&] { return Heard(dee, kAnn) && Heard(dee, kBen) && Heard(dee, kCay); })) << Tail(dee);
  const size_t heard = Levels(dee, kCay).size();
  ASSERT_TRUE(Until([&] { return Levels(dee, kCay).size() >= heard + 15; })) << Tail(dee);
  Quit(dee);
  // The last two seconds Dee played hold all three tones well above the rest of the spectrum.
  std::vector<double> played = PlayedChannel0(File("dee.wav"));
  ASSERT_GT(played.size(), size_t{kRate} * 2);
  played.erase(played.begin(), played.end() - kRate * 2);
  const size_t n = 65536;
  const std::vector<double> spectrum = Spectrum(played, n);
  auto bin = [&](double hz) { return spectrum[static_cast<size_t>(hz * n / kRate + 0.5)]; };
  const double floor = bin(800) + bin(1400) + bin(2300);
  for (double hz : {500.0, 1100.0, 1700.0}) EXPECT_GT(bin(hz), 10 * floor) << hz << " Hz";
}

TEST_F(AudioMeeting, TheHostsMuteClosesAMembersMicrophone) {
  ASSERT_TRUE(AnnAndBen("sessions 1\n", 106, "quiet.wav", "speech.wav"));
  ASSERT_TRUE(Hears(*ann, *ben, kBen)) << Tail(*ann);
  EXPECT_EQ(Do(*ann, "usermute " + std::to_string(kBen)), "1");
  EXPECT_TRUE(Until([&] { return ben->Has("audio mic closed"); })) << Tail(*ben);
  EXPECT_EQ(Do(*ben, "audio state"), "0 0");
}

TEST_F(AudioMeeting, ALostLinkClosesTheMicrophoneAndTheMemberComesBackListening) {
  ASSERT_TRUE(AnnAndBen("sessions 1\nat 20000 drop " + std::to_string(kBen) + "\n", 106, "quiet.wav", "speech.wav"));
  ASSERT_TRUE(Hears(*ann, *ben, kBen)) << Tail(*ann);
  // The server drops Ben's links at 20 s: the microphone closes, Ben's engine reconnects and its
  // audio session registers again, in listen mode.
  ASSERT_TRUE(Until([&] { return ben->Has("room reconnecting"); })) << Tail(*ben);
  EXPECT_TRUE(Until([&] { return ben->Has("audio mic closed"); })) << Tail(*ben);
  ASSERT_TRUE(Until([&] { return ben->CountWith("audio join 1") >= 2; })) << Tail(*ben);
  EXPECT_EQ(Do(*ben, "audio state"), "0 0");
  const size_t before = Levels(*ann, kBen).size();
  Speak(*ben);
  EXPECT_TRUE(Until([&] {
    const std::vector<int> levels = Levels(*ann, kBen);
    return levels.size() > before && levels.back() > 0;
  })) << Tail(*ann);
}

// A media file that Cay plays while Ann, the host, speaks, heard by Ben. With the speak channel
// kept (set_allow_lod_with_mic, as Peltrix sets it) Ann is heard all through the file and her
// microphone never closes; without it the file closes her microphone (she is told), and after
// the file nothing of hers is heard until she opens it herself.
//
// What Ben played holds her chirp, the end of each cycle of her speech, in most cycles where she
// is heard, and in none where she is not: a loaded machine's jitter buffer may conceal or
// stretch a part of a cycle, which lowers that cycle's score and no other's. That none of her
// packets reach him is told by his engine's level reports, counted against another speaker's.
class AudioMediaFile : public AudioMeeting, public ::testing::WithParamInterface<bool> {
 protected:
  static std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", s);
    return text;
  }
  double BenPlayed() { return static_cast<double>(PlayedChannel0(File("ben.wav")).size()) / kRate; }
  size_t AnnLevels() { return Levels(*ben, kAnn).size(); }
  // The best score of Ann's chirp in each cycle of Ben's played file from `from` on, over
  // `cycles` windows of a cycle and a second (so that each holds a chirp whole), once he
  // played them.
  std::vector<double> Scores(double from, int cycles) {
    const double last = from + cycles * m_cycle + 1;
    EXPECT_TRUE(Until([&] { return BenPlayed() >= last; }, 120000)) << "Ben played " << BenPlayed() << " s";
    const std::vector<double> played = PlayedChannel0(File("ben.wav"));
    std::vector<double> scores;
    for (int k = 0; k < cycles; ++k) {
      const size_t begin = static_cast<size_t>((from + k * m_cycle) * kRate),
                   end = std::min(played.size(), static_cast<size_t>((from + (k + 1) * m_cycle + 1) * kRate));
      if (end <= begin + m_chirp.size()) break;
      const std::vector<double> window(played.begin() + static_cast<long>(begin),
                                       played.begin() + static_cast<long>(end));
      double score = 0;
      DelayOf(m_chirp, window, static_cast<int>(window.size() - m_chirp.size()), &score);
      scores.push_back(score);
    }
    std::printf("chirp scores from %s:", Seconds(from).c_str());
    for (double s : scores) std::printf(" %.3f", s);
    std::printf("\n");
    return scores;
  }
  // Ann is heard in Ben's played file from `from` on: her chirp in most of `cycles` cycles.
  void HeardFrom(double from, int cycles) {
    const std::vector<double> scores = Scores(from, cycles);
    const auto found = std::count_if(scores.begin(), scores.end(), [](double s) { return s >= 0.6; });
    EXPECT_GT(2 * found, cycles) << "her chirp in " << found << " of " << cycles << " cycles from " << Seconds(from);
  }
  // Nothing of Ann's in Ben's played file from `from` on, for `cycles` cycles.
  void NotHeardFrom(double from, int cycles) {
    const std::vector<double> scores = Scores(from, cycles);
    EXPECT_EQ(scores.size(), static_cast<size_t>(cycles));
    for (double s : scores) EXPECT_LT(s, 0.3) << "her chirp from " << Seconds(from);
  }
  // Ben's engine reported Ann's level above 0 after its first `from` reports (it reports 0 in
  // her pauses too, so no report's value tells that her packets stopped).
  void ReachedSince(size_t from) {
    const std::vector<int> levels = Levels(*ben, kAnn);
    EXPECT_TRUE(levels.size() > from && std::any_of(levels.begin() + static_cast<long>(from), levels.end(),
                                                    [](int l) { return l > 0; }))
        << Tail(*ben);
  }
  // Ben's reports of Ann's level above 0 after his `n`th of Cay's.
  size_t AnnReportsAfterCays(size_t n) {
    size_t cays = 0, anns = 0;
    for (const std::string& line : ben->lines) {
      if (LevelOf(line, kCay) >= 0) ++cays;
      if (cays >= n && LevelOf(line, kAnn) > 0) ++anns;
    }
    return anns;
  }
  std::vector<double> m_chirp;
  double m_cycle = 0;  // speech.wav's length, which the capture loops
};

TEST_P(AudioMediaFile, AClipKeepsTheHostsMicrophoneOrClosesItUntilSheOpensIt) {
  const bool kept = GetParam();
  // Six seconds of a test picture and a 440 Hz tone, as H.264 and AAC.
  const std::vector<std::string> clip = {
      "ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=15", "-f", "lavfi",
      "-i", "sine=frequency=440:sample_rate=44100", "-t", "6", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
      File("clip.mp4")};
  ASSERT_TRUE(Run(clip));
  m_chirp = Said("chirp.wav");
  m_cycle = static_cast<double>(Said("speech.wav").size()) / kRate;
  StartMeeting("sessions 20 2 1\n",
               "<conf><lod enable=\"true\"/><video enable=\"true\" maxfps=\"15\" maxsize=\"40\"/>"
               "<audio enable=\"true\" codec=\"106\"/></conf>");
  if (HasFatalFailure()) return;
  ann = &Member(kAnn, "ann", 1, "speech.wav");
  ben = &Member(kBen, "ben", 8, "quiet.wav");
  ClientProcess& cay = Member(kCay, "cay", 4, "quiet.wav");
  if (HasFailure()) return;
  for (ClientProcess* c : {ann, ben, &cay}) {
    if (kept) EXPECT_EQ(Do(*c, "audio lodwithmic"), "1");
    ASSERT_TRUE(Until([&] { return c->Has("lod joinconfirm 1"); })) << Tail(*c);
  }
  ASSERT_TRUE(Hears(*ben, *ann, kAnn)) << Tail(*ben);
  ASSERT_EQ("1", Do(cay, "lodadd clip " + File("clip.mp4")));
  const std::string id = "local*" + std::to_string(kCay) + "*clip*" + File("clip.mp4");
  ASSERT_TRUE(Until([&] { return cay.Has("lod add " + id); })) << Tail(cay);
  ASSERT_EQ("1", Do(cay, "lodstart " + id + " 0 -1"));
  ASSERT_TRUE(Until([&] { return !ann->Last("lod playing " + id + " ").empty(); })) << Tail(*ann);
  ASSERT_TRUE(Until([&] { return !ben->Last("lod playing " + id + " ").empty(); })) << Tail(*ben);
  const double during = BenPlayed();
  const size_t levelsDuring = AnnLevels();
  if (kept) {
    // Heard through the file, longer than it.
    HeardFrom(during, 4);
    EXPECT_EQ(ann->CountWith("audio mic closed"), 0u) << Tail(*ann);
  } else {
    ASSERT_TRUE(Until([&] { return ann->Has("audio mic closed"); })) << Tail(*ann);
  }
  EXPECT_EQ(Do(*ann, "audio state"), kept ? "1 0" : "0 0");
  const size_t opened = ann->CountWith("audio mic opened");

  // The file stops; once Ann's audio module saw its channel go, her microphone is as it was.
  ASSERT_EQ("1", Do(cay, "lodstop " + id));
  ASSERT_TRUE(Answers(*ann, "audio lod", "0")) << Tail(*ann);
  EXPECT_EQ(Do(*ann, "audio state"), kept ? "1 0" : "0 0");
  EXPECT_EQ(ann->CountWith("audio mic opened"), opened) << Tail(*ann);
  if (kept) {
    HeardFrom(BenPlayed() + 0.5, 3);
    ReachedSince(levelsDuring);
    return;
  }
  // Closed: Cay opens her silent microphone, and Ben's engine reports her level at each sweep of
  // its play slots. Ann's reports (one a sweep for four sweeps after each packet of hers) end
  // before Cay's fifth, her last packets being older than Cay's first; after it, through three
  // cycles of Ben's play and twenty more sweeps, none above 0 comes (a 0 tells she fell silent),
  // nor does her chirp.
  Speak(cay);
  ASSERT_TRUE(Until([&] { return Levels(*ben, kCay).size() >= 5; })) << Tail(*ben);
  NotHeardFrom(BenPlayed() + 0.5, 3);
  ASSERT_TRUE(Until([&] { return Levels(*ben, kCay).size() >= 25; })) << Tail(*ben);
  EXPECT_EQ(AnnReportsAfterCays(5), 0u) << Tail(*ben);
  // Opened by Ann, it is heard again.
  Speak(*ann);
  const double reopened = BenPlayed() + 0.5;
  const size_t levelsReopened = AnnLevels();
  HeardFrom(reopened, 3);
  ReachedSince(levelsReopened);
}

INSTANTIATE_TEST_SUITE_P(KeptAndClosed, AudioMediaFile, ::testing::Bool());

}  // namespace
}  // namespace corvane_test
