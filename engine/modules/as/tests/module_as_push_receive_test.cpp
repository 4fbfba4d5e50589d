// Push mode (pictures, parameter sets, slices) and the watching side's gates, limits and
// hardware-decode pass-through.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <numeric>

#include "engine/modules/as/h264_for_as.h"
#include "engine/modules/as/tests/as_test_support.h"
#include "engine/thread/thread_wrapper.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/video/pre_encoded_source.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AS_TEST_SEES_ALLOCATIONS 1
#include <sanitizer/allocator_interface.h>
#endif
#endif

namespace {

using namespace as_test;

std::vector<uint8_t> BgraPicture(int w, int h, uint32_t n) {
  std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
  corvane_test::DrawBgra(bgra.data(), w, h, 0, {n, n});
  return bgra;
}

double Mean(const uint8_t* p, size_t count, size_t step) {
  double sum = 0;
  for (size_t i = 0; i < count; ++i) sum += p[i * step];
  return sum / static_cast<double>(count);
}

class AsPushTest : public AsModuleTest {
 protected:
  void SetUp() override {
    AsModuleTest::SetUp();
    Register();
    as->AsPushModeEnable(true);
    ASSERT_TRUE(as->AsBegin(0));
    session.Take();
  }
  bool Push(std::vector<uint8_t>& data, int kind, int w = 0, int h = 0, int fps = 15) {
    return as->AsPushModeData(data.data(), static_cast<int>(data.size()), kind, w, h, fps, nullptr);
  }
  std::vector<DATAFLAG> Flags(const std::vector<Sent>& sent) {
    std::vector<DATAFLAG> out;
    for (const Sent& s : sent) out.push_back(s.flag);
    return out;
  }
};

TEST_F(AsPushTest, BeginAndEndAskTheApplication) {
  EXPECT_EQ((std::vector<std::string>{"join 1", "push begin", "begin 5000000000"}), app.Events());
  app.pushAnswer = 0;
  EXPECT_FALSE(as->AsEnd());
  EXPECT_EQ(0u, session.Count());  // no end command
  app.pushAnswer = 1;
  ASSERT_TRUE(as->AsBegin(0));
  app.pushAnswer = 0;
  as->AsPushModeEnable(true);
  EXPECT_TRUE(as->AsBegin(0)) << "already sharing: a second begin command only";
  EXPECT_EQ(2, std::count(app.events.begin(), app.events.end(), "push begin"));
}

// Pushed I420 and BGRA pictures: the first call sends the record only, the second the first
// picture (its own is dropped), the third its own; the watcher sees them upright, in colour.
TEST_F(AsPushTest, RawPicturesArriveWithTheirColours) {
  constexpr int kW = 320, kH = 240;
  for (int kind : {UCPIXFMT_I420, UCPIXFMT_BGRA}) {
    SCOPED_TRACE(kind);
    session.Take();
    {
      std::lock_guard<std::mutex> hold(app.lock);
      app.pictures.clear();
    }
    std::vector<std::vector<uint8_t>> sources;
    for (uint32_t n = 1; n <= 3; ++n) {
      std::vector<uint8_t> bgra = BgraPicture(kW, kH, n);
      sources.push_back(kind == UCPIXFMT_BGRA ? bgra : corvane_test::BgraToI420(bgra.data(), kW, kH));
    }
    ASSERT_TRUE(Push(sources[0], kind, kW, kH));  // a new kind: a new encoder
    EXPECT_EQ(std::vector<DATAFLAG>{kAsInfoFlag}, Flags(session.sends));
    ASSERT_TRUE(Push(sources[1], kind, kW, kH));
    ASSERT_TRUE(Push(sources[2], kind, kW, kH));
    std::vector<Sent> sent = Loop();
    EXPECT_EQ((std::vector<DATAFLAG>{kAsInfoFlag, kAsKeyFrameFlag, kAsFrameFlag}), Flags(sent));
    ASSERT_TRUE(PumpUntil([&] { return app.PictureCount() >= 2; }));
    const std::vector<uint8_t> i420 = corvane_test::BgraToI420(BgraPicture(kW, kH, 1).data(), kW, kH);
    std::lock_guard<std::mutex> hold(app.lock);
    const Picture& first = app.pictures[0];
    ASSERT_EQ(kW, first.width);
    ASSERT_GE(first.bytes.size(), static_cast<size_t>(kW * kH * 2));
    const auto* yuyv = reinterpret_cast<const uint8_t*>(first.bytes.data());
    corvane_test::FrameMarks marks;
    ASSERT_TRUE(corvane_test::ReadMarksYuyv(yuyv, kW, kH, marks));
    EXPECT_EQ(1u, marks.counter);
    const size_t q = static_cast<size_t>(kW) * kH / 4;
    EXPECT_NEAR(Mean(i420.data() + kW * kH, q, 1), Mean(yuyv + 1, q * 2, 4), 3);
    EXPECT_NEAR(Mean(i420.data() + kW * kH + q, q, 1), Mean(yuyv + 3, q * 2, 4), 3);
  }
}

TEST_F(AsPushTest, RawPictureChecks) {
  std::vector<uint8_t> i420(320 * 240 * 3 / 2);
  ASSERT_TRUE(Push(i420, UCPIXFMT_I420, 320, 240));
  std::vector<uint8_t> shortBgra(320 * 240 * 4 - 1);
  EXPECT_FALSE(Push(shortBgra, UCPIXFMT_BGRA, 320, 240));
  std::vector<uint8_t> shortI420(320 * 240 * 3 / 2 - 1);
  EXPECT_FALSE(Push(shortI420, UCPIXFMT_I420, 320, 240));
  EXPECT_FALSE(Push(i420, 7, 320, 240)) << "no such kind";
  // A new size makes a new encoder and a new record.
  std::vector<uint8_t> small(160 * 120 * 3 / 2);
  session.Take();
  ASSERT_TRUE(Push(small, UCPIXFMT_I420, 160, 120));
  EXPECT_EQ(std::vector<DATAFLAG>{kAsInfoFlag}, Flags(session.Take()));
  // So does a new rate (the coders made here refuse ResetFps), and a new layout.
  ASSERT_TRUE(Push(small, UCPIXFMT_I420, 160, 120, 20));
  EXPECT_EQ(std::vector<DATAFLAG>{kAsInfoFlag}, Flags(session.Take()));
  std::vector<uint8_t> bgra(160 * 120 * 4);
  ASSERT_TRUE(Push(bgra, UCPIXFMT_BGRA, 160, 120, 20));
  EXPECT_EQ(std::vector<DATAFLAG>{kAsInfoFlag}, Flags(session.Take()));
  ASSERT_TRUE(as->AsEnd());
  EXPECT_FALSE(Push(small, UCPIXFMT_I420, 160, 120)) << "not sharing";
}

// With 15 fps a key frame is asked for 9885 ms after the last request.
TEST_F(AsPushTest, PeriodicKeyFrame) {
  corvane_test::FakeClock clock;
  std::vector<uint8_t> i420(160 * 120 * 3 / 2, 0x80);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Push(i420, UCPIXFMT_I420, 160, 120));
  session.Take();
  clock.AdvanceMs(9800);
  ASSERT_TRUE(Push(i420, UCPIXFMT_I420, 160, 120));
  ASSERT_TRUE(Push(i420, UCPIXFMT_I420, 160, 120));
  EXPECT_EQ((std::vector<DATAFLAG>{kAsFrameFlag, kAsFrameFlag}), Flags(session.Take()));
  clock.AdvanceMs(100);
  ASSERT_TRUE(Push(i420, UCPIXFMT_I420, 160, 120));  // sent, then the key frame is asked for
  ASSERT_TRUE(Push(i420, UCPIXFMT_I420, 160, 120));
  EXPECT_EQ((std::vector<DATAFLAG>{kAsFrameFlag, kAsKeyFrameFlag}), Flags(session.Take()));
}

TEST_F(AsPushTest, ParameterSetsAndSlicesAreFramed) {
  std::vector<uint8_t> sets = {0, 0, 0, 1, 0x67, 0x42, 0xC0, 0x1F, 0x8C, 0x8D, 0x40,
                               0, 0, 0, 1, 0x68, 0xCE, 0x3C, 0x80};
  ASSERT_TRUE(Push(sets, UCPIXFMT_H264_SPSPPS, 640, 360));
  std::vector<Sent> sent = session.Take();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(kAsInfoFlag, sent[0].flag);
  const std::string record("\x01\x42\xC0\x1F\xFF\xE1\x00\x07\x67\x42\xC0\x1F\x8C\x8D\x40\x01\x00\x04\x68\xCE\x3C\x80", 22);
  EXPECT_EQ(Bytes().u8(1).u16(2305).u16(22).raw(record).u32(640).u32(360).u8(15).u8(24).b,
            sent[0].bytes);
  std::vector<uint8_t> idr = {0, 0, 0, 1, 0x65, 0x88, 0x84, 0x21};
  ASSERT_TRUE(Push(idr, UCPIXFMT_H264_KEY));
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 4, 0x65}), std::vector<uint8_t>(idr.begin(), idr.begin() + 5));
  sent = session.Take();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(kAsKeyFrameFlag, sent[0].flag);
  EXPECT_EQ(std::string("\x01\x02\x09\x01", 4), sent[0].bytes.substr(0, 4));
  EXPECT_EQ(std::string("\x00\x00\x00\x04\x65\x88\x84\x21", 8), sent[0].bytes.substr(8));
  std::vector<uint8_t> sei = {0, 0, 0, 1, 0x06, 0x05, 0x01};
  EXPECT_FALSE(Push(sei, UCPIXFMT_H264_FRAME));
  EXPECT_EQ(0u, session.Count());
}

// Parameter sets the record cannot hold, or a PPS without its SPS, are refused, not written
// past the record or at a stale position.
TEST_F(AsPushTest, ParameterSetsThatDoNotFitAreRefused) {
  std::vector<uint8_t> ppsOnly = {0, 0, 0, 1, 0x68, 0xCE, 0x3C, 0x80};
  EXPECT_FALSE(Push(ppsOnly, UCPIXFMT_H264_SPSPPS, 640, 360));
  std::vector<uint8_t> big = {0, 0, 0, 1, 0x67, 0x42, 0xC0, 0x1F};
  big.resize(4 + 60, 0x11);
  const std::vector<uint8_t> pps = {0, 0, 0, 1, 0x68};
  big.insert(big.end(), pps.begin(), pps.end());
  big.resize(big.size() + 30, 0x22);  // SPS 60 + PPS 31 bytes: 91 > 89
  EXPECT_FALSE(Push(big, UCPIXFMT_H264_SPSPPS, 640, 360));
  EXPECT_EQ(0u, session.Count());
  std::vector<uint8_t> fits(big.begin(), big.end() - 2);  // 60 + 29 = 89
  EXPECT_TRUE(Push(fits, UCPIXFMT_H264_SPSPPS, 640, 360));
  EXPECT_EQ(100u, as->PushAvcConfigLen());
}

// ffmpeg's own parameter sets and slices, pushed as 2000 to 2002, are decoded by the watcher.
TEST_F(AsPushTest, FfmpegUnitsAreDecoded) {
  corvane_test::PreEncodedSource source;
  ASSERT_TRUE(source.Make(320, 240, 6, 3)) << source.Error();
  size_t slices = 0;
  for (const auto& picture : source.Pictures())
    for (const auto& unit : picture.units) {
      std::vector<uint8_t> bytes = unit.bytes;
      ASSERT_TRUE(Push(bytes, unit.format, 320, 240));
      if (unit.format != UCPIXFMT_H264_SPSPPS) ++slices;
    }
  Loop();
  ASSERT_TRUE(PumpUntil([&] { return app.PictureCount() >= slices; }));
  std::lock_guard<std::mutex> hold(app.lock);
  EXPECT_EQ(320, app.pictures.back().width);
  EXPECT_EQ(240, app.pictures.back().height);
}

// The watching side fed by a real encoder.
class AsWatchTest : public AsModuleTest {
 protected:
  void SetUp() override {
    AsModuleTest::SetUp();
    Register();
  }
  void Encode(int n) {
    for (int i = 0; i < n; ++i) {
      std::string picture = Desktop(kW, kH, static_cast<uint32_t>(frames.size() + 1));
      unsigned char* out = nullptr;
      unsigned int len = 0;
      unsigned char key = 0;
      unsigned int stamp = 0;
      ASSERT_TRUE(encoder.encode(out, len, reinterpret_cast<unsigned char*>(picture.data()),
                                 static_cast<unsigned>(picture.size()), key, stamp));
      frames.push_back({std::string(reinterpret_cast<char*>(out), len), key});
    }
  }
  std::string Info(uint32_t w = kW, uint32_t h = kH) {
    unsigned char* record = nullptr;
    unsigned int len = 0;
    encoder.GetAVC(record, len);
    pdu_as_info info(std::string(reinterpret_cast<char*>(record), len), w, h, 3, 24);
    CDataPackage pkg(info.PackageSize());
    info.encode(pkg);
    return pkg.FlattenPackage();
  }
  void HearFrame(size_t i) {
    pdu_as_data data(frames[i].first, frames[i].second, 0);
    CDataPackage pkg(data.PackageSize());
    data.encode(pkg);
    Hear(pkg.FlattenPackage(), kLee, frames[i].second ? kAsKeyFrameFlag : kAsFrameFlag);
  }
  void HearPayload(const std::string& payload, bool key) {
    pdu_as_data data(payload, key, 0);
    CDataPackage pkg(data.PackageSize());
    data.encode(pkg);
    Hear(pkg.FlattenPackage(), kLee, key ? kAsKeyFrameFlag : kAsFrameFlag);
  }
  static constexpr int kW = 160, kH = 120;
  H264_ENCODER encoder{VIDEO_CODEC_ENCODER, 5, kW, kH, 0};
  std::vector<std::pair<std::string, bool>> frames;
};

TEST_F(AsWatchTest, FramesWaitForInformationAndAKeyFrame) {
  Encode(4);
  HearFrame(0);  // before any information
  Hear(Info(), kLee, kAsInfoFlag);
  HearFrame(1);  // not a key frame
  HearFrame(0);
  HearFrame(1);
  ASSERT_TRUE(PumpUntil([&] { return app.PictureCount() >= 2; }));
  // An end forgets the stream; after new information the gate stays open.
  Hear(std::string("\x01\x03\x09\x02\x00\x00", 6), kLee, kAsCmdFlag);
  HearFrame(2);
  Hear(Info(), kLee, kAsInfoFlag);
  HearFrame(0);
  ASSERT_TRUE(PumpUntil([&] { return app.PictureCount() >= 3; }));
  for (int i = 0; i < 5; ++i) HeartBeat();
  EXPECT_EQ(3u, app.PictureCount());
}

// An announced side of 0 or above 8192 stops the stream until usable information comes.
TEST_F(AsWatchTest, UnusableSizesStopTheStream) {
  Encode(1);
  for (auto size : {std::pair<uint32_t, uint32_t>{0, kH}, {kW, 0}, {9000, kH}, {kW, 8193}}) {
    Hear(Info(size.first, size.second), kLee, kAsInfoFlag);
    HearFrame(0);
  }
  Hear(Info(8192, 8192), kLee, kAsInfoFlag);  // usable: the decoder takes the SPS's size
  HearFrame(0);
  ASSERT_TRUE(PumpUntil([&] { return app.PictureCount() >= 1; }));
  std::lock_guard<std::mutex> hold(app.lock);
  EXPECT_EQ(1u, app.pictures.size());
  EXPECT_EQ(kW, app.pictures[0].width);
}

// A decode thread that falls behind drops frames from 30 pending on, then waits for a key frame.
TEST_F(AsWatchTest, BacklogIsBounded) {
  Encode(3);
  Hear(Info(), kLee, kAsInfoFlag);
  struct Gate : IMsg {
    int OnMsgHandled() override {
      std::unique_lock<std::mutex> hold(lock);
      entered = true;
      cv.notify_all();
      cv.wait(hold, [this] { return open; });
      return 0;
    }
    void OnDestory() override {}
    std::mutex lock;
    std::condition_variable cv;
    bool entered = false, open = false;
  } gate;
  as->DecodeThread()->GetMsgQueue()->Post(&gate, IMsgQueue::MP_NORMAL);
  {
    std::unique_lock<std::mutex> hold(gate.lock);
    gate.cv.wait(hold, [&] { return gate.entered; });
  }
  HearFrame(0);
  for (int i = 0; i < 40; ++i) HearFrame(1);
  EXPECT_EQ(ModuleAs::kMaxPendingFrames, as->PendingFrames());
  HearFrame(1);  // waits for a key frame now, also with room in the queue
  {
    std::lock_guard<std::mutex> hold(gate.lock);
    gate.open = true;
  }
  gate.cv.notify_all();
  ASSERT_TRUE(PumpUntil([&] { return as->PendingFrames() == 0 && app.PictureCount() >= 30; }));
  HearFrame(2);
  HearFrame(0);
  ASSERT_TRUE(PumpUntil([&] { return app.PictureCount() >= 31; }));
  for (int i = 0; i < 5; ++i) HeartBeat();
  EXPECT_EQ(31u, app.PictureCount());
}

std::string Unit(const std::string& body) {
  const uint32_t n = static_cast<uint32_t>(body.size());
  return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                     static_cast<char>(n)} +
         body;
}

// Hardware decoding: the record as it came, then start-code frames carrying only their last
// unit (behind the parameter sets on a key frame); malformed payloads are not read past.
TEST_F(AsWatchTest, HardwareDecodePassesTheStreamOn) {
  set_as_hardware_decode(1);
  const std::string record = Bytes().u8(1).u8(0x42).u8(0xC0).u8(0x1F).u8(0xFF).u8(0xE1).b +
                             std::string("\x00\x03\x67\x42\xC0\x01\x00\x02\x68\xCE", 10);
  pdu_as_info info(record, 640, 360, 3, 24);
  CDataPackage pkg(info.PackageSize());
  info.encode(pkg);
  Hear(pkg.FlattenPackage(), kLee, kAsInfoFlag);
  const std::string annexB = std::string("\x00\x00\x00\x01\x67\x42\xC0\x00\x00\x00\x01\x68\xCE\x00\x00\x00\x01", 17);
  EXPECT_EQ(annexB, as->AnnexBConfig());
  HearPayload(Unit("\x41\x01"), false);  // waits for a key frame
  HearPayload(Unit("\x09\x10") + Unit("\x06\x05\x05") + Unit("\x65\xAA\xBB"), true);
  HearPayload(Unit("\x41\x01\x02"), false);
  HearPayload("\x00\x00", false);                           // shorter than a prefix
  HearPayload(Unit("\x41\x01") + std::string("\x00\x00", 2), false);  // last unit cut short
  std::lock_guard<std::mutex> hold(app.lock);
  ASSERT_EQ(3u, app.pictures.size());
  EXPECT_EQ(record, app.pictures[0].bytes);
  EXPECT_EQ(640, app.pictures[0].width);
  EXPECT_EQ(annexB + "\x65\xAA\xBB", app.pictures[1].bytes);
  EXPECT_EQ(0, app.pictures[1].width);
  EXPECT_EQ(std::string("\x00\x00\x00\x01\x41\x01\x02", 7), app.pictures[2].bytes);
}

// H.264 bit strings for parameter sets remade from the encoder's: read from an SPS without its
// emulation-prevention bytes, written back with them.
struct SpsBits {
  std::vector<int> bits;
  size_t at = 0;
  static SpsBits Of(const std::string& nal) {
    SpsBits b;
    int zeros = 0;
    for (size_t i = 1; i < nal.size(); ++i) {
      const auto byte = static_cast<uint8_t>(nal[i]);
      if (zeros >= 2 && byte == 3) {
        zeros = 0;
        continue;
      }
      zeros = byte == 0 ? zeros + 1 : 0;
      for (int k = 7; k >= 0; --k) b.bits.push_back((byte >> k) & 1);
    }
    return b;
  }
  uint32_t Read(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 1) | static_cast<uint32_t>(at < bits.size() ? bits[at++] : 0);
    return v;
  }
  uint32_t ReadUe() {
    int zeros = 0;
    while (Read(1) == 0) ++zeros;
    return (1u << zeros) - 1 + Read(zeros);
  }
  void Put(uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bits.push_back((v >> i) & 1);
  }
  void PutUe(uint32_t v) {
    const uint32_t x = v + 1;
    const int n = 32 - __builtin_clz(x);
    Put(0, n - 1);
    Put(x, n);
  }
  std::string Nal(char header) const {
    std::string out(1, header);
    int zeros = 0;
    for (size_t i = 0; i < bits.size(); i += 8) {
      uint8_t byte = 0;
      for (size_t k = 0; k < 8; ++k) byte = static_cast<uint8_t>(byte << 1 | (i + k < bits.size() ? bits[i + k] : 0));
      if (zeros >= 2 && byte <= 3) {
        out += '\x03';
        zeros = 0;
      }
      out += static_cast<char>(byte);
      zeros = byte == 0 ? zeros + 1 : 0;
    }
    return out;
  }
};

// A baseline SPS with its picture size in macroblocks changed (and its max_num_ref_frames, unless
// references is 0), everything else kept.
std::string ResizedSps(const std::string& sps, uint32_t mbsWide, uint32_t mbsHigh, uint32_t references = 0) {
  SpsBits in = SpsBits::Of(sps), out;
  EXPECT_EQ(66u, in.Read(8)) << "a baseline SPS";
  out.Put(66, 8);
  out.Put(in.Read(16), 16);     // constraints and level
  out.PutUe(in.ReadUe());       // seq_parameter_set_id
  out.PutUe(in.ReadUe());       // log2_max_frame_num_minus4
  const uint32_t poc = in.ReadUe();
  out.PutUe(poc);
  EXPECT_NE(1u, poc);
  if (poc == 0) out.PutUe(in.ReadUe());
  const uint32_t kept = in.ReadUe();  // max_num_ref_frames
  out.PutUe(references != 0 ? references : kept);
  out.Put(in.Read(1), 1);
  in.ReadUe();
  in.ReadUe();
  out.PutUe(mbsWide - 1);
  out.PutUe(mbsHigh - 1);
  // The rest as it was, then the trailing bits again.
  size_t end = in.bits.size();
  while (end > in.at && in.bits[end - 1] == 0) --end;
  out.bits.insert(out.bits.end(), in.bits.begin() + static_cast<ptrdiff_t>(in.at),
                  in.bits.begin() + static_cast<ptrdiff_t>(end));
  return out.Nal(sps[0]);
}

std::string RecordSps(const std::string& record) {
  const size_t length = (static_cast<uint8_t>(record[6]) << 8) | static_cast<uint8_t>(record[7]);
  return record.substr(8, length);
}

std::string RecordPps(const std::string& record) {
  const size_t at = 8 + ((static_cast<uint8_t>(record[6]) << 8) | static_cast<uint8_t>(record[7]));
  const size_t length = (static_cast<uint8_t>(record[at + 1]) << 8) | static_cast<uint8_t>(record[at + 2]);
  return record.substr(at + 3, length);
}

// A frame's length-prefixed units less its parameter sets.
std::string Slices(const std::string& frame) {
  std::string out;
  for (size_t at = 0; at + 4 <= frame.size();) {
    const size_t length = (static_cast<size_t>(static_cast<uint8_t>(frame[at])) << 24) |
                          (static_cast<uint8_t>(frame[at + 1]) << 16) | (static_cast<uint8_t>(frame[at + 2]) << 8) |
                          static_cast<uint8_t>(frame[at + 3]);
    const int type = static_cast<uint8_t>(frame[at + 4]) & 0x1F;
    if (type != 7 && type != 8) out += frame.substr(at, 4 + length);
    at += 4 + length;
  }
  return out;
}

std::string WithSps(const std::string& record, const std::string& sps) {
  const size_t length = (static_cast<uint8_t>(record[6]) << 8) | static_cast<uint8_t>(record[7]);
  return record.substr(0, 6) + static_cast<char>(sps.size() >> 8) + static_cast<char>(sps.size() & 0xFF) + sps +
         record.substr(8 + length);
}

// The largest single allocation of any thread while one is alive, where AddressSanitizer's
// allocator reports each (FFmpeg's included); elsewhere Seen() is false.
class LargestAllocation {
 public:
  LargestAllocation() {
#ifdef AS_TEST_SEES_ALLOCATIONS
    static const bool installed = (__sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree), true);
    (void)installed;
    g_largest = 0;
    g_watching = true;
#endif
  }
  ~LargestAllocation() { g_watching = false; }
  static bool Seen() {
#ifdef AS_TEST_SEES_ALLOCATIONS
    return true;
#else
    return false;
#endif
  }
  size_t Largest() const { return g_largest.load(); }

 private:
  static void OnMalloc(const volatile void*, size_t size) {
    if (!g_watching.load(std::memory_order_relaxed)) return;
    size_t seen = g_largest.load(std::memory_order_relaxed);
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
  }
  static void OnFree(const volatile void*) {}
  static inline std::atomic<bool> g_watching{false};
  static inline std::atomic<size_t> g_largest{0};
};

// A picture of the announced 160 x 120 takes 38 kB in YUYV; one of 8192 x 8192 over 100 MB.
constexpr size_t kSmallStreamsLargestAllocation = 8u << 20;

class AsWatchSizeTest : public AsWatchTest {
 protected:
  std::string Record() {
    unsigned char* record = nullptr;
    unsigned int len = 0;
    encoder.GetAVC(record, len);
    return std::string(reinterpret_cast<char*>(record), len);
  }
  std::string InfoOf(const std::string& record, uint32_t w, uint32_t h) {
    pdu_as_info info(record, w, h, 3, 24);
    CDataPackage pkg(info.PackageSize());
    info.encode(pkg);
    return pkg.FlattenPackage();
  }
  // Everything heard so far decoded, and (deliver) its pictures handed out.
  void Settle(bool deliver = true) {
    struct Nothing : IMsg {
      int OnMsgHandled() override { return 0; }
    };
    as->DecodeThread()->GetMsgQueue()->Send(new Nothing);  // returns once the decode thread reached it
    if (deliver) HeartBeat();
  }
  // What a watch over some frames saw once they are settled: the pictures handed out, the one
  // line naming the drop, the frames dropped, and no allocation of a large picture's size.
  struct Watch {
    corvane_test::LogCapture log;
    LargestAllocation largest;
  };
  void ExpectSettled(const Watch& watch, size_t pictures, const char* line, size_t dropped) {
    Settle();
    EXPECT_EQ(pictures, app.PictureCount());
    EXPECT_EQ(1u, watch.log.Count(line));
    EXPECT_EQ(dropped, watch.log.Count("frame dropped"));
    if (LargestAllocation::Seen()) EXPECT_LT(watch.largest.Largest(), kSmallStreamsLargestAllocation);
  }
};

// A record whose SPS claims more than the announced size, or than H.264's largest level allows,
// stops the stream, each frame dropped with one line, before FFmpeg allocates for it; usable
// information brings it back.
TEST_F(AsWatchSizeTest, ARecordClaimingMoreThanTheAnnouncedSizeOrTheLevelIsRefused) {
  Encode(2);
  const std::string record = Record();
  struct Case {
    const char* name;
    std::string record;
    uint32_t width, height;
    const char* claim;
  } cases[] = {
      {"an SPS of 512 x 512 macroblocks", WithSps(record, ResizedSps(RecordSps(record), 512, 512)), kW, kH,
       "claims w=8192, h=8184, refs=1, above the announced w=160, h=120"},
      {"the encoder's SPS, one row of macroblocks taller than announced", record, kW, kH - 16,
       "claims w=160, h=120, refs=1, above the announced w=160, h=104"},
      // As announced, but beyond H.264's largest level: 262,144 macroblocks a picture (139,264
      // at most), or 16 references of 65,536 (696,320 macroblocks at most).
      {"as announced, a picture above the largest level", WithSps(record, ResizedSps(RecordSps(record), 512, 512)),
       8192, 8184, "claims w=8192, h=8184, refs=1, above the announced w=8192, h=8184 or the largest level"},
      {"as announced, references above the largest level",
       WithSps(record, ResizedSps(RecordSps(record), 256, 256, 16)), 4096, 4088,
       "claims w=4096, h=4088, refs=16, above the announced w=4096, h=4088 or the largest level"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Watch watch;
    Hear(InfoOf(c.record, c.width, c.height), kLee, kAsInfoFlag);
    HearFrame(0);
    HearFrame(1);
    ExpectSettled(watch, 0, c.claim, 2);
  }
  Hear(InfoOf(record, kW, kH), kLee, kAsInfoFlag);
  HearFrame(0);
  HearFrame(1);
  Settle();
  std::lock_guard<std::mutex> hold(app.lock);
  ASSERT_EQ(2u, app.pictures.size());
  EXPECT_EQ(kW, app.pictures[1].width);
  EXPECT_EQ(kH, app.pictures[1].height);
}

// An SPS inside a frame is held to the stream's size too: one that claims more is refused
// before decoding, one that claims less (its picture not the size the application is told) after
// it. That frame alone is dropped, and the next key frame, behind the record's parameter sets,
// goes on.
TEST_F(AsWatchSizeTest, AFrameWithAnSpsOfAnotherSizeIsDroppedAlone) {
  Encode(2);
  const std::string sps = RecordSps(Record()), pps = RecordPps(Record());
  struct Case {
    const char* name;
    std::string sps;
    const char* line;
  } cases[] = {
      {"512 x 512 macroblocks", ResizedSps(sps, 512, 512),
       "frame dropped: its SPS claims w=8192, h=8184, refs=1, above the announced w=160, h=120"},
      {"8 x 6 macroblocks", ResizedSps(sps, 8, 6), "frame dropped: its picture is w=128, h=88, not the stream's w=160, h=120"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.pictures.clear();
    Watch watch;
    Hear(InfoOf(Record(), kW, kH), kLee, kAsInfoFlag);
    HearFrame(0);
    HearPayload(Unit(c.sps) + Unit(pps) + Slices(frames[0].first), true);
    HearFrame(0);
    HearFrame(1);
    ExpectSettled(watch, 3, c.line, 1);
  }
}

// Behind those checks the decoder itself holds FFmpeg to its size: an SPS that claims more
// fails the frame before FFmpeg allocates a picture for it (its macroblock tables, 12 MB for
// this SPS, it still sizes by the SPS: hence the checks before it).
TEST_F(AsWatchSizeTest, TheDecoderRefusesPicturesAboveItsSize) {
  Encode(1);
  std::string big = WithSps(Record(), ResizedSps(RecordSps(Record()), 512, 512));
  H264_DECODER decoder(VIDEO_CODEC_DECODER, 5, kW, kH, 0);
  ASSERT_TRUE(decoder.SetAVC(reinterpret_cast<unsigned char*>(big.data()), static_cast<unsigned>(big.size())));
  std::string key = Slices(frames[0].first);
  LargestAllocation watch;
  unsigned char* out = nullptr;
  unsigned int outLen = 0;
  int width = 0, height = 0;
  EXPECT_FALSE(decoder.decode(out, outLen, reinterpret_cast<unsigned char*>(key.data()),
                              static_cast<unsigned>(key.size()), 1, width, height));
  constexpr size_t kClaimedLumaPlane = size_t{8192} * 8184;
  if (LargestAllocation::Seen()) EXPECT_LT(watch.Largest(), kClaimedLumaPlane / 2);
}

// Decoded pictures that wait for the main thread are held to a budget: pictures of a large
// announced stream (33 MB each here) beyond it are skipped, and the decoder goes on.
TEST_F(AsWatchSizeTest, PicturesWaitingForTheMainThreadAreBounded) {
  Encode(1);
  const std::string record = WithSps(Record(), ResizedSps(RecordSps(Record()), 256, 256));
  corvane_test::LogCapture log;
  Hear(InfoOf(record, 4096, 4088), kLee, kAsInfoFlag);
  for (int i = 0; i < 4; ++i) HearFrame(0);
  Settle(false);
  EXPECT_LE(as->PendingPictureBytes(), ModuleAs::kMaxPendingPictureBytes);
  EXPECT_EQ(2u, log.Count("picture dropped"));
  HeartBeat();
  EXPECT_EQ(2u, app.PictureCount());
  EXPECT_EQ(0u, as->PendingPictureBytes());
  HearFrame(0);
  Settle();
  std::lock_guard<std::mutex> hold(app.lock);
  ASSERT_EQ(3u, app.pictures.size());
  EXPECT_EQ(4096, app.pictures[2].width);
  EXPECT_EQ(4088, app.pictures[2].height);
  EXPECT_EQ(size_t{4096} * 4088 * 2, app.pictures[2].bytes.size());
}

TEST(AsAnnexB, RecordBounds) {
  struct Case {
    const char* name;
    unsigned sps, pps;
    bool built;
  } cases[] = {{"form of 128", 60, 56, true}, {"form of 129", 60, 57, false}, {"pps above 64", 40, 65, false},
               {"sps 124", 124, 0, false}};
  for (const Case& c : cases) {
    ModuleAs* as = Singleton<ModuleAs>::instance();
    std::string rec = std::string("\x01\x42\xC0\x1F\xFF\xE1", 6);
    rec += static_cast<char>(c.sps >> 8);
    rec += static_cast<char>(c.sps);
    rec += std::string(c.sps, '\x67');
    rec += '\x01';
    rec += static_cast<char>(c.pps >> 8);
    rec += static_cast<char>(c.pps);
    rec += std::string(c.pps, '\x68');
    as->ParseAVCConfigure(reinterpret_cast<const BYTE*>(rec.data()), static_cast<DWORD>(rec.size()));
    EXPECT_EQ(c.built ? c.sps + c.pps + 12 : 0u, as->AnnexBConfig().size()) << c.name;
    // An 8-byte record builds nothing and leaves the form as it was.
    as->ParseAVCConfigure(reinterpret_cast<const BYTE*>(rec.data()), 8);
    EXPECT_EQ(c.built ? c.sps + c.pps + 12 : 0u, as->AnnexBConfig().size()) << c.name;
    Singleton<ModuleAs>::release();
  }
}

}  // namespace
