// IEventHandler: a socket handler registered with the reactor of the network thread it belongs
// to. IACEReactor: that reactor. Handlers are called on the reactor's thread only and are not
// owned by it. OnInput/OnOutput return 0 (or -2, a pending result) to stay registered; any other
// value makes the reactor drop the handler with OnClose.
#pragma once

typedef int OS_HANDLE;
#define OS_INVALID_HANDLE (-1)

class CThreadWrapper;

class IEventHandler {
 public:
  typedef int MASK;
  enum {
    NULL_MASK = 0,
    ACCEPT_MASK = 0x1,
    CONNECT_MASK = 0x2,
    READ_MASK = 0x4,
    WRITE_MASK = 0x8,
    EXCEPT_MASK = 0x10,
    TIMER_MASK = 0x20,
    ALL_EVENTS_MASK = 0x3F,
    EVENTQUEUE_MASK = 0x100,
  };

  virtual OS_HANDLE GetHandle() const { return OS_INVALID_HANDLE; }
  virtual int OnInput(OS_HANDLE) { return -1; }
  virtual int OnOutput(OS_HANDLE) { return -1; }
  virtual int OnException(OS_HANDLE) { return -1; }
  // The reactor dropped the registration after an error; mask is what was registered.
  virtual int OnClose(OS_HANDLE, MASK) { return -1; }
  virtual ~IEventHandler() = default;
};

class IACEReactor {
 public:
  // All but NotifyHandler and StopEventLoop run on the reactor's thread.
  virtual int Open(CThreadWrapper* thread) = 0;
  // Adds the mask's bits: 0 when new or unchanged, RV_ERROR_FOUND when a registration changed.
  virtual int RegisterHandler(IEventHandler* handler, IEventHandler::MASK mask) = 0;
  // Removes bits: 0 when the handle left the table, RV_ERROR_FOUND when bits remain. No OnClose.
  virtual int RemoveHandler(IEventHandler* handler, IEventHandler::MASK mask) = 0;
  // Any thread: the reactor's thread processes the mask for the handler as if it were ready,
  // or with a null handler and EVENTQUEUE_MASK drains its message queue.
  virtual int NotifyHandler(IEventHandler* handler, IEventHandler::MASK mask) = 0;
  virtual int RunEventLoop() = 0;
  // Any thread: the loop ends after its current turn.
  virtual int StopEventLoop() = 0;
  virtual int Close() = 0;
  virtual ~IACEReactor() = default;
};
