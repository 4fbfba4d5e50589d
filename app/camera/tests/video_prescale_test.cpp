// Decoded frames of a user shown by one software view come converted and scaled to that view on
// the decode thread: the same pixels as the view's own conversion of the packed frame, a size
// change on the way still shows the new frame, and a second view of the user, or a receiver
// that kept nothing, brings the packed frames back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <thread>

#include "app/bridge/qv_meeting_manager.h"
#include "app/camera/colour/qv_yuyv_to_rgb32.h"
#include "app/camera/tests/video_view_fixture.h"
#include "app/camera/yw_video_render.h"

namespace {

using platform::Rect;

constexpr int kW = 320, kH = 240;  // the decoded size

// Smooth packed 4:2:2 (neighbours differ by a level at most), or its inverse: every pixel of
// one differs from the other's, and from black, by far more than a pixel's step.
QByteArray pattern(bool inverted) {
  QByteArray out(qsizetype(kW) * kH * 2, Qt::Uninitialized);
  auto* p = reinterpret_cast<uint8_t*>(out.data());
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x, p += 2) {
      const int luma = 40 + (x + y) * 150 / (kW + kH);
      p[0] = uint8_t(inverted ? 255 - luma : luma);
      const int chroma = x % 2 == 0 ? 128 + (x - kW / 2) * 60 / kW : 128 + (y - kH / 2) * 60 / kH;
      p[1] = uint8_t(inverted ? 256 - chroma : chroma);
    }
  return out;
}

// The view's own conversion of a packed frame at `to` pixels.
QImage converted(const QByteArray& yuyv, QSize to) {
  QImage image(to, QImage::Format_RGB32);
  EXPECT_EQ(QVYUYVToRGB32Scaled(reinterpret_cast<const uint8_t*>(yuyv.constData()), kW, kH,
                                reinterpret_cast<uint32_t*>(image.bits()), int(image.bytesPerLine() / 4), to.width(),
                                to.height()),
            0);
  return image;
}

int worstLevel(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 256;
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q))});
    }
  return worst;
}

// Hands the bridge's frames to the views of their user, as the tiles do.
class ToViews final : public VideoDelegate {
 public:
  std::multimap<int64_t, YWShowVideoView*> views;
  int delivered = 0;
  void OnUserIDRenderVideoFrame(QVMeetingManager*, int64_t userID, const YWVideoFramePtr& frame) override {
    ++delivered;
    for (auto [it, end] = views.equal_range(userID); it != end; ++it) it->second->setPixelBuffer(frame);
  }
  void OnUserIDRenderVideoFrameRGB(QVMeetingManager*, int64_t, const YWVideoFrameRGBPtr&) override {}
};

class VideoPrescale : public camera_test::VideoViewFixture {
 protected:
  void SetUp() override {
    VideoViewFixture::SetUp();
    QVMeetingManager::sharedInstance()->videoController = to_views;
  }
  void TearDown() override {
    QVMeetingManager::sharedInstance()->videoController = nullptr;
    window.reset();
  }
  YWShowVideoView* tile(const Rect& frame, int64_t user) {
    auto* view = add<YWShowVideoView>(frame);
    view->setTakesPrescaledFrames(true);
    to_views->views.emplace(user, view);
    return view;
  }
  // Decoded on a thread of its own, as the engine does; not delivered yet.
  void decode(int64_t user, const QByteArray& yuyv) {
    std::thread([&] { render->OnVideoData4Render(user, kW, kH, 6, 1.0f, yuyv.constData(), int(yuyv.size())); }).join();
    ++decoded;
  }
  // Delivered, and drawn by each of `views`.
  void deliver(std::initializer_list<YWShowVideoView*> views) {
    std::vector<int> draws;
    for (YWShowVideoView* v : views) draws.push_back(v->drawCount());
    ASSERT_TRUE(corvane_test::spinUntil(corvane_test::kSpinDeadline, [&] { return to_views->delivered >= decoded; },
                                        [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
    size_t i = 0;
    for (YWShowVideoView* v : views) drawsUntil(v, draws[i++] + 1);
  }
  void send(int64_t user, const QByteArray& yuyv, std::initializer_list<YWShowVideoView*> views) {
    decode(user, yuyv);
    deliver(views);
  }
  static QImage shown(YWShowVideoView* view) { return view->grabFramebuffer().convertToFormat(QImage::Format_RGB32); }

  std::shared_ptr<ToViews> to_views = std::make_shared<ToViews>();
  YWVideoRender* render = YWVideoRender::sharedInstance();
  int decoded = 0;
  const QByteArray a = pattern(false), b = pattern(true);
};

TEST_F(VideoPrescale, APrescaledFrameDrawsThePixelsOfThePackedOne) {
  constexpr int64_t user = 41;
  YWShowVideoView* view = tile(Rect(0, 0, 91, 68), user);
  EXPECT_EQ(render->prescaleSize(user), std::make_pair(0, 0));  // no size known before a draw
  send(user, a, {view});
  EXPECT_FALSE(view->videoData.isNull());
  EXPECT_EQ(render->prescaleSize(user), std::make_pair(91, 68));
  const QImage packed = shown(view);
  EXPECT_EQ(packed, converted(a, QSize(91, 68)));
  const quint64 drawn = YWShowVideoView::framesDrawn();
  send(user, a, {view});
  EXPECT_TRUE(view->videoData.isNull());
  EXPECT_EQ(view->prescaledSize(), QSize(91, 68));
  EXPECT_EQ(shown(view), packed);  // pixel for pixel
  send(user, b, {view});
  EXPECT_EQ(shown(view), converted(b, QSize(91, 68)));
  EXPECT_EQ(YWShowVideoView::framesDrawn(), drawn + 2);  // each new frame counted once
  view->setPixelBuffer(nullptr);
  EXPECT_EQ(render->prescaleSize(user), std::make_pair(0, 0));
}

// The view grows while a frame scaled for its old size is on its way: that frame is shown at the
// new size (not black, not the frame before), and the next comes at the new size.
TEST_F(VideoPrescale, AFrameScaledBeforeAResizeShowsAtTheNewSize) {
  constexpr int64_t user = 42;
  YWShowVideoView* view = tile(Rect(0, 0, 91, 68), user);
  send(user, a, {view});
  send(user, a, {view});
  ASSERT_EQ(view->prescaledSize(), QSize(91, 68));
  decode(user, b);
  view->setFrame(Rect(0, 0, 150, 110));
  deliver({view});
  EXPECT_EQ(view->prescaledSize(), QSize(91, 68));
  const QImage resized = shown(view);
  ASSERT_EQ(resized.size(), QSize(150, 110));
  // Picked twice, a pixel or two from the direct pick: a level or two on this pattern.
  EXPECT_LE(worstLevel(resized, converted(b, QSize(150, 110))), 6);
  EXPECT_EQ(render->prescaleSize(user), std::make_pair(150, 110));
  send(user, a, {view});
  EXPECT_EQ(view->prescaledSize(), QSize(150, 110));
  EXPECT_EQ(shown(view), converted(a, QSize(150, 110)));
}

// Two views of one user each draw their own size from the packed frame; one view again, its
// frames come prescaled; a receiver that kept none brings the packed frames back.
TEST_F(VideoPrescale, ASecondViewOrAReceiverKeepingNothingGetsPackedFrames) {
  constexpr int64_t user = 43;
  YWShowVideoView* first = tile(Rect(0, 0, 91, 68), user);
  YWShowVideoView* second = tile(Rect(100, 0, 60, 45), user);
  send(user, a, {first, second});
  EXPECT_EQ(render->prescaleSize(user), std::make_pair(0, 0));
  send(user, b, {first, second});
  EXPECT_FALSE(first->videoData.isNull());
  EXPECT_FALSE(second->videoData.isNull());
  EXPECT_EQ(shown(first), converted(b, QSize(91, 68)));
  EXPECT_EQ(shown(second), converted(b, QSize(60, 45)));
  to_views->views.erase(user);
  to_views->views.emplace(user, first);
  delete second;
  EXPECT_EQ(render->prescaleSize(user), std::make_pair(91, 68));
  send(user, a, {first});
  EXPECT_EQ(first->prescaledSize(), QSize(91, 68));
  // The user's frames now go elsewhere (a receiver wanting the packed bytes): the prescaled
  // picture nobody kept ends the prescaling.
  to_views->views.clear();
  decode(user, b);
  ASSERT_TRUE(corvane_test::spinUntil(corvane_test::kSpinDeadline, [&] { return to_views->delivered >= decoded; },
                                      [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }));
  EXPECT_EQ(render->prescaleSize(user), std::make_pair(0, 0));
  to_views->views.emplace(user, first);
  send(user, b, {first});
  EXPECT_FALSE(first->videoData.isNull());
  EXPECT_EQ(shown(first), converted(b, QSize(91, 68)));
  EXPECT_EQ(render->prescaleSize(user), std::make_pair(91, 68));  // published again
}

}  // namespace
