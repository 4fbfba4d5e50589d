// The desktop portal's ScreenCast client against a portal of ours on a private session bus
// (tests/support/qt/fake_portal.h), and the stream's frames made into pictures.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/platform/windowserver/portal_screen_cast.h"
#include "app/platform/windowserver/portal_window_server.h"
#include "app/platform/windowserver/video_frame.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_portal.h"

namespace {

using platform::PortalOpening;
using platform::PortalScreenCast;
using platform::PortalSource;
using Outcome = PortalOpening::Outcome;

class PortalScreenCastTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(bus_.address().isEmpty()) << "dbus-daemon did not start"; }

  QDBusConnection client() { return bus_.connect(QStringLiteral("client")); }
  // Each on a connection of its own, so no registration of an earlier one lingers.
  std::unique_ptr<peltrix_test::FakePortal> portal() {
    return std::make_unique<peltrix_test::FakePortal>(bus_.connect(QStringLiteral("portal%1").arg(++portals_)));
  }

  static PortalOpening open(PortalScreenCast& cast, PortalSource source) {
    std::optional<PortalOpening> got;
    int calls = 0;
    cast.open(source, [&](const PortalOpening& opening) {
      got = opening;
      ++calls;
    });
    EXPECT_TRUE(peltrix_test::spinUntil([&] { return got.has_value(); }));
    EXPECT_EQ(calls, 1);
    return got.value_or(PortalOpening{});
  }

  peltrix_test::PrivateSessionBus bus_;
  int portals_ = 0;
};

// Each refusal names what is missing, so the person knows what to install or allow; a cancelled
// dialog says nothing. A session the portal made is closed again.
TEST_F(PortalScreenCastTest, RefusalsSayWhyAndCancellingSaysNothing) {
  struct Case {
    const char* name;
    bool service;
    bool screenCast;
    uint sourceTypes;
    uint startResponse;
    PortalSource source;
    Outcome outcome;
    const char* reasonPart;  // nullptr: no reason
    int closed;
  };
  const std::vector<Case> cases = {
      {"no portal service", false, true, 3, 0, PortalSource::kMonitor, Outcome::kFailed, "xdg-desktop-portal", 0},
      {"no ScreenCast interface", true, false, 3, 0, PortalSource::kMonitor, Outcome::kFailed, "ScreenCast", 0},
      {"no window sources", true, true, 1, 0, PortalSource::kWindow, Outcome::kFailed, "程序窗口", 0},
      {"dialog cancelled", true, true, 3, 1, PortalSource::kMonitor, Outcome::kCancelled, nullptr, 1},
      {"request ended otherwise", true, true, 3, 2, PortalSource::kWindow, Outcome::kFailed, "拒绝", 1},
  };
  QDBusConnection bus = client();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<peltrix_test::FakePortal> fake = c.service ? portal() : nullptr;
    if (fake) {
      fake->screenCast = c.screenCast;
      fake->sourceTypes = c.sourceTypes;
      fake->startResponse = c.startResponse;
    }
    PortalScreenCast cast(bus);
    const PortalOpening opening = open(cast, c.source);
    EXPECT_EQ(opening.outcome, c.outcome);
    if (c.reasonPart == nullptr) {
      EXPECT_TRUE(opening.reason.isEmpty()) << opening.reason.toStdString();
    } else {
      EXPECT_TRUE(opening.reason.contains(QString::fromUtf8(c.reasonPart))) << opening.reason.toStdString();
    }
    EXPECT_FALSE(cast.busy());
    if (fake) {
      EXPECT_TRUE(peltrix_test::spinUntil([&] { return fake->closedSessions == c.closed; }));
      EXPECT_FALSE(fake->calls.contains(QStringLiteral("OpenPipeWireRemote")));
    }
    fake.reset();
  }
}

// A granted share: the four steps in order, the pointer embedded, the stream's node, size and
// descriptor handed over, and the restore token sent with the next share of the same kind only.
TEST_F(PortalScreenCastTest, AGrantedShareGivesTheStreamAndIsRestoredNextTime) {
  std::unique_ptr<peltrix_test::FakePortal> fake = portal();
  PortalScreenCast cast(client());
  const PortalOpening first = open(cast, PortalSource::kMonitor);
  ASSERT_EQ(first.outcome, Outcome::kReady) << first.reason.toStdString();
  EXPECT_EQ(fake->calls, QStringList({"GetAll", "CreateSession", "SelectSources", "Start", "OpenPipeWireRemote"}));
  EXPECT_EQ(first.node, 42u);
  EXPECT_EQ(first.size, QSize(64, 48));
  // A portal that tells neither place nor kind: the kind is the one asked for.
  EXPECT_FALSE(first.place.position.has_value());
  EXPECT_EQ(first.place.sourceType, 1u);
  EXPECT_TRUE(first.pipewire.isValid());
  EXPECT_EQ(fake->selectOptions.value("types").toUInt(), 1u);
  EXPECT_EQ(fake->selectOptions.value("cursor_mode").toUInt(), 2u);
  EXPECT_EQ(fake->selectOptions.value("persist_mode").toUInt(), 1u);
  EXPECT_FALSE(fake->selectOptions.contains("restore_token"));
  EXPECT_EQ(cast.restoreToken(PortalSource::kMonitor), QStringLiteral("restore-1"));

  cast.close();
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return fake->closedSessions == 1; }));
  ASSERT_EQ(open(cast, PortalSource::kMonitor).outcome, Outcome::kReady);
  EXPECT_EQ(fake->selectOptions.value("restore_token").toString(), QStringLiteral("restore-1"));

  // A monitor's place in the layout and the kind picked, as the portal tells them.
  cast.close();
  fake->streamSize = {1920, 1080};
  fake->streamPosition = peltrix_test::FakePortalSize{1440, -20};
  fake->streamSourceType = 1;
  const PortalOpening placed = open(cast, PortalSource::kMonitor);
  ASSERT_EQ(placed.outcome, Outcome::kReady);
  EXPECT_EQ(placed.place.size, QSize(1920, 1080));
  EXPECT_EQ(placed.place.position, QPoint(1440, -20));
  EXPECT_EQ(placed.place.sourceType, 1u);

  cast.close();
  fake->streamPosition.reset();
  fake->streamSourceType = 0;
  fake->cursorModes = 1;  // a portal that cannot draw the pointer: it is left out
  ASSERT_EQ(open(cast, PortalSource::kWindow).outcome, Outcome::kReady);
  EXPECT_EQ(fake->selectOptions.value("types").toUInt(), 2u);
  EXPECT_EQ(fake->selectOptions.value("cursor_mode").toUInt(), 1u);
  EXPECT_FALSE(fake->selectOptions.contains("restore_token"));
}

// A share closed while the portal's dialog is open never reports, even when the answer comes.
TEST_F(PortalScreenCastTest, ClosingWhileAskingDropsTheAnswer) {
  std::unique_ptr<peltrix_test::FakePortal> fake = portal();
  fake->holdStart = true;
  PortalScreenCast cast(client());
  bool reported = false;
  cast.open(PortalSource::kMonitor, [&](const PortalOpening&) { reported = true; });
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return fake->calls.contains(QStringLiteral("Start")); }));
  cast.close();
  // The dialog's answer comes after the close; the portal has answered everything it was sent
  // once it answers a call sent after.
  ASSERT_TRUE(fake->releaseStart());
  fake->holdStart = false;
  const PortalOpening later = open(cast, PortalSource::kMonitor);
  EXPECT_EQ(later.outcome, Outcome::kReady);
  EXPECT_FALSE(reported);
}

// The portal window server refuses a stream it cannot read with the reason, and has no share.
TEST_F(PortalScreenCastTest, AStreamThatCannotBeReadFailsTheShare) {
  std::unique_ptr<peltrix_test::FakePortal> fake = portal();
  platform::PortalWindowServer server(client());
  EXPECT_TRUE(server.hasPortalService());
  EXPECT_TRUE(server.isWaylandSession());  // nothing to capture before a share
  std::optional<platform::ShareOpening> got;
  server.openShare(PortalSource::kMonitor, [&](const platform::ShareOpening& opening) { got = opening; });
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return got.has_value(); }));
  // The fake's descriptor is a plain socket: PipeWire either refuses it at once or the stream
  // fails on it; a ready share must then give no pictures.
  if (got->outcome == Outcome::kReady) {
    EXPECT_TRUE(server.captureScreen(QRect(0, 0, 64, 48)).isNull());
    server.closeShare();
  } else {
    EXPECT_EQ(got->outcome, Outcome::kFailed);
    EXPECT_FALSE(got->reason.isEmpty());
  }
  EXPECT_FALSE(server.sharing());
}

// The stream's 32-bit pixels become opaque RGB32 pictures, whatever the row stride; rows that
// would run past the buffer give nothing.
TEST(VideoFrame, BgrxAndRgbxBecomeOpaquePicturesAndShortBuffersNothing) {
  // Two rows of three pixels, a stride of 16 (4 bytes of padding per row).
  const std::vector<uint8_t> bytes = {
      1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0xEE, 0xEE, 0xEE, 0xEE,
      10, 11, 12, 0, 13, 14, 15, 0, 16, 17, 18, 0, 0xEE, 0xEE, 0xEE, 0xEE,
  };
  platform::VideoFrame frame;
  frame.data = bytes.data();
  frame.length = bytes.size();
  frame.width = 3;
  frame.height = 2;
  frame.stride = 16;
  frame.layout = platform::VideoLayout::kBGRx;
  const QImage bgr = platform::pictureOfVideoFrame(frame);
  ASSERT_EQ(bgr.format(), QImage::Format_RGB32);
  EXPECT_EQ(bgr.pixel(0, 0), 0xFF030201u);
  EXPECT_EQ(bgr.pixel(2, 1), 0xFF121110u);
  frame.layout = platform::VideoLayout::kRGBx;
  const QImage rgb = platform::pictureOfVideoFrame(frame);
  EXPECT_EQ(rgb.pixel(0, 0), 0xFF010203u);
  EXPECT_EQ(rgb.pixel(1, 1), 0xFF0D0E0Fu);

  frame.length = bytes.size() - 5;  // the last row's last pixel is missing
  EXPECT_TRUE(platform::pictureOfVideoFrame(frame).isNull());
  frame.length = bytes.size();
  frame.stride = 8;  // narrower than a row
  EXPECT_TRUE(platform::pictureOfVideoFrame(frame).isNull());
  frame.stride = 0;  // packed rows: 24 bytes read
  EXPECT_EQ(platform::pictureOfVideoFrame(frame).pixel(0, 1), 0xFFEEEEEEu);

  // A picture nobody else holds is written over; one still held is left as it was.
  frame.stride = 16;
  QImage first = platform::pictureOfVideoFrame(frame);
  const uchar* memory = first.constBits();
  QImage again = platform::pictureOfVideoFrame(frame, std::move(first));
  EXPECT_EQ(again.constBits(), memory);
  const QImage held = again;
  frame.layout = platform::VideoLayout::kBGRx;
  const QImage fresh = platform::pictureOfVideoFrame(frame, again);
  EXPECT_NE(fresh.constBits(), memory);
  EXPECT_EQ(held.pixel(0, 0), 0xFF010203u);
  EXPECT_EQ(fresh.pixel(0, 0), 0xFF030201u);
}

}  // namespace
