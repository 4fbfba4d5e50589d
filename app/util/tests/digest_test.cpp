/*
 * Checks the digest functions against the command line tools on real files, against fixed digests
 * of short inputs, and through a reader that fails part way. The table of algorithms drives the
 * first check, where the tool's answer must equal both the file and the data result. The last test
 * plugs counting callbacks into the generic digest calls. Its array of three counters is shared by
 * a failing run and a later good one, so the expected totals add up across both.
 */
#include "app/util/digest.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <random>

#include "app/util/tests/command_output.h"

namespace {

struct Algorithm {
  const char* tool;
  QString (*file)(const QString&);
  QString (*data)(const QByteArray&);
  QString (*text)(const QString&);
};

const Algorithm kAlgorithms[] = {
    {"md5sum", QVMD5StringOfFile, QVMD5StringOfData, QVMD5StringOfString},
    {"sha1sum", QVSHA1StringOfFile, QVSHA1StringOfData, QVSHA1StringOfString},
    {"sha512sum", QVSHA512StringOfFile, QVSHA512StringOfData, QVSHA512StringOfString},
};

// The fixed seed makes std::mt19937 repeat its sequence, so a size gives the same file on each
// run. Each output is cut down to one byte.
QByteArray RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  QByteArray bytes(static_cast<qsizetype>(size), '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

TEST(Digest, FilesMatchCoreutils) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Covers the empty file, one byte either side of 4096 (the chunk size used for 0 further down),
  // and 10u << 20 = 10485760 bytes for a long run of chunks.
  const size_t sizes[] = {0, 1, 4095, 4096, 4097, 10u << 20};
  std::vector<QString> paths;
  for (size_t size : sizes) {
    paths.push_back(dir.filePath(QString("f%1").arg(size)));
    // The file object ends with each pass, which flushes and closes the file before a tool reads
    // it.
    QFile f(paths.back());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(RandomBytes(size, static_cast<unsigned>(size)));
  }
  paths.push_back(dir.filePath("zeros"));
  {
    QFile f(paths.back());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The explicit length 6 keeps the bytes after the first zero, where a plain literal would stop
    // at "a". The file has 6 + 5000 bytes, so a digest that stops at a zero shows up.
    f.write(QByteArray("a\0b\0\0c", 6) + QByteArray(5000, '\0'));
  }
  for (const Algorithm& a : kAlgorithms) {
    for (const QString& path : paths) {
      std::string output;
      RUN_OR_SKIP(std::string(a.tool) + " '" + path.toStdString() + "'", output);
      // The tool prints the digest, a space and the path. The cut at the first space leaves
      // lower-case hex, raised here to match the functions.
      const QString expected = QString::fromStdString(output.substr(0, output.find(' '))).toUpper();
      EXPECT_EQ(a.file(path), expected) << a.tool << " " << path.toStdString();
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(a.data(f.readAll()), expected);
    }
  }
}

TEST(Digest, StandardVectorsForDataAndText) {
  EXPECT_EQ(QVMD5StringOfString(""), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(QVMD5StringOfString("a"), "0CC175B9C0F1B6A831C399E269772661");
  EXPECT_EQ(QVMD5StringOfString("abc"), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(QVMD5StringOfString("message digest"), "F96B697D7CB7938D525A2F31AAF161D0");
  // 80 bytes are more than one 64-byte MD5 block.
  EXPECT_EQ(QVMD5StringOfData(QByteArray("12345678901234567890123456789012345678901234567890123456789012345678901234567890")),
            "57EDF4A22BE3C955AC49DA2E2107B67A");
  EXPECT_EQ(QVSHA1StringOfData("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
  EXPECT_EQ(QVSHA1StringOfString(""), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
  EXPECT_EQ(QVSHA512StringOfString("abc"),
            "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A"
            "2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F");
  EXPECT_EQ(QVSHA512StringOfData(QByteArray()),
            "CF83E1357EEFB8BDF1542850D66D8007D620E4050B5715DC83F4A921D36CE9CE"
            "47D0D13C5D85F2B0FF8318D2877EEC2F63B931BD47417A81A538327AF927DA3E");
  // Absent and empty input, and a text with a zero character digested up to it.
  EXPECT_EQ(QVMD5StringOfString(QString()), QVMD5StringOfString(""));
  EXPECT_EQ(QVMD5StringOfData(QByteArray()), QVMD5StringOfString(""));
  EXPECT_EQ(QVSHA1StringOfString(QString("abc") + QChar(0) + "def"), QVSHA1StringOfString("abc"));
  // One character and its three UTF-8 bytes must agree, so text is digested as UTF-8.
  EXPECT_EQ(QVMD5StringOfString(QString::fromUtf8("\xe4\xb8\xad")), QVMD5StringOfData("\xe4\xb8\xad"));
}

class FailingReader : public QVDigestReader {
 public:
  int64_t read(unsigned char* buffer, uint64_t size) override {
    // Calls one and two fill the whole buffer, the third answers -1.
    if (reads_++ >= 2) return -1;
    std::fill(buffer, buffer + size, 'x');
    return static_cast<int64_t>(size);
  }
  int reads_ = 0;
};

// Context slots: 0 counts init calls, 1 sums the bytes, 2 counts final calls.
int CountingInit(void* context) { return ++static_cast<int*>(context)[0]; }
int CountingUpdate(void* context, const void*, uint32_t length) { return static_cast<int*>(context)[1] += int(length); }
int CountingFinal(unsigned char* digest, void* context) {
  digest[0] = 0xAB;
  return ++static_cast<int*>(context)[2];
}

TEST(Digest, ReadErrorsAndMissingFilesGiveNilAfterTheFinalStep) {
  int counts[3] = {0, 0, 0};
  QVDigestAlgorithm counting;
  counting.init = CountingInit;
  counting.update = CountingUpdate;
  counting.final = CountingFinal;
  counting.digest_length = 1;
  counting.context = counts;
  FailingReader failing;
  EXPECT_TRUE(QVDigestStringOfReader(failing, counting, 0).isNull());
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[1], 2 * 4096);  // a chunk size of 0 is 4096
  EXPECT_EQ(counts[2], 1);

  QTemporaryDir dir;
  EXPECT_TRUE(QVMD5StringOfFile(dir.filePath("missing")).isNull());
  EXPECT_TRUE(QVSHA1StringOfFile(dir.path()).isNull());  // a folder fails its first read
  EXPECT_TRUE(QVSHA512StringOfFile(QString()).isNull());
  QFile f(dir.filePath("x"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(10000, 'q'));
  // Closed by hand because f is still in scope when the path is read below.
  f.close();
  EXPECT_EQ(QVDigestStringOfFile(dir.filePath("x"), counting, 3000), "AB");
  // The counters were not reset: chunks of 3000, 3000, 3000 and 1000 add 10000 to the earlier
  // 8192.
  EXPECT_EQ(counts[1], 2 * 4096 + 10000);
}

}  // namespace
