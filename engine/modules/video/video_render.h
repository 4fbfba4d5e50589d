// CVideoRender: the receiver of one displayed user's decoded frames. The video engine calls it
// on its decode threads; it hands each frame to the application (IVideoEvent::OnVideoData4Render
// through the facade) without copying it: the bytes are valid during the call only. User 0 marks
// a free render, which refuses frames.
//
// Threads: OnVideoData on the decode threads; SetUserID on the engine main thread. The user ID
// is atomic, so a frame that races a release goes out under the old ID or is refused under the
// new one. Owned by CVideoEngine, deleted only after the engine is gone.
#pragma once

#include <atomic>

#include "engine/media/video/video_engine_types.h"

class CVideoRender : public IRenderer {
 public:
  ~CVideoRender() override = default;
  // 0 forwarded, 10001 refused by a free render.
  int OnVideoData(const VideoDisPlayParam& param, void* data, int len) override;

  long long UserID() const { return m_llUserID.load(); }
  void SetUserID(long long userId) { m_llUserID.store(userId); }

 private:
  std::atomic<long long> m_llUserID{0};
};
