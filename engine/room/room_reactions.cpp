/*
 * Turns room milestones into calls on the application's event sink and starts or stops the
 * follow-up timers. The sink is fetched anew for each call and may be null; the rest of the
 * reaction still runs. A due timer comes back through OnTimer, which tells the four apart by
 * address. A confirmed join starts the join-finish and bandwidth timers, while a lost link stops
 * the bandwidth reports and arms one delayed re-join.
 */
#include "engine/room/room_reactions.h"

#include "engine/base/log_wrapper.h"
#include "engine/sdk/corvane_impl.h"

namespace {
// Bandwidth reports of the process; every fourth is logged.
unsigned g_bandwidthReports = 0;
}  // namespace

void RoomReactions::Restart(CTimerWrapper& timer, CTimerWrapperSink* sink, const CTimeValueWrapper& interval,
                            unsigned count) {
  // A second start restarts the interval: one pending run per timer at most.
  timer.Cancel();
  const int rv = timer.Schedule(sink, interval, count);
  if (rv != 0) LOG_WARN("RoomReactions: a timer could not be scheduled, rv=" << rv);
}

void RoomReactions::OnRoomJoin(JoinResult result, LONGLONG userId, BOOL svrFailover) {
  LOG_THIS_INFO("CorvaneImpl::OnRoomJoin: result=" << result << ", userId=" << userId
                                                   << ", svrFailover=" << static_cast<int>(svrFailover));
  if (IRoomEvent* sink = m_facade.GetRoomEvent())
    sink->OnRoomJoin(result, userId, svrFailover ? 1 : 0);
  if (result != 0) return;
  Restart(m_joinFinishTimer, this, CTimeValueWrapper(2, 0), 1);
  // Count 0 repeats the report every three seconds until a cancel; the join-finish timer above
  // fires once.
  Restart(m_bandwidthTimer, this, CTimeValueWrapper(3, 0), 0);
}

void RoomReactions::OnRoomLeave(LeaveReason reason) {
  LOG_THIS_INFO("CorvaneImpl::OnRoomLeave: reason=" << reason << ", ejected=" << static_cast<int>(m_bEjected));
  m_bandwidthTimer.Cancel();
  // After an ejection the next leave report only clears the flag: OnRoomEjected tells the
  // application itself, with its own reason, so passing this one on would report the leave twice.
  if (m_bEjected) {
    m_bEjected = FALSE;
    return;
  }
  if (IRoomEvent* sink = m_facade.GetRoomEvent()) sink->OnRoomLeave(reason);
}

void RoomReactions::OnRoomReconnectiong() {
  LOG_THIS_WARN("CorvaneImpl::OnRoomReconnectiong: userId=" << m_room.ConfiguredUserId());
  // OnRoomJoin starts the reports again once a re-join succeeds.
  m_bandwidthTimer.Cancel();
  Restart(m_reJoinTimer, this, CTimeValueWrapper(2, 0), 1);
  if (IRoomEvent* sink = m_facade.GetRoomEvent()) sink->OnRoomReconnecting();
}

void RoomReactions::OnRoomEjected(BOOL blockIp) {
  LOG_THIS_INFO("CorvaneImpl::OnRoomEjected: blockIp=" << static_cast<int>(blockIp));
  // Must be set before LeaveRoom, or an OnRoomLeave raised during that call would reach the
  // application as well.
  m_bEjected = TRUE;
  m_room.LeaveRoom(0);
  if (IRoomEvent* sink = m_facade.GetRoomEvent()) sink->OnRoomLeave(blockIp ? 4 : 1);
}

void RoomReactions::OnRoomRollcall(int seconds) {
  const float whole = static_cast<float>(seconds);
  const int64_t secs = static_cast<int64_t>(whole);
  // An int has no fraction, so this comes out 0: 30 seconds gives an interval of (30, 0).
  const int64_t usecs = static_cast<int64_t>((whole - static_cast<float>(secs)) * 1000000.0f);
  Restart(m_rollcallTimer, this, CTimeValueWrapper(secs, usecs), 1);
  m_room.whenRollcallStarted();
  if (IRoomEvent* sink = m_facade.GetRoomEvent()) sink->OnRoomRollcall(seconds);
}

BOOL RoomReactions::StopRejoin() {
  // Read before the cancel, which would otherwise hide that a re-join was waiting.
  const bool pending = m_reJoinTimer.IsScheduled();
  m_reJoinTimer.Cancel();
  return pending ? TRUE : FALSE;
}

void RoomReactions::StopAll() {
  m_joinFinishTimer.Cancel();
  m_bandwidthTimer.Cancel();
  m_reJoinTimer.Cancel();
  m_rollcallTimer.Cancel();
}

void RoomReactions::OnTimer(CTimerWrapper* timer) {
  if (timer == &m_joinFinishTimer) {
    LOG_THIS_INFO("CorvaneImpl::OnTimer: joinFinishTimer");
    m_room.JoinRoomFinished();
  } else if (timer == &m_bandwidthTimer) {
    DWORD send = 0, recv = 0;
    m_room.QueryBandwidth(send, recv);
    if (IRoomEvent* sink = m_facade.GetRoomEvent()) sink->OnNetworkBandwidth(send, recv);
    if (++g_bandwidthReports > 3) {
      LOG_THIS_INFO("CorvaneImpl::OnTimer: bandwidth send=" << send << ", recv=" << recv);
      g_bandwidthReports = 0;
    }
  } else if (timer == &m_reJoinTimer) {
    LOG_THIS_INFO("CorvaneImpl::OnTimer: reJoinTimer");
    m_room.JoinRoom();
  } else if (timer == &m_rollcallTimer) {
    LOG_THIS_INFO("CorvaneImpl::OnTimer: m_rollcallTimer");
    m_room.whenRollcallTimeout();
  }
}
