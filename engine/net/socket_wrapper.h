// Thin wrappers over one BSD socket handle. CIPCSap holds the handle; CSocketWrapper adds the
// socket calls; CTcpSocket and CUdpSocket open and bind a socket of their kind. A handle
// belongs to the object that holds it and is closed by Close or the destructor, unless it was
// handed on (SetHandle(-1) on the old holder first). Every socket is close-on-exec, and every
// send carries MSG_NOSIGNAL so that a closed peer never raises SIGPIPE. No locking: the
// holder's thread calls.
#pragma once

#include <sys/socket.h>

#include "engine/net/net_address.h"
#include "engine/thread/event_handler.h"

class CIPCSap {
 public:
  enum { NON_BLOCK = 0 };

  int GetHandle() const { return m_handle; }
  // Both handles valid: asserted, and the new one is stored all the same.
  void SetHandle(int handle);
  // NON_BLOCK switches the handle to non-blocking mode; 0, or -1 (errno set).
  int Enable(int what) const;
  int Disable(int what) const;
  int Control(int command, void* arg) const;

 protected:
  int m_handle = OS_INVALID_HANDLE;
};

class CSocketWrapper : public CIPCSap {
 public:
  CSocketWrapper() = default;
  ~CSocketWrapper();
  CSocketWrapper(const CSocketWrapper&) = delete;
  CSocketWrapper& operator=(const CSocketWrapper&) = delete;

  // Closes a handle still open, then opens a close-on-exec socket; SO_REUSEADDR when reuse is
  // set (not for AF_UNIX). 0, or -1 with errno kept and no handle.
  int Open(int family, int type, int protocol, unsigned char reuse);
  // The result of close, 0 when nothing was open; the handle becomes -1.
  int Close(int reason = 0);

  int Send(const char* data, unsigned length, int flags = 0) const;
  int SendTo(const char* data, unsigned length, const CNetAddress& peer, int flags = 0) const;
  int Recv(char* buffer, unsigned size, int flags = 0) const;
  // Fills peer with the datagram's source (an IPv4 source only; others leave it untouched).
  int RecvFrom(char* buffer, unsigned size, CNetAddress& peer, int flags = 0) const;

  int SetOption(int level, int option, const void* value, socklen_t length) const;
  int GetOption(int level, int option, void* value, socklen_t* length) const;
  int SetIntOption(int level, int option, int value) const {
    return SetOption(level, option, &value, sizeof(value));
  }

  // getpeername / getsockname into the address's socket address; 0 or -1.
  int GetRemoteAddr(CNetAddress& address) const;
  int GetLocalAddr(CNetAddress& address) const;
};

class CTcpSocket : public CSocketWrapper {
 public:
  // An IPv4 stream socket bound to local; -1 with errno kept and no handle on failure.
  int Open(unsigned char reuse, const CNetAddress& local);
  using CSocketWrapper::Open;
};

class CUdpSocket : public CSocketWrapper {
 public:
  // An IPv4 datagram socket bound to local (port 0: the system chooses).
  int Open(const CNetAddress& local);
  using CSocketWrapper::Open;
};
