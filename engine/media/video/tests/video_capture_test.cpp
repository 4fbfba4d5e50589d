// The capture fan-out over the synthetic camera: each camera format comes out as I420 at the
// requested size (held against ffmpeg's own scaling of the same frame), the 16:9 heights,
// shared and restarted captures, frames passed through untouched, padded rows, short frames,
// and the consumer list.
#include "engine/media/video/video_capture_mgr.h"

#include <gtest/gtest.h>

#include "engine/media/video/multimedia_manager.h"
#include "engine/media/video/tests/video_test_util.h"
#include "engine/media/video/video_device.h"
#include "tests/support/log_capture.h"

namespace {

using namespace video_test;
using corvane_test::CameraFormat;
using corvane_test::CameraSpec;

// Keeps a copy of each frame's bytes next to the address it arrived at. The addresses are for
// comparison alone, to tell a shared or passed-through buffer from a copy; they must not be read
// through later. Count takes the lock, while the tests read the vectors directly once the push has
// returned.
class Consumer : public IVideoDataSink {
 public:
  int OnVideoData(const VideoParam& param, void* data, int len) override {
    std::lock_guard<std::mutex> guard(lock);
    params.push_back(param);
    frames.emplace_back(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + len);
    pointers.push_back(data);
    return 0;
  }
  size_t Count() {
    std::lock_guard<std::mutex> guard(lock);
    return frames.size();
  }
  std::mutex lock;
  std::vector<VideoParam> params;
  std::vector<Bytes> frames;
  std::vector<void*> pointers;
};

// A named device of type 1, a microphone, so that a refusal by StartCapture can come from the type
// and not from a missing name.
class MicDevice : public CDevice {
 public:
  BYTE Type() override { return 1; }
};

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    engine = CreateVideoEngine();
    engine->Init(&sink, 1);
  }
  // The manager goes first because its end stops captures that still run, and that has to happen
  // while the engine exists. It also has to precede the members' own destruction: devices is
  // declared after mgr and would be destroyed before it.
  void TearDown() override {
    mgr.reset();
    DeleteVideoEngine(nullptr);
  }
  // Registers the camera with the rig and makes a device record with the same unique id, which is
  // what ties the two together. The fixture owns the record, so the returned pointer stays good
  // for the whole test, even when the vector grows.
  CDevice* Camera(const CameraSpec& spec) {
    rig.AddCamera(spec);
    devices.push_back(std::make_unique<CVideoDevice>(nullptr));
    devices.back()->SetDeviceName(spec.name.c_str(), spec.uniqueId.c_str());
    return devices.back().get();
  }
  CDevice* Camera(const char* uniqueId) {
    CameraSpec spec;
    spec.name = spec.uniqueId = uniqueId;
    return Camera(spec);
  }

  corvane_test::SyntheticCameraRig rig;
  // Takes the rig's address, so the rig must be declared before it and is destroyed after it.
  corvane_test::TestVideoEngineSink sink{&rig};
  IVideoEngine* engine = nullptr;
  std::unique_ptr<CUcVideoCaptureMgr> mgr = std::make_unique<CUcVideoCaptureMgr>();
  std::vector<std::unique_ptr<CDevice>> devices;
};

class CaptureAgainstFfmpeg : public CaptureTest {};

// Pushes one frame through a capture per case, then lets ffmpeg scale the same source frame and
// compares the two I420 pictures byte by byte.
TEST_F(CaptureAgainstFfmpeg, EveryCameraFormatComesOutAsI420AtTheRequestedSize) {
  REQUIRE_PEER("ffmpeg");
  struct Case {
    CameraFormat format;
    int cw, ch, w, h, mode;
    const char* ffmpegFormat;
    const char* filter;
  } cases[] = {
      {CameraFormat::kBgra, 1280, 720, 640, 480, 0, "bgra", ""},
      {CameraFormat::kBgra, 640, 480, 320, 240, 1, "bgra", ""},
      {CameraFormat::kBgr24BottomUp, 640, 480, 320, 240, 0, "bgr24", "vflip,"},
      {CameraFormat::kYv12, 320, 240, 640, 480, 0, "yuv420p", ""},
      {CameraFormat::kI420, 640, 480, 320, 240, 0, "yuv420p", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    CameraSpec spec;
    spec.name = spec.uniqueId = "cam" + std::to_string(n++);
    spec.width = c.cw;
    spec.height = c.ch;
    spec.format = c.format;
    CDevice* device = Camera(spec);
    Consumer consumer;
    VideoCaptureParam request = Request(c.w, c.h, 15);
    ASSERT_TRUE(mgr->StartCapture(device, &consumer, &request, c.mode));
    ASSERT_TRUE(rig.Running(spec.uniqueId)->Push());
    // Mode 1 replaces the requested height: the 320x240 case is delivered as 320x192, or 92160
    // bytes. The ffmpeg reference below must be scaled to this height too, or the sizes would
    // differ.
    const int h = CaptureSink::DeliveredHeight(c.w, c.h, c.mode);
    ASSERT_EQ(1u, consumer.Count());
    const VideoParam& got = consumer.params[0];
    EXPECT_EQ(c.w, got.Width);
    EXPECT_EQ(h, got.Height);
    EXPECT_EQ(UCPIXFMT_I420, got.PixFmt);
    EXPECT_EQ(16, got.BitCount);
    ASSERT_EQ(static_cast<size_t>(c.w * h * 3 / 2), consumer.frames[0].size());

    Bytes source = rig.Running(spec.uniqueId)->LastFrame();
    // YV12 stores V before U. At 320x240 the luma takes 76800 bytes and each chroma plane 19200,
    // so the bytes from 96000 on move in front of those from 76800.
    if (c.format == CameraFormat::kYv12) {
      // ffmpeg reads I420: the source with its chroma planes in that order.
      const size_t y = static_cast<size_t>(c.cw * c.ch), q = y / 4;
      Bytes i420(source.begin(), source.begin() + static_cast<long>(y));
      i420.insert(i420.end(), source.begin() + static_cast<long>(y + q), source.end());
      i420.insert(i420.end(), source.begin() + static_cast<long>(y), source.begin() + static_cast<long>(y + q));
      source = i420;
    }
    media_interop::TempDir dir;
    WriteFile(dir.File("in.raw"), source);
    // The bottom-up format has its last row first in memory, while ffmpeg reads rawvideo from the
    // top, so that case's filter flips the picture before scaling it.
    media_interop::ProgramResult r = media_interop::RunProgram(
        {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", c.ffmpegFormat, "-s",
         std::to_string(c.cw) + "x" + std::to_string(c.ch), "-i", dir.File("in.raw"), "-vf",
         std::string(c.filter) + "scale=" + std::to_string(c.w) + ":" + std::to_string(h) + ":flags=bicubic", "-pix_fmt",
         "yuv420p", "-f", "rawvideo", dir.File("out.yuv")});
    ASSERT_EQ(0, r.status) << r.err;
    Bytes reference = ReadFile(dir.File("out.yuv"));
    ASSERT_EQ(consumer.frames[0].size(), reference.size());
    // Two scalers need not agree to the bit. With a peak of 255, 40 dB allows a mean squared error
    // of about 6.5 per byte.
    EXPECT_GT(PsnrBytes(consumer.frames[0].data(), reference.data(), reference.size()), 40.0);
    corvane_test::FrameMarks marks;
    EXPECT_TRUE(corvane_test::ReadMarks(consumer.frames[0].data(), c.w, h, c.w, marks)) << "the picture is upright";
    // The consumer is local to the loop body, so the capture has to let go of it before it is
    // destroyed.
    mgr->Stop(device, &consumer);
  }
}

TEST_F(CaptureTest, DisplayModeOneGivesA169HeightRoundedUpTo16) {
  // The height follows from the width alone: 640 * 9 / 16 = 360 rounds up to 368, 1280 gives 720,
  // which is already a multiple of 16, and 320 gives 180, rounded up to 192. The requested 480 or
  // 240 plays no part.
  struct Case {
    int w, h, expected;
  } cases[] = {{640, 480, 368}, {1280, 720, 720}, {320, 240, 192}};
  CDevice* device = Camera("cam");
  for (const Case& c : cases) {
    Consumer consumer;
    VideoCaptureParam request = Request(c.w, c.h, 15);
    ASSERT_TRUE(mgr->StartCapture(device, &consumer, &request, 1));
    rig.Running("cam")->Push();
    ASSERT_EQ(1u, consumer.Count());
    EXPECT_EQ(c.expected, consumer.params[0].Height) << c.w;
    EXPECT_EQ(static_cast<size_t>(c.w * c.expected * 3 / 2), consumer.frames[0].size());
    mgr->Stop(device, &consumer);
  }
  // The mode of a running capture changes from its next frame.
  Consumer consumer;
  VideoCaptureParam request = Request(640, 480, 15);
  ASSERT_TRUE(mgr->StartCapture(device, &consumer, &request, 0));
  rig.Running("cam")->Push();
  // No restart is needed: the same consumer gets 480 rows from the first push and 368 from the
  // second.
  mgr->SetDisplayMode(device, 1);
  rig.Running("cam")->Push();
  ASSERT_EQ(2u, consumer.Count());
  EXPECT_EQ(480, consumer.params[0].Height);
  EXPECT_EQ(368, consumer.params[1].Height);
  mgr->Stop(device, &consumer);
}

TEST_F(CaptureTest, ASecondConsumerSharesTheCameraUnlessItWantsAHigherRate) {
  CDevice* device = Camera("cam");
  Consumer sending, preview;
  // The first request differs from the capture's defaults (320x240 at 25) and is taken over.
  VideoCaptureParam request = Request(640, 480, 15);
  ASSERT_TRUE(mgr->StartCapture(device, &sending, &request, 0));
  VideoCaptureParam lower = Request(640, 480, 10);
  ASSERT_TRUE(mgr->StartCapture(device, &preview, &lower, 0));
  // This pointer is used across the restart below; Starts() goes from 1 to 2 on the same object.
  corvane_test::SyntheticCamera* camera = rig.Running("cam");
  EXPECT_EQ(1, camera->Starts()) << "the same size at a lower rate shares the capture";
  EXPECT_EQ(15, camera->Fps());
  camera->Push();
  EXPECT_EQ(1u, sending.Count());
  EXPECT_EQ(1u, preview.Count());
  EXPECT_EQ(sending.pointers[0], preview.pointers[0]) << "one conversion for every consumer";
  VideoCaptureParam higher = Request(640, 480, 30);
  // The preview asks again without having stopped. Its 30 exceeds the running 15, so the camera
  // restarts, yet the preview is not added a second time: the sink count stays 2, and the next
  // push reaches both consumers once.
  ASSERT_TRUE(mgr->StartCapture(device, &preview, &higher, 0));
  EXPECT_EQ(2, camera->Starts()) << "a higher rate restarts the camera";
  EXPECT_EQ(30, camera->Fps());
  EXPECT_EQ(1u, mgr->CaptureCount());
  EXPECT_EQ(2, mgr->Capture(device)->GetSinkCount()) << "the preview is held once";
  camera->Push();
  EXPECT_EQ(2u, sending.Count());
  EXPECT_EQ(2u, preview.Count());
  EXPECT_EQ(30, mgr->Capture(device)->GetParam().Fps);
  // Stops are counted by consumer: the first leaves the camera running for the other, the second
  // ends the capture and frees the camera operation.
  mgr->Stop(device, &preview);
  EXPECT_TRUE(camera->Running()) << "the other consumer keeps the camera";
  mgr->Stop(device, &sending);
  EXPECT_EQ(nullptr, rig.Running("cam"));
  EXPECT_EQ(0u, mgr->CaptureCount());
  EXPECT_EQ(0, rig.OperatesAlive());
  // A camera that refuses a restart takes its capture and every consumer with it.
  ASSERT_TRUE(mgr->StartCapture(device, &sending, &request, 0));
  rig.RemoveCamera("cam");
  corvane_test::LogCapture log;
  // The higher rate matters here. A request at the running rate or below would share the capture
  // and never touch the camera that is gone.
  EXPECT_FALSE(mgr->StartCapture(device, &preview, &higher, 0));
  EXPECT_EQ(1u, log.Count("failed(111)"));
  EXPECT_EQ(0u, mgr->CaptureCount());
}

TEST_F(CaptureTest, EncodedAndPassedThroughFramesReachEveryConsumerUntouched) {
  CDevice* device = Camera("cam");
  Consumer a, b;
  VideoCaptureParam request = Request(320, 240, 15);
  ASSERT_TRUE(mgr->StartCapture(device, &a, &request, 0));
  ASSERT_TRUE(mgr->StartCapture(device, &b, &request, 0));
  // Frames are handed straight to the capture from here on, without the synthetic camera, so the
  // test chooses their format and owns their buffers.
  CaptureSink* capture = mgr->Capture(device);
  // A start code followed by a NAL header of type 5 (0x65 & 0x1F), a key picture. The rest is
  // filler: eight bytes announced as 1280x720 still go through, since encoded data is neither
  // scaled nor measured against the picture size.
  Bytes unit = {0, 0, 0, 1, 0x65, 1, 2, 3};
  VideoParam encoded;
  encoded.Width = 1280;
  encoded.Height = 720;
  encoded.PixFmt = UCPIXFMT_H264_KEY;
  EXPECT_EQ(0, capture->OnVideoData(encoded, unit.data(), static_cast<int>(unit.size())));
  // From here a raw frame is passed on as it is. Without this call the BGRA picture would be
  // converted to I420 at the requested 320x240, as in the tests above.
  mgr->SetOBSValid(1);
  Bytes bgra(64 * 48 * 4, 0x7F);
  VideoParam raw;
  raw.Width = 64;
  raw.Height = 48;
  raw.PixFmt = UCPIXFMT_BGRA;
  EXPECT_EQ(0, capture->OnVideoData(raw, bgra.data(), static_cast<int>(bgra.size())));
  for (Consumer* c : {&a, &b}) {
    ASSERT_EQ(2u, c->Count());
    // Equal addresses show that no copy was made on the way, for either consumer.
    EXPECT_EQ(unit.data(), c->pointers[0]);
    EXPECT_EQ(unit, c->frames[0]);
    EXPECT_EQ(UCPIXFMT_H264_KEY, c->params[0].PixFmt);
    EXPECT_EQ(1280, c->params[0].Width);
    EXPECT_EQ(bgra.data(), c->pointers[1]);
    EXPECT_EQ(UCPIXFMT_BGRA, c->params[1].PixFmt);
  }
}

TEST_F(CaptureTest, PaddedRowsArePackedAndShortFramesDropped) {
  CameraSpec padded;
  padded.name = padded.uniqueId = "padded";
  padded.width = 320;
  padded.height = 240;
  padded.stridePadding = 64;
  CDevice* a = Camera(padded);
  Consumer fromPacked;
  VideoCaptureParam request = Request(160, 120, 15);
  ASSERT_TRUE(mgr->StartCapture(a, &fromPacked, &request, 0));
  rig.Running("padded")->Push();
  // A row is 320 * 4 + 64 = 1344 bytes. Reading it as 1280 would shift each row against the one
  // before, and the marks could no longer be read.
  EXPECT_EQ(320 * 4 + 64, rig.Running("padded")->LastParam().Stride);
  ASSERT_EQ(1u, fromPacked.Count());
  corvane_test::FrameMarks marks;
  EXPECT_TRUE(corvane_test::ReadMarks(fromPacked.frames[0].data(), 160, 120, 160, marks)) << "padding sheared the picture";

  // The same picture with packed and with padded rows comes out the same.
  CaptureSink* capture = mgr->Capture(a);
  // Both buffers are drawn from the same marks, so a difference in the output can come only from
  // how the rows are packed.
  marks.counter = 77;
  Bytes packedRows(320 * 240 * 4), paddedRows(static_cast<size_t>(320 * 4 + 64) * 240);
  corvane_test::DrawBgra(packedRows.data(), 320, 240, 0, marks);
  corvane_test::DrawBgra(paddedRows.data(), 320, 240, 320 * 4 + 64, marks);
  VideoParam p;
  p.Width = 320;
  p.Height = 240;
  p.PixFmt = UCPIXFMT_BGRA;
  p.Stride = 320 * 4;
  EXPECT_EQ(0, capture->OnVideoData(p, packedRows.data(), static_cast<int>(packedRows.size())));
  p.Stride = 320 * 4 + 64;
  EXPECT_EQ(0, capture->OnVideoData(p, paddedRows.data(), static_cast<int>(paddedRows.size())));
  // Frame 0 is the camera's own push; frames 1 and 2 are the packed and the padded buffer.
  ASSERT_EQ(3u, fromPacked.Count());
  EXPECT_EQ(fromPacked.frames[1], fromPacked.frames[2]);

  // The length each format needs sets the limit: 64x48 BGRA takes 12288 bytes, BGR24 9216, I420
  // and YV12 4608, YUYV 6144. A stride of 0 means packed rows. With a stride of 264, 12288 bytes
  // fall short, as 47 full rows and one of 256 bytes already make 12664.
  struct Short {
    int format, w, h, stride;
    int len;
  } cases[] = {
      {UCPIXFMT_BGRA, 64, 48, 0, 64 * 48 * 4 - 1},
      {UCPIXFMT_BGRA, 64, -48, 0, 64 * 48 * 4 - 4},
      {UCPIXFMT_BGRA, 64, 48, 64 * 4 + 8, 64 * 48 * 4},  // padded rows need more
      {UCPIXFMT_BGR24, 64, 48, 0, 64 * 48 * 3 - 1},
      {UCPIXFMT_I420, 64, 48, 0, 64 * 48 * 3 / 2 - 1},
      {UCPIXFMT_YV12, 64, 48, 0, 64 * 48 * 3 / 2 - 1},
      {UCPIXFMT_YUYV, 64, 48, 0, 64 * 48 * 2 - 2},
  };
  const size_t before = fromPacked.Count();
  for (const Short& c : cases) {
    // The buffer is 64 bytes longer than the length passed on, so the refusal has to come from len
    // and not from where the memory ends.
    Bytes frame(static_cast<size_t>(c.len) + 64, 0x40);
    VideoParam shortFrame;
    shortFrame.Width = c.w;
    shortFrame.Height = c.h;
    shortFrame.PixFmt = c.format;
    shortFrame.Stride = c.stride;
    EXPECT_EQ(10001, capture->OnVideoData(shortFrame, frame.data(), c.len)) << c.format << " " << c.len;
  }
  EXPECT_EQ(before, fromPacked.Count()) << "no consumer sees a dropped frame";
  // The same frames at their full length go through; a negative height counts as positive.
  Bytes full(64 * 48 * 4, 0x40);
  // p still carries the padded stride of 1344 from above. Left in place, it would ask for far more
  // than the 12288 bytes of this frame.
  p.Stride = 0;
  p.Width = 64;
  p.Height = -48;
  p.PixFmt = UCPIXFMT_BGRA;
  EXPECT_EQ(0, capture->OnVideoData(p, full.data(), static_cast<int>(full.size())));
  EXPECT_EQ(before + 1, fromPacked.Count());
}

TEST_F(CaptureTest, StartAndStopKeepOneCapturePerDeviceAndRefuseOtherKinds) {
  CDevice* device = Camera("cam");
  CameraSpec refusing;
  refusing.name = refusing.uniqueId = "refusing";
  refusing.refuseStart = true;
  CDevice* bad = Camera(refusing);
  MicDevice mic;
  mic.SetDeviceName("mic", "mic");
  // Never given a name or id, so there is nothing to key a capture by, and StartCapture refuses
  // it.
  CVideoDevice unnamed(nullptr);
  Consumer consumer;
  VideoCaptureParam request = Request(320, 240, 15);
  corvane_test::LogCapture log;
  EXPECT_FALSE(mgr->StartCapture(nullptr, &consumer, &request, 0));
  EXPECT_FALSE(mgr->StartCapture(&unnamed, &consumer, &request, 0));
  EXPECT_FALSE(mgr->StartCapture(&mic, &consumer, &request, 0));
  EXPECT_FALSE(mgr->StartCapture(bad, &consumer, &request, 0));
  // Four starts were refused but one message is logged: the null, unnamed and microphone devices
  // are turned away without it, and the camera that refuses to start accounts for the one.
  EXPECT_EQ(1u, log.Count("failed(222)"));
  EXPECT_EQ(0u, mgr->CaptureCount());
  EXPECT_EQ(0, rig.OperatesAlive()) << "a capture that did not start frees its camera operation";
  EXPECT_FALSE(mgr->RefreshDevice(device)) << "only image devices are refreshed";

  ASSERT_TRUE(mgr->StartCapture(device, &consumer, &request, 0));
  // Starting the same consumer again succeeds without adding it twice, which is why the single
  // Stop below ends the capture.
  ASSERT_TRUE(mgr->StartCapture(device, &consumer, &request, 0));
  EXPECT_EQ(1, mgr->Capture(device)->GetSinkCount());
  // Success is 0 here, unlike the true of StartCapture and Stop.
  EXPECT_EQ(0, mgr->ForceKey(device, 1));
  EXPECT_EQ(1, rig.Running("cam")->KeyRequests());
  EXPECT_TRUE(mgr->Stop(device, &consumer));
  EXPECT_EQ(0u, mgr->CaptureCount()) << "one stop for a consumer held once ends the capture";
  EXPECT_TRUE(mgr->Stop(device, &consumer)) << "a stop without capture changes nothing";
  // The manager's end stops what still runs.
  ASSERT_TRUE(mgr->StartCapture(device, &consumer, &request, 0));
  // Done inside the test because consumer is a local that is gone by the time TearDown runs; the
  // reset there then finds an empty pointer.
  mgr.reset();
  EXPECT_EQ(nullptr, rig.Running("cam"));
}

}  // namespace
