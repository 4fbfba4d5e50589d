/*
 * Checks that property lists in XML form are written exactly, read back unchanged, exchanged with
 * Python's plistlib and refused when malformed. One shared map with a value of each supported kind
 * feeds the file round trip and the Python exchange. The reader answers bad input with an empty
 * optional, so a caller never gets part of a dictionary. The last test also bounds the memory that
 * a refusal may use.
 */
#include "app/util/property_list.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>

#include "tests/support/heap_growth.h"
#include "tests/support/python_script.h"

namespace {

// The Python script below asserts these same values, so the two have to change together. 1 << 40
// needs more than 32 bits, 0.25 is exact in binary and can be compared for equality, and the date
// is in UTC with whole seconds because the format stores no fraction. The byte string starts with
// a zero byte, so its length 3 must be given or it would come out empty.
QVariantMap everyKind() {
  return QVariantMap{
      {"launchCode", ""},
      {"text", QString::fromUtf8("a<b>&c \"q\" 'x' 会议")},
      {"yes", true},
      {"no", false},
      {"count", qint64(-42)},
      {"big", qint64(1) << 40},
      {"ratio", 0.25},
      {"bytes", QByteArray("\x00\x01\xfe", 3)},
      {"when", QDateTime(QDate(2026, 6, 18), QTime(12, 0, 1), Qt::UTC)},
      {"list", QVariantList{"one", qint64(2), QVariantMap{{"deep", "yes"}}}},
      {"empty", QVariantMap{}},
  };
}

TEST(PropertyList, WritesTheXmlFormAndReadsItBack) {
  // QVariantMap iterates in key order, so bundleName precedes n whatever the order of insertion,
  // and the output can be compared byte for byte.
  const QByteArray small = QVPropertyList::dataWithDictionary({{"bundleName", "UGVsdHJpeC5hcHA="}, {"n", 1}});
  EXPECT_EQ(small,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n"
            "\t<dict>\n"
            "\t\t<key>bundleName</key>\n"
            "\t\t<string>UGVsdHJpeC5hcHA=</string>\n"
            "\t\t<key>n</key>\n"
            "\t\t<integer>1</integer>\n"
            "\t</dict>\n"
            "</plist>\n");

  QTemporaryDir dir;
  const QString path = dir.path() + "/PeltrixUpdater.plist";
  ASSERT_TRUE(QVPropertyList::writeDictionary(everyKind(), path));
  const std::optional<QVariantMap> back = QVPropertyList::dictionaryWithContentsOfFile(path);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, everyKind());
  EXPECT_FALSE(QVPropertyList::dictionaryWithContentsOfFile(dir.path() + "/missing.plist").has_value());

  // An array at the top, for the clipboard's typed elements; each reader takes only its own kind.
  const QVariantList elements{QVariantMap{{"QVElementType", qint64(11)}, {"QVElementValue", "hi"}}, everyKind()};
  const QByteArray array = QVPropertyList::dataWithArray(elements);
  EXPECT_EQ(QVPropertyList::arrayWithData(array), elements);
  EXPECT_FALSE(QVPropertyList::dictionaryWithData(array).has_value());
  EXPECT_FALSE(QVPropertyList::arrayWithData(small).has_value());
}

TEST(PropertyList, PythonsPlistlibReadsWhatWeWriteAndWritesWhatWeRead) {
  // plistlib reads our file and writes its own for the same values, which we then read.
  const char* script =
      "import plistlib, sys, datetime\n"
      "d = plistlib.loads(sys.stdin.buffer.read())\n"
      "assert d['text'] == 'a<b>&c \"q\" \\'x\\' \\u4f1a\\u8bae', d['text']\n"
      "assert d['yes'] is True and d['no'] is False and d['count'] == -42 and d['big'] == 1 << 40\n"
      "assert d['ratio'] == 0.25 and d['bytes'] == b'\\x00\\x01\\xfe' and d['launchCode'] == ''\n"
      "assert d['when'] == datetime.datetime(2026, 6, 18, 12, 0, 1), d['when']\n"
      "assert d['list'] == ['one', 2, {'deep': 'yes'}] and d['empty'] == {}\n"
      "sys.stdout.buffer.write(plistlib.dumps(d))\n";
  std::string output;
  // The bytes go to the script directly, so a rejection by plistlib concerns the writer alone and
  // not our reader.
  const QByteArray ours = QVPropertyList::dataWithDictionary(everyKind());
  if (!corvane_test::RunPythonScript(script, ours.toStdString(), output)) GTEST_SKIP() << "no python3";
  // This text has plistlib's layout, for instance line breaks and indentation inside the data
  // element, so the reader is tested on more than the output of its own writer.
  const std::optional<QVariantMap> theirs =
      QVPropertyList::dictionaryWithData(QByteArray::fromStdString(output));
  ASSERT_TRUE(theirs.has_value()) << output;
  EXPECT_EQ(*theirs, everyKind());
}

TEST(PropertyList, RejectsWhatIsNotAPropertyListOfADictionary) {
  const auto wrap = [](const QByteArray& inner) { return "<?xml version=\"1.0\"?><plist version=\"1.0\">" + inner + "</plist>"; };
  QByteArray deep;
  // Two levels beyond the limit exceed it whether or not the enclosing dictionary is counted. The
  // tags are balanced, so depth is the only reason to refuse this input.
  for (int i = 0; i < QVPropertyList::kMaxDepth + 2; ++i) deep += "<array>";
  for (int i = 0; i < QVPropertyList::kMaxDepth + 2; ++i) deep += "</array>";
  // Among the broken rules are a missing plist element, an array at the top, a key without a
  // value, a value without a key, an unknown element and a second dictionary. The last entry
  // declares an external entity and is refused as a whole.
  const QByteArray cases[] = {
      "",
      "not xml",
      "<?xml version=\"1.0\"?><dict></dict>",
      wrap("<array></array>"),
      wrap("<dict><key>a</key></dict>"),
      wrap("<dict><string>a</string><string>b</string></dict>"),
      wrap("<dict><key>a</key><integer>x1</integer></dict>"),
      wrap("<dict><key>a</key><data>!!!</data></dict>"),
      wrap("<dict><key>a</key><date>yesterday</date></dict>"),
      wrap("<dict><key>a</key><mystery/></dict>"),
      wrap("<dict></dict><dict></dict>"),
      wrap("<dict><key>a</key>" + deep + "</dict>"),
      wrap("<dict><key>a</key><string>open"),
      "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
      "<plist version=\"1.0\"><dict><key>a</key><string>&x;</string></dict></plist>",
  };
  for (const QByteArray& c : cases) {
    SCOPED_TRACE(c.toStdString());
    EXPECT_FALSE(QVPropertyList::dictionaryWithData(c).has_value());
  }
  EXPECT_FALSE(QVPropertyList::dictionaryWithData(QByteArray(QVPropertyList::kMaxFileBytes + 1, ' ')).has_value());
  // The same wrapper with a valid dictionary is accepted, which shows that the refusals above are
  // due to the inner text. &amp; is predefined in XML and needs no declaration.
  EXPECT_EQ(QVPropertyList::dictionaryWithData(wrap("<dict><key>a</key><string>x &amp; y</string></dict>")),
            (QVariantMap{{"a", "x & y"}}));
}

// A property list declares nothing of its own: one whose DTD does is refused before the parser
// reads the declarations, so an attribute default of 2,000 references to a 4,000-character entity
// (16 MB as the parser expanded it) costs no more than a few copies of the file.
TEST(PropertyList, AFileWhoseDtdDeclaresAnythingIsRefusedUnread) {
  const QByteArray body = "<plist version=\"1.0\"><dict><key>a</key><string>b</string></dict></plist>";
  QByteArray references;
  for (int i = 0; i < 2000; ++i) references += "&e;";
  // The second entry declares something small and harmless, to show that any declaration is enough
  // for a refusal, whatever its size.
  const QByteArray cases[] = {
      "<!DOCTYPE plist [<!ENTITY e \"" + QByteArray(4000, 'y') + "\"><!ATTLIST dict x CDATA \"" + references +
          "\">]>" + body,
      "<!DOCTYPE plist [<!ATTLIST plist version CDATA '1.0'>]>" + body,
  };
  for (const QByteArray& c : cases) {
    SCOPED_TRACE(c.left(60).toStdString());
    // Created after the input has been built, so the input's own memory is not counted as growth.
    HeapGrowth heap;
    EXPECT_FALSE(QVPropertyList::dictionaryWithData(c).has_value());
    // The first input is about 10,100 bytes long, so the bound is near 147,000 bytes, far below
    // the 16 MB of a full expansion. The fixed 65,536 bytes leave room for small allocations when
    // the input is short. Where Seen() is false the bound is not checked.
    if (HeapGrowth::Seen()) EXPECT_LT(heap.Peak(), 8 * c.size() + 65536);
  }
  // Brackets inside the quoted system identifier do not open a block of declarations, so this file
  // is accepted; a plain search for "[" would refuse it.
  EXPECT_EQ(QVPropertyList::dictionaryWithData("<!DOCTYPE plist SYSTEM 'x[y]'>" + body),
            (QVariantMap{{"a", "b"}}));
}

}  // namespace
