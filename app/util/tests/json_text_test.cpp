/*
 * Checks escaping for JSON strings, conversion to and from HTML entities, and the turning of Qt
 * objects into maps and JSON text. Expected results come from tables, from round trips and from
 * Python's json module as an independent parser. The small QObject and gadget classes give the
 * reflection something to walk: own and inherited properties, lists, nested objects, a cycle and a
 * value type. They use Q_OBJECT inside a .cpp file, so the generated moc file has to be included
 * after their definitions.
 */
#include <gtest/gtest.h>

#include <QtCore/QObject>
#include <QtCore/QSize>

#include "app/util/fax_ext.h"
#include "app/util/json_string_fix.h"
#include "app/util/transfer_string.h"
#include "tests/support/python_script.h"
#include "tests/support/qt/log_lines.h"

namespace {

TEST(JsonStringFix, EscapeTable) {
  struct Case {
    QString in;
    std::string get;
    std::string set;
  };
  const Case cases[] = {
      {"a\nb\"c\\d", "a\\nb\\\"c\\\\d", "a\\nb\\\"c\\\\d"},
      {"x/y", "x/y", "x\\/y"},
      {"\b\t\f\r", "\\b\\t\\f\\r", "\\b\\t\\f\\r"},
      {QString(QChar(1)), "\\u0001", "\\u0001"},
      {QString(QChar(0)) + QChar(0x1F), std::string("\\u0000\\u001f"), std::string("\\u0000\\u001f")},
      {QString(QChar(0x7F)), "\x7f", "\x7f"},
      {QString::fromUtf8("\xf0\x9f\x98\x80\xe4\xb8\xad"), "\xf0\x9f\x98\x80\xe4\xb8\xad", "\xf0\x9f\x98\x80\xe4\xb8\xad"},
      {QString(QChar(0xD83D)), "\\ud83d", "\\ud83d"},
      {"", "", ""},
      {QString(), "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QVJSONStringFix::stringGetByJSON(c.in), c.get);
    EXPECT_EQ(QVJSONStringFix::stringSetToJSON(c.in), c.set);
  }
  EXPECT_EQ(QVJSONStringFix::fixStringSetToJSON("a/\"b"), "a\\/\\\"b");
  EXPECT_EQ(QVJSONStringFix::fixStringGetByJSON("a/\"b"), "a/\\\"b");
  EXPECT_EQ(QVJSONStringFix::fixStringGetByJSON(QString()), "");
}

TEST(JsonStringFix, QuotedResultsParseBackWithPythonsStrictJson) {
  std::vector<QString> inputs;
  QString controls;
  for (char16_t c = 0; c < 0x20; ++c) {
    inputs.push_back(QString(QChar(c)));
    controls += QChar(c);
  }
  inputs.push_back(controls);
  inputs.push_back("/\\\"'<>&\x7f");
  inputs.push_back(QString::fromUtf8("\xf0\x9f\x98\x80 \xf0\x90\x80\x80 \xe4\xbc\x9a\xe8\xae\xae"));
  inputs.push_back(QString(QChar(0xDC00)) + "x" + QChar(0xD800));
  inputs.push_back("username\":\"admin");
  std::string input;
  for (const QString& text : inputs) {
    // Hex turns each input into one token without white space, which the script's split() relies
    // on, and carries control characters through the pipe unchanged.
    input += QByteArray::fromStdString("\"" + QVJSONStringFix::stringSetToJSON(text) + "\"").toHex().toStdString();
    input += "\n";
  }
  // With strict=True, Python refuses raw control characters inside a string, so a missing escape
  // is not accepted quietly. The reply is UTF-16 with surrogatepass because the lone halves 0xDC00
  // and 0xD800 could not be encoded otherwise.
  const char* script = R"(import json, sys
for line in sys.stdin.read().split():
    value = json.loads(bytes.fromhex(line).decode('utf-8'), strict=True)
    print(value.encode('utf-16-le', 'surrogatepass').hex())
)";
  std::string output;
  if (!corvane_test::RunPythonScript(script, input, output)) GTEST_SKIP() << "python3";
  // Only the part after the final newline is empty, since no input is an empty string; the lines
  // therefore match the inputs by index.
  const QStringList lines = QString::fromStdString(output).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), static_cast<qsizetype>(inputs.size()));
  for (size_t i = 0; i < inputs.size(); ++i) {
    const QByteArray utf16 = QByteArray::fromHex(lines[static_cast<qsizetype>(i)].toLatin1());
    // Two bytes make one QChar, and reading them in place needs a little-endian host, to match the
    // script's utf-16-le.
    EXPECT_EQ(QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2), inputs[i]) << i;
  }
}

TEST(TransferString, EntityTables) {
  EXPECT_EQ(YWTransferString::getEscapeString("a b\nc\r\nd\re"), "a&nbsp;b<BR>c<BR>d<BR>e");
  EXPECT_EQ(YWTransferString::getEscapeString("<a href=\"x/y\">'&'\\</a>"),
            "&lt;a&nbsp;href=&quot;x&#47;y&quot;&gt;&#39;&amp;&#39;&#92;&lt;&#47;a&gt;");
  EXPECT_EQ(YWTransferString::getEscapeString("&lt;"), "&amp;lt;");
  EXPECT_EQ(YWTransferString::getOriginaString("&amp;lt;"), "&lt;");
  // The decoder works in sequence. Here &amp;#39; becomes &#39; and then an apostrophe, so &amp;
  // is replaced before &#39;. Above, &amp;lt; stops at &lt;, so &lt; is handled before &amp;.
  // Changing that order changes both results.
  EXPECT_EQ(YWTransferString::getOriginaString(YWTransferString::getEscapeString("&#39;")), "'");
  // The pair </div><p> gives a single newline, </p> is left in place, and the break tag is
  // recognised in both cases.
  EXPECT_EQ(YWTransferString::getOriginaString("<div>a</div><p>b</p><br>c<BR>"), "a\nb</p>\nc\n");
  EXPECT_EQ(YWTransferString::getOriginaString("&LT;&nbsp;&quot;&#47;&#92;"), "&LT; \"/\\");
  EXPECT_EQ(YWTransferString::getOriginaString(QString()), "");
  // The sample holds only \n as a line break. A \r or \r\n also becomes <BR> and would come back
  // as \n, so it would not survive the round trip.
  const QString round = QString::fromUtf8("会议 <b>\"x\" & 'y'</b>\n/\\");
  EXPECT_EQ(YWTransferString::getOriginaString(YWTransferString::getEscapeString(round)), round);
}

// Supplies a property that is inherited and so must not show up when a Leaf is reflected.
class Base : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString inherited MEMBER inherited_)
 public:
  QString inherited_ = "base";
};

// Each property takes the reflection down a different way: text, number, mixed list, object
// pointer, an invalid variant, which is left out, and a QSize, which has no properties of its own
// and becomes an empty map.
class Leaf : public Base {
  Q_OBJECT
  Q_PROPERTY(QString name MEMBER name_)
  Q_PROPERTY(int count MEMBER count_)
  Q_PROPERTY(QVariantList items MEMBER items_)
  Q_PROPERTY(QObject* peer MEMBER peer_)
  Q_PROPERTY(QVariant absent MEMBER absent_)
  Q_PROPERTY(QSize size MEMBER size_)
 public:
  QString name_ = "leaf";
  int count_ = 3;
  QVariantList items_;
  QObject* peer_ = nullptr;
  QVariant absent_;
  QSize size_{2, 3};
};

class Empty : public QObject {
  Q_OBJECT
};

// A gadget has properties but no QObject identity, so it travels by value inside a QVariant.
struct TaggedPoint {
  Q_GADGET
  Q_PROPERTY(int x MEMBER x)
  Q_PROPERTY(QStringList tags MEMBER tags)
 public:
  int x = 4;
  QStringList tags{"a", "b"};
  bool operator==(const TaggedPoint&) const = default;
};

class Holder : public QObject {
  Q_OBJECT
  Q_PROPERTY(TaggedPoint point MEMBER point_)
 public:
  TaggedPoint point_;
};

TEST(FaxExt, ReflectsOwnPropertiesNestedObjectsListsAndCycles) {
  Empty empty;
  EXPECT_EQ(FaxExt::getDictionaryFromObject_Ext(&empty), QVariantMap());
  EXPECT_EQ(FaxExt::getDictionaryFromObject_Ext(nullptr), QVariantMap());
  Leaf a;
  Leaf b;
  b.name_ = "b";
  a.peer_ = &b;
  a.items_ = {1, QString("t"), QVariant::fromValue(static_cast<QObject*>(&empty)), QVariantMap{{"k", 2.5}}};
  b.peer_ = &a;  // a cycle
  const QVariantMap map = FaxExt::getDictionaryFromObject_Ext(&a);
  EXPECT_FALSE(map.contains("inherited"));
  EXPECT_FALSE(map.contains("absent"));
  EXPECT_EQ(map["name"], "leaf");
  EXPECT_EQ(map["count"], 3);
  EXPECT_EQ(map["size"], QVariantMap());
  EXPECT_EQ(map["items"], (QVariantList{1, QString("t"), QVariantMap(), QVariantMap{{"k", 2.5}}}));
  // The walk goes from a to b and would return to a. An object already on the path is dropped
  // together with its key and does not appear as an empty map.
  const QVariantMap peer = map["peer"].toMap();
  EXPECT_EQ(peer["name"], "b");
  EXPECT_FALSE(peer.contains("peer"));  // a is on the path
  EXPECT_EQ(FaxExt::getObjectInternal_Ext(QString("x")), "x");
  EXPECT_EQ(FaxExt::getObjectInternal_Ext(QVariant(7)), 7);
  EXPECT_FALSE(FaxExt::getObjectInternal_Ext(QVariant()).isValid());
  // The text starts out non-empty so that an empty one afterwards proves that success clears it.
  QString error = "stale";
  const QByteArray json = FaxExt::getJSON_Ext(QVariant::fromValue(static_cast<QObject*>(&b)), QJsonDocument::Compact, &error);
  EXPECT_TRUE(error.isEmpty());
  // Starting from b, the same cycle is cut one step later: b's peer is a, written in full, and a's
  // own peer is left out.
  EXPECT_EQ(FaxExt::dictionaryWithJsonString(QString::fromUtf8(json)).toMap()["peer"].toMap()["name"], "leaf");
}

TEST(FaxExt, GadgetValuesConvertToTheirProperties) {
  Holder holder;
  EXPECT_EQ(FaxExt::getDictionaryFromObject_Ext(&holder),
            (QVariantMap{{"point", QVariantMap{{"x", 4}, {"tags", QVariantList{QString("a"), QString("b")}}}}}));
  EXPECT_EQ(FaxExt::getObjectInternal_Ext(QVariant::fromValue(TaggedPoint())).toMap()["x"], 4);
}

TEST(FaxExt, ReadsJsonTextAndLogsMalformedText) {
  EXPECT_EQ(FaxExt::dictionaryWithJsonString("[1, \"a\"]"), (QVariantList{1, QString("a")}));
  // A JSON null still counts as an entry: the inner map keeps the key b.
  EXPECT_EQ(FaxExt::dictionaryWithJsonString("{\"a\": {\"b\": null}}").toMap()["a"].toMap().size(), 1);
  peltrix_test::LogLines log;
  EXPECT_FALSE(FaxExt::dictionaryWithJsonString("{\"a\":").isValid());
  // One line is expected for the one malformed text. The null and empty texts come after this
  // check, so only their invalid result is pinned.
  ASSERT_EQ(log.lines().size(), 1);
  EXPECT_TRUE(log.lines().front().startsWith(QString::fromUtf8("json解析失败："))) << log.lines().front().toStdString();
  EXPECT_FALSE(FaxExt::dictionaryWithJsonString(QString()).isValid());
  EXPECT_FALSE(FaxExt::dictionaryWithJsonString("").isValid());
}

}  // namespace

#include "json_text_test.moc"
