// CUcVideoChannelMgr: the receive channels by user, queued on the engine thread and decoded on
// the shared decode threads.
#include "engine/media/video/video_channel_mgr.h"

#include <vector>

#include "engine/base/config_reader.h"
#include "engine/base/log_wrapper.h"
#include "engine/media/video/video_worker.h"

namespace {
constexpr int kIdleWaitUsec = 100000;
}

CUcVideoChannelMgr::CUcVideoChannelMgr() {
  const int packages = CConfigReader::GetIntParam("video", "recv_queue_max_packages", 60);
  const int bytes = CConfigReader::GetIntParam("video", "recv_queue_max_bytes", 8 << 20);
  if (packages > 0) m_cap.packages = static_cast<unsigned>(packages);
  if (bytes > 0) m_cap.bytes = static_cast<unsigned>(bytes);
}

CUcVideoChannelMgr::~CUcVideoChannelMgr() {
  m_bInit.store(false);
  {
    CLockObjT<CMutexWrapper> guard(m_threadLock);
    for (int i = 0; i < kDecodeThreads; ++i) {
      if (!m_Threads[i]) continue;
      LOG_THIS_INFO("CUcVideoChannelMgr::~CUcVideoChannelMgr() delete thread=" << i << ",m_Threads[i]="
                                                                              << static_cast<void*>(m_Threads[i]));
      delete m_Threads[i];
      m_Threads[i] = nullptr;
    }
  }
  std::map<long long, CUcVideoChannel*> channels;
  {
    CLockObjT<CMutexWrapper> guard(m_mapLock);
    channels.swap(m_channels);
  }
  for (auto& entry : channels) entry.second->Release();
  LOG_THIS_INFO("CUcVideoChannelMgr::~CUcVideoChannelMgr");
}

int CUcVideoChannelMgr::Init() {
  LOG_THIS_INFO("CUcVideoChannelMgr::Init");
  if (m_bInit.load()) return 0;
  CLockObjT<CMutexWrapper> guard(m_threadLock);
  if (!m_bInit.load()) {
    for (int i = 0; i < kDecodeThreads; ++i) m_Threads[i] = video_worker::Make(this, i);
    m_bInit.store(true);
  }
  m_bHardDecoder = false;
  LOG_THIS_INFO("CUcVideoChannelMgr::Init() succeed.");
  return 0;
}

int CUcVideoChannelMgr::BindRender(long long userId, IRenderer* renderer, unsigned char isPexip) {
  LOG_THIS_INFO("CUcVideoChannelMgr::BindRender");
  CLockObjT<CMutexWrapper> guard(m_mapLock);
  if (m_channels.count(userId)) return 0;
  auto* channel = new CUcVideoChannel(userId, renderer, isPexip, m_cap);
  m_channels[userId] = channel;
  int least = 0;
  for (int i = 1; i < kDecodeThreads; ++i)
    if (m_nLoads[i] < m_nLoads[least]) least = i;
  channel->SetThreadIndex(least);
  channel->SetHardDecoder(m_bHardDecoder ? 1 : 0);
  ++m_nLoads[least];
  LOG_THIS_INFO("CUcVideoChannelMgr::BindRender(" << userId << ",minT=" << least);
  return 0;
}

int CUcVideoChannelMgr::UnbindRender(long long userId) {
  LOG_THIS_INFO("CUcVideoChannelMgr::UnbindRender");
  CUcVideoChannel* channel = nullptr;
  {
    CLockObjT<CMutexWrapper> guard(m_mapLock);
    auto it = m_channels.find(userId);
    if (it == m_channels.end()) {
      LOG_THIS_INFO("CUcVideoChannelMgr::UnbindRender can not find id" << userId);
      return 0;
    }
    channel = it->second;
    m_channels.erase(it);
    --m_nLoads[channel->ThreadIndex()];
  }
  channel->wait();
  const int left = channel->Release();
  LOG_THIS_INFO("CUcVideoChannelMgr::UnbindRender id " << userId << " end!" << ",iref=" << left);
  return 0;
}

int CUcVideoChannelMgr::VideoData(unsigned short type, long long userId, CDataPackage& package) {
  CUcVideoChannel* channel = nullptr;
  {
    CLockObjT<CMutexWrapper> guard(m_mapLock);
    auto it = m_channels.find(userId);
    if (it == m_channels.end()) {
      LOG_THIS_INFO("CUcVideoChannelMgr::VideoData(" << userId << ") can not find channel");
      return 0;
    }
    channel = it->second;
    channel->AddRef();
  }
  channel->VideoData(type, package);
  const int index = channel->ThreadIndex();
  channel->Release();
  // The decode thread sleeps while its queues are empty: a frame wakes it.
  CLockObjT<CMutexWrapper> guard(m_threadLock);
  if (index >= 0 && index < kDecodeThreads && m_Threads[index]) m_Threads[index]->Wake();
  return 0;
}

int CUcVideoChannelMgr::GetVideoInfo(long long userId, int& qpType, int& frameRate, VideoDisPlayParam& param) {
  CLockObjT<CMutexWrapper> guard(m_mapLock);
  auto it = m_channels.find(userId);
  if (it == m_channels.end()) return 10001;
  it->second->GetVideoInfo(qpType, frameRate, param);
  return 0;
}

void CUcVideoChannelMgr::SetHardDecoder(unsigned char enable) {
  CLockObjT<CMutexWrapper> guard(m_mapLock);
  m_bHardDecoder = enable != 0;
  for (auto& entry : m_channels) entry.second->SetHardDecoder(enable);
}

CUcVideoChannel* CUcVideoChannelMgr::GetChannelAndAddRef(int n) {
  CLockObjT<CMutexWrapper> guard(m_mapLock);
  if (n < 0 || static_cast<size_t>(n) >= m_channels.size()) return nullptr;
  auto it = m_channels.begin();
  std::advance(it, n);
  it->second->AddRef();
  return it->second;
}

int CUcVideoChannelMgr::ThreadLoad(int index) const {
  CLockObjT<CMutexWrapper> guard(m_mapLock);
  return index >= 0 && index < kDecodeThreads ? m_nLoads[index] : 0;
}

size_t CUcVideoChannelMgr::ChannelCount() const {
  CLockObjT<CMutexWrapper> guard(m_mapLock);
  return m_channels.size();
}

bool CUcVideoChannelMgr::OnThreadRun(int index, CTimeValueWrapper& wait) {
  if (!m_bInit.load()) {
    LOG_THIS_INFO(" CUcVideoChannelMgr::OnThreadRun m_bInit" << m_bInit.load() << ",m_id=" << index);
    return false;
  }
  if (index < 0 || index >= kDecodeThreads) return false;
  // This thread's channels, found in one walk of the map; each is looked up again just before it
  // decodes, so that a channel unbound meanwhile is left alone as before.
  std::vector<CUcVideoChannel*>& mine = m_passChannels[index];
  mine.clear();
  {
    CLockObjT<CMutexWrapper> guard(m_mapLock);
    for (auto& entry : m_channels) {
      if (entry.second->ThreadIndex() != index) continue;
      entry.second->AddRef();
      mine.push_back(entry.second);
    }
  }
  bool pending = false;
  for (CUcVideoChannel* channel : mine) {
    bool bound;
    {
      CLockObjT<CMutexWrapper> guard(m_mapLock);
      auto it = m_channels.find(channel->UserId());
      bound = it != m_channels.end() && it->second == channel;
      if (bound) channel->m_pEvent->Set();
    }
    if (bound) {
      channel->OnDecode();
      pending = pending || channel->QueueLength() > 0;
      channel->signal();
    }
    channel->Release();
  }
  mine.clear();
  // Frames left (one a pass, or held back for pacing) come round at the floor; with none, the
  // next arrival wakes the thread, and the long wait only bounds a missed wake.
  wait.Set(0, pending ? 1000 : kIdleWaitUsec);
  return true;
}
