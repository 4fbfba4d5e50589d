// The quick-login request bytes, the answer texts, the meeting options and the server settings.
#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

#include <limits>

#include "app/entry/qv_meeting_utility.h"
#include "app/platform/foundation/user_defaults.h"

namespace {

class Utility : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* key : {"ServerIP", "ServerPort", "testLoginUserName", "loginUserName"}) {
      defaults().removeObjectForKey(QString::fromLatin1(key));
    }
    QVMeetingUtility::setHostNameForTests(QString());
  }
  void TearDown() override { QVMeetingUtility::setHostNameForTests(QString()); }
  static platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }
  static QVMeetingUtility& utility() { return QVMeetingUtility::sharedUtility(); }
};

TEST_F(Utility, TheRequestBytesEscapeNameAndPasswordAndTheAddressComesFromHostAndPort) {
  const QString name = QStringLiteral("a\"b/c\\d\b\t\n\f\r张");
  const QString password = QStringLiteral("p\"w/");
  const std::optional<QVPreparedRequest> r = utility().getUrlRequest(11, "meet.example", "8443", name, password);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->method, "POST");
  EXPECT_EQ(r->request.url().toString(), "https://meet.example:8443/rest/user/quickLoginNet");
  EXPECT_EQ(r->request.rawHeader("Content-Type"), "application/json;charset=UTF-8");
  EXPECT_EQ(r->request.rawHeaderList().size(), 1);
  EXPECT_EQ(r->body, QByteArray("{\"username\":\"a\\\"b\\/c\\\\d\\b\\t\\n\\f\\r\xe5\xbc\xa0\",\"pCode\":\"p\\\"w\\/\","
                                "\"clientType\":\"11\",\"version\":\"1.0.0\"}"));
  EXPECT_EQ(utility().getUrlRequest(7, "10.0.0.1", QString(), "n", "p")->request.url().toString(),
            "https://10.0.0.1:443/rest/user/quickLoginNet");
  EXPECT_TRUE(utility().getUrlRequest(7, "10.0.0.1", QString(), "n", "p")->body.contains("\"clientType\":\"7\""));
  // No request: a missing input, or a host or port that would move the request elsewhere.
  for (const auto& [host, port, user, pass] : std::vector<std::array<QString, 4>>{
           {"h", "443", "", "p"}, {"h", "443", "u", ""}, {"", "443", "u", "p"}, {"a/b", "443", "u", "p"},
           {"x@y", "443", "u", "p"}, {"h?q", "443", "u", "p"}, {"h#f", "443", "u", "p"}, {"h", "44/3", "u", "p"},
           {"h", "abc", "u", "p"}}) {
    EXPECT_FALSE(utility().getUrlRequest(11, host, port, user, pass)) << host.toStdString() << " " << port.toStdString();
  }
}

TEST_F(Utility, AnswerTexts) {
  struct Case {
    QVariant answer;
    std::optional<QString> text;
  };
  auto map = [](std::initializer_list<std::pair<QString, QVariant>> items) {
    QVariantMap m;
    for (const auto& [k, v] : items) m.insert(k, v);
    return QVariant(m);
  };
  const std::vector<Case> cases = {
      {map({{"errorCode", 90002}, {"msg", ""}}), QStringLiteral("会议密码错误，请重新输入")},
      {map({{"errorCode", 90002}, {"msg", "服务器说明"}}), QStringLiteral("服务器说明")},
      {map({{"errorCode", 12345}}), QStringLiteral("会议密码验证错误，请确认")},
      {map({}), QStringLiteral("入会成功")},
      {map({{"errorCode", 90001}}), QStringLiteral("入会密码无效")},
      {map({{"errorCode", "90003"}}), QStringLiteral("会议已过期，请确认会议时间")},
      {map({{"errorCode", 90004}}), QStringLiteral("会议还未开始，请稍后再试")},
      {map({{"errorCode", 90005}}), QStringLiteral("暂不支持主持人登录，请输入参会人密码")},
      {map({{"errorCode", 80007}, {"msg", QVariant::fromValue(nullptr)}}),
       QStringLiteral("获取网络会议启动参数失败，请确认后重试")},
      {QVariant(QVariantList{1}), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(QVMeetingUtility::errorMessage(c.answer), c.text);
}

TEST_F(Utility, VideoSizesAndMeetingOptions) {
  const std::vector<std::pair<int, platform::Size>> sizes = {
      {10, {176, 144}}, {20, {320, 240}}, {30, {352, 288}},   {40, {640, 480}}, {50, {720, 576}},
      {60, {1280, 720}}, {70, {1920, 1080}}, {25, {320, 240}}, {0, {320, 240}}};
  for (const auto& [code, size] : sizes) {
    EXPECT_EQ(utility().videoBestQuality(code).width, size.width) << code;
    EXPECT_EQ(utility().videoBestQuality(code).height, size.height) << code;
  }
  const std::optional<YWExtraInitParam> empty = utility().paramWithObject(QVariant(QVariantMap()));
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->enablePhoneSupport);
  EXPECT_TRUE(empty->autoRecordOnServer);
  EXPECT_TRUE(empty->videoAutoFps);
  EXPECT_EQ(empty->videoMaxWidth, 320);
  EXPECT_EQ(empty->videoMaxHeight, 240);
  EXPECT_EQ(empty->videoMaxFps + empty->fileshareMaxFileQuantity + empty->fileshareMaxSizePerFile, 0);
  EXPECT_FALSE(utility().paramWithObject(QVariant()));

  QVariantMap answer{{"meetingType", 1}, {"recordAuto", "1"}, {"bestVideoQuality", "60"}, {"maxFps", 15},
                     {"dropFrames", 1},  {"maxUploadNum", "-3"}, {"maxOpenDocument", 20}};
  const YWExtraInitParam p = *utility().paramWithObject(answer);
  EXPECT_EQ(YWExtraInitParamDescription(p).section(QLatin1Char('>'), 1),
            " enablePhoneSupport : 1, autoRecordOnServer : 0, videoMaxWidth : 1280, videoMaxHeight : 720, "
            "videoMaxFps : 15, videoAutoFps : 0, fileshareMaxFileQuantity : -3, fileshareMaxSizePerFile : 20,");
  EXPECT_TRUE(YWExtraInitParamDescription(YWExtraInitParam()).endsWith("fileshareMaxSizePerFile : 0,"));

  // Numbers beyond the fields' range, as a parsed answer carries them, are held at the limits.
  const QJsonDocument huge = QJsonDocument::fromJson(
      R"({"maxFps":1e300,"maxUploadNum":-1e300,"maxOpenDocument":9.3e18,"dropFrames":1e19,"bestVideoQuality":1e30})");
  const YWExtraInitParam q = *utility().paramWithObject(huge.toVariant());
  EXPECT_EQ(q.videoMaxFps, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(q.fileshareMaxFileQuantity, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(q.fileshareMaxSizePerFile, std::numeric_limits<int32_t>::max());
  EXPECT_FALSE(q.videoAutoFps);
  EXPECT_EQ(q.videoMaxWidth, 320);  // "1e+30" reads as quality 1
}

TEST_F(Utility, ServerSettingsAndTheShortLinkLoginName) {
  EXPECT_EQ(QVMeetingUtility::serverIPString(), "localhost");
  EXPECT_EQ(defaults().stringForKey("ServerIP"), "localhost");  // stored on first read
  defaults().setObject(QString(""), "ServerPort");
  EXPECT_EQ(QVMeetingUtility::serverPortString(), "443");
  QVMeetingUtility::setServerPort("8443");
  QVMeetingUtility::setServerPort("");
  EXPECT_EQ(QVMeetingUtility::serverPortString(), "8443");

  struct Case {
    QString test_name, login_name, host, expected;
  };
  for (const Case& c : std::vector<Case>{{"t", "l", "h", "t"},
                                          {"", "l", "h", "l"},
                                          {"", "", "mybox.local", "mybox"},
                                          {"", "", ".local", ".local"},
                                          {"", "", "", "SortUrlLogin"}}) {
    defaults().setObject(c.test_name, "testLoginUserName");
    defaults().setObject(c.login_name, "loginUserName");
    QVMeetingUtility::setHostNameForTests(c.host);
    EXPECT_EQ(utility().getSortUrlLoginName(), c.expected) << c.host.toStdString();
  }
}

}  // namespace
