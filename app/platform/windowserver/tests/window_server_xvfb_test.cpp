// The X11 window server against real windows under Xvfb and openbox: pictures shown by
// ImageMagick's display, windows of our own with the EWMH properties a desktop gives them, and
// ImageMagick's import as the reference for the screen.
#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <unistd.h>

#include <memory>
#include <optional>
#include <thread>

#include <xcb/xcb.h>

#include "app/platform/windowserver/window_server.h"
#include "app/platform/windowserver/x11_window_server.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/window_manager.h"

namespace {

using platform::WindowInfo;

QImage pattern(int w, int h, QColor a, QColor b) {
  QImage image(w, h, QImage::Format_RGB32);
  QPainter p(&image);
  for (int y = 0; y < h; y += 10)
    for (int x = 0; x < w; x += 10) p.fillRect(x, y, 10, 10, ((x + y) / 10) % 2 ? a : b);
  p.fillRect(0, 0, 7, 3, Qt::red);  // marks the top left
  return image;
}

// Pixels alike, whatever colour space a file gave one of them.
bool samePixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return false;
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  for (int row = 0; row < x.height(); ++row)
    if (memcmp(x.constScanLine(row), y.constScanLine(row), static_cast<size_t>(x.width()) * 4) != 0) return false;
  return true;
}

std::optional<WindowInfo> find(platform::X11WindowServer& server, const QString& title) {
  const auto list = server.windowList();
  if (!list) return std::nullopt;
  for (const WindowInfo& info : *list)
    if (info.name == title) return info;
  return std::nullopt;
}

// Windows of our own, with the properties a desktop's programs set.
class OwnWindows {
 public:
  OwnWindows() : c_(xcb_connect(nullptr, nullptr)) { screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data; }
  ~OwnWindows() { xcb_disconnect(c_); }
  xcb_atom_t atom(const char* name) {
    auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, strlen(name), name), nullptr);
    const xcb_atom_t a = r->atom;
    free(r);
    return a;
  }
  xcb_window_t make(int x, int y, int w, int h, uint8_t depth = 24, xcb_visualid_t visual = 0) {
    const xcb_window_t id = xcb_generate_id(c_);
    xcb_colormap_t map = 0;
    if (depth == 32) {
      map = xcb_generate_id(c_);
      xcb_create_colormap(c_, XCB_COLORMAP_ALLOC_NONE, map, screen_->root, visual);
    }
    const uint32_t values[] = {0, 0, map};
    xcb_create_window(c_, depth, id, screen_->root, x, y, w, h, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      depth == 32 ? visual : screen_->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | (depth == 32 ? XCB_CW_COLORMAP : 0), values);
    const uint32_t pid = static_cast<uint32_t>(getpid());
    setProperty(id, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, &pid, 1);
    static const char kClass[] = "own\0OwnTests";
    setProperty(id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, kClass, sizeof kClass);
    return id;
  }
  void setProperty(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, uint8_t format, const void* data, uint32_t n) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, property, type, format, n, data);
  }
  void title(xcb_window_t w, const QByteArray& utf8, bool net) {
    setProperty(w, net ? atom("_NET_WM_NAME") : XCB_ATOM_WM_NAME, net ? atom("UTF8_STRING") : XCB_ATOM_STRING, 8,
                utf8.constData(), utf8.size());
  }
  void type(xcb_window_t w, const char* name) {
    const xcb_atom_t t = atom(name);
    setProperty(w, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, &t, 1);
  }
  void map(xcb_window_t w) {
    xcb_map_window(c_, w);
    xcb_flush(c_);
  }
  // A CARDINAL property's values (none when absent).
  QList<uint32_t> cardinals(xcb_window_t w, const char* name) {
    auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, atom(name), XCB_ATOM_CARDINAL, 0, 16), nullptr);
    QList<uint32_t> values;
    if (r != nullptr && r->format == 32)
      for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
        values.append(static_cast<const uint32_t*>(xcb_get_property_value(r))[i]);
    free(r);
    return values;
  }
  // The first 32-bit TrueColor visual.
  xcb_visualid_t argbVisual() {
    for (auto d = xcb_screen_allowed_depths_iterator(screen_); d.rem; xcb_depth_next(&d))
      if (d.data->depth == 32)
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) return v.data->visual_id;
    return 0;
  }

 private:
  xcb_connection_t* c_;
  xcb_screen_t* screen_;
};

class WindowServerXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wm.isReady()) << "openbox is needed (scripts/packages.txt)";
    server = platform::X11WindowServer::open();
    ASSERT_NE(server, nullptr);
  }
  void TearDown() override {
    for (QProcess* p : shown) {
      p->kill();
      p->waitForFinished();
      delete p;
    }
  }
  // Shows the picture with ImageMagick's display, titled, at the place, and waits for it.
  WindowInfo show(const QImage& image, const QString& title, int x, int y) {
    const QString path = dir.filePath(title + ".png");
    image.save(path);
    auto* p = new QProcess();
    p->start("display", {"-title", title, "-geometry", QString("+%1+%2").arg(x).arg(y), path});
    shown.append(p);
    std::optional<WindowInfo> info;
    EXPECT_TRUE(peltrix_test::spinUntil([&] { return (info = find(*server, title)).has_value(); }));
    return info.value_or(WindowInfo());
  }
  // What ImageMagick reads of the root.
  QImage importRoot() {
    const QString path = dir.filePath("root.png");
    QProcess::execute("import", {"-window", "root", path});
    return QImage(path).convertToFormat(QImage::Format_RGB32);
  }

  peltrix_test::WindowManager wm;
  std::unique_ptr<platform::X11WindowServer> server;
  QTemporaryDir dir;
  QList<QProcess*> shown;
};

TEST_F(WindowServerXvfb, ScreenRegionAndCoveredWindowAreTheirPictures) {
  const QImage below = pattern(240, 160, Qt::blue, Qt::yellow), above = pattern(200, 120, Qt::green, Qt::black);
  const WindowInfo low = show(below, "below", 40, 50);
  const WindowInfo high = show(above, "above", 120, 100);
  ASSERT_TRUE(peltrix_test::spinUntil([&] {
    return samePixels(server->captureScreen(server->windowRect(high.number)), above);  // drawn and on top
  }));
  EXPECT_TRUE(server->usesSharedMemory());

  // The window manager may still be drawing (a frame changes as "above" takes the focus): the
  // reference counts once the screen held still over it, the same before and after.
  QImage root = importRoot();
  const QRect all(QPoint(0, 0), root.size());
  QImage screen;
  ASSERT_TRUE(peltrix_test::spinUntil([&] {
    const QImage before = server->captureScreen(all);
    root = importRoot();
    screen = server->captureScreen(all);
    return samePixels(before, screen);
  }));
  EXPECT_EQ(screen.format(), QImage::Format_RGB32);
  EXPECT_TRUE(samePixels(screen, root)) << "the screen differs from import -window root";
  const QRect region(30, 40, 300, 200);
  EXPECT_TRUE(samePixels(server->captureScreen(region), root.copy(region)));
  // The lower window, half covered, comes whole, without the window manager's frame.
  EXPECT_EQ(server->windowRect(low.number).size(), below.size());
  EXPECT_TRUE(samePixels(server->captureWindow(low.number), below));
  // Nothing past the root; no window 0 or gone.
  EXPECT_EQ(server->captureScreen(QRect(-50, -50, 60, 70)).size(), QSize(10, 20));
  EXPECT_TRUE(server->captureScreen(QRect(100000, 0, 10, 10)).isNull());
  EXPECT_TRUE(server->captureWindow(0x7ffffff).isNull());
  EXPECT_TRUE(server->windowRect(0x7ffffff).isNull());
}

// The unfinished forms hand out the server's shared memory: a picture held there is not written
// by later captures, and it is finished (opaque) on whichever thread takes it.
TEST_F(WindowServerXvfb, UnfinishedPicturesKeepTheirPixelsAndFinishOnAnotherThread) {
  const QImage first = pattern(240, 160, Qt::blue, Qt::yellow);
  const WindowInfo window = show(first, "first", 40, 50);
  QRect firstRect;  // where the window manager has put it, once the window shows its picture
  ASSERT_TRUE(peltrix_test::spinUntil([&] {
    firstRect = server->windowRect(window.number);
    return samePixels(server->captureScreen(firstRect), first);
  }));
  const QRect all(QPoint(0, 0), importRoot().size());
  platform::ScreenCapture held = server->captureScreenAndCursor(all, {});
  ASSERT_TRUE(held.cursor.has_value());
  EXPECT_TRUE(held.picture.paddingUnset);
  platform::RawPicture heldWindow = server->captureWindowRaw(window.number);

  // A second window comes over the first, and the screen is captured again while the first
  // pictures are held. The window manager redraws its frames as the focus moves, so only what
  // the windows themselves show is compared.
  const QImage second = pattern(200, 120, Qt::green, Qt::black);
  const WindowInfo over = show(second, "second", 60, 70);
  QRect secondRect;
  ASSERT_TRUE(peltrix_test::spinUntil([&] {
    secondRect = server->windowRect(over.number);
    return samePixels(server->captureScreen(secondRect), second);
  }));
  platform::ScreenCapture later = server->captureScreenAndCursor(all, {});

  QImage finished, finishedWindow, finishedLater;
  std::thread worker([&] {
    finished = std::move(held.picture).finished();
    finishedWindow = std::move(heldWindow).finished();
    finishedLater = std::move(later.picture).finished();
  });
  worker.join();
  EXPECT_TRUE(samePixels(finished.copy(firstRect), first)) << "a held picture was overwritten, or left with its padding 0";
  EXPECT_FALSE(samePixels(finished.copy(secondRect), second)) << "a held picture shows what came later";
  EXPECT_TRUE(samePixels(finishedWindow, first));
  EXPECT_TRUE(samePixels(finishedLater.copy(secondRect), second));
}

// A screen capture places the own windows it is given as the server shows them with the picture:
// the window manager's frame included, where the window is now, and not at all once it is
// minimised, never mapped or gone; within a region, from the region's corner.
TEST_F(WindowServerXvfb, AScreenCapturePlacesTheOwnWindowsWithTheirFrames) {
  OwnWindows own;
  const QImage image = pattern(240, 160, Qt::blue, Qt::yellow);
  const WindowInfo shown = show(image, "own", 200, 150);
  const xcb_window_t unmapped = own.make(10, 10, 50, 50);
  const QList<platform::OwnWindow> asked{{shown.number, {}, false}, {unmapped, {}, true}, {0x7ffffff, {}, true}};
  const QRect all(QPoint(0, 0), importRoot().size());
  QList<uint32_t> extents;
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return (extents = own.cardinals(shown.number, "_NET_FRAME_EXTENTS")).size() == 4; }));
  ASSERT_GT(extents[2], 0u) << "openbox draws a title bar";
  const auto framed = [&] {
    const QRect client = server->windowRect(shown.number);
    return client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
  };
  platform::ScreenCapture capture;
  ASSERT_TRUE(peltrix_test::spinUntil([&] {
    capture = server->captureScreenAndCursor(all, asked);
    return capture.ownWindows == QList<QRect>{framed()};
  })) << "placed at " << (capture.ownWindows.isEmpty() ? QRect() : capture.ownWindows[0]).x();
  const QImage picture = std::move(capture.picture).finished();
  EXPECT_TRUE(samePixels(picture.copy(server->windowRect(shown.number)), image));

  const QRect before = server->windowRect(shown.number);
  ASSERT_TRUE(peltrix_test::xdotool({"windowmove", QString::number(shown.number), "600", "400"}));
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return server->windowRect(shown.number) != before; }));
  ASSERT_TRUE(peltrix_test::spinUntil([&] {
    capture = server->captureScreenAndCursor(all, asked);
    return capture.ownWindows == QList<QRect>{framed()};
  }));
  const QRect region(framed().x() + 10, framed().y() + 10, 100, 80);
  capture = server->captureScreenAndCursor(region, asked);
  EXPECT_EQ(capture.ownWindows, QList<QRect>{QRect(0, 0, 100, 80)});

  ASSERT_TRUE(peltrix_test::xdotool({"windowminimize", QString::number(shown.number)}));
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return server->captureScreenAndCursor(all, asked).ownWindows.isEmpty(); }));
  EXPECT_FALSE(server->captureScreenAndCursor(all, asked).picture.image.isNull());
}

// An X server of the test's own without shared memory, as one started without MIT-SHM is: its
// display name once it is ready; it ends with the object.
class ServerWithoutSharedMemory {
 public:
  ServerWithoutSharedMemory() {
    xvfb_.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "320x240x24", "-extension", "MIT-SHM",
                                         "-br", "-nolisten", "tcp", "-noreset"});
    QByteArray said;
    while (!said.contains('\n') && xvfb_.waitForReadyRead(60000)) said += xvfb_.readAllStandardOutput();
    if (said.contains('\n')) display_ = ":" + said.trimmed();
  }
  ~ServerWithoutSharedMemory() {
    xvfb_.kill();
    xvfb_.waitForFinished();
  }
  const QByteArray& display() const { return display_; }  // empty when it did not start

 private:
  QProcess xvfb_;
  QByteArray display_;
};

// Without shared memory the server's connection stays whole (a request of an extension it lacks
// would close it), and screen captures read plain GetImage, the own windows placed with them.
TEST(WindowServerWithoutSharedMemory, ScreenCapturesReadPlainImages) {
  ServerWithoutSharedMemory x;
  ASSERT_FALSE(x.display().isEmpty()) << "no Xvfb";
  xcb_connection_t* c = xcb_connect(x.display().constData(), nullptr);
  ASSERT_EQ(xcb_connection_has_error(c), 0);
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t red = xcb_generate_id(c);
  const uint32_t background = 0xFF0000;
  xcb_create_window(c, XCB_COPY_FROM_PARENT, red, screen->root, 10, 20, 50, 40, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_BACK_PIXEL, &background);
  xcb_map_window(c, red);
  xcb_flush(c);
  const std::unique_ptr<platform::X11WindowServer> server = platform::X11WindowServer::open(x.display().constData());
  ASSERT_NE(server, nullptr);
  EXPECT_FALSE(server->usesSharedMemory());
  platform::ScreenCapture capture;
  EXPECT_TRUE(peltrix_test::spinUntil([&] {
    capture = server->captureScreenAndCursor(QRect(0, 0, 320, 240), {{red, {}, true}});
    return capture.ownWindows == QList<QRect>{QRect(10, 20, 50, 40)};
  }));
  const QImage picture = std::move(capture.picture).finished();
  ASSERT_EQ(picture.size(), QSize(320, 240));
  EXPECT_EQ(picture.pixelColor(30, 40), QColor(Qt::red));
  EXPECT_EQ(picture.pixelColor(100, 100), QColor(Qt::black));
  EXPECT_EQ(server->captureScreen(QRect(10, 20, 50, 40)).pixelColor(49, 39), QColor(Qt::red));
  xcb_disconnect(c);
}

TEST_F(WindowServerXvfb, TheListGivesLevelsTitlesOwnersAndLeavesOutHiddenWindows) {
  OwnWindows own;
  struct Case {
    const char* type;
    QByteArray title;
    bool net;
    int32_t level;
  };
  const Case cases[] = {
      {"_NET_WM_WINDOW_TYPE_DESKTOP", "desk", true, platform::kDesktopWindowLevel},
      {"_NET_WM_WINDOW_TYPE_DOCK", "dock", true, platform::kDockWindowLevel},
      {"_NET_WM_WINDOW_TYPE_NOTIFICATION", "note", true, platform::kStatusWindowLevel},
      {"_NET_WM_WINDOW_TYPE_UTILITY", "tool", true, platform::kFloatingWindowLevel},
      {"_NET_WM_WINDOW_TYPE_NORMAL", "中文标题", true, platform::kNormalLevel},
      {"_NET_WM_WINDOW_TYPE_NORMAL", "old name", false, platform::kNormalLevel},
  };
  QList<xcb_window_t> made;
  for (const Case& c : cases) {
    const xcb_window_t w = own.make(300, 300, 80, 60);
    own.type(w, c.type);
    own.title(w, c.title, c.net);
    own.map(w);
    made.append(w);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    std::optional<WindowInfo> info;
    ASSERT_TRUE(peltrix_test::spinUntil([&] { return (info = find(*server, QString::fromUtf8(c.title))).has_value(); }));
    EXPECT_EQ(info->level, c.level);
    EXPECT_EQ(info->ownerName, "OwnTests");
    EXPECT_EQ(info->ownerPID, getpid());
  }
  // Iconified: unmapped and hidden, off the list. Front to back: the last mapped normal window
  // is ahead of the one mapped before it.
  const WindowInfo iconified = show(pattern(50, 50, Qt::red, Qt::white), "iconified", 10, 10);
  ASSERT_TRUE(peltrix_test::xdotool({"windowminimize", QString::number(iconified.number)}));
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return !find(*server, "iconified"); }));
  const auto list = server->windowList();
  ASSERT_TRUE(list.has_value());
  auto at = [&](const QString& t) {
    for (int i = 0; i < list->size(); ++i)
      if ((*list)[i].name == t) return i;
    return -1;
  };
  EXPECT_LT(at("old name"), at("中文标题"));
}

TEST_F(WindowServerXvfb, DepthDecidesTransparencyAndTheCursorIsWhereTheMouseIs) {
  OwnWindows own;
  const xcb_visualid_t argb = own.argbVisual();
  ASSERT_NE(argb, 0u);
  const xcb_window_t clear = own.make(400, 100, 40, 30, 32, argb);  // background pixel 0: alpha 0
  own.title(clear, "clear", true);
  own.map(clear);
  const xcb_window_t plain = own.make(400, 200, 40, 30);  // black, padding byte 0
  own.title(plain, "plain", true);
  own.map(plain);
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return find(*server, "clear") && find(*server, "plain"); }));
  QImage transparent, opaque;
  ASSERT_TRUE(peltrix_test::spinUntil([&] {
    transparent = server->captureWindow(clear);
    opaque = server->captureWindow(plain);
    return !transparent.isNull() && !opaque.isNull();
  }));
  EXPECT_EQ(find(*server, "clear")->depth, 32);
  EXPECT_EQ(qAlpha(transparent.pixel(5, 5)), 0);
  EXPECT_EQ(opaque.format(), QImage::Format_RGB32);
  EXPECT_EQ(qAlpha(opaque.pixel(5, 5)), 255);

  ASSERT_TRUE(peltrix_test::xdotool({"mousemove", "33", "44"}));
  std::optional<platform::CursorImage> cursor;
  ASSERT_TRUE(peltrix_test::spinUntil([&] {
    cursor = server->cursor();
    return cursor && cursor->location == QPoint(33, 44);
  }));
  EXPECT_FALSE(cursor->image.isNull());
  EXPECT_FALSE(server->isWaylandSession());
  // A Wayland session's X server is XWayland, whose captures of native windows are black: a
  // WAYLAND_DISPLAY beside DISPLAY says so even where the extension is not named.
  qputenv("WAYLAND_DISPLAY", "wayland-0");
  EXPECT_TRUE(server->isWaylandSession());
  qunsetenv("WAYLAND_DISPLAY");
}

}  // namespace
