// Meetings of whole engines (corvane_engine_client processes on the corvane_meeting_server
// program, whose file-block store keeps the blocks): files of every size go up, are announced
// and come down equal to their source; an empty file is announced and its download refused; a
// download is cancelled and done again; a removal reaches everyone.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "tools/meeting_client/engine_meeting_fixture.h"

namespace corvane_test {
namespace {

const char* const kSessions = "sessions 8\n";
const char* const kConf = "<conf><ft enable=\"true\" maxcount=\"20\" maxsize=\"104857600\"/></conf>";
constexpr long long kAnn = 5000000001;
constexpr long long kBen = 5000000002;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

class FtMeeting : public EngineMeetingTest {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/ft_meeting_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    tmp = dir;
    StartMeeting(kSessions, kConf);
    if (HasFatalFailure()) return;
    ann = &Join(kAnn, "Ann", 1);
    ben = &Join(kBen, "Ben", 8);
    for (auto [c, user] : {std::pair{ann, kAnn}, std::pair{ben, kBen}}) {
      ASSERT_TRUE(Joined(*c, user)) << Tail(*c);
      ASSERT_TRUE(Until([c = c] { return c->Has("ft joinconfirm 1"); })) << Tail(*c);
    }
  }
  void TearDown() override {
    EngineMeetingTest::TearDown();
    ASSERT_EQ(0, std::system(("rm -rf " + tmp).c_str()));
  }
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
  std::string tmp;
  ClientProcess* ann = nullptr;
  ClientProcess* ben = nullptr;
};

TEST_F(FtMeeting, FilesOfEverySizeComeDownEqualToTheirSource) {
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

}  // namespace
}  // namespace corvane_test
