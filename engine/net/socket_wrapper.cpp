#include "engine/net/socket_wrapper.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "engine/base/log_wrapper.h"

void CIPCSap::SetHandle(int handle) {
  if (m_handle != OS_INVALID_HANDLE && handle != OS_INVALID_HANDLE)
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__,
                                "m_handle == OS_INVALID_HANDLE || inNew == OS_INVALID_HANDLE");
  m_handle = handle;
}

int CIPCSap::Enable(int what) const {
  if (what != NON_BLOCK) {
    LOG_ERROR("inValue=" << what);
    return -1;
  }
  int flags = fcntl(m_handle, F_GETFL, 0);
  if (flags == -1) return -1;
  if (flags & O_NONBLOCK) return 0;
  return fcntl(m_handle, F_SETFL, flags | O_NONBLOCK) == -1 ? -1 : 0;
}

int CIPCSap::Disable(int what) const {
  if (what != NON_BLOCK) {
    LOG_ERROR("inValue=" << what);
    return -1;
  }
  int flags = fcntl(m_handle, F_GETFL, 0);
  if (flags == -1) return -1;
  return fcntl(m_handle, F_SETFL, flags & ~O_NONBLOCK) == -1 ? -1 : 0;
}

int CIPCSap::Control(int command, void* arg) const {
  return ioctl(m_handle, command, arg);
}

CSocketWrapper::~CSocketWrapper() {
  Close();
}

int CSocketWrapper::Open(int family, int type, int protocol, unsigned char reuse) {
  Close();
  int handle = socket(family, type | SOCK_CLOEXEC, protocol);
  if (handle == -1) return -1;
  if (family != AF_UNIX && reuse) {
    int on = 1;
    if (setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) == -1) {
      int saved = errno;
      ::close(handle);
      errno = saved;
      return -1;
    }
  }
  m_handle = handle;
  return 0;
}

int CSocketWrapper::Close(int) {
  if (m_handle == OS_INVALID_HANDLE) return 0;
  int rv = ::close(m_handle);
  m_handle = OS_INVALID_HANDLE;
  return rv;
}

int CSocketWrapper::Send(const char* data, unsigned length, int flags) const {
  UC_ASSERT(data);
  return static_cast<int>(::send(m_handle, data, length, flags | MSG_NOSIGNAL));
}

int CSocketWrapper::SendTo(const char* data, unsigned length, const CNetAddress& peer, int flags) const {
  UC_ASSERT(data);
  return static_cast<int>(
      ::sendto(m_handle, data, length, flags | MSG_NOSIGNAL, peer.GetPtr(), CNetAddress::GetSize()));
}

int CSocketWrapper::Recv(char* buffer, unsigned size, int flags) const {
  UC_ASSERT(buffer);
  return static_cast<int>(::recv(m_handle, buffer, size, flags));
}

int CSocketWrapper::RecvFrom(char* buffer, unsigned size, CNetAddress& peer, int flags) const {
  UC_ASSERT(buffer);
  sockaddr_storage source;
  socklen_t length = sizeof(source);
  int rv = static_cast<int>(
      ::recvfrom(m_handle, buffer, size, flags, reinterpret_cast<sockaddr*>(&source), &length));
  if (rv >= 0 && source.ss_family == AF_INET && length >= sizeof(sockaddr_in)) {
    const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(&source);
    peer.SetIpAddr(in->sin_addr.s_addr);
    peer.SetPort(ntohs(in->sin_port));
  }
  return rv;
}

int CSocketWrapper::SetOption(int level, int option, const void* value, socklen_t length) const {
  return ::setsockopt(m_handle, level, option, value, length);
}

int CSocketWrapper::GetOption(int level, int option, void* value, socklen_t* length) const {
  return ::getsockopt(m_handle, level, option, value, length);
}

int CSocketWrapper::GetRemoteAddr(CNetAddress& address) const {
  sockaddr_in peer;
  socklen_t length = sizeof(peer);
  if (::getpeername(m_handle, reinterpret_cast<sockaddr*>(&peer), &length) == -1) return -1;
  if (peer.sin_family != AF_INET) return 0;  // an IPv6 peer has no IPv4 form
  address.SetIpAddr(peer.sin_addr.s_addr);
  address.SetPort(ntohs(peer.sin_port));
  return 0;
}

int CSocketWrapper::GetLocalAddr(CNetAddress& address) const {
  sockaddr_in local;
  socklen_t length = sizeof(local);
  if (::getsockname(m_handle, reinterpret_cast<sockaddr*>(&local), &length) == -1) return -1;
  if (local.sin_family != AF_INET) return 0;
  address.SetIpAddr(local.sin_addr.s_addr);
  address.SetPort(ntohs(local.sin_port));
  return 0;
}

namespace {

int BindOrClose(CSocketWrapper& socket, const CNetAddress& local) {
  if (::bind(socket.GetHandle(), local.GetPtr(), CNetAddress::GetSize()) == 0) return 0;
  int saved = errno;
  socket.Close();
  errno = saved;
  return -1;
}

}  // namespace

int CTcpSocket::Open(unsigned char reuse, const CNetAddress& local) {
  if (CSocketWrapper::Open(AF_INET, SOCK_STREAM, 0, reuse) == -1) return -1;
  return BindOrClose(*this, local);
}

int CUdpSocket::Open(const CNetAddress& local) {
  if (CSocketWrapper::Open(AF_INET, SOCK_DGRAM, 0, 0) == -1) return -1;
  return BindOrClose(*this, local);
}
