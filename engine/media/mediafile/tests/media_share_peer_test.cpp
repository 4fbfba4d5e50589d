// Local files of every kind shared through the kernel, its real players and our media-file player
// library, against the ffmpeg programs: the AAC units pass ffprobe and faad, the H.264 units
// (rewritten to Annex B) pass ffprobe and decode, about 15 pictures a second, loops restart with a
// new configuration record, and a file that is no media is refused.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/outside/mediaplayer/tests/test_media.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "engine/media/mediafile/live_on_demand.h"
#include "tests/support/local_file_share.h"
#include "tests/support/quiet_livedemand_sink.h"
#include "tests/support/spin_until.h"

namespace {

using test_media::Kind;
using Bytes = std::string;

struct Unit {
  uint16_t flag;
  uint32_t stamp;
  Bytes bytes;
};

uint32_t Le(const Bytes& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
  return v;
}

// Plays the server: keeps the units (2021) and notes the stop that ends the play.
class ShareServerSink : public corvane_test::QuietLivedemandSink {
 public:
  int OnSendLiveData(CDataPackage& message, WORD) override {
    Bytes m = message.FlattenPackage();
    std::lock_guard<std::mutex> lock(mutex);
    uint16_t type = static_cast<uint16_t>(Le(m, 0, 2));
    if (type == 2021 && m.size() >= 8) units.push_back({static_cast<uint16_t>(Le(m, 2, 2)), Le(m, 4, 4), m.substr(8)});
    if (type == 2022 && m.size() >= 4 && Le(m, 2, 2) == 2) ++stops;
    if (type == 2007) ++positions;
    return 0;
  }
  std::vector<Unit> Of(uint16_t flag) {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Unit> out;
    for (const Unit& u : units)
      if (u.flag == flag || (flag == 45 && (u.flag == 4 || u.flag == 5))) out.push_back(u);
    return out;
  }
  int Stops() {
    std::lock_guard<std::mutex> lock(mutex);
    return stops;
  }
  std::mutex mutex;
  std::vector<Unit> units;
  int stops = 0;
  int positions = 0;
};

// An H.264 unit as Annex B: start codes kept, 4-byte lengths turned into start codes, and a
// configuration record's parameter sets written out.
Bytes AnnexB(const Bytes& unit, bool record) {
  static const Bytes start("\x00\x00\x00\x01", 4);
  if (unit.compare(0, 4, start) == 0 || unit.compare(0, 3, Bytes("\x00\x00\x01", 3)) == 0) return unit;
  Bytes out;
  if (record && unit.size() > 6 && unit[0] == 1) {
    size_t at = 5;
    for (int set = 0; set < 2 && at < unit.size(); ++set) {
      int count = static_cast<unsigned char>(unit[at++]) & (set == 0 ? 0x1F : 0xFF);
      for (int i = 0; i < count && at + 2 <= unit.size(); ++i) {
        size_t len = (static_cast<unsigned char>(unit[at]) << 8) | static_cast<unsigned char>(unit[at + 1]);
        at += 2;
        out += start + unit.substr(at, len);
        at += len;
      }
    }
    return out;
  }
  for (size_t at = 0; at + 4 <= unit.size();) {
    size_t len = Le(Bytes{unit[at + 3], unit[at + 2], unit[at + 1], unit[at]}, 0, 4);
    at += 4;
    out += start + unit.substr(at, len);
    at += len;
  }
  return out;
}

void Write(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class MediaFileKernelAgainstPeers : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PROGRAM("ffmpeg");
    REQUIRE_PROGRAM("ffprobe");
    REQUIRE_PROGRAM("faad");
    CThreadManager::Instance();
  }
  void TearDown() override { SetFilePlayerSpeed(1); }

  // Shares the file through a new kernel until its last loop ends; the start's result.
  int Share(const std::string& path, int loops, ShareServerSink& server, double* seconds = nullptr) {
    CUcLiveOnDemand kernel;
    kernel.Init(&server);
    std::string id = corvane_test::OfferLocalFile(kernel, 31, path, 640, 360);
    int rv = kernel.StartLiveOnDemand(id, 0, 1, loops);
    if (rv != 0) return rv;
    // The server's go-ahead resumes the paused player at the start.
    std::string ok = corvane_test::ServerGoAhead(id);
    CDataPackage answer(static_cast<unsigned>(ok.size()), ok.data(), CDataPackage::DONT_DELETE,
                        static_cast<unsigned>(ok.size()));
    auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(kernel.ReceivedData(answer), 0);
    corvane_test::spinUntil(
        corvane_test::kSpinDeadline, [&] { return server.Stops() != 0; },
        [] {
          HeartBeat();
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
    if (seconds) *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_EQ(server.Stops(), 1) << path;
    return 0;
  }

  void CheckAudio(ShareServerSink& server, const std::string& name) {
    std::vector<Unit> aac = server.Of(2);
    ASSERT_GT(aac.size(), 10u) << name;
    Bytes stream;
    for (const Unit& u : aac) stream += u.bytes;
    std::string file = m_dir.File(name + ".aac");
    Write(file, stream);
    media_interop::ProgramResult probe = media_interop::RunProgram(
        {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", file});
    EXPECT_EQ(probe.status, 0) << probe.err;
    EXPECT_NE(probe.out.find("aac"), std::string::npos) << name;
    media_interop::ProgramResult faad = media_interop::RunProgram({"faad", "-q", "-o", m_dir.File(name + ".wav"), file});
    EXPECT_EQ(faad.status, 0) << faad.out << faad.err;
  }

  // The pictures decoded by ffmpeg from our Annex B stream.
  int CheckVideo(ShareServerSink& server, const std::string& name, int height = 368) {
    std::vector<Unit> units;
    {
      std::lock_guard<std::mutex> lock(server.mutex);
      for (const Unit& u : server.units)
        if (u.flag == 4 || u.flag == 5 || u.flag == 8) units.push_back(u);
    }
    EXPECT_FALSE(units.empty()) << name;
    if (units.empty()) return 0;
    EXPECT_EQ(units[0].flag, 8) << name;
    Bytes stream;
    for (const Unit& u : units) stream += AnnexB(u.bytes, u.flag == 8);
    std::string file = m_dir.File(name + ".h264");
    Write(file, stream);
    media_interop::ProgramResult probe = media_interop::RunProgram(
        {"ffprobe", "-v", "error", "-count_frames", "-show_entries", "stream=codec_name,width,height,nb_read_frames",
         "-of", "csv=p=0", file});
    EXPECT_EQ(probe.status, 0) << probe.err;
    EXPECT_EQ(probe.err, "") << name;
    // 640 wide as the module asked; 16:9 files at the 16:9 height, others at the height asked.
    EXPECT_NE(probe.out.find("h264,640," + std::to_string(height)), std::string::npos) << probe.out;
    size_t comma = probe.out.rfind(',');
    return comma == std::string::npos ? 0 : std::atoi(probe.out.c_str() + comma + 1);
  }

  media_interop::TempDir m_dir;
};

// Twice through a 3 s MP4 at real speed: about 15 pictures a second, a configuration record and a
// key frame at the start of each loop, one stop at the end, and units that the peers read.
TEST_F(MediaFileKernelAgainstPeers, AnMp4PlaysTwiceAndItsUnitsPassThePeers) {
  std::string path = test_media::Make(m_dir, Kind::kMp4, 3);
  ASSERT_FALSE(path.empty());
  ShareServerSink server;
  double seconds = 0;
  ASSERT_EQ(Share(path, 2, server, &seconds), 0);
  EXPECT_GT(seconds, 5.5);
  // Never above the pacing's 15 a second; a loaded machine may drop some (the benchmark measures
  // the rate on a quiet one).
  std::vector<Unit> pictures = server.Of(45);
  EXPECT_LE(static_cast<double>(pictures.size()) / seconds, 16.0);
  EXPECT_GT(pictures.size(), 20u);
  EXPECT_EQ(server.Of(8).size(), 2u);  // one per loop: each start makes a new codec
  int decoded = CheckVideo(server, "mp4");
  EXPECT_EQ(static_cast<size_t>(decoded), pictures.size());
  CheckAudio(server, "mp4");
  // Within a loop the AAC stamps rise.
  std::vector<Unit> aac = server.Of(2);
  int falls = 0;
  for (size_t i = 1; i < aac.size(); ++i) falls += aac[i].stamp <= aac[i - 1].stamp ? 1 : 0;
  EXPECT_LE(falls, 1);
  EXPECT_GT(server.positions, 50);
}

// Every other kind, four times faster than real time.
TEST_F(MediaFileKernelAgainstPeers, EveryKindOfFilePlaysOrIsRefused) {
  struct Case {
    Kind kind;
    const char* name;
    bool audio, video;
    int height;
  };
  const Case cases[] = {{Kind::kWebm, "webm", true, true, 360},
                        {Kind::kMkvMono48k, "mono", true, true, 360},
                        {Kind::kVideoOnly, "silent", false, true, 368},
                        {Kind::kMp3, "mp3", true, false, 0},
                        {Kind::kTruncated, "cut", true, true, 368}};
  SetFilePlayerSpeed(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = test_media::Make(m_dir, c.kind, 3);
    ASSERT_FALSE(path.empty());
    ShareServerSink server;
    ASSERT_EQ(Share(path, 1, server), 0);
    if (c.audio) {
      CheckAudio(server, c.name);
    }
    EXPECT_EQ(server.Of(2).empty(), !c.audio);
    if (c.video) {
      EXPECT_GT(CheckVideo(server, c.name, c.height), 0);
    }
    EXPECT_EQ(server.Of(45).empty(), !c.video);
  }
  ShareServerSink server;
  EXPECT_EQ(Share(test_media::Make(m_dir, Kind::kNoMedia), 1, server), 10001);
  EXPECT_TRUE(server.units.empty());
}

}  // namespace
