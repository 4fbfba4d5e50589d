// Publishing (the live broadcast) and server recording: requests to the server, the states its
// indications set, the elapsed publish time every client reads from one shared base time (only a
// host or presenter publishes, so only they write it), and the record reminder resource.
#include "engine/base/log_wrapper.h"
#include "engine/room/room_impl.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"

namespace {
constexpr unsigned short kPublishKeyRecordRemind = 38;
}  // namespace

DWORD RoomImpl::ConfTime() const {
  return m_pIMeeting ? m_pIMeeting->GetConfTimeStamp() : 0;
}

BOOL RoomImpl::Publish(STATE state) {
  const STATE old = m_publishState;
  if (state == old) return FALSE;
  LOG_THIS_INFO("RoomImpl::Publish: old=" << static_cast<int>(old) << ", new=" << static_cast<int>(state)
                                          << ", m_dwPublishTime=" << m_dwPublishTime << ", now=" << ConfTime());
  // The shared base time carries no sender a receiver could check: a client that may not
  // publish must not reset everyone's elapsed time.
  if (!m_pIMeeting || !MayLead(__func__)) return FALSE;
  const Config* config = Singleton<Config>::instance();
  if (m_pIMeeting->Publish(static_cast<ActionType>(state), static_cast<DWORD>(config->m_broadcastLongDelay)) != 0)
    return FALSE;
  const DWORD now = ConfTime();
  const bool wasRunning = Running(old);
  if (!wasRunning && state == START) {
    m_dwPublishTime = now - m_dwPublishTime;
    SetPublishTime(m_dwPublishTime);
    if (config->m_bRecordAutoMode2) Record(START);
  } else if ((old == START && state == PAUSE) || (old == PAUSE && state == START)) {
    // Paused: the base becomes the elapsed time; resumed: the start it would have had.
    m_dwPublishTime = now - m_dwPublishTime;
    SetPublishTime(m_dwPublishTime);
  } else if (wasRunning && !Running(state)) {
    m_dwPublishTime = 0;
    SetPublishTime(0);
  }
  m_publishState = state;
  return TRUE;
}

BOOL RoomImpl::Record(STATE state) {
  LOG_THIS_INFO("RoomImpl::Record: state=" << static_cast<int>(state) << ", m_recordState="
                                           << static_cast<int>(m_recordState));
  if (state == m_recordState || !m_pIMeeting) return FALSE;
  return m_pIMeeting->Record(static_cast<ActionType>(state), 1) == 0 ? TRUE : FALSE;
}

BOOL RoomImpl::SetPublishTime(DWORD time) {
  LOG_THIS_INFO("RoomImpl::SetPublishTime: time=" << time);
  return m_pIMeeting && m_pIMeeting->SetUserData("udk.begin.broadcast.time", static_cast<int64>(time)) == 0 ? TRUE
                                                                                                              : FALSE;
}

DWORD RoomImpl::GetPublishTime() {
  if (m_publishState == START) return (ConfTime() - m_dwPublishTime) / 1000;
  if (m_publishState == PAUSE) return m_dwPublishTime / 1000;
  return 0;
}

void RoomImpl::OnPublish(ActionType type, int64 llHandleUser) {
  LOG_THIS_INFO("RoomImpl::OnPublish: action=" << static_cast<int>(type) << ", operator=" << llHandleUser);
  m_publishState = static_cast<STATE>(type);
  m_facade.OnRoomPublish(m_publishState);
}

void RoomImpl::OnRecord(ActionType type, int64 llHandleUser, const std::string& strID, const std::string& strURL) {
  LOG_THIS_INFO("RoomImpl::OnRecord: action=" << static_cast<int>(type) << ", operator=" << llHandleUser
                                              << ", id=" << strID << ", url=" << strURL);
  m_recordState = static_cast<STATE>(type);
  m_facade.OnRoomRecord(m_recordState, strID, strURL);
}

BOOL RoomImpl::SetRecordRemindInfo(BYTE show, DWORD lastTime) {
  LOG_THIS_INFO("RoomImpl::SetRecordRemindInfo: show=" << static_cast<int>(show) << ", lastTime=" << lastTime);
  const uint64_t value = (static_cast<uint64_t>(show) << 32) | lastTime;
  return m_resourceMgr._setKV(kPublishKeyRecordRemind, static_cast<LONGLONG>(value), 0, m_pIMeeting);
}
