// COnBindThreadMsg: finishes a transport's move to another network thread, on that thread:
// the transport joins the new reactor, the messages that came with the bind run (the last
// added first), and when an event came with it the thread waits for it and frees it.
#pragma once

#include <vector>

#include "engine/base/smart_pointer.h"
#include "engine/net/transport_base.h"
#include "engine/thread/msg_queue.h"

class CEventWrapper;

class COnBindThreadMsg : public IMsg {
 public:
  // Takes the event and the messages over.
  COnBindThreadMsg(CTransportBase* transport, CEventWrapper* event, std::vector<IMsg*> msgs);
  ~COnBindThreadMsg() override;

  int OnMsgHandled() override;

 private:
  CSmartPointer<CTransportBase> m_transport;
  CEventWrapper* m_event = nullptr;
  std::vector<IMsg*> m_msgs;
};
