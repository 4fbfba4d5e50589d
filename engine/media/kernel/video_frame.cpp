/*
 * Passes whole frames between threads by handing over buffers: the bytes are copied once on the
 * way in, and taking a frame trades the two objects' buffers, so both go on reusing memory already
 * allocated.
 */
#include "engine/media/kernel/video_frame.h"

#include <cstring>

#include "engine/base/log_wrapper.h"

CVideoFrame::~CVideoFrame() {
  CLockObjT<CMutexWrapper> guard(m_lock);
  delete[] m_pBuffer;
  m_pBuffer = nullptr;
}

void CVideoFrame::SetBuffer(char* data, int len, const VideoParam& param) {
  if (len < 0 || (len > 0 && !data)) return;
  CLockObjT<CMutexWrapper> guard(m_lock);
  if (m_nCapacity < len) {
    LOG_THIS_INFO("CVideoFrame SetBuffer alloc buffer");
    delete[] m_pBuffer;
    m_pBuffer = new char[len];
    m_nCapacity = len;
  }
  // A zero length is a valid empty frame, possibly with no buffer at all, so the copy is skipped.
  if (len > 0) memcpy(m_pBuffer, data, static_cast<size_t>(len));
  m_nLength = len;
  m_param = param;
  m_bHasFrame.store(true);
}

bool CVideoFrame::GetFrame(CVideoFrame& dst) {
  if (!m_bHasFrame.load() || &dst == this) return false;
  char* buffer;
  int length;
  int capacity;
  VideoParam param;
  {
    CLockObjT<CMutexWrapper> guard(m_lock);
    buffer = m_pBuffer;
    length = m_nLength;
    capacity = m_nCapacity;
    param = m_param;
    // The destination's buffer is only its consumer's to touch, so it is read unlocked here.
    m_pBuffer = dst.m_pBuffer;
    m_nLength = dst.m_nLength;
    // Capacity must travel with its buffer, or the next SetBuffer could write past a smaller one.
    m_nCapacity = dst.m_nCapacity;
    m_bHasFrame.store(false);
  }
  // The slot's own lock is already released, so the two locks are never held together here.
  CLockObjT<CMutexWrapper> guard(dst.m_lock);
  dst.m_pBuffer = buffer;
  dst.m_nLength = length;
  dst.m_nCapacity = capacity;
  dst.m_param = param;
  dst.m_bHasFrame.store(true);
  return true;
}

bool CVideoFrame::GetBuffer(char*& data, int& len, VideoParam& param) {
  if (!m_bHasFrame.load()) return false;
  data = m_pBuffer;
  len = m_nLength;
  param = m_param;
  return true;
}
