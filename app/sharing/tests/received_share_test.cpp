/*
 * Feeds picture bytes to the receiving end of a desktop share and checks what comes out.
 * ReceivedShare registers a recording delegate as the shared manager's asController, pushes bytes
 * into YWASStreamRender and looks at the results once the render queue and the event loop have
 * run. ShareView drives the view that draws the pictures: resetUserID must name a sharer before it
 * draws, and the kind of the latest picture decides which child view exists. The last test binds a
 * fake engine behind the view and counts the calls that reach it.
 */
#include <QtCore/QStringList>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/sharing/qv_multi_media_as_stream.h"
#include "app/sharing/yw_as_colour_converter.h"
#include "app/sharing/yw_as_stream_render.h"
#include "tests/support/engine/fake_routine.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/log_lines.h"

namespace {

using platform::Rect;

// Keeps a separate list for each delegate entry, so a test can tell which way a frame came. There
// is no lock: the tests read the lists after running the events that deliver the frames.
class Received : public ASDelegate {
 public:
  void OnRenderASStreamFrame(QVMeetingManager*, const YWASStreamFramePtr& f) override { images.push_back(f); }
  void OnRenderASStreamFrameYUV(QVMeetingManager*, const YWASStreamFramePtr& f) override { frames.push_back(f); }
  void OnRenderASStreamFrameRGB(QVMeetingManager*, const YWASStreamFramePtr& f) override { rgb.push_back(f); }
  std::vector<YWASStreamFramePtr> images, frames, rgb;
};

class ReceivedShare : public ::testing::Test {
 protected:
  ReceivedShare() { QVMeetingManager::sharedInstance()->asController = received; }
  // The manager is shared and outlives the test, so pending deliveries are run while the delegate
  // is still registered, and the next test finds no controller left behind.
  ~ReceivedShare() override {
    settle();
    QVMeetingManager::sharedInstance()->asController.reset();
  }
  // The render queue's conversions done and their deliveries made.
  void settle() {
    // The empty job returns once the conversions queued ahead of it are done. Draining the events
    // first would miss a delivery that a running conversion has yet to post.
    render.renderQueue()->sync([] {});
    peltrix_test::drainEvents();
  }
  std::shared_ptr<Received> received = std::make_shared<Received>();
  // Declared after the delegate, so it is destroyed before it.
  YWASStreamRender render;
};

// Packed 4:2:2 of one grey level.
QByteArray grey(int w, int h, uchar y) {
  // Every byte starts at 128, the neutral chroma, and the even bytes then take the luma: grey(2,
  // 1, 235) is 235 128 235 128.
  QByteArray bytes(w * h * 2, char(128));
  for (int i = 0; i < w * h; ++i) bytes[i * 2] = char(y);
  return bytes;
}

// One render takes all eight cases in turn, so its single warning has to cover all five dropped
// frames.
TEST_F(ReceivedShare, FramesBecomeOpaqueImagesAndBadSizesAreDroppedWithOneWarning) {
  peltrix_test::LogLines log;
  struct Case {
    const char* name;
    int width, height;
    int64_t length;  // of a grey frame of that size; -1: none given at all
    bool delivered;
  };
  // An 8 x 4 frame needs 8 * 4 * 2 = 64 bytes. The odd width and the one past 8192 come with their
  // full 40 and 32776 bytes, so length is no reason to drop them. 65536 * 65536 is 2^32, which is
  // 0 in 32 bits, so a size worked out that way would let 16 bytes pass.
  const Case cases[] = {
      {"whole", 8, 4, 64, true},          {"short, zero padded", 8, 4, 32, true}, {"longer", 8, 4, 80, true},
      {"width 0", 0, 4, 64, false},       {"height -1", 8, -1, 64, false},       {"odd width", 5, 4, 40, false},
      {"past 8192", 8194, 2, 32776, false}, {"2^16 sides", 65536, 65536, 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    received->images.clear();
    // The remainder keeps the buffer small for the huge case (65536 % 9000 = 2536). The resize
    // then sets the exact length, cutting or padding with 128.
    QByteArray bytes = grey(std::max(c.width, 1) % 9000, 4, 235);
    bytes.resize(static_cast<qsizetype>(c.length), char(128));
    render.OnAsStreamData(bytes.constData(), static_cast<uint32_t>(bytes.size()), c.width, c.height);
    settle();
    ASSERT_EQ(received->images.size(), c.delivered ? 1u : 0u);
    if (!c.delivered) continue;
    const QImage image = received->images[0]->image->CGImageForProposedRect(nullptr);
    EXPECT_EQ(image.size(), QSize(8, 4));
    EXPECT_EQ(qAlpha(image.pixel(7, 3)), 255);
    EXPECT_GT(qGray(image.pixel(0, 0)), 240);  // white
    // At 16 bytes a row, 32 bytes fill rows 0 and 1. Row 3 is converted from zero luma and zero
    // chroma, which is a dark green and not white.
    if (c.length < 64) EXPECT_LT(qGray(image.pixel(0, 3)), 200) << "the missing rows come from zero bytes";
  }
  int warnings = 0;
  for (const QString& line : log.lines()) warnings += line.startsWith("WARN desktop share frame dropped");
  EXPECT_EQ(warnings, 1);  // one per sharer
}

// Known colours sent as the sender's converter makes them (BT.601, limited range, rounded)
// come back within one level in the delivered image; swscale's table-driven converter gave
// white as 251..254 and grey 64 as 60..63.
TEST_F(ReceivedShare, KnownColoursSurviveTheRoundTripWithinOneLevel) {
  struct Colour {
    int r, g, b;
  } colours[] = {{0, 0, 0},       {255, 255, 255}, {255, 0, 0},     {0, 255, 0},  {0, 0, 255},
                 {128, 128, 128}, {64, 64, 64},    {200, 200, 200}, {30, 100, 200}};
  const int w = 4, h = 2;
  for (const Colour& c : colours) {
    SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
    auto level = [](double v) { return static_cast<char>(std::lround(v)); };
    // White sums to 65.481 + 128.553 + 24.966 = 219, so y is 235, and its chroma terms cancel to
    // leave 128. Red gives y 81, u 90 and v 240. Levels above 127 turn negative as char but keep
    // the byte that is sent.
    const char y = level(16 + (65.481 * c.r + 128.553 * c.g + 24.966 * c.b) / 255);
    const char u = level(128 + (-37.797 * c.r - 74.203 * c.g + 112.0 * c.b) / 255);
    const char v = level(128 + (112.0 * c.r - 93.786 * c.g - 18.214 * c.b) / 255);
    QByteArray yuyv;
    // Two pixels share one u and one v, so the 8 pixels take 4 groups of 4 bytes.
    for (int i = 0; i < w * h / 2; ++i) yuyv.append(y).append(u).append(y).append(v);
    received->images.clear();
    render.OnAsStreamData(yuyv.constData(), static_cast<uint32_t>(yuyv.size()), w, h);
    settle();
    ASSERT_EQ(received->images.size(), 1u);
    const QImage image = received->images[0]->image->CGImageForProposedRect(nullptr);
    for (int x = 0; x < w; ++x) {
      const QRgb p = image.pixel(x, h - 1);
      EXPECT_LE(std::abs(qRed(p) - c.r), 1) << "red at " << x;
      EXPECT_LE(std::abs(qGreen(p) - c.g), 1) << "green at " << x;
      EXPECT_LE(std::abs(qBlue(p) - c.b), 1) << "blue at " << x;
    }
  }
}

// Each pixel keeps its own luma and its pair's chroma; only the picture's own bytes are written.
TEST(ReceivedShareColour, PairsShareChromaAndRowsKeepTheirStride) {
  // Luma 16 235, then 235 16, with neutral chroma: a black and a white pixel, and below them a
  // white and a black one.
  const uchar pair[8] = {16, 128, 235, 128, 235, 128, 16, 128};
  uchar rgbx[2 * 8 + 4];
  // The marker shows stray writes: at a stride of 10 each row has 8 picture bytes, and the 2 after
  // them must still read 07.
  memset(rgbx, 7, sizeof(rgbx));
  ASSERT_TRUE(YWASColourConverter::yuyvToRGBX(pair, 2, 2, rgbx, 10));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(rgbx), 20).toHex(' '),
            QByteArray::fromHex("000000ff ffffffff 0707 ffffffff 000000ff 0707").toHex(' '));
  for (int width : {0, 3, -2}) EXPECT_FALSE(YWASColourConverter::yuyvToRGBX(pair, width, 1, rgbx, 8)) << width;
  EXPECT_FALSE(YWASColourConverter::yuyvToRGBX(pair, 2, 1, rgbx, 7)) << "a row wider than the stride";
  EXPECT_FALSE(YWASColourConverter::yuyvToRGBX(nullptr, 2, 1, rgbx, 8));
}

// No events run between the two calls, which is what a stalled main thread looks like to the
// render. The one image delivered must be the later, white frame; the first was black.
TEST_F(ReceivedShare, AStalledMainThreadHoldsOneFrameNotAQueue) {
  const QByteArray first = grey(8, 4, 16), second = grey(8, 4, 235);
  render.OnAsStreamData(first.constData(), 64, 8, 4);
  render.OnAsStreamData(second.constData(), 64, 8, 4);
  settle();
  ASSERT_EQ(received->images.size(), 1u);
  EXPECT_GT(qGray(received->images[0]->image->CGImageForProposedRect(nullptr).pixel(0, 0)), 240);
}

TEST_F(ReceivedShare, TheRgbEntriesWidenRowsAndFillOnlyTheRowsGiven) {
  const char pixels[] = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f";  // 5 pixels
  // Five pixels of 3 bytes become a row of 8 pixels of 4 bytes. The length of 15 leaves out the
  // literal's closing zero.
  const QByteArray wide = YWASStreamRender::copyFrameRGB32Algin(pixels, 15, 5, 1);
  ASSERT_EQ(wide.size(), 8 * 4);
  EXPECT_EQ(wide.mid(28, 4), QByteArray("\x0d\x0e\x0f\xff", 4));  // the fifth pixel repeated
  EXPECT_EQ(YWASStreamRender::copyFrameRGB32Algin(QByteArray(8 * 3, 'a').constData(), 24, 8, 1).size(), 32);
  EXPECT_TRUE(YWASStreamRender::copyFrameRGB32Algin(nullptr, 15, 5, 1).isNull());
  EXPECT_TRUE(YWASStreamRender::copyFrameRGB32Algin(pixels, 15, 5, 0).isNull());
  EXPECT_TRUE(YWASStreamRender::copyFrameRGB32Algin(pixels, 14, 5, 1).isNull()) << "short input is refused";
  // One byte short of the 4 * 2 * 3 = 24 that the picture needs.
  EXPECT_TRUE(YWASStreamRender::copyFrameRGB32Algin(QByteArray(23, 'a').constData(), 23, 4, 2).isNull());
  // Sides whose product of three overflows 64 bits (and would wrap to a length that passes).
  for (const auto& [w, h] : {std::pair{0x74530008, 0x65707974}, std::pair{INT_MAX, INT_MAX}}) {
    // INT_MAX squared times 3 is about 1.4e19, above the 9.2e18 that a signed 64-bit number can
    // hold.
    EXPECT_TRUE(YWASStreamRender::copyFrameRGB32Algin(pixels, 15, w, h).isNull()) << w << " x " << h;
  }

  const QByteArray rows(4 * 3 * 2, char(200));  // two rows of a 4 x 3 picture
  render.OnAsStreamDataIMG(rows.constData(), static_cast<uint32_t>(rows.size()), 4, 3);
  // The array is a temporary that ends with this statement, so the render has to be finished with
  // its bytes, or have its own copy, when the call returns.
  render.OnAsStreamDataRGB(QByteArray(5 * 2 * 3, char(9)).constData(), 30, 5, 2);
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return received->images.size() == 1 && received->rgb.size() == 1; }));
  const QImage image = received->images[0]->image->CGImageForProposedRect(nullptr);
  EXPECT_EQ(qAlpha(image.pixel(3, 1)), 255);
  // The 24 bytes given cover rows 0 and 1 of the three, so row 2 stays fully transparent.
  EXPECT_EQ(qAlpha(image.pixel(0, 2)), 0);
  EXPECT_EQ(received->rgb[0]->frameRGB->width, 8.0f);
}

// The 640 x 480 view is the place that the expected rectangles below are worked out from.
class ShareView : public ::testing::Test {
 protected:
  ShareView() {
    view.reset(platform::make<QVMultiMediaASStream>(Rect(0, 0, 640, 480)));
    view->resize(640, 480);
  }
  static YWVideoFramePtr frame(int w, int h) {
    auto f = std::make_shared<YWVideoFrame>();
    f->width = float(w);
    f->height = float(h);
    f->yuvData = grey(w, h, 128);
    return f;
  }
  std::unique_ptr<QVMultiMediaASStream> view;
};

TEST_F(ShareView, FramesAreFittedToTheirAspect) {
  struct Fit {
    int w, h;
    Rect rect;
  };
  view->resetUserID(5);
  // 1280 x 720 is halved to 640 x 360 and centred, (480 - 360) / 2 = 60 down. 320 x 240 is doubled
  // and fills the view. 480 x 480 keeps its size, (640 - 480) / 2 = 80 in from the left.
  for (const Fit& c : {Fit{1280, 720, {0, 60, 640, 360}}, Fit{320, 240, {0, 0, 640, 480}}, Fit{480, 480, {80, 0, 480, 480}}}) {
    view->renderVideoFrame(frame(c.w, c.h));
    ASSERT_NE(view->asOpenGLView(), nullptr);
    EXPECT_EQ(view->asOpenGLView()->frame(), c.rect) << c.w << " x " << c.h;
  }
}

// A picture larger than its place reaches the image view averaged down to that place: columns
// of black and white become grey, where the view's bilinear drawing would pick one or the other.
TEST_F(ShareView, ALargerPictureIsAveragedDownToItsPlace) {
  QImage stripes(1280, 720, QImage::Format_RGBX8888);
  for (int x = 0; x < 1280; ++x)
    for (int y = 0; y < 720; ++y) stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  view->resetUserID(5);
  const platform::ImageRef large = platform::Image::imageWithCGImage(stripes, QSizeF(1280, 720));
  view->renderAsVideoByImage(large);
  ASSERT_NE(view->movieASImageView(), nullptr);
  // Brought down off the main thread, then shown.
  view->reduceQueue()->sync([] {});
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return view->movieASImageView()->image() != nullptr; }));
  const platform::ImageRef shown = view->movieASImageView()->image();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->size(), QSizeF(640, 360)) << "drawn one to one, not sampled again";
  const QImage pixels = shown->CGImageForProposedRect(nullptr);
  ASSERT_EQ(pixels.size(), QSize(640, 360));
  // Each shown column covers one black and one white source column, (0 + 255) / 2 = 127.5. A
  // sampled picture would give 0 or 255 here.
  for (int x : {0, 1, 320, 639}) EXPECT_NEAR(qGray(pixels.pixel(x, 180)), 128, 2) << "column " << x;

  // A reduction still under way when the sharer changes is not shown for the next one.
  view->renderAsVideoByImage(large);
  // The sharer changes before any event has run, so the second reduction can only arrive after the
  // change.
  view->resetUserID(6);
  view->reduceQueue()->sync([] {});
  peltrix_test::drainEvents();
  EXPECT_EQ(view->movieASImageView()->image(), shown) << "the earlier sharer's late picture was shown";
}

TEST_F(ShareView, TheLatestKindOfPictureDecidesTheDrawingView) {
  QImage pixels(16, 9, QImage::Format_RGB32);
  pixels.fill(Qt::red);
  const platform::ImageRef image = platform::Image::imageWithCGImage(pixels, QSizeF(16, 9));
  // Nobody shown: kept, not drawn.
  view->renderAsVideoByImage(image);
  view->renderVideoFrame(frame(16, 8));
  EXPECT_EQ(view->movieASImageView(), nullptr);
  EXPECT_EQ(view->asOpenGLView(), nullptr);
  EXPECT_EQ(view->lastImage, image);

  view->resetUserID(5);
  // A new sharer drops the kept picture, so the earlier one's cannot stand in for it.
  EXPECT_EQ(view->lastImage, nullptr);
  view->renderVideoFrame(frame(16, 8));
  ASSERT_NE(view->asOpenGLView(), nullptr);
  view->renderAsVideoByImage(image);
  EXPECT_EQ(view->asOpenGLView(), nullptr);
  ASSERT_NE(view->movieASImageView(), nullptr);
  // 16 x 9 is smaller than its place, so the image is handed on as it is, at once and without a
  // reduction to wait for.
  EXPECT_EQ(view->movieASImageView()->image(), image);
  view->renderVideoFrame(frame(16, 8));
  EXPECT_EQ(view->movieASImageView(), nullptr);
  ASSERT_NE(view->asOpenGLView(), nullptr);
  // Made hidden until its first picture, which it holds as soon as the frame is handed over.
  EXPECT_FALSE(view->asOpenGLView()->isHidden()) << "hidden although it holds the frame";
  // Hidden: stored, not drawn.
  view->setHidden(true);
  view->renderAsVideoByImage(image);
  EXPECT_EQ(view->movieASImageView(), nullptr);
  EXPECT_EQ(view->lastImage, image);
}

// Where the picture shows on the screen (the test state file's "shareView"): its fitted place,
// and nothing while nobody shares or the page is hidden.
TEST_F(ShareView, ThePictureScreenRectangleIsItsFittedPlace) {
  view->move(100, 50);
  view->show();
  QImage pixels(16, 9, QImage::Format_RGB32);
  pixels.fill(Qt::red);
  const platform::ImageRef image = platform::Image::imageWithCGImage(pixels, QSizeF(16, 9));
  view->renderAsVideoByImage(image);
  EXPECT_TRUE(view->shownPictureScreenRect().isEmpty()) << "nobody shares";
  view->resetUserID(5);
  EXPECT_TRUE(view->shownPictureScreenRect().isEmpty()) << "no picture yet";
  // Sent again because naming the sharer dropped the first one. 16 x 9 is enlarged 40 times to 640
  // x 360, which leaves 60 above it.
  view->renderAsVideoByImage(image);
  EXPECT_EQ(view->shownPictureScreenRect(), QRect(view->mapToGlobal(QPoint(0, 60)), QSize(640, 360)));
  view->setHidden(true);
  EXPECT_TRUE(view->shownPictureScreenRect().isEmpty()) << "hidden";
  // Shown again first, so that the empty rectangle below comes from the missing sharer and not
  // from the hiding.
  view->setHidden(false);
  view->resetUserID(0);
  EXPECT_TRUE(view->shownPictureScreenRect().isEmpty()) << "the share ended";
}

TEST_F(ShareView, TheDrawViewResetsOnANewSizeAndStaysClearedForGood) {
  view->resetUserID(5);
  view->renderVideoFrame(frame(16, 8));
  YWASDrawView* draw = view->asOpenGLView();
  ASSERT_NE(draw, nullptr);
  EXPECT_TRUE(draw->needReset);
  // Lowered by hand to see what raises it again: a frame of the same size must not, even a short
  // one, while the change from 16 to 32 wide must.
  draw->needReset = false;
  auto shortFrame = frame(16, 8);
  shortFrame->yuvData.truncate(10);
  draw->setPixelBuffer(shortFrame);
  EXPECT_FALSE(draw->needReset);
  EXPECT_EQ(draw->theBuffer.mid(10), QByteArray(16 * 8 * 2 - 10, '\0')) << "zero-filled";
  draw->setPixelBuffer(frame(32, 8));
  EXPECT_TRUE(draw->needReset);
  // Clearing is final: the frame set after it is refused, although a frame of that size was taken
  // just before.
  draw->cleanPixelBuffer();
  draw->setPixelBuffer(frame(32, 8));
  EXPECT_TRUE(draw->videoData.isNull());
  EXPECT_TRUE(draw->freeBufferBit);
}

TEST_F(ShareView, DisplayCallsWaitForTheJoinAndASharer) {
  fake_engine::FakeEngine& engine = fake_engine::FakeEngine::shared();
  engine.bind();
  auto manager = std::make_unique<QVMeetingManager>();
  manager->connectBroadcastWithLaunchCode(QStringLiteral("code"));
  // Connecting may make calls of its own; they are forgotten here so that the counts below belong
  // to the view.
  engine.routine()->clearCalls();
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  center->setBroadcastManager(manager.get());
  center->setMyUserID(0);
  view->resetUserID(5);
  view->displayVideo();
  EXPECT_TRUE(engine.routine()->callsTo(136).empty()) << "not joined";
  center->setMyUserID(9);
  view->displayVideo();
  EXPECT_TRUE(view->isDisplaying);
  view->resetUserID(5);  // the same: nothing
  view->resetUserID(0);  // undisplays 5
  view->displayVideo();  // nobody: nothing
  // Of the three displayVideo calls one gets through: the first had no user ID of our own, the
  // last no sharer.
  EXPECT_EQ(engine.routine()->callsTo(136).size(), 1u);
  EXPECT_EQ(engine.routine()->callsTo(137).size(), 1u);
  // The center is given a bare pointer, so it must let go of the manager before the manager is
  // destroyed.
  center->setBroadcastManager(nullptr);
  center->setMyUserID(0);
  manager.reset();
  engine.unbind();
}

}  // namespace
