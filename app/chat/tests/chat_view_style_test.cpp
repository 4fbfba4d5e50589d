#include "app/chat/tests/chat_panel_fixture.h"

namespace {

using chat_test::ChatPanelTest;

TEST_F(ChatPanelTest, TheStyleBarSetsTheStyleOfMessagesSentAfter) {
  panel->chatStyleButtonDidPress();
  QVChatPenSelectView* bar = panel->chatSetWordView();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->boldButton()->state(), 0);
  EXPECT_EQ(bar->fontStyleButton()->state(), 0);
  bar->textItemButtonPressed(QVariant::fromValue<QObject*>(bar->boldButton()));
  bar->textItemButtonPressed(QVariant::fromValue<QObject*>(bar->fontStyleButton()));
  bar->colorItemButtonPressed(QVariant::fromValue<QObject*>(bar->colorButtons()[1].data()));
  bar->textPopUp()->selectItemWithTitle(QStringLiteral("18"));
  bar->fontSizeChosen({});
  EXPECT_EQ(bar->colorButtons()[1]->state(), 1);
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
