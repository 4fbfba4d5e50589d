// CPipeWrapper: a connected pair of local stream sockets, both blocking and close-on-exec;
// [0] is the reading end, [1] the writing end. The owner opens and closes it.
#pragma once

#include "engine/thread/event_handler.h"

class CPipeWrapper {
 public:
  CPipeWrapper() = default;
  ~CPipeWrapper() { Close(); }
  CPipeWrapper(const CPipeWrapper&) = delete;
  CPipeWrapper& operator=(const CPipeWrapper&) = delete;

  // 0; -1 when the pair cannot be made; RV_ERROR_CHECK_FAILED when a buffer size cannot be set.
  int Open(unsigned int bufferSize);
  // 0, or RV_ERROR_NETWORK_SOCKET_ERROR when closing an end failed.
  int Close();
  OS_HANDLE GetReadHandle() const { return m_handles[0]; }
  OS_HANDLE GetWriteHandle() const { return m_handles[1]; }

 private:
  OS_HANDLE m_handles[2] = {OS_INVALID_HANDLE, OS_INVALID_HANDLE};
};
