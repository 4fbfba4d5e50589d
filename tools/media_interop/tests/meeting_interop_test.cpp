// Two engines meet through the meeting server, each behind the session tap; what one receives
// from the other is judged by tools nobody here wrote: tshark reads the RTP layer of the
// session-boundary capture (the camera's sequence numbers wrapping), ffprobe and ffmpeg the
// received camera, desktop-share and media-file video exported to Annex B and MP4, and ffmpeg its
// PSNR and SSIM beside a golden encode's; ffprobe and faad the received AAC exported to ADTS,
// speexdec and ffmpeg the received Speex exported to Ogg; what the receiver played is held
// against what the sender spoke. Under loss, module data (chat, questions, votes) comes whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/media/kernel/video_codec.h"
#include "engine/outside/voe/wav_file.h"
#include "tests/support/audio_signal.h"
#include "tests/support/video/synthetic_camera.h"
#include "tools/media_interop/media_export.h"
#include "tools/media_interop/meeting_driver.h"
#include "tools/media_interop/ogg_speex.h"
#include "tools/media_interop/pcap_reader.h"
#include "tools/media_interop/pcap_writer.h"
#include "tools/media_interop/played_audio.h"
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
constexpr long long kAnn = 5000000001, kBen = 5000000002, kCay = 5000000003;
// Video up to 640 x 480.
const char* const kVideoConf = "<conf><video enable=\"true\" maxfps=\"30\" maxsize=\"40\"/></conf>";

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

// The packets of those kinds of one session that Ben got (rx) and Ann sent (tx), each by time.
void ByTime(const std::vector<UdpRecord>& got, const std::vector<UdpRecord>& sent, unsigned session,
            std::initializer_list<unsigned> kinds, std::vector<UdpRecord>& rx, std::vector<UdpRecord>& tx) {
  for (unsigned kind : kinds) {
    for (const UdpRecord& r : Packets(got, session, kind, false)) rx.push_back(r);
    for (const UdpRecord& r : Packets(sent, session, kind, true)) tx.push_back(r);
  }
  auto byTime = [](const UdpRecord& a, const UdpRecord& b) { return a.timeUs < b.timeUs; };
  std::sort(rx.begin(), rx.end(), byTime);
  std::sort(tx.begin(), tx.end(), byTime);
}

std::string Field(const std::string& text, const std::string& key) {
  const size_t at = text.find("\n" + key + "=");
  if (at == std::string::npos) return "";
  const size_t from = at + key.size() + 2;
  return text.substr(from, text.find('\n', from) - from);
}

// One line of tshark's fields: the port the packet went to and its RTP fields (empty when
// tshark did not take it for RTP).
struct RtpLine {
  unsigned port = 0;
  std::string payloadType, sequence, ssrc;
};

// tshark's reading of a capture, with the ports given decoded as RTP.
std::vector<RtpLine> Tshark(const std::string& pcap, std::initializer_list<uint16_t> rtpPorts) {
  std::vector<std::string> args = {"tshark", "-n", "-r", pcap};
  for (uint16_t port : rtpPorts)
    args.insert(args.end(), {"-d", "udp.port==" + std::to_string(port) + ",rtp"});
  args.insert(args.end(),
              {"-T", "fields", "-e", "udp.dstport", "-e", "rtp.p_type", "-e", "rtp.seq", "-e", "rtp.ssrc"});
  media_interop::ProgramResult shark = RunProgram(args);
  EXPECT_EQ(0, shark.status) << shark.err;
  std::vector<RtpLine> lines;
  for (const std::string& text : Lines(shark.out)) {
    std::istringstream in(text);
    RtpLine line;
    std::string port;
    std::getline(in, port, '\t');
    line.port = static_cast<unsigned>(std::stoul(port));
    std::getline(in, line.payloadType, '\t');
    std::getline(in, line.sequence, '\t');
    std::getline(in, line.ssrc, '\t');
    lines.push_back(line);
  }
  return lines;
}

// The lines to the ports given are one RTP stream of the payload type: one SSRC, every
// sequence number one after the one before (65535 wraps to 0); at least minimum of them.
// wrapped, when given, tells whether the stream went from 65535 to 0.
void ExpectOneGaplessStream(const std::vector<RtpLine>& lines, std::set<unsigned> ports,
                            const std::string& type, size_t minimum, bool* wrapped = nullptr) {
  if (wrapped) *wrapped = false;
  std::set<std::string> ssrcs;
  std::vector<unsigned> sequences;
  for (const RtpLine& line : lines) {
    if (!ports.count(line.port)) continue;
    ASSERT_EQ(type, line.payloadType) << "packet " << sequences.size();
    sequences.push_back(static_cast<unsigned>(std::stoul(line.sequence)));
    ssrcs.insert(line.ssrc);
  }
  ASSERT_GE(sequences.size(), minimum);
  EXPECT_EQ(1u, ssrcs.size());
  for (size_t i = 1; i < sequences.size(); ++i) {
    ASSERT_EQ((sequences[i - 1] + 1) & 0xFFFF, sequences[i]) << "gap after packet " << i;
    if (wrapped && sequences[i] == 0) *wrapped = true;
  }
}

class MeetingInterop : public testing::Test {
 protected:
  // Every outside tool the checks run: a missing one fails the test under CORVANE_REQUIRE_PEERS
  // and skips it otherwise.
  void SetUp() override {
    for (const char* tool : {"tshark", "ffprobe", "ffmpeg", "faad", "speexdec", "sox"}) {
      if (media_interop::ProgramAvailable(tool)) continue;
      if (getenv("CORVANE_REQUIRE_PEERS")) FAIL() << "peer missing: " << tool;
      GTEST_SKIP() << "peer missing: " << tool;
    }
  }
  // A WAV file at the devices' rate from sox's synth arguments.
  std::string Synth(const std::string& name, std::initializer_list<std::string> synth) {
    std::vector<std::string> args = {"sox", "-n", "-r", "48000",           "-c",
                                     "2",   "-b", "16", driver.File(name), "synth"};
    args.insert(args.end(), synth);
    EXPECT_EQ(0, RunProgram(args).status);
    return driver.File(name);
  }
  // Ann (the host, capturing annCapture) and Ben (an attendee, capturing silence) in a meeting
  // of the sessions and configuration given, each registered with every session of it.
  void AnnAndBen(const std::string& sessions, const std::string& conf, const std::string& annCapture,
                 const std::vector<std::string>& annArgs = {}) {
    ASSERT_TRUE(driver.Start(sessions, conf)) << driver.Error();
    ann = driver.AddMember(kAnn, "Ann", 1, annCapture, annArgs);
    ASSERT_NE(nullptr, ann) << driver.Error();
    ben = driver.AddMember(kBen, "Ben", 8, "");
    ASSERT_NE(nullptr, ben) << driver.Error();
    const bool audio = conf.find("<audio") != std::string::npos,
               video = conf.find("<video") != std::string::npos;
    for (MeetingDriver::Member* m : {ann, ben})
      ASSERT_TRUE(driver.Until([&] {
        return (!audio || m->process->Has("audio join 1")) &&
               (!video || m->process->Has("video joinconfirm 1"));
      })) << driver.Tail(*m);
  }
  // Ends the meeting once every capture holds its datagrams (none refused) and reads both.
  void Finish() {
    for (MeetingDriver::Member* m : {ann, ben}) {
      const std::string counts = driver.Do(*m->process, "tap counts");
      EXPECT_EQ("0", counts.substr(counts.find(' ') + 1)) << m->name << ": none refused";
    }
    ASSERT_TRUE(driver.Finish()) << driver.Error();
    sent = media_interop::ReadPcapUdp(driver.Tap("Ann"));
    got = media_interop::ReadPcapUdp(driver.Tap("Ben"));
  }

  // The video session's frames Ben got (RTP of the payload type), with the record he got first,
  // and which were key frames.
  void ExportVideo(const std::vector<UdpRecord>& rxFrames, media_interop::H264Export& video, std::vector<bool>& keys,
                   unsigned payloadType = 98) {
    for (const UdpRecord& r : Packets(got, kVideoSession, kRecordKind, false)) video.AddRecordPacket(r.payload);
    for (const UdpRecord& r : rxFrames) {
      ASSERT_TRUE(video.AddFramePacket(r.payload, payloadType)) << "frame " << keys.size();
      keys.push_back(r.dstPort == corvane_test::TapModulePort(kVideoSession, kKeyKind));
    }
  }
  // The size and marks of the pictures of a received video.
  struct Delivered {
    int width = 0, height = 0;
    std::vector<corvane_test::FrameMarks> marks;
  };
  // Received video exported to Annex B (name.h264): Constrained Baseline, one reference, no
  // B-frames, every frame decoded, key frames where the sender marked them (keys), no decoder
  // complaint, an MP4 that opens, and the frame marks' counters rising from picture to picture;
  // delivered, when given, gets the pictures' size and marks.
  void JudgeVideo(const media_interop::H264Export& video, const std::vector<bool>& keys, const std::string& name,
                  int fps, Delivered* delivered = nullptr) {
    ASSERT_FALSE(video.record.empty()) << "no configuration record came";
    const std::string h264 = driver.File(name + ".h264");
    ASSERT_TRUE(video.WriteAnnexB(h264));
    const std::string frames = std::to_string(video.frames.size());
    media_interop::ProgramResult probe = RunProgram(
        {"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_streams", h264});
    ASSERT_EQ(0, probe.status) << probe.err;
    EXPECT_EQ("Constrained Baseline", Field(probe.out, "profile"));
    EXPECT_EQ("1", Field(probe.out, "refs"));
    EXPECT_EQ("0", Field(probe.out, "has_b_frames"));
    EXPECT_EQ(frames, Field(probe.out, "nb_read_frames"));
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
    const std::string mp4 = driver.File(name + ".mp4");
    media_interop::ProgramResult muxed = media_interop::Mp4FromAnnexB(h264, mp4, fps);
    ASSERT_EQ(0, muxed.status) << muxed.err;
    media_interop::ProgramResult opened =
        RunProgram({"ffprobe", "-v", "error", "-count_frames", "-show_streams", "-select_streams", "v:0", mp4});
    ASSERT_EQ(0, opened.status) << opened.err;
    EXPECT_EQ("h264", Field(opened.out, "codec_name"));
    EXPECT_EQ(frames, Field(opened.out, "nb_read_frames"));

    const std::string gray = driver.File(name + ".gray");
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
      EXPECT_TRUE(corvane_test::ReadMarks(picture.data(), width, height, width, marks)) << "picture " << read;
      EXPECT_GT(static_cast<long long>(marks.counter), last) << "picture " << read;
      last = marks.counter;
      ++read;
      if (delivered) delivered->marks.push_back(marks);
    }
    fclose(f);
    EXPECT_EQ(video.frames.size(), read);
    if (delivered) {
      delivered->width = width;
      delivered->height = height;
    }
  }

  // The camera's encoder settings, from the record packet Ben got first: its QP and rate, and
  // the bandwidth adjustment the camera's send channel turns on.
  static UcVideoCodecParam CameraSettings(const Bytes& recordPacket) {
    UcVideoCodecParam param;
    EXPECT_GE(recordPacket.size(), 6u);
    if (recordPacket.size() < 6) return param;
    const unsigned qpFps = recordPacket[4] | recordPacket[5] << 8;
    param.m_iFps = static_cast<int>(qpFps & 0xFFF);
    param.m_iInColorFormat = UCPIXFMT_BGRA;
    param.m_iQP = static_cast<int>(qpFps >> 12);
    param.bitrate = 500;
    return param;
  }
  // PSNR and SSIM (ffmpeg's) of the received name.h264 against source (I420, one picture for
  // each of delivered's), beside those of a golden encode, in this run, of the pictures the
  // sender's encoder had (input, of param's pixel format) by the engine's encoder with the
  // sender's settings (param, at the delivered size; adjust: the bandwidth adjustment on), key
  // frames where its were.
  void JudgeQuality(const std::string& name, UcVideoCodecParam param, bool adjust, const Delivered& delivered,
                    const std::vector<bool>& keys, const std::vector<Bytes>& input, const Bytes& source) {
    ASSERT_EQ(delivered.marks.size(), input.size());
    const int w = delivered.width, h = delivered.height;
    media_interop::H264Export golden;
    CUcH264codec* codec = CreateH264Codec(VIDEO_CODEC_ENCODER);
    param.cx = w;
    param.cy = h;
    ASSERT_EQ(0, codec->Init(param));
    if (adjust) codec->SetOption(VIDEO_CODEC_OPT_BANDWIDTH_ADJUST, &adjust);
    for (size_t i = 0; i < input.size(); ++i) {
      if (i > 0 && keys[i]) codec->ForceKey();
      Bytes picture = input[i];
      unsigned char* out = nullptr;
      unsigned int outLength = 0, stamp = delivered.marks[i].stamp;
      codec->EncodeFrame(picture.data(), static_cast<unsigned>(picture.size()), w, h, out, outLength, stamp);
      golden.frames.emplace_back(out, out + outLength);
    }
    unsigned char* rec = nullptr;
    unsigned int recLength = 0;
    codec->GetAvgData(rec, recLength);
    golden.record.assign(rec, rec + recLength);
    DestoryH264Codec(codec);
    ASSERT_TRUE(media_interop::WriteBytes(driver.File(name + "_source.yuv"), source));
    ASSERT_TRUE(golden.WriteAnnexB(driver.File(name + "_golden.h264")));
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    // Both decoded first: ffmpeg would pair the pictures of an H.264 input by its stream's own rate.
    auto quality = [&](const std::string& h264) -> std::pair<double, double> {
      const std::string yuv = h264 + ".yuv";
      EXPECT_EQ(0, RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", h264, "-f", "rawvideo", "-pix_fmt",
                               "yuv420p", yuv})
                       .status);
      media_interop::ProgramResult r = RunProgram(
          {"ffmpeg", "-nostdin", "-hide_banner", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", size, "-i", yuv,
           "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", size, "-i", driver.File(name + "_source.yuv"), "-lavfi",
           "[0:v]split[a][b];[1:v]split[c][d];[a][c]psnr;[b][d]ssim", "-f", "null", "-"});
      EXPECT_EQ(0, r.status) << r.err;
      const size_t psnr = r.err.find("average:"), ssim = r.err.find("All:");
      if (psnr == std::string::npos || ssim == std::string::npos) {
        ADD_FAILURE() << "no PSNR or SSIM from ffmpeg: " << r.err;
        return {0, 0};
      }
      return {std::atof(r.err.c_str() + psnr + 8), std::atof(r.err.c_str() + ssim + 4)};
    };
    const auto [psnr, ssim] = quality(driver.File(name + ".h264"));
    const auto [goldenPsnr, goldenSsim] = quality(driver.File(name + "_golden.h264"));
    RecordProperty(name + "_psnr", std::to_string(psnr));
    RecordProperty(name + "_psnr_golden", std::to_string(goldenPsnr));
    RecordProperty(name + "_ssim", std::to_string(ssim));
    RecordProperty(name + "_ssim_golden", std::to_string(goldenSsim));
    std::printf("%s at %s: PSNR %.2f dB (golden encode %.2f), SSIM %.4f (golden encode %.4f)\n", name.c_str(),
                size.c_str(), psnr, goldenPsnr, ssim, goldenSsim);
    EXPECT_GT(goldenPsnr, 30.0);
    EXPECT_NEAR(goldenPsnr, psnr, 0.5);
    EXPECT_NEAR(goldenSsim, ssim, 0.01);
  }

  MeetingDriver driver{{MEETING_SERVER_PATH, ENGINE_CLIENT_PATH}};
  MeetingDriver::Member* ann = nullptr;
  MeetingDriver::Member* ben = nullptr;
  std::vector<UdpRecord> sent, got;  // what Ann's modules sent, what Ben's got
};

TEST_F(MeetingInterop, ReceivedCameraVideoPassesTsharkFfprobeAndFfmpegWithItsCountersInOrder) {
  // Ann's sequence numbers start 86 packets before the wrap, which her tenth second passes.
  AnnAndBen("sessions 2\n", kVideoConf, "", {"--first-video-sequence", "65450"});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(driver.Run(*ann, {{"camera open", "1"}})) << driver.Error();
  ASSERT_TRUE(driver.Until([&] { return ben->process->Has("video join " + std::to_string(kAnn)); }))
      << driver.Tail(*ben);
  ASSERT_TRUE(driver.Run(*ben, {{"display " + std::to_string(kAnn), "1"}})) << driver.Error();
  // Ten seconds of video at the camera's 15 frames a second.
  long long frames = 0;
  ASSERT_TRUE(driver.Until(
      [&] {
        std::istringstream(driver.Do(*ben->process, "frames " + std::to_string(kAnn))) >> frames;
        return frames >= 150;
      },
      120000))
      << driver.Tail(*ben);
  Finish();
  if (HasFatalFailure()) return;

  // tshark, on what Ben's video module got: RTP of payload type 98, one SSRC, no sequence gap,
  // and none at the wrap from 65535 to 0 either.
  const uint16_t keyPort = corvane_test::TapModulePort(kVideoSession, kKeyKind);
  const uint16_t framePort = corvane_test::TapModulePort(kVideoSession, kFrameKind);
  bool wrapped = false;
  ExpectOneGaplessStream(Tshark(driver.Tap("Ben"), {keyPort, framePort}), {keyPort, framePort}, "98", 150,
                         &wrapped);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(wrapped) << "the sequence numbers did not pass 65535";

  // Every frame Ann sent from Ben's first on came to Ben, up to a second before his last.
  std::vector<UdpRecord> rxFrames, txFrames;
  ByTime(got, sent, kVideoSession, {kKeyKind, kFrameKind}, rxFrames, txFrames);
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

  // The received video to Annex B, judged by ffprobe and ffmpeg; the camera's counters in order.
  media_interop::H264Export video;
  std::vector<bool> keys;
  ExportVideo(rxFrames, video, keys);
  if (HasFatalFailure()) return;
  const std::vector<UdpRecord> records = Packets(got, kVideoSession, kRecordKind, false);
  Delivered delivered;
  JudgeVideo(video, keys, "rx", 15, &delivered);
  if (HasFatalFailure()) return;

  // Quality: the received pictures against their source, drawn again from the marks each
  // carries at the delivered size, which the sender's encoder had in BGRA.
  ASSERT_FALSE(records.empty());
  const size_t bgraSize = static_cast<size_t>(delivered.width) * static_cast<size_t>(delivered.height) * 4;
  std::vector<Bytes> input;
  Bytes source;
  for (const corvane_test::FrameMarks& marks : delivered.marks) {
    input.emplace_back(bgraSize);
    corvane_test::DrawBgra(input.back().data(), delivered.width, delivered.height, 0, marks);
    const std::vector<uint8_t> i420 = corvane_test::BgraToI420(input.back().data(), delivered.width, delivered.height);
    source.insert(source.end(), i420.begin(), i420.end());
  }
  JudgeQuality("rx", CameraSettings(records.front().payload), true, delivered, keys, input, source);
}

// A desktop share of 320 x 240 at 10 pictures a second, with a key frame asked for halfway:
// every picture Ann's sharing module sent from Ben's first on comes to Ben's, and the pictures
// exported to Annex B pass ffprobe and ffmpeg with the desktop's counters in order.
TEST_F(MeetingInterop, ReceivedDesktopSharePassesFfprobeAndFfmpegWithItsCountersInOrder) {
  constexpr unsigned kShareSession = 7, kShareInfoKind = 8;
  AnnAndBen("sessions 7\n", "<conf><as enable=\"true\" maxfps=\"10\" autoscale=\"true\"/></conf>", "");
  if (HasFatalFailure()) return;
  for (MeetingDriver::Member* m : {ann, ben})
    ASSERT_TRUE(driver.Until([&] { return m->process->Has("as joinconfirm 1"); })) << driver.Tail(*m);
  ASSERT_TRUE(driver.Run(*ann, {{"desktop 320 240", "1"}, {"sharefps 10", "1"}, {"share begin", "1"}}))
      << driver.Error();
  ASSERT_TRUE(driver.Until([&] { return ben->process->Has("as begin " + std::to_string(kAnn)); }))
      << driver.Tail(*ben);
  auto shared = [&](long long atLeast) {
    return driver.Until(
        [&] {
          long long count = 0;
          std::istringstream(driver.Do(*ben->process, "shared")) >> count;
          return count >= atLeast;
        },
        120000);
  };
  ASSERT_TRUE(shared(40)) << driver.Tail(*ben);
  // On the taps' clock: before the key is asked for, and once the request is answered.
  const uint64_t asked = media_interop::PcapWriter::NowUs();
  ASSERT_TRUE(driver.Run(*ann, {{"share key", "1"}})) << driver.Error();
  const uint64_t answered = media_interop::PcapWriter::NowUs();
  ASSERT_TRUE(shared(80)) << driver.Tail(*ben);
  ASSERT_TRUE(driver.Run(*ann, {{"share end", "1"}})) << driver.Error();
  // The end comes behind the last picture on the same link.
  ASSERT_TRUE(driver.Until([&] { return ben->process->Has("as end"); })) << driver.Tail(*ben);
  Finish();
  if (HasFatalFailure()) return;

  std::vector<UdpRecord> rx, tx;
  ByTime(got, sent, kShareSession, {kKeyKind, kFrameKind, kShareInfoKind}, rx, tx);
  media_interop::H264Export video, sentVideo;
  std::vector<bool> keys;
  for (const UdpRecord& r : rx) {
    bool key = false;
    ASSERT_TRUE(video.AddShareMessage(r.payload, &key)) << "a message of " << r.payload.size() << " octets";
    if (r.dstPort == corvane_test::TapModulePort(kShareSession, kShareInfoKind)) continue;
    EXPECT_EQ(key, r.dstPort == corvane_test::TapModulePort(kShareSession, kKeyKind)) << "picture " << keys.size();
    keys.push_back(key);
  }
  for (const UdpRecord& r : tx) sentVideo.AddShareMessage(r.payload);
  ASSERT_GE(video.frames.size(), 40u);
  const auto first = std::find(sentVideo.frames.begin(), sentVideo.frames.end(), video.frames.front());
  ASSERT_NE(first, sentVideo.frames.end());
  EXPECT_TRUE(std::equal(first, sentVideo.frames.end(), video.frames.begin(), video.frames.end()))
      << "Ann sent " << (sentVideo.frames.end() - first) << " pictures from Ben's first on, Ben got "
      << video.frames.size();
  EXPECT_TRUE(keys.front()) << "the first picture Ben got is a key frame";
  EXPECT_EQ(2, std::count(keys.begin(), keys.end(), true)) << "the first and the one asked for";
  // The key frame asked for is the first key Ann sent once it was asked, and at most two pictures
  // after the request was answered: the pair of encode messages may each hold one picture begun
  // before it.
  const uint16_t keyPort = corvane_test::TapModulePort(kShareSession, kKeyKind),
                 infoPort = corvane_test::TapModulePort(kShareSession, kShareInfoKind);
  std::vector<UdpRecord> pictures;
  for (const UdpRecord& r : tx)
    if (r.srcPort != infoPort) pictures.push_back(r);
  const auto forced = std::find_if(pictures.begin(), pictures.end(),
                                   [&](const UdpRecord& r) { return r.timeUs >= asked && r.srcPort == keyPort; });
  const auto after =
      std::find_if(pictures.begin(), pictures.end(), [&](const UdpRecord& r) { return r.timeUs >= answered; });
  ASSERT_NE(pictures.end(), forced) << "no key frame after the request";
  ASSERT_NE(pictures.end(), after);
  std::printf("share: the forced key frame is picture %td after the request's answer\n", forced - after);
  EXPECT_LE(forced - after, 2);
  JudgeVideo(video, keys, "share", 10);
}

// A media file of the synthetic camera's marked pictures, encoded by ffmpeg's libx264 with its
// defaults (High profile, B-frames): Ann's media-file kernel re-encodes it, the server's media-file
// service puts the units on the video session, and the stream Ben got, exported to Annex B, passes
// ffprobe and ffmpeg with the file's counters in order, and keeps the quality of a golden encode of
// the file's pictures. The kernel forces a key frame every 7 s at this size, so the play runs past
// one.
TEST_F(MeetingInterop, ReceivedMediaFileVideoPassesFfprobeAndFfmpegWithItsCountersInOrder) {
  const std::string lodUser = "9151314442816847872";  // the video module's user of the media file
  AnnAndBen("sessions 20 2\n", "<conf><lod enable=\"true\"/><video enable=\"true\" maxfps=\"15\" maxsize=\"40\"/></conf>",
            "");
  if (HasFatalFailure()) return;
  for (MeetingDriver::Member* m : {ann, ben})
    ASSERT_TRUE(driver.Until([&] { return m->process->Has("lod joinconfirm 1"); })) << driver.Tail(*m);
  // Ten seconds at 15 frames a second, QVGA.
  constexpr int kWidth = 320, kHeight = 240, kFrames = 150;
  const std::string clip = driver.File("clip.mp4");
  FILE* pipe = popen(("ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt bgra -s 320x240 -r 15 -i - -c:v libx264 "
                      "-pix_fmt yuv420p " +
                      clip)
                         .c_str(),
                     "w");
  ASSERT_NE(nullptr, pipe);
  Bytes bgra(static_cast<size_t>(kWidth) * kHeight * 4);
  for (uint32_t n = 1; n <= kFrames; ++n) {
    corvane_test::DrawBgra(bgra.data(), kWidth, kHeight, 0, corvane_test::FrameMarks{n, 0});
    ASSERT_EQ(bgra.size(), fwrite(bgra.data(), 1, bgra.size(), pipe));
  }
  ASSERT_EQ(0, pclose(pipe));
  ASSERT_TRUE(driver.Run(*ann, {{"lodadd clip " + clip, "1"}})) << driver.Error();
  const std::string id = "local*" + std::to_string(kAnn) + "*clip*" + clip;
  ASSERT_TRUE(driver.Until([&] { return ann->process->Has("lod add " + id); })) << driver.Tail(*ann);
  ASSERT_TRUE(driver.Run(*ann, {{"lodstart " + id + " 0 1", "1"}})) << driver.Error();
  ASSERT_TRUE(driver.Until([&] { return ben->process->Has("video join " + lodUser); })) << driver.Tail(*ben);
  ASSERT_TRUE(driver.Run(*ben, {{"display " + lodUser, "1"}})) << driver.Error();
  long long frames = 0;
  ASSERT_TRUE(driver.Until(
      [&] {
        std::istringstream(driver.Do(*ben->process, "frames " + lodUser)) >> frames;
        return frames >= 120;
      },
      120000))
      << driver.Tail(*ben);
  ASSERT_TRUE(driver.Run(*ann, {{"lodstop " + id, "1"}})) << driver.Error();
  Finish();
  if (HasFatalFailure()) return;

  std::vector<UdpRecord> rxFrames, txFrames;
  ByTime(got, sent, kVideoSession, {kKeyKind, kFrameKind}, rxFrames, txFrames);
  ASSERT_GE(rxFrames.size(), 120u);
  // The kernel's units reach the video session at the server, so Ben's side tells the key
  // frames: the first, and the forced one 7 s after it (at the first picture encoded once the
  // interval has passed), and none between or beside them.
  const uint16_t keyPort = corvane_test::TapModulePort(kVideoSession, kKeyKind);
  std::vector<uint64_t> keyTimes;
  for (const UdpRecord& r : rxFrames)
    if (r.dstPort == keyPort) keyTimes.push_back(r.timeUs);
  ASSERT_EQ(rxFrames.front().dstPort, keyPort) << "the first picture is no key frame";
  ASSERT_EQ(2u, keyTimes.size()) << "key frames: " << keyTimes.size();
  const double forcedAfterS = static_cast<double>(keyTimes[1] - keyTimes[0]) / 1e6;
  std::printf("media file: the forced key frame came %.3f s after the first\n", forcedAfterS);
  EXPECT_GE(forcedAfterS, 6.5);
  EXPECT_LE(forcedAfterS, 8.0);
  media_interop::H264Export video;
  std::vector<bool> keys;
  ExportVideo(rxFrames, video, keys, 96);
  if (HasFatalFailure()) return;
  Delivered delivered;
  JudgeVideo(video, keys, "lod", 15, &delivered);
  if (HasFatalFailure()) return;

  // Quality: the received pictures against the file's own, each found by its counter. The kernel
  // had them from libavcodec in BGRA by swscale's bicubic conversion at the delivered size; the
  // golden encode gets them so from ffmpeg, with the kernel's settings (the defaults, the file's
  // rate).
  const std::string size = std::to_string(delivered.width) + "x" + std::to_string(delivered.height);
  auto decoded = [&](const std::string& format) {
    const std::string out = driver.File("clip." + format);
    EXPECT_EQ(0, RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", clip, "-sws_flags", "bicubic", "-s",
                             size, "-f", "rawvideo", "-pix_fmt", format, out})
                     .status);
    return media_interop::ReadBytes(out);
  };
  const Bytes fileBgra = decoded("bgra"), fileI420 = decoded("yuv420p");
  const size_t area = static_cast<size_t>(delivered.width) * static_cast<size_t>(delivered.height);
  ASSERT_EQ(kFrames * area * 4, fileBgra.size());
  ASSERT_EQ(kFrames * area * 3 / 2, fileI420.size());
  std::vector<Bytes> input;
  Bytes source;
  for (const corvane_test::FrameMarks& marks : delivered.marks) {
    ASSERT_GE(marks.counter, 1u);
    ASSERT_LE(marks.counter, static_cast<uint32_t>(kFrames));
    const size_t n = marks.counter - 1;
    input.emplace_back(fileBgra.begin() + static_cast<long>(n * area * 4),
                       fileBgra.begin() + static_cast<long>((n + 1) * area * 4));
    source.insert(source.end(), fileI420.begin() + static_cast<long>(n * area * 3 / 2),
                  fileI420.begin() + static_cast<long>((n + 1) * area * 3 / 2));
  }
  UcVideoCodecParam kernel;
  kernel.m_iFps = 15;
  kernel.m_iInColorFormat = UCPIXFMT_BGRA;
  JudgeQuality("lod", kernel, false, delivered, keys, input, source);
}

// The microphone's audio on both codecs: what Ben's audio module got is judged by tshark (AAC
// crosses the session in version-3 packets, which are no RTP; Speex as RTP of payload type 97),
// exported to ADTS for ffprobe and faad or to Ogg Speex for speexdec and ffmpeg; what Ben played
// keeps the chirp Ann spoke, its level and shape. The voice engine's sequence numbers start near
// 65535, so that the streams pass the wrap to 0 (AAC: at the engines' boundaries; Speex: at the
// session's), and Ben's playout goes on across it.
class MeetingAudioInterop : public MeetingInterop, public testing::WithParamInterface<int> {};

TEST_P(MeetingAudioInterop, ReceivedAudioPassesOutsideDecodersAndPlaysAsSpoken) {
  const bool aac = GetParam() == 106;
  // Three seconds of a chirp from 300 Hz to 3 kHz, looped by Ann's microphone.
  const std::string chirp = Synth("chirp.wav", {"3", "sine", "300-3000", "vol", "0.3"});
  // About 4 s before the wrap: 86 AAC frames, or 36 Speex packets of three sub-frames.
  AnnAndBen("sessions 1\n",
            "<conf><audio enable=\"true\" codec=\"" + std::to_string(GetParam()) + "\"/></conf>", chirp,
            aac ? std::vector<std::string>{"--first-aac-sequence", "65450"}
                : std::vector<std::string>{"--first-speex-sequence", "65500"});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(driver.Run(*ben, {{"speaker open", "1"}})) << driver.Error();
  ASSERT_TRUE(driver.Run(*ann, {{"mic open", "1"}})) << driver.Error();
  // Eight seconds heard (a level line every 200 ms).
  const std::string heard = "audio level ";
  ASSERT_TRUE(driver.Until([&] { return ben->process->CountWith(heard) >= 40; }, 120000))
      << driver.Tail(*ben);
  Finish();
  if (HasFatalFailure()) return;

  const uint16_t port = corvane_test::TapModulePort(kAudioSession, kAudioKind);
  const std::vector<RtpLine> lines = Tshark(driver.Tap("Ben"), {port});
  if (aac) {
    // At the AAC engine's boundary the same audio is RTP of payload type 106, both ways, and
    // passes the wrap from 65535 to 0 without a gap.
    for (const std::string& who : {"Ann", "Ben"}) {
      bool wrapped = false;
      ExpectOneGaplessStream(
          Tshark(driver.AacTap(who), {corvane_test::kTapAacFarPort}),
          {who == std::string("Ann") ? corvane_test::kTapAacFarPort : corvane_test::kTapAacEnginePort}, "106",
          100, &wrapped);
      if (HasFatalFailure()) return;
      EXPECT_TRUE(wrapped) << who << ": the AAC sequence numbers did not pass 65535";
    }
    size_t audio = 0;
    for (const RtpLine& line : lines) {
      if (line.port != port) continue;
      ++audio;
      EXPECT_EQ("", line.payloadType) << "a version-3 packet taken for RTP";
    }
    EXPECT_GE(audio, 100u);
  } else {
    bool wrapped = false;
    ExpectOneGaplessStream(lines, {port}, "97", 50, &wrapped);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(wrapped) << "the Speex sequence numbers did not pass 65535";
  }
  std::vector<Bytes> packets;
  for (const UdpRecord& r : Packets(got, kAudioSession, kAudioKind, false)) packets.push_back(r.payload);
  if (aac) {
    const std::string adts = driver.File("rx.aac");
    ASSERT_TRUE(media_interop::WriteBytes(adts, media_interop::AdtsOfPackets(packets)));
    media_interop::ProgramResult probe = RunProgram({"ffprobe", "-v", "error", "-show_streams", adts});
    ASSERT_EQ(0, probe.status) << probe.err;
    EXPECT_EQ("aac", Field(probe.out, "codec_name"));
    EXPECT_EQ("LC", Field(probe.out, "profile"));
    media_interop::ProgramResult faad = RunProgram({"faad", "-q", "-o", driver.File("rx_faad.wav"), adts});
    EXPECT_EQ(0, faad.status) << faad.err;
  } else {
    const std::vector<Bytes> subFrames = media_interop::SpeexSubFramesOfPackets(packets);
    ASSERT_EQ(3 * packets.size(), subFrames.size()) << "every packet holds three equal sub-frames";
    const std::string spx = driver.File("rx.spx");
    ASSERT_TRUE(media_interop::WriteOggSpeex(spx, subFrames, 2, 640));
    for (const std::vector<std::string>& decoder :
         {std::vector<std::string>{"speexdec", spx, driver.File("rx_speexdec.wav")},
          std::vector<std::string>{"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", spx,
                                   driver.File("rx_ffmpeg.wav")}}) {
      media_interop::ProgramResult r = RunProgram(decoder);
      ASSERT_EQ(0, r.status) << decoder[0] << ": " << r.err;
      voe::WavAudio wav;
      ASSERT_TRUE(voe::ReadWavFile(decoder.back(), wav)) << decoder[0];
      EXPECT_EQ(16000, wav.rate) << decoder[0];
      // 640 samples a sub-frame (a decoder may hold back its look-ahead).
      EXPECT_NEAR(static_cast<double>(subFrames.size() * 640), static_cast<double>(wav.samples.size()), 640)
          << decoder[0];
    }
  }

  // What Ben played, two seconds from the middle of it, against the chirp at the best lag.
  voe::WavAudio source, played;
  ASSERT_TRUE(voe::ReadWavFile(chirp, source));
  ASSERT_TRUE(voe::ReadWavFile(driver.Played("Ben"), played));
  ASSERT_EQ(48000, played.rate);
  const size_t rate = 48000, frames = played.samples.size() / static_cast<size_t>(played.channels);
  ASSERT_GT(frames, 6 * rate) << "Ben played " << frames << " frames";
  const std::vector<double> y =
      corvane_test::Channel(played.samples, played.channels, 0, frames / 2, 2 * rate);
  std::vector<int16_t> looped;
  for (int k = 0; k < 2; ++k) looped.insert(looped.end(), source.samples.begin(), source.samples.end());
  const std::vector<double> x = corvane_test::Channel(looped, source.channels, 0);
  double score = 0;
  const int lag = corvane_test::DelayOf(y, x, static_cast<int>(3 * rate), &score);
  EXPECT_GE(score, aac ? 0.9 : 0.8);
  const std::vector<double> matched(x.begin() + lag, x.begin() + lag + static_cast<long>(y.size()));
  EXPECT_NEAR(0, corvane_test::Db(corvane_test::Rms(y) / corvane_test::Rms(matched)), 2.0);
  // Ben played about as much sound as he got, the wrap's far side too (a stream cut there would
  // leave seconds unplayed; the last of it may still be on its way at the end).
  const std::vector<bool> quiet = media_interop::QuietBlocks(played);
  const double audible = static_cast<double>(std::count(quiet.begin(), quiet.end(), false)) / 100,
               got = static_cast<double>(packets.size()) * (aac ? 1024.0 / 22050 : 0.120);
  std::printf("codec %d: %.2f s of sound played of %.2f s got, %.2f s of silence between\n", GetParam(), audible,
              got, media_interop::GapSeconds(played));
  EXPECT_GT(audible, got - 1.0);
}

INSTANTIATE_TEST_SUITE_P(AacAndSpeex, MeetingAudioInterop, testing::Values(106, 97));

// Three engines, two of them speaking Speex: the listener's audio module gets one RTP stream
// per speaker, each with its own SSRC and no sequence gap, and plays both speakers.
TEST_F(MeetingInterop, ThreeEnginesGiveTheListenerOneGaplessStreamPerSpeaker) {
  const std::string chirp = Synth("chirp.wav", {"3", "sine", "300-3000", "vol", "0.3"});
  const std::string tone = Synth("tone.wav", {"3", "sine", "700", "vol", "0.3"});
  ASSERT_TRUE(driver.Start("sessions 1\n", "<conf><audio enable=\"true\" codec=\"97\"/></conf>"))
      << driver.Error();
  ann = driver.AddMember(kAnn, "Ann", 1, chirp);
  ASSERT_NE(nullptr, ann) << driver.Error();
  ben = driver.AddMember(kBen, "Ben", 4, tone);
  ASSERT_NE(nullptr, ben) << driver.Error();
  MeetingDriver::Member* cay = driver.AddMember(kCay, "Cay", 8, "");
  ASSERT_NE(nullptr, cay) << driver.Error();
  for (MeetingDriver::Member* m : {ann, ben, cay})
    ASSERT_TRUE(driver.Until([&] { return m->process->Has("audio join 1"); })) << driver.Tail(*m);
  ASSERT_TRUE(driver.Run(*cay, {{"speaker open", "1"}})) << driver.Error();
  for (MeetingDriver::Member* m : {ann, ben})
    ASSERT_TRUE(driver.Run(*m, {{"mic open", "1"}})) << driver.Error();
  // Five seconds of each speaker heard (a level line every 200 ms while heard).
  const std::string annHeard = " " + std::to_string(kAnn), benHeard = " " + std::to_string(kBen);
  auto heard = [&](const std::string& user) {
    size_t n = 0;
    for (const std::string& line : cay->process->lines)
      n += line.rfind("audio level ", 0) == 0 && line.size() > user.size() &&
           line.compare(line.size() - user.size(), user.size(), user) == 0;
    return n;
  };
  ASSERT_TRUE(driver.Until([&] { return heard(annHeard) >= 25 && heard(benHeard) >= 25; }, 120000))
      << driver.Tail(*cay);
  ASSERT_TRUE(driver.Finish()) << driver.Error();

  const uint16_t port = corvane_test::TapModulePort(kAudioSession, kAudioKind);
  std::map<std::string, std::vector<unsigned>> streams;
  for (const RtpLine& line : Tshark(driver.File("Cay/session.pcap"), {port})) {
    if (line.port != port) continue;
    ASSERT_EQ("97", line.payloadType);
    streams[line.ssrc].push_back(static_cast<unsigned>(std::stoul(line.sequence)));
  }
  ASSERT_EQ(2u, streams.size()) << "one SSRC per speaker";
  for (const auto& [ssrc, sequences] : streams) {
    EXPECT_GE(sequences.size(), 30u) << ssrc;
    for (size_t i = 1; i < sequences.size(); ++i)
      ASSERT_EQ((sequences[i - 1] + 1) & 0xFFFF, sequences[i]) << ssrc << ": gap after packet " << i;
  }
}

struct Loss {
  int codec;
  double drop;
};
void PrintTo(const Loss& loss, std::ostream* out) {
  *out << "codec " << loss.codec << ", drop " << loss.drop;
}

// The data links on reliable UDP through the lossy relay (20 +- 5 ms each way, 1 % reordered,
// one seed): the camera and the microphone go on, every member ends cleanly, and the seconds the
// receiver played nothing are logged.
class MeetingUnderLoss : public MeetingInterop, public testing::WithParamInterface<Loss> {};

TEST_P(MeetingUnderLoss, CameraAndMicrophoneGoOnAndEveryMemberEndsCleanly) {
  const Loss loss = GetParam();
  corvane_test::LinkImpairment link;
  link.drop = loss.drop;
  link.delay_ms = 20;
  link.jitter_ms = 5;
  link.reorder = 0.01;
  const std::string chirp = Synth("chirp.wav", {"3", "sine", "300-3000", "vol", "0.3"});
  ASSERT_TRUE(driver.StartLossy("sessions 1 2\n",
                                "<conf><audio enable=\"true\" codec=\"" + std::to_string(loss.codec) +
                                    "\"/><video enable=\"true\" maxfps=\"30\" maxsize=\"40\"/></conf>",
                                link, 20261220))
      << driver.Error();
  ann = driver.AddMember(kAnn, "Ann", 1, chirp);
  ASSERT_NE(nullptr, ann) << driver.Error();
  ben = driver.AddMember(kBen, "Ben", 8, "");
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
  std::string frames;
  long long count = 0;
  int inOrder = 0;
  ASSERT_TRUE(driver.Until(
      [&] {
        frames = driver.Do(*ben->process, "frames " + std::to_string(kAnn));
        std::istringstream in(frames);
        long long first = 0, last = 0;
        in >> count >> first >> last >> inOrder;
        return count >= 150 && ben->process->CountWith("audio level ") >= 40;
      },
      180000))
      << frames << driver.Tail(*ben);
  EXPECT_EQ(1, inOrder) << frames;
  const corvane_test::RelayStats stats = driver.Relay().Stats();
  EXPECT_GE(stats.flows, 2u);
  EXPECT_GT(stats.ToServer().dropped, 0u);
  EXPECT_GT(stats.ToClient().dropped, 0u);
  Finish();
  if (HasFatalFailure()) return;

  voe::WavAudio played;
  ASSERT_TRUE(voe::ReadWavFile(driver.Played("Ben"), played));
  const double gaps = media_interop::GapSeconds(played);
  RecordProperty("gap_seconds", std::to_string(gaps));
  std::printf(
      "codec %d, %.0f %% lost each way: %.2f s of silence in %.1f s played, %llu and %llu datagrams "
      "dropped\n",
      loss.codec, loss.drop * 100, gaps,
      static_cast<double>(played.samples.size()) / played.channels / played.rate,
      static_cast<unsigned long long>(stats.ToServer().dropped),
      static_cast<unsigned long long>(stats.ToClient().dropped));
}

INSTANTIATE_TEST_SUITE_P(Relayed, MeetingUnderLoss,
                         testing::Values(Loss{106, 0.02}, Loss{106, 0.10}, Loss{97, 0.10}),
                         [](const testing::TestParamInfo<Loss>& info) {
                           return std::string(info.param.codec == 106 ? "Aac" : "Speex") +
                                  std::to_string(static_cast<int>(info.param.drop * 100)) + "Percent";
                         });

// What a member was told of, in order: the ids of the chat messages from sender, and the
// serial numbers of the questions (each question once, where it first came).
std::vector<std::string> ChatIds(const corvane_test::ClientProcess& c, long long sender) {
  const std::string head = "chat msg " + std::to_string(sender) + " ";
  std::vector<std::string> ids;
  for (const std::string& l : c.lines) {
    if (l.rfind(head, 0) != 0) continue;
    const size_t at = l.find(" id=[") + 5;
    ids.push_back(l.substr(at, l.find(']', at) - at));
  }
  return ids;
}
std::vector<std::string> QuestionSerials(const corvane_test::ClientProcess& c) {
  std::set<std::string> seen;
  std::vector<std::string> serials;
  for (const std::string& l : c.lines) {
    // "qa q<state> <id> #<serial> by ..."
    if (l.rfind("qa q", 0) != 0) continue;
    std::istringstream in(l.substr(4));
    std::string state, id, serial;
    in >> state >> id >> serial;
    if (seen.insert(id).second) serials.push_back(serial);
  }
  return serials;
}

// Module data on the same lossy data link (10 % lost each way, 20 +- 5 ms, 1 % reordered, one
// seed): every chat message, question and vote comes, once and in the order it was sent.
TEST_F(MeetingInterop, ChatVotesAndQuestionsArriveCompleteAndInOrderUnderLoss) {
  corvane_test::LinkImpairment link;
  link.drop = 0.10;
  link.delay_ms = 20;
  link.jitter_ms = 5;
  link.reorder = 0.01;
  ASSERT_TRUE(driver.StartLossy("sessions 4 5 6\n", "<conf><qa enable=\"true\"/><vote enable=\"true\"/></conf>",
                                link, 20261230))
      << driver.Error();
  ann = driver.AddMember(kAnn, "Ann", 1, "");
  ASSERT_NE(nullptr, ann) << driver.Error();
  ben = driver.AddMember(kBen, "Ben", 8, "");
  ASSERT_NE(nullptr, ben) << driver.Error();
  for (MeetingDriver::Member* m : {ann, ben})
    ASSERT_TRUE(driver.Until([&] {
      return m->process->Has("chat join 1") && m->process->Has("qa join 1") && m->process->Has("vote vote.join 1") &&
             m->process->Has("room user 5000000001 1 Ann") && m->process->Has("room user 5000000002 8 Ben");
    })) << driver.Tail(*m);

  // Interleaved: two chat messages from Ann, one from Ben and one question of his, 15 times over;
  // then a vote that Ann adds and publishes and Ben answers. A command the engine refuses (0: not
  // sent, while the lossy link's send window is full) is given again until it is sent.
  auto send = [&](MeetingDriver::Member& m, const std::string& command) {
    int refused = 0;
    const bool sent = driver.Until([&] {
      if (driver.Do(*m.process, command) == "1") return true;
      ++refused;
      return false;
    });
    if (refused) std::printf("%s: %s refused %d times\n", m.name.c_str(), command.c_str(), refused);
    return sent;
  };
  constexpr int kRounds = 15;
  std::vector<std::string> annSent, benSent, serials;
  for (int i = 1; i <= kRounds; ++i) {
    for (const std::string& id : {"a" + std::to_string(2 * i - 1), "a" + std::to_string(2 * i)}) {
      ASSERT_TRUE(send(*ann, "chat public " + id + " from Ann " + id)) << driver.Tail(*ann);
      annSent.push_back(id);
    }
    const std::string id = "b" + std::to_string(i);
    ASSERT_TRUE(send(*ben, "chat public " + id + " from Ben " + id)) << driver.Tail(*ben);
    ASSERT_TRUE(send(*ben, "ask Question " + id)) << driver.Tail(*ben);
    benSent.push_back(id);
    serials.push_back("#" + std::to_string(i));
  }
  ASSERT_TRUE(driver.Run(*ann, {{"vote.add v1 0 2 3 Best talk", "1"}, {"vote.publish v1 1", "1"}}))
      << driver.Error();
  ASSERT_TRUE(driver.Until([&] { return ben->process->CountWith("vote vote.publish 5000000001 v1 ") > 0; }))
      << driver.Tail(*ben);
  ASSERT_TRUE(driver.Run(*ben, {{"vote.submit v1 v1q1 v1q1a2 v1q2 v1q2a3", "1"}})) << driver.Error();

  ASSERT_TRUE(driver.Until([&] {
    return ChatIds(*ben->process, kAnn).size() >= annSent.size() &&
           ChatIds(*ann->process, kBen).size() >= benSent.size() &&
           QuestionSerials(*ann->process).size() >= serials.size() &&
           QuestionSerials(*ben->process).size() >= serials.size() &&
           ann->process->CountWith("vote vote.submit 5000000002 v1 ") > 0;
  }, 120000))
      << driver.Tail(*ann) << driver.Tail(*ben);
  EXPECT_EQ(annSent, ChatIds(*ben->process, kAnn));
  EXPECT_EQ(benSent, ChatIds(*ann->process, kBen));
  EXPECT_EQ(serials, QuestionSerials(*ann->process));
  EXPECT_EQ(serials, QuestionSerials(*ben->process));
  // The vote's events came once each (the publishing's forced flag comes as an update of the
  // vote first), the publication after the vote.
  for (MeetingDriver::Member* m : {ann, ben}) {
    std::vector<std::string> events;
    for (const std::string& l : m->process->lines)
      if (l.rfind("vote vote.", 0) == 0 && l.rfind("vote vote.join", 0) != 0) events.push_back(l);
    EXPECT_EQ(std::set<std::string>(events.begin(), events.end()).size(), events.size()) << driver.Tail(*m);
  }
  const std::string added = ben->process->Last("vote vote.add 5000000001 v1 "),
                    published = ben->process->Last("vote vote.publish 5000000001 v1 ");
  const auto at = [&](const std::string& line) {
    return std::find(ben->process->lines.begin(), ben->process->lines.end(), line) - ben->process->lines.begin();
  };
  ASSERT_FALSE(added.empty());
  ASSERT_FALSE(published.empty());
  EXPECT_LT(at(added), at(published));
  const corvane_test::RelayStats stats = driver.Relay().Stats();
  EXPECT_GT(stats.ToServer().dropped, 0u);
  EXPECT_GT(stats.ToClient().dropped, 0u);
  ASSERT_TRUE(driver.Finish()) << driver.Error();
}

}  // namespace
