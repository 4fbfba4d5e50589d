// CMsgDelT: a message that deletes one object on the thread it is launched to, after every
// message queued for that thread before it. The object is deleted in every case: there when the
// message runs, or wherever the message itself is destroyed (a stopped queue destroys what it
// refuses). Launch hands the message over; the caller must not touch it afterwards.
#pragma once

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/thread/msg_queue.h"
#include "engine/thread/thread_wrapper.h"

template <class DeleteType>
class CMsgDelT : public IMsg {
 public:
  explicit CMsgDelT(DeleteType* object) : m_deleteType(object) {
    UC_ASSERT(m_deleteType);
    if (static_cast<void*>(object) == static_cast<void*>(this))
      CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__,
                                  "static_cast<void*>(inDelete) != static_cast<void*>(this)");
  }
  ~CMsgDelT() override { DeleteObject(); }

  // 0 when posted. Without a thread or queue the message is destroyed at once (and the
  // object with it); a second launch only answers 10003.
  int Launch(CThreadWrapper* thread) {
    if (m_haveLaunched) {
      CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "!m_haveLaunched");
      return RV_ERROR_ALREADY_OPEN;
    }
    m_haveLaunched = true;
    int rv = RV_OK;
    IMsgQueue* queue = nullptr;
    if (!thread) {
      CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "inThread");
      rv = RV_ERROR_INVALID_ARG;
    } else if (!(queue = thread->GetMsgQueue())) {
      rv = RV_ERROR_NULL_OBJECT;
    }
    if (rv != RV_OK) {
      LOG_WARN("CMsgDelT::Launch, PostEvent() failed! rv=" << rv);
      OnDestory();
      return rv;
    }
    rv = queue->Post(this, IMsgQueue::MP_NORMAL);  // a refused post destroys the message
    if (rv != RV_OK) LOG_WARN("CMsgDelT::Launch, PostEvent() failed! rv=" << rv);
    return rv;
  }

  int OnMsgHandled() override {
    UC_ASSERT(m_haveLaunched);
    UC_ASSERT(!m_haveDeleted);
    DeleteObject();
    return RV_OK;
  }

 private:
  void DeleteObject() {
    if (m_haveDeleted) return;
    m_haveDeleted = true;
    delete m_deleteType;
  }

  DeleteType* m_deleteType = nullptr;
  bool m_haveLaunched = false;
  bool m_haveDeleted = false;
};
