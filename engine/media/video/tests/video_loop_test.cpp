// Send to receive without a meeting: the engine's own packets come back as another user's, in
// this process and in a second process of this program over a loopback socket; that user's
// renderer shows the synthetic camera, with the luma quality of the codec used alone.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <numeric>
#include <thread>

#include "engine/media/video/multimedia_manager.h"
#include "engine/media/video/tests/video_test_util.h"

namespace {

using namespace video_test;

constexpr int kW = 320, kH = 240;
// The luma bytes of one picture, 320 * 240 = 76800. In I420 they come first, so a comparison over
// this length leaves the colour planes out.
constexpr size_t kLuma = static_cast<size_t>(kW) * kH;
constexpr long long kSender = 1, kReceiver = 2;

// Stores the luma of each picture that has the expected format and size. Others are only counted
// in odd, which the tests check afterwards, so a wrong picture cannot slip into the comparison.
class LumaRenderer : public IRenderer {
 public:
  int OnVideoData(const VideoDisPlayParam& p, void* data, int size) override {
    if (p.PixFmt != UCPIXFMT_YUYV || p.Width != kW || p.Height != kH || size != kW * kH * 2) {
      ++odd;
      return 0;
    }
    const auto* yuyv = static_cast<const uint8_t*>(data);
    Bytes luma(kLuma);
    // In YUYV each second byte is luma, starting with the first, so pixel i lies at byte i * 2.
    for (size_t i = 0; i < kLuma; ++i) luma[i] = yuyv[i * 2];
    pictures.push_back(luma);
    return 0;
  }
  std::vector<Bytes> pictures;
  int odd = 0;
};

// Reads the frame number that the synthetic camera draws into its picture. It survives coding, so
// a shown picture can be matched to its source. Unreadable marks give UINT32_MAX.
uint32_t CounterOf(const Bytes& luma) {
  corvane_test::FrameMarks marks;
  return corvane_test::ReadMarks(luma.data(), kW, kH, kW, marks) ? marks.counter : UINT32_MAX;
}

// The codec alone, configured as the send channel configures it, on the same pictures in the
// same order (key frames where the packets had them): the luma PSNR of each decoded picture.
std::vector<double> CodecAlonePsnr(const std::vector<Bytes>& i420, const std::vector<bool>& keys) {
  CUcH264codec* encoder = CreateH264Codec(VIDEO_CODEC_ENCODER);
  UcVideoCodecParam param;
  param.cx = kW;
  param.cy = kH;
  param.m_iKeyInterval = 300;
  param.m_iMinKeyInterval = 150;
  // The same rate that Capture requests; the comparison is fair only while these settings agree
  // with those of the send channel.
  param.m_iFps = 10;
  param.m_iInColorFormat = UCPIXFMT_I420;
  param.m_iQP = 3;
  param.bitrate = 500;
  std::vector<double> out;
  if (encoder->Init(param) != 0) return out;
  bool adjust = true;
  encoder->SetOption(VIDEO_CODEC_OPT_BANDWIDTH_ADJUST, &adjust);
  std::vector<Packet> packets;
  for (size_t i = 0; i < i420.size(); ++i) {
    // The first picture is left out because a new encoder starts with a key frame anyway. Later
    // key frames are forced where the sent stream had them, since their position affects the
    // quality of what follows.
    if (keys[i] && i > 0) encoder->ForceKey();
    unsigned char* frame = nullptr;
    unsigned int length = 0;
    unsigned int stamp = static_cast<unsigned>(i);
    const int type = encoder->EncodeFrame(const_cast<uint8_t*>(i420[i].data()), static_cast<unsigned>(i420[i].size()),
                                          kW, kH, frame, length, stamp);
    // The configuration record is fetched once, after the first picture has been encoded, and goes
    // in front of it, because the decoder needs it first.
    if (packets.empty()) {
      unsigned char* record = nullptr;
      unsigned int recordLength = 0;
      encoder->GetAvgData(record, recordLength);
      Packet config;
      config.flag = 8;
      config.bytes.assign(8, 0);
      // The record's length goes into bytes 6 and 7 of the eight-byte head, low byte first: a
      // length of 300 is stored as 0x2C, 0x01.
      config.bytes[6] = static_cast<uint8_t>(recordLength);
      config.bytes[7] = static_cast<uint8_t>(recordLength >> 8);
      config.bytes.insert(config.bytes.end(), record, record + recordLength);
      packets.push_back(config);
    }
    Packet p;
    p.flag = (type == VIDEO_FRAME_KEY || type == VIDEO_FRAME_KEY2) ? 4 : 5;
    // A picture packet has a head of 12 bytes before the coded data. It stays zero here, as the
    // codec comparison needs no time stamps. The coded bytes are copied before the encoder is
    // called again.
    p.bytes.assign(12, 0);
    p.bytes.insert(p.bytes.end(), frame, frame + length);
    packets.push_back(p);
  }
  DestoryH264Codec(encoder);
  std::vector<Decoded> decoded = DecodePackets(packets);
  for (size_t i = 0; i < decoded.size() && i < i420.size(); ++i)
    out.push_back(PsnrBytes(decoded[i].picture.data(), i420[i].data(), kLuma));
  return out;
}

// An empty list gives 0 instead of a division by zero, and 0 then fails the 30 dB check.
double Mean(const std::vector<double>& v) {
  return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

// The sending side: the engine captures the synthetic camera (I420 at the sending size, so
// that the encoder sees the camera's own bytes) and keeps every picture it pushed.
class LoopTest : public MainThreadTest {
 protected:
  void SetUp() override {
    corvane_test::CameraSpec spec;
    spec.name = spec.uniqueId = "cam";
    spec.width = kW;
    spec.height = kH;
    spec.format = corvane_test::CameraFormat::kI420;
    rig.AddCamera(spec);
    engine = CreateVideoEngine();
    ASSERT_EQ(0, engine->Init(&sink, kSender));
  }
  void TearDown() override { DeleteVideoEngine(nullptr); }
  // Pushes a picture every 20 ms while asking for 10 a second, so most are never sent. Which ones
  // go out is not known in advance, so each is kept under its frame number: 100 of them for 2000
  // ms.
  void Capture(int ms) {
    ASSERT_EQ(0, engine->StartCapture(Request(kW, kH, 10)));
    for (int t = 0; t < ms; t += 20) {
      rig.PushAll();
      Bytes frame = rig.Running("cam")->LastFrame();
      sources[CounterOf(Bytes(frame.begin(), frame.begin() + static_cast<long>(kLuma)))] = frame;
      Run(20);
    }
    engine->StopCapture();
    // Time goes on after the stop so that work still under way can finish before the packets are
    // read.
    Run(100);
  }
  std::vector<Packet> Sent() {
    std::vector<Packet> out;
    for (const auto& p : sink.Packets()) out.push_back({p.type, p.bytes});
    return out;
  }
  // The rendered pictures against their sources, and against the codec alone on the same
  // sources in the same order.
  void ExpectTheCameraWasShown(const std::vector<Bytes>& shown) {
    const std::vector<Packet> sent = Sent();
    std::vector<uint32_t> expected;
    // The expected order comes from decoding the sent packets, not from the pushed pictures,
    // because the send channel leaves out frames. Two seconds at 10 a second give about 20, and at
    // least 15 are required.
    for (const Decoded& d : DecodePackets(sent)) expected.push_back(d.counter);
    ASSERT_GE(expected.size(), 15u);
    std::vector<uint32_t> counters;
    std::vector<double> psnr;
    std::vector<Bytes> order;
    for (const Bytes& luma : shown) {
      const uint32_t counter = CounterOf(luma);
      counters.push_back(counter);
      ASSERT_TRUE(sources.count(counter)) << counter;
      psnr.push_back(PsnrBytes(luma.data(), sources[counter].data(), kLuma));
      order.push_back(sources[counter]);
    }
    // Comparing the whole lists catches a lost, repeated or reordered picture as well as a wrong
    // one.
    EXPECT_EQ(expected, counters) << "every frame sent is shown, in order";
    std::vector<bool> keys;
    // Configuration packets are skipped so that keys has one entry for each picture and lines up
    // with order.
    for (const Packet& p : sent)
      if (p.flag != 8) keys.push_back(p.flag == 4);
    const std::vector<double> alone = CodecAlonePsnr(order, keys);
    ASSERT_EQ(psnr.size(), alone.size());
    // The fixed floor is needed beside the comparison below: two equally poor results would agree
    // with each other and pass.
    EXPECT_GT(Mean(psnr), 30.0);
    EXPECT_NEAR(Mean(alone), Mean(psnr), 0.5) << "the loop loses nothing the codec does not";
  }

  corvane_test::SyntheticCameraRig rig;
  corvane_test::TestVideoEngineSink sink{&rig};
  IVideoEngine* engine = nullptr;
  std::map<uint32_t, Bytes> sources;
};

TEST_F(LoopTest, TheEnginesOwnPacketsShowTheCameraAsAnotherUser) {
  LumaRenderer renderer;
  // Bound before the capture starts, so that the receiving user already has a renderer when the
  // first key frame arrives.
  ASSERT_EQ(0, engine->BindRender(kReceiver, &renderer, 0));
  // Feeds each packet the sink gets back into the same engine as user 2's, so sending and
  // receiving run side by side.
  LoopBack(sink, engine, kReceiver);
  Capture(2000);
  Run(300);
  sink.onPacket = nullptr;
  EXPECT_EQ(0, renderer.odd);
  ExpectTheCameraWasShown(renderer.pictures);
  // The renderer is a local and the engine lives until TearDown, so the binding must end here.
  EXPECT_EQ(0, engine->UnbindRender(kReceiver));
}

// ---- two processes ----

bool WriteAll(int fd, const void* data, size_t n) {
  // A single write may take fewer bytes than asked, so the loop moves on by what was taken. With n
  // at 0 it succeeds without a write, which the empty end message relies on.
  const auto* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    const ssize_t k = write(fd, p, n);
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

// The timeout applies to each wait for data, not to the whole read. A timeout, an error and a
// connection closed too early all give false.
bool ReadAll(int fd, void* data, size_t n, int timeoutMs = 60000) {
  auto* p = static_cast<uint8_t*>(data);
  while (n > 0) {
    pollfd pfd = {fd, POLLIN, 0};
    if (poll(&pfd, 1, timeoutMs) <= 0) return false;
    const ssize_t k = read(fd, p, n);
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

// One message: a 16-bit kind, a 32-bit length, the bytes. Kind 0xFFFF ends a stream.
bool SendMessage(int fd, uint16_t kind, const Bytes& bytes) {
  // Kind and length are sent in the machine's own byte order, which works because both ends are
  // the same program on one machine.
  const uint32_t length = static_cast<uint32_t>(bytes.size());
  return WriteAll(fd, &kind, 2) && WriteAll(fd, &length, 4) && WriteAll(fd, bytes.data(), bytes.size());
}

bool ReceiveMessage(int fd, uint16_t& kind, Bytes& bytes) {
  uint32_t length = 0;
  // The length is checked against 64 MiB before the buffer is resized, so a stream out of step
  // cannot ask for a huge allocation.
  if (!ReadAll(fd, &kind, 2) || !ReadAll(fd, &length, 4) || length > (64u << 20)) return false;
  bytes.resize(length);
  return ReadAll(fd, bytes.data(), length);
}

// A separate suite name over the same fixture, so that the test using a second process can be
// filtered on its own.
class LoopTwoProcesses : public LoopTest {};

TEST_F(LoopTwoProcesses, TheOtherProcessShowsThisCamera) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in the address is still 0, so the system picks a free one. getsockname then reads it
  // back for the child.
  ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
  ASSERT_EQ(0, listen(listener, 1));
  socklen_t length = sizeof(address);
  ASSERT_EQ(0, getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length));
  // Set before the thread starts the child, which finds the port in its environment.
  setenv("CORVANE_VIDEO_LOOP_PORT", std::to_string(ntohs(address.sin_port)).c_str(), 1);
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  ASSERT_GT(n, 0);
  // readlink does not terminate the string; the size passed to it kept one byte free for this.
  exe[n] = '\0';
  media_interop::ProgramResult child;
  // The child runs on its own thread so that this one can capture and serve the socket. Its result
  // may be read only after the join.
  std::thread other([&] {
    child = media_interop::RunProgram({exe, "--gtest_filter=LoopOtherProcess.ReceivingSide"}, 120000);
  });

  Capture(2000);
  pollfd pfd = {listener, POLLIN, 0};
  // The wait is bounded, so a child that never connects leaves fd at -1 instead of blocking the
  // test.
  int fd = poll(&pfd, 1, 60000) == 1 ? accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
  close(listener);
  std::vector<Bytes> shown;
  // No fatal assertion may stand between the thread's start and its join: returning early would
  // destroy a joinable thread and end the whole program. The check on fd therefore waits until
  // after the join.
  if (fd >= 0) {
    for (const Packet& p : Sent()) EXPECT_TRUE(SendMessage(fd, p.flag, p.bytes));
    // The child reads up to this end message before it sends anything, so the two sides never both
    // wait on a full socket.
    EXPECT_TRUE(SendMessage(fd, 0xFFFF, {}));
    uint16_t kind = 0;
    Bytes luma;
    while (ReceiveMessage(fd, kind, luma) && kind != 0xFFFF) shown.push_back(luma);
    close(fd);
  }
  other.join();
  unsetenv("CORVANE_VIDEO_LOOP_PORT");
  ASSERT_GE(fd, 0) << "the other process did not connect:\n" << child.out;
  EXPECT_EQ(0, child.status) << child.out;
  ExpectTheCameraWasShown(shown);
}

// The other process: reads the packets, plays them to its own engine at the pace of their
// time stamps as the packets of the sending user, and sends back each picture's luma.
TEST(LoopOtherProcess, ReceivingSide) {
  const char* port = getenv("CORVANE_VIDEO_LOOP_PORT");
  // In an ordinary run the variable is not set and the test is skipped; it does its work only as
  // the child.
  if (!port) GTEST_SKIP() << "run by LoopTwoProcesses.TheOtherProcessShowsThisCamera";
  CThreadManager::Instance();
  corvane_test::FakeClock clock;
  corvane_test::SteppedWorkers workers;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(atoi(port)));
  ASSERT_EQ(0, connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
  std::vector<Packet> packets;
  uint16_t kind = 0;
  Bytes bytes;
  while (ReceiveMessage(fd, kind, bytes) && kind != 0xFFFF) packets.push_back({kind, bytes});
  // Tells a complete stream from a broken one: if the connection fails between packets, kind still
  // holds the type of the last packet.
  ASSERT_EQ(0xFFFF, kind);

  // No camera is added, because receiving and rendering need none.
  corvane_test::SyntheticCameraRig rig;
  corvane_test::TestVideoEngineSink sink(&rig);
  IVideoEngine* engine = CreateVideoEngine();
  ASSERT_EQ(0, engine->Init(&sink, kReceiver));
  LumaRenderer renderer;
  ASSERT_EQ(0, engine->BindRender(kSender, &renderer, 0));
  auto step = [&] {
    clock.AdvanceMs(5);
    workers.StepAll();
    HeartBeat();
  };
  uint32_t base = 0;
  int elapsed = 0;
  for (const Packet& p : packets) {
    if (p.flag != 8) {
      // The time stamp lies at byte 4 of the picture head, high byte first. The first one becomes
      // the base, and the rest count from it.
      const uint32_t ts = Be32(p.bytes.data() + 4);
      if (base == 0) base = ts;
      // Lets the fake clock catch up before the packet is handed over: stamps of 1000 and 1100
      // give 20 steps of 5 ms between them. Configuration packets go in at once.
      for (; elapsed < static_cast<int>(ts - base); elapsed += 5) step();
    }
    CDataPackage* package = Package(p.bytes);
    engine->VideoData(p.flag, kSender, *package);
    package->DestroyPackage();
  }
  // Another 500 ms after the last packet, so that pictures still held back for their time are
  // shown before they are counted.
  for (int t = 0; t < 500; t += 5) step();
  for (const Bytes& luma : renderer.pictures) EXPECT_TRUE(SendMessage(fd, 1, luma));
  EXPECT_TRUE(SendMessage(fd, 0xFFFF, {}));
  close(fd);
  // A failure here makes this process end with a nonzero status, which the parent checks.
  EXPECT_EQ(0, renderer.odd);
  // The renderer is released first and the engine deleted next, while the sink, rig and renderer
  // it was given still exist.
  engine->UnbindRender(kSender);
  DeleteVideoEngine(nullptr);
}

}  // namespace
