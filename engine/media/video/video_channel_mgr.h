// The receive side of the video engine. CUcVideoChannelMgr keeps one CUcVideoChannel per
// remote user whose video is shown, keyed by user ID; received packages are queued per channel
// on the engine's thread and decoded on three decode threads shared by all channels, each
// channel on the thread chosen at binding. A channel opens its decoder from the stream's
// configuration record, keeps the stream in order, paces pictures against the sender's time
// stamps and hands them to the user's renderer through a CDecoratorRender: YUYV in software
// mode, start-code H.264 (SPS and PPS before key frames) in hardware mode.
//
// Threads: every manager operation but OnThreadRun on the engine's thread; OnThreadRun and the
// decode steps (and so the renderers) on the decode threads. Channels are reference counted:
// the map holds one reference, each routing call and decode step one more, so a channel lives
// while a step uses it even after its unbinding; a renderer may still get a picture from a step
// that ran when UnbindRender returned. Every package comes from the network: lengths are
// checked against what the package holds before anything is read.
#pragma once

#include <atomic>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "engine/media/audio/av_util.h"
#include "engine/base/data_package.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/outside/voe/thread_wrapper.h"
#include "engine/media/kernel/av_thread_task.h"
#include "engine/media/kernel/frame_stat.h"
#include "engine/media/kernel/video_codec.h"
#include "engine/media/video/video_engine_types.h"

// Wraps the renderer given at binding (never owned): converts each I420 picture to YUYV (a YUYV
// one goes on as it is), or in hardware mode passes it on unchanged. One decode thread at a time.
class CDecoratorRender : public IRenderer {
 public:
  explicit CDecoratorRender(IRenderer* inner) : m_pInner(inner) {}
  ~CDecoratorRender() override;
  CDecoratorRender(const CDecoratorRender&) = delete;
  CDecoratorRender& operator=(const CDecoratorRender&) = delete;

  // 10001 when the picture cannot be converted; else the inner renderer's answer (0 in
  // hardware mode whatever it answers).
  int OnVideoData(const VideoDisPlayParam& param, void* data, int size) override;
  void SetHardDecoder(unsigned char enable);
  bool IsHardDecoder() const { return m_bHard.load(); }

 private:
  IRenderer* m_pInner = nullptr;
  std::atomic<bool> m_bHard{false};
  CColorSpaceZoomEx m_convert;
};

// A receive queue's bounds: reaching either drops the queued other frames and makes the stream
// wait for its next key frame.
struct VideoQueueCap {
  unsigned packages = 60;
  unsigned bytes = 8u << 20;
};

class CUcVideoChannel {
 public:
  struct _PACKT_FLAG {
    CDataPackage* pkg = nullptr;  // owned
    unsigned short df = 0;
  };
  using QueueCap = VideoQueueCap;
  static constexpr unsigned kTrimAt = 31;
  static constexpr unsigned kFormMax = 128;

  CUcVideoChannel(long long userId, IRenderer* renderer, unsigned char isPexip, QueueCap cap = QueueCap());
  CUcVideoChannel(const CUcVideoChannel&) = delete;
  CUcVideoChannel& operator=(const CUcVideoChannel&) = delete;

  // Engine thread: queues a duplicate of the package; the caller keeps its own.
  int VideoData(unsigned short type, CDataPackage& package);
  // Decode thread: one queued package.
  int OnDecode();
  // Whether the frame may be shown now; skip: decode it but do not show it.
  bool RenderControl(bool isKey, unsigned int timestamp, bool& skip);
  // The SPS and PPS of an AVC configuration in start-code form (empty when a check fails).
  void ParseAVCConfigure(const unsigned char* data, unsigned int length);
  void SetHardDecoder(unsigned char enable);

  void wait();
  void signal();
  void reset();
  int AddRef();
  int Release();

  long long UserId() const { return m_llUserId; }
  int ThreadIndex() const { return m_nThreadIndex; }
  void SetThreadIndex(int index) { m_nThreadIndex = index; }
  // Copies of the stream's state, for the engine's option 0 and for tests.
  void GetVideoInfo(int& qpType, int& frameRate, VideoDisPlayParam& param);
  size_t QueueLength() const;
  size_t QueueBytes() const;
  bool WaitingForKey() const;
  const std::string& Form() const { return m_strSpsPps; }
  unsigned short LastSequence() const { return m_wLastSeq; }

 private:
  friend class CUcVideoChannelMgr;  // sets the event around each decode step
  ~CUcVideoChannel();
  void Configure(const std::string& packet);
  void Media(unsigned short type, CDataPackage* entry, std::string& packet, bool& requeued);
  void HardwareOutput(bool isKey, const unsigned char* payload, unsigned int length);
  // A decoded picture to the renderer (skip: a late one, kept from the screen unless pushed on).
  void Show(int width, int height, unsigned char* picture, unsigned int size, bool skip);
  // Hands the renderer the pictures the decoder still holds, at the end of its stream.
  void DrainDecoder();
  void DropOtherFramesLocked(const char* why);

  voe::EventWrapper* m_pEvent = nullptr;
  long long m_llUserId = 0;
  bool m_isPexip = false;
  CDecoratorRender* m_pRender = nullptr;
  mutable CMutexWrapper m_channelLock;  // the reference count, wait-for-key and the stream's description
  int m_iRefCount = 1;
  bool m_bBusy = false;
  unsigned short m_wLastSeq = 0;
  int m_nQpType = 0;
  int m_nFrameRate = 25;
  int m_nThreadIndex = 0;
  VideoDisPlayParam m_VideoParam;
  std::list<_PACKT_FLAG> m_queue;
  size_t m_nQueueBytes = 0;
  mutable CMutexWrapper m_queueLock;  // the queue and the busy flag
  CUcH264codec* m_pVideoCodec = nullptr;
  bool m_bCodecDecodes = false;  // the codec has made a picture from its record (decode thread)
  FrameStat m_stat;
  DWORD m_dwLastPassTs = 0;
  DWORD m_dwLastPassTime = 0;
  std::atomic<int> m_nKeysSinceConfig{0};
  std::atomic<DWORD> m_dwNewestTs{0};
  std::atomic<bool> m_bWaiter{false};
  std::atomic<bool> m_bHardDecoder{false};
  std::string m_strSpsPps;
  unsigned char* m_pOutBuffer = nullptr;
  unsigned int m_nOutCapacity = 0;
  std::string m_strConfig;
  bool m_bWaitForKey = true;
  QueueCap m_cap;
};

class CUcVideoChannelMgr final : public CUcAVThreadSink {
 public:
  static constexpr int kDecodeThreads = 3;

  // Reads the queue bounds from the settings ("video" "recv_queue_max_packages" and
  // "recv_queue_max_bytes").
  CUcVideoChannelMgr();
  ~CUcVideoChannelMgr();
  CUcVideoChannelMgr(const CUcVideoChannelMgr&) = delete;
  CUcVideoChannelMgr& operator=(const CUcVideoChannelMgr&) = delete;

  int Init();
  int BindRender(long long userId, IRenderer* renderer, unsigned char isPexip);
  int UnbindRender(long long userId);
  int VideoData(unsigned short type, long long userId, CDataPackage& package);
  // 10001 for a user without channel.
  int GetVideoInfo(long long userId, int& qpType, int& frameRate, VideoDisPlayParam& param);
  void SetHardDecoder(unsigned char enable);
  CUcVideoChannel* GetChannelAndAddRef(int n);
  bool OnThreadRun(int index, CTimeValueWrapper& wait) override;

  // The bounds new channels get.
  void SetQueueCap(const CUcVideoChannel::QueueCap& cap) { m_cap = cap; }
  int ThreadLoad(int index) const;
  size_t ChannelCount() const;

 private:
  std::map<long long, CUcVideoChannel*> m_channels;
  mutable CMutexWrapper m_mapLock;
  CUCLnxThreadTaskImpl* m_Threads[kDecodeThreads] = {};
  int m_nLoads[kDecodeThreads] = {};
  // Each decode thread's channels for its pass (its own, kept for their room).
  std::vector<CUcVideoChannel*> m_passChannels[kDecodeThreads];
  CMutexWrapper m_threadLock;
  std::atomic<bool> m_bInit{false};
  bool m_bHardDecoder = false;
  CUcVideoChannel::QueueCap m_cap;
};
