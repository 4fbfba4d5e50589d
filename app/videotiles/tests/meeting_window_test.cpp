// The video panel in a 1440 x 900 meeting window over the fake engine (the program's own panel
// wiring), the tiles drawing in software: 16 users join video and frames of 16 colours made by
// ffmpeg arrive on decode threads; every cell shows its user's colour, name and mark; a double
// click on tile 5 gives the one-tile full screen on a 1440 x 900 screen and Escape the grid again;
// a 17th user takes the oldest plain user's tile; the last quit hides the panel. The test state
// file's report of the tiles as shown.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>

#include <cmath>
#include <thread>

#include "app/camera/video_display_batch.h"
#include "app/camera/yw_show_video_view.h"
#include "app/camera/yw_video_render.h"
#include "app/meeting/coordinator/attendee_state_file.h"
#include "app/meetingwindow/qv_meeting_window_controller.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/platform/appkit/event.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/log.h"
#include "app/startup/video_panel_wiring.h"
#include "app/videotiles/qv_meeting_video_view2.h"
#include "app/videotiles/qv_video_item_view.h"
#include "app/videotiles/qv_video_region_view.h"
#include "app/videotiles/tests/video_tiles_fixture.h"
#include "app/videotiles/video_tiles_notifications.h"
#include "app/videotiles/video_tiles_state_report.h"
#include "app/viewkit/controls/base_label.h"
#include "tests/support/qt/fake_screens.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/golden.h"

namespace tiles_test {
namespace {

using platform::Rect;

constexpr int kW = 64, kH = 48;

// One frame of a solid colour, as ffmpeg converts it to packed 4:2:2.
QByteArray ffmpegColour(const QColor& c) {
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-v", "error", "-f", "lavfi", "-i",
                          QStringLiteral("color=c=0x%1:size=%2x%3").arg(c.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')).arg(kW).arg(kH),
                          "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "yuyv422", "-"});
  if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return {};
  return ffmpeg.readAllStandardOutput();
}

QColor colourOf(int i) { return QColor::fromHsv((i * 360) / 16, 200, 80 + (i % 4) * 50); }

bool near(const QColor& a, const QColor& b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

class MeetingWindowTiles : public TilesTest {
 protected:
  void SetUp() override {
    TilesTest::SetUp();
    installVideoPanelFactory();  // the real meeting view's state replaces the test's
    QVMeetingWindowController::resetSharedForTests();
    ASSERT_TRUE(QVMeetingWindowController::registerMeetingWindowControllerFactory());
    ASSERT_NE(owner(), nullptr);
    coordinator()->setMeetingWindowController(owner());
    person(kMe, QStringLiteral("主持人甲"), 1);
    window()->setContentSize(platform::Size(1440, 900));
    window()->makeKeyAndOrderFront();
    settle();
  }
  void TearDown() override {
    if (view() != nullptr) view()->exitFullScreenModeWithOptions({});
    settle();
    coordinator()->setMeetingWindowController(nullptr);
    coordinator()->removeWindowControllerWithKey(QStringLiteral("MyMeetingWindowControllerKey"));
    QVMeetingWindowController::resetSharedForTests();
    QVMeetingRegionFactory::install(QVMeetingRegionFactory::defaults());
    drain();
    TilesTest::TearDown();
  }
  static QVMeetingWindowController* owner() {
    return qobject_cast<QVMeetingWindowController*>(coordinator()->mainMeetingWindowController());
  }
  static QVMeetingWindowView2* view() { return owner()->contentView(); }
  static platform::Window* window() { return owner()->window(); }
  static QVVideoRegionView* region() { return qobject_cast<QVVideoRegionView*>(view()->videoView()); }
  // Real time for the decode threads' hand-over; the fake clock for the delayed performs.
  bool waitFor(const std::function<bool()>& done) {
    return corvane_test::spinUntil(corvane_test::kSpinDeadline, done, [this] { advance(20); });
  }
  void settle() { advance(300, 20); }
  static QImage picture(platform::Window* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  static QPoint centreIn(platform::Window* w, platform::View* v) { return v->mapTo(w, v->rect().center()); }

  peltrix_test::FakeScreens screens{{peltrix_test::fakeScreen(0, 0, 1440, 900)}};
};

TEST_F(MeetingWindowTiles, SixteenUsersTheirColoursFullScreenAndTheLastQuit) {
  QList<QByteArray> frames;
  for (int i = 0; i < 16; ++i) {
    frames << ffmpegColour(colourOf(i));
    ASSERT_EQ(frames.last().size(), kW * kH * 2) << "ffmpeg made the frame";
  }
  for (int i = 0; i < 16; ++i) {
    const int64_t id = 100 + i;
    person(id, QStringLiteral("用户%1").arg(i + 1), i == 4 ? 2 : 0);
    coordinator()->didUserJoinVideo(manager(), meeting_test::user(id, QStringLiteral("用户%1").arg(i + 1)));
    drain();
  }
  settle();
  ASSERT_FALSE(view()->isHideVideoContainer()) << "the first join shows the panel";
  // Each join binds its tile at once, the pool growing with the grid.
  ASSERT_TRUE(waitFor([] { return region()->lineSubviews == 4 && region()->getVideoItemViewByItemID(115) != nullptr; }));
  // Frames arrive on decode threads, one thread per user.
  std::vector<std::thread> decoders;
  for (int i = 0; i < 16; ++i) {
    decoders.emplace_back([&frames, i] {
      YWVideoRender::sharedInstance()->OnVideoData4Render(100 + i, kW, kH, YWVideoRender::kFormatYUV422, 1.0f,
                                                         frames[i].constData(), int(frames[i].size()));
    });
  }
  for (std::thread& t : decoders) t.join();
  ASSERT_TRUE(waitFor([] {
    for (int i = 0; i < 16; ++i) {
      QVVideoItemView* tile = region()->getVideoItemViewByItemID(100 + i);
      if (tile == nullptr || tile->videoView()->openGLView()->videoData.isNull()) return false;
    }
    return true;
  }));
  settle();
  const QImage grid = picture(window());
  for (int i = 0; i < 16; ++i) {
    QVVideoItemView* tile = region()->getVideoItemViewByItemID(100 + i);
    const QColor seen = grid.pixelColor(centreIn(window(), tile));
    EXPECT_TRUE(near(seen, colourOf(i), 16)) << "user " << i + 1 << ": " << seen.name().toStdString() << " for "
                                             << colourOf(i).name().toStdString();
    EXPECT_EQ(tile->videoLabel()->text(), QStringLiteral("用户%1").arg(i + 1));
    EXPECT_EQ(tile->videoRoleLabel()->text(), i == 4 ? QStringLiteral("(主讲人)") : QString());
  }
  EXPECT_EQ(region()->videoSubviews()[0]->userID(), 104) << "the presenter first";
  expectMatchesGolden(views_fixtures::render(view()->videoContainer()), QStringLiteral("meeting_window_16_tiles"));
  if (const QByteArray shots = qgetenv("PELTRIX_TILES_SHOTS"); !shots.isEmpty()) grid.save(shots + "/grid_16_tiles.png");

  // A double click on tile 5: the one-tile full screen in the view's full-screen window.
  QVVideoItemView* fifth = region()->videoSubviews()[4];
  const int64_t fifthUser = fifth->userID();
  platform::Event twice;
  twice.type = platform::EventType::LeftMouseDown;
  twice.clickCount = 2;
  twice.window = window();
  fifth->mouseDown(&twice);
  ASSERT_TRUE(waitFor([&] { return region()->isVideoShowModeFullScreen && view()->isInFullScreenMode(); }));
  settle();
  platform::Window* host = view()->fullScreenWindow();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(region()->fullScreenUserID, fifthUser);
  EXPECT_EQ(fifth->geometry().size(), QSize(1440, 900));
  EXPECT_EQ(region()->fullScreenBackSubs()->frame(), Rect(-990, 83, 3419, 184));
  const QImage full = views_fixtures::render(region());
  EXPECT_TRUE(near(full.pixelColor(720, 200), colourOf(int(fifthUser - 100)), 16)) << full.pixelColor(720, 200).name().toStdString();
  expectMatchesGolden(full, QStringLiteral("meeting_window_one_tile_full_screen"));
  if (const QByteArray shots = qgetenv("PELTRIX_TILES_SHOTS"); !shots.isEmpty()) full.save(shots + "/one_tile_full_screen.png");
  platform::Event escape;
  escape.type = platform::EventType::KeyDown;
  escape.keyCode = 53;
  host->makeFirstResponder(region());
  region()->keyDown(&escape);
  ASSERT_TRUE(waitFor([] { return !view()->isInFullScreenMode() && !region()->isVideoShowModeFullScreen; }));
  settle();
  EXPECT_EQ(region()->fullScreenUserID, 0);
  EXPECT_TRUE(region()->fullScreenBackSubs()->isHidden());
  EXPECT_EQ(fifth->fullScreenButton()->title(), QStringLiteral("全屏"));

  // A 17th user: the newest records are chosen, so it takes the tile of the oldest plain user,
  // whose video the engine stops decoding.
  fake().clearCalls();
  person(200, QStringLiteral("十七"));
  coordinator()->didUserJoinVideo(manager(), meeting_test::user(200, QStringLiteral("十七")));
  settle();
  EXPECT_NE(region()->getVideoItemViewByItemID(200), nullptr);
  EXPECT_EQ(region()->getVideoItemViewByItemID(100), nullptr);
  EXPECT_NE(region()->getVideoItemInfoByItemID(100), nullptr) << "ranked out, kept";
  const std::vector<std::string> calls = commands({"VideoDisplayVideo", "VideoUndisplayVideo"});
  EXPECT_NE(std::find(calls.begin(), calls.end(), "VideoUndisplayVideo(100)"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "VideoDisplayVideo(200)"), calls.end());
  for (const std::string& call : calls) EXPECT_NE(call, "VideoDisplayVideo(100)");

  // Every quit, the last one hiding the panel.
  notifications.lines.clear();
  coordinator()->didUserQuitVideo(manager(), 200);
  for (int i = 0; i < 16; ++i) coordinator()->didUserQuitVideo(manager(), 100 + i);
  settle();
  EXPECT_EQ(notifications.of(QVVideoNotif::rightcontainer_videoview_hidden).size(), 1);
  EXPECT_TRUE(view()->isHideVideoContainer());
  EXPECT_TRUE(region()->videoItemInfos().isEmpty());
}

// The tiles as the state file reports them: every shown cell in the pool's order (the empty
// numbered one too), labels, lit steps, the hover buttons once faded in, and screen rectangles
// (the video's only once frames came).
TEST_F(MeetingWindowTiles, TheStateFileReportsTheTilesAsShown) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("state.json"));
  qputenv("PELTRIX_TEST_STATE_FILE", path.toUtf8());
  QVAttendeeStateFile::installFromEnvironment();
  QVVideoTilesStateReport::attachIfInstalled(region());  // the region predates the file
  QStringList counts;  // the display counts logged
  platform::setLogSink([&](const QString& line) {
    if (line.startsWith(QStringLiteral("video display: "))) counts << line;
  });
  const auto unsink = qScopeGuard([] { platform::setLogSink(nullptr); });
  const auto report = [&] {
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(in.readAll()).object().value("videoTiles").toObject()
                                        : QJsonObject();
  };
  person(2, QStringLiteral("乙"), 0);
  for (int64_t id : {kMe, int64_t(2)}) coordinator()->didUserJoinVideo(manager(), meeting_test::user(id, QString()));
  settle();
  const QByteArray frame = ffmpegColour(Qt::red);
  YWVideoRender::sharedInstance()->OnVideoData4Render(2, kW, kH, YWVideoRender::kFormatYUV422, 1.0f, frame.constData(),
                                                     int(frame.size()));
  post(QVVideoNotif::speakerAudioWaveValue_userID_, {{"value", "50"}, {"userID", "2"}});
  QVVideoItemView* second = region()->getVideoItemViewByItemID(2);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(waitFor([&] { return second->videoView()->isVisible(); }));
  second->mouseEntered(nullptr);
  settle();
  const QJsonArray tiles = report().value("tiles").toArray();
  ASSERT_EQ(tiles.size(), 4) << "the 2 x 2 grid";
  const struct {
    qint64 userID;
    const char* name;
    const char* mark;
    int steps;
    const char* buttons;
  } cases[] = {{kMe, "主持人甲", "(主持人,我)", 0, ""}, {2, "乙", "", 3, "全屏 关闭"}, {0, "", "", 0, ""}, {0, "", "", 0, ""}};
  for (int i = 0; i < 4; ++i) {
    const QJsonObject tile = tiles[i].toObject();
    QStringList buttons;
    for (const QJsonValue& b : tile.value("buttons").toArray()) buttons << b.toString();
    EXPECT_EQ(tile.value("userID").toInteger(), cases[i].userID) << i;
    if (cases[i].userID == 0) continue;
    EXPECT_EQ(tile.value("name").toString(), QString::fromUtf8(cases[i].name)) << i;
    EXPECT_EQ(tile.value("mark").toString(), QString::fromUtf8(cases[i].mark)) << i;
    EXPECT_EQ(tile.value("steps").toInt(), cases[i].steps) << i;
    EXPECT_EQ(buttons.join(' '), QString::fromUtf8(cases[i].buttons)) << i;
  }
  const QJsonObject at = tiles[1].toObject().value("tile").toObject();
  EXPECT_EQ(QRect(at["x"].toInt(), at["y"].toInt(), at["w"].toInt(), at["h"].toInt()),
            QRect(second->mapToGlobal(QPoint(0, 0)), second->size()));
  EXPECT_TRUE(tiles[0].toObject().value("video").isNull()) << "no frames: the placeholder";
  const QJsonObject video = tiles[1].toObject().value("video").toObject();
  EXPECT_EQ(QPoint(video["x"].toInt(), video["y"].toInt()), second->videoView()->mapToGlobal(QPoint(0, 0)));

  // The display counts the measurements read: logged as they are once they moved, at most once a
  // second, and not again while nothing is drawn.
  picture(window());  // the frame drawn
  advance(2500, 20);
  const QString now = QStringLiteral("video display: %1 frames drawn, %2 turns at ")
                          .arg(YWShowVideoView::framesDrawn())
                          .arg(QVVideoDisplayBatch::allFlushes());
  EXPECT_GE(YWShowVideoView::framesDrawn(), 1u);
  ASSERT_FALSE(counts.isEmpty());
  EXPECT_TRUE(counts.last().startsWith(now)) << counts.last().toStdString();
  for (qsizetype i = 1; i < counts.size(); ++i)
    EXPECT_GE(counts[i].section(' ', -2, -2).toDouble() - counts[i - 1].section(' ', -2, -2).toDouble(), 1.0)
        << counts[i].toStdString();
  const qsizetype logged = counts.size();
  advance(3000, 20);
  EXPECT_EQ(counts.size(), logged) << "nothing moved";
  qunsetenv("PELTRIX_TEST_STATE_FILE");
  QVAttendeeStateFile::installFromEnvironment();
}

}  // namespace
}  // namespace tiles_test
