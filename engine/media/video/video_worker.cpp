/*
 * Keeps one process-wide worker factory under a mutex; Make takes a copy through Current, so a
 * later Install affects only the workers made after it.
 */
#include "engine/media/video/video_worker.h"

#include <mutex>

namespace video_worker {
namespace {
std::mutex g_lock;
CUCLnxThreadTaskImpl::Factory g_factory;
}  // namespace

CUCLnxThreadTaskImpl::Factory Current() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_factory;
}

void Install(const CUCLnxThreadTaskImpl::Factory* factory) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_factory = factory ? *factory : CUCLnxThreadTaskImpl::Factory();
}

CUCLnxThreadTaskImpl* Make(CUcAVThreadSink* sink, int id) { return new CUCLnxThreadTaskImpl(sink, id, Current()); }

}  // namespace video_worker
