#include "app/chat/tests/chat_panel_fixture.h"
#include "app/platform/foundation/user_defaults.h"

namespace {

using chat_test::ChatPanelTest;

TEST_F(ChatPanelTest, TheStyleBarSetsTheStyleOfMessagesSentAfter) {
  panel->chatStyleButtonDidPress();
  QVChatPenSelectView* bar = panel->chatSetWordView();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->boldButton()->state(), 0);
  EXPECT_EQ(bar->fontStyleButton()->state(), 0);
  // The pen picker's text row: bold, font style, the size pop-up; no line sizes.
  EXPECT_EQ(bar->boldButton()->frame().origin.x, 4);
  EXPECT_EQ(bar->fontStyleButton()->frame().origin.x, 26);
  EXPECT_EQ(bar->textPopUp()->frame().origin.x, 48);
  EXPECT_EQ(bar->textPopUp()->titleOfSelectedItem(), QStringLiteral("10"));
  EXPECT_TRUE(bar->lineBtnList()[0]->isHidden());
  EXPECT_FALSE(bar->boldButton()->imageNormal() == nullptr);
  notifications.lines.clear();
  bar->textItemButtonPressed(QVariant::fromValue<QObject*>(bar->boldButton()));
  bar->textItemButtonPressed(QVariant::fromValue<QObject*>(bar->fontStyleButton()));
  bar->colorItemButtonPressed(QVariant::fromValue<QObject*>(bar->colorBtnList()[1].data()));
  bar->menuFontSizeWithUserRole(0);
  bar->menuItemCommonSelector(bar->textPopUp()->itemWithTitle(QStringLiteral("18")));
  EXPECT_EQ(bar->colorBtnList()[1]->state(), 1);
  EXPECT_EQ(bar->textPopUp()->titleOfSelectedItem(), QStringLiteral("18"));
  // Only the chat style changes: nothing of the annotation pen is stored or announced.
  drain();
  for (const QString& name : notifications.names()) EXPECT_FALSE(name.startsWith("penSelectView_")) << name.toStdString();
  for (const char* key : {"save.doc.annoText.fontSize", "save.doc.annoText.textColor", "save.doc.annoPen.lineColor"}) {
    EXPECT_FALSE(platform::UserDefaults::standardUserDefaults().objectForKey(QString::fromLatin1(key)).isValid()) << key;
  }
  type(QStringLiteral("loud"));
  EXPECT_EQ(panel->getCurrentChatMessage()->richText,
            QStringLiteral("<SPAN style =\"FONT-STYLE: italic; COLOR: #FF0000; FONT-SIZE: 18pt; FONT-WEIGHT: bold\">loud</SPAN>"));
  // Bold off again; the font style stays.
  bar->textItemButtonPressed(QVariant::fromValue<QObject*>(bar->boldButton()));
  EXPECT_EQ(panel->chatStyleDictionary().value(QStringLiteral("weight")).toString(), QStringLiteral("normal"));
  EXPECT_EQ(panel->chatStyleDictionary().value(QStringLiteral("fontStyle")).toString(), QStringLiteral("italic"));
  // The switches and the style button keep their places at the right edge.
  const double t = panel->toolsContainer()->frame().size.width;
  EXPECT_EQ(panel->chatStyleButton()->frame(), platform::Rect(t - 70, 5, 22, 22));
  EXPECT_LT(panel->labelPublic()->frame().origin.x + panel->labelPublic()->frame().size.width, t - 70);
}

}  // namespace
