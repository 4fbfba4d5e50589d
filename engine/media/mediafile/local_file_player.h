// CUcLocalFilePlayer: plays one local media file for sharing. The media-file player library
// decodes it; the player re-encodes video to H.264 (on its encode thread, about 15 frames a
// second, sent from a 30 ms timer) and audio to AAC (as it arrives, on the library's thread), and
// hands the units with a data type code (2 AAC, 4 key frame, 5 other frame, 8 configuration
// record) and a millisecond stamp to its owner, with the play position from a 10 ms timer.
// Made by CreateLocalPlayer and freed by DestoryLocalPlayer on the owning engine thread, which
// makes every IUcLocalFilePlayer call.
#pragma once

#include <atomic>
#include <list>
#include <string>

#include "engine/media/audio/uni_audio_codec.h"
#include "engine/base/data_package.h"
#include "engine/base/export.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/outside/mediaplayer/file_player.h"
#include "engine/thread/timer_wrapper.h"
#include "engine/media/kernel/audio_resample.h"
#include "engine/media/mediafile/live_demand_interface.h"
#include "engine/media/mediafile/player_encode_task.h"
#include "engine/media/kernel/video_codec.h"
#include "engine/media/kernel/video_types.h"

class CRelativeTimeStamp;

// What a local file player calls back. OnDataIndation: 0 when the unit was taken; video comes
// from the owning thread, audio from the library's thread. OnFilePlayPostion: owning thread.
class UcLocalFilePlayerSink {
 public:
  virtual int OnFilePlayPostion(long long position, unsigned char atEnd, const std::string& file) = 0;
  virtual int OnDataIndation(CDataPackage& packet, const unsigned short& dataFlag, unsigned int timeStamp) = 0;

 protected:
  ~UcLocalFilePlayerSink() = default;
};

class IUcLocalFilePlayer {
 public:
  virtual int Init(const std::string& path, void* unused) = 0;
  virtual int StartPlayer() = 0;
  virtual int SeekFile(long long position) = 0;
  virtual int PausePlayer(unsigned char pause) = 0;
  virtual int StopPlayer() = 0;
  virtual int SetOpt(MULTIFILE_OPT_TYPE option, void* value) = 0;
  virtual int GetOpt(MULTIFILE_OPT_TYPE option, void* value) = 0;
  virtual bool IsRunning() = 0;

 protected:
  ~IUcLocalFilePlayer() = default;  // freed by DestoryLocalPlayer
};

extern "C" {
CORVANE_EXPORT IUcLocalFilePlayer* CreateLocalPlayer(UcLocalFilePlayerSink* sink);
// Null is ignored; 0.
CORVANE_EXPORT int DestoryLocalPlayer(IUcLocalFilePlayer* player);
}

// Holds a CMutexWrapper for a scope.
class CPlayerLock {
 public:
  explicit CPlayerLock(const CMutexWrapper& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
  ~CPlayerLock() { m_mutex.Unlock(); }
  CPlayerLock(const CPlayerLock&) = delete;
  CPlayerLock& operator=(const CPlayerLock&) = delete;

 private:
  const CMutexWrapper& m_mutex;
};

// A fixed ring of N items with its own lock; it never frees the items.
template <class T, unsigned N>
class CAVQueue {
 public:
  CAVQueue() : m_items(new T[N]()) {}
  ~CAVQueue() { delete[] m_items; }
  CAVQueue(const CAVQueue&) = delete;
  CAVQueue& operator=(const CAVQueue&) = delete;

  // False (nothing stored) when full.
  bool PutQueueObjectExt(T item) {
    CPlayerLock guard(m_mutex);
    if (m_count >= N) return false;
    m_lastPut = static_cast<int>(m_put);
    m_items[m_put % N] = item;
    ++m_put;
    ++m_count;
    return true;
  }
  // The oldest item, or T() when empty (which also resets the counters).
  T GetQueueObjectExt() {
    CPlayerLock guard(m_mutex);
    if (m_count == 0) {
      m_put = m_get = 0;
      m_lastPut = -1;
      return T();
    }
    T item = m_items[m_get % N];
    ++m_get;
    --m_count;
    return item;
  }
  unsigned Count() const {
    CPlayerLock guard(m_mutex);
    return m_count;
  }

 private:
  CMutexWrapper m_mutex;
  int m_lastPut = -1;
  unsigned m_put = 0;
  unsigned m_get = 0;
  unsigned m_count = 0;
  T* m_items;
};

// One decoded frame waiting for the encoder: the player's own copy.
class CVideoRawData {
 public:
  CVideoRawData(const CDataPackage& data, unsigned int arriveTime)
      : m_dwArriveTime(arriveTime), m_pData(data.DuplicatePackage()) {}
  virtual ~CVideoRawData() {
    if (m_pData) m_pData->DestroyPackage();
  }
  CVideoRawData(const CVideoRawData&) = delete;
  CVideoRawData& operator=(const CVideoRawData&) = delete;

  unsigned int m_dwArriveTime = 0;
  CDataPackage* m_pData = nullptr;
};

class CUcLocalFilePlayer : public CTimerWrapperSink,
                           public IUcLocalFilePlayer,
                           public UcFilePlayerSink,
                           public CUcAVThreadOsxSink {
 public:
  // Where the player gets its media-file library object: the library's unless a test installs
  // others (null puts the library's back).
  struct LibraryFactory {
    IFilePlayer* (*create)(UcFilePlayerSink*) = &CreatePlayer;
    void (*destroy)(IFilePlayer*) = &DestoryPlayer;
  };
  static void InstallLibrary(const LibraryFactory* factory);

  // One encoded video unit waiting for the sink.
  class CVideoData {
   public:
    CVideoData(unsigned short flag, const unsigned char* data, unsigned int length, unsigned int timeStamp,
               unsigned int tick);
    virtual ~CVideoData();
    CVideoData(const CVideoData&) = delete;
    CVideoData& operator=(const CVideoData&) = delete;

    unsigned short m_dataFlag = 0;
    CDataPackage* m_pData = nullptr;
    unsigned short sequence = 0;
    unsigned int m_dwTimeStamp = 0;
    unsigned int m_dwTick = 0;
  };

  explicit CUcLocalFilePlayer(UcLocalFilePlayerSink* sink);
  ~CUcLocalFilePlayer() override;
  CUcLocalFilePlayer(const CUcLocalFilePlayer&) = delete;
  CUcLocalFilePlayer& operator=(const CUcLocalFilePlayer&) = delete;

  void OnTimer(CTimerWrapper* timer) override;

  int Init(const std::string& path, void* unused) override;
  int StartPlayer() override;
  int SeekFile(long long position) override;
  int PausePlayer(unsigned char pause) override;
  int StopPlayer() override;
  int SetOpt(MULTIFILE_OPT_TYPE option, void* value) override;
  int GetOpt(MULTIFILE_OPT_TYPE option, void* value) override;
  bool IsRunning() override;

  // The library's thread.
  void OnFilePlayPostion(long long position, bool atEnd, const std::string& file) override;
  void OnDataIndation(unsigned char* data, unsigned int len, bool audio, unsigned int time) override;

  // The encode thread.
  virtual int EncodeBlock_t(CTimeValueWrapper& wait);
  virtual int EncodeAudioBlock_t(CTimeValueWrapper& wait);
  virtual int PreProcessBlock_t();
  bool OnThreadRun(CTimeValueWrapper& wait, unsigned char flag) override;

  // The owning thread: the steps its timers run.
  void OnSendData();
  void OnPositionTimer();

  int State() const { return m_file_state; }
  size_t SendListSize();
  UcVideoCodecParam VideoCodecParam() {
    CPlayerLock lock(m_codecLock);
    return m_videoCodecParam;
  }

 private:
  int StartVideoEncode();
  int StopVideoEncode();
  void EmptyTobeEncodeQue();
  // The newest frame waiting for the encoder, the older ones dropped; null when none waits.
  CVideoRawData* TakeNewestRawFrame();
  // A picture the library decoded at the old place before a seek (library thread).
  bool FromBeforeTheSeek(unsigned int time);
  bool CanEncode();
  // Empties the send list at a seek (owning thread).
  void DropUnitsBeforeTheSeek();
  // The seek count the next unit is encoded under; a key frame is forced after a new seek (encode thread).
  unsigned int FollowTheLastSeek();
  // Queues a unit unless a seek came after its picture was taken (encode thread).
  void PacketRTPPacket(unsigned short type, unsigned char* data, unsigned int length, unsigned int timeStamp,
                       unsigned int seek);
  void StartAudioEncode();
  void StopAudioEncode();
  void CreateCodec(const _UCAudioCodecInfo& info);
  void ReleaseAudioCodec();
  void EncodeAudio(const unsigned char* data, size_t length, unsigned int stamp, int sampleRate);
  unsigned int Now();

  IFilePlayer* m_pFilePlayer = nullptr;
  CUcH264codec* m_pVideoCodec = nullptr;
  CUniAudioCodec* m_pAudioCodec = nullptr;
  UcLocalFilePlayerSink* m_pSink = nullptr;
  CMutexWrapper m_codecLock;
  CMutexWrapper m_sendLock;
  CMutexWrapper m_audioLock;
  UcVideoCodecParam m_videoCodecParam;
  CUCLnxThreadTaskImplOsx* m_pVideoThread = nullptr;
  std::list<CDataPackage*> m_audioRawList;
  bool m_bAvcConfigSent = false;
  bool m_bGotKeyFrame = false;
  bool m_bNeedReinit = false;
  std::atomic<bool> m_bAudioEncoding{false};
  int m_file_state = 3;
  bool m_bSyncQueued = false;
  // Seeks so far, and a configuration record dropped with the units a seek emptied (m_sendLock).
  unsigned int m_seekCount = 0;
  bool m_bResendConfig = false;
  // The seek count the encoder last followed (encode thread).
  unsigned int m_encodedSeek = 0;
  CTimerWrapper m_sendTimer;
  CAVQueue<CVideoRawData*, 10u> m_rawVideoQueue;
  std::list<CVideoData*> m_sendList;
  unsigned int m_dwLastKeyTick = 0;
  int m_iEncodeWidth = 0;
  int m_iEncodeHeight = 0;
  std::string m_pcmBuffer;
  CTimerWrapper m_posTimer;
  _UCAudioCodecInfo m_codec_info;
  std::string m_strFilePath;
  _UcMultiMediafileInfo m_fileInfo;
  std::atomic<long long> m_llPlayPos{0};
  // After a seek, the place (ms) the library's next pictures come from: a picture from elsewhere
  // was decoded before the seek and is not sent; -1 once one from there came.
  std::atomic<long long> m_llSeekTarget{-1};
  std::atomic<bool> m_bPlayEnd{false};
  unsigned int m_dwLastEncodeTick = 0;
  unsigned int m_dwEncodeInterval = 66;
  unsigned int m_dwEncodeDelay = 0;
  IAudioResample* m_pAudioResample = nullptr;
  // The frame size the library was started with; the encoder takes it even when the owner's
  // video parameters change after the start.
  int m_iOutputWidth = 0;
  int m_iOutputHeight = 0;
  CRelativeTimeStamp* m_pClock = nullptr;
  LibraryFactory m_library;
};
