// The ranged upload request and the feedback upload manager; the uploads go to a python3 stub of
// the feedback services (feedback_stub.py) that checks the digest, size and range it is sent.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include "app/platform/foundation/notification_center.h"
#include "app/shell/qv_feedback_manager.h"
#include "app/shell/qv_upload_request_info.h"
#include "app/shell/tests/feedback_stub.h"
#include "app/shell/tests/shell_fakes.h"
#include "app/shell/yw_diagnosis_info.h"
#include "app/util/product_version.h"
#include "tests/support/qt/python_peer.h"
#include "corvane_source_dir.h"

namespace {

QString md5Upper(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

TEST(UploadRequest, QueryHeadersAndUrlsOfAWholeBody) {
  const QByteArray body(1234, 'z');
  auto info = QVUploadRequestInfo::requestWithHost("feedback.test", "8080", QString(), "crash-1", body, QString("k7"));
  const QString check = md5Upper("crash-1k7");
  EXPECT_EQ(info->getHttpUploadURL(),
            "https://feedback.test:8080/?ver=1&check=" + check + "&fid=crash-1&fsize=1234&range=0");
  EXPECT_EQ(info->getHttpDownloadURL(QString()), "https://feedback.test:8080/?ver=1&check=" + check + "&fid=crash-1&fsize=1234");
  EXPECT_EQ(info->getHttpDownloadURL(""), info->getHttpDownloadURL(QString()));
  EXPECT_EQ(info->getHttpDownloadURL("zip"), info->getHttpDownloadURL(QString()) + "&suffix=zip");
  const std::optional<QVURLRequest> request = info->getURLRequest();
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->method, "POST");
  EXPECT_EQ(request->body, body);
  EXPECT_EQ(request->timeout_s, 30.0);
  EXPECT_EQ(request->request.rawHeader("Range"), "bytes=0-1233");
  EXPECT_EQ(request->request.rawHeader("Content-Length"), "1234");
  EXPECT_EQ(request->request.rawHeader("Connection"), "Keep-Alive");
  EXPECT_EQ(request->request.rawHeader("Host"), "feedback.test:8080");  // the server's, never this machine's
  EXPECT_TRUE(request->request.rawHeader("User-Agent").startsWith("Peltrix/" + ProductVersion::built().toUtf8() + " (Mac OS X Version "));
  // The dump names the digest, never the constant.
  const QString dump = info->debugDescription();
  EXPECT_TRUE(dump.startsWith("POST " + info->getHttpUploadURL() + " HTTP/1.1\r\n"));
  EXPECT_TRUE(dump.contains("Range=bytes=0-1233\r\n"));
  EXPECT_TRUE(dump.endsWith("\r\n\r\n"));
  EXPECT_FALSE(dump.contains("k7"));

  // An empty body; a host with its own scheme; another method.
  auto empty = QVUploadRequestInfo::requestWithHost("https://f.test", "443", "2", "e", {}, QString("k7"));
  EXPECT_EQ(empty->getHttpUploadURL(), "https://f.test:443/?ver=2&check=" + md5Upper("ek7") + "&fid=e&fsize=0&range=0");
  const std::optional<QVURLRequest> none = empty->getURLRequest();
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->body.isEmpty());
  EXPECT_EQ(none->request.rawHeader("Range"), "bytes=0-");
  EXPECT_EQ(none->request.rawHeader("Content-Length"), "0");
  empty->setHTTPHeadMethod("GET");
  EXPECT_EQ(empty->getHttpUploadURL(), "");
  EXPECT_FALSE(empty->getURLRequest().has_value());

  // The check follows the constant: the given one, else the shared one.
  info->passwordID = "other";
  EXPECT_EQ(info->getCheck(), md5Upper("crash-1other"));
  info->passwordID = QString();
  EXPECT_EQ(info->getCheck(), md5Upper(("crash-1" + QVUploadRequestInfo::sharedUploadConstant()).toUtf8()));
  info->fileID = QString();
  EXPECT_TRUE(info->getCheck().isNull());
  EXPECT_EQ(info->getFileID(), "expression");
}

// The login answer's hosts may carry a scheme, a path or a port of their own: the port goes into
// the authority, and whatever the scheme the upload goes over HTTPS.
TEST(UploadRequest, TheAddressPutsThePortInTheAuthorityAndIsAlwaysHttps) {
  struct Case {
    const char* host;
    const char* port;
    const char* upload;  // up to the query
    const char* hostHeader;
  };
  const Case cases[] = {
      {"https://feedback.example/report", "8080", "https://feedback.example:8080/report/?", "feedback.example:8080"},
      {"feedback.example/report/", "8080", "https://feedback.example:8080/report/?", "feedback.example:8080"},
      {"http://feedback.example", "8888", "https://feedback.example:8888/?", "feedback.example:8888"},
      {"HTTP://Feedback.Example:9443/r", "8080", "https://feedback.example:9443/r/?", "feedback.example:9443"},
      {" feedback.example ", "0", "https://feedback.example/?", "feedback.example"},
      {"[::1]", "8080", "https://[::1]:8080/?", "[::1]:8080"},
  };
  for (const Case& c : cases) {
    auto info = QVUploadRequestInfo::requestWithHost(c.host, c.port, "1", "f", "b", QString("k"));
    const QString query = "ver=1&check=" + md5Upper("fk") + "&fid=f&fsize=1";
    EXPECT_EQ(info->getHttpUploadURL(), c.upload + query + "&range=0") << c.host;
    EXPECT_EQ(info->getHttpDownloadURL("zip"), c.upload + query + "&suffix=zip") << c.host;
    ASSERT_TRUE(info->getURLRequest().has_value()) << c.host;
    EXPECT_EQ(info->getURLRequest()->request.url().toString(), info->getHttpUploadURL()) << c.host;
    EXPECT_EQ(info->getURLRequest()->request.rawHeader("Host"), c.hostHeader) << c.host;  // the server's
  }
  // A host that names no server gives no address and no request.
  for (const char* host : {"https://", "https:///path", "a b"}) {
    auto info = QVUploadRequestInfo::requestWithHost(host, "8080", "1", "f", "b", QString("k"));
    EXPECT_EQ(info->getHttpUploadURL(), "") << host;
    EXPECT_FALSE(info->getURLRequest().has_value()) << host;
  }
}

TEST(UploadRequest, RangesAndTheirList) {
  struct Case {
    qint64 first, last;
    bool valid;
    qint64 length;
    const char* text;
  };
  const Case cases[] = {{-1, -1, false, 0, "0-"}, {-1, 5, false, 0, "0-"}, {6, 5, false, 0, "0-"},
                        {5, 5, true, 1, "5-5"},   {0, 1233, true, 1234, "0-1233"}};
  for (const Case& c : cases) {
    const QVUploadRange r = QVUploadRange::rangeWith(c.first, c.last);
    EXPECT_EQ(r.isValid(), c.valid) << c.text;
    EXPECT_EQ(r.length(), c.length) << c.text;
    EXPECT_EQ(r.string(), c.text);
  }
  QVUploadRequestInfo info;
  info.range = "kept";
  info.appendHeadFieldRange(QVUploadRange::rangeWith(-1, -1));
  EXPECT_EQ(info.range, "kept");
  info.appendHeadFieldRange(QVUploadRange::rangeWith(0, 99));
  info.appendHeadFieldRange(QVUploadRange::rangeWith(7, 3));
  info.appendHeadFieldRange(QVUploadRange::rangeWith(200, 299));
  EXPECT_EQ(info.range, "0-99,200-299");
  info.resetCurrentHeaderFielad();
  EXPECT_EQ(info.headerField().value("Range"), "bytes=0-99,200-299");
}

class Feedback : public ::testing::Test {
 protected:
  void SetUp() override {
    shell_test::clearDefaults({"feedbackUrl", "feedbackPort", "feedbackFileUrl", "feedbackFilePort", "MyID", "SiteID",
                               "ClassID", "crashFileMakeTime", "loginUserName"});
  }
  shell_test::FakeCollaborators others;
  QVFeedbackManager* manager = QVFeedbackManager::sharedInstance();
};

TEST_F(Feedback, FileIdsAreUrlSafe) {
  struct Case {
    QString in;
    const char* out;
  };
  const Case cases[] = {
      {"AZaz09-_.~()", "AZaz09-_.~()"}, {"a b", "a+b"}, {"a/b?c=d&e", "a%2Fb%3Fc%3Dd%26e"},
      {QString(QChar(0x5D29)), "%29"},  {"%", "%25"},
  };
  for (const Case& c : cases) EXPECT_EQ(QVFeedbackManager::encoderFileID(c.in), c.out);
  EXPECT_TRUE(QVFeedbackManager::encoderFileID("").isNull());

  QTemporaryDir dir;
  const QString file = dir.path() + "/diagnose-linux-20260618120000.zip";
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("zip");
  f.close();
  platform::UserDefaults& d = platform::UserDefaults::standardUserDefaults();
  d.setObject("class 7", "ClassID");
  d.setObject("12", "SiteID");
  d.setObject("2026 0618", "crashFileMakeTime");
  // No "MyID": the user part is 0.
  EXPECT_EQ(QVFeedbackManager::fileIDWithFile(file), "diagnose-linux-20260618120000-class-7-12-0-2026-0618");
  d.setObject("99", "MyID");
  d.removeObjectForKey("ClassID");
  EXPECT_EQ(QVFeedbackManager::fileIDWithFile(file), "diagnose-linux-20260618120000-(null)-12-99-2026-0618");
  EXPECT_TRUE(QVFeedbackManager::fileIDWithFile(dir.path() + "/missing").isNull());
  EXPECT_TRUE(QVFeedbackManager::fileIDWithFile(dir.path()).isNull());
  EXPECT_EQ(QVFeedbackManager::dataWithContentsOfFile(file), QByteArray("zip"));
  EXPECT_FALSE(QVFeedbackManager::dataWithContentsOfFile(dir.path()).has_value());

  EXPECT_EQ(QVFeedbackManager::uuidIDString().size(), 36);
  const QString uuid = QVFeedbackManager::uuidIDString();
  EXPECT_EQ(uuid, uuid.toLower());
  EXPECT_NE(uuid, QVFeedbackManager::uuidIDString());
  EXPECT_TRUE(QVFeedbackManager::uuidIDTimeString().contains('_'));
  EXPECT_EQ(QVFeedbackManager::dataIDWithData("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

TEST_F(Feedback, SettingsPortsAndTheCrossedLoginAnswer) {
  EXPECT_TRUE(manager->feedbackUrl().isNull());
  EXPECT_EQ(manager->feedbackPort(), 8888);
  EXPECT_EQ(manager->feedbackFilePort(), 8080);
  manager->setFeedbackPort(70000);
  manager->setFeedbackPort(-1);
  EXPECT_EQ(manager->feedbackPort(), 8888);
  manager->setFeedbackPort(65535);
  EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey("feedbackPort"), "65535");
  platform::UserDefaults::standardUserDefaults().setInteger(9000, "feedbackFilePort");
  EXPECT_EQ(manager->feedbackFilePort(), 9000);
  manager->setFeedbackUrl(QString());
  EXPECT_TRUE(manager->feedbackUrl().isNull());

  manager->updateFeedbackSettingWithInfo({{"feedbackFileUrl", "message.test"}, {"feedbackUrl", "file.test"}});
  EXPECT_EQ(manager->feedbackUrl(), "message.test");
  EXPECT_EQ(manager->feedbackFileUrl(), "file.test");
  // Each host is taken on its own presence; an answer without one keeps it.
  manager->updateFeedbackSettingWithInfo({{"feedbackFileUrl", "message2.test"}});
  EXPECT_EQ(manager->feedbackUrl(), "message2.test");
  EXPECT_EQ(manager->feedbackFileUrl(), "file.test");
  manager->updateFeedbackSettingWithInfo({});
  EXPECT_EQ(manager->feedbackUrl(), "message2.test");
}

TEST_F(Feedback, TheMessageIsOneLineOfJson) {
  EXPECT_EQ(QVFeedbackManager::jsonStringWithMessage("plain", "http://d"), "plain");
  others.link = "kavrin://link";
  others.fields = QVariantMap{};
  EXPECT_EQ(QVFeedbackManager::jsonStringWithMessage(QString(), QString()),
            "{\"message\":\"\",\"product\":\"1\",\"service\":\"1\",\"terminal\":\"iphone\"}");
  others.fields = QVariantMap{{"siteID", "3"}, {"evtID", "44"}, {"userID", "5"}};
  platform::UserDefaults::standardUserDefaults().setObject(QString("a\"b\\c\x01"), "loginUserName");
  // Every text member is escaped as JSON, so a control character keeps the message valid.
  EXPECT_EQ(QVFeedbackManager::jsonStringWithMessage("say \"hi\"\n", "http://x/?a=1&b=\"2\""),
            "{\"siteid\":\"3\",\"confid\":\"44\",\"userid\":\"5\",\"username\":\"a\\\"b\\\\c\\u0001\","
            "\"message\":\"say \\\"hi\\\"\\n\",\"product\":\"1\",\"service\":\"1\",\"terminal\":\"iphone\","
            "\"file\":\"http://x/?a=1&b=\\\"2\\\"\"}");
  // The application's own texts give the same bytes as ever.
  EXPECT_EQ(QVFeedbackManager::jsonStringWithMessage("ok", ""),
            "{\"siteid\":\"3\",\"confid\":\"44\",\"userid\":\"5\",\"username\":\"a\\\"b\\\\c\\u0001\","
            "\"message\":\"ok\",\"product\":\"1\",\"service\":\"1\",\"terminal\":\"iphone\"}");
}

struct Heard {
  QStringList names;
  QList<QVariantMap> objects;
};

TEST_F(Feedback, UploadsReachTheStubOnceDeliveredAndAgainAfterAFailure) {
  QTemporaryDir dir;
  peltrix_test::PythonPeer stub;
  ASSERT_TRUE(shell_test::startFeedbackStub(stub, dir.path(), QVUploadRequestInfo::sharedUploadConstant()));

  QObject listener;
  Heard heard;
  for (const char* name : {QVNotif::uploadProgress, QVNotif::uploadSuccess, QVNotif::uploadFailure}) {
    platform::NotificationCenter::defaultCenter().addObserver(&listener, name, {}, [&heard](const platform::Notification& n) {
      heard.names << n.name;
      heard.objects << n.object.toMap();
    });
  }
  const QByteArray body(5000, 'c');
  const auto finished = [&](const QString& id) {
    return heard.names.contains(QVNotif::uploadSuccess) || heard.names.contains(QVNotif::uploadFailure)
               ? heard.objects.last().value("uploadInfo").toMap().value("resourceID") == id
               : false;
  };
  ASSERT_TRUE(manager->uploadWithFileData(body, "report-1", "127.0.0.1", stub.port(), "application/zip"));
  ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return finished("report-1"); }));
  // The server hears its own name and port, in one "Host" header.
  EXPECT_EQ(stub.readLine(), "/ fid=report-1 fsize=5000 range=0 header=bytes=0-4999 check=ok ver=1 body=" +
                                 QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex()) +
                                 QStringLiteral(" host=127.0.0.1:%1").arg(stub.port()));
  EXPECT_EQ(heard.names.last(), QVNotif::uploadSuccess);
  EXPECT_TRUE(heard.names.contains(QVNotif::uploadProgress));
  const QVariantMap progress = heard.objects.at(heard.names.indexOf(QVNotif::uploadProgress));
  EXPECT_EQ(progress.value("totalBytesExpectedToWrite").toString(), "5000");
  EXPECT_TRUE(manager->uploadQueue().value("report-1")->result);

  // Delivered: YES at once, no request, nothing posted.
  heard = {};
  EXPECT_TRUE(manager->uploadWithFileData(body, "report-1", "127.0.0.1", stub.port()));
  QCoreApplication::processEvents();
  EXPECT_TRUE(heard.names.isEmpty());

  // A failure is posted, and the same ID is sent again.
  for (int round = 0; round < 2; ++round) {
    heard = {};
    ASSERT_TRUE(manager->uploadWithFileData("x", "fail-2", "127.0.0.1", stub.port()));
    ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return finished("fail-2"); }));
    EXPECT_EQ(heard.names.last(), QVNotif::uploadFailure);
    EXPECT_TRUE(stub.readLine().startsWith("/ fid=fail-2 fsize=1 range=0 header=bytes=0-0 check=ok"));
    EXPECT_TRUE(manager->uploadQueue().value("fail-2")->error);
  }

  // Refusals before any request.
  EXPECT_FALSE(manager->uploadWithFileData("x", "r", "", stub.port()));
  EXPECT_FALSE(manager->uploadWithFileData("x", "r", "127.0.0.1", 70000));
  EXPECT_FALSE(manager->uploadWithFileData("x", "r", "127.0.0.1", -1));
  EXPECT_FALSE(manager->uploadWithFileData("x", "r", "https://", stub.port()));
  EXPECT_FALSE(manager->uploadWithContentsOfFile(dir.path() + "/missing", "127.0.0.1", stub.port()));
  EXPECT_FALSE(manager->uploadQueue().contains("r"));
}

TEST_F(Feedback, TheDiagnosisUploadRunsWithoutHoldingTheMainThread) {
  QTemporaryDir dir;
  peltrix_test::PythonPeer stub;
  ASSERT_TRUE(shell_test::startFeedbackStub(stub, dir.path(), "x", false));  // the diagnosis service's own URLs
  const QString archive = dir.path() + "/diagnose-linux-20260618120000.zip";
  QFile f(archive);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("ARCHIVE");
  f.close();
  platform::UserDefaults& d = platform::UserDefaults::standardUserDefaults();
  d.setObject(archive, "currentUplaodFile");
  d.setObject(QStringLiteral("http://127.0.0.1:%1/upload").arg(stub.port()), "diagnoseUploadUrl");
  d.setObject(QStringLiteral("http://127.0.0.1:%1/api").arg(stub.port()), "WebApiUrl");
  d.setObject("c1", "confId");
  d.setObject("who]]>", "userName");
  d.setObject("8", "MyID");

  YWDiagnosisInfo* info = YWDiagnosisInfo::shareInstance();
  info->ReportDiagonse();
  // Both requests go on while the main thread runs on.
  ASSERT_NE(info->uploadOperation(), nullptr);
  EXPECT_TRUE(info->uploadOperation()->isExecuting());
  ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return info->reportOperation() != nullptr && info->reportOperation()->isFinished(); }));
  const QByteArray form = YWDiagnosisInfo::multipartBody("diagnose-linux-20260618120000.zip", "application/octet-stream",
                                                         "ARCHIVE", {{"value", "test"}, {"Upload", "submit"}});
  EXPECT_EQ(stub.readLine(), "/upload fid= fsize=None range=None header= check=bad ver=None body=" +
                                 QString::fromLatin1(QCryptographicHash::hash(form, QCryptographicHash::Md5).toHex()) +
                                 QStringLiteral(" host=127.0.0.1:%1").arg(stub.port()));
  EXPECT_EQ(d.stringForKey("uploadUrl"), "ok");
  const QByteArray xml = YWDiagnosisInfo::xmlReport(0, 8, "c1", "who]]>", "diagnose-linux-20260618120000.zip", "ok");
  EXPECT_EQ(stub.readLine(), "/api fid= fsize=None range=None header= check=bad ver=None body=" +
                                 QString::fromLatin1(QCryptographicHash::hash(xml, QCryptographicHash::Md5).toHex()) +
                                 QStringLiteral(" host=127.0.0.1:%1").arg(stub.port()));
  shell_test::clearDefaults({"currentUplaodFile", "diagnoseUploadUrl", "WebApiUrl", "confId", "userName", "uploadUrl"});
}

}  // namespace
