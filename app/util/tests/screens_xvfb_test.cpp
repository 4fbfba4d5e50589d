// Real screens: two monitors side by side on an X server of their own (one 2304 × 800 screen cut
// into two RandR monitors with xrandr), as the system reports them.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>

#include "app/platform/appkit/screen.h"
#include "app/util/screen_additions.h"
#include "corvane_source_dir.h"

namespace {

using platform::Rect;

TEST(RealScreens, TwoMonitorsInCocoaScreenSpace) {
  if (qEnvironmentVariableIsSet("PELTRIX_TWO_SCREENS_CHILD")) {
    const QList<platform::Screen> screens = platform::Screen::screens();
    ASSERT_EQ(screens.size(), 2);
    // The primary is 1280 × 800; the second, 1024 × 768 to its right, aligned at the top, so its
    // bottom sits 32 above the primary's in Cocoa space.
    EXPECT_EQ(screens[0].frame(), Rect(0, 0, 1280, 800));
    EXPECT_EQ(screens[1].frame(), Rect(1280, 32, 1024, 768));
    EXPECT_EQ(NSScreenAdditions::unionAllScreensFrame(), Rect(0, 0, 2304, 800));
    EXPECT_TRUE(NSScreenAdditions::hasMenuBar(screens[0]));
    EXPECT_FALSE(NSScreenAdditions::hasMenuBar(screens[1]));
    auto second = NSScreenAdditions::screenFromPoint({1300, 100});
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(NSScreenAdditions::displayID(*second), 2u);
    EXPECT_FALSE(NSScreenAdditions::screenFromPoint({1300, 10}).has_value());  // below the second
    EXPECT_EQ(NSScreenAdditions::isRetinaDisplayOfScreen(&screens[0]), 0);
    return;
  }
  // This program's own server has one screen: run the case again on a two-screen one.
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PELTRIX_TWO_SCREENS_CHILD", "1");
  env.insert("PELTRIX_XVFB_SCREENS", "-screen 0 2304x800x24");
  env.insert("PELTRIX_XVFB_MONITORS", "left 1280/338x800/211+0+0 screen;right 1024/271x768/203+1280+0 none");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QStringLiteral(PELTRIX_SOURCE_DIR "/tests/support/qt/xvfb_run.sh"),
              {QCoreApplication::applicationFilePath(), "--gtest_filter=RealScreens.TwoMonitorsInCocoaScreenSpace"});
  ASSERT_TRUE(child.waitForFinished(60000));
  const QByteArray output = child.readAll();
  EXPECT_EQ(child.exitCode(), 0) << output.constData();
  EXPECT_NE(output.indexOf("[  PASSED  ] 1 test"), -1) << output.constData();
}

}  // namespace
