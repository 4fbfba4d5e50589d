// The about panel: its lines at their places below the logo for any height, the hidden title
// strip and buttons with Return and Escape still closing it, the background handed to a meeting
// window's header only, and the panel drawn with and without its pictures.
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "app/panels/tests/panel_fixture.h"
#include "app/windowbase/qv_meeting_window.h"
#include "app/panels/about/qv_meeting_about_view.h"
#include "app/panels/windows/qv_panel_window_controllers.h"
#include "app/shell/bundle_info.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/viewkit/resources/image_source.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/fake_screens.h"
#include "tests/support/qt/golden.h"

namespace {

using platform::Rect;

bool hasPicture(const QVImageDataRef& record) { return record && record->imageData; }

class AboutPanel : public PanelTest {
 protected:
  static QVPanelWindowController* controller() { return PanelTest::controller(kAboutWindowControllerKey); }
  static QVMeetingAboutView* about() { return qobject_cast<QVMeetingAboutView*>(controller()->panelView()); }

};

TEST_F(AboutPanel, LinesSitBelowTheLogoWhateverTheHeight) {
  QVMeetingAboutView* v = about();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->labelVersionView()->text(), QStringLiteral("for Linux ") + QVBundleInfo::shortVersion());
  EXPECT_EQ(v->aboutLogoView()->frame(), Rect(184, 169, 132, 36));
  EXPECT_EQ(v->labelVersionView()->frame(), Rect(0, 127, 500, 32));
  EXPECT_EQ(v->enterpriseLabel()->frame(), Rect(0, 57, 500, 20));
  EXPECT_EQ(v->copyrightLabel()->frame(), Rect(0, 37, 500, 20));
  EXPECT_TRUE(v->titleContainer()->isHidden());
  EXPECT_TRUE(v->enterButton()->isHidden());
  EXPECT_TRUE(v->cancelButton()->isHidden());
  v->setFrame(Rect(0, 0, 500, 400));
  EXPECT_EQ(v->aboutLogoView()->frame(), Rect(184, 304, 132, 36));
  EXPECT_EQ(v->copyrightLabel()->frame(), Rect(0, 172, 500, 20));
}

TEST_F(AboutPanel, ReturnAndEscapeCloseItThroughTheHiddenButtons) {
  for (const auto& [key, code] : {std::pair{Qt::Key_Return, -1000}, std::pair{Qt::Key_Escape, 0}}) {
    SCOPED_TRACE(code);
    QVMeetingDelegate::sharedInstance()->showAboutWindowViewController(true);
    peltrix_test::drainEvents();
    QPointer<QVMeetingAboutView> view(about());
    QTest::keyClick(controller()->window(), key);
    ASSERT_FALSE(view.isNull());
    EXPECT_EQ(view->returnCode(), code);
    peltrix_test::drainEvents();
    EXPECT_FALSE(QVMeetingDelegate::sharedInstance()->hasWindowController(QString::fromLatin1(kAboutWindowControllerKey)));
  }
}

TEST_F(AboutPanel, TheMeetingWindowsHeaderShowsTheBackgroundAPlainWindowGetsNothing) {
  QVMeetingAboutView* v = about();
  ASSERT_TRUE(hasPicture(v->backgroundData()));
  EXPECT_TRUE(hasPicture(v->aboutLogoView()->imageNormal()));
  auto* w = qobject_cast<QVMeetingWindow*>(controller()->window());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->headerView()->backgroundData(), v->backgroundData());
  expectMatchesGolden(views_fixtures::render(w), "about_panel_window");

  // Without its pictures: no logo, no background, the texts still there.
  const QByteArray resources = qgetenv("PELTRIX_RESOURCES");
  QTemporaryDir empty;
  qputenv("PELTRIX_RESOURCES", empty.path().toUtf8());
  auto* bare = platform::make<QVMeetingAboutView>(Rect(0, 0, 500, 265));
  if (resources.isEmpty()) {
    qunsetenv("PELTRIX_RESOURCES");
  } else {
    qputenv("PELTRIX_RESOURCES", resources);
  }
  views_fixtures::ShownWindow plain(Rect(100, 100, 500, 265));
  plain.content()->addSubview(bare);
  EXPECT_FALSE(hasPicture(bare->backgroundData()));
  EXPECT_FALSE(hasPicture(bare->aboutLogoView()->imageNormal()));
  EXPECT_FALSE(bare->labelVersionView()->text().isEmpty());
  expectMatchesGolden(views_fixtures::render(bare), "about_panel_without_pictures");
}

}  // namespace
