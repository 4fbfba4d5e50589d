// The real decoder under the remote video view: the video engine captures the synthetic camera,
// encodes it to H.264 and gets its own packets back as another user's; that user's render hands
// each decoded frame to QVMeetingManager::OnVideoData4Render, as the engine's video module does,
// and the application's renderer and view take it from there. The marks read from each drawn
// picture are counters the packets carry: as the renderer keeps the latest picture of a user, some
// of them, in order, none twice, down to the last one sent. How many are drawn depends on how the
// main thread's turns fall against the decoder's frames, and is not asserted.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>

#include <algorithm>
#include <functional>

#include "app/bridge/qv_meeting_manager.h"
#include "app/camera/yw_show_video_view.h"
#include "app/camera/yw_video_render.h"
#include "app/platform/appkit/window.h"
#include "engine/media/video/multimedia_manager.h"
#include "engine/media/video/tests/video_test_util.h"
#include "tests/support/qt/event_helpers.h"

namespace {

using namespace video_test;

constexpr int kW = 320, kH = 240;
constexpr long long kSender = 1, kReceiver = 2;

// The engine video module's render: the decode thread's frame goes to the application as is.
class BridgeRender : public IRenderer {
 public:
  int OnVideoData(const VideoDisPlayParam& p, void* data, int len) override {
    QVMeetingManager::sharedInstance()->OnVideoData4Render(kReceiver, p.Width, p.Height, p.PixFmt,
                                                           p.DisplayRatio, data, len);
    return 0;
  }
};

// The tile's part: each frame the bridge delivers goes into the view, whose drawn picture is
// read back at once.
class DrawingTile final : public VideoDelegate {
 public:
  explicit DrawingTile(YWShowVideoView* view) : view_(view) {}
  void OnUserIDRenderVideoFrame(QVMeetingManager*, int64_t userID, const YWVideoFramePtr& frame) override {
    if (userID != kReceiver || frame->width != kW || frame->height != kH) {
      ++odd;
      return;
    }
    view_->setPixelBuffer(frame);
    const QImage picture = view_->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    Bytes luma(static_cast<size_t>(picture.width()) * static_cast<size_t>(picture.height()));
    for (int y = 0; y < picture.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
      for (int x = 0; x < picture.width(); ++x)
        luma[static_cast<size_t>(y * picture.width() + x)] = static_cast<uint8_t>(qGray(row[x]));
    }
    corvane_test::FrameMarks marks;
    if (corvane_test::ReadMarks(luma.data(), picture.width(), picture.height(), picture.width(), marks))
      counters.push_back(marks.counter);
    else
      ++unreadable;
  }
  std::vector<uint32_t> counters;
  int odd = 0;
  int unreadable = 0;

 private:
  YWShowVideoView* view_;
};

class VideoDecode : public MainThreadTest {
 protected:
  void SetUp() override {
    // BGRA, the application's own camera format.
    rig.AddCamera({"cam", "cam", kW, kH, 0, corvane_test::CameraFormat::kBgra});
    engine = CreateVideoEngine();
    ASSERT_EQ(0, engine->Init(&sink, kSender));
    window.reset(platform::make<platform::Window>(platform::Rect(0, 0, 640, 480)));
    window->orderFront();
    view = platform::make<YWShowVideoView>(platform::Rect(0, 0, kW, kH), window->contentView());
    YWVideoRender::install();
    tile = std::make_shared<DrawingTile>(view);
    QVMeetingManager::sharedInstance()->videoController = tile;
  }
  void TearDown() override {
    QVMeetingManager::sharedInstance()->videoController = nullptr;
    DeleteVideoEngine(nullptr);
  }
  // Engine steps and the application's main loop on the one main thread.
  void Pump(int ms) {
    for (int t = 0; t < ms; t += 5) {
      Step(5);
      QCoreApplication::processEvents();
    }
  }

  corvane_test::SyntheticCameraRig rig;
  corvane_test::TestVideoEngineSink sink{&rig};
  IVideoEngine* engine = nullptr;
  std::unique_ptr<platform::Window> window;
  YWShowVideoView* view = nullptr;
  std::shared_ptr<DrawingTile> tile;
};

TEST_F(VideoDecode, DrawnFramesAreSentOnesInOrderDownToTheLastOne) {
  BridgeRender render;
  ASSERT_EQ(0, engine->BindRender(kReceiver, &render, 0));
  LoopBack(sink, engine, kReceiver);
  ASSERT_EQ(0, engine->StartCapture(Request(kW, kH, 10)));
  for (int t = 0; t < 2000; t += 20) {
    rig.PushAll();
    Pump(20);
  }
  engine->StopCapture();
  Pump(400);  // the stepped encoder and decoder are done with every frame by then
  sink.onPacket = nullptr;

  std::vector<Packet> sent;
  for (const auto& p : sink.Packets()) sent.push_back({p.type, p.bytes});
  std::vector<uint32_t> expected;
  for (const Decoded& d : DecodePackets(sent)) expected.push_back(d.counter);
  ASSERT_GE(expected.size(), 15u);
  ASSERT_TRUE(std::is_sorted(expected.begin(), expected.end()));
  // The last frame may wait in the mailbox for the display batch's turn, on a Qt timer.
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return !tile->counters.empty() && tile->counters.back() == expected.back(); }))
      << "the last frame sent is drawn; drawn " << testing::PrintToString(tile->counters);
  EXPECT_EQ(0, engine->UnbindRender(kReceiver));

  const std::vector<uint32_t>& drawn = tile->counters;
  EXPECT_EQ(0, tile->odd);
  EXPECT_EQ(0, tile->unreadable);
  EXPECT_EQ(std::adjacent_find(drawn.begin(), drawn.end(), std::greater_equal<>()), drawn.end())
      << "in order, none twice: " << testing::PrintToString(drawn);
  EXPECT_TRUE(std::includes(expected.begin(), expected.end(), drawn.begin(), drawn.end()))
      << "only frames sent: " << testing::PrintToString(drawn) << " of " << testing::PrintToString(expected);
}

}  // namespace
