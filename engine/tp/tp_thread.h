// The engine thread lookups the TP classes make. Any thread.
#pragma once

#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

// The calling engine thread; null off the engine's threads.
inline CThreadWrapper* TPCurrentThread() {
  CThreadManager* manager = CThreadManager::Instance();
  return manager ? manager->GetCurrentThread() : nullptr;
}

inline CThreadWrapper* TPDefaultNetworkThread() {
  CThreadManager* manager = CThreadManager::Instance();
  return manager ? manager->GetDefaultNetworkThread() : nullptr;
}

inline bool TPIsNetworkThread(const CThreadWrapper* thread) {
  return thread && thread->GetType() == CThreadManager::TT_NETWORK;
}
