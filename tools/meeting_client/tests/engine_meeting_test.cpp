// A meeting of whole engines, one corvane_engine_client process each, on the corvane_meeting_server
// program with the module sessions announced and enabled: the host, a panelist and an attendee
// join and see each other with their roles; a session resource one of them sets reaches the
// others and a member who joins afterwards; a member that leaves goes from the others' rosters, and
// every process ends cleanly.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tools/media_interop/require_program.h"
#include "tools/meeting_client/engine_meeting_fixture.h"

namespace corvane_test {
namespace {

const char* const kSessions = "sessions 1 2 3 4 5 6 16\n";
const char* const kConf =
    "<conf><audio enable=\"true\"/><video enable=\"true\"/><qa enable=\"true\"/><vote enable=\"true\"/>"
    "<broadcast enable=\"true\"/></conf>";

class EngineMeeting : public EngineMeetingTest {};

TEST_F(EngineMeeting, HostPanelistAndAttendeeSeeEachOtherShareResourcesAndLeave) {
  StartMeeting(kSessions, kConf);
  if (HasFatalFailure()) return;
  ClientProcess& ann = Join(5000000001, "Ann", 1);
  ClientProcess& ben = Join(5000000002, "Ben", 4);
  ClientProcess& cay = Join(5000000003, "Cay", 8);
  for (auto [c, user] : {std::pair{&ann, 5000000001LL}, {&ben, 5000000002LL}, {&cay, 5000000003LL}})
    ASSERT_TRUE(Joined(*c, user)) << Tail(*c);
  const std::vector<std::string> roster = {"room user 5000000001 1 Ann", "room user 5000000002 4 Ben",
                                           "room user 5000000003 8 Cay"};
  ASSERT_TRUE(Until([&] {
    for (ClientProcess* c : {&ann, &ben, &cay})
      for (const std::string& line : roster)
        if (!c->Has(line)) return false;
    return true;
  })) << "Ann:" << Tail(ann) << "\nBen:" << Tail(ben) << "\nCay:" << Tail(cay);

  // A key of the document session, set by one member, is told to every member; a change by
  // another replaces it everywhere, and a member who joins later finds it in its registration.
  ASSERT_TRUE(Answers(ann, "res get 3 77 topic", "-")) << Tail(ann);  // the module is bound
  EXPECT_EQ(Do(ann, "res set 3 77 topic maths"), "1");
  for (ClientProcess* c : {&ann, &ben, &cay}) EXPECT_TRUE(Answers(*c, "res get 3 77 topic", "maths")) << Tail(*c);
  EXPECT_EQ(Do(ben, "res set 3 77 topic physics"), "1");
  for (ClientProcess* c : {&ann, &ben, &cay}) EXPECT_TRUE(Answers(*c, "res get 3 77 topic", "physics")) << Tail(*c);
  ClientProcess& dee = Join(5000000004, "Dee", 8);
  ASSERT_TRUE(Joined(dee, 5000000004)) << Tail(dee);
  EXPECT_TRUE(Answers(dee, "res get 3 77 topic", "physics")) << Tail(dee);

  // Cay leaves: the others are told, and its process ends on quit.
  EXPECT_EQ(Do(cay, "leave"), "1");
  ASSERT_TRUE(Until([&] { return cay.Has("room leave 0"); })) << Tail(cay);
  for (ClientProcess* c : {&ann, &ben, &dee})
    EXPECT_TRUE(Until([&] { return c->Has("room gone 5000000003"); })) << Tail(*c);
  for (ClientProcess* c : {&ann, &ben, &cay, &dee}) {
    ASSERT_TRUE(c->Send("quit"));
    EXPECT_EQ(c->Wait(30000), 0) << Tail(*c);
    EXPECT_TRUE(c->Has("ok quit 0"));
  }
}

}  // namespace
}  // namespace corvane_test

namespace corvane_test {
namespace {

// A member whose camera is an H.264 file (camerafile): libx264 made it of marks_y4m frames, and a
// viewer's decoder hands on those very frames, counters and size; a file that is no stream, or a
// change while the camera is open, is refused.
class CameraFileAgainstFfmpeg : public EngineMeetingTest {};

TEST_F(CameraFileAgainstFfmpeg, AViewerGetsTheFilesFramesAndBadFilesAreRefused) {
  REQUIRE_PROGRAM("ffmpeg");
  REQUIRE_PROGRAM("python3");
  media_interop::TempDir dir;
  const std::string y4m = dir.File("marks.y4m"), h264 = dir.File("marks.h264"), bad = dir.File("bad.h264");
  const int base = 500000, frames = 150;
  media_interop::ProgramResult marks = media_interop::RunProgram(
      {"python3", MARKS_Y4M, "--width", "320", "--height", "240", "--fps", "15", "--seconds", "10", "--base",
       std::to_string(base)});
  ASSERT_EQ(0, marks.status) << marks.err;
  std::ofstream(y4m, std::ios::binary) << marks.out;
  std::ofstream(bad, std::ios::binary) << "no video here";
  ASSERT_EQ(0, media_interop::RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", y4m, "-c:v",
                                          "libx264", "-profile:v", "baseline", "-x264-params",
                                          "keyint=15:min-keyint=15:scenecut=0", "-f", "h264", h264})
                   .status);

  StartMeeting("sessions 2\n", "<conf><video enable=\"true\" maxfps=\"15\"/></conf>");
  if (HasFatalFailure()) return;
  const long long annId = 5000000011, benId = 5000000012;
  ClientProcess& ann = Join(annId, "Ann", 1);
  ClientProcess& ben = Join(benId, "Ben", 8);
  for (auto [c, user] : {std::pair{&ann, annId}, {&ben, benId}}) {
    ASSERT_TRUE(Joined(*c, user)) << Tail(*c);
    ASSERT_TRUE(Until([c = c] { return c->Has("video joinconfirm 1"); })) << Tail(*c);
  }
  EXPECT_EQ("0", Do(ann, "camerafile " + bad));
  EXPECT_EQ("0", Do(ann, "camerafile " + dir.File("absent.h264")));
  ASSERT_EQ("1", Do(ann, "camerafile " + h264 + " 15"));
  ASSERT_EQ("1", Do(ann, "camera open"));
  ASSERT_TRUE(Until([&] { return ann.Has("video cameraopened"); })) << Tail(ann);
  EXPECT_EQ("0", Do(ann, "camerafile " + h264));
  ASSERT_TRUE(Until([&] { return ben.Has("video join " + std::to_string(annId)); })) << Tail(ben);
  ASSERT_EQ("1", Do(ben, "display " + std::to_string(annId)));
  long long count = 0, first = 0, last = 0;
  int inOrder = 0;
  std::string size;
  ASSERT_TRUE(Until([&] {
    std::istringstream(Do(ben, "frames " + std::to_string(annId))) >> count >> first >> last >> inOrder >> size;
    return count >= 20;
  })) << Tail(ben);
  EXPECT_EQ("320x240", size);
  // Every frame read is one of the file's (it loops: its counters may start again from base).
  EXPECT_GE(first, base);
  EXPECT_LT(first, base + frames);
  EXPECT_GE(last, base);
  EXPECT_LT(last, base + frames);
  for (ClientProcess* c : {&ann, &ben}) {
    ASSERT_TRUE(c->Send("quit"));
    EXPECT_EQ(c->Wait(30000), 0) << Tail(*c);
  }
}

}  // namespace
}  // namespace corvane_test
