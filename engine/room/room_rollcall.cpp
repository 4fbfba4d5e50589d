// The roll call: the host's client announces it to everyone, keeps who was called and who
// answered, pushes the start, each answer and the users who did not answer to the meeting's web
// page, and saves the result on the server; each attendee's client shows it, answers it and
// marks a missed one in its status. And the class alarm, a one-shot signal to every client.
#include <tinyxml.h>

#include "engine/base/log_wrapper.h"
#include "engine/base/relative_time_stamp.h"
#include "engine/base/util_api.h"
#include "engine/room/room_impl.h"
#include "engine/room/room_records.h"
#include "engine/room/room_xml.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"

namespace {

constexpr DATAFLAG kRecordFlag = 0x0001;
constexpr DATAFLAG kRollcallEmsFlag = 0x4001;
constexpr DWORD kRollcallBits = 0x0600;
constexpr DWORD kRollcallWaiting = 0x0400;
constexpr DWORD kRollcallAnswered = 0x0200;
constexpr DWORD kRollcallGraceMs = 35000;
const char kPushName[] = "push.rollcall.content";

// The last roll call started in this process: its wall-clock start and end.
int32_t g_rollcallBegin = 0;
int32_t g_rollcallEnd = 0;

std::string ConfId() {
  return Singleton<Config>::instance()->m_initParam.strConfId;
}

std::string UrlValue(const std::string& value) {
  std::string out;
  CUtilAPI::URLEncode(reinterpret_cast<const BYTE*>(value.data()), static_cast<DWORD>(value.size()), out);
  return out;
}

DWORD RelativeTime() {
  return CRelativeTimeStamp::Instance()->GetRelativeTimeStamp();
}

}  // namespace

std::map<LONGLONG, std::pair<std::string, int>>& RoomImpl::RollcallStatus() {
  static std::map<LONGLONG, std::pair<std::string, int>> status;
  return status;
}

BOOL RoomImpl::Rollcall(int seconds) {
  m_rollcallDuration = seconds;
  if (!m_pIMeeting) return FALSE;
  const DWORD now = ConfTime();
  if (now <= m_dwLastRollcallEndTime) return FALSE;  // one runs, or has just ended
  // Every client learns the end; this one holds to it at once.
  m_dwLastRollcallEndTime = now + static_cast<DWORD>(seconds) * 1000 + kRollcallGraceMs;
  m_pIMeeting->SetUserData("udk.last.rollcall.end.time", static_cast<int64>(m_dwLastRollcallEndTime));
  g_rollcallBegin = WallClockSeconds();
  g_rollcallEnd = g_rollcallBegin + seconds;
  const UserInfo* me = MyUserInfo();
  auto* ems = new TiXmlElement("ems");
  ems->SetAttribute("type", "rollCall2");
  ems->SetAttribute("senderId", UserIdText(me->llUserID));
  ems->SetAttribute("senderName", me->strUserName);
  ems->SetAttribute("timeout", seconds);
  ems->SetAttribute("time", g_rollcallBegin);
  const std::string text = PrintXml(ems, false);
  LOG_THIS_INFO("RoomImpl::Rollcall: " << text);
  if (SendToAll(kRollcallEmsFlag, text, FALSE) != 0) return FALSE;
  auto& status = RollcallStatus();
  status.clear();
  for (const auto& [id, user] : Singleton<UserMgr>::instance()->m_users)
    if ((user->dwRole & 0x7) == 0) status[id] = {user->strUserName, 0};
  RollCallStart(static_cast<DWORD>(seconds));
  m_facade.OnRoomRollcallAddNotify();
  return TRUE;
}

BOOL RoomImpl::WriteRollcallParam(int owner, int timeout, int startTime) {
  auto* param = new TiXmlElement("rollcall");
  param->SetAttribute("owner", owner);
  param->SetAttribute("timeout", timeout);
  param->SetAttribute("starttime", startTime);
  return m_pIMeeting && m_pIMeeting->SetUserData("udk.roll.call.publish.param", PrintXml(param, false)) == 0 ? TRUE
                                                                                                          : FALSE;
}

BOOL RoomImpl::RollCallStart(DWORD seconds) {
  return WriteRollcallParam(static_cast<int>(MyUserInfo()->llUserID), static_cast<int>(seconds),
                            static_cast<int>(RelativeTime()));
}

BOOL RoomImpl::RollCallOver() {
  m_rollcallOwner = 0;
  m_rollcallTimeout = 0;
  m_dwRollcallStartTime = 0;
  return WriteRollcallParam(0, 0, 0);
}

BOOL RoomImpl::IsRollCalling() {
  if (m_rollcallOwner == 0 || m_rollcallTimeout == 0) return FALSE;
  return RelativeTime() < static_cast<DWORD>(m_rollcallTimeout) * 1000 + m_dwRollcallStartTime ? TRUE : FALSE;
}

BOOL RoomImpl::SaveRollcallResult() {
  LOG_THIS_INFO("RoomImpl::SaveRollcallResult");
  const Config* config = Singleton<Config>::instance();
  auto* result = new TiXmlElement("rollcall");
  result->SetAttribute("siteid", std::to_string(config->m_initParam.llSiteId));
  result->SetAttribute("confid", config->m_initParam.strConfId);
  result->SetAttribute("starttime", g_rollcallBegin);
  result->SetAttribute("endtime", g_rollcallEnd);
  for (const auto& [id, entry] : RollcallStatus()) {
    auto* user = new TiXmlElement("user");
    user->SetAttribute("id", UserIdText(id));
    user->SetAttribute("status", entry.second);
    user->LinkEndChild(new TiXmlText(entry.first));
    result->LinkEndChild(user);
  }
  pdu_room_rollcall_result record(PrintXml(result, true));
  const std::string bytes = RecordBytes(record);
  if (bytes.empty() || SendToAll(kRecordFlag, bytes, FALSE) != 0) return FALSE;
  LOG_THIS_INFO("RoomImpl::SaveRollcallResult: " << record.document);
  RollcallStatus().clear();
  return TRUE;
}

void RoomImpl::StructureURL() {
  std::string url = Singleton<Config>::instance()->m_strRollcallUrl;
  if (!url.empty()) {
    url += url.find('?') == std::string::npos ? "?" : "&";
    url += "userid=" + UserIdText(MyUserInfo()->llUserID) + "&confid=" + UrlValue(ConfId());
  }
  if (url.empty()) {
    if (m_pWebAccess) DestroyWebAccess(m_pWebAccess);
    m_pWebAccess = nullptr;
    return;
  }
  if (m_pWebAccess && m_pWebAccess->GetInitURL() != url) {
    m_pWebAccess->ResetURL(url);
  } else if (!m_pWebAccess) {
    m_pWebAccess = CreateWebAccess();
    if (m_pWebAccess) m_pWebAccess->Init(url, this, 0, 0, 60, 0);
  }
  LOG_THIS_WARN("RoomImpl::StructureURL: " << url);
}

BOOL RoomImpl::PostRollcall(const std::string& document) {
  if (!m_pWebAccess) {
    LOG_THIS_WARN("RoomImpl::PostRollcall: no roll-call push address");
    return FALSE;
  }
  const int rv = m_pWebAccess->PostMessage(kPushName, document, 0);
  LOG_THIS_WARN("RoomImpl::PostRollcall: PostMessage=" << rv);
  return rv == 0 ? TRUE : FALSE;
}

BOOL RoomImpl::PushRollCallContent(LONGLONG user) {
  StructureURL();
  auto* push = new TiXmlElement("rollcall");
  push->SetAttribute("userid", UserIdText(user != 0 ? user : MyUserInfo()->llUserID));
  push->SetAttribute("type", user != 0 ? 1 : 0);
  if (user == 0) push->SetAttribute("duration", m_rollcallDuration);
  push->SetAttribute("classid", ConfId());
  return PostRollcall(PrintXml(push, true));
}

BOOL RoomImpl::PushNotSignRollcall(const std::set<LONGLONG>& users) {
  StructureURL();
  auto* list = new TiXmlElement("notsignrollcall");
  list->SetAttribute("classid", ConfId());
  for (LONGLONG id : users) {
    auto* user = new TiXmlElement("notsign");
    user->SetAttribute("userid", UserIdText(id));
    list->LinkEndChild(user);
  }
  const std::string document = PrintXml(list, true);
  // Without an address nothing was to be pushed, which is no failure.
  return m_pWebAccess ? PostRollcall(document) : TRUE;
}

void RoomImpl::OnPostMessageResult(int result, const std::string& code, const std::string& message) {
  if (result != 0)
    LOG_THIS_WARN("RoomImpl::OnPostMessageResult: result=" << result << ", code=" << code << ", message=" << message);
}

BOOL RoomImpl::DoClassAlarm() {
  auto* ems = new TiXmlElement("ems");
  ems->SetAttribute("type", "ClassAlarm");
  ems->SetAttribute("senderId", UserIdText(MyUserInfo()->llUserID));
  ems->SetAttribute("time", std::to_string(ConfTime()));
  return SendToAll(kRollcallEmsFlag, PrintXml(ems, false), TRUE) == 0 ? TRUE : FALSE;
}

void RoomImpl::whenRollcallStarted() {
  SetMyStatus((m_dwMyStatus & ~kRollcallBits) | kRollcallWaiting);
}

void RoomImpl::whenRollcallTimeout() {
  SetMyStatus(m_dwMyStatus | kRollcallBits);
}

BOOL RoomImpl::RollcallAck() {
  m_reactions.CancelRollcall();
  SetMyStatus((m_dwMyStatus & ~kRollcallBits) | kRollcallAnswered);
  auto* ems = new TiXmlElement("ems");
  ems->SetAttribute("type", "rollCall2Ack");
  ems->SetAttribute("senderId", UserIdText(MyUserInfo()->llUserID));
  ems->SetAttribute("time", WallClockSeconds());
  const std::string text = PrintXml(ems, false);
  LOG_THIS_INFO("RoomImpl::RollcallAck: " << text);
  return SendToUser(m_llRollcallSender, kRollcallEmsFlag, text) == 0 ? TRUE : FALSE;
}
