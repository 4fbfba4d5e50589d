// CUcVideoSendChannel: the local camera's sending half. It keeps only the newest raw frame,
// encodes it on its own encode thread at most fps times a second (forcing key frames on request
// and by age), packs each frame into one RTP packet and the configuration record into a packet
// of its own, and hands the queued packets to its sink from a 50 ms timer on the thread that
// made it. Frames that arrive already encoded (pixel formats 2000 to 2002) go straight into the
// same queue through PacketRTPPacketBYHARD.
//
// Threads: made and deleted on an engine thread (its timer's owner), which also calls the sink;
// StartSend, StopSend, ForceKeyFrame and PacketRTPPacketBYHARD on the engine's command or
// capture thread; OnVideoData on the capture thread; the encode pass on the encode thread.
// The queue lock guards the queue and the sequence number; the channel lock start, stop and
// key-frame requests; the flags the threads share are atomic words.
#pragma once

#include <atomic>
#include <list>
#include <string>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/thread/timer_wrapper.h"
#include "engine/media/kernel/av_thread_task.h"
#include "engine/media/kernel/frame_stat.h"
#include "engine/media/kernel/h264_framing.h"
#include "engine/media/kernel/video_codec.h"
#include "engine/media/kernel/video_frame.h"
#include "engine/media/video/video_engine_types.h"

typedef unsigned short DATAFLAG;

enum : DATAFLAG { VIDEO_DATAFLAG_KEY = 4, VIDEO_DATAFLAG_FRAME = 5, VIDEO_DATAFLAG_AVC = 8 };

class CVideoParam {
 public:
  // The configuration packet: width, height and (QP << 12) | fps as little-endian 16-bit
  // values, then the record with its 16-bit length. The caller frees *out with DestroyPackage.
  static void video_avg_encode(CDataPackage*& out, unsigned short width, unsigned short height, unsigned short qpFps,
                               const std::string& record);
};

class CUcVideoSendChannel : public IVideoDataSink, public CUcAVThreadSink, public CTimerWrapperSink {
 public:
  struct _PACKT_FLAG {
    CDataPackage* pkg = nullptr;  // owned until the sink took it or the queue is cleared
    DATAFLAG df = 0;
  };

  static constexpr unsigned kRecordArea = 100;
  static constexpr int kStaleQueueMs = 5000;
  static constexpr unsigned kBrakePackets = 3;

  // An engine thread, which then runs the send timer. The sink is not owned.
  explicit CUcVideoSendChannel(IUcSendChannelSink* sink);
  // The first sequence number of the channels made from now on (0 unless set): the test tools
  // start near 65535 to see the wrap.
  static void SetFirstSequence(unsigned short first);
  ~CUcVideoSendChannel() override;
  CUcVideoSendChannel(const CUcVideoSendChannel&) = delete;
  CUcVideoSendChannel& operator=(const CUcVideoSendChannel&) = delete;

  // Keeps a copy of the frame for the encode thread while sending.
  int OnVideoData(const VideoParam& param, void* data, int len) override;
  void OnTimer(CTimerWrapper* timer) override;
  bool OnThreadRun(int id, CTimeValueWrapper& wait) override;

  // fps above 30 is 30, below 1 is 1; the first start makes the encode thread.
  int StartSend(int fps);
  int StopSend();
  // The next frame is a key frame; with bAvc the configuration record goes again before it.
  int ForceKeyFrame(bool bAvc);
  int SetFps(int fps);

  // The pacing: whether a slot is due now, and the microseconds until the next one.
  bool CanEncode();
  unsigned int GetNextEncodeTime();

  // Packs len bytes as df (4 and 5 frames, 8 the configuration record) at the queue's end.
  void PacketRTPPacket(DATAFLAG df, LPBYTE data, DWORD len, DWORD timestamp);
  // One unit of start-code H.264 of the capture source: df 8 parameter sets, 4 key frame,
  // 5 other frame. The caller's bytes are not changed.
  int PacketRTPPacketBYHARD(VideoParam param, DATAFLAG df, LPBYTE data, DWORD len, DWORD unused);
  // The pre-encoded path's unit handler: true when the unit completed a picture or the record.
  bool write_nalu_flv(VIDEO_FRAME_TYPE& type, unsigned char* unit, int len);

  // Big-endian cursors over a buffer; nothing here calls them.
  static void GetCharA(unsigned char* buf, int& pos, unsigned short& value) { GetChar(buf, pos, value); }
  static void PutCharA(unsigned char* buf, int& pos, unsigned int value) { PutChar(buf, pos, value); }
  static void GetUI16A(unsigned char* buf, int& pos, unsigned short& value) { GetUI16(buf, pos, value); }
  static void PutUI16A(unsigned char* buf, int& pos, unsigned int value) { PutUI16(buf, pos, value); }
  static void PutDataA(unsigned char* buf, int& pos, unsigned char* data, int len) { PutData(buf, pos, data, len); }

  // Written by the engine before StartSend and on its settings.
  void SetQpType(int qp) { m_iQP.store(qp); }
  int GetQpType() const { return m_iQP.load(); }
  void SetSSRC(unsigned int ssrc) { m_dwSSRC.store(ssrc); }
  unsigned int GetSSRC() const { return m_dwSSRC.load(); }

  bool IsSending() const { return m_bSending.load(); }
  int GetFps() const { return m_nFps.load(); }
  unsigned int GetInterval() const { return m_dwInterval.load(); }
  unsigned short GetSequence() const;
  size_t QueueSize() const;
  size_t StampCount() const { return m_stamps.size(); }
  int CodecWidth() const { return m_nCodecWidth.load(); }
  int CodecHeight() const { return m_nCodecHeight.load(); }
  const unsigned char* Record() const { return m_record; }
  unsigned int RecordLength() const { return m_nRecordLength; }

 private:
  void OnEncodeThread(CTimeValueWrapper& wait);
  void OnSendThread();
  void ClearQueueLocked();
  void PackRecordIfDue();

  CUCLnxThreadTaskImpl* m_pThread = nullptr;
  std::atomic<int> m_nCodecWidth{0};
  std::atomic<int> m_nCodecHeight{0};
  std::atomic<int> m_nFps{25};
  CUcH264codec* m_pCodec = nullptr;
  std::atomic<bool> m_bInitAvg{false};
  std::atomic<bool> m_bForceKey{false};
  std::atomic<bool> m_bSending{false};
  CMutexWrapper m_channelLock;
  CVideoFrame m_work;
  CVideoFrame m_input;
  std::list<_PACKT_FLAG> m_queue;
  mutable CMutexWrapper m_queueLock;
  unsigned short m_wSequence = 0;
  std::atomic<int> m_iQP{0};
  IUcSendChannelSink* m_pSink = nullptr;
  std::atomic<DWORD> m_dwLastSlot{0};
  std::atomic<DWORD> m_dwInterval{40};
  std::atomic<DWORD> m_dwLateness{0};
  std::atomic<DWORD> m_dwSSRC{0};
  CTimerWrapper m_sendTimer;
  std::list<unsigned int> m_stamps;
  DWORD m_dwLastKey = 0;
  FrameStat m_sendStat;
  FrameStat m_encodeStat;
  // The pre-encoded path.
  unsigned char* m_pNal = nullptr;
  int m_nNalLength = 0;
  unsigned char m_record[kRecordArea] = {};
  unsigned int m_nRecordLength = 0;
  unsigned int m_nRecordPos = 0;
  VideoParam m_lastParam;
  std::vector<unsigned char> m_unit;  // the caller's unit, rewritten as a length-prefixed frame
};
