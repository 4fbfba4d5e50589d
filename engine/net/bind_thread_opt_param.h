// CBindThreadOptParam: the value of TP_OPT_BIND_THREAD. The transport that is bound takes the
// messages and the event over when it moves; whatever it did not take (the bind failed or
// moved nothing) the parameter destroys with itself, so the caller never cleans up.
#pragma once

#include <string>
#include <vector>

#include "engine/thread/network_thread_manager.h"

class CEventWrapper;
class CThreadWrapper;
class IMsg;

class CBindThreadOptParam {
 public:
  CBindThreadOptParam(CThreadWrapper* thread, LBStrategy strategy, std::string groupId);
  ~CBindThreadOptParam();
  CBindThreadOptParam(const CBindThreadOptParam&) = delete;
  CBindThreadOptParam& operator=(const CBindThreadOptParam&) = delete;

  // A null message is ignored. Messages run on the new thread, the last added first.
  void AddMsg(IMsg* msg);

  CThreadWrapper* m_thread = nullptr;
  LBStrategy m_strategy;
  std::string m_groupId;
  CEventWrapper* m_event = nullptr;  // owned until a transport takes it
  std::vector<IMsg*> m_msgs;         // owned until a transport takes them
};
