/*
 * Covers the .strings parser on its own, then the shared lookup over tables written to a temporary
 * resource folder. A lookup picks a language folder from the preferred languages, keeps the table
 * it has read, and answers with the key itself when the table or the entry is absent.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "app/platform/foundation/localized_strings.h"

namespace {

using platform::LocalizedStrings;

// Creates the missing folders first, since QFile does not. A failed ASSERT leaves only this
// helper, and the calling test goes on.
void write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST(LocalizedStrings, TablesParseTheirEscapesAndComments) {
  // An entry without a value, such as "self", maps to its own key.
  const auto parsed = LocalizedStrings::parseStrings(
      "/* zoom steps */\n\"10%\" = \"10 %\";\n// a line comment\n\"a\\\"b\" = \"line\\none\\u4E2D\";\n\"self\";\n");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->value(QStringLiteral("10%")), QStringLiteral("10 %"));
  EXPECT_EQ(parsed->value(QStringLiteral("a\"b")), QString::fromUtf8("line\none中"));
  EXPECT_EQ(parsed->value(QStringLiteral("self")), QStringLiteral("self"));
  // UTF-16 with its byte-order mark, as the platform's tools write them.
  QByteArray utf16("\xFF\xFE", 2);
  // Low byte first, to agree with the FF FE mark.
  for (QChar c : QString::fromUtf8("\"k\" = \"值\";")) {
    utf16.append(char(c.unicode() & 0xFF));
    utf16.append(char(c.unicode() >> 8));
  }
  EXPECT_EQ(LocalizedStrings::parseStrings(utf16).value_or(QHash<QString, QString>{}).value(QStringLiteral("k")),
            QString::fromUtf8("值"));
  for (const char* bad : {"\"open", "\"k\" = \"v\"", "\"k\" = v;", "/* never closed", "\"k\" = \"\\u12\";"}) {
    EXPECT_FALSE(LocalizedStrings::parseStrings(bad)) << bad;
  }
}

TEST(LocalizedStrings, ALookupReadsTheTableOnceAndAMissingKeyGivesTheKey) {
  QTemporaryDir root;
  const QString table = root.filePath(QStringLiteral("zh-Hans.lproj/QVZoomingScrollView.strings"));
  write(table, "\"50%\" = \"百分之五十\";");
  write(root.filePath(QStringLiteral("en.lproj/QVZoomingScrollView.strings")), "\"50%\" = \"fifty\";");
  LocalizedStrings& strings = LocalizedStrings::shared();
  strings.setResourcePath(root.path());
  // There is no zh-CN folder; the lookup has to reach zh-Hans from it.
  strings.setPreferredLanguages({QStringLiteral("zh-CN")});
  EXPECT_EQ(strings.localizedStringForKey(QStringLiteral("50%"), QStringLiteral("QVZoomingScrollView")),
            QString::fromUtf8("百分之五十"));
  EXPECT_EQ(strings.localizedStringForKey(QStringLiteral("75%"), QStringLiteral("QVZoomingScrollView")),
            QStringLiteral("75%"));
  EXPECT_EQ(strings.localizedStringForKey(QStringLiteral("50%"), QStringLiteral("NoSuchTable")), QStringLiteral("50%"));
  // Read once: a later change of the file is not seen.
  write(table, "\"50%\" = \"changed\";");
  EXPECT_EQ(platform::localizedStringFromTable(QStringLiteral("50%"), QStringLiteral("QVZoomingScrollView")),
            QString::fromUtf8("百分之五十"));
  // French has no folder here, so the English table answers, which also shows that a new language
  // list is not served from the Chinese table read earlier.
  strings.setPreferredLanguages({QStringLiteral("fr")});
  EXPECT_EQ(strings.localizedStringForKey(QStringLiteral("50%"), QStringLiteral("QVZoomingScrollView")),
            QStringLiteral("fifty"));
  // The instance is shared and the folder is deleted with root, so both settings are cleared for
  // whatever runs next.
  strings.setResourcePath(QString());
  strings.setPreferredLanguages({});
}

}  // namespace
