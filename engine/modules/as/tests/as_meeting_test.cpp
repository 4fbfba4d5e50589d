// Meetings of whole engines (corvane_engine_client processes on the corvane_meeting_server
// program) sharing a synthetic desktop: the watcher gets every picture the sharer pulls, in order
// at the coded size, with begin and end events; a host ends an attendee's share and an attendee
// cannot end a host's; hardware decoding hands out start-code H.264 that ffprobe and ffmpeg
// accept; pushed pictures reach the watcher.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tools/meeting_client/host_and_attendee_meeting.h"

namespace corvane_test {
namespace {

const char* const kSessions = "sessions 7\n";
const char* const kConf = "<conf><as enable=\"true\" maxfps=\"10\" autoscale=\"true\"/></conf>";

std::string N(long long v) {
  return std::to_string(v);
}

struct Received {
  long long count = 0, first = 0, last = 0;
  int inOrder = 0;
  std::string size;
};

class AsMeeting : public HostAndAttendeeMeeting {
 protected:
  void Meet() { HostAndAttendeeMeeting::Meet(kSessions, kConf, "as joinconfirm 1"); }
  Received Shared(ClientProcess& c, long long atLeast) {
    Received r;
    Until([&] {
      std::istringstream(clients.Do(c, "shared", 60000)) >> r.count >> r.first >> r.last >> r.inOrder >> r.size;
      return r.count >= atLeast;
    });
    return r;
  }
  // The watcher's decoding fell so far behind that it dropped frames or pictures (its log says).
  static bool DroppedBehind(const ClientProcess& c) {
    for (const std::string& line : c.lines)
      if (line.find(" decoding queue full, frame dropped") != std::string::npos ||
          line.find(" picture dropped: ") != std::string::npos)
        return true;
    return false;
  }
};

TEST_F(AsMeeting, ADesktopIsWatchedInOrderAtItsCodedSize) {
  Meet();
  if (HasFatalFailure()) return;
  ASSERT_EQ("1", Do(*ann, "desktop 1920 1080"));
  ASSERT_EQ("1", Do(*ann, "share begin"));
  ASSERT_TRUE(Until([&] { return ben->Has("as begin " + N(kAnn)); })) << Tail(*ben);
  const Received r = Shared(*ben, 8);
  ASSERT_GE(r.count, 8) << Tail(*ben);
  EXPECT_EQ(1, r.inOrder);
  EXPECT_EQ("1440x800", r.size);
  // The sharer pulls a picture only once the one before is sent, and sends every picture it
  // pulls; the watcher drops only when its decoding falls far behind, and says so. Short of that,
  // every counter between the first and the last picture seen arrives.
  if (!DroppedBehind(*ben))
    EXPECT_EQ(r.last - r.first + 1, r.count) << "no picture is lost unsaid" << Tail(*ben);
  ASSERT_EQ("1", Do(*ann, "share end"));
  EXPECT_TRUE(Until([&] { return ben->Has("as end"); })) << Tail(*ben);
}

TEST_F(AsMeeting, OnlyAHostEndsAnotherMembersShare) {
  Meet();
  if (HasFatalFailure()) return;
  ASSERT_EQ("1", Do(*ann, "desktop 320 240"));
  ASSERT_EQ("1", Do(*ann, "share begin"));
  ASSERT_GE(Shared(*ben, 2).count, 2) << Tail(*ben);
  // Ben (an attendee) asks Ann to end: Ann goes on sharing.
  ASSERT_EQ("1", Do(*ben, "share end"));
  const long long before = Shared(*ben, 0).count;
  ASSERT_GE(Shared(*ben, before + 3).count, before + 3) << Tail(*ben);
  EXPECT_FALSE(ann->Has("as end"));
  ASSERT_EQ("1", Do(*ann, "share end"));
  ASSERT_TRUE(Until([&] { return ben->Has("as end"); })) << Tail(*ben);
  // Ben shares; Ann (the host) ends it.
  ASSERT_EQ("1", Do(*ben, "desktop 320 240"));
  ASSERT_EQ("1", Do(*ben, "share begin"));
  ASSERT_TRUE(Until([&] { return ann->Has("as begin " + N(kBen)); })) << Tail(*ann);
  ASSERT_EQ("1", Do(*ann, "share end"));
  EXPECT_TRUE(Until([&] { return ben->Last("as end") == "as end" && ann->Last("as end") == "as end"; }))
      << Tail(*ben);
}

TEST_F(AsMeeting, HardwareDecodingHandsOutAPlayableStream) {
  Meet();
  if (HasFatalFailure()) return;
  char dir[] = "/tmp/as_meeting_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir));
  const std::string units = std::string(dir) + "/ben.h264";
  ASSERT_EQ("1", Do(*ben, "ashwdecode 1"));
  ASSERT_EQ("1", Do(*ben, "asunits " + units));
  ASSERT_EQ("1", Do(*ann, "desktop 320 240"));
  ASSERT_EQ("1", Do(*ann, "sharefps 10"));
  ASSERT_EQ("1", Do(*ann, "share begin"));
  struct stat st {};
  ASSERT_TRUE(Until([&] { return stat(units.c_str(), &st) == 0 && st.st_size >= 20000; })) << Tail(*ben);
  ASSERT_EQ("1", Do(*ann, "share end"));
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

TEST_F(AsMeeting, PushedPicturesReachTheWatcher) {
  Meet();
  if (HasFatalFailure()) return;
  ASSERT_EQ("1", Do(*ann, "pushmode 1"));
  ASSERT_EQ("1", Do(*ann, "share begin"));
  ASSERT_TRUE(Until([&] { return ann->Has("as pushbegin"); })) << Tail(*ann);
  ASSERT_TRUE(Until([&] { return ben->Has("as begin " + N(kAnn)); })) << Tail(*ben);
  ASSERT_EQ("6", Do(*ann, "pushraw 12 320 240 10 6"));
  const Received r = Shared(*ben, 5);
  EXPECT_EQ(5, r.count) << "the first call sends only the record: " << Tail(*ben);
  EXPECT_EQ(1, r.inOrder);
  EXPECT_EQ("320x240", r.size);
  ASSERT_EQ("6", Do(*ann, "pushraw 2 320 240 10 6"));  // BGRA, a new encoder
  EXPECT_GE(Shared(*ben, 10).count, 10) << Tail(*ben);
}

}  // namespace
}  // namespace corvane_test
