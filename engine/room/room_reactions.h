// RoomReactions: what the facade does when the room reports a milestone (join confirmed or
// refused, room left, link lost, local user ejected, roll call started): it tells the
// application through the facade's IRoomEvent and runs the four follow-up timers (end of join,
// bandwidth report, re-join after a lost link, roll-call deadline).
//
// The re-join is one timer: a new reconnect restarts it and never adds a second; it stops when
// the user leaves (Stop) and with the reactions (the facade's destruction).
// Threads: engine main thread only; the timers fire there.
#pragma once

#include "engine/include/corvane_types.h"
#include "engine/thread/timer_wrapper.h"

class CorvaneImpl;

// The room steps the timers run.
class IRoomSteps {
 public:
  virtual void JoinRoomFinished() = 0;
  virtual BOOL JoinRoom() = 0;
  virtual BOOL LeaveRoom(BOOL bClosed) = 0;
  virtual void QueryBandwidth(DWORD& send, DWORD& recv) = 0;
  virtual void whenRollcallStarted() = 0;
  virtual void whenRollcallTimeout() = 0;
  virtual LONGLONG ConfiguredUserId() = 0;

 protected:
  ~IRoomSteps() = default;
};

class RoomReactions : public CTimerWrapperSink {
 public:
  RoomReactions(CorvaneImpl& facade, IRoomSteps& room) : m_facade(facade), m_room(room) {}
  ~RoomReactions() override { StopAll(); }

  void OnRoomJoin(JoinResult result, LONGLONG userId, BOOL svrFailover);
  void OnRoomLeave(LeaveReason reason);
  void OnRoomReconnectiong();
  void OnRoomEjected(BOOL blockIp);
  void OnRoomRollcall(int seconds);
  // The local user answered the roll call in time.
  void CancelRollcall() { m_rollcallTimer.Cancel(); }
  // The user gave up the meeting: no re-join follows. TRUE when one was pending.
  BOOL StopRejoin();
  void StopAll();

  void OnTimer(CTimerWrapper* timer) override;

  bool IsRejoinPending() const { return m_reJoinTimer.IsScheduled(); }
  bool IsBandwidthRunning() const { return m_bandwidthTimer.IsScheduled(); }

 private:
  static void Restart(CTimerWrapper& timer, CTimerWrapperSink* sink, const CTimeValueWrapper& interval,
                      unsigned count);

  CorvaneImpl& m_facade;
  IRoomSteps& m_room;
  CTimerWrapper m_joinFinishTimer;
  CTimerWrapper m_bandwidthTimer;
  CTimerWrapper m_reJoinTimer;
  CTimerWrapper m_rollcallTimer;
  BOOL m_bEjected = FALSE;
};
