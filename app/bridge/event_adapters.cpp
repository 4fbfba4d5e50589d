#include "app/bridge/event_adapters.h"

#include "app/bridge/qv_meeting_manager.h"
#include "app/platform/foundation/user_defaults.h"

namespace {

// What this client answers for "app.version" until the bundle's version table exists.
constexpr char kShortVersion[] = "4.3.0.0";

struct SizeSetting {
  const char* key;
  int fallback;
  int lowerBound;  // 0: none
};

constexpr SizeSetting kSizeSettings[] = {
    {"save.video.width", 320, 320},
    {"save.video.height", 240, 240},
    {"max.video.width", 1280, 0},
    {"max.video.height", 720, 0},
};

}  // namespace

void IRoomEventOSX::OnInit(unsigned char success) {
  if (target_ != nullptr) target_->OnInit(success != 0);
}
void IRoomEventOSX::OnRoomJoin(JoinResult result, long long userId, unsigned char svrFailover) {
  if (target_ != nullptr) target_->OnRoomJoin(result, userId, svrFailover != 0);
}
void IRoomEventOSX::OnRoomLeave(LeaveReason reason) {
  if (target_ != nullptr) target_->OnRoomLeave(reason);
}
void IRoomEventOSX::OnRoomReconnecting() {
  if (target_ != nullptr) target_->OnRoomReconnecting();
}
void IRoomEventOSX::OnRoomLock(unsigned char locked) {
  if (target_ != nullptr) target_->OnRoomLock(locked != 0);
}
void IRoomEventOSX::OnRoomPublish(const STATE& state) {
  if (target_ != nullptr) target_->OnRoomPublish(&state);
}
void IRoomEventOSX::OnRoomRecord(const STATE& state, const std::string& /*recordId*/, const std::string& /*url*/) {
  if (target_ != nullptr) target_->OnRoomRecord(&state);
}
void IRoomEventOSX::OnRoomData(const std::string& key, long long value) {
  if (target_ != nullptr) target_->OnRoomData(key, value);
}
void IRoomEventOSX::OnRoomUserJoin(UserInfo* user) {
  if (target_ != nullptr) target_->OnRoomUserJoin(user);
}
void IRoomEventOSX::OnRoomUserUpdate(UserInfo* user, UserUpdateFlag flag) {
  if (target_ != nullptr) target_->OnRoomUserUpdate(user, flag);
}
void IRoomEventOSX::OnRoomUserLeave(long long userId) {
  if (target_ != nullptr) target_->OnRoomUserLeave(userId);
}
void IRoomEventOSX::OnRoomBroadcastMsg(const std::string& msg) {
  if (target_ != nullptr) target_->OnRoomBroadcastMsg(msg);
}
void IRoomEventOSX::OnRoomRollcall(int seconds) {
  if (target_ != nullptr) target_->OnRoomRollcall(seconds);
}
void IRoomEventOSX::OnRoomRollcallAck(long long userId) {
  if (target_ != nullptr) target_->OnRoomRollcallAck(userId);
}
void IRoomEventOSX::OnRoomHandup(long long userId, const std::string& data) {
  if (target_ != nullptr) target_->OnRoomHandup(userId, data);
}
void IRoomEventOSX::OnRoomHanddown(long long userId) {
  if (target_ != nullptr) target_->OnRoomHanddown(userId);
}
void IRoomEventOSX::OnRoomSendLog() {
  if (target_ != nullptr) target_->OnRoomSendLog();
}
void IRoomEventOSX::OnRoomPhoneServiceStatus(unsigned char status) {
  if (target_ != nullptr) target_->OnRoomPhoneServiceStatus(status != 0);
}
void IRoomEventOSX::OnRoomPhoneCallingStatus(const std::string& number, int reason, int status) {
  if (target_ != nullptr) target_->OnRoomPhoneCallingStatus(number, reason, status);
}

int IRoomEventOSX::OnSettingQuery(const std::string& key, int& value) {
  // The manager is told (with a copy); the answer comes from the user defaults alone.
  if (target_ != nullptr && !key.empty()) target_->OnSettingQuery(key, value);
  const platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  for (const SizeSetting& setting : kSizeSettings) {
    if (key != setting.key) continue;
    const QString name = QString::fromLatin1(setting.key);
    qint64 answer = setting.fallback;
    if (defaults.objectForKey(name).isValid()) answer = defaults.integerForKey(name);
    if (setting.lowerBound != 0 && answer < setting.lowerBound) answer = setting.lowerBound;
    value = static_cast<int>(answer);
    return 1;
  }
  return 0;
}

unsigned char IRoomEventOSX::OnSettingQuery(const std::string& key, std::string& value) {
  if (target_ != nullptr && !key.empty()) target_->OnSettingQuery(key, &value);
  if (key == "app.version") {
    value = kShortVersion;
    return 1;
  }
  if (key == "app.platform") {
    // The meeting configuration and the version check expect this client's word, "mac"; only
    // a stored text (not a number) replaces it.
    value = "mac";
    const QString stored = platform::UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("app.platform"));
    bool number = false;
    stored.toDouble(&number);
    if (!stored.isNull() && !number) value = stored.toStdString();
    return 1;
  }
  return 0;
}

void IRoomEventOSX::OnSettingSet(const std::string& key, int value) {
  if (target_ != nullptr && !key.empty()) target_->OnSettingSet(key, value);
}
void IRoomEventOSX::OnSettingSet(const std::string& key, const std::string& value) {
  if (target_ != nullptr && !key.empty()) target_->OnSettingSet(key, value);
}
void IRoomEventOSX::OnUpgradeNotify(const std::string& url) {
  if (target_ != nullptr) target_->OnUpgradeNotify(url);
}
void IRoomEventOSX::OnNetworkReport(unsigned char level) {
  if (target_ != nullptr) target_->OnNetworkReport(level);
}
void IRoomEventOSX::OnNetworkBandwidth(unsigned int bpsSend, unsigned int bpsRecv) {
  if (target_ != nullptr) target_->OnNetworkBandwidth(bpsSend, bpsRecv);
}
void IRoomEventOSX::OnLottery(unsigned char type, const std::string& userList) {
  if (target_ != nullptr) target_->OnLottery(type, userList);
}
void IRoomEventOSX::OnRoomWebLayoutChange(RT_WEB_LAYOUT layout) {
  if (target_ != nullptr) target_->OnRoomWebLayoutChange(layout);
}
void IRoomEventOSX::OnRoomWebHasUserQuantity(unsigned char on) {
  if (target_ != nullptr) target_->OnRoomPushUserQuantity2WebChange(on != 0);
}
void IRoomEventOSX::OnRoomWebHasUserlist(unsigned char on) {
  if (target_ != nullptr) target_->OnRoomPushUserList2WebChange(on != 0);
}
