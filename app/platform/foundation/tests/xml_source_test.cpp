/*
 * Feeds byte strings to XmlSource::fromData() and checks both the kind of DTD it tells and the
 * text it decodes. Where no internal subset is expected, the decoded text also goes through
 * QXmlStreamReader, so the prolog scan is held against the parser it stands in front of. Input
 * that does not decode must give no source and a reason.
 */
#include "app/platform/foundation/xml_source.h"

#include <gtest/gtest.h>

#include <QtCore/QXmlStreamReader>

namespace {

using platform::XmlSource;
using Dtd = XmlSource::Dtd;

// Spells ASCII in units of `width` bytes, with the character in the low-order byte and zeros in
// the rest. "<" (0x3C) at width 2 becomes 00 3C big-endian and 3C 00 little-endian. No byte-order
// mark is added.
QByteArray Wide(const QByteArray& ascii, bool big_endian, int width) {
  QByteArray out;
  for (char c : ascii) {
    QByteArray unit(width, '\0');
    unit[big_endian ? width - 1 : 0] = c;
    out += unit;
  }
  return out;
}

// Whether the parser, reading the text as a reader does, reports a DTD.
bool ParserSeesDtd(const QString& text) {
  QXmlStreamReader xml(text);
  // A parse error also makes atEnd() true, so malformed text ends the loop and counts as having no
  // DTD.
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::DTD) return true;
  }
  return false;
}

// What the prolog declares, as the parser then reads it, in every encoding the parser tells apart.
TEST(XmlSource, TellsTheDtdThePrologDeclaresAsTheParserReadsIt) {
  const QByteArray subset = "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>";
  const struct Case {
    const char* name;
    QByteArray data;
    Dtd dtd;
  } cases[] = {
      {"none", "<?xml version='1.0'?><a>x</a>", Dtd::kNone},
      {"outside only", "<!DOCTYPE a SYSTEM 'a.dtd'><a/>", Dtd::kExternal},
      {"outside, with '[' and '>' in its quotes", "<!DOCTYPE a PUBLIC \"-//x\" 'b[>.dtd'><a/>",
       Dtd::kExternal},
      {"own declarations", subset, Dtd::kInternalSubset},
      {"behind the declaration, a comment and an instruction",
       "<?xml version='1.0'?>\r\n<!-- <a/> --><?pi <!DOCTYPE?>\t" + subset, Dtd::kInternalSubset},
      {"in lower case", "<!doctype a [<!ENTITY e 'x'>]><a/>", Dtd::kInternalSubset},
      {"never closed", "<!DOCTYPE a 'x", Dtd::kInternalSubset},
      {"as text of the element", "<a>&lt;!DOCTYPE a [ ]&gt;<![CDATA[<!DOCTYPE a []>]]></a>", Dtd::kNone},
      {"UTF-16 with its mark", "\xFF\xFE" + Wide(subset, false, 2), Dtd::kInternalSubset},
      {"UTF-16 big-endian without one", Wide(subset, true, 2), Dtd::kInternalSubset},
      {"UTF-32", Wide(subset, false, 4), Dtd::kInternalSubset},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + subset, Dtd::kInternalSubset},
      {"declared Latin-1", "<?xml version='1.0' encoding='ISO-8859-1'?>" + subset, Dtd::kInternalSubset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString why;
    const std::optional<XmlSource> source = XmlSource::fromData(c.data, &why);
    ASSERT_TRUE(source) << why.toStdString();
    EXPECT_EQ(source->dtd(), c.dtd);
    // The parser must report a DTD for kExternal and none for kNone. Internal subsets are left
    // out, among them the unclosed DOCTYPE, which is classed so out of caution.
    if (c.dtd != Dtd::kInternalSubset) EXPECT_EQ(ParserSeesDtd(source->text()), c.dtd == Dtd::kExternal);
  }
}

// Text as the bytes' encoding reads: marked, declared or UTF-8; bytes it does not decode, a
// character cut short and an encoding nobody knows are faults with the parser's words.
TEST(XmlSource, DecodesAsMarkedOrDeclaredAndRefusesWhatDoesNotDecode) {
  // The Latin-1 byte E9 is U+00E9, which UTF-8 spells C3 A9. The declaration stays in the text
  // unchanged.
  EXPECT_EQ(XmlSource::fromData("<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9</a>")->text(),
            QString::fromUtf8("<?xml version='1.0' encoding='ISO-8859-1'?><a>\xC3\xA9</a>"));
  // The mark only selects the encoding and is not part of the text.
  EXPECT_EQ(XmlSource::fromData("\xEF\xBB\xBF<a/>")->text(), u"<a/>");
  for (const QByteArray& wide :
       {"\xFF\xFE" + Wide("<a/>", false, 2), Wide("<a/>", true, 2), Wide("<a/>", false, 4)})
    EXPECT_EQ(XmlSource::fromData(wide)->text(), u"<a/>");
  // Empty input is not a decoding fault: it gives a source with empty text.
  EXPECT_EQ(XmlSource::fromData("")->text(), u"");
  // In UTF-8, E9 opens a three-byte sequence but "<" follows it, and E4 B8 lacks its third byte.
  // The last case fails earlier, on the encoding's name.
  const struct Bad {
    QByteArray data;
    const char* why;
  } bad[] = {
      {"<a>\xE9</a>", "incorrectly encoded"},
      {"<a>\xE4\xB8", "incorrectly encoded"},
      {"<?xml version='1.0' encoding='no-such'?><a/>", "no-such is unsupported"},
  };
  for (const Bad& b : bad) {
    QString why;
    EXPECT_FALSE(XmlSource::fromData(b.data, &why)) << b.data.toStdString();
    EXPECT_TRUE(why.contains(QLatin1String(b.why))) << why.toStdString();
  }
}

}  // namespace
