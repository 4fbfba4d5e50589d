// IMsg: one unit of cross-thread work. IMsgQueue: the first-in first-out queue of an engine
// thread. Whoever posts or sends a message hands it over: the queue calls its OnDestory exactly
// once, handled or not, and the caller must not touch it after Post or Send returns.
#pragma once

#include "engine/base/engine_types.h"

class IMsg {
 public:
  // The work, on the queue's thread; for a synchronous Send its result is the send's result.
  virtual int OnMsgHandled() = 0;
  // Called once when the queue is done with the message. The default deletes it.
  virtual void OnDestory() { delete this; }
  virtual ~IMsg() = default;
};

class IMsgQueue {
 public:
  // Accepted and ignored by every queue: neither order nor acceptance depends on it.
  enum MsgPriority { MP_LOW = 0, MP_NORMAL = 1, MP_HIGH = 2 };

  // Any thread. 0, RV_ERROR_INVALID_ARG for a null message, RV_ERROR_NOT_OPEN when the queue is stopped.
  virtual int Post(IMsg* msg, MsgPriority priority) = 0;
  // Any thread: runs the message on the queue's thread and returns its result, waiting
  // when the caller is another thread. Two threads must not Send to each other at once.
  virtual int Send(IMsg* msg) = 0;
  virtual DWORD GetPendingCount() = 0;
  virtual ~IMsgQueue() = default;
};
