/*
 * Drives the chat panel's input to show how a message becomes plain text and mark-up, and how
 * mark-up becomes styled text again. Input is typed or inserted into the panel,
 * getCurrentChatMessage() builds the message from it, and the result is compared with literal
 * strings, with the application's own parser and with two outside readers. The last test skips the
 * builder and hands ready-made runs and styles to getChatAttributeString(). The outside readers
 * are real processes, so python3 and xmllint have to be installed for the round trip to pass.
 */
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include "app/chat/tests/chat_panel_fixture.h"
#include "tests/support/python_script.h"

namespace {

using chat_test::ChatPanelTest;

// The opening tag for a panel whose style nobody has changed. Comparison is by exact string, so a
// change in the builder's spacing, letter case or order of properties fails here.
const QString kStart = QStringLiteral("<SPAN style =\"FONT-STYLE: normal; COLOR: #333333; FONT-SIZE: 10pt; FONT-WEIGHT: normal\">");

// Numbers count from 1 and are padded to two digits, while insertEmotion() counts from 0:
// insertEmotion(0) is expected as img(1), "emotion/01.png", and insertEmotion(2) as img(3),
// "emotion/03.png".
QString img(int n) {
  return QStringLiteral("<IMG src=\"emotion/%1.png\" width=auto height=auto thePath custom=\"false\">")
      .arg(n, 2, 10, QLatin1Char('0'));
}

TEST_F(ChatPanelTest, TheBuilderWritesTextEmotionsAndEntities) {
  struct Case {
    std::function<void(ChatPanelTest*)> input;
    QString text;
    QString markup;
  } cases[] = {
      {[](ChatPanelTest* t) {
         t->type(QStringLiteral("a"));
         t->panel->insertEmotion(0);
         t->type(QStringLiteral("b"));
       },
       QStringLiteral("a【亲亲】b"), kStart + "a" + img(1) + "b</SPAN>"},
      {[](ChatPanelTest* t) {
         t->panel->insertEmotion(0);
         t->panel->insertEmotion(2);
       },
       QStringLiteral("【亲亲】【色】"), kStart + img(1) + img(3) + "</SPAN>"},
      {[](ChatPanelTest* t) { t->type(QStringLiteral("x <y>")); }, QStringLiteral("x <y>"),
       kStart + "x&nbsp;&lt;y&gt;</SPAN>"},
      // An entity typed as text: decoded in the plain text, escaped in the mark-up.
      {[](ChatPanelTest* t) { t->type(QStringLiteral("&lt;")); }, QStringLiteral("<"), kStart + "&amp;lt;</SPAN>"},
      // "⌘" is text like any other; the emotions keep their places.
      {[](ChatPanelTest* t) {
         t->type(QStringLiteral("⌘"));
         t->panel->insertEmotion(1);
         t->type(QStringLiteral("⌘"));
       },
       QStringLiteral("⌘【弱爆】⌘"), kStart + "⌘" + img(2) + "⌘</SPAN>"},
      // A stray attachment character is dropped from both.
      {[](ChatPanelTest* t) { t->type(QString(platform::AttributedString::kAttachmentCharacter) + "z"); },
       QStringLiteral("z"), kStart + "z</SPAN>"},
  };
  // The cases share one panel, so the input is emptied first; otherwise a case would also build
  // what the one before it left behind.
  for (const Case& c : cases) {
    panel->textInputView()->setString(QString());
    c.input(this);
    const YWChatMessagePtr built = panel->getCurrentChatMessage();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->text, c.text);
    EXPECT_EQ(built->richText, c.markup);
  }
  // An empty input gives no message at all, not an empty SPAN, so callers have to check for null
  // before they use the result.
  panel->textInputView()->setString(QString());
  EXPECT_EQ(panel->getCurrentChatMessage(), nullptr);
}

// Every emotion and every escaped character goes through the builder and comes back out of the
// parser as it went in; python3's html.parser and xmllint read the same mark-up.
TEST_F(ChatPanelTest, BuiltMarkupParsesBackAndOutsideReadersAgree) {
  // Holds the characters with a meaning in mark-up, single spaces between them and one line break.
  // The break matters for the counts below, because it splits the text into three runs.
  const QString text = QStringLiteral("& < > \" ' / \\ a\nb");
  type(QStringLiteral("t"));
  for (int i = 0; i < 36; ++i) panel->insertEmotion(i);
  panel->textInputView()->textEdit()->textCursor().insertText(text);
  const YWChatMessagePtr built = panel->getCurrentChatMessage();
  const QVariantList runs = YWRichParserEvent::sharedInstance()->getChatParserRichText(built->richText);
  // That is 40 runs: "t" at 0, the 36 emotions at 1 to 36, then the text up to "a" at 37, the line
  // break at 38 and " b" without its space, just "b", at 39.
  ASSERT_EQ(runs.size(), 1 + 36 + 3);
  EXPECT_EQ(runs[0].toString(), QStringLiteral("t"));
  // The parser gives an emotion back as its bare file name, without the "emotion/" folder the
  // mark-up has: run 1 is "01.png" and run 36 is "36.png".
  for (int i = 0; i < 36; ++i) EXPECT_EQ(runs[1 + i].toString(), QStringLiteral("%1.png").arg(i + 1, 2, 10, QLatin1Char('0')));
  QString back = runs[37].toString() + runs[38].toString() + runs[39].toString();
  // The builder writes a space as &nbsp;, which the parser returns as U+00A0, so the text only
  // compares equal once those are plain spaces again.
  back.replace(QChar(0x00A0), QLatin1Char(' '));
  EXPECT_EQ(back, text);

  // Prints one line per image, line break or stretch of text, to match the runs above. HTMLParser
  // lower-cases tag names, so 'img' also catches IMG. With convert_charrefs on, entities arrive
  // already decoded inside the text rather than as separate calls.
  const std::string script =
      "import sys, html.parser\n"
      "class P(html.parser.HTMLParser):\n"
      "  def __init__(s):\n"
      "    super().__init__(convert_charrefs=True); s.out=[]\n"
      "  def handle_starttag(s, tag, attrs):\n"
      "    if tag=='img': s.out.append('IMG '+dict(attrs)['src'])\n"
      "    if tag=='br': s.out.append('BR')\n"
      "  def handle_data(s, d): s.out.append('T '+d.replace('\\xa0',' '))\n"
      "p=P(); p.feed(sys.stdin.read()); print('\\n'.join(p.out))\n";
  std::string output;
  ASSERT_TRUE(corvane_test::RunPythonScript(script, built->richText.toStdString(), output));
  // Trimming removes the newline that print() adds; without it the split would give a 41st, empty
  // line.
  const QStringList lines = QString::fromStdString(output).trimmed().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 1 + 36 + 3);
  EXPECT_EQ(lines[1], QStringLiteral("IMG emotion/01.png"));
  // The three lines are joined without separators: "T " and the text up to "a", then "BR", then "T
  // b", which reads as "aBRT b" at the seam.
  EXPECT_EQ(lines[37] + lines[38] + lines[39], QStringLiteral("T & < > \" ' / \\ aBRT b"));

  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("m.html")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(built->richText.toUtf8());
  // Closing flushes the buffered bytes; xmllint opens the file by name and could otherwise find it
  // empty.
  file.close();
  QProcess xmllint;
  xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), file.fileName()});
  // Also false when the program could not be started, so a machine without xmllint fails here
  // instead of passing unchecked.
  ASSERT_TRUE(xmllint.waitForFinished(30000));
  // The streamed message is evaluated only on failure, so on success the error output is still
  // unread for the next check, which demands that xmllint had no complaint at all.
  EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
  EXPECT_TRUE(xmllint.readAllStandardError().isEmpty());
}

TEST_F(ChatPanelTest, StyledTextOfRuns) {
  // The middle run is turned into an attachment by its form, an image file name; its neighbours
  // stay text.
  const QVariantList runs = {QStringLiteral("a"), QStringLiteral("05.png"), QStringLiteral("b")};
  const platform::AttributedString plain = panel->getChatAttributeString(runs, nullptr);
  ASSERT_EQ(plain.runs().size(), 3u);
  EXPECT_TRUE(plain.runs()[1].attributes.attachment.has_value());
  EXPECT_EQ(plain.runs()[0].attributes.foregroundColor->toQColor(), QColor(Qt::black));
  // Same order as in the SPAN: font style, colour, size, weight. Style, colour and weight are
  // taken over, but the size is not: "30pt" comes out as 13 points.
  const QVariantList styles = {QStringLiteral("italic"), QStringLiteral("#FF0000"), QStringLiteral("30pt"),
                               QStringLiteral("bold")};
  const platform::AttributedString styled = panel->getChatAttributeString({QStringLiteral("x")}, &styles);
  const QFont font = styled.runs()[0].attributes.font->qfont();
  EXPECT_TRUE(font.bold());
  EXPECT_TRUE(font.italic());
  EXPECT_DOUBLE_EQ(styled.runs()[0].attributes.font->pointSize(), 13.0);
  EXPECT_EQ(styled.runs()[0].attributes.foregroundColor->toQColor().red(), 255);
  // An empty list differs from a null pointer: null gives the default look, black text, while an
  // empty list leaves the font unset.
  const QVariantList none;
  EXPECT_FALSE(panel->getChatAttributeString({QStringLiteral("x")}, &none).runs()[0].attributes.font.has_value());
  EXPECT_EQ(panel->getChatAttributeString({}, nullptr).length(), 0);
}

}  // namespace
