// Meetings of whole engines (corvane_engine_client processes on the corvane_meeting_server
// program, whose media-file root server confirms and relays): Ann lists a clip of her own and
// starts it; her kernel plays it, both members see it start and play; Ben pauses, resumes, skips
// and stops it through commands to Ann's client, and the item leaves Ben's list at the stop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tools/meeting_client/host_and_attendee_meeting.h"

namespace corvane_test {
namespace {

const char* const kSessions = "sessions 20\n";
const char* const kConf =
    "<conf><lod enable=\"true\"/><video enable=\"true\" maxfps=\"15\" maxsize=\"40\"/>"
    "<audio codec=\"104\"/></conf>";

class LodMeeting : public HostAndAttendeeMeeting {
 protected:
  void SetUp() override {
    Meet(kSessions, kConf, "lod joinconfirm 1");
    if (HasFatalFailure()) return;
    clip = tmp + "/clip.mp4";
    const std::string make = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=15 -f lavfi -i "
                             "sine=frequency=440:sample_rate=44100 -t 4 -c:v libx264 -pix_fmt yuv420p -c:a aac " +
                             clip;
    ASSERT_EQ(0, std::system(make.c_str()));
  }
  std::string clip;
};

TEST_F(LodMeeting, AClipIsStartedPausedResumedAndStoppedAcrossTheMeeting) {
  ASSERT_EQ("1", Do(*ann, "lodadd clip " + clip));
  const std::string id = "local*" + std::to_string(kAnn) + "*clip*" + clip;
  ASSERT_TRUE(Until([&] { return ann->Has("lod add " + id); })) << Tail(*ann);
  ASSERT_EQ("1", Do(*ann, "lodstart " + id + " 0 1"));
  for (ClientProcess* c : {ann, ben})
    ASSERT_TRUE(Until([&] { return c->CountWith("lod start " + id + " ") >= 1; })) << Tail(*c);
  ASSERT_TRUE(Until([&] { return !ben->Last("lod playing " + id + " 1").empty(); })) << Tail(*ben);
  // Ben pauses Ann's clip: a stop with the played time reaches Ann's client, which stops it.
  ASSERT_EQ("1", Do(*ben, "lodpause " + id));
  for (ClientProcess* c : {ann, ben})
    ASSERT_TRUE(Until([&] { return !c->Last("lod pause " + id).empty(); })) << Tail(*c);
  // Resumed from where it paused, then stopped for everyone.
  ASSERT_EQ("1", Do(*ben, "lodstart " + id + " 0 1"));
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

}  // namespace
}  // namespace corvane_test
