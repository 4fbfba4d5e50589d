// The pulled capture loop of one sharing: two long-lived messages that hand one picture back and
// forth. The capture-and-encode message runs on the module's encode thread: it asks the
// application for a picture, encodes it and hands over to the send message, which runs on the
// engine main thread: it sends the configuration record and, paced to the frame interval, the
// picture, and hands back. So at most one picture is in flight, and the encoder's buffers hold
// it until it is sent.
//
// Each sharing's pair is kept apart from the next one's: the two messages name each other, own
// one encoder between them (made, used and freed on the encode thread), and a quitting message
// clears only the module's pointers that still name it. AsEncodeShared outlives the module for
// as long as a message does, so a message that runs after the module is gone only ends itself.
//
// Threads: as above; the two messages never run at once (each is handed the other's state by
// Clone before it is posted). The module's pointers are read and cleared under
// AsEncodeShared::lock; the quit and force-key marks are atomic.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <set>

#include "engine/base/engine_types.h"
#include "engine/thread/msg_queue.h"
#include "engine/thread/timer_wrapper.h"

class CThreadWrapper;
class H264_ENCODER;
class ModuleAs;
class AsEncodeMsg;

struct AsEncodePair {
  ~AsEncodePair();
  H264_ENCODER* encoder = nullptr;
  std::atomic<BYTE> captureRunning{1};
  std::atomic<BYTE> sendAvcInfo{0};
};

struct AsEncodeShared {
  std::mutex lock;
  ModuleAs* module = nullptr;  // null once the module is gone; main thread
  CThreadWrapper* encodeThread = nullptr;
  AsEncodeMsg* encoding = nullptr;  // the newest pair
  AsEncodeMsg* main = nullptr;
  std::set<AsEncodeMsg*> live;
};

class AsEncodeMsg : public IMsg, public CTimerWrapperSink {
 public:
  // Makes the pair of one sharing, registered as the module's newest; the caller posts the
  // first (capture) message to the encode thread.
  static AsEncodeMsg* MakePair(const std::shared_ptr<AsEncodeShared>& shared, BYTE autoscale, int maxFps);

  int OnMsgHandled() override;
  void OnDestory() override;
  void OnTimer(CTimerWrapper* timer) override;

  void Clone(const AsEncodeMsg& other);
  // Ends a message that no queue will hand back (its thread is gone): frees it and its partner.
  void Abandon();

  BYTE IsEncodingMsg() const { return m_bEncodingMsg; }
  int Fps() const { return m_Fps; }
  DWORD FrameInterval() const { return m_FrameInterval; }

  std::atomic<int> m_Quiting{0};
  std::atomic<BYTE> m_ForceKey{0};
  CTimerWrapper m_TimerEnc;
  CTimerWrapper m_TimerMain;

 private:
  AsEncodeMsg(const std::shared_ptr<AsEncodeShared>& shared, const std::shared_ptr<AsEncodePair>& pair,
              BYTE autoscale, int maxFps, BYTE isEncodingMsg);
  ~AsEncodeMsg() override;

  void Capture();
  void PrepareSend(ModuleAs* module);
  void Send(ModuleAs* module);
  // Hands the state to the partner and posts it to its thread.
  void PassToPartner();
  void Post(AsEncodeMsg* msg, bool toEncodeThread);
  void Finish();

  BYTE m_bEncodingMsg;
  BYTE m_SendMode = 0;
  BYTE* m_AvcData = nullptr;
  DWORD m_AvcLen = 0;
  BYTE* m_EncData = nullptr;
  DWORD m_EncLen = 0;
  DWORD m_TimeStamp = 0;
  BYTE m_IsKey = 0;
  int m_Width = 0;
  int m_Height = 0;
  int m_RealWidth = 0;
  int m_RealHeight = 0;
  DWORD m_LastSendTick = 0;
  int m_Fps;
  BYTE m_Autoscale;
  DWORD m_FrameInterval;
  std::atomic<bool> m_handling{false};
  AsEncodeMsg* m_partner = nullptr;  // under AsEncodeShared::lock
  std::shared_ptr<AsEncodeShared> m_shared;
  std::shared_ptr<AsEncodePair> m_pair;
};
