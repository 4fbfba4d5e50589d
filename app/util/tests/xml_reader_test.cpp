#include "app/util/xml_reader.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>

#include <functional>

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

TEST(XmlReader, ExternalEntitiesAndDtdsReadNothing) {
  QTemporaryDir dir;
  QFile secret(dir.filePath("secret.txt"));
  ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
  secret.write("TOPSECRET");
  secret.close();
  QFile dtd(dir.filePath("evil.dtd"));
  ASSERT_TRUE(dtd.open(QIODevice::WriteOnly));
  dtd.write("<!ENTITY leak SYSTEM \"file://" + secret.fileName().toUtf8() + "\">");
  dtd.close();
  const QByteArray url = "file://" + secret.fileName().toUtf8();
  const QByteArray documents[] = {
      "<!DOCTYPE a [<!ENTITY x SYSTEM \"" + url + "\">]><a>&x;</a>",
      "<!DOCTYPE a [<!ENTITY x SYSTEM \"" + url + "\">]><a><b>&x;</b>z</a>",
      "<!DOCTYPE a SYSTEM \"file://" + dtd.fileName().toUtf8() + "\"><a>k</a>",
      "<!DOCTYPE a [<!ENTITY % p SYSTEM \"file://" + dtd.fileName().toUtf8() + "\"> %p;]><a>k</a>",
  };
  for (const QByteArray& xml : documents) {
    for (int options : {0, 4, 7}) {
      QVXMLError error;
      const std::optional<QVariantMap> result = QVXMLReader::dictionaryForXMLData(xml, options, &error);
      if (!result) continue;  // refusing the document is fine too
      QString flat;
      std::function<void(const QVariant&)> walk = [&](const QVariant& v) {
        if (v.typeId() == QMetaType::QVariantMap) {
          const QVariantMap map = v.toMap();
          for (auto it = map.begin(); it != map.end(); ++it) flat += it.key(), walk(it.value());
        } else if (v.typeId() == QMetaType::QVariantList) {
          for (const QVariant& item : v.toList()) walk(item);
        } else {
          flat += v.toString();
        }
      };
      walk(*result);
      EXPECT_FALSE(flat.contains("TOPSECRET")) << xml.toStdString();
    }
  }
  // An internal entity is expanded as text; an external one adds nothing.
  EXPECT_EQ(Read("<!DOCTYPE a [<!ENTITY i \"inner\">]><a>&i;</a>"), Map({{"a", "inner"}}));
  const std::optional<QVariantMap> external =
      QVXMLReader::dictionaryForXMLData(documents[0], 4, nullptr);
  ASSERT_TRUE(external);
  EXPECT_EQ(*external, Map({{"a", QVariantMap()}}));
  EXPECT_EQ(QVXMLReader::dictionaryForXMLData(documents[1], 0, nullptr), Map({{"a", Map({{"b", QVariantMap()}, {QVXMLReader::kTextKey, "z"}})}}));
  EXPECT_EQ(QVXMLReader::dictionaryForXMLData(documents[2], 0, nullptr), Map({{"a", "k"}}));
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

// Entities and attribute defaults multiply what a document holds; the reader refuses what they
// make beyond its bytes, and a document above its size, while a text entity used once still reads.
TEST(XmlReader, ReadingStaysWithinWhatTheDocumentHolds) {
  auto repeat = [](const QByteArray& piece, int times) {
    QByteArray out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
  };
  QByteArray defaults = "<!DOCTYPE a [";
  for (int i = 0; i < 20; ++i) defaults += "<!ATTLIST b x" + QByteArray::number(i) + " CDATA 'v'>";
  defaults += "]><a>" + repeat("<b/>", 400) + "</a>";
  const QByteArray big = "<a>" + QByteArray(QVXMLReader::kMaxBytes, ' ') + "</a>";
  struct Case {
    const char* name;
    QByteArray xml;
    int code;  // 0: reads
  } cases[] = {
      {"an entity of 60 elements referenced 100 times",
       "<!DOCTYPE a [<!ENTITY e '" + repeat("<b/>", 60) + "'>]><a>" + repeat("&e;", 100) + "</a>",
       QVXMLError::kExpands},
      {"a text entity of 250 characters referenced 100 times",
       "<!DOCTYPE a [<!ENTITY e '" + QByteArray(250, 'x') + "'>]><a>" + repeat("&e;", 100) + "</a>",
       QVXMLError::kExpands},
      {"a text entity of 300 characters",
       "<!DOCTYPE a [<!ENTITY e '" + QByteArray(300, 'x') + "'>]><a>&e;</a>",
       QXmlStreamReader::NotWellFormedError},
      {"20 attribute defaults on 400 elements", defaults, QVXMLError::kExpands},
      {"a document above the size", big, QVXMLError::kTooLarge},
      {"a text entity used once", "<!DOCTYPE a [<!ENTITY e '" + QByteArray(250, 'x') + "'>]><a>&e;</a>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QVXMLError error;
    const std::optional<QVariantMap> result = QVXMLReader::dictionaryForXMLData(c.xml, &error);
    EXPECT_EQ(result.has_value(), c.code == 0);
    EXPECT_EQ(error.code, c.code);
  }
}

}  // namespace
