#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "app/platform/foundation/user_defaults.h"
#include "app/util/conver_util.h"
#include "app/util/des_manager.h"
#include "app/util/des_utility.h"
#include "app/util/tests/command_output.h"
#include "tests/support/python_script.h"

namespace {

using peltrix_util::DesCbc;

QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }

TEST(Des, Fips81CbcExampleThroughTheCore) {
  const std::optional<QByteArray> cipher =
      DesCbc(true, Hex("0123456789ABCDEF"), Hex("1234567890ABCDEF"), "Now is the time for all ", 1024);
  ASSERT_TRUE(cipher);
  ASSERT_EQ(cipher->size(), 32);  // the 24 bytes and one block of padding
  EXPECT_EQ(cipher->left(24).toHex().toUpper(), "E5C7CDDE872BF27C43E934008C389C0F683788499A7C05F6");
  EXPECT_EQ(DesCbc(false, Hex("0123456789ABCDEF"), Hex("1234567890ABCDEF"), *cipher, 1024),
            QByteArray("Now is the time for all "));
  // CCCrypt's failures: output area too small, bad length, bad padding.
  EXPECT_FALSE(DesCbc(true, Hex("0123456789ABCDEF"), Hex("1234567890ABCDEF"), QByteArray(8, 'a'), 8));
  EXPECT_FALSE(DesCbc(false, Hex("0123456789ABCDEF"), Hex("1234567890ABCDEF"), QByteArray(7, 'a'), 1024));
  EXPECT_FALSE(DesCbc(false, Hex("0123456789ABCDEF"), Hex("1234567890ABCDEF"), QByteArray(), 1024));
  EXPECT_FALSE(DesCbc(false, Hex("0123456789ABCDEF"), Hex("1234567890ABCDEF"), cipher->left(24), 1024));
}

// The ciphertext of openssl's command line with the key's first 8 bytes and the fixed vector.
bool OpensslCipher(const QByteArray& plain, const QByteArray& key8, QByteArray& base64) {
  QTemporaryDir dir;
  QFile f(dir.filePath("plain"));
  if (!f.open(QIODevice::WriteOnly) || f.write(plain) != plain.size()) return false;
  f.close();
  std::string output;
  if (!peltrix_util_test::RunCommand("openssl enc -des-cbc -K " + key8.toHex().toStdString() +
                                         " -iv 3A91C40E5BD762F8 -provider legacy -provider default -in '" +
                                         f.fileName().toStdString() + "'",
                                     output)) {
    return false;
  }
  base64 = QByteArray::fromStdString(output).toBase64();
  return true;
}

TEST(Des, BothClassesMatchOpensslAndReadEachOther) {
  const QString chinese = QString::fromUtf8("\xe4\xbc\x9a\xe8\xae\xae\xe5\xaf\x86\xe7\xa0\x81 abc");
  const QString texts[] = {"", "1234567", "12345678", QString(1023, 'x'), chinese};
  const QString keys[] = {"k3y!Abcd", "k3y!Abcd-longer"};
  DESManager manager;
  for (const QString& key : keys) {
    for (const QString& text : texts) {
      QByteArray expected;
      if (!OpensslCipher(text.toUtf8(), key.toUtf8().left(8), expected)) GTEST_SKIP() << "openssl";
      const std::optional<QString> utility = QVDesUtility::encryptUseDES(text, key);
      ASSERT_TRUE(utility) << text.size();
      EXPECT_EQ(utility->toLatin1(), expected);
      const std::optional<QString> spaced = manager.encryptUseDES(text, key);
      ASSERT_TRUE(spaced);
      EXPECT_EQ(spaced->toLatin1().replace(' ', ""), expected);
      EXPECT_EQ(*spaced, ConverUtil::base64Encoding(QByteArray::fromBase64(expected)));
      EXPECT_EQ(QVDesUtility::decryptUseDES(*utility, key), text);
      EXPECT_EQ(manager.decryptUseDES(*spaced, key), text);
      EXPECT_EQ(manager.decryptUseDES(*utility, key), text);
      EXPECT_EQ(manager.decryptUseDES(*spaced + "\r\n", key), text);
      // Only the first 8 key bytes count.
      EXPECT_EQ(QVDesUtility::decryptUseDES(*utility, key.left(8)), text);
    }
  }
  EXPECT_EQ(QVDesUtility::encryptUseDES("", "k3y!Abcd")->size(), 12);
}

TEST(Des, LimitsShortKeysWrongKeysAndMalformedInputGiveNil) {
  const QString key = "k3y!Abcd";
  DESManager manager;
  EXPECT_FALSE(QVDesUtility::encryptUseDES("x", "12345"));
  EXPECT_FALSE(manager.encryptUseDES("x", "1234567"));
  const QString cipher = *QVDesUtility::encryptUseDES("secret", key);
  EXPECT_FALSE(QVDesUtility::decryptUseDES(cipher, "12345"));
  EXPECT_FALSE(manager.decryptUseDES(cipher, ""));
  // The 1024-byte area of QVDesUtility; DESManager has none.
  EXPECT_FALSE(QVDesUtility::encryptUseDES(QString(1024, 'x'), key));
  const std::optional<QString> long_cipher = manager.encryptUseDES(QString(5000, 'y'), key);
  ASSERT_TRUE(long_cipher);
  EXPECT_EQ(manager.decryptUseDES(*long_cipher, key), QString(5000, 'y'));
  EXPECT_FALSE(QVDesUtility::decryptUseDES(*long_cipher, key));
  const QString at_limit = manager.encryptUseDES(QString(1016, 'z'), key)->remove(u' ');  // 1024 bytes
  EXPECT_EQ(QVDesUtility::decryptUseDES(at_limit, key), QString(1016, 'z'));
  // A wrong key fails its padding (or, rarely, its UTF-8 check); a spaced text is not strict Base64.
  int wrong = 0;
  for (const char* other : {"00000000", "k3y!Abce", "K3Y!ABCD", "zzzzzzzz", "12345678"}) {
    wrong += QVDesUtility::decryptUseDES(cipher, other) == std::nullopt;
  }
  EXPECT_GE(wrong, 4);
  EXPECT_FALSE(QVDesUtility::decryptUseDES(cipher.left(4) + " " + cipher.mid(4), key));
  EXPECT_FALSE(QVDesUtility::decryptUseDES("", key));
  EXPECT_FALSE(QVDesUtility::decryptUseDES("!!!!", key));
  EXPECT_FALSE(manager.decryptUseDES("", key));
  EXPECT_FALSE(manager.decryptUseDES(cipher.left(cipher.size() - 4), key));
  // Decrypted bytes that are not UTF-8.
  const QByteArray latin = *DesCbc(true, key.toUtf8(), peltrix_util::DesInitializationVector(), "\xff\xfe", 1024);
  EXPECT_FALSE(QVDesUtility::decryptUseDES(QString::fromLatin1(latin.toBase64()), key));
  EXPECT_FALSE(manager.decryptUseDES(QString::fromLatin1(latin.toBase64()), key));
}

TEST(Des, TheInitializationVectorIsASetting) {
  const QString key = "k3y!Abcd";
  const QString fixed = *QVDesUtility::encryptUseDES("abc", key);
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setObject(QString("0011223344556677"), "des.iv");
  EXPECT_EQ(peltrix_util::DesInitializationVector(), Hex("0011223344556677"));
  const QString other = *QVDesUtility::encryptUseDES("abc", key);
  EXPECT_NE(other, fixed);
  defaults.setObject(QString("not hex"), "des.iv");
  EXPECT_EQ(peltrix_util::DesInitializationVector(), Hex("3A91C40E5BD762F8"));
  defaults.removeObjectForKey("des.iv");
  EXPECT_EQ(*QVDesUtility::encryptUseDES("abc", key), fixed);
}

TEST(ConverUtil, Base64MatchesPythonWithASpaceAfterEvery60Characters) {
  const char* script = R"(import base64, sys
for line in sys.stdin.read().split():
    data = bytes.fromhex(line)
    full = len(data) // 3 * 3
    head = base64.b64encode(data[:full]).decode()
    out = ''.join(head[i:i + 60] + (' ' if len(head[i:i + 60]) == 60 else '') for i in range(0, len(head), 60))
    print(out + base64.b64encode(data[full:]).decode() + '|')
)";
  std::vector<QByteArray> inputs;
  for (int size : {1, 2, 3, 44, 45, 46, 89, 90, 91, 200, 1000}) {
    QByteArray bytes;
    for (int i = 0; i < size; ++i) bytes.append(static_cast<char>(i * 37 + size));
    inputs.push_back(bytes);
  }
  std::string input;
  for (const QByteArray& bytes : inputs) input += bytes.toHex().toStdString() + "\n";
  std::string output;
  if (!corvane_test::RunPythonScript(script, input, output)) GTEST_SKIP() << "python3";
  const QStringList lines = QString::fromStdString(output).split("|\n", Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), static_cast<qsizetype>(inputs.size()));
  for (size_t i = 0; i < inputs.size(); ++i) EXPECT_EQ(ConverUtil::base64Encoding(inputs[i]), lines[qsizetype(i)]);
  const QString b44 = ConverUtil::base64Encoding(QByteArray(44, 'a'));
  EXPECT_EQ(b44.size(), 60);
  EXPECT_TRUE(b44.endsWith("="));
  EXPECT_EQ(ConverUtil::base64Encoding(QByteArray(45, 'a')).size(), 61);
  EXPECT_TRUE(ConverUtil::base64Encoding(QByteArray(45, 'a')).endsWith(" "));
  EXPECT_TRUE(ConverUtil::base64Encoding(QByteArray(46, 'a')).endsWith(" YQ=="));
  EXPECT_EQ(ConverUtil::base64Encoding(QByteArray()), "");
}

TEST(ConverUtil, HexTables) {
  EXPECT_EQ(ConverUtil::parseByte2HexString("\x0a\xff"), "0aff");
  EXPECT_EQ(ConverUtil::parseByte2HexString("\x0a\x00\xff"), "0a");
  EXPECT_EQ(ConverUtil::parseByte2HexString(nullptr), "");
  const unsigned char bytes[] = {0x0A, 0xFF, 0x00, 0x01};
  EXPECT_EQ(ConverUtil::parseByteArray2HexString(bytes, 2), "0AFF");
  EXPECT_EQ(ConverUtil::parseByteArray2HexString(bytes, 4), "0AFF0001");
  EXPECT_EQ(ConverUtil::parseByteArray2HexString(bytes, 0), "");
  EXPECT_EQ(ConverUtil::parseByteArray2HexString(bytes, -3), "");
  EXPECT_EQ(ConverUtil::parseByteArray2HexString(nullptr, 2), "");
  for (const char* text : {"0aff", "0AFF", "0aFF"}) EXPECT_EQ(ConverUtil::parseHexToByteArray(text), "\x0a\xff");
  EXPECT_EQ(ConverUtil::parseHexToByteArray(""), QByteArray());
  EXPECT_EQ(ConverUtil::parseHexToByteArray("ABC"), "\xab");
  // Outside the digits: code minus 87, kept to 8 bits ('g' is 16, 'z' 35).
  EXPECT_EQ(ConverUtil::parseHexToByteArray("g0"), QByteArray(1, '\0'));
  EXPECT_EQ(ConverUtil::parseHexToByteArray("zz"), QByteArray(1, static_cast<char>((35 * 16 + 35) & 0xFF)));
  EXPECT_EQ(ConverUtil::parseHexToByteArray(QString(QChar(0x4E2D)) + "0").size(), 1);
}

}  // namespace
