// Meetings of whole engines, one corvane_engine_client process each, on the corvane_meeting_server
// program: one member's camera (the synthetic camera behind its application) reaches a member who
// displays it in the order drawn, none twice, for as long as it sends; the active video, the
// synchronised display and the gateway push reach every member; forced parameters are taken from
// a host and refused from an attendee; a lost link reports the videos gone and the rejoin brings
// them back; hardware decoding hands out Annex B that ffprobe and ffmpeg accept; the host's
// camera command closes a member's camera.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <tuple>
#include <vector>
#include <sstream>
#include <string>

#include "tools/meeting_client/engine_meeting_fixture.h"

namespace corvane_test {
namespace {

const char* const kSessions = "sessions 2\n";
// Video on, up to 640 x 480 (size code 40) at 30 frames a second.
const char* const kConf = "<conf><video enable=\"true\" maxfps=\"30\" maxsize=\"40\"/></conf>";
constexpr long long kAnn = 5000000001;  // the host
constexpr long long kBen = 5000000002;
constexpr long long kCay = 5000000003;

std::string N(long long v) {
  return std::to_string(v);
}

// The fields of a "frames" answer: count, first and last counter, in order, size.
struct Frames {
  long long count = 0, first = 0, last = 0;
  int inOrder = 0;
  std::string size;
};
Frames ParseFrames(const std::string& answer) {
  Frames f;
  std::istringstream(answer) >> f.count >> f.first >> f.last >> f.inOrder >> f.size;
  return f;
}

class VideoMeeting : public EngineMeetingTest {
 protected:
  // Starts the meeting with the members given (user, name, role) joined and registered with
  // the video session.
  void Meet(std::initializer_list<std::tuple<long long, const char*, int>> members, const std::string& steps = "") {
    StartMeeting(kSessions + steps, kConf);
    if (HasFatalFailure()) return;
    for (auto [user, name, role] : members) m_members.push_back({&Join(user, name, role), user});
    for (auto [c, user] : m_members) {
      ASSERT_TRUE(Joined(*c, user)) << Tail(*c);
      ASSERT_TRUE(Until([c = c] { return c->Has("video joinconfirm 1"); })) << Tail(*c);
    }
  }
  ClientProcess& Member(long long user) {
    for (auto [c, u] : m_members)
      if (u == user) return *c;
    ADD_FAILURE() << "no member " << user;
    return *m_members.front().first;
  }
  // Opens the member's camera and waits until every member knows its video.
  void OpenCamera(long long user) {
    ClientProcess& c = Member(user);
    ASSERT_EQ("1", Do(c, "camera open"));
    ASSERT_TRUE(Until([&] { return c.Has("video cameraopened"); })) << Tail(c);
    for (auto [m, u] : m_members)
      ASSERT_TRUE(Until([m = m, user] { return m->Has("video join " + N(user)); })) << Tail(*m);
  }
  // The viewer's frames of the user's video once done holds of them (or at the deadline).
  Frames FramesWhen(ClientProcess& viewer, long long user, const std::function<bool(const Frames&)>& done) {
    Frames f;
    Until([&] {
      f = ParseFrames(clients.Do(viewer, "frames " + N(user), 60000));
      return done(f);
    });
    return f;
  }
  Frames FramesOf(ClientProcess& viewer, long long user, long long atLeast) {
    return FramesWhen(viewer, user, [atLeast](const Frames& f) { return f.count >= atLeast; });
  }
  // The stream goes on: the sender, who displays her own picture, draws more frames past counter
  // from, and the viewer is shown the last of them or a later one. The viewer's frames then.
  Frames StreamGoesOn(ClientProcess& sender, long long user, ClientProcess& viewer, long long from, long long more) {
    const Frames drawn = FramesWhen(sender, user, [&](const Frames& f) { return f.last >= from + more; });
    EXPECT_GE(drawn.last, from + more) << "the camera stopped" << Tail(sender);
    const Frames shown = FramesWhen(viewer, user, [&](const Frames& f) { return f.last >= drawn.last; });
    EXPECT_GE(shown.last, drawn.last) << "the viewer's stream stopped" << Tail(viewer);
    return shown;
  }

  std::vector<std::pair<ClientProcess*, long long>> m_members;
};

// A live stream may drop a stale frame anywhere on its way (a slow encoder or a viewer that falls
// behind keeps the newest), so how many arrive depends on the machine's speed; what it promises is
// that those shown come in the order drawn, none twice, and that it goes on: the frames the sender
// draws after the viewer's first ten reach the viewer up to the last of them.
TEST_F(VideoMeeting, ADisplayedCameraArrivesFrameByFrameInOrder) {
  Meet({{kAnn, "Ann", 1}, {kBen, "Ben", 8}});
  if (HasFatalFailure()) return;
  ClientProcess& ann = Member(kAnn);
  ClientProcess& ben = Member(kBen);
  OpenCamera(kAnn);
  if (HasFatalFailure()) return;
  ASSERT_EQ("1", Do(ann, "display " + N(kAnn)));  // her own picture: the frames her camera draws
  ASSERT_EQ("1", Do(ben, "display " + N(kAnn)));
  ASSERT_TRUE(Until([&] { return ben.Has("video display " + N(kAnn)); })) << Tail(ben);
  const Frames early = FramesOf(ben, kAnn, 10);
  ASSERT_GE(early.count, 10) << Tail(ben);
  EXPECT_EQ("320x240", early.size);

  const Frames late = StreamGoesOn(ann, kAnn, ben, early.last, 20);
  // In order and none twice: every frame shown has a higher counter than the one before.
  EXPECT_EQ(1, late.inOrder) << "counters " << late.first << " to " << late.last;
  // Nothing on the way loses a frame the viewer's order check would report.
  for (const std::string& line : ben.lines) EXPECT_EQ(line.find(" but recv "), std::string::npos) << line;

  ASSERT_EQ("1", Do(ben, "undisplay " + N(kAnn)));
  EXPECT_TRUE(Until([&] { return ben.Has("video undisplay " + N(kAnn)); })) << Tail(ben);
}

TEST_F(VideoMeeting, SharedVideoStateReachesEveryMember) {
  Meet({{kAnn, "Ann", 1}, {kBen, "Ben", 8}, {kCay, "Cay", 8}});
  if (HasFatalFailure()) return;
  ClientProcess& ann = Member(kAnn);
  ClientProcess& ben = Member(kBen);
  ClientProcess& cay = Member(kCay);
  OpenCamera(kAnn);
  OpenCamera(kBen);
  if (HasFatalFailure()) return;

  // The host makes Ben's video the active one and shows it to everybody.
  ASSERT_EQ("1", Do(ann, "active " + N(kBen) + " 1"));
  for (ClientProcess* c : {&ben, &cay})
    EXPECT_TRUE(Until([&] { return c->Has("video active " + N(kBen) + " 1"); })) << Tail(*c);
  ASSERT_EQ("1", Do(ann, "display " + N(kBen)));
  ASSERT_EQ("1", Do(ann, "sync 1"));
  EXPECT_TRUE(Until([&] { return cay.Has("video sync 1 " + N(kBen)); })) << Tail(cay);

  // Forced parameters: the host's are taken by Ben; an attendee's are refused by Ann. Cay's
  // active notice after them arrives behind them, so once Ann reports it the refusal is done.
  ASSERT_EQ("1", Do(ann, "param " + N(kBen) + " 176 144 10 3"));
  EXPECT_TRUE(Until([&] { return ben.Has("video layers 320 240 176 144"); })) << Tail(ben);
  ASSERT_EQ("1", Do(cay, "param " + N(kAnn) + " 176 144 10 3"));
  ASSERT_EQ("1", Do(cay, "active " + N(kAnn) + " 1"));
  ASSERT_TRUE(Until([&] { return ann.Has("video active " + N(kAnn) + " 1"); })) << Tail(ann);
  EXPECT_EQ("", ann.Last("video layers")) << Tail(ann);
  EXPECT_EQ("1 320x240@15 q3", Do(ann, "getparam " + N(kAnn)));

  // The gateway push is reported everywhere, the writer included.
  ASSERT_EQ("1", Do(ben, "push " + N(kAnn) + " 1"));
  for (ClientProcess* c : {&ann, &ben, &cay})
    EXPECT_TRUE(Until([&] { return c->Has("video pexip " + N(kAnn)); })) << Tail(*c);
  ASSERT_EQ("1", Do(ben, "push " + N(kAnn) + " 0"));
  for (ClientProcess* c : {&ann, &ben, &cay})
    EXPECT_TRUE(Until([&] { return c->Last("video pexip") == "video pexip 0"; })) << Tail(*c);
}

TEST_F(VideoMeeting, HardwareDecodingHandsOutAnnexBThatFfmpegAccepts) {
  Meet({{kAnn, "Ann", 1}, {kBen, "Ben", 8}});
  if (HasFatalFailure()) return;
  ClientProcess& ben = Member(kBen);
  char dir[] = "/tmp/corvane_video_units_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir));
  const std::string units = std::string(dir) + "/ben.h264";
  ASSERT_EQ("1", Do(ben, "hwdecode 1"));
  ASSERT_EQ("1", Do(ben, "units " + units));
  OpenCamera(kAnn);
  if (HasFatalFailure()) return;
  ASSERT_EQ("1", Do(ben, "display " + N(kAnn)));
  struct stat st {};
  // Two seconds of QVGA at the least (a key frame and what follows).
  ASSERT_TRUE(Until([&] { return stat(units.c_str(), &st) == 0 && st.st_size >= 16000; })) << Tail(ben);
  ASSERT_EQ("1", Do(ben, "undisplay " + N(kAnn)));
  // A decode step still running may hand over one more unit: it goes elsewhere once the file is
  // closed, not into the file the probes read.
  ASSERT_EQ("1", Do(ben, "units /dev/null"));
  const std::string probe = "ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height -of csv=p=0 " +
                            units + " > " + dir + "/probe.txt";
  ASSERT_EQ(0, std::system(probe.c_str()));
  std::ifstream probed(std::string(dir) + "/probe.txt");
  std::string line;
  std::getline(probed, line);
  EXPECT_EQ("h264,320,240", line);
  EXPECT_EQ(0, std::system(("ffmpeg -nostdin -v error -f h264 -i " + units + " -f null - 2> " + dir + "/errors.txt").c_str()));
  std::ifstream errors(std::string(dir) + "/errors.txt");
  EXPECT_EQ("", std::string(std::istreambuf_iterator<char>(errors), {})) << "ffmpeg reports no error";
  for (const char* f : {"/ben.h264", "/probe.txt", "/errors.txt"}) unlink((std::string(dir) + f).c_str());
  rmdir(dir);
}

// Ben's links drop: his engine loses Ann's video with its session and reports it gone, so his
// tile of it does not stay frozen; his rejoin reports it again, and displayed it moves on.
TEST_F(VideoMeeting, ALostLinkReportsTheVideoGoneAndTheRejoinBringsItBack) {
  Meet({{kAnn, "Ann", 1}, {kBen, "Ben", 8}}, "at 3600000 drop " + N(kBen) + "\n");
  if (HasFatalFailure()) return;
  ClientProcess& ann = Member(kAnn);
  ClientProcess& ben = Member(kBen);
  OpenCamera(kAnn);
  if (HasFatalFailure()) return;
  ASSERT_EQ("1", Do(ann, "display " + N(kAnn)));
  ASSERT_EQ("1", Do(ben, "display " + N(kAnn)));
  StreamGoesOn(ann, kAnn, ben, 0, 5);
  ASSERT_FALSE(ben.Has("video leave " + N(kAnn)));

  server.Kill(SIGUSR1);  // the drop, now
  ASSERT_TRUE(Until([&] { return ben.Has("room reconnecting"); })) << Tail(ben);
  EXPECT_TRUE(Until([&] { return ben.Has("video leave " + N(kAnn)); })) << Tail(ben);
  ASSERT_TRUE(Until([&] { return ben.CountWith("video join " + N(kAnn)) >= 2; })) << Tail(ben);
  EXPECT_EQ(1u, ben.CountWith("video leave " + N(kAnn))) << Tail(ben);
  ASSERT_EQ("1", Do(ben, "display " + N(kAnn)));
  // Only the new session can carry what Ann draws from now on.
  StreamGoesOn(ann, kAnn, ben, FramesOf(ann, kAnn, 1).last, 5);
}

TEST_F(VideoMeeting, TheHostsCameraCommandClosesAMembersCamera) {
  Meet({{kAnn, "Ann", 1}, {kBen, "Ben", 8}});
  if (HasFatalFailure()) return;
  ClientProcess& ann = Member(kAnn);
  ClientProcess& ben = Member(kBen);
  OpenCamera(kBen);
  if (HasFatalFailure()) return;
  ASSERT_EQ("1", Do(ann, "closevideo " + N(kBen)));
  EXPECT_TRUE(Until([&] { return ben.Has("video cameraclosed"); })) << Tail(ben);
  EXPECT_TRUE(Until([&] { return ann.Has("video leave " + N(kBen)); })) << Tail(ann);
}

}  // namespace
}  // namespace corvane_test
