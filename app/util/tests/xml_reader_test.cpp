#include "app/util/xml_reader.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>

#include "tests/support/heap_growth.h"

namespace {

QVariantMap Read(const char* xml, int options = 0) {
  QVXMLError error;
  const std::optional<QVariantMap> result = QVXMLReader::dictionaryForXMLString(QString::fromUtf8(xml), options, &error);
  EXPECT_TRUE(result) << xml << ": " << error.message.toStdString();
  return result.value_or(QVariantMap());
}

QVariantMap Map(std::initializer_list<std::pair<QString, QVariant>> entries) {
  QVariantMap map;
  for (const auto& entry : entries) map.insert(entry.first, entry.second);
  return map;
}

const QString kText = QVXMLReader::kTextKey;

TEST(XmlReader, ShapesOfThePartsCases) {
  EXPECT_EQ(Read("<a><b>x</b><c k=\"v\"/></a>"),
            Map({{"a", Map({{"b", "x"}, {"c", Map({{"k", "v"}})}})}}));
  EXPECT_EQ(Read("<a><b>1</b><b>2</b></a>"),
            Map({{"a", Map({{"b", QVariantList{Map({{kText, "1"}}), Map({{kText, "2"}})}}})}}));
  EXPECT_EQ(Read("<a><b k=\"v\">t</b></a>"), Map({{"a", Map({{"b", Map({{"k", "v"}, {kText, "t"}})}})}}));
  EXPECT_EQ(Read("<a><e/></a>"), Map({{"a", Map({{"e", QVariantMap()}})}}));
  EXPECT_EQ(Read("<a><e> \n\t </e></a>"), Map({{"a", Map({{"e", QVariantMap()}})}}));
  // Text before a child goes to that child.
  EXPECT_EQ(Read("<a>hello<b>world</b></a>"), Map({{"a", Map({{"b", "helloworld"}})}}));
  EXPECT_EQ(Read("<a><b><![CDATA[hidden]]></b><!-- c --><?pi x?></a>"), Map({{"a", Map({{"b", QVariantMap()}})}}));
  EXPECT_EQ(Read("<a>&lt;&amp;&#x4E2D;&#65;</a>"), Map({{"a", QString("<&") + QChar(0x4E2D) + "A"}}));
  // Three repeated children, children inside repeated ones, and an attribute meeting an element.
  EXPECT_EQ(Read("<a><b>1</b><b><c>2</c></b><b/></a>"),
            Map({{"a", Map({{"b", QVariantList{Map({{kText, "1"}}), Map({{"c", "2"}}), QVariantMap()}}})}}));
  EXPECT_EQ(Read("<a b=\"x\"><b>y</b></a>"), Map({{"a", Map({{"b", QVariantList{"x", Map({{kText, "y"}})}}})}}));
}

TEST(XmlReader, EventParameterAnswer) {
  const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<getEventParamResponse>
  <result>0</result>
  <reason></reason>
  <param name="serverList">
    <server ip="10.0.0.1" port="443">main</server>
    <server ip="10.0.0.2" port="443">backup</server>
  </param>
  <param name="title">会议 &amp; demo</param>
</getEventParamResponse>)";
  const QVariantMap answer = Read(xml)["getEventParamResponse"].toMap();
  EXPECT_EQ(answer["result"], "0");
  EXPECT_EQ(answer["reason"], QVariantMap());
  const QVariantList params = answer["param"].toList();
  ASSERT_EQ(params.size(), 2);
  const QVariantList servers = params[0].toMap()["server"].toList();
  ASSERT_EQ(servers.size(), 2);
  EXPECT_EQ(servers[1], Map({{"ip", "10.0.0.2"}, {"port", "443"}, {kText, "backup"}}));
  EXPECT_EQ(params[1], Map({{"name", "title"}, {kText, QString::fromUtf8("会议 & demo")}}));
}

TEST(XmlReader, NamespacesAsWrittenOrByLocalName) {
  const char* xml = "<s:a xmlns:s=\"urn:x\"><s:b>1</s:b></s:a>";
  const QVariantMap plain = Read(xml);
  ASSERT_TRUE(plain.contains("s:a"));
  EXPECT_EQ(plain["s:a"].toMap()["s:b"], "1");
  for (int options : {1, 3, 7}) {
    const QVariantMap local = Read(xml, options);
    ASSERT_TRUE(local.contains("a")) << options;
    EXPECT_EQ(local["a"].toMap()["b"], "1");
  }
}

TEST(XmlReader, MalformedInputGivesNilWithTheParsersError) {
  const char* bad[] = {"", "<a>", "<a></b>", "<a><b></a>", "text", "<a x=1/>", "<a/><b/>", "<a>&undefined;</a>"};
  for (const char* xml : bad) {
    QVXMLError error;
    EXPECT_FALSE(QVXMLReader::dictionaryForXMLData(QByteArray(xml), &error)) << xml;
    EXPECT_NE(error.code, 0) << xml;
    EXPECT_FALSE(error.message.isEmpty()) << xml;
  }
  QVXMLError error;
  EXPECT_FALSE(QVXMLReader::dictionaryForXMLData("<a>\n<b>\n</a>", &error));
  EXPECT_EQ(error.line, 3);
  EXPECT_FALSE(QVXMLReader::dictionaryForXMLData("<a", nullptr));
}

TEST(XmlReader, NestingDeeperThan256LevelsFails) {
  auto nested = [](int depth) {
    QByteArray xml;
    for (int i = 0; i < depth; ++i) xml += "<e>";
    xml += "x";
    for (int i = 0; i < depth; ++i) xml += "</e>";
    return xml;
  };
  const std::optional<QVariantMap> deepest = QVXMLReader::dictionaryForXMLData(nested(256));
  ASSERT_TRUE(deepest);
  QVariant walk = (*deepest)["e"];
  for (int i = 1; i < 256; ++i) walk = walk.toMap()["e"];
  EXPECT_EQ(walk, "x");
  QVXMLError error;
  EXPECT_FALSE(QVXMLReader::dictionaryForXMLData(nested(257), &error));
  EXPECT_EQ(error.code, QVXMLError::kTooDeep);
  EXPECT_FALSE(QVXMLReader::dictionaryForXMLData(nested(100000), &error));
}

QByteArray Repeat(const QByteArray& piece, int times) {
  QByteArray out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// An attribute default of references to a 250-character entity on many empty elements: at 8,000
// references and 10,300 elements, an answer of 64 KiB that read as 20 billion characters.
QByteArray DefaultOfEntities(int references, int elements, const QByteArray& head = QByteArray()) {
  return head + "<!DOCTYPE r [<!ENTITY e \"" + QByteArray(250, 'y') + "\"><!ATTLIST a x CDATA \"" +
         Repeat("&e;", references) + "\">]><r>" + Repeat("<a/>", elements) + "</r>";
}

QByteArray Utf16(const QByteArray& ascii) {
  QByteArray out("\xFF\xFE", 2);
  for (char c : ascii) out.append(c).append('\0');
  return out;
}

// No answer carries a DTD: each document with one is refused before the parser reads it, in any
// encoding and behind any prolog, and so costs nothing it could multiply; nothing outside the
// document is ever read either. A DOCTYPE as text of an answer is no DTD.
TEST(XmlReader, DocumentsWithADtdAreRefusedBeforeTheyAreRead) {
  QTemporaryDir dir;
  QFile secret(dir.filePath("secret.txt"));
  ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
  secret.write("TOPSECRET");
  secret.close();
  const QByteArray url = "file://" + secret.fileName().toUtf8();
  const QByteArray documents[] = {
      "<!DOCTYPE a [<!ENTITY x SYSTEM \"" + url + "\">]><a>&x;</a>",
      "<!DOCTYPE a SYSTEM \"" + url + "\"><a>k</a>",
      "<!DOCTYPE a [<!ENTITY % p SYSTEM \"" + url + "\"> %p;]><a>k</a>",
      "<!DOCTYPE a [<!ENTITY i \"inner\">]><a>&i;</a>",
      "<?xml version=\"1.0\"?>\n<!-- c --><?pi x?>\n<!DOCTYPE a><a/>",
      "<!doctype a [<!ENTITY i 'x'>]><a>&i;</a>",
      Utf16("<!DOCTYPE a [<!ENTITY i 'x'>]><a>&i;</a>"),
      "<!DOCTYPE a [<!ENTITY e '" + Repeat("<b/>", 60) + "'>]><a>" + Repeat("&e;", 100) + "</a>",
      "<!DOCTYPE a [<!ENTITY e '" + QByteArray(250, 'x') + "'>]><a>" + Repeat("&e;", 100) + "</a>",
      DefaultOfEntities(8000, 10300),
      "<!DOCTYPE r [<!ATTLIST a x CDATA \"" + QByteArray(30000, 'y') + "\">]><r>" + Repeat("<a/>", 8000) +
          "</r>",
  };
  for (const QByteArray& xml : documents) {
    for (int options : {0, 4, 7}) {
      SCOPED_TRACE(xml.left(80).toStdString());
      HeapGrowth heap;
      QVXMLError error;
      EXPECT_FALSE(QVXMLReader::dictionaryForXMLData(xml, options, &error));
      EXPECT_EQ(error.code, QVXMLError::kHasDtd);
      // A few copies of the document at most: nothing it declares is expanded.
      if (HeapGrowth::Seen()) EXPECT_LT(heap.Peak(), 8 * xml.size() + 65536);
    }
  }
  EXPECT_EQ(Read("<a><![CDATA[<!DOCTYPE a [<!ENTITY i 'x'>]>]]>&lt;!DOCTYPE b&gt;</a>"),
            Map({{"a", "<!DOCTYPE b>"}}));
}

TEST(XmlReader, EntityExpansionIsBounded) {
  QByteArray xml = "<!DOCTYPE a [<!ENTITY e0 \"xxxxxxxxxx\">";
  for (int i = 1; i < 10; ++i) {
    xml += "<!ENTITY e" + QByteArray::number(i) + " \"";
    for (int k = 0; k < 10; ++k) xml += "&e" + QByteArray::number(i - 1) + ";";
    xml += "\">";
  }
  xml += "]><a>&e9;</a>";
  QVXMLError error;
  EXPECT_FALSE(QVXMLReader::dictionaryForXMLData(xml, &error));
}

// What an answer may hold, it reads within its bytes: a small form of that answer (200 copies of
// a default of 100,000 characters, 40 MB as it was read) is refused within a bound of a few times
// its size, in any encoding, and so is a document above the size; white space between many
// elements reads.
TEST(XmlReader, ReadingStaysWithinWhatTheDocumentHolds) {
  const QByteArray big = "<a>" + QByteArray(QVXMLReader::kMaxBytes, ' ') + "</a>";
  struct Case {
    const char* name;
    QByteArray xml;
    int code;  // 0: reads
  } cases[] = {
      {"a default of 400 references on 200 elements", DefaultOfEntities(400, 200), QVXMLError::kHasDtd},
      {"the same behind a declaration in UTF-16", Utf16(DefaultOfEntities(400, 200, "<?xml version='1.0'?>")),
       QVXMLError::kHasDtd},
      {"a document above the size", big, QVXMLError::kTooLarge},
      {"white space between 10,000 elements", "<r>" + Repeat("\n <a/>", 10000) + "</r>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapGrowth heap;
    QVXMLError error;
    const std::optional<QVariantMap> result = QVXMLReader::dictionaryForXMLData(c.xml, &error);
    EXPECT_EQ(result.has_value(), c.code == 0);
    EXPECT_EQ(error.code, c.code);
    if (HeapGrowth::Seen() && c.code != 0) EXPECT_LT(heap.Peak(), 8 * c.xml.size() + 65536);
  }
}

// Bytes are read in the encoding they are in: a byte-order mark or the declaration's, else UTF-8;
// ones that encoding does not decode, and an encoding nobody knows, fail with the parser's words.
TEST(XmlReader, EncodingsAsMarkedOrDeclared) {
  const QString word = QString::fromUtf8("caf\xC3\xA9");
  EXPECT_EQ(QVXMLReader::dictionaryForXMLData("<?xml version='1.0' encoding='ISO-8859-1'?><a>caf\xE9</a>"),
            Map({{"a", word}}));
  EXPECT_EQ(QVXMLReader::dictionaryForXMLData(Utf16("<a>x</a>")), Map({{"a", "x"}}));
  EXPECT_EQ(QVXMLReader::dictionaryForXMLData("\xEF\xBB\xBF<a>caf\xC3\xA9</a>"), Map({{"a", word}}));
  for (const QByteArray& bad : {QByteArray("<a>caf\xE9</a>"), QByteArray("<a>\xC3"),
                                QByteArray("<?xml version='1.0' encoding='no-such'?><a/>")}) {
    QVXMLError error;
    EXPECT_FALSE(QVXMLReader::dictionaryForXMLData(bad, &error)) << bad.toStdString();
    EXPECT_EQ(error.code, QXmlStreamReader::NotWellFormedError);
    EXPECT_FALSE(error.message.isEmpty());
  }
}

}  // namespace
