/*
 * Compares pictures of the whole chat panel with stored ones: as attendee, as host, and in a
 * window too low for the list. fill() lists three messages from others straight through the
 * coordinator and sends a fourth by keyboard, with clock steps between them that decide where time
 * rows stand.
 */
#include <QtGui/QImage>

#include "app/chat/tests/chat_panel_fixture.h"
#include "tests/support/qt/golden.h"

namespace {

using chat_test::ChatPanelTest;

QImage render(QWidget* view) {
  QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  // Only DrawChildren is passed, without the window background flag, so what no view paints keeps
  // the white filled in above.
  view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

class ChatPanelGolden : public ChatPanelTest {
 protected:
  void fill() {
    arrive(meeting_test::user(40, QStringLiteral("一位名字非常非常非常长的参会者")));
    auto say = [this](int64_t from, const char* name, const QString& rich, int type) {
      auto m = std::make_shared<YWChatMessage>();
      m->setRichText(rich);
      panel->insertMessageToShowList(
          coordinator()->receiveChatMessage(m, meeting_test::user(from, QString::fromUtf8(name)), nullptr, type), true);
    };
    const QString start = QStringLiteral("<SPAN style =\"FONT-STYLE: normal; COLOR: #333333; FONT-SIZE: 10pt; FONT-WEIGHT: normal\">");
    say(7, "Ann", start + "大家好<IMG src=\"emotion/31.png\">，今天的会议开始了</SPAN>", 2);
    clock.advanceMs(20000);
    say(40, "一位名字非常非常非常长的参会者", start + "私聊内容<IMG src=\"emotion/03.png\"><IMG src=\"emotion/16.png\"></SPAN>", 1);
    // The second message came 20 s after the first, within the 60 s gap, and gets no time row; the
    // third, 90 s after the second, gets one.
    clock.advanceMs(90000);
    say(7, "Ann",
        QStringLiteral("<SPAN style =\"FONT-STYLE: italic; COLOR: #D93A3A; FONT-SIZE: 14pt; FONT-WEIGHT: bold\">"
                       "加粗、倾斜的红色文字，比较长的一行会在百分之八十的宽度处换行继续显示</SPAN>"),
        2);
    fake().answer(89, 1);
    type(QStringLiteral("OK "));
    panel->insertEmotion(20);
    key(Qt::Key_Return);
    drain();
  }
};

TEST_F(ChatPanelGolden, ThePanelAsAttendeeAndAsHost) {
  fill();
  expectMatchesGolden(render(panel), QStringLiteral("chat_panel_attendee"));
  // The role is written straight into the user record, so the switches are refreshed by hand
  // before the second picture.
  center()->getUserSessionByID(5)->userInfo()->role = 1;
  panel->updateChatMessageCheckButtonState();
  type(QStringLiteral("draft"));
  drain();
  expectMatchesGolden(render(panel), QStringLiteral("chat_panel_host"));
}

TEST_F(ChatPanelGolden, APanel202PointsHighHasNoListLeft) {
  window->setContentSize(platform::Size(560, 202));
  panel->setFrame(platform::Rect(0, 0, 560, 202));
  drain();
  EXPECT_LE(panel->chatContainer()->frame().size.height, 0);
  expectMatchesGolden(render(panel), QStringLiteral("chat_panel_202"));
}

}  // namespace
