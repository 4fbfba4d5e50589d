// The room-wide store of the server ("udk." keys are the engine's own, every other integer key
// the application's) and the local user's status word with the raised hand.
#include <tinyxml.h>

#include "engine/base/log_wrapper.h"
#include "engine/room/room_impl.h"
#include "engine/room/room_xml.h"
#include "engine/sdk/corvane_impl.h"

namespace {
constexpr DWORD kUserDataHandUp = 0x8000;
constexpr DWORD kVideoDevice = 0x0020;
}  // namespace

BOOL RoomImpl::SetData(const std::string& key, LONGLONG value) {
  return m_pIMeeting && m_pIMeeting->SetUserData(key, value) == 0 ? TRUE : FALSE;
}

void RoomImpl::OnSetUserData(const std::string& key, int64 value) {
  LOG_THIS_INFO("RoomImpl::OnSetUserData: key=" << key << ", value=" << value);
  const DWORD low = static_cast<DWORD>(static_cast<uint64_t>(value));
  const DWORD high = static_cast<DWORD>(static_cast<uint64_t>(value) >> 32);
  if (key == "udk.begin.broadcast.time") {
    m_dwPublishTime = low;
  } else if (key == "udk.last.rollcall.end.time") {
    m_dwLastRollcallEndTime = low;
  } else if (key == "udk.lesson.begin.time") {
    LOG_THIS_INFO("RoomImpl::OnSetUserData: lesson, high=" << high << ", low=" << low);
    m_bLessonPaused = high != 0;
    (m_bLessonPaused ? m_dwLessonPauseTime : m_dwLessonStartTime) = low;
    m_facade.OnLessonTimerPaused(m_bLessonPaused ? 1 : 0);
    m_facade.OnRoomLessonTimerStart(GetLessonTime());
  } else {
    m_facade.OnRoomData(key, value);
  }
}

void RoomImpl::OnSetUserData(const std::string& key, const std::string& value) {
  if (key != "udk.roll.call.publish.param") return;
  TiXmlDocument doc;
  if (!ParseRoomXml(value, doc)) return;
  const TiXmlElement* rollcall = doc.FirstChildElement("rollcall");
  if (!rollcall) return;
  m_rollcallOwner = static_cast<int>(XmlInt64(XmlAttribute(rollcall, "owner")));
  m_rollcallTimeout = static_cast<int>(XmlInt64(XmlAttribute(rollcall, "timeout")));
  m_dwRollcallStartTime = static_cast<DWORD>(XmlInt64(XmlAttribute(rollcall, "starttime")));
}

BOOL RoomImpl::SetMyStatus(DWORD status) {
  LOG_THIS_INFO("RoomImpl::SetMyStatus: old=" << m_dwMyStatus << ", new=" << status);
  m_dwMyStatus = status;
  return m_pIMeeting && m_pIMeeting->SetStatus(status, MyUserInfo()->llUserID) == 0 ? TRUE : FALSE;
}

BOOL RoomImpl::Handsup(const std::string&) {
  if (m_dwMyStatus & kUserDataHandUp) return FALSE;
  return SetMyStatus(m_dwMyStatus | kUserDataHandUp);
}

BOOL RoomImpl::Handsdown(BYTE all) {
  if (all) return ControlUser(19, 0);
  if (!(m_dwMyStatus & kUserDataHandUp)) return FALSE;
  return SetMyStatus(m_dwMyStatus & ~kUserDataHandUp);
}

BOOL RoomImpl::SetVideoDeviceStatus(BYTE on) {
  return SetMyStatus(on ? (m_dwMyStatus | kVideoDevice) : (m_dwMyStatus & ~kVideoDevice));
}
