// The send channel on the fake clock with a stepped encode thread: pacing against a faster
// camera, key frames on request and by age, the stale queue, the three-packet brake and the
// refused packet, the packet layouts byte by byte, the frames against ffprobe and ffmpeg, and the
// pre-encoded path against the encoder's own framing of the same ffmpeg units.
#include "engine/media/video/video_send_channel.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/media/video/tests/video_test_util.h"
#include "tests/support/log_capture.h"
#include "tests/support/video/pre_encoded_source.h"

namespace {

using namespace video_test;

// Runs a CUcVideoSendChannel against a PacketSink and compares the collected packets, flags and
// queue counts with exact expectations. Time moves only when a test advances the fake clock;
// StepAll then lets the encode thread make one pass, and HeartBeat lets the main thread hand
// queued packets to the sink. Camera runs that cycle for a span of milliseconds, while Flush
// leaves out the encode pass and so only delivers. Tests of the packet layouts skip the encoder
// and call the packet methods directly. In the sink, flag 8 is a configuration packet, 4 a key
// frame and 5 another frame.
class SendChannelTest : public MainThreadTest {
 protected:
  void SetUp() override { channel = std::make_unique<CUcVideoSendChannel>(&sink); }
  // The channel goes while the clock, the workers and the sink still exist; those are fixture
  // members and are destroyed after TearDown.
  void TearDown() override { channel.reset(); }

  void Feed(int w, int h, uint32_t counter) {
    Bytes frame = MarkedI420(w, h, counter);
    channel->OnVideoData(I420Param(w, h), frame.data(), static_cast<int>(frame.size()));
  }
  // A camera at cameraFps for ms, one encode pass and one pump every 5 ms. Records which
  // counter was the newest at each pass that produced a frame.
  void Camera(int w, int h, int cameraFps, int ms, std::vector<uint32_t>* newest = nullptr) {
    // pushed runs on between calls, so the frames due are counted from its value on entry and a
    // second Camera call goes on with fresh counters.
    const uint32_t first = pushed;
    for (int t = 0; t < ms; t += 5) {
      // The first frame is due at once and the next when a full camera period has passed: at 30
      // fps t=30 gives 900/1000+1 = 1 and t=35 gives 1050/1000+1 = 2.
      const uint32_t due = first + static_cast<uint32_t>(t * cameraFps / 1000 + 1);
      while (pushed < due) Feed(w, h, pushed++);
      // Frame packets take a sequence number and configuration packets do not, so a changed number
      // after StepAll means that this pass made a frame.
      const unsigned short made = channel->GetSequence();
      clock.AdvanceMs(5);
      workers.StepAll();
      // pushed is already the next counter, so the newest frame given to the channel is pushed -
      // 1.
      if (newest && channel->GetSequence() != made) newest->push_back(pushed - 1);
      HeartBeat();
    }
  }
  // Delivers what the channel queued.
  void Flush() {
    // No StepAll here: the encode thread gets no pass, so the turn adds no new frame to what was
    // waiting.
    clock.AdvanceMs(50);
    HeartBeat();
  }

  // Declared before channel, which holds its address, so that the sink is also the later of the
  // two to be destroyed.
  PacketSink sink;
  std::unique_ptr<CUcVideoSendChannel> channel;
  // The counter the next fed frame will carry; it is drawn into the picture and read back after
  // decoding.
  uint32_t pushed = 0;
};

// Adds nothing to the fixture; the separate suite name lets the tests that need the external
// programs be filtered on their own.
class SendChannelAgainstFfmpeg : public SendChannelTest {};

TEST_F(SendChannelTest, EncodesOnlyTheNewestFrameAtTheRequestedRate) {
  struct Case {
    int fps, cameraFps;
  } cases[] = {{1, 30}, {5, 30}, {15, 60}, {30, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    sink.packets.clear();
    pushed = 0;
    // A new channel for each case starts without the codec, the pacing and the sequence number of
    // the case before.
    channel = std::make_unique<CUcVideoSendChannel>(&sink);
    channel->StartSend(c.fps);
    std::vector<uint32_t> newest;
    Camera(160, 120, c.cameraFps, 3000, &newest);
    channel->StopSend();
    std::vector<Decoded> decoded = DecodePackets(sink.packets);
    // The loop below indexes both lists with i, so a difference must end the test here.
    // DecodePackets leaves out frames that fail to decode, so equal sizes also show that none was
    // lost.
    ASSERT_EQ(decoded.size(), newest.size());
    // At 1 and 5 fps the count must be exact, 3 and 15 frames. At the higher rates the interval is
    // no multiple of the 5 ms step (33 ms at 30 fps), so two frames either way are allowed.
    EXPECT_NEAR(static_cast<double>(decoded.size()), 3.0 * c.fps, c.fps > 5 ? 2.0 : 0.0);
    for (size_t i = 0; i < decoded.size(); ++i) {
      ASSERT_TRUE(decoded[i].readable) << i;
      EXPECT_EQ(newest[i], decoded[i].counter) << "frame " << i << " is not the newest at its slot";
    }
    EXPECT_EQ(8, sink.packets.front().flag);
  }
}

TEST_F(SendChannelTest, StartSendCapsTheRateAndAStartWhileSendingOnlyRepaces) {
  channel->StartSend(60);
  EXPECT_EQ(30, channel->GetFps());
  // 1000 / 30 in whole milliseconds.
  EXPECT_EQ(33u, channel->GetInterval());
  channel->StartSend(0);
  EXPECT_EQ(1, channel->GetFps()) << "below 1 counts as 1";
  EXPECT_EQ(1u, workers.Count()) << "one encode thread";
  channel->StopSend();
  EXPECT_EQ(0u, workers.Count());
  EXPECT_FALSE(channel->IsSending());
  // Fed between StopSend and StartSend; had the channel kept it, the encode pass in Step would
  // have it to work on.
  Feed(160, 120, 0);
  channel->StartSend(15);
  Step();
  EXPECT_EQ(0u, channel->QueueSize()) << "a frame given while stopped is not kept";
}

TEST_F(SendChannelTest, PacingCarriesLatenessIntoTheNextSlot) {
  // The interval is 33 ms. Counted from here, slots are taken at 100, 138, 167 and 200 ms: the gap
  // of 38 is made up for by one of 29, then the pace is back at 33.
  channel->StartSend(30);
  clock.AdvanceMs(100);
  EXPECT_TRUE(channel->CanEncode()) << "more than one interval late: no lateness carried";
  clock.AdvanceMs(38);
  EXPECT_TRUE(channel->CanEncode()) << "5 ms late";
  clock.AdvanceMs(28);
  EXPECT_FALSE(channel->CanEncode()) << "the next slot comes early by the lateness, not earlier";
  clock.AdvanceMs(1);
  EXPECT_TRUE(channel->CanEncode());
  // A true answer takes the slot, so asking again at the same moment gives false. The call is not
  // a plain query.
  EXPECT_FALSE(channel->CanEncode());
  clock.AdvanceMs(32);
  EXPECT_FALSE(channel->CanEncode());
  clock.AdvanceMs(1);
  EXPECT_TRUE(channel->CanEncode());
  // In microseconds: the slot was taken just now, so a whole interval of 33 ms remains.
  EXPECT_EQ(33000u, channel->GetNextEncodeTime());
  clock.AdvanceMs(40);
  // The slot is 7 ms overdue by now, yet the wait does not fall to zero.
  EXPECT_EQ(1000u, channel->GetNextEncodeTime()) << "at least 1 ms";
}

TEST_F(SendChannelTest, KeyFramesByAgeFollowTheWidth) {
  struct Case {
    int w, h;
    std::vector<int> keySeconds;
  } cases[] = {{640, 480, {0, 8, 16}}, {1280, 720, {0, 15}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    sink.packets.clear();
    pushed = 0;
    channel = std::make_unique<CUcVideoSendChannel>(&sink);
    channel->StartSend(1);
    // 17 seconds at one frame a second reach frame 16, just enough for the third key frame at 640
    // and for the second at 1280. The camera runs at twice the send rate so that a fresh frame
    // waits at each slot.
    Camera(c.w, c.h, 2, 17000);
    std::vector<int> keys;
    int frame = 0;
    for (const Packet& p : sink.packets) {
      // Configuration packets are left out of the count; otherwise each would shift the frame
      // number away from the second it stands for.
      if (p.flag == 8) continue;
      if (p.flag == 4) keys.push_back(frame);
      ++frame;
    }
    // One frame a second from the first slot on: frame n is second n.
    EXPECT_EQ(c.keySeconds, keys);
  }
}

TEST_F(SendChannelTest, KeyFrameOnRequestWithAndWithoutTheRecord) {
  channel->StartSend(10);
  Camera(160, 120, 20, 500);
  // Drops the packets of the start, which hold a record and a key frame of their own.
  sink.packets.clear();
  channel->ForceKeyFrame(false);
  // 100 ms is one interval at 10 fps, so the window holds the slot at which the request is met.
  Camera(160, 120, 20, 100);
  ASSERT_FALSE(sink.packets.empty());
  EXPECT_EQ(4, sink.packets.front().flag);
  sink.packets.clear();
  channel->ForceKeyFrame(true);
  Camera(160, 120, 20, 100);
  ASSERT_GE(sink.packets.size(), 2u);
  EXPECT_EQ(8, sink.packets[0].flag) << "the record goes again, ahead of the key frame";
  EXPECT_EQ(4, sink.packets[1].flag);
  // A new size brings a new codec, its record and a key frame.
  sink.packets.clear();
  Camera(320, 240, 20, 100);
  ASSERT_GE(sink.packets.size(), 2u);
  EXPECT_EQ(8, sink.packets[0].flag);
  // Width and height are little-endian: 0x0140 is 320 and 0x00F0 is 240.
  EXPECT_EQ((Bytes{0x40, 0x01, 0xF0, 0x00}), Bytes(sink.packets[0].bytes.begin(), sink.packets[0].bytes.begin() + 4))
      << "320 x 240";
  EXPECT_EQ(4, sink.packets[1].flag);
}

TEST_F(SendChannelTest, ThreeWaitingPacketsStopTheEncoderAndARefusedPacketComesFirstAgain) {
  channel->StartSend(10);
  sink.refusing = true;
  // A second at 10 fps would make about ten frames. The record, the key frame and one more frame
  // fill the queue, and encoding stops there.
  Camera(160, 120, 20, 1000);
  EXPECT_EQ(3u, channel->QueueSize()) << "the brake holds the queue at three";
  const int offers = sink.offers;
  Flush();
  EXPECT_EQ(offers + 1, sink.offers) << "a refusal ends the turn";
  sink.refusing = false;
  Flush();
  std::vector<Packet> first = sink.packets;
  ASSERT_EQ(3u, first.size());
  EXPECT_EQ((std::vector<unsigned short>{8, 4, 5}), sink.Flags()) << "the refused packet first, then the rest in order";
  // Under five seconds of stall the stream just goes on.
  Camera(160, 120, 20, 200);
  ASSERT_GT(sink.packets.size(), 3u);
  // No encoded frame was thrown away, so the stream can go on with an ordinary frame and needs no
  // new key frame.
  EXPECT_EQ(5, sink.packets[3].flag);
}

TEST_F(SendChannelTest, AQueueStalledForFiveSecondsIsDroppedForAKeyFrame) {
  channel->StartSend(10);
  // The record and the first key frame go out before the stall, so what waits during it are
  // ordinary frames with flag 5.
  Camera(160, 120, 20, 300);
  sink.refusing = true;
  Camera(160, 120, 20, 6000);
  EXPECT_EQ(3u, channel->QueueSize());
  sink.refusing = false;
  sink.packets.clear();
  Camera(160, 120, 20, 300);
  ASSERT_GT(sink.packets.size(), 3u);
  EXPECT_EQ(5, sink.packets[0].flag) << "the three that waited go out first";
  EXPECT_EQ(4, sink.packets[3].flag) << "the first new frame after the stall is a key frame";
}

TEST_F(SendChannelTest, StopRightAfterStartLeavesNothing) {
  channel->StartSend(15);
  Feed(160, 120, 1);
  Step();
  channel->StopSend();
  EXPECT_EQ(0u, workers.Count());
  EXPECT_EQ(0u, channel->QueueSize());
  EXPECT_EQ(0u, channel->StampCount());
  Feed(160, 120, 2);
  Flush();
  // The sink is not cleared in this test, so the empty list also covers the Step before the stop.
  EXPECT_TRUE(sink.packets.empty());
}

TEST_F(SendChannelTest, FramePacketAndConfigurationPacketLayouts) {
  channel->SetSSRC(7);
  Bytes frame(3000, 0x5A);
  // These take the sequence numbers 0 to 40, so the packet under test gets 41, which is 0x29 in
  // the head below.
  for (int i = 0; i < 41; ++i) channel->PacketRTPPacket(5, frame.data(), 10, 0);
  Flush();
  sink.packets.clear();
  channel->PacketRTPPacket(4, frame.data(), static_cast<DWORD>(frame.size()), 123456);
  frame[0] = 0;  // the queued packet is the channel's own copy
  Flush();
  ASSERT_EQ(1u, sink.packets.size());
  const Packet& key = sink.packets[0];
  EXPECT_EQ(4, key.flag);
  // 12 bytes of head and the 3000 of the frame.
  ASSERT_EQ(3012u, key.bytes.size());
  // The RTP head is big-endian: 0x0029 is the sequence number, 0x0001E240 the time stamp 123456,
  // and the last four bytes the SSRC 7. 0x62 is payload type 98 with the marker bit clear.
  EXPECT_EQ((Bytes{0x80, 0x62, 0x00, 0x29, 0x00, 0x01, 0xE2, 0x40, 0x00, 0x00, 0x00, 0x07}),
            Bytes(key.bytes.begin(), key.bytes.begin() + 12));
  EXPECT_EQ(0x5A, key.bytes[12]);
  EXPECT_EQ(42, channel->GetSequence());

  struct Case {
    int qp;
    Bytes head;
  } cases[] = {{3, {0x80, 0x02, 0xE0, 0x01, 0x0F, 0x30, 0x1E, 0x00}}, {20, {0x80, 0x02, 0xE0, 0x01, 0x0F, 0x40, 0x1E, 0x00}}};
  Bytes unit = {0, 0, 0, 1, 0x41, 0x9A};
  VideoParam vga = I420Param(640, 480);
  // Gives the channel its size for the heads below and takes sequence number 42. A new size also
  // sets the rate to 20, so SetFps(15) has to come after it.
  channel->PacketRTPPacketBYHARD(vga, 5, unit.data(), static_cast<DWORD>(unit.size()), 0);
  channel->SetFps(15);
  Bytes record(30);
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.qp);
    sink.packets.clear();
    channel->SetQpType(c.qp);
    channel->PacketRTPPacket(8, record.data(), static_cast<DWORD>(record.size()), 999);
    Flush();
    // In the first round the frame queued above is delivered in the same Flush, ahead of the
    // configuration packet, so the last packet is the one to look at.
    ASSERT_EQ(8, sink.packets.back().flag);
    Bytes expected = c.head;
    expected.insert(expected.end(), record.begin(), record.end());
    EXPECT_EQ(expected, sink.packets.back().bytes);
  }
  EXPECT_EQ(43, channel->GetSequence()) << "configuration packets take no sequence number";
  channel->PacketRTPPacket(6, record.data(), 4, 0);
  Flush();
  EXPECT_EQ(8, sink.packets.back().flag) << "other flags make no packet";
}

TEST_F(SendChannelAgainstFfmpeg, FramesAndRecordAreAnH264StreamThatFfprobeAndFfmpegAccept) {
  REQUIRE_PEER("ffprobe");
  REQUIRE_PEER("ffmpeg");
  channel->StartSend(10);
  Camera(320, 240, 10, 600);
  channel->ForceKeyFrame(false);
  Camera(320, 240, 10, 600);
  channel->StopSend();
  std::vector<int> keys;
  int frames = 0;
  // Numbers the frames without the records, as ffprobe does, so that the two lists of key frames
  // can be compared directly.
  for (const Packet& p : sink.packets)
    if (p.flag != 8) {
      if (p.flag == 4) keys.push_back(frames);
      ++frames;
    }
  ASSERT_EQ(2u, keys.size());
  media_interop::TempDir dir;
  WriteFile(dir.File("sent.h264"), ToAnnexB(sink.packets));
  media_interop::ProgramResult probe = media_interop::RunProgram(
      {"ffprobe", "-v", "error", "-show_streams", "-show_frames", "-of", "flat", dir.File("sent.h264")});
  ASSERT_EQ(0, probe.status) << probe.err;
  EXPECT_NE(std::string::npos, probe.out.find("profile=\"Constrained Baseline\""));
  EXPECT_NE(std::string::npos, probe.out.find("refs=1"));
  int probed = 0;
  std::vector<int> probedKeys;
  // The flat output names each frame by its number, so the first number that is not found is the
  // frame count.
  for (;; ++probed) {
    const std::string prefix = "frames.frame." + std::to_string(probed) + ".key_frame=";
    size_t at = probe.out.find(prefix);
    if (at == std::string::npos) break;
    if (probe.out[at + prefix.size()] == '1') probedKeys.push_back(probed);
  }
  EXPECT_EQ(frames, probed);
  EXPECT_EQ(keys, probedKeys);
  media_interop::ProgramResult play =
      media_interop::RunProgram({"ffmpeg", "-hide_banner", "-v", "error", "-i", dir.File("sent.h264"), "-f", "null", "-"});
  // ffmpeg can exit with 0 although frames were damaged; at this log level an empty error output
  // is the stricter check.
  EXPECT_EQ(0, play.status);
  EXPECT_EQ("", play.err);
}

// The encoder's own framing (Part of the kernel) of the same units: its record and frames.
struct Framed {
  Bytes record;
  // The flag is true for a key frame.
  std::vector<std::pair<bool, Bytes>> frames;
};

// Calls H264_write_nalu_flv directly, without the channel, to get the reference for the test
// below. Units of format 2000 are split into NAL units and build the record; the others each give
// one frame.
Framed FrameWithTheKernel(const corvane_test::PreEncodedSource& source) {
  H264_Context ctx = {};
  Framed out;
  for (const auto& picture : source.Pictures()) {
    for (const auto& unit : picture.units) {
      if (unit.format == 2000) {
        for (const Bytes& nal : corvane_test::PreEncodedSource::NalUnits(unit.bytes)) {
          Bytes u = {0, 0, 0, 1};
          // NalUnits yields the units without start codes, and the framing is given them with one,
          // so it is put in front again.
          u.insert(u.end(), nal.begin(), nal.end());
          VIDEO_FRAME_TYPE type;
          H264_write_nalu_flv(&ctx, &type, u.data(), static_cast<int>(u.size()));
        }
        out.record.assign(ctx.record, ctx.record + ctx.recordLength);
        continue;
      }
      Bytes u = unit.bytes;
      // Each unit is a frame of its own: restart is set anew, and the n bytes are copied from the
      // start of ctx.frame before the next unit uses the context again.
      ctx.restart = 1;
      VIDEO_FRAME_TYPE type = VIDEO_FRAME_NONE;
      int n = H264_write_nalu_flv(&ctx, &type, u.data(), static_cast<int>(u.size()));
      out.frames.push_back({type == VIDEO_FRAME_KEY, Bytes(ctx.frame, ctx.frame + n)});
    }
  }
  // The framing leaves its buffer to the owner of the context. ctx starts zeroed, so without any
  // picture this deletes null, which does nothing.
  delete[] ctx.frame;
  return out;
}

TEST_F(SendChannelAgainstFfmpeg, PreEncodedUnitsFromFfmpegBecomeTheEncoderPathsPackets) {
  REQUIRE_PEER("ffmpeg");
  corvane_test::PreEncodedSource source;
  ASSERT_TRUE(source.Make(320, 240, 12, 6)) << source.Error();
  const Framed expected = FrameWithTheKernel(source);
  ASSERT_EQ(12u, expected.frames.size());
  VideoParam param = I420Param(320, 240);
  for (const auto& picture : source.Pictures()) {
    for (const auto& unit : picture.units) {
      Bytes given = unit.bytes;
      param.PixFmt = unit.format;
      // 2000 marks parameter sets, 2001 a key frame, and the rest are sent as ordinary frames.
      const DATAFLAG df = unit.format == 2000 ? 8 : unit.format == 2001 ? 4 : 5;
      channel->PacketRTPPacketBYHARD(param, df, given.data(), static_cast<DWORD>(given.size()), 0);
      EXPECT_EQ(unit.bytes, given) << "the caller's unit is left as it was";
    }
    // Delivers after each picture, because a key frame drops the frames still waiting and the
    // count of 12 would then fall short.
    Flush();
  }
  std::vector<Packet> frames;
  std::vector<Bytes> records;
  for (const Packet& p : sink.packets) {
    if (p.flag == 8)
      records.push_back(RecordOf(p));
    else
      frames.push_back(p);
  }
  ASSERT_EQ(2u, records.size()) << "one record before each key frame";
  EXPECT_EQ(expected.record, records[0]);
  ASSERT_EQ(expected.frames.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(expected.frames[i].first ? 4 : 5, frames[i].flag) << i;
    EXPECT_EQ(expected.frames[i].second, FrameOf(frames[i])) << i;
    // The channel is new and numbers from 0, so the big-endian number in bytes 2 and 3 equals the
    // index.
    EXPECT_EQ(i, static_cast<size_t>(frames[i].bytes[2] << 8 | frames[i].bytes[3])) << "sequence numbers run on";
  }
  EXPECT_EQ(20, sink.packets[0].bytes[4]) << "a new size sets the rate to 20";
  EXPECT_EQ(0, sink.packets[0].bytes[5] & 0x0F);
  std::vector<Decoded> decoded = DecodePackets(sink.packets);
  EXPECT_EQ(12u, decoded.size());
}

TEST_F(SendChannelTest, PreEncodedEdgeUnitsAreLoggedAndNotQueued) {
  corvane_test::LogCapture log;
  VideoParam param = I420Param(320, 240);
  // SPS of 15 bytes after its start code, PPS of 4.
  Bytes sets = {0, 0, 0, 1, 0x67, 0x42, 0xC0, 0x1E};
  sets.resize(4 + 15, 0x11);
  Bytes pps = {0, 0, 0, 1, 0x68, 0xCE, 0x3C, 0x80};
  sets.insert(sets.end(), pps.begin(), pps.end());
  channel->PacketRTPPacketBYHARD(param, 8, sets.data(), static_cast<DWORD>(sets.size()), 0);
  EXPECT_EQ(1u, log.Count("SPS len=19,ppslen=8"));
  // 15 bytes of SPS, 4 of PPS and the 11 that the AVC configuration record puts around one of
  // each.
  EXPECT_EQ(30u, channel->RecordLength());
  Bytes p = {0, 0, 0, 1, 0x41, 1, 2, 3};
  channel->PacketRTPPacketBYHARD(param, 5, p.data(), static_cast<DWORD>(p.size()), 0);
  Bytes key = {0, 0, 0, 1, 0x65, 9, 9};
  channel->PacketRTPPacketBYHARD(param, 4, key.data(), static_cast<DWORD>(key.size()), 0);
  EXPECT_EQ(1u, log.Count("PacketRTPPacketBYHARD.BRC.if , df=5"));
  Flush();
  EXPECT_EQ((std::vector<unsigned short>{8, 4}), sink.Flags()) << "the key frame dropped the waiting frame";
  // 8 bytes of head and the record of 30.
  EXPECT_EQ(38u, sink.packets[0].bytes.size());
  // A key frame keeps a waiting record and drops the frames waiting behind it.
  sink.packets.clear();
  log.Clear();
  channel->PacketRTPPacketBYHARD(param, 8, sets.data(), static_cast<DWORD>(sets.size()), 0);
  channel->PacketRTPPacketBYHARD(param, 4, key.data(), static_cast<DWORD>(key.size()), 0);
  channel->PacketRTPPacketBYHARD(param, 5, p.data(), static_cast<DWORD>(p.size()), 0);
  // Nothing was delivered since the record, so record, key frame and frame are all waiting. This
  // key frame replaces the last two, and the record is not queued twice.
  channel->PacketRTPPacketBYHARD(param, 4, key.data(), static_cast<DWORD>(key.size()), 0);
  Flush();
  EXPECT_EQ((std::vector<unsigned short>{8, 4}), sink.Flags());
  EXPECT_EQ(2u, log.Count("PacketRTPPacketBYHARD.BRC.if"));

  struct Bad {
    DATAFLAG df;
    Bytes unit;
    const char* log;
  } bad[] = {
      {5, {0, 0, 0, 1, 0x06, 5, 5}, "PacketRTPPacketBYHARD df=5"},     // SEI
      {5, {0, 0, 0, 1}, "unit too short"},                              // no NAL header
      {8, {0, 0, 0, 1}, "error Invalid dwLength=4"},                    // parameter sets of 4 bytes
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.log);
    sink.packets.clear();
    log.Clear();
    Bytes u = b.unit;
    channel->PacketRTPPacketBYHARD(param, b.df, u.data(), static_cast<DWORD>(u.size()), 0);
    Flush();
    EXPECT_TRUE(sink.packets.empty());
    EXPECT_GE(log.Count(b.log), 1u);
  }
  // Parameter sets that would not fit the 100-byte record: logged, no record, nothing written past it.
  log.Clear();
  Bytes big = {0, 0, 0, 1, 0x67, 0x42, 0xC0, 0x1E};
  // An SPS of 92 bytes with the 11 bytes of overhead is already 103, over the limit before the PPS
  // is counted.
  big.resize(4 + 92, 0x22);
  big.insert(big.end(), pps.begin(), pps.end());
  channel->PacketRTPPacketBYHARD(param, 8, big.data(), static_cast<DWORD>(big.size()), 0);
  EXPECT_EQ(1u, log.Count("SPS does not fit the record"));
  EXPECT_EQ(1u, log.Count("PPS does not fit the record"));
  // The 30-byte record from the start of the test is gone too, so a set that fails does not leave
  // the old one in use.
  EXPECT_EQ(0u, channel->RecordLength());
  Bytes fits = {0, 0, 0, 1, 0x67, 0x42, 0xC0, 0x1E};
  // This SPS comes to 88 + 11 = 99 and fits by itself; the PPS of 10 bytes then takes the record
  // over 100.
  fits.resize(4 + 88, 0x33);
  Bytes longPps = {0, 0, 0, 1, 0x68};
  longPps.resize(4 + 10, 0x44);
  fits.insert(fits.end(), longPps.begin(), longPps.end());
  channel->PacketRTPPacketBYHARD(param, 8, fits.data(), static_cast<DWORD>(fits.size()), 0);
  // The log was not cleared in between, so the count includes the line from the larger sets.
  EXPECT_EQ(2u, log.Count("PPS does not fit the record"));
  sink.packets.clear();
  channel->PacketRTPPacketBYHARD(param, 4, key.data(), static_cast<DWORD>(key.size()), 0);
  Flush();
  EXPECT_EQ((std::vector<unsigned short>{4}), sink.Flags()) << "no record is sent that did not fit";
  // A frame of another size sets the rate written into later records to 20.
  VideoParam other = I420Param(640, 480);
  // Set before the size changes, so that the 20 read below can come only from the change.
  channel->SetFps(15);
  channel->PacketRTPPacketBYHARD(other, 8, sets.data(), static_cast<DWORD>(sets.size()), 0);
  sink.packets.clear();
  channel->PacketRTPPacketBYHARD(other, 4, key.data(), static_cast<DWORD>(key.size()), 0);
  Flush();
  ASSERT_EQ(8, sink.packets[0].flag);
  EXPECT_EQ(20, sink.packets[0].bytes[4]);
  // 0x0280 little-endian is 640, so the head already carries the new width.
  EXPECT_EQ(0x80, sink.packets[0].bytes[0]);
  EXPECT_EQ(0x02, sink.packets[0].bytes[1]);
}

}  // namespace
