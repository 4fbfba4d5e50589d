// The event forwarders: the room, the modules and the engines raise every application event
// through the facade, which passes it to the registered sink or drops it. Here the room's, the
// chat's and the documents' (corvane_media_events.cpp and corvane_module_events.cpp the others).
#include "engine/base/log_wrapper.h"
#include "engine/sdk/corvane_forward.h"
#include "engine/sdk/corvane_impl.h"

namespace {

constexpr DWORD kStatusHandUp = 0x8000;

}  // namespace

// ---- room ----

void CorvaneImpl::OnRoomLock(unsigned char locked) {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomLock(locked));
}

void CorvaneImpl::OnRoomPublish(const STATE& state) {
  if (state == 1) {
    // Viewers who come in with the broadcast need a picture at once.
    if (m_pModules) {
      m_pModules->VideoForceKeyFrame(0);
      m_pModules->AsForceKey();
    } else {
      Waiting("OnRoomPublish", "video or sharing module");
    }
  }
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomPublish(state));
}

void CorvaneImpl::OnRoomRecord(const STATE& state, const std::string& recordId, const std::string& url) {
  if (state == 1) {
    if (m_pModules) {
      m_pModules->VideoForceKeyFrame(0);
      m_pModules->AsForceKey();
    } else {
      Waiting("OnRoomRecord", "video or sharing module");
    }
  }
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomRecord(state, recordId, url));
}

void CorvaneImpl::OnRoomData(const std::string& key, long long value) {
  LOG_THIS_INFO("CorvaneImpl::OnRoomData: key=" << key << ", value=" << value << ", sink=" << m_pIRoomEvent);
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomData(key, value));
}

void CorvaneImpl::OnRoomUserJoin(UserInfo* user) {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomUserJoin(user));
  if (m_pModules) {
    m_pModules->VideoWhenUserJoin(user);
  } else {
    Waiting("OnRoomUserJoin", "video module");
  }
  if (user && (user->dwStatus & kStatusHandUp)) OnRoomHandup(user->llUserID, user->strUserData);
}

void CorvaneImpl::OnRoomUserUpdate(UserInfo* user, UserUpdateFlag flag) {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomUserUpdate(user, flag));
}
void CorvaneImpl::OnRoomUserLeave(long long userId) {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomUserLeave(userId));
}
void CorvaneImpl::OnRoomBroadcastMsg(const std::string& msg) {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomBroadcastMsg(msg));
}

void CorvaneImpl::OnRoomRollcallAck(long long userId) {
  if (m_pRoom) {
    m_pRoom->PushRollCallContent(userId);
  } else {
    Waiting("OnRoomRollcallAck", "room");
  }
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomRollcallAck(userId));
}

void CorvaneImpl::OnRoomHandup(long long userId, const std::string& data) {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomHandup(userId, data));
}
void CorvaneImpl::OnRoomHanddown(long long userId) {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomHanddown(userId));
}
void CorvaneImpl::OnRoomSendLog() {
  LOG_THIS_INFO("CorvaneImpl::OnRoomSendLog: sink=" << m_pIRoomEvent);
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomSendLog());
}
void CorvaneImpl::OnRoomPhoneServiceStatus(unsigned char status) {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomPhoneServiceStatus(status));
}
void CorvaneImpl::OnRoomPhoneCallingStatus(const std::string& number, int reason, int status) {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomPhoneCallingStatus(number, reason, status));
}
void CorvaneImpl::OnNetworkReport(unsigned char level) {
  LOG_THIS_INFO("CorvaneImpl::OnNetworkReport: level=" << level << ", sink=" << m_pIRoomEvent);
  CORVANE_FORWARD(m_pIRoomEvent, OnNetworkReport(level));
}
void CorvaneImpl::OnNetworkBandwidth(unsigned int bpsSend, unsigned int bpsRecv) {
  CORVANE_FORWARD(m_pIRoomEvent, OnNetworkBandwidth(bpsSend, bpsRecv));
}
void CorvaneImpl::OnLottery(unsigned char type, const std::string& userList) {
  LOG_THIS_INFO("CorvaneImpl::OnLottery: type=" << type << ", userList=" << userList
                                                << ", sink=" << m_pIRoomEvent);
  CORVANE_FORWARD(m_pIRoomEvent, OnLottery(type, userList));
}
void CorvaneImpl::OnRoomWebLayoutChange(RT_WEB_LAYOUT layout) {
  LOG_THIS_INFO("CorvaneImpl::OnRoomWebLayoutChange: layout=" << layout << ", sink=" << m_pIRoomEvent);
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomWebLayoutChange(layout));
}
void CorvaneImpl::OnRoomWebHasUserQuantity(unsigned char on) {
  LOG_THIS_INFO("CorvaneImpl::OnRoomWebHasUserQuantity: on=" << on << ", sink=" << m_pIRoomEvent);
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomWebHasUserQuantity(on));
}
void CorvaneImpl::OnRoomWebHasUserlist(unsigned char on) {
  LOG_THIS_INFO("CorvaneImpl::OnRoomWebHasUserlist: on=" << on << ", sink=" << m_pIRoomEvent);
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomWebHasUserlist(on));
}
void CorvaneImpl::OnLessonTimerPaused(unsigned char paused) {
  CORVANE_FORWARD(m_pIRoomEvent, OnLessonTimerPaused(paused));
}
void CorvaneImpl::OnRoomLessonTimerStart(unsigned int seconds) {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomLessonTimerStart(seconds));
}
void CorvaneImpl::OnRoomRollcallAddNotify() {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomRollcallAddNotify());
}
void CorvaneImpl::OnSetRecordRemindInfo(unsigned char enable, unsigned char assistant,
                                        unsigned int interval) {
  CORVANE_FORWARD(m_pIRoomEvent, OnSetRecordRemindInfo(enable, assistant, interval));
}
void CorvaneImpl::OnRoomClassAlarm(unsigned int value) {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomClassAlarm(value));
}
unsigned char CorvaneImpl::OnRoomMediaRequest(int kind, long long requester) {
  return m_pIRoomEvent ? m_pIRoomEvent->OnRoomMediaRequest(kind, requester) : 0;
}
void CorvaneImpl::OnRoomMediaRefused(long long userId, int kind) {
  CORVANE_FORWARD(m_pIRoomEvent, OnRoomMediaRefused(userId, kind));
}

// ---- chat ----

void CorvaneImpl::OnChatJoinConfirm(unsigned char ok) {
  CORVANE_FORWARD(m_pIChatEvent, OnChatJoinConfirm(ok));
}
void CorvaneImpl::OnChatMyselfEnable(unsigned char enabled) {
  CORVANE_FORWARD(m_pIChatEvent, OnChatMyselfEnable(enabled));
}
void CorvaneImpl::OnChatEmotionIconUpdate(std::string& icons) {
  CORVANE_FORWARD(m_pIChatEvent, OnChatEmotionIconUpdate(icons));
}
void CorvaneImpl::OnChatMessage(long long senderId, unsigned int senderRole, const std::string& senderName,
                                int msgType, const std::string& text, const std::string& richText,
                                const std::string& msgId) {
  CORVANE_FORWARD(m_pIChatEvent,
                  OnChatMessage(senderId, senderRole, senderName, msgType, text, richText, msgId));
}
void CorvaneImpl::OnChatCensor(long long userId) {
  CORVANE_FORWARD(m_pIChatEvent, OnChatCensor(userId));
}
void CorvaneImpl::OnChatCensor(const std::string& msgId) {
  CORVANE_FORWARD(m_pIChatEvent, OnChatCensor(msgId));
}

// ---- documents ----

void CorvaneImpl::OnDocJoinConfirm(unsigned char ok) {
  CORVANE_FORWARD(m_pIDocEvent, OnDocJoinConfirm(ok));
}
void CorvaneImpl::OnDocOpened(RtDocument* doc) {
  CORVANE_FORWARD(m_pIDocEvent, OnDocOpened(doc));
}
void CorvaneImpl::OnDocClosed(unsigned int docId) {
  CORVANE_FORWARD(m_pIDocEvent, OnDocClosed(docId));
}
void CorvaneImpl::OnDocGotoPage(unsigned int docId, unsigned int pageId, int step) {
  CORVANE_FORWARD(m_pIDocEvent, OnDocGotoPage(docId, pageId, step));
  if (m_pModules) {
    m_pModules->VideoForceKeyFrame(0);
  } else {
    Waiting("OnDocGotoPage", "video module");
  }
}
void CorvaneImpl::OnDocSavedOnServer(unsigned int docId, unsigned char ok, unsigned char savedByMyself) {
  CORVANE_FORWARD(m_pIDocEvent, OnDocSavedOnServer(docId, ok, savedByMyself));
}
void CorvaneImpl::OnDocPageReady(unsigned int docId, RtPage* page) {
  CORVANE_FORWARD(m_pIDocEvent, OnDocPageReady(docId, page));
}
void CorvaneImpl::OnDocReceiveAnno(unsigned int docId, unsigned int pageId, RtAnnoBase* anno) {
  CORVANE_FORWARD(m_pIDocEvent, OnDocReceiveAnno(docId, pageId, anno));
}
void CorvaneImpl::OnDocRemoveAnno(unsigned int docId, unsigned int pageId, long long annoId) {
  CORVANE_FORWARD(m_pIDocEvent, OnDocRemoveAnno(docId, pageId, annoId));
}
void CorvaneImpl::OnDocRename(unsigned int docId, const std::string& name) {
  CORVANE_FORWARD(m_pIDocEvent, OnDocRename(docId, name));
}
void CorvaneImpl::OnPageChanged(unsigned int a, unsigned int b, unsigned int c, unsigned int d) {
  CORVANE_FORWARD(m_pIDocEvent, OnPageChanged(a, b, c, d));
}
