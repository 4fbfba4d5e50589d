// CVideoFrame: a one-frame slot handing the newest frame from a producing thread to a
// consuming one. SetBuffer (producer) overwrites a frame not yet taken; GetFrame (consumer)
// moves it out by swapping buffers, copying no pixels.
#pragma once

#include <atomic>

#include "engine/base/mutex_wrapper.h"
#include "engine/media/kernel/video_types.h"

class CVideoFrame {
 public:
  CVideoFrame() = default;
  ~CVideoFrame();
  CVideoFrame(const CVideoFrame&) = delete;
  CVideoFrame& operator=(const CVideoFrame&) = delete;

  // Producer. Copies len bytes; grows the buffer only for a larger frame.
  void SetBuffer(char* data, int len, const VideoParam& param);
  // Consumer. Moves the frame into dst, which gives its buffer back to this slot; false
  // (dst unchanged) when the slot holds no frame.
  bool GetFrame(CVideoFrame& dst);
  // The frame in place, without taking it; the bytes stay the slot's.
  bool GetBuffer(char*& data, int& len, VideoParam& param);

  int GetLength() const { return m_nLength; }
  int GetCapacity() const { return m_nCapacity; }
  const char* GetData() const { return m_pBuffer; }
  const VideoParam& GetParam() const { return m_param; }
  bool HasFrame() const { return m_bHasFrame.load(); }

 private:
  CMutexWrapper m_lock;
  char* m_pBuffer = nullptr;
  int m_nLength = 0;
  int m_nCapacity = 0;
  VideoParam m_param;
  std::atomic<bool> m_bHasFrame{false};
};
