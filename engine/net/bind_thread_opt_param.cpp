#include "engine/net/bind_thread_opt_param.h"

#include "engine/base/event_wrapper.h"
#include "engine/base/log_wrapper.h"
#include "engine/thread/msg_queue.h"

CBindThreadOptParam::CBindThreadOptParam(CThreadWrapper* thread, LBStrategy strategy, std::string groupId)
    : m_thread(thread), m_strategy(strategy), m_groupId(std::move(groupId)) {
  UC_ASSERT(m_thread);
}

CBindThreadOptParam::~CBindThreadOptParam() {
  for (IMsg* msg : m_msgs) msg->OnDestory();
  delete m_event;
}

void CBindThreadOptParam::AddMsg(IMsg* msg) {
  if (msg) m_msgs.push_back(msg);
}
