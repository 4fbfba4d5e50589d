// The operations that hand their arguments to the room's controls and services (IRoomControl)
// and return its result; without a room they answer failure and say so once in the log.
#include "engine/base/log_wrapper.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/room_control.h"
#include "engine/sdk/singleton.h"

IRoomControl* CorvaneImpl::RoomControl(const char* operation) {
  IRoomControl* control = m_pRoom ? m_pRoom->Control() : nullptr;
  if (!control) Waiting(operation, "room");
  return control;
}

// The room's answer to one operation, or fallback without a room.
#define CORVANE_ROOM(fallback, call)            \
  do {                                          \
    IRoomControl* room = RoomControl(__func__); \
    return room ? room->call : (fallback);      \
  } while (0)

// slot 19
BOOL CorvaneImpl::RoomLock(BOOL lock) {
  CORVANE_ROOM(FALSE, Lock(lock));
}

// slot 20
BOOL CorvaneImpl::RoomPublish(STATE state) {
  LOG_THIS_INFO("CorvaneImpl::RoomPublish: state=" << static_cast<int>(state));
  CORVANE_ROOM(FALSE, Publish(state));
}

// slot 21
DWORD CorvaneImpl::RoomPublishTime() {
  CORVANE_ROOM(0u, GetPublishTime());
}

// slot 22
BOOL CorvaneImpl::RoomRecord(STATE state) {
  LOG_THIS_INFO("CorvaneImpl::RoomRecord: state=" << static_cast<int>(state));
  CORVANE_ROOM(FALSE, Record(state));
}

// slot 23
BOOL CorvaneImpl::RoomSetData(const std::string& key, LONGLONG value) {
  LOG_THIS_INFO("CorvaneImpl::RoomSetData: key=" << key << ", value=" << value);
  CORVANE_ROOM(FALSE, SetData(key, value));
}

// slots 24 to 33: user control codes (their forms are the room's).
BOOL CorvaneImpl::RoomOpenUserAudio(LONGLONG userId) {
  CORVANE_ROOM(FALSE, ControlUser(1, userId));
}
BOOL CorvaneImpl::RoomCloseUserAudio(LONGLONG userId) {
  CORVANE_ROOM(FALSE, ControlUser(2, userId));
}
BOOL CorvaneImpl::RoomOpenUserVideo(LONGLONG userId) {
  CORVANE_ROOM(FALSE, ControlUser(3, userId));
}
BOOL CorvaneImpl::RoomCloseUserVideo(LONGLONG userId) {
  CORVANE_ROOM(FALSE, ControlUser(4, userId));
}
BOOL CorvaneImpl::RoomSetUserTopmost(LONGLONG userId, BOOL top) {
  CORVANE_ROOM(FALSE, ControlUser(top ? 16 : 17, userId));
}
BOOL CorvaneImpl::RoomUpgradeUserClient(LONGLONG userId) {
  CORVANE_ROOM(FALSE, ControlUser(8, userId));
}
BOOL CorvaneImpl::RoomInvateUserAudio(LONGLONG userId, BOOL bOn) {
  CORVANE_ROOM(FALSE, ControlUser(bOn ? 13 : 14, userId));
}
BOOL CorvaneImpl::RoomInvateUserVideo(LONGLONG userId, BOOL bOn) {
  CORVANE_ROOM(FALSE, ControlUser(bOn ? 21 : 22, userId));
}
BOOL CorvaneImpl::RoomInvateUserAudioVideo(LONGLONG userId, BOOL bOn) {
  CORVANE_ROOM(FALSE, ControlUser(bOn ? 23 : 24, userId));
}

// slot 29: only a host, presenter or panelist of the launch may eject.
BOOL CorvaneImpl::RoomEjectUser(LONGLONG userId, BOOL blockIp) {
  if ((Singleton<Config>::instance()->m_myRoster.m_dwRole & 0x7) == 0) return FALSE;
  LOG_THIS_INFO("CorvaneImpl::RoomEjectUser: userId=" << userId << ", blockIp=" << static_cast<int>(blockIp));
  CORVANE_ROOM(FALSE, ControlUser(blockIp ? 20 : 10, userId));
}

// slots 34 and 35
BOOL CorvaneImpl::RoomHandup(const std::string& data) {
  CORVANE_ROOM(FALSE, Handsup(data));
}
BOOL CorvaneImpl::RoomHanddown(BOOL all) {
  CORVANE_ROOM(FALSE, Handsdown(all));
}

// slot 36: the web page hears of the start before the room announces it.
BOOL CorvaneImpl::RoomRollcall(int seconds) {
  IRoomControl* room = RoomControl(__func__);
  if (!room) return FALSE;
  room->SetRollcallDuration(seconds);
  m_pRoom->PushRollCallContent(0);
  return room->Rollcall(seconds);
}

// slots 38 to 42
BOOL CorvaneImpl::IsRollCalling() {
  CORVANE_ROOM(FALSE, IsRollCalling());
}
BOOL CorvaneImpl::RollCallStart(DWORD seconds) {
  CORVANE_ROOM(FALSE, RollCallStart(seconds));
}
BOOL CorvaneImpl::RollCallOver() {
  CORVANE_ROOM(FALSE, RollCallOver());
}
BOOL CorvaneImpl::RoomSaveRollcallResult() {
  CORVANE_ROOM(FALSE, SaveRollcallResult());
}
BOOL CorvaneImpl::PushNotSignRollcall(std::set<LONGLONG> userIds) {
  CORVANE_ROOM(FALSE, PushNotSignRollcall(userIds));
}

// slots 45 to 51
BOOL CorvaneImpl::RoomIDCGetCurrent(std::string& idcId) {
  CORVANE_ROOM(FALSE, GetCurrentIDC(idcId));
}
BOOL CorvaneImpl::RoomIDCSetCurrent(const std::string& idcId) {
  CORVANE_ROOM(FALSE, SetCurrentIDC(idcId));
}
LONGLONG CorvaneImpl::RoomDetectToken() {
  CORVANE_ROOM(LONGLONG{0}, DetectToken());
}
BOOL CorvaneImpl::RoomGetToken(ROOM_TOKEN token) {
  CORVANE_ROOM(FALSE, GetToken(token));
}
BOOL CorvaneImpl::RoomReleaseToken() {
  CORVANE_ROOM(FALSE, ReleaseToken());
}
BOOL CorvaneImpl::RoomGrantHost(LONGLONG userId) {
  CORVANE_ROOM(FALSE, SwitchRole(userId, 1));
}
BOOL CorvaneImpl::RoomGrantPresentor(LONGLONG userId) {
  CORVANE_ROOM(FALSE, SwitchRole(userId, 2));
}

// slots 52 to 58
BOOL CorvaneImpl::RoomSetWebLayout(RT_WEB_LAYOUT layout) {
  LOG_THIS_INFO("CorvaneImpl::RoomSetWebLayout: layout=" << layout);
  CORVANE_ROOM(FALSE, SetWebLayout(layout));
}
BOOL CorvaneImpl::RoomSetFakeUserBaseQuantity(DWORD quantity) {
  LOG_THIS_INFO("CorvaneImpl::RoomSetFakeUserBaseQuantity: quantity=" << quantity);
  CORVANE_ROOM(FALSE, SetFakeUserBaseQuantity(quantity));
}
DWORD CorvaneImpl::RoomGetFakeUserBaseQuantity() {
  CORVANE_ROOM(0u, GetFakeUserBaseQuantity());
}
BOOL CorvaneImpl::RoomSetFakeUserBaseAlg(DWORD base, int algorithm) {
  CORVANE_ROOM(FALSE, SetFakeUserBaseAlg(base, algorithm));
}
BOOL CorvaneImpl::RoomGetFakeUserBaseAlg(DWORD& base, int& algorithm) {
  CORVANE_ROOM(FALSE, GetFakeUserBaseAlg(base, algorithm));
}
BOOL CorvaneImpl::RoomPushUserQuantity2Web(BOOL push) {
  LOG_THIS_INFO("CorvaneImpl::RoomPushUserQuantity2Web: push=" << static_cast<int>(push));
  CORVANE_ROOM(FALSE, PushUserQuantity2Web(push));
}
BOOL CorvaneImpl::RoomPushUserList2Web(BOOL push) {
  LOG_THIS_INFO("CorvaneImpl::RoomPushUserList2Web: push=" << static_cast<int>(push));
  CORVANE_ROOM(FALSE, PushUserList2Web(push));
}

// slots 59 to 68
BOOL CorvaneImpl::RoomNotifyBroadcastMsg(const std::string& msg, BOOL buffer) {
  CORVANE_ROOM(FALSE, BroadcastMessage(msg, buffer));
}
BOOL CorvaneImpl::RoomCallPhone(const std::string& number) {
  CORVANE_ROOM(FALSE, CallPhone(number));
}
BOOL CorvaneImpl::RoomCancelCalling(const std::string& number) {
  CORVANE_ROOM(FALSE, CancelCallPhone(number));
}
BOOL CorvaneImpl::RoomStartLessonTimer() {
  CORVANE_ROOM(FALSE, StartLessonTimer());
}
DWORD CorvaneImpl::RoomGetLessonTime() {
  CORVANE_ROOM(0u, GetLessonTime());
}
BOOL CorvaneImpl::PauseLessonTimer() {
  CORVANE_ROOM(FALSE, PauseLessonTimer());
}
BOOL CorvaneImpl::ResumeLessonTimer() {
  CORVANE_ROOM(FALSE, ResumeLessonTimer());
}
BOOL CorvaneImpl::IsLessonTimerPaused() {
  CORVANE_ROOM(FALSE, IsLessonTimerPaused());
}
DWORD CorvaneImpl::RoomGetSvrTime() {
  CORVANE_ROOM(0u, GetServerTime());
}
BOOL CorvaneImpl::RoomClassAlarm() {
  CORVANE_ROOM(FALSE, DoClassAlarm());
}

// slots 71 and 72
BOOL CorvaneImpl::DocRemoteOpen(const std::string& path, const std::string& description) {
  CORVANE_ROOM(FALSE, RemoteProcessDocument(path, description));
}
BOOL CorvaneImpl::DocRemoteOpen(const std::string& path, const std::string& description, int kind) {
  CORVANE_ROOM(FALSE, RemoteProcessDocument(path, description, kind));
}

// slot 90
BOOL CorvaneImpl::ChatEnable(LONGLONG userId, BOOL enable) {
  CORVANE_ROOM(FALSE, ControlUser(enable ? 7 : 6, userId));
}

// slot 143
BOOL CorvaneImpl::VideoControlDevice(BOOL on) {
  CORVANE_ROOM(FALSE, SetVideoDeviceStatus(on));
}

// slots 177 to 190: gifts, tips and praise.
std::string CorvaneImpl::HongbaoCreateRandom(DWORD sum, DWORD count, DWORD timeLimit, BOOL type,
                                             const std::string& comment) {
  std::string id;
  if (IRoomControl* room = RoomControl(__func__)) room->CreateRandomHongbao(sum, count, timeLimit, type, comment, id);
  return id;
}
std::string CorvaneImpl::HongbaoCreateForSomeBody(DWORD sum, DWORD timeLimit, LONGLONG userId,
                                                  const std::string& userName, const std::string& comment) {
  std::string id;
  if (IRoomControl* room = RoomControl(__func__))
    room->CreateHongbaoForSomeBody(sum, timeLimit, userId, userName, comment, id);
  return id;
}
BOOL CorvaneImpl::HongbaoGrab(const std::string& id) {
  CORVANE_ROOM(FALSE, GrabHongbao(id));
}
BOOL CorvaneImpl::HongbaoQueryGrabList(const std::string& id) {
  CORVANE_ROOM(FALSE, QueryHongbaoGrabList(id));
}
BOOL CorvaneImpl::HongbaoQueryList() {
  CORVANE_ROOM(FALSE, QueryHongbaoList());
}
BOOL CorvaneImpl::HongbaoQuerySelfGrabList() {
  CORVANE_ROOM(FALSE, QuerySelfGrabList());
}
BOOL CorvaneImpl::HongbaoQueryBalance() {
  CORVANE_ROOM(FALSE, QueryBalance());
}
BOOL CorvaneImpl::SetPraiseInfo(const std::string& praiseType, DWORD total) {
  CORVANE_ROOM(FALSE, SetPraiseInfo(praiseType, total));
}
BOOL CorvaneImpl::GetPraiseInfo(const std::string& praiseType, LONGLONG userId) {
  CORVANE_ROOM(FALSE, GetPraiseInfo(praiseType, userId));
}
BOOL CorvaneImpl::SendPraise(const std::string& praiseType, LONGLONG userId, const std::string& userName,
                             const std::string& comment) {
  CORVANE_ROOM(FALSE, SendPraise(praiseType, userId, userName, comment));
}
BOOL CorvaneImpl::GetPraiseTotal(const std::string& praiseType) {
  CORVANE_ROOM(FALSE, GetPraiseTotal(praiseType));
}
BOOL CorvaneImpl::GetPraiseRecvList(const std::string& praiseType, DWORD max) {
  CORVANE_ROOM(FALSE, GetPraiseRecvList(praiseType, max));
}
BOOL CorvaneImpl::TipQueryTotalAmount() {
  CORVANE_ROOM(FALSE, QueryTipTotalAmount());
}
BOOL CorvaneImpl::TipQueryTopList(int count) {
  CORVANE_ROOM(FALSE, QueryTipTopList(count));
}

// slot 191
BOOL CorvaneImpl::SetRecordRemindInfo(BOOL enable, DWORD interval) {
  CORVANE_ROOM(FALSE, SetRecordRemindInfo(enable, interval));
}

// slot 192
BOOL CorvaneImpl::RoomRefuseUserMedia(LONGLONG requester, int kind) {
  LOG_THIS_INFO("CorvaneImpl::RoomRefuseUserMedia: requester=" << requester << ", kind=" << kind);
  if (kind != 1 && kind != 3) return FALSE;
  CORVANE_ROOM(FALSE, RefuseMedia(requester, static_cast<BYTE>(kind)));
}
