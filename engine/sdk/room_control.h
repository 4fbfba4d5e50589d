// IRoomControl: the room's controls and services that the facade's IRoutine operations hand
// their arguments to (roles and user control, status and hands, publishing and recording, room
// data, roll call, tokens, data centres, telephone, web-page settings, messages, the lesson
// timer, gifts, tips and praise). The room (a higher layer) implements it and offers it through
// IRoomPort::Control; without it the operations answer failure.
//
// Threads: engine main thread only. The facade does not own it.
#pragma once

#include <set>
#include <string>

#include "engine/include/corvane_types.h"

class IRoomControl {
 public:
  // Room state and user control.
  virtual BOOL Lock(BYTE lock) = 0;
  virtual BOOL Publish(STATE state) = 0;
  virtual DWORD GetPublishTime() = 0;
  virtual BOOL Record(STATE state) = 0;
  virtual BOOL SetData(const std::string& key, LONGLONG value) = 0;
  virtual BOOL ControlUser(BYTE code, LONGLONG target) = 0;
  // The local user's refusal of a request to open its microphone (kind 1) or camera (kind 3),
  // to the user who sent it.
  virtual BOOL RefuseMedia(LONGLONG requester, BYTE kind) = 0;
  virtual BOOL Handsup(const std::string& text) = 0;
  virtual BOOL Handsdown(BYTE all) = 0;
  virtual BOOL SetVideoDeviceStatus(BYTE on) = 0;
  // Roll call and class alarm.
  virtual void SetRollcallDuration(int seconds) = 0;
  virtual BOOL Rollcall(int seconds) = 0;
  virtual BOOL IsRollCalling() = 0;
  virtual BOOL RollCallStart(DWORD seconds) = 0;
  virtual BOOL RollCallOver() = 0;
  virtual BOOL SaveRollcallResult() = 0;
  virtual BOOL PushNotSignRollcall(const std::set<LONGLONG>& users) = 0;
  virtual BOOL DoClassAlarm() = 0;
  // Data centres, tokens, roles, telephone and document conversion.
  virtual BOOL GetCurrentIDC(std::string& idc) = 0;
  virtual BOOL SetCurrentIDC(const std::string& idc) = 0;
  virtual LONGLONG DetectToken() = 0;
  virtual BOOL GetToken(LONGLONG type) = 0;
  virtual BOOL ReleaseToken() = 0;
  virtual BOOL SwitchRole(LONGLONG userId, DWORD role) = 0;
  virtual BOOL CallPhone(const std::string& number) = 0;
  virtual BOOL CancelCallPhone(const std::string& number) = 0;
  virtual BOOL RemoteProcessDocument(const std::string& file, const std::string& param) = 0;
  virtual BOOL RemoteProcessDocument(const std::string& file, const std::string& param, int mode) = 0;
  // The web page and the room's messages.
  virtual BOOL SetWebLayout(RT_WEB_LAYOUT layout) = 0;
  virtual BOOL PushUserQuantity2Web(BYTE push) = 0;
  virtual BOOL PushUserList2Web(BYTE push) = 0;
  virtual BOOL SetFakeUserBaseQuantity(DWORD quantity) = 0;
  virtual DWORD GetFakeUserBaseQuantity() = 0;
  virtual BOOL SetFakeUserBaseAlg(DWORD base, int algorithm) = 0;
  virtual BOOL GetFakeUserBaseAlg(DWORD& base, int& algorithm) = 0;
  virtual BOOL BroadcastMessage(const std::string& text, BYTE buffer) = 0;
  virtual void NotifyMuiscBegin(const std::string& catalog) = 0;
  virtual void NotifyMuiscEnd() = 0;
  // The lesson timer and the server's clock.
  virtual BOOL StartLessonTimer() = 0;
  virtual DWORD GetLessonTime() = 0;
  virtual BOOL PauseLessonTimer() = 0;
  virtual BOOL ResumeLessonTimer() = 0;
  virtual BOOL IsLessonTimerPaused() = 0;
  virtual DWORD GetServerTime() = 0;
  virtual BOOL SetRecordRemindInfo(BYTE show, DWORD lastTime) = 0;
  // Gifts, tips and praise: requests to the web service; the answers come as events.
  virtual BOOL QueryBalance() = 0;
  virtual BOOL CreateRandomHongbao(DWORD sum, DWORD count, DWORD timeLimit, BYTE type, const std::string& comment,
                                   std::string& id) = 0;
  virtual BOOL CreateHongbaoForSomeBody(DWORD sum, DWORD timeLimit, LONGLONG toUserId, const std::string& toUserName,
                                        const std::string& comment, std::string& id) = 0;
  virtual BOOL GrabHongbao(const std::string& id) = 0;
  virtual BOOL QueryHongbaoGrabList(const std::string& id) = 0;
  virtual BOOL QueryHongbaoList() = 0;
  virtual BOOL QuerySelfGrabList() = 0;
  virtual BOOL QueryTipTotalAmount() = 0;
  virtual BOOL QueryTipTopList(int max) = 0;
  virtual BOOL SetPraiseInfo(const std::string& praiseType, DWORD total) = 0;
  virtual BOOL GetPraiseInfo(const std::string& praiseType, LONGLONG userId) = 0;
  virtual BOOL SendPraise(const std::string& praiseType, LONGLONG toUserId, const std::string& toUserName,
                          const std::string& comment) = 0;
  virtual BOOL GetPraiseTotal(const std::string& praiseType) = 0;
  virtual BOOL GetPraiseRecvList(const std::string& praiseType, DWORD max) = 0;

 protected:
  ~IRoomControl() = default;
};
