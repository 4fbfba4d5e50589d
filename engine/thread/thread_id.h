// Thread identity: the POSIX thread handle and the comparisons the ownership checks use.
// Any thread.
#pragma once

#include <pthread.h>

typedef pthread_t OS_THREAD_ID;

inline OS_THREAD_ID GetCurrentThreadId() {
  return pthread_self();
}
inline bool IsThreadEqual(OS_THREAD_ID a, OS_THREAD_ID b) {
  return pthread_equal(a, b) != 0;
}
inline bool IsEqualCurrentThread(OS_THREAD_ID id) {
  return IsThreadEqual(id, GetCurrentThreadId());
}
