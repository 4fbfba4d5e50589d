// Push mode (pictures, parameter sets, slices) and the watching side's gates, limits and
// hardware-decode pass-through.
#include <gtest/gtest.h>

#include <condition_variable>
#include <numeric>

#include "engine/modules/as/h264_for_as.h"
#include "engine/modules/as/tests/as_test_support.h"
#include "engine/thread/thread_wrapper.h"
#include "tests/support/fake_clock.h"
#include "tests/support/video/pre_encoded_source.h"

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
