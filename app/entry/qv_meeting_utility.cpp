/*
 * Keeps the meeting server's address in the user defaults, sends the login request to it and turns
 * the JSON answer into messages and start parameters. recontentLoginOperation drives the request:
 * it cancels the previous one, picks host and port, has getUrlRequest build the POST through
 * serviceUrl, and starts a single operation whose outcome goes to one of three callbacks.
 * errorMessage and paramWithObject work on the answer separately, using the tolerant member
 * readers at the top, which accept numbers sent as text. loginOperation_ and isLoading_ are the
 * only state of a running login, and cleanLoginOperation resets both.
 */
#include "app/entry/qv_meeting_utility.h"

#include <QtNetwork/QHostAddress>
#include <QtNetwork/QHostInfo>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/foundation/http_request_operation.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/util/json_string_fix.h"

#ifndef PELTRIX_DEFAULT_SERVER_HOST
// Used when the build defines no host. serverIPString saves this value on first use, so a later
// build with another default does not change an installation that already has one stored.
#define PELTRIX_DEFAULT_SERVER_HOST "localhost"
#endif

using platform::UserDefaults;

namespace {

QString& hostNameOverride() {
  // Null means no override. An empty but non-null name does count as one, and getSortUrlLoginName
  // then ends at its fixed fallback.
  static QString name;
  return name;
}

// "%@" of an answer member: numbers and texts as text, anything else (missing, null) as a text
// that is no number.
QString memberText(const QVariantMap& answer, const char* key) {
  const QVariant v = answer.value(QLatin1String(key));
  if (!v.isValid() || v.isNull()) return QStringLiteral("(null)");
  // Handled apart because QVariant would write "true" or "false", while the callers compare with
  // "1" or read leading digits.
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  return v.toString();
}

// A number from the answer as an integer: truncated, saturating outside int64's range (where the
// plain cast is undefined), 0 for NaN.
int64_t saturatedInteger(double d) {
  if (std::isnan(d)) return 0;
  // This constant is 2^63, one above the largest int64. That largest value has no exact double, so
  // the test has to be >= against 2^63 to keep the cast below in range.
  if (d >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

// The options record's fields are 32-bit: an answer's larger number is held at their limits.
int32_t clampedField(int64_t value) {
  // For example, 3000000000 becomes 2147483647 and does not wrap to a negative number.
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// integerValue of an answer member: leading digits of a text, a number truncated, else 0.
int64_t memberInteger(const QVariantMap& answer, const char* key) {
  const QVariant v = answer.value(QLatin1String(key));
  if (v.typeId() == QMetaType::QString) {
    const QString t = v.toString().trimmed();
    qsizetype end = 0;
    // One sign is accepted, then digits up to the first other character: " 25fps" gives 25 and
    // "-3x" gives -3. A text without leading digits, such as "(null)", gives 0.
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+'))) ++end;
    while (end < t.size() && t[end].isDigit()) ++end;
    // Unlike a number member, a text too large for int64 does not saturate; toLongLong returns 0
    // for it.
    return t.left(end).toLongLong();
  }
  // Integers skip the double path, which would lose precision above 2^53.
  if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) return v.toLongLong();
  if (v.canConvert<double>()) return saturatedInteger(v.toDouble());
  return 0;
}

QString storedText(const QString& key) { return UserDefaults::standardUserDefaults().stringForKey(key); }

}  // namespace

QString YWExtraInitParamDescription(const YWExtraInitParam& p) {
  return QString::asprintf("<YWExtraInitParam: %p> enablePhoneSupport : %d, autoRecordOnServer : %d, videoMaxWidth : %d, "
                           "videoMaxHeight : %d, videoMaxFps : %d, videoAutoFps : %d, fileshareMaxFileQuantity : %d, "
                           "fileshareMaxSizePerFile : %d,",
                           static_cast<const void*>(&p), p.enablePhoneSupport ? 1 : 0, p.autoRecordOnServer ? 1 : 0,
                           p.videoMaxWidth, p.videoMaxHeight, p.videoMaxFps, p.videoAutoFps ? 1 : 0,
                           p.fileshareMaxFileQuantity, p.fileshareMaxSizePerFile);
}

QVMeetingUtility& QVMeetingUtility::sharedUtility() {
  // Created on first use and not deleted here, so its destructor does not run during static
  // teardown at exit.
  static QVMeetingUtility* instance = new QVMeetingUtility();
  return *instance;
}

QVMeetingUtility::QVMeetingUtility() = default;
// Cancels a request that is still running, so it does not go on without its owner.
QVMeetingUtility::~QVMeetingUtility() { cleanLoginOperation(); }

void QVMeetingUtility::installServices() {
  QVMeetingServices::setLoginCheck(&sharedUtility());
  // The provider reads the stored host and port at each call, so a changed server address takes
  // effect without installing it again.
  QVMeetingDelegate::sharedInstance()->setServiceUrlProvider(
      [](const QString& path) { return serviceUrl(serverIPString(), serverPortString(), path); });
}

void QVMeetingUtility::setHostNameForTests(const QString& name) { hostNameOverride() = name; }

QString QVMeetingUtility::defualtServerIP() { return QStringLiteral(PELTRIX_DEFAULT_SERVER_HOST); }

// Reading has a side effect: when nothing is stored, the default is written to the user defaults
// before it is returned.
QString QVMeetingUtility::serverIPString() {
  const QString stored = storedText(QStringLiteral("ServerIP"));
  if (!stored.isEmpty()) return stored;
  UserDefaults::standardUserDefaults().setObject(defualtServerIP(), QStringLiteral("ServerIP"));
  UserDefaults::standardUserDefaults().synchronize();
  return defualtServerIP();
}

// Stores the default port on first use in the same way. Host and port are kept separately, so one
// can be the default while the other was set by the user.
QString QVMeetingUtility::serverPortString() {
  const QString stored = storedText(QStringLiteral("ServerPort"));
  if (!stored.isEmpty()) return stored;
  UserDefaults::standardUserDefaults().setObject(defualtServerPort(), QStringLiteral("ServerPort"));
  UserDefaults::standardUserDefaults().synchronize();
  return defualtServerPort();
}

// An empty host is ignored, so the stored one cannot be cleared this way. Nothing else is checked
// here; a malformed host is turned down later by serviceUrl.
void QVMeetingUtility::setServerIP(const QString& host) {
  if (host.isEmpty()) return;
  UserDefaults::standardUserDefaults().setObject(host, QStringLiteral("ServerIP"));
  UserDefaults::standardUserDefaults().synchronize();
}

void QVMeetingUtility::setServerPort(const QString& port) {
  if (port.isEmpty()) return;
  UserDefaults::standardUserDefaults().setObject(port, QStringLiteral("ServerPort"));
  UserDefaults::standardUserDefaults().synchronize();
}

std::optional<QString> QVMeetingUtility::errorMessage(const QVariant& answer) {
  if (answer.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariantMap map = answer.toMap();
  const QVariant msg = map.value(QStringLiteral("msg"));
  // A message sent by the server wins over the code table, whatever the code is.
  if (msg.isValid() && !msg.isNull() && !msg.toString().isEmpty()) return msg.toString();
  // Read through memberInteger, so 90002 and "90002" select the same message. Codes not listed
  // share the general text at the end.
  switch (memberInteger(map, "errorCode")) {
    case 0: return QStringLiteral("入会成功");
    case 90001: return QStringLiteral("入会密码无效");
    case 90002: return QStringLiteral("会议密码错误，请重新输入");
    case 90003: return QStringLiteral("会议已过期，请确认会议时间");
    case 90004: return QStringLiteral("会议还未开始，请稍后再试");
    case 90005: return QStringLiteral("暂不支持主持人登录，请输入参会人密码");
    case 80007: return QStringLiteral("获取网络会议启动参数失败，请确认后重试");
    default: return QStringLiteral("会议密码验证错误，请确认");
  }
}

std::optional<QUrl> QVMeetingUtility::serviceUrl(const QString& host, const QString& port, const QString& path) {
  if (host.isEmpty()) return std::nullopt;
  // These characters would end or change the host part of a URL, so "host/path" or "user@host" is
  // refused and not reinterpreted.
  for (QChar c : QStringLiteral("/?#@[]\\ %")) {
    // A bracketed IPv6 address is written without its brackets here.
    if (host.contains(c)) return std::nullopt;
  }
  // An empty port means the https default.
  const QString port_text = port.isEmpty() ? QStringLiteral("443") : port;
  bool ok = false;
  const int number = port_text.toInt(&ok);
  // toInt accepts a leading plus sign, so "+443" needs its own test. 0 and 65536 fall outside the
  // valid range.
  if (!ok || number < 1 || number > 65535 || port_text.startsWith(QLatin1Char('+'))) return std::nullopt;
  QUrl url;
  url.setScheme(QStringLiteral("https"));
  // In strict mode Qt rejects a malformed host and does not try to repair it; the check after the
  // path is set catches that.
  url.setHost(host, QUrl::StrictMode);
  url.setPort(number);
  // Needs a leading slash: with a host present, Qt treats a relative path as invalid and the
  // result is nullopt.
  url.setPath(path);
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  return url;
}

platform::Size QVMeetingUtility::videoBestQuality(int64_t quality) const {
  switch (quality) {
    case 10: return {176, 144};
    case 20: return {320, 240};
    case 30: return {352, 288};
    case 40: return {640, 480};
    case 50: return {720, 576};
    case 60: return {1280, 720};
    case 70: return {1920, 1080};
    // Unknown codes, and the 0 that stands for a missing one, get the same size as code 20.
    default: return {320, 240};
  }
}

std::optional<YWExtraInitParam> QVMeetingUtility::paramWithObject(const QVariant& answer) const {
  if (!answer.isValid() || answer.isNull()) return std::nullopt;
  // An answer that is present but is no map is read as an empty one. The result is then phone
  // support off, server recording on, 320 x 240, a frame rate of 0 with automatic rate on, and
  // zero file limits.
  const QVariantMap map = answer.typeId() == QMetaType::QVariantMap ? answer.toMap() : QVariantMap();
  YWExtraInitParam p;
  p.enablePhoneSupport = memberText(map, "meetingType") == QLatin1String("1");
  // These two members go through text before being parsed, so a missing one becomes "(null)" and
  // reads as 0. The map is only a carrier, and its single key is reused for the second value.
  QVariantMap record;
  record.insert(QStringLiteral("v"), memberText(map, "recordAuto"));
  // Inverted: 0, or no value, turns recording on, and any other number turns it off.
  p.autoRecordOnServer = memberInteger(record, "v") == 0;
  record.insert(QStringLiteral("v"), memberText(map, "bestVideoQuality"));
  const platform::Size size = videoBestQuality(memberInteger(record, "v"));
  p.videoMaxWidth = static_cast<int32_t>(size.width);
  p.videoMaxHeight = static_cast<int32_t>(size.height);
  p.videoMaxFps = clampedField(memberInteger(map, "maxFps"));
  // Inverted as well: dropFrames 0 or missing gives true.
  p.videoAutoFps = memberInteger(map, "dropFrames") == 0;
  p.fileshareMaxFileQuantity = clampedField(memberInteger(map, "maxUploadNum"));
  p.fileshareMaxSizePerFile = clampedField(memberInteger(map, "maxOpenDocument"));
  return p;
}

std::optional<QVPreparedRequest> QVMeetingUtility::getUrlRequest(int clientType, const QString& serverIP,
                                                                 const QString& serverPort, const QString& userName,
                                                                 const QString& password) const {
  // An empty port is not refused here, because serviceUrl replaces it with 443.
  if (userName.isEmpty() || password.isEmpty() || serverIP.isEmpty()) return std::nullopt;
  const std::optional<QUrl> url = serviceUrl(serverIP, serverPort, QStringLiteral("/rest/user/quickLoginNet"));
  if (!url) return std::nullopt;
  QVPreparedRequest out;
  out.request = QNetworkRequest(*url);
  out.method = "POST";
  out.request.setRawHeader("Content-Type", "application/json;charset=UTF-8");
  // The JSON is put together by hand, so each text passes through stringSetToJSON before it goes
  // between quotes; a raw quote in a name would end the string early. The client type is sent as
  // text too: 3 becomes "clientType":"3".
  out.body = QByteArray("{\"username\":\"") + QByteArray::fromStdString(QVJSONStringFix::stringSetToJSON(userName)) +
             "\",\"pCode\":\"" + QByteArray::fromStdString(QVJSONStringFix::stringSetToJSON(password)) +
             "\",\"clientType\":\"" + QByteArray::number(clientType) + "\",\"version\":\"" +
             QByteArray::fromStdString(QVJSONStringFix::stringSetToJSON(QStringLiteral("1.0.0"))) + "\"}";
  return out;
}

QString QVMeetingUtility::getSortUrlLoginName(const QVariant&) const {
  // Order of preference: the test name, the name of the last login, then the computer's name, and
  // a fixed word if that is empty. The argument is not used.
  for (const char* key : {"testLoginUserName", "loginUserName"}) {
    const QString name = storedText(QString::fromLatin1(key));
    if (!name.isEmpty()) return name;
  }
  QString host = hostNameOverride().isNull() ? QHostInfo::localHostName() : hostNameOverride();
  host.truncate(255);
  // "desk.local" becomes "desk". The size test keeps a bare ".local" from becoming empty.
  if (host.size() > 6 && host.endsWith(QLatin1String(".local"))) host.chop(6);
  return host.isEmpty() ? QStringLiteral("SortUrlLogin") : host;
}

void QVMeetingUtility::cleanLoginOperation() {
  if (loginOperation_) {
    // Moved into a local first, so the member is already empty while cancel() runs. A call that
    // came back here during the cancel would find nothing to cancel again. The operation is
    // destroyed at the end of this block.
    std::unique_ptr<platform::HTTPRequestOperation> running = std::move(loginOperation_);
    running->cancel();
  }
  isLoading_ = false;
}

bool QVMeetingUtility::recontentLoginOperation(int64_t clientType, const QString& userName, const QString& password,
                                               Success success, Error error, Failure failure) {
  // Runs before the arguments are checked, so a call that returns false has still stopped the
  // earlier login.
  cleanLoginOperation();
  if (userName.isEmpty() || password.isEmpty()) return false;
  const QString storedHost = storedText(QStringLiteral("testServerIP"));
  const QString storedPort = storedText(QStringLiteral("testServerPort"));
  // The test host and the test port each replace their own setting, so one can be overridden
  // without the other.
  const QString host = storedHost.isEmpty() ? serverIPString() : storedHost;
  const QString port = storedPort.isEmpty() ? serverPortString() : storedPort;
  std::optional<QVPreparedRequest> prepared =
      getUrlRequest(static_cast<int>(clientType), host, port, userName, password);
  // False means that nothing was started and no callback will come. True means only that the
  // request is under way.
  if (!prepared) return false;
  loginOperation_ = std::make_unique<platform::HTTPRequestOperation>(prepared->request, prepared->method, prepared->body);
  loginOperation_->setResponse(platform::HTTPRequestOperation::Response::kJSON);
  // The blocks hold a QPointer so that an answer arriving after this object is gone does not touch
  // it. The caller's callbacks are captured by copy and still run in that case.
  QPointer<QVMeetingUtility> weak(this);
  loginOperation_->setCompletionBlock(
      [weak, success, error](platform::HTTPRequestOperation&, const QVariant& answer) {
        // Cleared before the callbacks, so they see the login as finished.
        if (weak) weak->isLoading_ = false;
        const QVariantMap map = answer.toMap();
        const int64_t code = memberInteger(map, "errorCode");
        // Exactly one outcome is chosen: a nonzero code goes to error together with the whole
        // answer, and zero goes to success. Transport failures arrive in the other block.
        if (code != 0) {
          if (error) error(map, code);
        } else if (success) {
          success(map);
        }
      },
      [weak, failure](platform::HTTPRequestOperation&, const QString& message) {
        if (weak) weak->isLoading_ = false;
        platform::log(QStringLiteral("error = %1").arg(message));
        if (failure) failure(message);
      });
  // Set before start(), so that a completion arriving during the call is not overwritten by a late
  // true.
  isLoading_ = true;
  loginOperation_->start();
  return true;
}
