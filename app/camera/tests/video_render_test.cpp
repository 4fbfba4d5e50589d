// Remote frames: copied on the decode thread, delivered on the main thread through the bridge,
// emptied afterwards; one waiting frame per user; bad frames dropped with one line per user.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <atomic>
#include <cstring>
#include <map>
#include <thread>

#include "app/bridge/qv_meeting_manager.h"
#include "app/camera/yw_video_render.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "tests/support/qt/log_lines.h"
#include "tests/support/spin_until.h"

namespace {

struct Delivered {
  int64_t userID;
  YWVideoFramePtr frame;     // kept as it is
  YWVideoFramePtr copy;      // made during the call
  QByteArray bytes;
  bool onMain;
};

class Recorder final : public VideoDelegate {
 public:
  std::vector<Delivered> frames;
  std::vector<std::pair<int64_t, YWVideoFrameRGBPtr>> rgb;
  void OnUserIDRenderVideoFrame(QVMeetingManager*, int64_t userID, const YWVideoFramePtr& frame) override {
    frames.push_back({userID, frame, frame->copy(), frame->yuvData,
                      QThread::currentThread() == QCoreApplication::instance()->thread()});
  }
  void OnUserIDRenderVideoFrameRGB(QVMeetingManager*, int64_t userID, const YWVideoFrameRGBPtr& frame) override {
    rgb.emplace_back(userID, frame->copy());
  }
};

class VideoRender : public ::testing::Test {
 protected:
  void SetUp() override { QVMeetingManager::sharedInstance()->videoController = recorder; }
  void TearDown() override { QVMeetingManager::sharedInstance()->videoController = nullptr; }
  // On a decode thread of its own, as the engine calls.
  void decode(const std::function<void()>& work) {
    std::thread thread(work);
    thread.join();
  }
  void drainUntil(size_t count) {
    ASSERT_TRUE(corvane_test::spinUntil(corvane_test::kSpinDeadline, [&] { return recorder->frames.size() >= count; },
                                        [] { QCoreApplication::processEvents(); }));
  }
  static QByteArray pattern(int bytes, char seed) {
    QByteArray out(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i) out[i] = char(seed + i);
    return out;
  }
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  YWVideoRender* render = YWVideoRender::sharedInstance();
};

TEST_F(VideoRender, ADecodedFrameReachesTheMainThreadAndIsEmptiedAfterwards) {
  const QByteArray bytes = pattern(4 * 2 * 2, 'a');
  decode([&] { render->OnVideoData4Render(7, 4, 2, 6, 1.5f, bytes.constData(), int(bytes.size())); });
  EXPECT_TRUE(recorder->frames.empty());  // not on the decode thread
  drainUntil(1);
  const Delivered& d = recorder->frames[0];
  EXPECT_EQ(d.userID, 7);
  EXPECT_TRUE(d.onMain);
  EXPECT_EQ(d.frame->width, 4.0f);
  EXPECT_EQ(d.frame->height, 2.0f);
  EXPECT_EQ(d.bytes, bytes);
  EXPECT_TRUE(d.frame->yuvData.isNull());  // emptied once the receivers returned
  EXPECT_EQ(d.copy->yuvData, bytes);       // the copy keeps its bytes
}

TEST_F(VideoRender, OnTheMainThreadTheFrameArrivesBeforeTheCallReturns) {
  const QByteArray bytes = pattern(2 * 2 * 2, 'x');
  render->OnVideoData4Render(9, 2, 2, 6, 1.0f, bytes.constData(), int(bytes.size()));
  ASSERT_EQ(recorder->frames.size(), 1u);
  EXPECT_EQ(recorder->frames[0].bytes, bytes);
}

TEST_F(VideoRender, ANewerFrameReplacesOneNotYetDelivered) {
  decode([&] {
    for (char seed : {'a', 'b', 'c'}) {
      const QByteArray bytes = pattern(8, seed);
      render->OnVideoData4Render(7, 2, 2, 6, 1.0f, bytes.constData(), 8);
    }
    const QByteArray other = pattern(8, 'z');
    render->OnVideoData4Render(8, 2, 2, 6, 1.0f, other.constData(), 8);
  });
  drainUntil(2);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  ASSERT_EQ(recorder->frames.size(), 2u);
  EXPECT_EQ(recorder->frames[0].userID, 7);
  EXPECT_EQ(recorder->frames[0].bytes, pattern(8, 'c'));
  EXPECT_EQ(recorder->frames[1].userID, 8);
}

// Buffers are reused; one a receiver still shares must never be written again. Four users' frames
// come from a decode thread while the main thread delivers them; the receiver keeps the bytes of
// every third frame it gets, and each kept frame must still hold its own picture at the end.
class Keeper final : public VideoDelegate {
 public:
  struct Kept {
    int index;
    QByteArray bytes;
  };
  std::vector<Kept> kept;
  std::map<int64_t, int> last;  // the newest index per user
  const char* address = nullptr;  // the newest frame's bytes
  bool keeps = true;
  int seen = 0;
  std::atomic<int> deliveries{0};
  void OnUserIDRenderVideoFrame(QVMeetingManager*, int64_t userID, const YWVideoFramePtr& frame) override {
    int index = 0;
    std::memcpy(&index, frame->yuvData.constData(), sizeof index);
    last[userID] = index;
    address = frame->yuvData.constData();
    if (keeps && seen++ % 3 == 0) kept.push_back({index, frame->yuvData});
    ++deliveries;
  }
};

TEST_F(VideoRender, BytesAReceiverKeepsStayTheirOwnWhileLaterFramesReuseTheOnesLetGo) {
  constexpr int kWidth = 16, kHeight = 8, kBytes = kWidth * kHeight * 2, kFrames = 600, kUsers = 4;
  auto keeper = std::make_shared<Keeper>();
  QVMeetingManager::sharedInstance()->videoController = keeper;
  auto picture = [](int index) {
    QByteArray out(kBytes, Qt::Uninitialized);
    for (int i = 0; i < kBytes; ++i) out[i] = char(index * 7 + i);
    std::memcpy(out.data(), &index, sizeof index);
    return out;
  };
  std::atomic<bool> sent{false};
  std::thread decoder([&] {
    int before = 0;
    for (int i = 0; i < kFrames; ++i) {
      if (i % kUsers == 0) before = keeper->deliveries;
      const QByteArray bytes = picture(i);
      render->OnVideoData4Render(40 + i % kUsers, kWidth, kHeight, 6, 1.0f, bytes.constData(), kBytes);
      // At least one delivery a round, so that many frames are handed out while later ones come.
      if (i % kUsers == kUsers - 1)
        corvane_test::spinUntil(corvane_test::kSpinDeadline, [&] { return keeper->deliveries > before; });
    }
    sent = true;
  });
  // Each user's last frame is never replaced, so it arrives.
  const bool all = corvane_test::spinUntil(
      corvane_test::kSpinDeadline,
      [&] {
        if (!sent) return false;
        for (int u = 0; u < kUsers; ++u)
          if (keeper->last[40 + u] != kFrames - kUsers + u) return false;
        return true;
      },
      [] { QCoreApplication::processEvents(); });
  decoder.join();
  ASSERT_TRUE(all);
  ASSERT_GE(keeper->kept.size(), size_t(kFrames / kUsers / 3));
  for (const Keeper::Kept& k : keeper->kept) EXPECT_EQ(k.bytes, picture(k.index)) << "frame " << k.index;
  EXPECT_LE(render->spareCount(), YWVideoRender::kMaxSpares);
  // A frame let go is written again for the next picture, not freed: a buffer of its size made
  // meanwhile (which would take freed memory) does not get it.
  keeper->keeps = false;
  const QByteArray first = picture(kFrames), second = picture(kFrames + 1);
  render->OnVideoData4Render(40, kWidth, kHeight, 6, 1.0f, first.constData(), kBytes);
  const char* used = keeper->address;
  QByteArray meanwhile(kBytes, '\0');
  render->OnVideoData4Render(40, kWidth, kHeight, 6, 1.0f, second.constData(), kBytes);
  EXPECT_EQ(keeper->address, used);
  EXPECT_EQ(keeper->last[40], kFrames + 1);
}

// While a window's batch has a turn due, decoded frames wait for it: nothing reaches the main
// thread (a barrier queued after them runs with nothing delivered), the turn delivers them all
// in the order their users first sent, and once it is over a frame wakes the main thread again.
// A turn that goes away without turning hands its frames to the main thread.
TEST_F(VideoRender, FramesWaitForADueTurnWhichDeliversThemAll) {
  const auto send = [&](int64_t user, char seed) {
    const QByteArray bytes = pattern(8, seed);
    render->OnVideoData4Render(user, 2, 2, 6, 1.0f, bytes.constData(), 8);
  };
  const auto barrier = [&] {
    bool ran = false;
    decode([&] { QVDispatchThreadHelp::callInMainThread([&ran] { ran = true; }); });
    ASSERT_TRUE(corvane_test::spinUntil(corvane_test::kSpinDeadline, [&] { return ran; },
                                        [] { QCoreApplication::processEvents(); }));
  };
  render->turnArmed();
  decode([&] {
    send(8, 'a');
    send(7, 'b');
    send(8, 'c');
  });
  send(9, 'd');  // on the main thread too
  barrier();
  EXPECT_TRUE(recorder->frames.empty());
  render->deliverAtTurn();
  ASSERT_EQ(recorder->frames.size(), 3u);
  EXPECT_EQ(recorder->frames[0].userID, 8);
  EXPECT_EQ(recorder->frames[0].bytes, pattern(8, 'c'));
  EXPECT_EQ(recorder->frames[1].userID, 7);
  EXPECT_EQ(recorder->frames[2].userID, 9);
  EXPECT_TRUE(recorder->frames[2].onMain);
  decode([&] { send(7, 'e'); });
  drainUntil(4);
  EXPECT_EQ(recorder->frames[3].bytes, pattern(8, 'e'));

  render->turnArmed();
  decode([&] { send(7, 'f'); });
  barrier();
  EXPECT_EQ(recorder->frames.size(), 4u);
  render->turnDisarmed();
  EXPECT_EQ(recorder->frames.size(), 4u);  // not inside the call: a window is going away
  drainUntil(5);
  EXPECT_EQ(recorder->frames[4].bytes, pattern(8, 'f'));
}

TEST_F(VideoRender, FramesThatNoViewCanDrawAreDroppedWithOneLinePerUser) {
  static const char bytes[64] = {};
  struct Bad {
    int64_t user;
    int width, height;
    uint32_t format;
    const char* data;
    int len;
  };
  const Bad cases[] = {
      {21, 4, 2, 2001, bytes, 64},  // the hardware-decode mode's H.264
      {21, 4, 2, 2002, bytes, 64},  {22, 0, 2, 6, bytes, 64},     {23, 5000, 2, 6, bytes, 64},
      {24, 4, 2, 6, bytes, 15},     {25, 4, 2, 6, bytes, 0},      {26, 4, 2, 6, nullptr, 16},
  };
  peltrix_test::LogLines log;
  for (const Bad& b : cases) render->OnVideoData4Render(b.user, b.width, b.height, b.format, 1.0f, b.data, b.len);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(recorder->frames.empty());
  EXPECT_EQ(log.lines().size(), 6);  // user 21 once
  EXPECT_EQ(log.lines().front(), QStringLiteral("video frames of user 21 dropped: format 2001, 4 x 2, 64 bytes"));
}

TEST_F(VideoRender, RGBFramesAreWidenedToFourPixelRows) {
  // 6 x 2 planar 4:2:0 grey, with a white last column.
  QByteArray i420(6 * 2 + 2 * 3 * 1, char(128));
  for (int r = 0; r < 2; ++r) {
    for (int x = 0; x < 6; ++x) i420[r * 6 + x] = char(x == 5 ? 235 : 16);
  }
  decode([&] { render->OnVideoData4RenderRGB(3, 6, 2, i420.constData(), int(i420.size())); });
  ASSERT_TRUE(corvane_test::spinUntil(corvane_test::kSpinDeadline, [&] { return !recorder->rgb.empty(); },
                                      [] { QCoreApplication::processEvents(); }));
  const YWVideoFrameRGBPtr& frame = recorder->rgb[0].second;
  EXPECT_EQ(frame->width, 8.0f);
  EXPECT_EQ(frame->height, 2.0f);
  ASSERT_EQ(frame->data.size(), 64);
  for (int r = 0; r < 2; ++r)
    for (int x = 5; x < 8; ++x) EXPECT_EQ(frame->data.mid(r * 32 + x * 4, 3), QByteArray(3, char(255))) << r << x;
  EXPECT_EQ(frame->data.mid(0, 3), QByteArray(3, '\0'));
}

TEST_F(VideoRender, LineSizeCopiesPackTheShorterRun) {
  const uchar rows[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ(YWVideoRender::copyFrameData(rows, 8, 6, 2), QByteArray("\1\2\3\4\5\6\11\12\13\14\15\16"));
  EXPECT_EQ(YWVideoRender::copyFrameData(rows, 4, 6, 2), QByteArray("\1\2\3\4\5\6\7\10"));
  EXPECT_TRUE(YWVideoRender::copyFrameDataAlgin(QByteArray(), 2, 2).isNull());
  EXPECT_TRUE(YWVideoRender::copyFrameDataAlgin(QByteArray(16, 'a'), 0, 2).isNull());
  const QByteArray exact(16 * 2, 'q');
  EXPECT_EQ(YWVideoRender::copyFrameDataAlgin(exact, 4, 2), exact);
}

}  // namespace
