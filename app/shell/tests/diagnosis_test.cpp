// The diagnosis archive (read back by Python's zipfile), the device report, the clearing of the
// folder on the fake clock, and the diagnosis upload's two messages.
#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include "app/platform/foundation/clock.h"
#include "app/shell/tests/shell_fakes.h"
#include "app/shell/yw_diagnosis_info.h"
#include "app/shell/zip_writer.h"
#include "app/util/product_version.h"
#include "tests/support/python_script.h"
#include "tests/support/qt/fake_platform_clock.h"

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Lists an archive: "<name> <encrypted 0|1> <md5 of the bytes>" per entry, sorted; zipfile checks
// each entry's CRC-32 as it reads. The password comes on standard input.
std::string listArchive(const QString& path, const QByteArray& password) {
  const std::string script =
      "import sys, zipfile, hashlib\n"
      "pwd = sys.stdin.buffer.read()\n"
      "z = zipfile.ZipFile('" + path.toStdString() + "')\n"
      "out = []\n"
      "for info in z.infolist():\n"
      "    try:\n"
      "        data = z.read(info, pwd=pwd or None)\n"
      "    except RuntimeError:\n"
      "        print('refused'); sys.exit(0)\n"
      "    assert info.compress_type == zipfile.ZIP_DEFLATED\n"
      "    out.append('%s %d %s' % (info.filename, info.flag_bits & 1, hashlib.md5(data).hexdigest()))\n"
      "print('\\n'.join(sorted(out)))\n";
  std::string output;
  if (!corvane_test::RunPythonScript(script, password.toStdString(), output)) return "python failed";
  return output;
}

std::string md5(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString();
}

class Diagnosis : public ::testing::Test {
 protected:
  void SetUp() override {
    shell_test::clearDefaults({"crashFile", "currentUplaodFile", "confId", "confName", "confSiteId", "confSiteName",
                               "userId", "testLoginUserName", "userRole", YWDiagnosisInfo::kPackPasswordKey});
    folder = shell_test::freshDiagnosisFolder();
  }
  peltrix_test::FakePlatformClock clock;  // 2026-06-18 12:00:00 UTC
  shell_test::FakeCollaborators others;
  QString folder;
  const QString stamp = "20260618120000";
};

TEST_F(Diagnosis, PacksEarlierFilesIntoAProtectedArchiveAndClearsTheFolder) {
  writeFile(folder + "/app-4.3.0.0-20260617090000.log", QByteArray(70000, 'l'));
  writeFile(folder + "/signal-20260617093000-stackInfo.log", "StackInfo:\rframe\r");
  writeFile(folder + "/updater.log", "updater");
  writeFile(folder + "/notes.txt", "foreign");
  QDir().mkpath(folder + "/some-folder");
  writeFile(folder + "/diagnose-linux-20260614115959.zip", "four days");
  writeFile(folder + "/diagnose-linux-20260616120000.zip", "two days");
  writeFile(folder + "/diagnose-linux-20260699999999.zip", "digits that are no date");
  writeFile(folder + "/diagnose-linux-20260601000000.zip", "old crash archive");
  platform::UserDefaults::standardUserDefaults().setObject(folder + "/diagnose-linux-20260601000000.zip", "crashFile");

  const QString archive = YWDiagnosisInfo::packLog();
  EXPECT_EQ(archive, folder + "/diagnose-linux-" + stamp + ".zip");
  EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey("currentUplaodFile"), archive);
  // The stack file makes the new archive the crash archive.
  EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey("crashFile"), archive);

  QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
  EXPECT_EQ(left, (QStringList{"diagnose-linux-20260616120000.zip", "diagnose-linux-" + stamp + ".zip"}));

  const std::string listed = listArchive(archive, YWDiagnosisInfo::kDefaultPackPassword);
  const QByteArray info = YWDiagnosisInfo::deviceReportText(stamp);
  EXPECT_EQ(listed, "app-4.3.0.0-20260617090000.log 1 " + md5(QByteArray(70000, 'l')) + "\n" +
                        "info-" + stamp.toStdString() + ".json 1 " + md5(info) + "\n" +
                        "signal-20260617093000-stackInfo.log 1 " + md5("StackInfo:\rframe\r") + "\n" +
                        "updater.log 1 " + md5("updater") + "\n");
  // A wrong password reads nothing.
  EXPECT_EQ(listArchive(archive, "wrong"), "refused\n");

  // The crash archive outlives the age rule while "crashFile" names it.
  clock.advanceMs(5.0 * 86400 * 1000);
  const QString later = YWDiagnosisInfo::packLog();
  left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
  EXPECT_EQ(left, (QStringList{QFileInfo(archive).fileName(), QFileInfo(later).fileName()}));
}

// Twenty starts within an hour: the folder keeps the newest ten archives, the oldest going first,
// and the crash archive beside them.
TEST_F(Diagnosis, ManyStartsKeepTheNewestTenArchivesAndTheCrashArchive) {
  writeFile(folder + "/signal-20260618115000-stackInfo.log", "StackInfo:\rframe\r");
  const QString crash = YWDiagnosisInfo::packLog();
  QStringList made;
  for (int start = 0; start < 20; ++start) {
    clock.advanceMs(3 * 60 * 1000);
    made << QFileInfo(YWDiagnosisInfo::packLog()).fileName();
    const QStringList left = QDir(folder).entryList(QDir::Files, QDir::Name);
    ASSERT_LE(left.size(), 11) << left.join(' ').toStdString();
  }
  EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey("crashFile"), crash);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), QStringList{QFileInfo(crash).fileName()} + made.mid(10));
}

TEST_F(Diagnosis, AnEmptyPasswordPacksWithoutEncryptionAndTwoStartsInOneSecondShareTheName) {
  platform::UserDefaults::standardUserDefaults().setObject(QString(""), YWDiagnosisInfo::kPackPasswordKey);
  const QString first = YWDiagnosisInfo::packLog();
  writeFile(folder + "/app-4.3.0.0-" + stamp + ".log", "second run");
  const QString second = YWDiagnosisInfo::packLog();
  EXPECT_EQ(first, second);
  const std::string listed = listArchive(second, "");
  EXPECT_EQ(listed, "app-4.3.0.0-" + stamp.toStdString() + ".log 0 " + md5("second run") + "\n" + "info-" +
                        stamp.toStdString() + ".json 0 " + md5(YWDiagnosisInfo::deviceReportText(stamp)) + "\n");
  EXPECT_TRUE(platform::UserDefaults::standardUserDefaults().stringForKey("crashFile").isNull());
}

TEST_F(Diagnosis, TheReportIsAStringOfJsonWithTheMeetingFallbacks) {
  const auto report = [&] {
    const QJsonObject outer = QJsonDocument::fromJson(YWDiagnosisInfo::deviceReportText(stamp)).object();
    EXPECT_TRUE(outer.value("report").isString());
    return QJsonDocument::fromJson(outer.value("report").toString().toUtf8()).object();
  };
  // No meeting defaults and no launch link: empty texts, and no "id" members nor "siteid".
  QJsonObject r = report();
  EXPECT_EQ(r.value("timeStr").toString(), "2026-06-18 12:00:00");
  EXPECT_EQ(r.value("conf").toObject(), (QJsonObject{{"name", ""}, {"sitename", ""}}));
  EXPECT_EQ(r.value("user").toObject(), (QJsonObject{{"name", ""}, {"role", ""}}));
  EXPECT_EQ(r.value("app").toObject(), (QJsonObject{{"name", "Peltrix"}, {"version", ProductVersion::built()}}));
  const QJsonObject hw = r.value("hardWare").toObject();
  EXPECT_TRUE(QRegularExpression("^frequency: \\d+\\.\\d{3}, numberOfCores: [1-9]\\d*, l2CacheSize: \\d+\\.\\d{3}$")
                  .match(hw.value("cpu").toString())
                  .hasMatch())
      << hw.value("cpu").toString().toStdString();
  EXPECT_TRUE(QRegularExpression("^\\d+GB$").match(hw.value("mem").toString()).hasMatch());
  EXPECT_TRUE(r.value("os").toObject().value("type").toString().startsWith("Linux "));
  EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(r.value("os").toObject().value("version").toString()).hasMatch());

  // The cached launch link fills the IDs; the meeting defaults win over it.
  others.link = "kavrin://cached";
  others.fields = QVariantMap{{"evtID", "e1"}, {"siteID", "s1"}, {"userID", "u1"}};
  r = report();
  EXPECT_EQ(r.value("conf").toObject().value("id").toString(), "e1");
  EXPECT_EQ(r.value("conf").toObject().value("siteid").toString(), "s1");
  EXPECT_EQ(r.value("user").toObject().value("id").toString(), "u1");
  platform::UserDefaults& d = platform::UserDefaults::standardUserDefaults();
  d.setObject("c9", "confId");
  d.setObject("Weekly", "confName");
  d.setObject("tester", "testLoginUserName");
  d.setObject("1", "userRole");
  r = report();
  EXPECT_EQ(r.value("conf").toObject().value("id").toString(), "c9");
  EXPECT_EQ(r.value("conf").toObject().value("name").toString(), "Weekly");
  EXPECT_EQ(r.value("user").toObject(), (QJsonObject{{"id", "u1"}, {"name", "tester"}, {"role", "1"}}));
}

TEST(DiagnosisUpload, MultipartBodyAndXmlReportBytes) {
  const QByteArray body = YWDiagnosisInfo::multipartBody("diagnose-linux-1.zip", "application/octet-stream", "ZIP",
                                                         {{"value", "test"}, {"Upload", "submit"}});
  EXPECT_EQ(body,
            "--pltxb\r\n"
            "Content-Disposition: form-data; name=\"file1\"; filename=\"diagnose-linux-1.zip\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n"
            "ZIP\r\n"
            "--pltxb\r\n"
            "Content-Disposition: form-data; name=\"value\"\r\n\r\n"
            "test\r\n"
            "--pltxb\r\n"
            "Content-Disposition: form-data; name=\"Upload\"\r\n\r\n"
            "submit\r\n"
            "--pltxb--\r\n");
  EXPECT_EQ(YWDiagnosisInfo::xmlReport(0, 7, "c\"1<", "a]]>b", "diagnose-linux-1.zip", ""),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<clientDiagnosis siteid=\"0\" userid=\"7\" confid=\"c&quot;1&lt;\">"
            "<username><![CDATA[a]]]]><![CDATA[>b]]></username>"
            "<desc><![CDATA[diagnose-linux-1.zip]]></desc>"
            "<file type=\"log\"><![CDATA[]]></file></clientDiagnosis>");
}

}  // namespace
