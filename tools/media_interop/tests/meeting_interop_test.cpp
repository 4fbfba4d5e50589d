// Two engines meet through the meeting server, each behind the session tap; what one receives
// from the other is judged by tools nobody here wrote: tshark reads the RTP layer of the
// session-boundary capture, ffprobe and ffmpeg the received camera video exported to Annex B and
// MP4, ffprobe and faad the received AAC exported to ADTS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/video/synthetic_camera.h"
#include "tools/media_interop/media_export.h"
#include "tools/media_interop/meeting_driver.h"
#include "tools/media_interop/pcap_reader.h"
#include "tools/media_interop/require_program.h"
#include "tools/media_interop/run_program.h"
#include "tools/meeting_client/session_tap.h"

namespace {

using media_interop::Bytes;
using media_interop::MeetingDriver;
using media_interop::RunProgram;
using media_interop::UdpRecord;

constexpr unsigned kAudioSession = 1, kVideoSession = 2;
constexpr unsigned kAudioKind = 2, kKeyKind = 4, kFrameKind = 5, kRecordKind = 8;
constexpr long long kAnn = 5000000001, kBen = 5000000002;
// Audio (AAC) and video, up to 640 x 480.
const char* const kConf =
    "<conf><audio enable=\"true\" codec=\"106\"/><video enable=\"true\" maxfps=\"30\" "
    "maxsize=\"40\"/></conf>";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The packets of one session and kind that a member received (sent: that it sent).
std::vector<UdpRecord> Packets(const std::vector<UdpRecord>& all, unsigned session, unsigned kind,
                               bool sent) {
  const uint16_t mine = corvane_test::TapModulePort(session, kind);
  std::vector<UdpRecord> out;
  for (const UdpRecord& r : all)
    if ((sent ? r.srcPort : r.dstPort) == mine) out.push_back(r);
  return out;
}

std::string Field(const std::string& text, const std::string& key) {
  const size_t at = text.find("\n" + key + "=");
  if (at == std::string::npos) return "";
  const size_t from = at + key.size() + 2;
  return text.substr(from, text.find('\n', from) - from);
}

class MeetingInterop : public testing::Test {
 protected:
  MeetingDriver driver{{MEETING_SERVER_PATH, ENGINE_CLIENT_PATH}};
};

TEST_F(MeetingInterop, CameraAndAacAcrossTheServerPassTsharkFfprobeFfmpegAndFaad) {
  for (const char* tool : {"tshark", "ffprobe", "ffmpeg", "faad", "sox"}) {
    if (!media_interop::ProgramAvailable(tool)) {
      if (getenv("CORVANE_REQUIRE_PEERS")) FAIL() << "peer missing: " << tool;
      GTEST_SKIP() << "peer missing: " << tool;
    }
  }
  // Ann speaks a 1 kHz tone and shows her camera; Ben listens and watches.
  const std::string tone = driver.File("tone.wav");
  ASSERT_EQ(0, RunProgram({"sox", "-n", "-r", "48000", "-c", "2", "-b", "16", tone, "synth", "3", "sine",
                           "1000", "vol", "0.3"})
                   .status);
  ASSERT_TRUE(driver.Start("sessions 1 2\n", kConf)) << driver.Error();
  MeetingDriver::Member* ann = driver.AddMember(kAnn, "Ann", 1, tone);
  ASSERT_NE(nullptr, ann) << driver.Error();
  MeetingDriver::Member* ben = driver.AddMember(kBen, "Ben", 8, "");
  ASSERT_NE(nullptr, ben) << driver.Error();
  for (MeetingDriver::Member* m : {ann, ben})
    ASSERT_TRUE(driver.Until([&] {
      return m->process->Has("audio join 1") && m->process->Has("video joinconfirm 1");
    })) << driver.Tail(*m);
  ASSERT_TRUE(driver.Run(*ben, {{"speaker open", "1"}})) << driver.Error();
  ASSERT_TRUE(driver.Run(*ann, {{"mic open", "1"}, {"camera open", "1"}})) << driver.Error();
  ASSERT_TRUE(driver.Until([&] { return ben->process->Has("video join " + std::to_string(kAnn)); }))
      << driver.Tail(*ben);
  ASSERT_TRUE(driver.Run(*ben, {{"display " + std::to_string(kAnn), "1"}})) << driver.Error();
  // About ten seconds of video at the camera's 15 frames a second.
  long long frames = 0;
  ASSERT_TRUE(driver.Until(
      [&] {
        std::istringstream(driver.Do(*ben->process, "frames " + std::to_string(kAnn))) >> frames;
        return frames >= 150;
      },
      120000))
      << driver.Tail(*ben);
  for (MeetingDriver::Member* m : {ann, ben}) {
    const std::string counts = driver.Do(*m->process, "tap counts");
    EXPECT_EQ("0", counts.substr(counts.find(' ') + 1)) << m->name << ": none refused";
  }
  ASSERT_TRUE(driver.Finish()) << driver.Error();

  const std::vector<UdpRecord> sent = media_interop::ReadPcapUdp(driver.Tap("Ann"));
  const std::vector<UdpRecord> got = media_interop::ReadPcapUdp(driver.Tap("Ben"));

  // tshark, on what Ben's modules got: the frames are RTP of payload type 98, one SSRC, no
  // sequence gap; the AAC packets (version 3) are not taken for RTP.
  std::vector<std::string> args = {"tshark", "-n", "-r", driver.Tap("Ben")};
  for (unsigned kind : {kKeyKind, kFrameKind})
    args.insert(
        args.end(),
        {"-d", "udp.port==" + std::to_string(corvane_test::TapModulePort(kVideoSession, kind)) + ",rtp"});
  args.insert(
      args.end(),
      {"-d", "udp.port==" + std::to_string(corvane_test::TapModulePort(kAudioSession, kAudioKind)) + ",rtp",
       "-T", "fields", "-e", "udp.dstport", "-e", "rtp.p_type", "-e", "rtp.seq", "-e", "rtp.ssrc"});
  media_interop::ProgramResult shark = RunProgram(args);
  ASSERT_EQ(0, shark.status) << shark.err;
  std::set<std::string> ssrcs;
  std::vector<unsigned> sequences;
  size_t audioLines = 0;
  for (const std::string& line : Lines(shark.out)) {
    std::istringstream in(line);
    unsigned port = 0;
    in >> port;
    std::string pt, seq, ssrc;
    std::getline(in, pt, '\t');
    std::getline(in, pt, '\t');
    std::getline(in, seq, '\t');
    std::getline(in, ssrc, '\t');
    if (port == corvane_test::TapModulePort(kAudioSession, kAudioKind)) {
      ++audioLines;
      EXPECT_EQ("", pt) << "a version-3 packet taken for RTP: " << line;
    } else if (port == corvane_test::TapModulePort(kVideoSession, kKeyKind) ||
               port == corvane_test::TapModulePort(kVideoSession, kFrameKind)) {
      EXPECT_EQ("98", pt) << line;
      sequences.push_back(static_cast<unsigned>(std::stoul(seq)));
      ssrcs.insert(ssrc);
    }
  }
  EXPECT_GT(audioLines, 100u);
  ASSERT_GE(sequences.size(), 150u);
  EXPECT_EQ(1u, ssrcs.size());
  for (size_t i = 1; i < sequences.size(); ++i)
    ASSERT_EQ((sequences[i - 1] + 1) & 0xFFFF, sequences[i]) << "gap after packet " << i;

  // Every frame Ann sent from Ben's first on came to Ben, up to a second before his last.
  std::vector<UdpRecord> rxFrames, txFrames;
  for (unsigned kind : {kKeyKind, kFrameKind}) {
    for (const UdpRecord& r : Packets(got, kVideoSession, kind, false)) rxFrames.push_back(r);
    for (const UdpRecord& r : Packets(sent, kVideoSession, kind, true)) txFrames.push_back(r);
  }
  auto byTime = [](const UdpRecord& a, const UdpRecord& b) { return a.timeUs < b.timeUs; };
  std::sort(rxFrames.begin(), rxFrames.end(), byTime);
  std::sort(txFrames.begin(), txFrames.end(), byTime);
  std::set<Bytes> received;
  for (const UdpRecord& r : rxFrames) received.insert(r.payload);
  auto first = std::find_if(txFrames.begin(), txFrames.end(),
                            [&](const UdpRecord& r) { return r.payload == rxFrames.front().payload; });
  ASSERT_NE(first, txFrames.end());
  size_t expected = 0;
  for (auto it = first; it != txFrames.end() && it->timeUs + 1000000 < rxFrames.back().timeUs;
       ++it, ++expected)
    EXPECT_TRUE(received.count(it->payload)) << "frame " << (it - first) << " lost";
  EXPECT_GE(expected, 100u);

  // The received video to Annex B: Constrained Baseline, one reference, no B-frames, every frame
  // decoded, key frames where the sender marked them, no decoder complaint, and an MP4 that opens.
  media_interop::H264Export video;
  for (const UdpRecord& r : Packets(got, kVideoSession, kRecordKind, false)) video.AddRecordPacket(r.payload);
  std::vector<bool> keys;
  for (const UdpRecord& r : rxFrames) {
    ASSERT_TRUE(video.AddFramePacket(r.payload));
    keys.push_back(r.dstPort == corvane_test::TapModulePort(kVideoSession, kKeyKind));
  }
  ASSERT_FALSE(video.record.empty()) << "no configuration record came";
  const std::string h264 = driver.File("rx.h264");
  ASSERT_TRUE(video.WriteAnnexB(h264));
  media_interop::ProgramResult probe = RunProgram(
      {"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_streams", h264});
  ASSERT_EQ(0, probe.status) << probe.err;
  EXPECT_EQ("Constrained Baseline", Field(probe.out, "profile"));
  EXPECT_EQ("1", Field(probe.out, "refs"));
  EXPECT_EQ("0", Field(probe.out, "has_b_frames"));
  EXPECT_EQ(std::to_string(rxFrames.size()), Field(probe.out, "nb_read_frames"));
  media_interop::ProgramResult kinds =
      RunProgram({"ffprobe", "-v", "error", "-show_entries", "frame=key_frame", "-of", "csv=p=0", h264});
  ASSERT_EQ(0, kinds.status) << kinds.err;
  std::vector<std::string> keyLines = Lines(kinds.out);
  ASSERT_EQ(keys.size(), keyLines.size());
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i] ? "1" : "0", keyLines[i]) << "frame " << i;
  media_interop::ProgramResult decode =
      RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", h264, "-f", "null", "-"});
  EXPECT_EQ(0, decode.status);
  EXPECT_EQ("", decode.err);
  const std::string mp4 = driver.File("rx.mp4");
  media_interop::ProgramResult muxed = media_interop::Mp4FromAnnexB(h264, mp4, 15);
  ASSERT_EQ(0, muxed.status) << muxed.err;
  media_interop::ProgramResult opened =
      RunProgram({"ffprobe", "-v", "error", "-count_frames", "-show_streams", "-select_streams", "v:0", mp4});
  ASSERT_EQ(0, opened.status) << opened.err;
  EXPECT_EQ("h264", Field(opened.out, "codec_name"));
  EXPECT_EQ(std::to_string(rxFrames.size()), Field(opened.out, "nb_read_frames"));

  // The camera's counters come back in order from the decoded pictures.
  const std::string gray = driver.File("rx.gray");
  ASSERT_EQ(0, RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", h264, "-f", "rawvideo",
                           "-pix_fmt", "gray", gray})
                   .status);
  const int width = std::stoi(Field(probe.out, "width")), height = std::stoi(Field(probe.out, "height"));
  FILE* f = fopen(gray.c_str(), "rb");
  ASSERT_NE(nullptr, f);
  Bytes picture(static_cast<size_t>(width * height));
  long long last = -1;
  size_t read = 0;
  while (fread(picture.data(), 1, picture.size(), f) == picture.size()) {
    corvane_test::FrameMarks marks;
    ASSERT_TRUE(corvane_test::ReadMarks(picture.data(), width, height, width, marks)) << "picture " << read;
    EXPECT_GT(static_cast<long long>(marks.counter), last) << "picture " << read;
    last = marks.counter;
    ++read;
  }
  fclose(f);
  EXPECT_EQ(rxFrames.size(), read);

  // The received AAC to ADTS: ffprobe reads AAC-LC, faad decodes it.
  std::vector<Bytes> audio;
  for (const UdpRecord& r : Packets(got, kAudioSession, kAudioKind, false)) audio.push_back(r.payload);
  const std::string aac = driver.File("rx.aac");
  ASSERT_TRUE(media_interop::WriteBytes(aac, media_interop::AdtsOfPackets(audio)));
  media_interop::ProgramResult aacProbe = RunProgram({"ffprobe", "-v", "error", "-show_streams", aac});
  ASSERT_EQ(0, aacProbe.status) << aacProbe.err;
  EXPECT_EQ("aac", Field(aacProbe.out, "codec_name"));
  EXPECT_EQ("LC", Field(aacProbe.out, "profile"));
  media_interop::ProgramResult faad = RunProgram({"faad", "-q", "-o", driver.File("rx_faad.wav"), aac});
  EXPECT_EQ(0, faad.status) << faad.err;
}

}  // namespace
