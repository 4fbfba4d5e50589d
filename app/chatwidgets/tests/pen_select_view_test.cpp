/*
 * These tests drive the pen picker through its public methods and check three outcomes: which
 * buttons are on, what is stored in the user defaults, and which notifications are posted. The
 * fixture clears the picker's keys and the recorded notifications first, so each test starts with
 * nothing stored and sees only its own posts. The selected tool decides which key a press writes,
 * so tests set it before they press. Posts come on a later turn of the event loop, hence the drain
 * between a press and the check of its post.
 */
#include <gtest/gtest.h>

#include "app/chatwidgets/qv_pen_select_view.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/platform/appkit/event.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/user_defaults.h"

namespace {

using platform::Rect;

// The stored settings that outlive a test unless they are removed. A key the picker starts to
// write belongs here too, or one test's value would hide the missing-default path in the next.
const QStringList kKeys = {"save.doc.annoPen.lineSize",   "save.doc.annoPen.lineColor",  "save.doc.annoBrush.lineSize",
                           "save.doc.annoBrush.lineColor", "save.doc.annoLine.lineSize",  "save.doc.annoLine.lineColor",
                           "save.doc.annoRect.lineSize",  "save.doc.annoRect.lineColor", "save.doc.annoText.textColor",
                           "save.doc.annoText.fontSize"};

// Holds the window and the picker inside it. The base fixture supplies the recorded notifications
// and the draining.
class PenSelectView : public meeting_test::MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    // Cleared before the picker is made, so that it can't pick up a value left by an earlier test.
    for (const QString& key : kKeys) defaults().removeObjectForKey(key);
    window.reset(platform::make<platform::Window>(Rect(100, 100, 400, 200)));
    picker = platform::make<QVPenSelectView>(Rect(0, 0, QVPenSelectView::kWidth, QVPenSelectView::kHeight),
                                             window->contentView());
    window->makeKeyAndOrderFront();
    drain();
    // Cleared last, after the drain, so that posts caused by making and showing the window aren't
    // counted in a test.
    notifications.lines.clear();
  }
  void TearDown() override {
    // The override is static and would otherwise move the pointer for later tests as well.
    platform::Event::setMouseLocationOverride(std::nullopt);
    window.reset();
    // Drained once the window is gone, so that events still queued run before the base fixture is
    // taken down.
    drain();
    MeetingTest::TearDown();
  }
  static platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }
  // A missing key reads as an empty string, which is how a test checks that nothing was stored.
  static QString stored(const char* key) { return defaults().objectForKey(QString::fromLatin1(key)).toString(); }
  // The tags of the buttons that are on.
  static std::vector<qint64> on(const std::vector<QPointer<QVBaseButton>>& list) {
    std::vector<qint64> tags;
    for (const auto& b : list) if (b->state() == 1) tags.push_back(b->tag());
    return tags;
  }
  // The button actions take their sender as a QVariant; this wraps it as a plain QObject pointer.
  static QVariant sender(QObject* o) { return QVariant::fromValue(o); }
  std::unique_ptr<platform::Window> window;
  // Not deleted here: it is made with the window's content view as parent, and TearDown resets
  // only the window.
  QVPenSelectView* picker = nullptr;
};

TEST_F(PenSelectView, ShowingAToolWritesItsMissingDefaultsAndTurnsOnItsButtons) {
  struct Case {
    qint64 tool;
    const char* lineKey;
    const char* lineValue;
    qint64 lineOn;
    const char* colourKey;
  };
  const Case cases[] = {
      {2, "save.doc.annoPen.lineSize", "3", 102, "save.doc.annoPen.lineColor"},
      {3, "save.doc.annoBrush.lineSize", "6", 103, "save.doc.annoBrush.lineColor"},
      {4, "save.doc.annoLine.lineSize", "3", 102, "save.doc.annoLine.lineColor"},
      {5, "save.doc.annoRect.lineSize", "3", 102, "save.doc.annoRect.lineColor"},
  };
  // The same buttons serve all four tools, so the expected line tag goes 102, 103, 102, 102. The
  // one-element lists also prove that the button of the tool before was turned off.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    picker->updatePenSelectShowStateWithTag(c.tool);
    EXPECT_EQ(stored(c.lineKey), QString::fromLatin1(c.lineValue));
    EXPECT_EQ(stored(c.colourKey), QStringLiteral("0"));
    EXPECT_EQ(on(picker->lineBtnList()), std::vector<qint64>{c.lineOn});
    EXPECT_EQ(on(picker->colorBtnList()), std::vector<qint64>{1});
  }
  // The text tool: its font size and colour, the line buttons left alone.
  picker->updatePenSelectShowStateWithTag(9);
  EXPECT_EQ(stored("save.doc.annoText.fontSize"), QStringLiteral("12"));
  EXPECT_EQ(stored("save.doc.annoText.textColor"), QStringLiteral("0"));
  // 102 is what the rectangle tool, the last in the table, left on.
  EXPECT_EQ(on(picker->lineBtnList()), std::vector<qint64>{102});
  // A stored value outside the table turns on the first button and stays as it is.
  defaults().setObject(QStringLiteral("4.5"), QStringLiteral("save.doc.annoPen.lineSize"));
  defaults().setObject(QStringLiteral("12345"), QStringLiteral("save.doc.annoPen.lineColor"));
  // Turned on by hand, so that the update has to turn off button 6 as well as turn on button 1.
  picker->colorItemWithItemID(6)->setState(1);
  picker->updatePenSelectShowStateWithTag(2);
  EXPECT_EQ(on(picker->lineBtnList()), std::vector<qint64>{101});
  EXPECT_EQ(on(picker->colorBtnList()), std::vector<qint64>{1});
  // The fallback is for display only: button 101 is on while "4.5" is still stored.
  EXPECT_EQ(stored("save.doc.annoPen.lineSize"), QStringLiteral("4.5"));
  // Other tags change nothing.
  picker->updatePenSelectShowStateWithTag(7);
  // Still 101, the state the pen left behind.
  EXPECT_EQ(on(picker->lineBtnList()), std::vector<qint64>{101});
}

TEST_F(PenSelectView, TheLayoutPlacesTheFrontGroupTheSeparatorAndTheColours) {
  const auto xs = [](const auto& list) {
    std::vector<double> out;
    for (const auto& v : list) out.push_back(v->frame().origin.x);
    return out;
  };
  // The buttons stand 22 apart, so a fourth would begin at 48 + 22 = 70, which is where the
  // separator stands. The first colour follows at 73, two past the separator's right edge at 71.
  EXPECT_EQ(xs(picker->lineBtnList()), (std::vector<double>{4, 26, 48}));
  EXPECT_FALSE(picker->lineBtnList()[0]->isHidden());
  EXPECT_TRUE(picker->textPopUp()->isHidden());
  EXPECT_EQ(picker->separImgList()[0]->frame(), Rect(70, 6, 1, 24));
  const std::vector<double> colours = xs(picker->colorBtnList());
  EXPECT_EQ(colours.front(), 73);
  EXPECT_EQ(colours.back(), 227);
  // The last colour begins at 227 and is 20 wide, so the row ends at 247.
  EXPECT_EQ(picker->colorBtnList().back()->frame().origin.x + picker->colorBtnList().back()->frame().size.width, 247);

  picker->setShowState(1);
  picker->layoutAllSubviews();
  EXPECT_TRUE(picker->lineBtnList()[0]->isHidden());
  EXPECT_FALSE(picker->textPopUp()->isHidden());
  EXPECT_EQ(picker->textPopUp()->frame(), Rect(6, 5, 60, 26));
  // The pop-up is 60 wide from 6 and ends at 66, yet the separator stays at 70, as with the line
  // buttons.
  EXPECT_EQ(picker->separImgList()[0]->frame().origin.x, 70);

  picker->setShowState(5);  // no front group
  picker->layoutAllSubviews();
  EXPECT_TRUE(picker->textPopUp()->isHidden());
  // With no front group the separator moves to 4, where the first line button would have begun.
  EXPECT_EQ(picker->separImgList()[0]->frame().origin.x, 4);
}

TEST_F(PenSelectView, APressIsStoredAtOnceAndAnnouncedOnALaterTurn) {
  // The tool chooses the key: with 9 selected, a colour press is stored under the text tool's
  // colour.
  picker->setSelectForTag(9);
  picker->colorItemButtonPressed(sender(picker->colorItemWithItemID(5)));
  EXPECT_EQ(stored("save.doc.annoText.textColor"), QStringLiteral("16711680"));
  EXPECT_TRUE(notifications.lines.isEmpty());  // not from inside the action
  drain();
  // The whole list is compared, so a second post of any kind fails here too.
  EXPECT_EQ(notifications.names(), QStringList{"penSelectView_colorItemButtonPressed:"});
  const QString line = notifications.lines.value(0);
  EXPECT_TRUE(line.contains("itemTag=5") && line.contains("itemState=1") && line.contains("selectForTag=9")) << line.toStdString();
  EXPECT_EQ(on(picker->colorBtnList()), std::vector<qint64>{5});

  // The text tool has no line size: the button turns on, nothing is stored or posted.
  notifications.lines.clear();
  picker->lineItemButtonPressed(sender(picker->lineItemWithItemID(103)));
  drain();
  EXPECT_EQ(on(picker->lineBtnList()), std::vector<qint64>{103});
  EXPECT_TRUE(notifications.lines.isEmpty());
  // Neither the pen nor the brush may receive a size pressed while the text tool is selected.
  for (const char* key : {"save.doc.annoPen.lineSize", "save.doc.annoBrush.lineSize"}) EXPECT_EQ(stored(key), QString());

  // The pen: the same button twice stores and posts twice; no tool stores nothing.
  picker->setSelectForTag(2);
  picker->lineItemButtonPressed(sender(picker->lineItemWithItemID(103)));
  picker->lineItemButtonPressed(sender(picker->lineItemWithItemID(103)));
  drain();
  EXPECT_EQ(stored("save.doc.annoPen.lineSize"), QStringLiteral("6"));
  EXPECT_EQ(notifications.of("penSelectView_lineItemButtonPressed:").size(), 2);
  picker->setSelectForTag(-1);
  // The two line posts above are still recorded and would hide whether the next press posts.
  notifications.lines.clear();
  picker->colorItemButtonPressed(sender(picker->colorItemWithItemID(2)));
  drain();
  EXPECT_TRUE(notifications.lines.isEmpty());
}

TEST_F(PenSelectView, TheSizeMenuMarksTheStoredSizeAndAChoiceIsStoredAndAnnounced) {
  defaults().setObject(QString(), QStringLiteral("save.doc.annoText.fontSize"));  // empty: "12" is written
  // Building the menu writes the missing default, fills the pop-up and marks the current size.
  platform::Menu* menu = picker->menuFontSizeWithUserRole(0);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(stored("save.doc.annoText.fontSize"), QStringLiteral("12"));
  EXPECT_EQ(picker->textPopUp()->itemTitles(), QVPenSelectView::fontSizes());
  QStringList marked;
  for (platform::MenuItem* item : picker->textPopUp()->itemArray()) if (item->state() == 1) marked << item->title();
  // Gathering all marked titles shows that exactly one item is marked, not merely that "12" is
  // among them.
  EXPECT_EQ(marked, QStringList{"12"});

  picker->menuItemCommonSelector(picker->textPopUp()->itemWithTitle(QStringLiteral("20")));
  EXPECT_EQ(stored("save.doc.annoText.fontSize"), QStringLiteral("20"));
  EXPECT_EQ(picker->textPopUp()->titleOfSelectedItem(), QStringLiteral("20"));
  drain();
  const QStringList posts = notifications.of("penSelectView_menuItemCommonSelector:");
  ASSERT_EQ(posts.size(), 1);
  // The item's tag is the font size itself, so choosing "20" posts 20 in both fields.
  EXPECT_TRUE(posts[0].contains("selectTextFontSize=20") && posts[0].contains("itemTag=20")) << posts[0].toStdString();
}

TEST_F(PenSelectView, LeavingThePickerPostsOnceAndAFalseExitNothing) {
  // From the picker's own coordinates to the window's, then to the screen's, since the mouse
  // override is given in screen coordinates.
  const platform::Rect onScreen = window->convertRectToScreen(picker->convertRectToView(picker->bounds(), nullptr));
  platform::Event::setMouseLocationOverride(platform::Point(platform::midX(onScreen), platform::midY(onScreen)));
  // The event is null, so the picker must judge by the pointer's position. Here that is the middle
  // of the picker, so the exit is a false one.
  picker->mouseExited(nullptr);
  drain();
  EXPECT_TRUE(notifications.lines.isEmpty());
  // 40 past the right edge at the same height, which is truly outside.
  platform::Event::setMouseLocationOverride(platform::Point(platform::maxX(onScreen) + 40, platform::midY(onScreen)));
  picker->mouseExited(nullptr);
  drain();
  EXPECT_EQ(notifications.names(), QStringList{"penSelectView_didMouseExited:"});
}

}  // namespace
