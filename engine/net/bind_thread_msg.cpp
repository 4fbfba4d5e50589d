#include "engine/net/bind_thread_msg.h"

#include "engine/base/event_wrapper.h"

COnBindThreadMsg::COnBindThreadMsg(CTransportBase* transport, CEventWrapper* event, std::vector<IMsg*> msgs)
    : m_transport(transport), m_event(event), m_msgs(std::move(msgs)) {}

COnBindThreadMsg::~COnBindThreadMsg() {
  // Not run (its queue stopped): the messages are destroyed unhandled.
  for (IMsg* msg : m_msgs) msg->OnDestory();
  delete m_event;
}

int COnBindThreadMsg::OnMsgHandled() {
  m_transport->OnThreadBound();
  std::vector<IMsg*> msgs;
  msgs.swap(m_msgs);
  for (auto it = msgs.rbegin(); it != msgs.rend(); ++it) {
    (*it)->OnMsgHandled();
    (*it)->OnDestory();
  }
  if (m_event) {
    m_event->Wait();
    delete m_event;
    m_event = nullptr;
  }
  return 0;
}
