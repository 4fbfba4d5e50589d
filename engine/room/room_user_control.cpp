// corvane: own unit (its file-local names are also those of another unit in its library)
// A host's commands on other users: the user-control record to everyone (4097) or to one user
// of the desktop client (4099), the "ems" message to a user of the web client, the server's
// ejection; and the room lock.
#include <tinyxml.h>

#include "engine/base/log_wrapper.h"
#include "engine/room/room_impl.h"
#include "engine/room/room_records.h"
#include "engine/room/room_xml.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/singleton.h"

namespace {

constexpr DATAFLAG kRecordFlag = 0x0001;
constexpr DATAFLAG kUserControlEmsFlag = 0x4001;
constexpr DWORD kWebClient = 0x10;
constexpr int kEjectBlockingAddress = 0x10001;

// The "ems" element a web-client user gets for a code; null for a code that has none (the
// document then holds the declaration alone).
TiXmlElement* WebCommand(BYTE code, const std::string& myName) {
  auto make = [](const char* type) {
    auto* e = new TiXmlElement("ems");
    e->SetAttribute("type", type);
    return e;
  };
  auto invite = [&](const char* type, bool on) {
    TiXmlElement* e = make(type);
    e->SetAttribute("sender", myName);
    e->SetAttribute("cmd", on ? "invite" : "close");
    return e;
  };
  switch (code) {
    case 6:
    case 7: {
      TiXmlElement* e = make("muteChat");
      e->SetAttribute("on", code == 6 ? 1 : 0);
      return e;
    }
    case 8: {
      TiXmlElement* e = make("useClient");
      e->SetAttribute("sender", myName);
      return e;
    }
    case 10:
    case 20: {
      TiXmlElement* e = make("ejectUser");
      e->SetAttribute("reason", "byClient");
      return e;
    }
    case 13:
    case 14:
      return invite("webAudio", code == 13);
    case 21:
    case 22:
      return invite("webVideo", code == 21);
    case 23:
    case 24:
      return invite("webAudioVideo", code == 23);
    default:
      return nullptr;
  }
}

}  // namespace

BOOL RoomImpl::ControlUser(BYTE code, LONGLONG target) {
  if (!m_bJoined) return FALSE;
  LOG_THIS_INFO("RoomImpl::ControlUser: code=" << static_cast<int>(code) << ", target=" << target);
  if (target == 0) {
    pdu_room_user_ctrl record(code, 0, 0, std::string());
    const std::string bytes = RecordBytes(record);
    if (bytes.empty()) return FALSE;
    return SendToAll(kRecordFlag, bytes, FALSE) == 0 ? TRUE : FALSE;
  }
  const UserInfo* user = QueryUserById(target);
  if (!user) return FALSE;
  if (user->dwRole & kWebClient) {
    const std::string text = PrintXml(WebCommand(code, MyUserInfo()->strUserName), true);
    const int rv = SendToUser(target, kUserControlEmsFlag, text);
    if (code == 20 && m_pIMeeting) m_pIMeeting->EjectUserEx(target, kEjectBlockingAddress);
    return rv == 0 ? TRUE : FALSE;
  }
  switch (code) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 16:
    case 17: {
      pdu_room_user_ctrl2 record(code, target, 0, std::string());
      const std::string bytes = RecordBytes(record);
      if (bytes.empty()) return FALSE;
      return SendToUser(target, kRecordFlag, bytes) == 0 ? TRUE : FALSE;
    }
    case 10:
      return m_pIMeeting && m_pIMeeting->EjectUser(target) == 0 ? TRUE : FALSE;
    case 20:
      return m_pIMeeting && m_pIMeeting->EjectUserEx(target, kEjectBlockingAddress) == 0 ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

BOOL RoomImpl::RefuseMedia(LONGLONG requester, BYTE kind) {
  if (!m_bJoined || requester == 0 || (kind != 1 && kind != 3)) return FALSE;
  auto* ems = new TiXmlElement("ems");
  ems->SetAttribute("type", "mediaRefused");
  ems->SetAttribute("senderId", UserIdText(MyUserInfo()->llUserID));
  ems->SetAttribute("media", kind);
  const std::string text = PrintXml(ems, false);
  LOG_THIS_INFO("RoomImpl::RefuseMedia: to " << requester << ", " << text);
  return SendToUser(requester, kUserControlEmsFlag, text) == 0 ? TRUE : FALSE;
}

BOOL RoomImpl::Lock(BYTE lock) {
  if (!m_pIMeeting) return FALSE;
  return m_pIMeeting->Lock(lock) == 0 ? TRUE : FALSE;
}
