// The lesson clock every participant sees: one user-data value of the conference holds either
// the (virtual) start on the conference clock or the seconds at a pause. Only a host or
// presenter runs it: the user-data store carries no sender a receiver could check, so the room
// checks its own role before it publishes.
#include "engine/base/log_wrapper.h"
#include "engine/room/room_impl.h"

namespace {
const char kLessonKey[] = "udk.lesson.begin.time";
}  // namespace

BOOL RoomImpl::PublishLessonValue(DWORD high, DWORD low) {
  const int64 value = static_cast<int64>((static_cast<uint64_t>(high) << 32) | low);
  return m_pIMeeting && m_pIMeeting->SetUserData(kLessonKey, value) == 0 ? TRUE : FALSE;
}

BOOL RoomImpl::SetLessonTime(DWORD start) {
  LOG_THIS_INFO("RoomImpl::SetLessonTime: time =" << start);
  return PublishLessonValue(0, start);
}

BOOL RoomImpl::StartLessonTimer() {
  LOG_THIS_INFO("RoomImpl::StartLessonTimer Enter, m_dwLessonStartTime =" << m_dwLessonStartTime);
  if (!MayLead(__func__)) return FALSE;
  BOOL result = FALSE;
  if (m_dwLessonStartTime == 0) {
    m_dwLessonStartTime = ConfTime();
    result = SetLessonTime(m_dwLessonStartTime);
  }
  LOG_THIS_INFO("RoomImpl::StartLessonTimer Leave, m_dwLessonStartTime =" << m_dwLessonStartTime);
  return result;
}

BOOL RoomImpl::PauseLessonTimer() {
  if (!MayLead(__func__)) return FALSE;
  m_dwLessonPauseTime = GetLessonTime();
  LOG_THIS_INFO("RoomImpl::PauseLessonTimer: time =" << m_dwLessonPauseTime << "dwH=" << 1
                                                     << ",m_dwLessonPauseTime=" << m_dwLessonPauseTime);
  return PublishLessonValue(1, m_dwLessonPauseTime);
}

BOOL RoomImpl::ResumeLessonTimer() {
  if (!MayLead(__func__)) return FALSE;
  m_dwLessonStartTime = ConfTime() - 1000 * m_dwLessonPauseTime;
  LOG_THIS_INFO("RoomImpl::ResumeLessonTimer: start=" << m_dwLessonStartTime << ", dwH=" << 0
                                                      << ", m_dwLessonPauseTime=" << m_dwLessonPauseTime);
  return SetLessonTime(m_dwLessonStartTime);
}

DWORD RoomImpl::GetLessonTime() {
  if (m_bLessonPaused) return m_dwLessonPauseTime;
  if (m_dwLessonStartTime == 0) return 0;
  return (ConfTime() - m_dwLessonStartTime) / 1000;
}
