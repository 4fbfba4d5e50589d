// QVMeetingManager's room family: the room command wrappers, each answering false, 0 or nothing
// while no engine object exists, and the room event handlers, which offer the raw event to the
// room controller and then the converted one to the room delegate.
#include "app/bridge/qv_meeting_manager.h"

#include "app/bridge/bridge_log.h"
#include "app/bridge/yw_converter.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/util/launch_help_address.h"
#include "app/util/value_conversions.h"
#include "engine/include/routine.h"

namespace {

// The controller takes the engine's own std::string while the delegate takes QString, so the
// handlers below convert text here on the delegate's side only. The controller must keep getting
// the untouched bytes.
QString roomText(const std::string& bytes) { return QVNSStringFromStdString(bytes); }

}  // namespace

// ---- Room command wrappers --------------------------------------------------------------------

#define QV_ROUTINE_OR(fallback) \
  if (mRoutine == nullptr) return fallback

// The engine answers with a number, and anything other than 0 counts as success: 1 and 2 both give
// true. False therefore has two causes the caller can't tell apart, no engine object and a refusal
// by the engine. The other bool wrappers of this family follow the same rule.
bool QVMeetingManager::Init(const std::string& launchCode) {
  QV_ROUTINE_OR(false);
  return mRoutine->Init(launchCode) != 0;
}
// The text goes to the engine whole. Nothing here parses the keys and values or checks their form,
// so a malformed text shows up only as the engine's answer.
bool QVMeetingManager::InitWithParam(const std::string& keyValueString) {
  QV_ROUTINE_OR(false);
  return mRoutine->InitWithParam(keyValueString) != 0;
}
// A null param is dropped just like a missing engine, and because nothing is returned the caller
// gets no sign of either. The pointer itself is handed on, with no copy made here.
void QVMeetingManager::SetExtraInitParam(ExtraInitParam* param) {
  if (mRoutine == nullptr || param == nullptr) return;
  mRoutine->SetExtraInitParam(param);
}
bool QVMeetingManager::Join() {
  QV_ROUTINE_OR(false);
  return mRoutine->Join() != 0;
}
// The engine takes its flags as numbers, so a bool is spelled out as 1 or 0 before the call. The
// same conversion appears in each wrapper of this family that takes a bool.
bool QVMeetingManager::Leave(bool close) {
  QV_ROUTINE_OR(false);
  return mRoutine->Leave(close ? 1 : 0) != 0;
}
// The list is filled in place by the engine. With no engine the wrapper returns before touching
// it, so entries left from an earlier call are still there and must not be read as a fresh answer
// after a false.
bool QVMeetingManager::RoomIDCGetList(std::vector<IDCInfo>& list) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomIDCGetList(list) != 0;
}
// As with the list above, idcId keeps its former text when no engine exists; the return value has
// to be checked before it is used.
bool QVMeetingManager::RoomIDCGetCurrent(std::string& idcId) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomIDCGetCurrent(idcId) != 0;
}
bool QVMeetingManager::RoomIDCSetCurrent(const std::string& idcId) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomIDCSetCurrent(idcId) != 0;
}
bool QVMeetingManager::RoomLock(bool lock) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomLock(lock ? 1 : 0) != 0;
}
// Nothing is remembered here and no listener is called. The delegate hears of a status through
// OnRoomPublish, so a true answer from this wrapper is not that notification.
bool QVMeetingManager::RoomPublish(STATE state) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomPublish(state) != 0;
}
// The number has no separate error value: 0 is also the answer when there is no engine.
uint32_t QVMeetingManager::RoomPublishTime() {
  QV_ROUTINE_OR(0);
  return mRoutine->RoomPublishTime();
}
bool QVMeetingManager::RoomRecord(STATE state) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomRecord(state) != 0;
}
// Key and value go out unchecked. RoomGrantHost uses this call as well, so a change here also
// affects how a host transfer is announced.
bool QVMeetingManager::RoomSetData(const std::string& key, int64_t value) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomSetData(key, value) != 0;
}
// The grant comes first and the announcement depends on it. Granting to user 42 first asks the
// engine; only if that succeeds is "room.transfer.host" set to 42. Writing the key earlier would
// announce a transfer that the engine might then refuse.
bool QVMeetingManager::RoomGrantHost(int64_t userId) {
  QV_ROUTINE_OR(false);
  const bool granted = mRoutine->RoomGrantHost(userId) != 0;
  // Every client learns of the transfer through the room's key/value event.
  if (granted) RoomSetData("room.transfer.host", userId);
  // Only the grant decides the answer. The result of RoomSetData is dropped, so true does not
  // prove that the announcement went out.
  return granted;
}
bool QVMeetingManager::RoomGrantPresentor(int64_t userId) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomGrantPresentor(userId) != 0;
}
bool QVMeetingManager::RoomOpenUserAudio(int64_t userId) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomOpenUserAudio(userId) != 0;
}
bool QVMeetingManager::RoomCloseUserAudio(int64_t userId) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomCloseUserAudio(userId) != 0;
}
bool QVMeetingManager::RoomOpenUserVideo(int64_t userId) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomOpenUserVideo(userId) != 0;
}
bool QVMeetingManager::RoomCloseUserVideo(int64_t userId) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomCloseUserVideo(userId) != 0;
}
bool QVMeetingManager::RoomSetUserTopmost(int64_t userId, bool top) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomSetUserTopmost(userId, top ? 1 : 0) != 0;
}
bool QVMeetingManager::RoomInvateUserAudio(int64_t userId, bool on) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomInvateUserAudio(userId, on ? 1 : 0) != 0;
}
bool QVMeetingManager::RoomRename(int64_t userId, const std::string& name, const std::string& userData) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomRename(userId, name, userData) != 0;
}
bool QVMeetingManager::RoomUpgradeUserClient(int64_t userId) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomUpgradeUserClient(userId) != 0;
}
bool QVMeetingManager::RoomEjectUser(int64_t userId, bool blockIp) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomEjectUser(userId, blockIp ? 1 : 0) != 0;
}
bool QVMeetingManager::RoomNotifyBroadcastMsg(const std::string& text, bool buffer) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomNotifyBroadcastMsg(text, buffer ? 1 : 0) != 0;
}
// The number of seconds is not checked here, so zero and negative values reach the engine as they
// are.
bool QVMeetingManager::RoomRollcall(int seconds) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomRollcall(seconds) != 0;
}
bool QVMeetingManager::RoomRollcallAck() {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomRollcallAck() != 0;
}
bool QVMeetingManager::RoomSaveRollcallResult() {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomSaveRollcallResult() != 0;
}
bool QVMeetingManager::RoomHandup(const std::string& data) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomHandup(data) != 0;
}
bool QVMeetingManager::RoomHanddown(bool all) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomHanddown(all ? 1 : 0) != 0;
}
bool QVMeetingManager::RoomCallPhone(const std::string& number) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomCallPhone(number) != 0;
}
bool QVMeetingManager::RoomCancelCalling(const std::string& number) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomCancelCalling(number) != 0;
}
// The engine's answer is narrowed to int, and 0 also stands for a missing engine, so a caller
// can't read 0 as proof that the engine was asked.
int QVMeetingManager::RoomDetectToken() {
  QV_ROUTINE_OR(0);
  return static_cast<int>(mRoutine->RoomDetectToken());
}
bool QVMeetingManager::RoomGetToken(int token) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomGetToken(token) != 0;
}
bool QVMeetingManager::RoomReleaseToken() {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomReleaseToken() != 0;
}
bool QVMeetingManager::RoomSetWebLayout(int layout) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomSetWebLayout(layout) != 0;
}
bool QVMeetingManager::RoomPushUserList2Web(bool push) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomPushUserList2Web(push ? 1 : 0) != 0;
}
bool QVMeetingManager::RoomPushUserQuantity2Web(bool push) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomPushUserQuantity2Web(push ? 1 : 0) != 0;
}
// A missing engine reads as a base quantity of 0, the same as an engine that reports 0.
uint32_t QVMeetingManager::RoomGetFakeUserBaseQuantity() {
  QV_ROUTINE_OR(0);
  return mRoutine->RoomGetFakeUserBaseQuantity();
}
bool QVMeetingManager::RoomSetFakeUserBaseQuantity(uint32_t quantity) {
  QV_ROUTINE_OR(false);
  return mRoutine->RoomSetFakeUserBaseQuantity(quantity) != 0;
}

// ---- Room event handlers ----------------------------------------------------------------------
// Each offers the raw event to the controller, then the converted one to the delegate.

void QVMeetingManager::OnInit(bool success) {
  // The controller is optional and is tested before use. The delegate is looked up only after the
  // controller returns, so the lookup runs against whatever the controller has changed by then.
  // Swapping the two lines would change the order in which the listeners learn of the event.
  if (roomController) roomController->OnInit(this, success);
  // The delegate expects a result code where the engine gives a bool: success becomes 0 and every
  // failure becomes 7, so the delegate can't learn a finer cause from this call.
  if (auto* d = roomDelegate()) d->didReceiveBroadcastConnectResult(this, success ? 0 : 7);
}
// Only the result code differs between the two listeners: the controller sees the engine's number
// and the delegate sees the converted one. The user ID and the failover flag reach both unchanged,
// so code moved from one listener to the other must not compare results with the same constants.
void QVMeetingManager::OnRoomJoin(int result, int64_t userId, bool svrFailover) {
  if (roomController) roomController->OnRoomJoin(this, result, userId, svrFailover);
  if (auto* d = roomDelegate())
    d->didReceiveBroadcastJoinResult(this, YWConverter::convertFromJoinResult(result), userId, svrFailover);
}
// The reason follows the same split, raw for the controller and converted for the delegate.
void QVMeetingManager::OnRoomLeave(int reason) {
  if (roomController) roomController->OnRoomLeave(this, reason);
  if (auto* d = roomDelegate()) d->didSelfLeaveBroadcastFor(this, YWConverter::convertFromLeaveReason(reason));
}
void QVMeetingManager::OnRoomReconnecting() {
  if (roomController) roomController->OnRoomReconnecting(this);
  if (auto* d = roomDelegate()) d->broadcastManagerWillStartReconnect(this);
}
void QVMeetingManager::OnRoomLock(bool locked) {
  if (roomController) roomController->OnRoomLock(this, locked);
  if (auto* d = roomDelegate()) d->didSetLocked(this, locked);
}
// The state comes as a pointer and may be null. The controller receives that null and has to cope
// with it, while the delegate never sees it.
void QVMeetingManager::OnRoomPublish(const STATE* state) {
  if (roomController) roomController->OnRoomPublish(this, state);
  // A null state is converted as if it were 0, so the delegate can't distinguish "no state" from a
  // real state of 0.
  if (auto* d = roomDelegate()) d->didSetStatus(this, YWConverter::convertFromSTATE(state != nullptr ? *state : 0));
}
// The null rule of the publish event holds here too: the pointer goes to the controller as it is,
// and the delegate gets the conversion of 0 in its place.
void QVMeetingManager::OnRoomRecord(const STATE* state) {
  if (roomController) roomController->OnRoomRecord(this, state);
  if (auto* d = roomDelegate())
    d->didSetRecordingStatus(this, YWConverter::convertFromSTATE(state != nullptr ? *state : 0));
}
// All room keys take this one path, and none is singled out. A listener that cares about
// "room.transfer.host", the key RoomGrantHost writes, has to compare the key itself and read the
// new host's user ID from the value.
void QVMeetingManager::OnRoomData(const std::string& key, int64_t value) {
  if (roomController) roomController->OnRoomData(this, key, value);
  if (auto* d = roomDelegate()) d->didReceiveBroadcastInfoKey(this, roomText(key), value);
}
void QVMeetingManager::OnRoomUserJoin(UserInfo* user) {
  // Converted before the controller runs, so the delegate's object shows the user as the event
  // delivered it, even if the controller alters the raw one. The conversion happens whether or not
  // a delegate is set.
  const YWUserInfoPtr converted = YWConverter::convertFromUserInfo(user);
  if (roomController) roomController->OnRoomUserJoin(this, user);
  if (auto* d = roomDelegate()) d->didReceiveOtherUser(this, converted);
}
// Both the user and the flag exist in two forms. The controller gets the raw pair and the delegate
// the converted pair; mixing them would give a listener a flag from the wrong set of values.
void QVMeetingManager::OnRoomUserUpdate(UserInfo* user, int flag) {
  const YWUserInfoPtr converted = YWConverter::convertFromUserInfo(user);
  if (roomController) roomController->OnRoomUserUpdate(this, user, flag);
  if (auto* d = roomDelegate()) d->didUpdateUserInfo(this, converted, YWConverter::convertFromUserUpdateFlag(flag));
}
// Only the ID arrives, with no user record to convert, so a listener that needs the name or other
// details must have kept them from the earlier join or update event.
void QVMeetingManager::OnRoomUserLeave(int64_t userId) {
  if (roomController) roomController->OnRoomUserLeave(this, userId);
  if (auto* d = roomDelegate()) d->didLoseOtherUser(this, userId);
}
void QVMeetingManager::OnRoomBroadcastMsg(const std::string& message) {
  if (roomController) roomController->OnRoomBroadcastMsg(this, message);
  if (auto* d = roomDelegate()) d->broadcastMessage(this, roomText(message));
}
void QVMeetingManager::OnRoomRollcall(int seconds) {
  if (roomController) roomController->OnRoomRollcall(this, seconds);
  if (auto* d = roomDelegate()) d->checkinRequestCountingDownFrom(this, seconds);
}
void QVMeetingManager::OnRoomRollcallAck(int64_t userId) {
  if (roomController) roomController->OnRoomRollcallAck(this, userId);
  if (auto* d = roomDelegate()) d->checkinRequestResponsedUser(this, userId);
}
void QVMeetingManager::OnRoomHandup(int64_t userId, const std::string& data) {
  if (roomController) roomController->OnRoomHandup(this, userId, data);
  if (auto* d = roomDelegate()) d->handUpUser(this, userId, roomText(data));
}
void QVMeetingManager::OnRoomHanddown(int64_t userId) {
  if (roomController) roomController->OnRoomHanddown(this, userId);
  if (auto* d = roomDelegate()) d->handDownUser(this, userId);
}
// This event is a question, and the delegate alone answers it. The controller is not consulted.
// With no delegate the test stops at the null check and the request is answered false, so media
// stays refused by default.
bool QVMeetingManager::OnRoomMediaRequest(int kind, int64_t requester) {
  auto* d = roomDelegate();
  return d != nullptr && d->askBeforeOpeningMedia(this, kind, requester);
}
// Like the request, a refusal goes to the delegate only; a controller that needs it has no call to
// rely on here.
void QVMeetingManager::OnRoomMediaRefused(int64_t userId, int kind) {
  if (auto* d = roomDelegate()) d->didRefuseMedia(this, userId, kind);
}
// The reverse case: only the controller hears this event, and without one nothing happens.
void QVMeetingManager::OnRoomSendLog() {
  if (roomController) roomController->OnRoomSendLog(this);
}
void QVMeetingManager::OnRoomPhoneServiceStatus(bool on) {
  if (roomController) roomController->OnRoomPhoneServiceStatus(this, on);
  if (auto* d = roomDelegate()) d->phoneServiceStatus(this, on);
}
// Reason and status are both plain int and stand side by side, so swapping them would compile
// without a complaint. Keep the order number, reason, status in both calls.
void QVMeetingManager::OnRoomPhoneCallingStatus(const std::string& number, int reason, int status) {
  if (roomController) roomController->OnRoomPhoneCallingStatus(this, number, reason, status);
  if (auto* d = roomDelegate()) d->OnRoomPhoneCallingStatus(this, roomText(number), reason, status);
}
// The result is false whatever the listeners do. The value is passed by copy, so this overload
// only announces the query and brings no answer back to the engine.
bool QVMeetingManager::OnSettingQuery(const std::string& key, int value) {
  if (roomController) roomController->OnSettingQuery(this, key, value);
  if (auto* d = roomDelegate()) d->querySettingsInfoKey(this, roomText(key), static_cast<int32_t>(value));
  return false;
}
// The controller receives the pointer itself, and the delegate's text is read from it afterwards.
// Text that changed through the pointer in between therefore shows up in what the delegate gets. A
// null pointer gives the delegate a null QString.
bool QVMeetingManager::OnSettingQuery(const std::string& key, std::string* value) {
  if (roomController) roomController->OnSettingQuery(this, key, value);
  if (auto* d = roomDelegate()) d->querySettingsInfoKey(this, roomText(key), value != nullptr ? roomText(*value) : QString());
  return false;
}
// The two known IDs are written to the user defaults before the listeners run, so a listener that
// reads "MyID" or "SiteID" during its call already finds the new number. Other keys are stored
// nowhere here and only passed on.
bool QVMeetingManager::OnSettingSet(const std::string& key, int value) {
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  if (key == "training.user.my.id") {
    defaults.setInteger(value, QStringLiteral("MyID"));
  } else if (key == "site.id") {
    defaults.setInteger(value, QStringLiteral("SiteID"));
  }
  if (roomController) roomController->OnSettingSet(this, key, value);
  if (auto* d = roomDelegate()) d->saveSettingsInfoKey(this, roomText(key), static_cast<int32_t>(value));
  return false;
}
// This overload serves the settings that arrive as text. "training.user.my.id" is handled in both
// overloads, and both write an integer under "MyID", so readers needn't care which form the engine
// used.
bool QVMeetingManager::OnSettingSet(const std::string& key, const std::string& value) {
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  if (key == "web.api.url") {
    // Data and size are given explicitly, so the text does not end at an embedded zero byte.
    defaults.setObject(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())), QStringLiteral("WebApiUrl"));
  } else if (key == "help.document.url") {
    // The help address goes to LaunchHelpAddress and not to the user defaults, so looking for it
    // beside "WebApiUrl" finds nothing.
    LaunchHelpAddress::set(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
  } else if (key == "training.class.id") {
    // Unlike "MyID" and "SiteID", the class ID is stored as text and must be read back as text.
    defaults.setObject(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())), QStringLiteral("ClassID"));
  } else if (key == "training.user.my.id") {
    // The engine pushes the local user's ID as decimal text, and the uploads read "MyID" as an
    // integer: store the number when the whole text is one.
    bool ok = false;
    // "1024" gives 1024 with ok true, while "12a" and an empty text give ok false. " 12" and "+12"
    // would parse as 12, which is why the next test looks for those characters separately.
    const qlonglong id = QString::fromStdString(value).toLongLong(&ok, 10);
    // A text that fails the test writes nothing, so an earlier "MyID" stays in place.
    if (ok && !value.empty() && value.find_first_of(" \t+") == std::string::npos)
      defaults.setInteger(id, QStringLiteral("MyID"));
  }
  // The listeners get the original text in every case, including an ID that was not stored.
  if (roomController) roomController->OnSettingSet(this, key, value);
  if (auto* d = roomDelegate()) d->saveSettingsInfoKey(this, roomText(key), roomText(value));
  return false;
}
// fromLatin1 makes one character of each byte, so the constant has to stay within Latin-1; UTF-8
// text in it would come out garbled.
QString QVMeetingManager::launchFailedUpdateNotHttps() { return QString::fromLatin1(kLaunchFailedUpdateNotHttps); }

void QVMeetingManager::OnUpgradeNotify(const std::string& url) {
  if (roomController) roomController->OnUpgradeNotify(this, url);
  if (auto* d = roomDelegate()) d->upgradedAppDownLoadUrl(this, roomText(url));
}
void QVMeetingManager::OnNetworkReport(uint8_t level) {
  if (roomController) roomController->OnNetworkReport(this, level);
  if (auto* d = roomDelegate()) d->networkStatus(this, level);
}
void QVMeetingManager::OnNetworkBandwidth(uint32_t bpsSend, uint32_t bpsRecv) {
  if (roomController) roomController->OnNetworkBandwidth(this, bpsSend, bpsRecv);
  if (auto* d = roomDelegate()) d->bytesSend(this, bpsSend, bpsRecv);
}
// The type is widened from 8 bits to 64 for the delegate, which keeps its value. The user list
// stays one text, and splitting it is left to the listener.
void QVMeetingManager::OnLottery(uint8_t type, const std::string& userList) {
  if (roomController) roomController->OnLottery(this, type, userList);
  if (auto* d = roomDelegate()) d->lotteryType(this, static_cast<int64_t>(type), roomText(userList));
}
// Only the controller is told of a layout change. The two push switches below go to the delegate
// as well.
void QVMeetingManager::OnRoomWebLayoutChange(int layout) {
  if (roomController) roomController->OnRoomWebLayoutChange(this, layout);
}
void QVMeetingManager::OnRoomPushUserList2WebChange(bool on) {
  if (roomController) roomController->OnRoomPushUserList2WebChange(this, on);
  if (auto* d = roomDelegate()) d->didPushUserList2WebChange(this, on);
}
void QVMeetingManager::OnRoomPushUserQuantity2WebChange(bool on) {
  if (roomController) roomController->OnRoomPushUserQuantity2WebChange(this, on);
  if (auto* d = roomDelegate()) d->didPushUserQuantity2WebChange(this, on);
}

#undef QV_ROUTINE_OR
