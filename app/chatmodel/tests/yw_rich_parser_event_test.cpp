/*
 * Checks the emotion table, the run and style readers, the picture-name test and the tick
 * arithmetic against the real emotion bundle, so the resource must be present. The cases use the
 * shared parser and take expected picture names from its own tables rather than fixed file names.
 * Small inputs are wrapped by a helper into the styled span a chat message arrives in, and results
 * are flattened to string lists for comparison. Later tests feed very deep, unclosed or very long
 * input, and one parses on two threads.
 */
#include "app/chatmodel/yw_rich_parser_event.h"

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>

#include <thread>

namespace {

const char kStartSpan[] = "<SPAN style =\"FONT-STYLE: normal; COLOR: #333333; FONT-SIZE: 10pt; FONT-WEIGHT: normal\">";

// Wraps the inner text in one styled span. parseRuns reads the direct children of the first span,
// so whatever is passed here becomes its candidates for runs.
QString markup(const char* inner) { return QString::fromUtf8(kStartSpan) + QString::fromUtf8(inner) + QStringLiteral("</SPAN>"); }

QStringList strings(const QVariantList& list) {
  QStringList out;
  for (const QVariant& v : list) out << v.toString();
  return out;
}

TEST(YWRichParserEvent, TheEmotionTableHasThirtySixDistinctEntries) {
  YWRichParserEvent* parser = YWRichParserEvent::sharedInstance();
  // This count holds even with no bundle, because an entry is appended for each name whether or
  // not its picture is known. The two sets below show that the tables were filled: with empty
  // tables each set would hold just the empty string.
  ASSERT_EQ(parser->emojiArray().size(), 36);
  QSet<QString> paths;
  QSet<QString> files;
  for (const QString& name : YWRichParserEvent::emotionNames()) {
    const QString path = parser->emojiPaths().value(name).toString();
    const QString file = parser->emojiImages().value(name).toString();
    EXPECT_TRUE(path.contains(QStringLiteral("emotion")) && (path.endsWith("png") || path.endsWith("gif"))) << path.toStdString();
    EXPECT_TRUE(YWRichParserEvent::isImage(file)) << file.toStdString();
    EXPECT_TRUE(QFileInfo(parser->imagePath(file)).isFile());
    paths.insert(path);
    files.insert(file);
  }
  EXPECT_EQ(paths.size(), 36);
  EXPECT_EQ(files.size(), 36);
  // Pins the start of the picker order. An entry holds one key at most, so firstKey is the
  // emotion's name.
  EXPECT_EQ(parser->emojiArray().at(0).toMap().firstKey(), QStringLiteral("亲亲"));
}

TEST(YWRichParserEvent, RunsOfReceivedMarkup) {
  YWRichParserEvent* parser = YWRichParserEvent::sharedInstance();
  const QString kiss = parser->emojiImages().value(QStringLiteral("亲亲")).toString();
  const QString kiss_src = parser->emojiPaths().value(QStringLiteral("亲亲")).toString();
  const QString img = QStringLiteral("<IMG src=\"%1\" width=auto height=auto thePath custom=\"false\">").arg(kiss_src);
  // Each row pairs mark-up with the runs expected from it. Unknown pictures, a break with
  // attributes and nested elements give no run, while the text on either side stays as separate
  // runs: "a" and "b" are not joined.
  struct Case {
    QString markup;
    QStringList runs;
  } cases[] = {
      {markup("a") .replace("</SPAN>", img + "b</SPAN>"), {"a", kiss, "b"}},
      {markup("a<BR>b<br><BR>c"), {"a", "\n", "b", "\n", "\n", "c"}},
      {markup("x&nbsp;y"), {QStringLiteral("x\u00A0y")}},
      {markup("&lt;b&gt;&amp;"), {"<b>&"}},
      {markup("a<IMG src=\"emotion/unknown.png\">b"), {"a", "b"}},
      {markup("a<IMG src=\"emotion/01.bmp\">b"), {"a", "b"}},
      {markup("a<SPAN>inner</SPAN>b") + "<SPAN>second</SPAN>", {"a", "b"}},
      {QStringLiteral("no span"), {}},
      {QStringLiteral(""), {}},
      {QString::fromUtf8(kStartSpan) + "open only", {"open only"}},
      {markup("a<script>alert(1)</script><iframe src=\"http://x\"></iframe><a href=\"http://x\">l</a>b"), {"a", "b"}},
      // A src is only looked up in the table: a remote one naming a known path shows the local
      // picture, any other gives nothing.
      {markup("<IMG src=\"http://127.0.0.1:1/") + kiss_src + "\">", {kiss}},
      {markup("<IMG src=\"http://127.0.0.1:1/face.png\">"), {}},
      {markup("a<br class=x>b"), {"a", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(strings(parser->getChatParserRichText(c.markup)), c.runs) << c.markup.toStdString();
  // The second form leaves the text's entities as they came.
  EXPECT_EQ(strings(parser->parseRuns(markup("&lt;&amp;"), false)), QStringList{"&lt;&amp;"});
}

TEST(YWRichParserEvent, StyleListOfReceivedMarkup) {
  // The property names vanish only in the upper-case spelling, which is why the lower-case row
  // keeps "color:" in its result.
  struct Case {
    QString markup;
    QStringList styles;
  } cases[] = {
      {markup("a"), {"normal", "#333333", "10pt", "normal"}},
      {QStringLiteral("<span style=\"FONT-WEIGHT: bold;\n COLOR:#FF0000\">a</span>"), {"bold", "#FF0000"}},
      {QStringLiteral("<span style=\"color: #FF0000\">a</span>"), {"color:#FF0000"}},
      {QStringLiteral("<span>a</span>"), {}},
      {QStringLiteral("nothing"), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(strings(YWRichParserEvent::getChatContentStyle(c.markup)), c.styles) << c.markup.toStdString();
}

TEST(YWRichParserEvent, HostileMarkupEndsBoundedAndQuiet) {
  YWRichParserEvent* parser = YWRichParserEvent::sharedInstance();
  const QString deep = QStringLiteral("<SPAN>") + QStringLiteral("<b>").repeated(10000) + QStringLiteral("x</SPAN>");
  // The text sits inside nested b elements, not directly in the span, so it makes no run. The
  // bound leaves room for how the HTML parser recovers from such depth.
  EXPECT_TRUE(parser->getChatParserRichText(deep).size() <= 1);
  const QString deep_spans = QStringLiteral("<div>").repeated(10000) + markup("in");
  parser->getChatParserRichText(deep_spans);  // no crash, no stack overflow
  const QString opens = QStringLiteral("<SPAN").repeated(10000);
  EXPECT_TRUE(parser->getChatParserRichText(opens).size() <= 1);
  QString nul = markup("a");
  // The closing tag is 7 characters long, so size - 8 puts the NUL just before the "a". No result
  // is asserted, only that the call returns.
  nul.insert(nul.size() - 8, QChar(0));
  parser->getChatParserRichText(nul);
  const QString latin = QString::fromLatin1("<SPAN>\xff\xfe\xc3</SPAN>");
  EXPECT_EQ(parser->getChatParserRichText(latin).size(), 1);
  // A single text of 1,048,576 characters must come back whole: kMaxRuns limits the number of
  // runs, not their length.
  const QString big = markup(QString(1 << 20, QLatin1Char('a')).toUtf8().constData());
  const QVariantList runs = parser->getChatParserRichText(big);
  ASSERT_EQ(runs.size(), 1);
  EXPECT_EQ(runs.at(0).toString().size(), 1 << 20);
  // 5000 pairs of text and break would make 10000 runs; the loop stops at kMaxRuns.
  const QString many = markup(QStringLiteral("a<br>").repeated(5000).toUtf8().constData());
  EXPECT_EQ(parser->getChatParserRichText(many).size(), YWRichParserEvent::kMaxRuns);
}

TEST(YWRichParserEvent, IsImageTakesOnlyListedExtensionsOfBundleFiles) {
  const QString file = YWRichParserEvent::sharedInstance()->emojiImages().value(QStringLiteral("色")).toString();
  EXPECT_TRUE(YWRichParserEvent::isImage(file));
  EXPECT_FALSE(YWRichParserEvent::isImage(file.toUpper()));  // "PNG": extension case counts
  // The extension is listed but the folder holds no such file. The plist two checks on is the
  // reverse: it lies in the bundle, but its extension is not listed.
  EXPECT_FALSE(YWRichParserEvent::isImage(QStringLiteral("99.png")));
  EXPECT_FALSE(YWRichParserEvent::isImage(QStringLiteral("../emotion.bundle/") + file));
  EXPECT_FALSE(YWRichParserEvent::isImage(QStringLiteral("emotionPath.plist")));
  EXPECT_EQ(YWRichParserEvent::timeStepValue(5, 5), 0u);
  EXPECT_EQ(YWRichParserEvent::timeStepValue(0, 1500000000), 1500u);
}

// The coordinator's queue and the main thread parse at once: each parse has its own document.
TEST(YWRichParserEvent, ParsesRunOnTwoThreadsAtOnce) {
  YWRichParserEvent* parser = YWRichParserEvent::sharedInstance();
  const QString text = markup("a<BR>b&amp;c");
  const QStringList expected = {"a", "\n", "b&c"};
  // Written by the worker alone and read only after join, so it needs no lock.
  QStringList other;
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i) other = strings(parser->getChatParserRichText(text));
  });
  QStringList mine;
  for (int i = 0; i < 200; ++i) mine = strings(parser->getChatParserRichText(text));
  worker.join();
  EXPECT_EQ(mine, expected);
  EXPECT_EQ(other, expected);
}

}  // namespace
