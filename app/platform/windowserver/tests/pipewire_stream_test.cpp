// The PipeWire stream against a real PipeWire (with WirePlumber linking the nodes) on a runtime
// folder of the test's own, fed by peltrix-pipewire-marks, a screen-like source of counted marks;
// and the portal window server handing that stream's frames out as the screen, its portal ours.
#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include "app/platform/windowserver/pipewire_stream.h"
#include "app/platform/windowserver/portal_window_server.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_portal.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr uint32_t kBase = 5000;

// The counter in the marks' first row (white cells are 1 bits), or nullopt for another picture.
std::optional<uint32_t> counterOf(const QImage& picture) {
  if (picture.isNull() || picture.size() != QSize(kWidth, kHeight)) return std::nullopt;
  if (picture.pixel(kWidth / 2, kHeight - 1) != 0xFFFF00FFu) return std::nullopt;  // magenta below
  uint32_t word = 0;
  uint32_t complement = 0;
  for (int bit = 0; bit < 20; ++bit) {
    const int x = bit * kWidth / 20 + kWidth / 40;
    word = (word << 1) | ((picture.pixel(x, kHeight / 24) & 0xFF) > 128 ? 1 : 0);
    complement = (complement << 1) | ((picture.pixel(x, kHeight / 8) & 0xFF) > 128 ? 1 : 0);
  }
  if ((word ^ complement) != 0xFFFFF) return std::nullopt;
  return word;
}

class PipeWireStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_EQ(mkdir(runtime().toUtf8().constData(), 0700), 0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime());
    env.insert("HOME", dir_.path());
    env.insert("PIPEWIRE_RUNTIME_DIR", runtime());
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus_.address());
    env.remove("PIPEWIRE_REMOTE");
    start(pipewire_, "pipewire", {}, env);
    ASSERT_TRUE(peltrix_test::spinUntil([&] { return QFile::exists(runtime() + "/pipewire-0"); })) << "pipewire did not start";
    start(wireplumber_, "wireplumber", {}, env);
    start(marks_, PELTRIX_PIPEWIRE_MARKS,
          {"--width", QString::number(kWidth), "--height", QString::number(kHeight), "--fps", "30", "--base", QString::number(kBase)}, env);
    ASSERT_TRUE(peltrix_test::spinUntil([&] { return marks_.canReadLine() || marks_.state() != QProcess::Running; }));
    const QByteArray line = marks_.readLine().trimmed();
    ASSERT_TRUE(line.startsWith("node ")) << line.toStdString();
    node_ = line.mid(5).toUInt();
  }
  void TearDown() override {
    for (QProcess* p : {&marks_, &wireplumber_, &pipewire_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->terminate();
      if (!p->waitForFinished(20000)) p->kill();
      p->waitForFinished(20000);
    }
  }

  static void start(QProcess& p, const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    ASSERT_TRUE(p.waitForStarted(20000)) << program.toStdString();
  }
  QString runtime() const { return dir_.filePath("run"); }
  // A connection to that PipeWire, as the portal's OpenPipeWireRemote gives one.
  int remote() const { return peltrix_test::connectUnixSocket(socket()); }
  QString socket() const { return runtime() + "/pipewire-0"; }
  // A stream of the marks' node over a remote of its own; null (with the test failed) when none.
  std::unique_ptr<platform::PipeWireStream> openStream() const {
    QString error;
    const int fd = remote();
    EXPECT_GE(fd, 0);
    std::unique_ptr<platform::PipeWireStream> stream = platform::PipeWireStream::open(fd, node_, &error);
    if (fd >= 0) close(fd);
    EXPECT_TRUE(stream) << error.toStdString();
    return stream;
  }
  // Waits for pictures whose counters advance past the first one seen.
  static bool advances(const std::function<QImage()>& take, uint32_t* first, uint32_t* later) {
    std::optional<uint32_t> seen;
    std::optional<uint32_t> next;
    const bool ok = peltrix_test::spinUntil([&] {
      const std::optional<uint32_t> now = counterOf(take());
      if (now && !seen) seen = now;
      if (now && seen && *now > *seen) next = now;
      return next.has_value();
    });
    if (seen) *first = *seen;
    if (next) *later = *next;
    return ok;
  }

  QTemporaryDir dir_;
  peltrix_test::PrivateSessionBus bus_;
  QProcess pipewire_;
  QProcess wireplumber_;
  QProcess marks_;
  uint32_t node_ = 0;
};

// Frames arrive as opaque pictures of the source's size and content, and keep coming.
TEST_F(PipeWireStreamTest, FramesOfARealSourceArriveAndAdvance) {
  std::unique_ptr<platform::PipeWireStream> stream = openStream();
  ASSERT_TRUE(stream);
  uint32_t first = 0;
  uint32_t later = 0;
  ASSERT_TRUE(advances([&] { return stream->take(); }, &first, &later));
  EXPECT_GE(first, kBase);
  EXPECT_GT(later, first);
  EXPECT_EQ(stream->take().format(), QImage::Format_RGB32);
  EXPECT_TRUE(stream->failure().isEmpty());
  // The source going away ends the stream with a reason.
  marks_.kill();
  marks_.waitForFinished(20000);
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return !stream->failure().isEmpty(); }));
}

// Share after share of one source: each stream gives its buffer back as it closes, so the source
// never runs out of them and every later share sees fresh frames.
TEST_F(PipeWireStreamTest, ShareAfterShareOfOneSourceEachSeesItsFrames) {
  uint32_t last = 0;
  for (int share = 0; share < 6; ++share) {
    SCOPED_TRACE(share);
    std::unique_ptr<platform::PipeWireStream> stream = openStream();
    ASSERT_TRUE(stream);
    uint32_t first = 0;
    uint32_t later = 0;
    ASSERT_TRUE(advances([&] { return stream->take(); }, &first, &later));
    EXPECT_GT(later, last);
    last = later;
  }
}

// The whole Wayland path behind a portal of ours: the share opens, the screen capture gives the
// stream's frames whatever rectangle is asked, and closing the share closes the portal session.
TEST_F(PipeWireStreamTest, ThePortalServerSharesTheStreamAsTheScreen) {
  peltrix_test::FakePortal portal(bus_.connect("portal"));
  portal.node = node_;
  portal.pipewire = socket();
  platform::PortalWindowServer server(bus_.connect("client"));
  std::optional<platform::ShareOpening> opened;
  server.openShare(platform::PortalSource::kMonitor, [&](const platform::ShareOpening& o) { opened = o; });
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return opened.has_value(); }));
  ASSERT_EQ(opened->outcome, platform::PortalOpening::Outcome::kReady) << opened->reason.toStdString();
  EXPECT_FALSE(server.isWaylandSession());
  uint32_t first = 0;
  uint32_t later = 0;
  ASSERT_TRUE(advances([&] { return server.captureScreen(QRect(0, 0, 1, 1)); }, &first, &later));
  EXPECT_EQ(server.captureWindow(opened->windowNumber).size(), QSize(kWidth, kHeight));
  EXPECT_EQ(server.windowRect(opened->windowNumber), QRect(0, 0, kWidth, kHeight));
  // The source's end is told once, at a capture, and the window is gone.
  int ended = 0;
  server.setStreamEnded([&](const QString& reason) {
    ++ended;
    EXPECT_FALSE(reason.isEmpty());
  });
  marks_.kill();
  marks_.waitForFinished(20000);
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return server.captureScreen(QRect()).isNull() && ended == 1; }));
  EXPECT_TRUE(server.captureScreen(QRect()).isNull());
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(server.windowRect(opened->windowNumber).isEmpty());
  server.closeShare();
  EXPECT_TRUE(server.captureScreen(QRect()).isNull());
  EXPECT_TRUE(server.windowRect(opened->windowNumber).isEmpty());
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return portal.closedSessions == 1; }));
}

// A monitor's frames cover the program's windows where it showed them, placed by the portal's
// place and size for the monitor (twice the frame's pixels here), and still for a few captures
// after a window has gone, as the stream's frame may be older; a window's stream covers nothing.
TEST_F(PipeWireStreamTest, ThePortalServerCoversTheProgramsWindowsInAMonitorsFrames) {
  peltrix_test::FakePortal portal(bus_.connect("portal"));
  portal.node = node_;
  portal.pipewire = socket();
  portal.streamPosition = peltrix_test::FakePortalSize{100, 50};
  portal.streamSize = {kWidth * 2, kHeight * 2};
  platform::PortalWindowServer server(bus_.connect("client"));
  const auto open = [&](platform::PortalSource source) {
    std::optional<platform::ShareOpening> opened;
    server.openShare(source, [&](const platform::ShareOpening& o) { opened = o; });
    EXPECT_TRUE(peltrix_test::spinUntil([&] { return opened.has_value(); }));
    EXPECT_EQ(opened.value_or(platform::ShareOpening{}).outcome, platform::PortalOpening::Outcome::kReady);
    EXPECT_TRUE(peltrix_test::spinUntil([&] { return !server.captureScreen(QRect()).isNull(); }));
  };
  open(platform::PortalSource::kMonitor);
  const QRect chat(140, 70, 100, 60);
  QList<platform::OwnWindow> own{{7, chat, true}, {8, QRect(0, 0, 10, 10), false}};
  EXPECT_EQ(server.captureScreenAndCursor(QRect(), own).ownWindows, QList<QRect>{QRect(20, 10, 50, 30)});
  own[0].shown = false;
  int stillCovered = 0;
  while (!server.captureScreenAndCursor(QRect(), own).ownWindows.isEmpty() && stillCovered < 100) ++stillCovered;
  EXPECT_EQ(stillCovered, 5);
  server.closeShare();
  open(platform::PortalSource::kWindow);
  own[0].shown = true;
  EXPECT_TRUE(server.captureScreenAndCursor(QRect(), own).ownWindows.isEmpty());
  server.closeShare();
}

// Share, stop, share again in one run, as a person does: the stop closes the portal's session
// and the second share, over the new remote the portal hands out, sees fresh frames.
TEST_F(PipeWireStreamTest, ThePortalServerSharesAgainAfterAStop) {
  peltrix_test::FakePortal portal(bus_.connect("portal"));
  portal.node = node_;
  portal.pipewire = socket();
  platform::PortalWindowServer server(bus_.connect("client"));
  uint32_t last = 0;
  for (int share = 0; share < 2; ++share) {
    SCOPED_TRACE(share);
    std::optional<platform::ShareOpening> opened;
    server.openShare(platform::PortalSource::kMonitor, [&](const platform::ShareOpening& o) { opened = o; });
    ASSERT_TRUE(peltrix_test::spinUntil([&] { return opened.has_value(); }));
    ASSERT_EQ(opened->outcome, platform::PortalOpening::Outcome::kReady) << opened->reason.toStdString();
    uint32_t first = 0;
    uint32_t later = 0;
    ASSERT_TRUE(advances([&] { return server.captureScreen(QRect()); }, &first, &later));
    EXPECT_GT(first, last);
    last = later;
    server.closeShare();
    EXPECT_TRUE(server.captureScreen(QRect()).isNull());
    EXPECT_TRUE(peltrix_test::spinUntil([&] { return portal.closedSessions == share + 1; }));
  }
}

}  // namespace
