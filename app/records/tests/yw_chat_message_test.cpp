/*
 * Checks the chat text transforms, the time-bearing message IDs and the record ID counter. Table
 * cases pin each transform's result, then random texts compare the two scans with regular
 * expressions that serve as their specification, and long inputs exercise the scans at size. The
 * counter tests run on a fake platform clock, so they control the tick, while the counter itself
 * is static and keeps its value from one test to the next in a process.
 */
#include "app/records/yw_chat_message.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include <random>
#include <set>
#include <thread>
#include <vector>

#include "app/records/yw_chat_message_info.h"
#include "tests/support/qt/fake_platform_clock.h"

namespace {

TEST(YWChatMessage, TheMessageIDCarriesTheSendTimeAsATimeOrderedUUID) {
  // RFC 9562, appendix A.6: the version 7 example of 2022-02-22 19:22:22 UTC.
  EXPECT_EQ(YWChatMessage::sendTimeOfID(QStringLiteral("017F22E2-79B0-7CC3-98C4-DC0C0C07398F")), 1645557742000);
  EXPECT_EQ(YWChatMessage::sendTimeOfID(QStringLiteral("017f22e2-79b0-7cc3-98c4-dc0c0c07398f")), 1645557742000);
  // Other versions, other variants and other texts carry no time.
  for (const char* other : {"919108F7-52D1-4320-9BAC-F847DB4148A8", "017F22E2-79B0-7CC3-18C4-DC0C0C07398F",
                            "017F22E2-79B0-6CC3-98C4-DC0C0C07398F", "m1", "", "017F22E2-79B0-7CC3-98C4"}) {
    // The first text is version 4, the second has a variant digit of 1 instead of 8 to B, the
    // third is version 6, and the rest do not parse as a UUID.
    EXPECT_EQ(YWChatMessage::sendTimeOfID(QString::fromLatin1(other)), std::nullopt) << other;
  }
  // Made here: the form, the version and variant, the time back, and no two alike in one millisecond.
  const QRegularExpression form(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-7[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
  std::set<QString> seen;
  for (int i = 0; i < 200; ++i) {
    const QString id = YWChatMessage::timeOrderedID(1645557742000);
    EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
    EXPECT_TRUE(id.startsWith(QLatin1String("017F22E2-79B0-7"))) << id.toStdString();
    EXPECT_EQ(YWChatMessage::sendTimeOfID(id), 1645557742000);
    seen.insert(id);
  }
  // All 200 IDs share one timestamp and version digit, so only the 74 random bits keep them apart:
  // ten random bytes less four version bits and two variant bits.
  EXPECT_EQ(seen.size(), 200u);
}

TEST(YWChatMessage, SetTextDecodesTheEntitiesInTheirOrder) {
  struct Case {
    const char* given;
    const char* stored;
  } cases[] = {
      {"a&amp;b", "a&b"},
      {"one<br>two", "one two"},
      {"&amp;nbsp;", " "},       // "&amp;" gives "&nbsp;", which the next step decodes
      {"&amp;lt;", "&lt;"},      // "&lt;" was decoded before "&amp;" made it
      {"&#47;&#92;&#39;&quot;", "/\\'\""},
      {"<BR>", "<BR>"},          // only the lower-case break is a space
      {"plain", "plain"},
  };
  for (const Case& c : cases) {
    YWChatMessage message;
    message.setText(QString::fromUtf8(c.given));
    EXPECT_EQ(message.text, QString::fromUtf8(c.stored)) << c.given;
  }
}

TEST(YWChatMessage, SetRichTextKeepsFromTheFirstSpanToTheLastEnd) {
  struct Case {
    const char* given;
    const char* stored;  // nullptr: none
  } cases[] = {
      {"before<SPAN style=\"x\">a</SPAN>after", "<SPAN style=\"x\">a</SPAN>"},
      {"<SPAN>a</SPAN> mid <SPAN>b</SPAN>", "<SPAN>a</SPAN> mid <SPAN>b</SPAN>"},
      {"<span>lower</span>", "<span>lower</span>"},
      {"no span here", nullptr},
      {"<SPAN>open only", nullptr},
      {"<SPAN\n>a</SPAN><SPAN>b</SPAN>", "<SPAN>b</SPAN>"},  // the first tag's ">" is on another line
      {"<SPAN>a\nb</SPAN>", "<SPAN>a\nb</SPAN>"},             // the content may cross lines
  };
  for (const Case& c : cases) {
    YWChatMessage message;
    message.setRichText(QString::fromUtf8(c.given));
    if (c.stored == nullptr) {
      EXPECT_TRUE(message.richText.isNull()) << c.given;
    } else {
      EXPECT_EQ(message.richText, QString::fromUtf8(c.stored)) << c.given;
    }
  }
}

// The linear scans give what the two regular expressions they replace give, on many small texts
// made of the pieces that matter.
TEST(YWChatMessage, ScansAgreeWithTheRegularExpressions) {
  // Without the dot-matches-everything option, ".*?" stops at a line break, so a start tag must
  // close on its own line, while "[\s|\S]*" crosses lines and greedily reaches the last end tag.
  static const QRegularExpression span_part(QStringLiteral("<SPAN.*?>[\\s|\\S]*</SPAN>"),
                                            QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression inner(QStringLiteral("<span>(.*?)</span>"), QRegularExpression::CaseInsensitiveOption);
  const QStringList pieces = {"<SPAN", "<span>", ">", "</SPAN>", "</span>", "\n", "a", "|", " x=1"};
  // The fixed seed yields the same 20000 texts on each run, so a failure can be reproduced; a
  // count of 0 to 8 pieces includes the empty text.
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    QString text;
    const int count = static_cast<int>(random() % 9);
    for (int i = 0; i < count; ++i) text += pieces[static_cast<int>(random() % pieces.size())];
    QString expected_part;
    QRegularExpressionMatchIterator parts = span_part.globalMatch(text);
    while (parts.hasNext()) expected_part = parts.next().captured(0);
    // QString equality treats null and empty as equal, so these comparisons check the content
    // only.
    ASSERT_EQ(YWChatMessage::spanPart(text), expected_part) << text.toStdString();
    QString expected_inner;
    QRegularExpressionMatchIterator inners = inner.globalMatch(text);
    while (inners.hasNext()) expected_inner = inners.next().captured(1);
    ASSERT_EQ(YWChatMessage::lastSpanInnerText(text), expected_inner) << text.toStdString();
  }
}

TEST(YWChatMessage, ManyUnclosedStartTagsCostAScanOnly) {
  const QString opens = QStringLiteral("<SPAN").repeated(10000) + QStringLiteral("</SPAN>");
  EXPECT_TRUE(YWChatMessage::spanPart(opens).isNull());  // no ">" before the last end tag
  // Each of the 10000 opening tags is cut off by its line break; the one remembered "</span>"
  // position serves them all, and only the final pair counts.
  const QString inners = QStringLiteral("<span>\n").repeated(10000) + QStringLiteral("<span>x</span>");
  EXPECT_EQ(YWChatMessage::lastSpanInnerText(inners), QStringLiteral("x"));
  const QString big = QStringLiteral("<SPAN>") + QString(1 << 20, QLatin1Char('a')) + QStringLiteral("</SPAN>");
  EXPECT_EQ(YWChatMessage::spanPart(big).size(), big.size());
}

TEST(YWChatMessageInfo, IdsStrictlyIncreaseUnderAStillOrBackwardClock) {
  peltrix_test::FakePlatformClock clock;
  const uint64_t first = YWChatMessageInfo::nextIdValue();
  const uint64_t second = YWChatMessageInfo::nextIdValue();  // same tick
  EXPECT_GT(second, first);
  clock.advanceNs(-5'000'000'000);  // set back
  EXPECT_GT(YWChatMessageInfo::nextIdValue(), second);
  clock.advanceNs(60'000'000'000);
  // Net 55 seconds past the starting tick, the clock is ahead of the counter again, so the tick
  // itself is returned rather than the previous value plus one.
  EXPECT_EQ(YWChatMessageInfo::nextIdValue(), static_cast<uint64_t>(clock.steadyNs()));
}

TEST(YWChatMessageInfo, IdsStayUniqueAcrossThreads) {
  peltrix_test::FakePlatformClock clock;  // one tick for all of them
  std::vector<std::vector<uint64_t>> made(4);
  std::vector<std::thread> threads;
  // The outer vector is sized beforehand, so the captured references stay valid, and each thread
  // appends to its own vector without a lock.
  for (auto& ids : made) {
    threads.emplace_back([&ids] {
      for (int i = 0; i < 1000; ++i) ids.push_back(YWChatMessageInfo::nextIdValue());
    });
  }
  for (std::thread& t : threads) t.join();
  std::set<uint64_t> all;
  for (const auto& ids : made) all.insert(ids.begin(), ids.end());
  // With the clock still, uniqueness rests on the atomic exchange; a single duplicate would leave
  // fewer than 4 times 1000 entries.
  EXPECT_EQ(all.size(), 4000u);
}

}  // namespace
