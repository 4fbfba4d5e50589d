// Meetings of whole engines (corvane_engine_client processes on the corvane_meeting_server
// program, whose media-file root server confirms and relays): Ann lists a clip of her own and
// starts it; her kernel plays it, both members see it start and play; Ben pauses, resumes, skips
// and stops it through commands to Ann's client, and the item leaves Ben's list at the stop.
// The owner's lost link stops the clip, and her client plays it on once she is back. A clip
// that played to its end is added and shown again.
// Once started, the clip's pictures reach Ben and Cay in order on the media-file video channel,
// their audio modules play the clip's tone from the media-file audio channel (into the file
// devices' WAV files), and the units the server relayed are a stream that ffprobe reads and AAC
// that faad decodes into the same tone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/played_wav.h"
#include "tests/support/video/synthetic_camera.h"
#include "tools/meeting_client/host_and_attendee_meeting.h"

namespace corvane_test {
namespace {

const char* const kSessions = "sessions 20 2 1\n";
const char* const kConf =
    "<conf><lod enable=\"true\"/><video enable=\"true\" maxfps=\"15\" maxsize=\"40\"/>"
    "<audio codec=\"106\"/></conf>";
// The same with the audio module on, which plays the media-file audio channel.
const char* const kHearingConf =
    "<conf><lod enable=\"true\"/><video enable=\"true\" maxfps=\"15\" maxsize=\"40\"/>"
    "<audio enable=\"true\" codec=\"106\"/></conf>";

constexpr int kWidth = 320, kHeight = 240, kFps = 15;
constexpr int kClipFrames = 90;  // six seconds
// A clip whose first loop (a minute and a half) outlasts the wait for a viewer's pictures (a
// minute at the most), so that what the viewer is shown by then comes from one loop, however
// slow the machine.
constexpr int kLongClipFrames = 90 * kFps;
constexpr long long kCay = 5000000003;
const std::string kLodUser = "9151314442816847872";  // the video module's user of the media file

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class LodMeeting : public HostAndAttendeeMeeting {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/lod_units_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    units = dir;
    serverArgs = {"--lod-units", units};
  }
  // Starts the meeting on the script and configuration with Ann in annRole, and makes the clip.
  void Begin(const std::string& script = kSessions, int annRole = 1, const char* conf = kConf,
             int frames = kClipFrames) {
    Meet(script, conf, "lod joinconfirm 1", annRole);
    if (HasFatalFailure()) return;
    clip = tmp + "/clip.mp4";
    MakeClip(frames);
  }
  // With hearing set, every member but Ann plays into <units>/<user>.wav on the file devices.
  void BeforeJoin(long long user) override {
    if (hearing && user != kAnn) {
      setenv("CORVANE_AUDIO_BACKEND", "file", 1);
      setenv("CORVANE_AUDIO_PLAYOUT", Played(user).c_str(), 1);
    } else {
      unsetenv("CORVANE_AUDIO_BACKEND");
      unsetenv("CORVANE_AUDIO_PLAYOUT");
    }
  }
  std::string Played(long long user) const { return units + "/" + std::to_string(user) + ".wav"; }
  // The clip's pictures the viewer was shown: how many, the first and last mark, whether each had
  // a higher mark than the one before. Read once done holds of them (or at the deadline).
  struct Shown {
    long long count = 0, first = 0, last = 0;
    int inOrder = 0;
    std::string answer;
  };
  Shown ShownWhen(ClientProcess& viewer, const std::function<bool(const Shown&)>& done) {
    Shown s;
    Until([&] {
      s.answer = clients.Do(viewer, "frames " + kLodUser, 60000);
      std::istringstream(s.answer) >> s.count >> s.first >> s.last >> s.inOrder;
      return done(s);
    });
    return s;
  }
  void TearDown() override {
    hearing = false;
    BeforeJoin(0);
    HostAndAttendeeMeeting::TearDown();
    if (!units.empty()) ASSERT_EQ(0, std::system(("rm -rf " + units).c_str()));
  }
  // The synthetic camera's marked pictures 1 to frames with a 440 Hz tone, as H.264 and AAC in MP4.
  void MakeClip(int frames) {
    const std::string make =
        "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt bgra -s " + std::to_string(kWidth) + "x" +
        std::to_string(kHeight) + " -r " + std::to_string(kFps) +
        " -i - -f lavfi -i sine=frequency=440:sample_rate=44100 -t " + std::to_string(frames / kFps) +
        " -c:v libx264 -pix_fmt yuv420p -c:a aac " + clip;
    FILE* pipe = popen(make.c_str(), "w");
    ASSERT_NE(nullptr, pipe);
    std::vector<uint8_t> picture(static_cast<size_t>(kWidth) * kHeight * 4);
    for (uint32_t n = 1; n <= static_cast<uint32_t>(frames); ++n) {
      DrawBgra(picture.data(), kWidth, kHeight, 0, FrameMarks{n, 0});
      ASSERT_EQ(picture.size(), std::fwrite(picture.data(), 1, picture.size(), pipe));
    }
    ASSERT_EQ(0, pclose(pipe));
  }
  std::string clip, units;
  bool hearing = false;
};

TEST_F(LodMeeting, AClipIsStartedPausedResumedAndStoppedAcrossTheMeeting) {
  Begin();
  if (HasFatalFailure()) return;
  ASSERT_EQ("1", Do(*ann, "lodadd clip " + clip));
  const std::string id = "local*" + std::to_string(kAnn) + "*clip*" + clip;
  ASSERT_TRUE(Until([&] { return ann->Has("lod add " + id); })) << Tail(*ann);
  // Looped until stopped (-1): the clip's six seconds are no deadline for the steps before the
  // stop, which a loaded machine makes longer (a clip that ended has nothing left to stop).
  ASSERT_EQ("1", Do(*ann, "lodstart " + id + " 0 -1"));
  for (ClientProcess* c : {ann, ben})
    ASSERT_TRUE(Until([&] { return c->CountWith("lod start " + id + " ") >= 1; })) << Tail(*c);
  ASSERT_TRUE(Until([&] { return !ben->Last("lod playing " + id + " 1").empty(); })) << Tail(*ben);
  // Ben pauses Ann's clip: a stop with the played time reaches Ann's client, which stops it.
  ASSERT_EQ("1", Do(*ben, "lodpause " + id));
  for (ClientProcess* c : {ann, ben})
    ASSERT_TRUE(Until([&] { return !c->Last("lod pause " + id).empty(); })) << Tail(*c);
  // Resumed from where it paused, then stopped for everyone.
  ASSERT_EQ("1", Do(*ben, "lodstart " + id + " 0 -1"));
  ASSERT_TRUE(Until([&] { return ben->CountWith("lod start " + id + " ") >= 2; })) << Tail(*ben);
  ASSERT_EQ("1", Do(*ben, "lodskip " + id + " 2000"));
  for (ClientProcess* c : {ann, ben})
    ASSERT_TRUE(Until([&] { return c->Last("lod skip " + id).rfind("lod skip " + id + " 2000 ", 0) == 0; }))
        << Tail(*c);
  ASSERT_EQ("1", Do(*ben, "lodstop " + id));
  for (ClientProcess* c : {ann, ben})
    ASSERT_TRUE(Until([&] { return !c->Last("lod stop " + id).empty(); })) << Tail(*c);
  EXPECT_EQ("0", Do(*ben, "lodstart " + id + " 0 1")) << "another's file leaves the list at its stop";
  EXPECT_EQ("1", Do(*ann, "lodstart " + id + " 0 1")) << "the owner keeps it";
}

// A presenter shows the same file again after it played to its end: adding it again is taken
// and announces it to her once more, and each showing starts, plays and ends on both copies,
// with the clip's pictures reaching Ben the second time too. The second showing loops until Ben
// has seen them, as many as a slow machine needs, and ends at Ann's stop.
TEST_F(LodMeeting, AClipThatPlayedToItsEndIsAddedAndShownAgain) {
  Begin();
  if (HasFatalFailure()) return;
  const std::string id = "local*" + std::to_string(kAnn) + "*clip*" + clip;
  for (size_t showing = 1; showing <= 2; ++showing) {
    SCOPED_TRACE("showing " + std::to_string(showing));
    ASSERT_EQ("1", Do(*ann, "lodadd clip " + clip));
    ASSERT_TRUE(Until([&] { return ann->CountWith("lod add " + id) == showing; })) << Tail(*ann);
    ASSERT_EQ("1", Do(*ann, "lodstart " + id + (showing == 1 ? " 0 1" : " 0 -1")));
    for (ClientProcess* c : {ann, ben})
      ASSERT_TRUE(Until([&] { return c->CountWith("lod start " + id + " ") == showing; })) << Tail(*c);
    if (showing == 2) {
      ASSERT_TRUE(Until([&] { return ben->Has("video join " + kLodUser); })) << Tail(*ben);
      ASSERT_EQ("1", Do(*ben, "display " + kLodUser));
      const Shown shown = ShownWhen(*ben, [](const Shown& s) { return s.count >= 10; });
      EXPECT_GE(shown.count, 10) << shown.answer << Tail(*ben);
      ASSERT_EQ("1", Do(*ann, "lodstop " + id));
    }
    // Played once, the clip ends by itself everywhere; looped, at the stop.
    for (ClientProcess* c : {ann, ben})
      ASSERT_TRUE(Until([&] { return c->CountWith("lod stop " + id) == showing; })) << Tail(*c);
  }
}

// The tone in played samples at 48 kHz: zero crossings in the 10 ms blocks that are not silent,
// and how long those blocks last in all.
struct Heard {
  double hz = 0;
  double seconds = 0;
};
Heard ToneHeard(const std::vector<double>& samples) {
  constexpr size_t kBlock = 480;
  int crossings = 0, loud = 0;
  for (size_t at = 0; at + kBlock <= samples.size(); at += kBlock) {
    double energy = 0;
    for (size_t i = at; i < at + kBlock; ++i) energy += samples[i] * samples[i];
    if (std::sqrt(energy / kBlock) < 100) continue;
    ++loud;
    for (size_t i = at + 1; i < at + kBlock; ++i) crossings += (samples[i - 1] < 0) != (samples[i] < 0);
  }
  Heard h;
  h.seconds = loud * 0.01;
  if (loud > 0) h.hz = crossings / 2.0 / h.seconds;
  return h;
}

// The tone in a 16-bit PCM WAV (faad's output): the frequency from zero crossings of the first
// channel over the samples after the header, and that channel's RMS; 0 Hz when there are too few.
struct Tone {
  double hz = 0;
  double rms = 0;
  int rate = 0;
};
Tone ToneOf(const std::string& wav) {
  Tone t;
  if (wav.size() < 44 + 8000) return t;
  auto u16 = [&](size_t at) { return static_cast<int>(static_cast<uint8_t>(wav[at]) | static_cast<uint8_t>(wav[at + 1]) << 8); };
  const int channels = u16(22);
  t.rate = u16(24) | u16(26) << 16;
  const size_t frame = static_cast<size_t>(channels) * 2;
  std::vector<int16_t> left;
  for (size_t at = 44; channels > 0 && at + frame <= wav.size(); at += frame)
    left.push_back(static_cast<int16_t>(u16(at)));
  int crossings = 0;
  double energy = 0;
  for (size_t i = 0; i < left.size(); ++i) {
    energy += static_cast<double>(left[i]) * left[i];
    if (i > 0) crossings += (left[i - 1] < 0) != (left[i] < 0);
  }
  if (t.rate > 0 && !left.empty()) {
    t.hz = crossings / 2.0 / (static_cast<double>(left.size()) / t.rate);
    t.rms = std::sqrt(energy / static_cast<double>(left.size()));
  }
  return t;
}

TEST_F(LodMeeting, AStartedClipIsSeenAndHeardByTheOthersAndItsUnitsAreAStreamAndATone) {
  hearing = true;
  Begin(kSessions, 1, kHearingConf, kLongClipFrames);
  if (HasFatalFailure()) return;
  BeforeJoin(kCay);
  ClientProcess& cay = Join(kCay, "Cay", 8);
  ASSERT_TRUE(Joined(cay, kCay)) << Tail(cay);
  for (ClientProcess* c : {ann, ben, &cay})
    ASSERT_TRUE(Until([&] { return c->Has("lod joinconfirm 1") && c->Has("video joinconfirm 1"); })) << Tail(*c);
  for (ClientProcess* c : {ben, &cay}) {
    ASSERT_TRUE(Until([&] { return c->Has("audio join 1"); })) << Tail(*c);
    EXPECT_EQ("1", Do(*c, "speaker open"));
  }
  ASSERT_EQ("1", Do(*ann, "lodadd clip " + clip));
  const std::string id = "local*" + std::to_string(kAnn) + "*clip*" + clip;
  ASSERT_TRUE(Until([&] { return ann->Has("lod add " + id); })) << Tail(*ann);
  // Looped until Ben stops it, so that the stop has a clip to stop however long the steps before
  // it take.
  ASSERT_EQ("1", Do(*ann, "lodstart " + id + " 0 -1"));
  for (ClientProcess* c : {ben, &cay}) {
    ASSERT_TRUE(Until([&] { return c->CountWith("lod start " + id + " ") >= 1; })) << Tail(*c);
    ASSERT_TRUE(Until([&] { return c->Has("video join " + kLodUser); })) << Tail(*c);
    ASSERT_EQ("1", Do(*c, "display " + kLodUser));
  }
  // A viewer that falls behind skips pictures, so how many it is shown depends on the machine's
  // speed; what the clip promises is its marks in order, none twice, within a loop (the first one
  // outlasts this wait), and that the stream goes on: a later mark comes after the ones seen.
  const std::vector<ClientProcess*> viewers{ben, &cay};
  std::vector<Shown> early;
  for (ClientProcess* c : viewers) {
    early.push_back(ShownWhen(*c, [](const Shown& s) { return s.count >= 20; }));
    const Shown& s = early.back();
    ASSERT_GE(s.count, 20) << s.answer << Tail(*c);
    EXPECT_EQ(1, s.inOrder) << s.answer;
    EXPECT_GE(s.first, 1) << s.answer;
    EXPECT_LE(s.last, kLongClipFrames) << s.answer;
  }
  // The clip's tone as each audio module played it: a second of it is enough to measure. The
  // receive noise suppressor the speaker turns on for every play slot takes a steady tone for
  // noise and lowers it by 15 dB within a second (from RMS 2048 to about 360), so the threshold of
  // a loud block sits below that.
  for (long long user : {kBen, kCay}) {
    Heard heard;
    Until([&] {
      heard = ToneHeard(PlayedChannel0(Played(user)));
      return heard.seconds >= 1.0;
    });
    ASSERT_GE(heard.seconds, 1.0) << user << " heard no tone" << Tail(user == kBen ? *ben : cay);
    EXPECT_NEAR(440.0, heard.hz, 20.0) << user;
  }
  for (size_t i = 0; i < viewers.size(); ++i) {
    const Shown later = ShownWhen(*viewers[i], [&](const Shown& s) { return s.last > early[i].last; });
    EXPECT_GT(later.last, early[i].last) << "the stream stopped: " << later.answer << Tail(*viewers[i]);
  }
  ASSERT_EQ("1", Do(*ben, "lodstop " + id));
  ASSERT_TRUE(Until([&] { return !ann->Last("lod stop " + id).empty(); })) << Tail(*ann);

  const std::string probe = "ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 " +
                            units + "/lod.h264 > " + units + "/probe.txt";
  ASSERT_EQ(0, std::system(probe.c_str()));
  EXPECT_EQ("h264\n", Read(units + "/probe.txt"));
  EXPECT_EQ(0, std::system(("ffmpeg -nostdin -v error -f h264 -i " + units + "/lod.h264 -f null - 2> " + units +
                            "/errors.txt").c_str()));
  EXPECT_EQ("", Read(units + "/errors.txt")) << "ffmpeg reports no error";
  const std::string aac = Read(units + "/lod.aac");
  ASSERT_GE(aac.size(), 1000u) << "the clip's sound was relayed";
  ASSERT_EQ(0, std::system(("faad -q -o " + units + "/lod.wav " + units + "/lod.aac").c_str()));
  const Tone tone = ToneOf(Read(units + "/lod.wav"));
  EXPECT_NEAR(440.0, tone.hz, 20.0) << "at " << tone.rate << " Hz";
  // The clip's mono sine (RMS 2896) copied to each of the player's two channels at its own level:
  // the level the resampling, encoding and relay keep.
  EXPECT_NEAR(2896.0, tone.rms, 300.0);
}

TEST_F(LodMeeting, TheOwnersLostLinkStopsTheClipAndItPlaysOnOnceBack) {
  Begin("sessions 20\nat 15000 drop " + std::to_string(kAnn) + "\n", 3);
  if (HasFatalFailure()) return;
  ASSERT_EQ("1", Do(*ann, "lodadd clip " + clip));
  const std::string id = "local*" + std::to_string(kAnn) + "*clip*" + clip;
  ASSERT_TRUE(Until([&] { return ann->Has("lod add " + id); })) << Tail(*ann);
  ASSERT_EQ("1", Do(*ann, "lodstart " + id + " 0 50"));
  ASSERT_TRUE(Until([&] { return !ben->Last("lod playing " + id + " ").empty(); })) << Tail(*ben);
  ASSERT_FALSE(ann->Has("room reconnecting")) << "the clip plays before the drop" << Tail(*ann);
  ASSERT_TRUE(Until([&] { return ann->Has("room reconnecting"); })) << Tail(*ann);
  // The loss stopped the clip in Ann's kernel; the server's stop confirmation with no file after
  // her session registers again makes her client, a presenter, play it on from its position.
  for (ClientProcess* c : {ann, ben}) {
    ASSERT_TRUE(Until([&] { return c->CountWith("lod start " + id + " ") >= 2; })) << Tail(*c);
    long long current = 0;
    std::istringstream(c->Last("lod start " + id + " ").substr(10 + id.size())) >> current;
    EXPECT_GT(current, 0) << c->Last("lod start " + id + " ");
  }
}

}  // namespace
}  // namespace corvane_test
