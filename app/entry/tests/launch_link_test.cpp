// Launch links built by the test's own encoder (hex lines, "-" plain codes, "_" codes encrypted
// by the openssl tool and percent-encoded twice), and the caches of the last link.
#include <gtest/gtest.h>

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include "app/entry/qv_url_schemes_utility.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/platform/services/credential_store.h"
#include "app/util/tests/command_output.h"

namespace {

// Same order as the lines of fullLines() and the columns of Case::fields, so the values read back
// under these keys compare position by position.
const QStringList kKeys{"api", "evtID", "userID", "siteID", "updateRoot", "productName", "productLang"};

// The parameter block: "key=value\n" lines in the given order.
QByteArray block(const QList<QPair<QString, QString>>& lines) {
  // An empty list gives an empty block; otherwise the last line also ends in a line feed, which
  // the "no final line feed" case cuts off.
  QByteArray out;
  for (const auto& [key, value] : lines) out += (key + "=" + value + "\n").toUtf8();
  return out;
}

// The order matters: the tests remove siteID by its index, 3, and updateRoot is present with an
// empty value.
QList<QPair<QString, QString>> fullLines() {
  return {{"api", "https://portal.example/api"}, {"evtID", "1001"},       {"userID", "77"},
          {"siteID", "5"},                       {"updateRoot", ""},      {"productName", "meet"},
          {"productLang", "zh_CN"}};
}

QString hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); }

// openssl's DES-CBC of `plain` with the link key and the fixed vector, as Base64, then
// percent-encoded twice.
bool encryptedUserCode(const QByteArray& plain, QString& out) {
  // The directory and the plain text in it are deleted when the function returns, so openssl has
  // to finish reading before then.
  QTemporaryDir dir;
  QFile f(dir.filePath("plain"));
  if (!f.open(QIODevice::WriteOnly) || f.write(plain) != plain.size()) return false;
  // Closing flushes the buffered bytes; openssl opens the file by name and could otherwise find it
  // empty.
  f.close();
  std::string cipher;
  // -K takes the key as hexadecimal. OpenSSL 3 keeps single DES in its legacy provider, and naming
  // one provider stops the default from loading by itself, so both are named. -a -A gives Base64
  // on a single line.
  if (!peltrix_util_test::RunCommand(std::string("openssl enc -des-cbc -K ") + QByteArray("#=kQr%7w").toHex().toStdString() +
                                         " -iv 3A91C40E5BD762F8 -provider legacy -provider default -a -A -in '" +
                                         f.fileName().toStdString() + "'",
                                     cipher)) {
    return false;
  }
  // Base64 can hold "+", "/" and "=". The first pass makes "=" into "%3D", the second "%253D".
  // Undoing the link's own escapes removes one layer, so a "/" in the code is still escaped when
  // the link is cut at slashes.
  const QByteArray once = QUrl::toPercentEncoding(QString::fromStdString(cipher).trimmed());
  out = QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(once)));
  return true;
}

// gtest builds a new fixture for each test, so a test starts with an empty credential store. The
// user defaults are shared by the whole process and need resetting by hand.
class LaunchLink : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::CredentialStore::setShared(store);
    platform::UserDefaults& d = platform::UserDefaults::standardUserDefaults();
    // The encrypted-code test leaves another key in this setting; removing it brings back the
    // built-in key that encryptedUserCode() encrypts with.
    d.removeObjectForKey(QStringLiteral("des.userCodeKey"));
  }
  void TearDown() override { platform::CredentialStore::setShared(nullptr); }
  std::shared_ptr<platform::MemoryCredentialStore> store = std::make_shared<platform::MemoryCredentialStore>();
};

// Every character as a percent escape, the hexadecimal of the escapes alternating in case.
QString escaped(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Two zero-padded digits are enough because the input is a hex body, plain ASCII: "6" becomes
    // "%36".
    const QString digits = QStringLiteral("%1").arg(text.at(i).unicode(), 2, 16, QLatin1Char('0'));
    out += "%" + (i % 2 == 0 ? digits.toUpper() : digits);
  }
  return out;
}

TEST_F(LaunchLink, TheFieldsOfEachFormOfLink) {
  const QString body = hex(block(fullLines()));
  QList<QPair<QString, QString>> noSite = fullLines();
  // Index 3 is siteID. The expected row is blank from there on, although updateRoot, productName
  // and productLang are still in the block: a missing line ends the reading.
  noSite.removeAt(3);
  QList<QPair<QString, QString>> noFinalFeed = fullLines();
  // Drops the last "\n", so "productLang=zh_CN" is unterminated and its value is expected to be
  // empty.
  const QString lastOpen = hex(block(noFinalFeed).chopped(1));
  struct Case {
    const char* what;
    QString link;
    QStringList fields;  // api … productLang, then userCode
  };
  const QStringList full{"https://portal.example/api", "1001", "77", "5", "", "meet", "zh_CN"};
  // The list is taken by value, so appending the user code leaves `full` unchanged for the next
  // row.
  auto with = [&](QStringList fields, const QString& code) { return fields << code; };
  // The body ends at a slash or a quote, whichever comes first. Hex is read in pairs: a lone last
  // digit is dropped, and "6162" "00" "63" gives "abc".
  const std::vector<Case> cases = {
      {"full link, plain code", "kavrin://" + body + "-" + hex("abc123"), with(full, "abc123")},
      {"bare body", body + "-" + hex("abc123"), with(full, "abc123")},
      {"another scheme", "meet://" + body, with(full, "")},
      // As browsers hand links over: upper-case digits, percent escapes in either case.
      {"upper-case digits", "kavrin://" + body.toUpper() + "-" + hex("abc123").toUpper(), with(full, "abc123")},
      {"escaped scheme", "kavrin%3A%2f%2F" + body, with(full, "")},
      {"escaped body", "kavrin://" + escaped(body) + "%2D" + hex("abc123"), with(full, "abc123")},
      {"an escaped quote ends the body", "kavrin://" + body + "%22later", with(full, "")},
      {"a broken escape leaves the link as given", "kavrin://" + body + "-" + hex("ab") + "%G", with(full, "ab")},
      {"no final line feed", "kavrin://" + lastOpen, with(QStringList(full.mid(0, 6)) << "", "")},
      {"no siteID", "kavrin://" + hex(block(noSite)), with(QStringList(full.mid(0, 3)) << "" << "" << "" << "", "")},
      {"odd length drops the last digit", "kavrin://" + body + "6", with(full, "")},
      {"slash and quote end the body", "kavrin://" + body + "-" + hex("xy") + "/\"later", with(full, "xy")},
      {"quote before slash", "kavrin://" + body + "\"/x", with(full, "")},
      {"a 00 pair is left out", "kavrin://" + body + "-" + hex("ab") + "00" + hex("c"), with(full, "abc")},
  };
  for (const Case& c : cases) {
    const std::optional<QVariantMap> r = QVURLSchemesUtility::testLauncherCode(c.link);
    // ASSERT, not EXPECT, because the lines below dereference the optional.
    ASSERT_TRUE(r) << c.what;
    // Seven parameters and userCode: a field the link lacks is still in the map, as an empty
    // value.
    EXPECT_EQ(r->keys().size(), 8) << c.what;
    QStringList got;
    for (const QString& k : kKeys) got << r->value(k).toString();
    got << r->value("userCode").toString();
    EXPECT_EQ(got, c.fields) << c.what;
  }
  EXPECT_FALSE(QVURLSchemesUtility::testLauncherCode(QString()));
  EXPECT_FALSE(QVURLSchemesUtility::testLauncherCode(QStringLiteral("")));
}

TEST_F(LaunchLink, EncryptedUserCodesAndTheirFailures) {
  const QString body = hex(block(fullLines()));
  QString code;
  // Without a working openssl there is nothing to decrypt, so the test is skipped, not failed.
  if (!encryptedUserCode("会议8899", code)) GTEST_SKIP() << "openssl";
  QString notUtf8;
  // The explicit length gives two bytes that encrypt and decrypt normally but are invalid UTF-8,
  // so the failure comes after decryption.
  ASSERT_TRUE(encryptedUserCode(QByteArray("\xff\xfe", 2), notUtf8));
  struct Case {
    const char* what;
    QString link;
    QString userCode;
  };
  // Standard Base64 has no "_", so the last one in the link marks where the code starts. The ten
  // bytes of the plain text pad to 16, or 24 Base64 characters; the first 8 hold at most 6 bytes,
  // less than one DES block of 8.
  const std::vector<Case> cases = {
      {"after the last _", "kavrin://" + body + "?a_b_" + code, QStringLiteral("会议8899")},
      {"empty - falls to _", "kavrin://" + body + "-/x_" + code, QStringLiteral("会议8899")},
      {"plain wins", "kavrin://" + body + "-" + hex("p1") + "/_" + code, QStringLiteral("p1")},
      {"malformed escape", "kavrin://" + body + "_%zz" + code, QString()},
      {"wrong length", "kavrin://" + body + "_" + code.left(8), QString()},
      {"not UTF-8", "kavrin://" + body + "_" + notUtf8, QString()},
  };
  for (const Case& c : cases) {
    const std::optional<QVariantMap> r = QVURLSchemesUtility::testLauncherCode(c.link);
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->value("userCode").toString(), c.userCode) << c.what;
    // A code that can't be decoded blanks userCode alone; the parameters before it are still
    // returned.
    EXPECT_EQ(r->value("evtID").toString(), "1001") << c.what;
  }
  // The key is a setting.
  platform::UserDefaults::standardUserDefaults().setObject(QStringLiteral("otherkey"), QStringLiteral("des.userCodeKey"));
  // The same code decoded in the first case, so the key is looked up at the time of the call, not
  // kept from earlier ones.
  EXPECT_EQ(QVURLSchemesUtility::testLauncherCode("kavrin://" + body + "_" + code)->value("userCode").toString(), "");
}

TEST_F(LaunchLink, TheCachesKeepSecretsInTheCredentialStoreOnly) {
  const QString link = "kavrin://" + hex(block(fullLines())) + "-" + hex("secret-code-42");
  QVURLSchemesUtility::cachedLauncherCode(link);
  QVURLSchemesUtility::cachedLauncherCode(QString());  // keeps the earlier one
  EXPECT_EQ(QVURLSchemesUtility::readLastLauncherCode(), link);
  QVURLSchemesUtility::cachedExceptionLauncherCode(link);
  EXPECT_EQ(QVURLSchemesUtility::readExceptionLauncherCode(), link);
  // The whole link counts as a secret because the user code can be read from its hex.
  EXPECT_EQ(store->secret("sessivo.cached.launchercode"), link);
  EXPECT_EQ(store->secret("exception.cached.launcherCode"), link);
  EXPECT_EQ(store->secret("exception.cached.userCode"), QStringLiteral("secret-code-42"));
  platform::UserDefaults& d = platform::UserDefaults::standardUserDefaults();
  EXPECT_EQ(d.stringForKey("exception.cached.evtID"), "1001");
  EXPECT_FALSE(d.objectForKey("exception.cached.updateRoot").isValid());  // empty: not written
  // Writes pending defaults to disk first; the search below reads files and would miss values
  // still in memory.
  ASSERT_TRUE(d.synchronize());
  // Nothing secret anywhere under the test's home.
  QDirIterator files(qEnvironmentVariable("HOME"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  // Counts the files opened, so that a search that found nothing to read can't pass as proof.
  int read = 0;
  while (files.hasNext()) {
    QFile f(files.next());
    if (!f.open(QIODevice::ReadOnly)) continue;
    ++read;
    const QByteArray content = f.readAll();
    EXPECT_FALSE(content.contains("secret-code-42")) << f.fileName().toStdString();
    // The link carries the code as lower-case hex, so a leaked link would show up here and not in
    // the plain-text check.
    EXPECT_FALSE(content.contains(hex("secret-code-42").toLatin1())) << f.fileName().toStdString();
  }
  EXPECT_GT(read, 0);

  // Unlike cachedLauncherCode(), which keeps the earlier link on a null one, this clears the
  // cached link, the user code and the fields in the defaults.
  QVURLSchemesUtility::cachedExceptionLauncherCode(QString());
  EXPECT_EQ(QVURLSchemesUtility::readExceptionLauncherCode(), QString());
  EXPECT_FALSE(store->secret("exception.cached.userCode"));
  EXPECT_FALSE(d.objectForKey("exception.cached.evtID").isValid());
}

}  // namespace
