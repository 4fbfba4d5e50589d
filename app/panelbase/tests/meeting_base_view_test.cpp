// The panel frame: strip and button layout, the key mapping with the return code, a subclass's
// overrides, and its look.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <memory>

#include "app/panelbase/qv_meeting_base_view.h"
#include "app/platform/appkit/window.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/golden.h"

namespace {

using platform::Rect;

// A panel whose cancel only counts, built with a chosen inset.
class CountingPanel : public QVMeetingBaseView {
  Q_OBJECT
 public:
  int cancels = 0;
  QString viewTitleString() const override { return QStringLiteral("测试面板"); }
  void initWithFrame(const Rect& frame) override {
    QVMeetingBaseView::initWithFrame(frame);
    initAllVariable();
    setPanelLayerBackground();
  }
  void build(double left) {
    // The inset comes first because the build ends with a layout that reads it; set later, it
    // would wait for the next layout.
    setLeftContainer(left);
    installAllSubviews();
  }
  // Leaves out the base's work on purpose of the count: the window stays open and the return code
  // stays as it was.
  Q_INVOKABLE void cancelButtonDidPressed(const QVariant&) override { ++cancels; }
};

// Checks the frames for a 460 by 265 panel, first with the default inset of 30 and centred
// buttons, then with buttons at the top, and last with no inset.
TEST(PanelBaseView, StripsContainerAndButtonsFollowTheLayoutTable) {
  std::unique_ptr<QVMeetingBaseView> panel(platform::make<QVMeetingBaseView>(Rect(0, 0, 460, 265)));
  panel->installAllSubviews();
  panel->installAllSubviews();  // guarded: one set of strips
  // Title strip, tool strip and container; the label and the buttons are children of the strips
  // and don't count here.
  EXPECT_EQ(panel->subviews().size(), 3u);
  EXPECT_EQ(panel->titleContainer()->frame(), Rect(0, 209, 460, 56));
  EXPECT_EQ(panel->toolsContainer()->frame(), Rect(0, 0, 460, 72));
  // y is 72 + 30, the width 460 - 2 * 30, and the height 265 - 56 - 72 - 2 * 30 = 77.
  EXPECT_EQ(panel->containerView()->frame(), Rect(30, 102, 400, 77));
  // x is 460 - 130 = 330 and y is (72 - 26) / 2 = 23.
  EXPECT_EQ(panel->enterButton()->frame(), Rect(330, 23, 100, 26));
  EXPECT_EQ(panel->cancelButton()->frame(), Rect(200, 23, 100, 26));
  EXPECT_EQ(panel->labelTitle()->text(), QStringLiteral("设置"));
  EXPECT_EQ(panel->labelTitle()->frame(), Rect(30, 15, 400, 26));

  panel->setIsToolsAlginTop(true);
  EXPECT_EQ(panel->enterButton()->frame().origin.y, 23);  // nothing moves before the next layout
  // The size is the one it already has; the call is there to bring about a layout, after which y
  // is 72 - 26 = 46.
  panel->setFrameSize({460, 265});
  EXPECT_EQ(panel->enterButton()->frame().origin.y, 46);
  EXPECT_EQ(panel->cancelButton()->frame().origin.y, 46);

  std::unique_ptr<CountingPanel> full(platform::make<CountingPanel>(Rect(0, 0, 460, 265)));
  full->build(0);
  // Without an inset the container fills the space between the strips: 265 - 56 - 72 = 137.
  EXPECT_EQ(full->containerView()->frame(), Rect(0, 72, 460, 137));
  EXPECT_EQ(full->labelTitle()->text(), QStringLiteral("测试面板"));
}

// Each case sends one real key click to a fresh window, so a window closed by one case can't
// affect the next.
TEST(PanelBaseView, KeysSetTheReturnCodeAndCloseThePanelWindow) {
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool actionKeys;
    qint64 code;
    bool closes;
  };
  const Case cases[] = {
      {"Return", Qt::Key_Return, Qt::NoModifier, true, -1000, true},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, true, -1000, true},
      {"Escape", Qt::Key_Escape, Qt::NoModifier, true, 0, true},
      {"Space", Qt::Key_Space, Qt::NoModifier, true, 7, false},
      {"Return, keys off", Qt::Key_Return, Qt::NoModifier, false, 7, false},
      {"Escape, keys off", Qt::Key_Escape, Qt::NoModifier, false, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = std::unique_ptr<platform::Window>(platform::make<platform::Window>(Rect(100, 100, 460, 265)));
    auto* panel = platform::make<QVMeetingBaseView>(Rect(0, 0, 460, 265));
    panel->installAllSubviews();
    window->setContentView(panel);
    window->makeKeyAndOrderFront();
    peltrix_test::drainEvents();
    // The click goes to the window, which hands it to its first responder; without this the
    // panel's keyDown might not see the key.
    ASSERT_TRUE(window->makeFirstResponder(panel));
    // 7 is neither of the codes the handlers store, so a 0 after Escape proves that cancel ran and
    // a remaining 7 that no handler did.
    panel->setReturnCode(7);
    panel->setIsActionKeyDownEvent(c.actionKeys);
    QTest::keyClick(window.get(), c.key, c.modifiers);
    // Read after the window may have closed, so the panel has to outlive closeWindow.
    EXPECT_EQ(panel->returnCode(), c.code);
    EXPECT_EQ(window->isVisible(), !c.closes);
  }
}

// Both keys go to one window, which works only because the overridden cancel doesn't close it;
// Escape therefore has to come before Return.
TEST(PanelBaseView, EscapeRunsASubclassOverrideAndKeysWorkWithHiddenButtons) {
  auto window = std::unique_ptr<platform::Window>(platform::make<platform::Window>(Rect(100, 100, 460, 265)));
  auto* panel = platform::make<CountingPanel>(Rect(0, 0, 460, 265));
  panel->build(30);
  window->setContentView(panel);
  window->makeKeyAndOrderFront();
  peltrix_test::drainEvents();
  ASSERT_TRUE(window->makeFirstResponder(panel));
  panel->enterButton()->setHidden(true);
  panel->cancelButton()->setHidden(true);
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_EQ(panel->cancels, 1);
  // Still open, which shows that the override ran in place of the base's cancel and not in
  // addition to it.
  EXPECT_TRUE(window->isVisible());
  QTest::keyClick(window.get(), Qt::Key_Return);  // hidden buttons: the keys still work
  // CountingPanel doesn't override the confirm handler, so Return takes the base's path: it stores
  // the code and closes.
  EXPECT_EQ(panel->returnCode(), -1000);
  EXPECT_FALSE(window->isVisible());
}

TEST(PanelBaseView, LooksAsDrawn) {
  std::unique_ptr<QVMeetingBaseView> panel(platform::make<QVMeetingBaseView>(Rect(0, 0, 460, 265)));
  panel->installAllSubviews();
  // Compares the drawn panel with the stored image of this name, so a change to strip colours,
  // lines, title or buttons can fail here while the frame checks still pass.
  expectMatchesGolden(views_fixtures::render(panel.get()), "panel_base_view");
}

}  // namespace

#include "meeting_base_view_test.moc"
