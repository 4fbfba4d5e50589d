// The media page over the fake engine: where a frame's picture is placed for each size, what a
// user switch keeps, frames that are dropped before they move anything, the engine calls of
// display and undisplay, the media log's thumbnail, and the look of a marked frame.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cmath>
#include <limits>

#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/multimedia/qv_media_frame_log.h"
#include "app/multimedia/qv_multimedia_lod_share.h"
#include "app/multimedia/tests/marked_frame.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/golden.h"
#include "tests/support/qt/log_lines.h"

namespace {

using platform::Rect;
using platform::Size;

using media_test::frame;
using media_test::marked;

// Each test gets a page of 640 x 480 in a meeting joined as user 1. The recorded engine calls are
// emptied last in SetUp, so a test sees only what it causes itself, and the page is destroyed
// before the meeting it was built in is torn down.
class LodShare : public meeting_test::MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    joinAs(1);
    page.reset(platform::make<QVMultimediaLodShare>(Rect(0, 0, 640, 480)));
    fake().clearCalls();
  }
  void TearDown() override {
    page.reset();
    MeetingTest::TearDown();
  }
  // The list holds what was recorded since the last clearCalls(), in order, so a later check in
  // the same test repeats the earlier calls.
  std::vector<std::string> display() { return commands({"VideoDisplayVideo", "VideoUndisplayVideo"}); }
  // The negative rectangle stands for "no drawing view yet" and cannot equal a fitted place.
  Rect placed() const { return page->lodOpenGLView() ? page->lodOpenGLView()->frame() : Rect(-1, -1, -1, -1); }
  std::unique_ptr<QVMultimediaLodShare> page;
};

TEST_F(LodShare, FramesArePlacedByTheirAspectAndMoveOnlyWhenTheSizeChanges) {
  page->resetUserID(31);
  page->renderVideoFrame(frame(1280, 720));
  // The smaller ratio wins: min(640/1280, 480/720) = 0.5 gives 640 x 360, and (480 - 360) / 2
  // leaves 60 above and below.
  EXPECT_EQ(placed(), Rect(0, 60, 640, 360));
  ASSERT_NE(page->lodOpenGLView()->openGLView(), nullptr);
  EXPECT_EQ(page->lodOpenGLView()->openGLView()->frame(), Rect(0, 0, 1280, 720)) << "drawn at twice the size";
  EXPECT_EQ(page->lodOpenGLView()->layer()->sublayerScaleX(), 0.5);
  page->renderVideoFrame(frame(320, 240));
  EXPECT_EQ(placed(), Rect(0, 0, 640, 480));
  // The same size again does not fit anew: a frame moved by hand stays.
  page->lodOpenGLView()->setFrame(Rect(1, 2, 3, 4));
  page->renderVideoFrame(frame(320, 240));
  EXPECT_EQ(placed(), Rect(1, 2, 3, 4));
  page->renderVideoFrame(frame(480, 480));
  // Here the height limits: min(640/480, 480/480) = 1, so the picture keeps its size and (640 -
  // 480) / 2 = 80 centres it.
  EXPECT_EQ(placed(), Rect(80, 0, 480, 480));
  // A side of 0 keeps its zero-width place and draws nothing.
  page->renderVideoFrame(frame(0.0f, 100.0f, QByteArray()));
  // Only the height can set the scale, 480/100 = 4.8, which no float holds exactly; hence the
  // tolerance on the y values, while 0 wide at 640/2 = 320 is exact.
  const Rect zero = placed();  // the single-precision scale is not rounded away
  EXPECT_EQ(zero.origin.x, 320);
  EXPECT_EQ(zero.size.width, 0);
  EXPECT_NEAR(zero.origin.y, 0, 1e-3);
  EXPECT_NEAR(zero.size.height, 480, 1e-3);
  EXPECT_FALSE(page->lodOpenGLView()->openGLView()->videoData.isNull()) << "the last picture is kept";
  // The old picture goes with the cleaned drawing view, so the next frame without bytes has
  // nothing left to show.
  page->cleanRenderFrame();
  page->renderVideoFrame(frame(0.0f, 100.0f, QByteArray()));
  EXPECT_TRUE(page->lodOpenGLView()->openGLView()->videoData.isNull());
}

TEST_F(LodShare, AUserSwitchKeepsTheSizeAndTheSameUserChangesNothing) {
  page->renderVideoFrame(frame(320, 240));
  EXPECT_EQ(page->lodOpenGLView(), nullptr) << "nobody shown: nothing drawn";
  EXPECT_NE(page->lastFrame, nullptr);
  EXPECT_EQ(page->videoSize, Size());
  page->resetUserID(31);
  page->displayVideo();
  page->renderVideoFrame(frame(1280, 720));
  const YWVideoFramePtr kept = page->lastFrame;
  fake().clearCalls();
  page->resetUserID(31);
  EXPECT_TRUE(display().empty());
  EXPECT_EQ(page->lastFrame, kept);
  // Moving to another user undisplays the old one and drops its last frame, but the size stays.
  page->resetUserID(32);
  EXPECT_EQ(display(), (std::vector<std::string>{"VideoUndisplayVideo(31)"}));
  EXPECT_EQ(page->lastFrame, nullptr);
  EXPECT_EQ(page->videoSize, Size(1280, 720));
  page->cleanRenderFrame();
  page->renderVideoFrame(frame(1280, 720));  // the same size, fitted by the new drawing view
  EXPECT_EQ(placed(), Rect(0, 60, 640, 360));
  page->resetUserID(0);
  page->displayVideo();
  // User 32 is undisplayed although no display was sent for it, and displayVideo() for user 0 adds
  // no call.
  EXPECT_EQ(display(), (std::vector<std::string>{"VideoUndisplayVideo(31)", "VideoUndisplayVideo(32)"}));
}

TEST_F(LodShare, FramesThatCannotBePicturesAreDroppedBeforeTheyMoveAnything) {
  peltrix_test::LogLines log;
  page->resetUserID(31);
  page->renderVideoFrame(frame(640, 360));
  const YWVideoFramePtr good = page->lastFrame;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Bad {
    float w, h;
    qsizetype bytes;
  };
  // Most buffers are large enough for their size, so the size alone must cause the drop; the sixth
  // has a good size and is one byte short, 460799 of 460800.
  const Bad cases[] = {{nan, 360, 640 * 360 * 2},   {640, inf, 640 * 360 * 2}, {640.5f, 360, 641 * 360 * 2},
                       {-640, 360, 640 * 360 * 2},  {4098, 2, 4098 * 2 * 2},   {640, 360, 640 * 360 * 2 - 1},
                       {nan, 360, 640 * 360 * 2}};  // the same size again: no second line
  for (const Bad& c : cases) {
    page->renderVideoFrame(frame(c.w, c.h, QByteArray(c.bytes, char(16))));
    EXPECT_EQ(page->videoSize, Size(640, 360)) << c.w << " x " << c.h;
    EXPECT_EQ(page->lastFrame, good);
    EXPECT_EQ(placed(), Rect(0, 60, 640, 360));
  }
  // Seven frames but six distinct sizes. The repeat comes after five others and holds a NaN, which
  // never equals itself, so comparing floats with the previous size would log it again.
  EXPECT_EQ(log.lines().filter("WARN media frame dropped").size(), 6);
  EXPECT_TRUE(QVMultimediaLodShare::isAcceptableFrame(4096, 2, 4096 * 2 * 2));
}

TEST_F(LodShare, DisplayWaitsForAUser) {
  page->displayVideo();
  page->undisplayVideo();
  EXPECT_TRUE(display().empty());
  page->resetUserID(31);
  page->displayVideo();
  EXPECT_TRUE(page->isDisplaying);
  EXPECT_EQ(display(), (std::vector<std::string>{"VideoDisplayVideo(31)"}));
}

TEST_F(LodShare, TheMediaLogHoldsOneLinePerDrawnFrameWithTheMarksThumbnail) {
  QTemporaryDir dir;
  const QString path = dir.filePath("media.log");
  QVMediaFrameLog::shared().openForTests(path);
  page->renderVideoFrame(marked(640, 360, 700005));  // nobody shown: not drawn, not logged
  page->resetUserID(31);
  page->renderVideoFrame(marked(640, 360, 700005));
  // A hidden page does not draw, so counter 700006 must leave no line.
  page->setHidden(true);
  page->renderVideoFrame(marked(640, 360, 700006));
  QVMediaFrameLog::shared().openForTests(QString());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  ASSERT_EQ(lines.size(), 2);  // one line and the final newline
  const QList<QByteArray> fields = lines[0].split(' ');
  ASSERT_EQ(fields.size(), 3);
  // The fixture's clock has not been advanced since the frame, so the stamp can be compared
  // exactly.
  EXPECT_EQ(fields[0], QByteArray::number(clock.wallUs()));
  EXPECT_EQ(fields[1], "640x360");
  const QByteArray thumb = QByteArray::fromHex(fields[2]);
  ASSERT_EQ(thumb.size(), 240);
  uint32_t counter = 0;
  // The thumbnail is read as 12 rows of 20 bytes over the marked top quarter, four rows to each
  // word: row 1 lies in the counter and row 5 in its complement. Bits come highest first, and 128
  // parts the two lumas, 16 and 235.
  for (int bit = 0; bit < 20; ++bit) counter = counter << 1 | (uchar(thumb[1 * 20 + bit]) > 128 ? 1 : 0);
  EXPECT_EQ(counter, 700005u);
  // 700005 is above 2^19 = 524288, so the counter's top bit is 1 and its complement's is 0, drawn
  // as 16.
  EXPECT_EQ(uchar(thumb[5 * 20]), 16) << "the complement's first bit";
}

TEST_F(LodShare, AMarkedFrameLooksFittedAndCentred) {
  page->resetUserID(31);
  // The on-screen test compares with the same golden picture, so the size and counter here must
  // stay equal to the ones there.
  page->renderVideoFrame(marked(1280, 720, 700123));
  peltrix_test::drainEvents();
  const QImage shot = views_fixtures::render(page.get()).convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(media_test::barsAreBlack(shot)) << "the bars beside the picture are not black";
  expectMatchesGolden(shot, QStringLiteral("media_page_marked_frame"));
}

}  // namespace
