// Where the video engine's worker threads (the send channel's encode thread, the three decode
// threads) get their thread and event objects: the voice engine library's by default. Tests
// install stepped ones to run each pass on their own thread.
#pragma once

#include "engine/media/kernel/av_thread_task.h"

namespace video_worker {

// Any thread; the factory in force when a worker is made.
CUCLnxThreadTaskImpl::Factory Current();
// Before any worker is made; null goes back to the library's.
void Install(const CUCLnxThreadTaskImpl::Factory* factory);
// A worker on the current factory.
CUCLnxThreadTaskImpl* Make(CUcAVThreadSink* sink, int id);

}  // namespace video_worker
