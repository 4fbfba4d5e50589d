// The sharing module over a recording session: registration, settings, commands, the pulled
// capture loop watched by the module's own receive side, and the notify-end rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/modules/as/as_encode_msg.h"
#include "engine/modules/as/tests/as_test_support.h"
#include "tests/support/fake_clock.h"

namespace {

using namespace as_test;

std::vector<std::string> RoomSettings(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind("setting as.", 0) == 0) out.push_back(l);
  return out;
}

TEST_F(AsModuleTest, FeatureIsReportedAsFiveSettings) {
  as->SetFeature(as->Feature());  // the module's defaults
  EXPECT_EQ((std::vector<std::string>{"setting as.enable.doublestream#1", "setting as.auto.scale#1",
                                      "setting as.max.fps#3", "setting as.enable.compsition#0",
                                      "setting as.compsition.fps#15"}),
            RoomSettings(roomLines));
  roomLines.clear();
  AsFeature feature{0, 12, 0, 1, 20};
  as->SetFeature(&feature);
  EXPECT_EQ((std::vector<std::string>{"setting as.enable.doublestream#0", "setting as.auto.scale#0",
                                      "setting as.max.fps#12", "setting as.enable.compsition#1",
                                      "setting as.compsition.fps#20"}),
            RoomSettings(roomLines));
}

TEST_F(AsModuleTest, RegistrationFindsOrAsksForTheChannel) {
  Register(false, 0x1000);  // a failover is ready too
  EXPECT_TRUE(as->IsReady());
  EXPECT_EQ(0u, as->AsChannel());
  ASSERT_EQ(1u, session.sent.size());
  EXPECT_EQ(UT_ADD, session.sent[0].m_dwUpdateType);
  EXPECT_EQ("APPSHARE", session.sent[0].m_resource.m_strDesc);
  EXPECT_EQ(std::vector<std::string>{"join 1"}, app.Events());
  CUpdateResource update;
  update.m_dwUpdateType = UT_ADD;
  update.m_resource = Channel("APPSHARE", kAsChannel);
  session.sent.clear();
  as->OnUpdateResource(1, &update);
  EXPECT_EQ(kAsChannel, as->AsChannel());
  ASSERT_EQ(1u, session.sent.size());
  EXPECT_EQ(3u, session.sent[0].m_dwUpdateType);  // join
  as->OnUnRegister(0);
  as->OnRegisterConfirm(5, nullptr, 0, nullptr);
  EXPECT_EQ("join 0", app.Events().back());
}

TEST_F(AsModuleTest, BeginAndEndCommands) {
  Register();
  ASSERT_TRUE(as->AsBegin(1));
  ASSERT_TRUE(as->AsBegin(0));  // a second begin: a second command, one capture loop
  std::vector<Sent> sent = session.Take();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(kDefaultChannel, sent[0].channel);
  EXPECT_EQ(kAsCmdFlag, sent[0].flag);
  EXPECT_EQ(std::string("\x01\x03\x09\x04\x00\x00", 6), sent[0].bytes);
  EXPECT_EQ(std::string("\x01\x03\x09\x01\x00\x00", 6), sent[1].bytes);
  EXPECT_TRUE(as->AsEnd());
  EXPECT_FALSE(as->IsOwner());
  ASSERT_TRUE(PumpUntil([&] { return !as->EncodeLoopAlive(); }));
  bool endSent = false;
  for (const Sent& s : looped) endSent = endSent || s.bytes == std::string("\x01\x03\x09\x02\x00\x00", 6);
  EXPECT_TRUE(endSent);
  const std::vector<std::string> events = app.Events();
  EXPECT_EQ((std::vector<std::string>{"join 1", "begin 5000000000", "begin 5000000000", "end"}), events);
  session.Take();
  // Not sharing: asks the sharer to end, raises nothing.
  EXPECT_TRUE(as->AsEnd());
  ASSERT_EQ(1u, session.Count());
  EXPECT_EQ(std::string("\x01\x03\x09\x03\x00\x00", 6), session.Take()[0].bytes);
  EXPECT_EQ(events, app.Events());
  // A refused begin changes nothing.
  session.refuse = 1;
  EXPECT_FALSE(as->AsBegin(0));
  EXPECT_FALSE(as->IsOwner());
}

TEST_F(AsModuleTest, ReceivedCommandsNameTheSharer) {
  Register();
  Hear(std::string("\x01\x03\x09\x01\x00\x00", 6), kLee, kAsCmdFlag);
  Hear(std::string("\x01\x03\x09\x04\x00\x00", 6), 0, kAsCmdFlag);
  Hear(std::string("\x01\x03\x09\x05\x00\x00", 6), kLee, kAsCmdFlag);  // unknown code
  Hear(std::string("\x01\x03\x09\x00\x00\x00", 6), kLee, kAsCmdFlag);
  Hear(std::string("\x01\x03\x09\x02\x00", 5), kLee, kAsCmdFlag);  // short
  Hear(std::string("\x01\x03\x09\x02\x00\x00", 6), kLee, kAsCmdFlag);
  EXPECT_EQ((std::vector<std::string>{"join 1", "begin 7", "begin -1", "end"}), app.Events());
}

// Only the server, a host or a presenter can end someone else's share.
TEST_F(AsModuleTest, NotifyEndFromAHostEndsMyShareAndFromAnAttendeeDoesNot) {
  Register();
  as->AsPushModeEnable(true);  // no capture loop needed for the rule
  ASSERT_TRUE(as->AsBegin(0));
  session.Take();
  const std::string notify("\x01\x03\x09\x03\x00\x00", 6);
  Hear(notify, kLee, kAsCmdFlag);
  EXPECT_TRUE(as->IsOwner());
  EXPECT_EQ(0u, session.Count());
  Hear(notify, kHost, kAsCmdFlag);
  EXPECT_FALSE(as->IsOwner());
  std::vector<Sent> sent = session.Take();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(std::string("\x01\x03\x09\x02\x00\x00", 6), sent[0].bytes);
  EXPECT_EQ("end", app.Events().back());
  ASSERT_TRUE(as->AsBegin(0));
  Hear(notify, 0, kAsCmdFlag);
  EXPECT_FALSE(as->IsOwner());
}

TEST_F(AsModuleTest, SubscriberNoticeForcesAKeyFrameOnlyForCodeZero) {
  Register();
  as->AsPushModeEnable(true);
  ASSERT_TRUE(as->AsBegin(0));
  as->OnSessionNotify(1, nullptr);
  EXPECT_EQ(0, std::count(app.events.begin(), app.events.end(), "push key"));
  as->OnSessionNotify(0, nullptr);
  EXPECT_EQ(1, std::count(app.events.begin(), app.events.end(), "push key"));
}

// One engine shares and watches its own share: the record goes before the first frame, every
// picture arrives as YUYV at the coded size with its marks, in order.
TEST_F(AsModuleTest, PulledDesktopIsWatchedInOrder) {
  Register();
  AsFeature feature{1, 15, 1, 0, 15};
  as->SetFeature(&feature);
  app.desktopWidth = 640;
  app.desktopHeight = 480;
  ASSERT_TRUE(as->AsBegin(0));
  ASSERT_TRUE(PumpUntil([&] { return app.PictureCount() >= 4; }));
  ASSERT_TRUE(as->AsEnd());
  ASSERT_TRUE(PumpUntil([&] { return !as->EncodeLoopAlive(); }));
  std::vector<Sent> media;
  for (const Sent& s : looped)
    if (s.channel == kAsChannel) media.push_back(s);
  ASSERT_GE(media.size(), 5u);
  EXPECT_EQ(kAsInfoFlag, media[0].flag);
  EXPECT_EQ(kAsKeyFrameFlag, media[1].flag);
  std::lock_guard<std::mutex> hold(app.lock);
  uint32_t last = 0;
  for (const Picture& p : app.pictures) {
    ASSERT_EQ(640, p.width);
    ASSERT_EQ(480, p.height);
    ASSERT_GE(p.bytes.size(), 640u * 480 * 2);
    corvane_test::FrameMarks marks;
    ASSERT_TRUE(corvane_test::ReadMarksYuyv(reinterpret_cast<const uint8_t*>(p.bytes.data()), 640, 480, marks));
    EXPECT_GT(marks.counter, last);
    last = marks.counter;
  }
}

// A wide desktop is coded at three quarters; the announced size is the coded one.
TEST_F(AsModuleTest, WideDesktopIsAnnouncedAtItsCodedSize) {
  Register();
  app.desktopWidth = 1920;
  app.desktopHeight = 1080;
  ASSERT_TRUE(as->AsBegin(0));
  ASSERT_TRUE(PumpUntil([&] { return app.PictureCount() >= 1; }));
  as->AsEnd();
  ASSERT_TRUE(PumpUntil([&] { return !as->EncodeLoopAlive(); }));
  pdu_as_info info;
  const Sent& first = looped[1];
  CDataPackage pkg(static_cast<unsigned>(first.bytes.size()), first.bytes.data(), CDataPackage::DONT_DELETE,
                   static_cast<unsigned>(first.bytes.size()));
  ASSERT_TRUE(info.decode(pkg));
  EXPECT_EQ(1440u, info.m_width);
  EXPECT_EQ(800u, info.m_height);
  EXPECT_EQ(3, info.m_fps);
  std::lock_guard<std::mutex> hold(app.lock);
  EXPECT_EQ(1440, app.pictures[0].width);
  EXPECT_EQ(800, app.pictures[0].height);
}

// A picture shorter than its size is no picture: nothing is encoded, the capture asks again.
TEST_F(AsModuleTest, ShortPictureIsRetried) {
  Register();
  app.shortBy = 1;
  ASSERT_TRUE(as->AsBegin(0));
  ASSERT_TRUE(PumpUntil([&] { return app.Captures() >= 2; }));
  {
    std::lock_guard<std::mutex> hold(app.lock);
    app.shortBy = 0;
  }
  ASSERT_TRUE(PumpUntil([&] { return app.PictureCount() >= 1; }));
  as->AsEnd();
  ASSERT_TRUE(PumpUntil([&] { return !as->EncodeLoopAlive(); }));
}

// Under ASan and TSan: a new sharing right after an end keeps the two capture loops apart, and
// destroying the module while sharing ends the loop first.
TEST_F(AsModuleTest, BeginRightAfterEndAndDestroyWhileSharing) {
  Register();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(as->AsBegin(0));
    HeartBeat();
    ASSERT_TRUE(as->AsEnd());
  }
  ASSERT_TRUE(as->AsBegin(0));
  ASSERT_TRUE(PumpUntil([&] { return app.PictureCount() >= 1; }));
  ASSERT_TRUE(as->AsEnd());
  ASSERT_TRUE(as->AsBegin(0));
  ASSERT_TRUE(PumpUntil([&] { return app.PictureCount() >= 2; }));
  Singleton<ModuleAs>::release();
  as = nullptr;
  for (int i = 0; i < 20; ++i) HeartBeat();
}

// Key frames: on AsForceKey, and after more than 100 s without a send (the engine's clock).
TEST_F(AsModuleTest, KeyFramesOnRequestAndAfterLongSilence) {
  corvane_test::FakeClock clock;
  Register();
  ASSERT_TRUE(as->AsBegin(0));
  auto frames = [&] { return Frames().size(); };
  auto step = [&](size_t n) {
    return corvane_test::spinUntil(corvane_test::kSpinDeadline, [&] { return frames() >= n; }, [&] {
      clock.AdvanceMs(20);
      HeartBeat();
      Loop();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
  };
  ASSERT_TRUE(step(3));
  EXPECT_EQ(kAsKeyFrameFlag, Frames()[0].flag);
  EXPECT_EQ(kAsFrameFlag, Frames()[2].flag);
  as->AsForceKey();
  ASSERT_TRUE(step(5));
  EXPECT_TRUE(Frames()[3].flag == kAsKeyFrameFlag || Frames()[4].flag == kAsKeyFrameFlag);
  // The application has no picture for 101 s; the next send after it is followed by a key frame.
  {
    std::lock_guard<std::mutex> hold(app.lock);
    app.give = false;
  }
  const int asked = app.Captures();
  ASSERT_TRUE(corvane_test::spinUntil(corvane_test::kSpinDeadline, [&] { return app.Captures() > asked + 1; }, [&] {
    clock.AdvanceMs(600);
    HeartBeat();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }));
  HeartBeat();
  Loop();
  const size_t quiet = Frames().size();
  clock.AdvanceMs(101000);
  {
    std::lock_guard<std::mutex> hold(app.lock);
    app.give = true;
  }
  ASSERT_TRUE(step(quiet + 2));
  EXPECT_EQ(kAsKeyFrameFlag, Frames()[quiet + 1].flag);
  as->AsEnd();
  ASSERT_TRUE(PumpUntil([&] { return !as->EncodeLoopAlive(); }));
}

}  // namespace

namespace {

using namespace as_test;

double Psnr(const uint8_t* a, const uint8_t* b, size_t n, size_t stepB) {
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const double d = static_cast<double>(a[i]) - static_cast<double>(b[i * stepB]);
    sum += d * d;
  }
  const double mse = sum / static_cast<double>(n);
  return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

std::vector<uint8_t> SourceLuma(int w, int h, uint32_t n) {
  std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
  corvane_test::DrawBgra(bgra.data(), w, h, 0, {n, n * 10});
  std::vector<uint8_t> i420 = corvane_test::BgraToI420(bgra.data(), w, h);
  i420.resize(static_cast<size_t>(w) * h);
  return i420;
}

// The watched pictures are as close to their source as ffmpeg's own x264 encode at the same
// constant QP (31, baseline, one thread): luma PSNR against the pictures as drawn.
TEST_F(AsModuleTest, WatchedPicturesAreAsGoodAsFfmpegAtTheSameQp) {
  constexpr int kW = 640, kH = 480;
  Register();
  AsFeature feature{1, 15, 1, 0, 15};
  as->SetFeature(&feature);
  app.desktopWidth = kW;
  app.desktopHeight = kH;
  ASSERT_TRUE(as->AsBegin(0));
  ASSERT_TRUE(PumpUntil([&] { return app.PictureCount() >= 6; }));
  as->AsEnd();
  ASSERT_TRUE(PumpUntil([&] { return !as->EncodeLoopAlive(); }));
  std::vector<std::pair<uint32_t, double>> ours;
  {
    std::lock_guard<std::mutex> hold(app.lock);
    for (const Picture& p : app.pictures) {
      corvane_test::FrameMarks marks;
      const auto* yuyv = reinterpret_cast<const uint8_t*>(p.bytes.data());
      ASSERT_TRUE(corvane_test::ReadMarksYuyv(yuyv, kW, kH, marks));
      ours.emplace_back(marks.counter, Psnr(SourceLuma(kW, kH, marks.counter).data(), yuyv, kW * kH, 2));
    }
  }
  // ffmpeg encodes the same pictures (counters 1 up to the last one watched) from top-down BGR.
  char dir[] = "/tmp/as_psnr_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir));
  const std::string raw = std::string(dir) + "/in.bgr", coded = std::string(dir) + "/out.h264",
                    luma = std::string(dir) + "/out.yuv";
  const uint32_t last = ours.back().first;
  {
    std::ofstream out(raw, std::ios::binary);
    for (uint32_t n = 1; n <= last; ++n) {
      std::vector<uint8_t> bgra(static_cast<size_t>(kW) * kH * 4);
      corvane_test::DrawBgra(bgra.data(), kW, kH, 0, {n, n * 10});
      for (size_t i = 0; i < static_cast<size_t>(kW) * kH; ++i) out.write(reinterpret_cast<char*>(&bgra[i * 4]), 3);
    }
  }
  const std::string encode = "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt bgr24 -s 640x480 -r 15 -i " + raw +
                             " -pix_fmt yuv420p -c:v libx264 -profile:v baseline -qp 31 -bf 0 -refs 1 -threads 1 -g 180 " + coded +
                             " && ffmpeg -nostdin -v error -y -i " + coded + " -f rawvideo -pix_fmt yuv420p " + luma;
  ASSERT_EQ(0, std::system(encode.c_str()));
  std::ifstream in(luma, std::ios::binary);
  std::vector<uint8_t> theirs((std::istreambuf_iterator<char>(in)), {});
  const size_t frame = static_cast<size_t>(kW) * kH * 3 / 2;  // the Y plane leads each picture
  ASSERT_EQ(frame * last, theirs.size());
  double oursSum = 0, theirsSum = 0;
  for (auto [n, psnr] : ours) {
    oursSum += psnr;
    theirsSum += Psnr(SourceLuma(kW, kH, n).data(), theirs.data() + frame * (n - 1), kW * kH, 1);
  }
  const double oursMean = oursSum / static_cast<double>(ours.size()), theirsMean = theirsSum / static_cast<double>(ours.size());
  // A tenth of a dB for the two colour conversions' rounding.
  EXPECT_GE(oursMean, theirsMean - 0.1) << "ours " << oursMean << " dB, ffmpeg " << theirsMean << " dB";
  RecordProperty("psnr_ours", std::to_string(oursMean));
  RecordProperty("psnr_ffmpeg", std::to_string(theirsMean));
  std::printf("luma PSNR: ours %.2f dB, ffmpeg %.2f dB over %zu pictures\n", oursMean, theirsMean, ours.size());
  ASSERT_EQ(0, std::system(("rm -rf " + std::string(dir)).c_str()));
}

}  // namespace

namespace {

// The frame-rate limit of a sharing: 1 to 15 as configured, 3 otherwise; the interval follows.
TEST(AsEncodeLoop, FrameRateLimitAndInterval) {
  CThreadManager::Instance();
  auto shared = std::make_shared<AsEncodeShared>();
  struct Case {
    int maxFps, fps;
    DWORD interval;
  } cases[] = {{0, 3, 333}, {1, 1, 1000}, {3, 3, 333}, {15, 15, 66}, {16, 3, 333}, {-1, 3, 333}};
  for (const Case& c : cases) {
    AsEncodeMsg* encoding = AsEncodeMsg::MakePair(shared, 0, c.maxFps);
    EXPECT_EQ(c.fps, encoding->Fps()) << c.maxFps;
    EXPECT_EQ(c.interval, encoding->FrameInterval()) << c.maxFps;
    encoding->Abandon();  // its partner ends on the main thread
    HeartBeat();
  }
  EXPECT_TRUE(shared->live.empty());
}

}  // namespace
