// Meetings of whole engines (corvane_engine_client processes on the corvane_meeting_server
// program, whose file-block store keeps the blocks): files of every size go up, are announced
// and come down equal to their source; an empty file is announced and its download refused; a
// download is cancelled and done again; a removal reaches everyone; a file stored before the
// meeting moves to another server comes down from there, and a file shared there too.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "tools/meeting_client/host_and_attendee_meeting.h"

namespace corvane_test {
namespace {

const char* const kSessions = "sessions 8\n";
const char* const kConf = "<conf><ft enable=\"true\" maxcount=\"20\" maxsize=\"104857600\"/></conf>";

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

class FtMeeting : public HostAndAttendeeMeeting {
 protected:
  void Begin(const std::string& script = kSessions) { Meet(script, kConf, "ft joinconfirm 1"); }
  std::string Source(size_t size) {
    std::string bytes(size, '\0');
    std::mt19937 random(static_cast<unsigned>(size) + 1);
    for (char& c : bytes) c = static_cast<char>(random());
    const std::string path = tmp + "/f" + std::to_string(size) + ".bin";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Ann uploads; the ID that Ben is told of.
  std::string Share(const std::string& path, size_t size) {
    EXPECT_EQ("1", Do(*ann, "upload " + path));
    std::string id;
    const std::string tail = " " + std::to_string(size) + " " + std::to_string(kAnn) + " " +
                             path.substr(path.rfind('/') + 1);
    EXPECT_TRUE(Until([&] {
      const std::string line = ben->Last("ft new ");
      if (line.size() <= tail.size() || line.compare(line.size() - tail.size(), tail.size(), tail) != 0) return false;
      id = line.substr(7, line.size() - 7 - tail.size());
      return true;
    })) << Tail(*ben);
    return id;
  }
};

TEST_F(FtMeeting, FilesOfEverySizeComeDownEqualToTheirSource) {
  Begin();
  if (HasFatalFailure()) return;
  // 10 MiB go through the module in its unit test; here a megabyte keeps the meeting short.
  for (size_t size : {size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{1} << 20}) {
    SCOPED_TRACE(size);
    const std::string source = Source(size);
    const std::string id = Share(source, size);
    ASSERT_FALSE(id.empty());
    const std::string target = tmp + "/down" + std::to_string(size);
    ASSERT_EQ("1", Do(*ben, "download " + id + " " + target));
    ASSERT_TRUE(Until([&] { return ben->Has("ft down " + id + " 100"); })) << Tail(*ben);
    EXPECT_TRUE(Read(source) == Read(target));
  }
}

TEST_F(FtMeeting, EmptyFileCancelAgainAndRemoval) {
  Begin();
  if (HasFatalFailure()) return;
  const std::string empty = Share(Source(0), 0);
  ASSERT_FALSE(empty.empty());
  EXPECT_EQ("0", Do(*ben, "download " + empty + " " + tmp + "/empty"));
  const std::string source = Source(1 << 20);
  const std::string id = Share(source, 1 << 20);
  const std::string target = tmp + "/down";
  ASSERT_EQ("1", Do(*ben, "download " + id + " " + target));
  ASSERT_EQ("1", Do(*ben, "canceldown " + id));
  ASSERT_EQ("1", Do(*ben, "download " + id + " " + target));
  ASSERT_TRUE(Until([&] { return ben->Has("ft down " + id + " 100"); })) << Tail(*ben);
  EXPECT_TRUE(Read(source) == Read(target));
  ASSERT_EQ("1", Do(*ann, "removefile " + id));
  EXPECT_TRUE(Until([&] { return ben->Has("ft remove " + id); })) << Tail(*ben);
  EXPECT_EQ("0", Do(*ben, "download " + id + " " + target));
}

TEST_F(FtMeeting, FilesComeDownAfterTheMeetingMoves) {
  Begin("sessions 8\nat 8000 move\n");
  if (HasFatalFailure()) return;
  const std::string before = Source(65537);
  const std::string first = Share(before, 65537);
  ASSERT_FALSE(first.empty());
  ASSERT_TRUE(server.Last("moved ").empty()) << "the file is stored before the move";
  ASSERT_TRUE(Until([&] { return !server.Last("moved ").empty(); })) << Tail(server);
  for (ClientProcess* c : {ann, ben})
    ASSERT_TRUE(Until([&] { return c->CountWith("ft joinconfirm 1") >= 2; })) << Tail(*c);
  ASSERT_EQ("1", Do(*ben, "download " + first + " " + tmp + "/down1"));
  ASSERT_TRUE(Until([&] { return ben->Has("ft down " + first + " 100"); })) << Tail(*ben);
  EXPECT_TRUE(Read(before) == Read(tmp + "/down1"));
  const std::string after = Source(1 << 20);
  const std::string second = Share(after, 1 << 20);
  ASSERT_FALSE(second.empty());
  ASSERT_EQ("1", Do(*ben, "download " + second + " " + tmp + "/down2"));
  ASSERT_TRUE(Until([&] { return ben->Has("ft down " + second + " 100"); })) << Tail(*ben);
  EXPECT_TRUE(Read(after) == Read(tmp + "/down2"));
}

}  // namespace
}  // namespace corvane_test
