#include "engine/thread/heart_beat.h"

#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

extern "C" {

void HeartBeat() {
  // The first engine call sets the thread system up on this thread.
  CThreadManager* manager = CThreadManager::Instance();
  if (!manager) return;
  CThreadWrapper* mainThread = manager->GetMainThread();
  if (mainThread) mainThread->HeartBeat();
}

void YwHeartBeat() {
  HeartBeat();
}

}  // extern "C"
