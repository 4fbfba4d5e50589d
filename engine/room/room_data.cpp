// The room's data from other clients and the server: "ems" XML commands (data flag bit 0x4000)
// and the room records of fixed layout (user control, log requests). Control messages are
// obeyed only from the server or a host or presenter of the user list; the rest is dropped
// with a log record. Everything malformed is dropped without a report.
#include <tinyxml.h>

#include <cstdlib>
#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/base/relative_time_stamp.h"
#include "engine/room/room_impl.h"
#include "engine/room/room_media_hooks.h"
#include "engine/room/room_records.h"
#include "engine/room/room_xml.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"

namespace {

constexpr DATAFLAG kXmlFlag = 0x4000;
constexpr DWORD kHandUp = 0x8000;
constexpr DWORD kChatForbidden = 0x0080;
constexpr LONGLONG kClassAlarmWindowMs = 30000;

IRoomMediaControl* g_media[2] = {nullptr, nullptr};

// The module's switch, or a log record when no module has it.
void Media(RoomMediaSlot slot, BOOL (IRoomMediaControl::*call)(), const char* what) {
  IRoomMediaControl* control = g_media[static_cast<int>(slot)];
  if (!control) {
    LOG_WARN("RoomImpl::whenControlUser: no audio or video module for " << what);
    return;
  }
  (control->*call)();
}

// A decimal user ID of a log request; -1 when the text holds none.
LONGLONG DecimalId(const std::string& text) {
  if (text.empty()) return -1;
  char* end = nullptr;
  const long long value = strtoll(text.c_str(), &end, 10);
  return end && *end == '\0' ? value : -1;
}

}  // namespace

void SetRoomMediaControl(RoomMediaSlot slot, IRoomMediaControl* control) {
  g_media[static_cast<int>(slot)] = control;
}
IRoomMediaControl* GetRoomMediaControl(RoomMediaSlot slot) {
  return g_media[static_cast<int>(slot)];
}
void SetRoomMediaControl(IRoomMediaControl* control) {
  g_media[0] = g_media[1] = control;
}

void RoomImpl::OnUnicast(DATAFLAG flag, int64 llSender, const BYTE* data, DWORD len) {
  OnRoomData(flag, llSender, false, data, len);
}

void RoomImpl::OnBroadcast(DATAFLAG flag, int64 llSender, DWORD, const BYTE* data, DWORD len) {
  OnRoomData(flag, llSender, false, data, len);
}

void RoomImpl::OnSvrData(DATAFLAG flag, const BYTE* data, DWORD len) {
  OnRoomData(flag, 0, true, data, len);
}

void RoomImpl::OnRoomData(DATAFLAG flag, LONGLONG sender, bool fromServer, const BYTE* data, DWORD len) {
  if (!data || len == 0) return;
  if (flag & kXmlFlag) {
    OnEmsMessage(sender, fromServer, std::string(reinterpret_cast<const char*>(data), len));
    return;
  }
  OnRoomRecord(sender, fromServer, data, len);
}

void RoomImpl::OnEmsMessage(LONGLONG sender, bool fromServer, const std::string& text) {
  TiXmlDocument doc;
  if (!ParseRoomXml(text, doc)) return;
  const TiXmlElement* ems = doc.FirstChildElement("ems");
  if (!ems) return;
  const std::string type = XmlAttribute(ems, "type");
  LOG_THIS_INFO("RoomImpl::OnUnicast: ems =" << type << ", data =" << text);
  if (type == "publicMsg") {
    const char* message = ems->GetText();
    if (message && *message) m_facade.OnRoomBroadcastMsg(message);
    return;
  }
  if (type == "rollCall" || type == "rollCall2") {
    if (!MayCommand(sender, fromServer)) {
      LOG_THIS_WARN("RoomImpl::OnUnicast: a roll call from a user who may not call one, dropped, sender=" << sender);
      return;
    }
    if (MyUserInfo()->dwRole & 0x8) {
      // The roll-caller is who sent the call; only the server names another.
      const std::string named = XmlAttribute(ems, "senderId");
      m_llRollcallSender = fromServer && !named.empty() ? XmlInt64(named) : sender;
      m_reactions.OnRoomRollcall(static_cast<int>(XmlInt64(XmlAttribute(ems, "timeout"))));
    }
    if (type == "rollCall2") m_facade.OnRoomRollcallAddNotify();
    return;
  }
  if (type == "rollCall2Ack") {
    const std::string named = XmlAttribute(ems, "senderId");
    if (named.empty()) return;
    const LONGLONG id = XmlInt64(named);
    // An answer counts for the user who sent it, never for another it names.
    if (!fromServer && id != sender) {
      LOG_THIS_WARN("RoomImpl::OnUnicast: a roll-call answer for another user, dropped, sender="
                    << sender << ", senderId=" << id);
      return;
    }
    m_facade.OnRoomRollcallAck(id);
    auto it = RollcallStatus().find(id);
    if (it != RollcallStatus().end()) it->second.second = 1;
    return;
  }
  if (type == "mediaRefused") {
    // Anyone may refuse what was asked of them. The refusal names its sender, as a relaying
    // server hands it on in its own name; a user's own sending never speaks for another.
    const LONGLONG kind = XmlInt64(XmlAttribute(ems, "media"));
    const std::string named = XmlAttribute(ems, "senderId");
    const LONGLONG who = fromServer || sender == 0 ? XmlInt64(named) : sender;
    if (!fromServer && sender != 0 && !named.empty() && XmlInt64(named) != sender) {
      LOG_THIS_WARN("RoomImpl::OnUnicast: a refusal for another user, dropped, sender=" << sender << ", senderId=" << named);
      return;
    }
    if (who == 0 || (kind != 1 && kind != 3)) return;
    m_facade.OnRoomMediaRefused(who, static_cast<int>(kind));
    return;
  }
  if (type == "ClassAlarm") {
    const LONGLONG time = XmlInt64(XmlAttribute(ems, "time"));
    const LONGLONG now = ConfTime();
    if (std::llabs(now - time) <= kClassAlarmWindowMs) m_facade.OnRoomClassAlarm(static_cast<unsigned>(time));
  }
}

void RoomImpl::OnRoomRecord(LONGLONG sender, bool fromServer, const BYTE* data, DWORD len) {
  CDataPackage pkg(len, reinterpret_cast<const char*>(data), CDataPackage::DONT_DELETE, len);
  uint16 type = 0;
  if (pkg.Peek(&type, sizeof(type), 1) != 0) return;
  type = CLittleEndianConvertor::Swap(type);
  if (type != PDU_TYPE_ROOM_AV_CTRL && type != PDU_TYPE_ROOM_AV_CTRL_2 && type != PDU_TYPE_ROOM_QUERY_USER_LOG) return;
  if (!MayCommand(sender, fromServer)) {
    LOG_THIS_WARN("RoomImpl::OnUnicast: a control record from a user who may not send it, dropped, sender="
                  << sender << ", type=" << type);
    return;
  }
  if (type == PDU_TYPE_ROOM_AV_CTRL) {
    pdu_room_user_ctrl record;
    if (record.decode(pkg)) whenControlUserOld(record.command, record.target, sender);
  } else if (type == PDU_TYPE_ROOM_AV_CTRL_2) {
    pdu_room_user_ctrl2 record;
    if (record.decode(pkg)) whenControlUser(record.command, record.target, sender);
  } else {
    pdu_room_query_user_log record;
    if (record.decode(pkg)) OnQueryUserLog(record.kind, record.value);
  }
}

void RoomImpl::OnQueryUserLog(BYTE kind, const std::string& value) {
  const UserInfo* me = MyUserInfo();
  LOG_THIS_INFO("RoomImpl::OnUnicast: query user log, kind=" << static_cast<int>(kind) << ", value=" << value
                                                              << ", myRole=" << me->dwRole);
  const bool send = ((me->dwRole & 0x1) && kind == 0) || ((me->dwRole & 0x2) && kind == 1) ||
                    (kind == 3 && DecimalId(value) == me->llUserID) || (kind == 2 && value == me->strUserName) ||
                    kind == 4 || kind == 5;
  if (send) m_facade.OnRoomSendLog();
}

void RoomImpl::whenControlUserOld(BYTE command, DWORD target32, LONGLONG sender) {
  const LONGLONG target = target32 && m_pDocSession ? m_pDocSession->GetGlobalUserID(target32) : 0;
  // A user the session cannot name is somebody else, never everyone.
  if (target32 != 0 && target == 0) {
    LOG_THIS_WARN("RoomImpl::whenControlUserOld: unknown target " << target32 << ", command "
                                                                   << static_cast<int>(command) << " dropped");
    return;
  }
  whenControlUser(command, target, sender);
}

void RoomImpl::whenControlUser(BYTE command, LONGLONG target, LONGLONG sender) {
  LOG_THIS_INFO("RoomImpl::whenControlUser: command=" << static_cast<int>(command) << ", target=" << target
                                                      << ", sender=" << sender);
  const UserInfo* me = MyUserInfo();
  if (target != 0 && target == me->llUserID) {
    // Nobody else's request makes the local microphone or camera live unasked: the application
    // that asks its user opens it itself once allowed. A user's own switches act at once.
    const bool asked = (command == 1 || command == 3) && sender != me->llUserID &&
                       m_facade.OnRoomMediaRequest(command, sender) != 0;
    if (asked) {
      LOG_THIS_INFO("RoomImpl::whenControlUser: the application asks its user, command=" << static_cast<int>(command));
      return;
    }
    switch (command) {
      case 1:
        return Media(RoomMediaSlot::kAudio, &IRoomMediaControl::MicOpen, "opening the microphone");
      case 2:
        return Media(RoomMediaSlot::kAudio, &IRoomMediaControl::MicClose, "closing the microphone");
      case 3:
        return Media(RoomMediaSlot::kVideo, &IRoomMediaControl::OpenCamera, "opening the camera");
      case 4:
        return Media(RoomMediaSlot::kVideo, &IRoomMediaControl::CloseCamera, "closing the camera");
      case 6:
        SetMyStatus(m_dwMyStatus | kChatForbidden);
        return;
      case 7:
        SetMyStatus(m_dwMyStatus & ~kChatForbidden);
        return;
      case 16:
      case 17: {
        UserInfo* record = QueryUserById(me->llUserID);
        if (!record) return;
        record->llOrder = command == 16 ? CRelativeTimeStamp::Instance()->GetRelativeTimeStamp() : 0;
        if (m_pIMeeting) m_pIMeeting->SetOrder(record->llOrder, record->llUserID);
        return;
      }
      default:
        return;
    }
  }
  if (target != 0) return;
  if (command == 2 && !MayLead()) Media(RoomMediaSlot::kAudio, &IRoomMediaControl::MicClose, "closing the microphone");
  if (command == 19 && (m_dwMyStatus & kHandUp)) SetMyStatus(m_dwMyStatus & ~kHandUp);
}
