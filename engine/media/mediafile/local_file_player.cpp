// The local file player: life cycle, options, the audio path and position reporting.
#include "engine/media/mediafile/local_file_player.h"

#include <cstdint>
#include <mutex>

#include "engine/base/log_wrapper.h"
#include "engine/base/relative_time_stamp.h"

namespace {
// Sits between the media library and the owner's sink. Init opens the file, and StartPlayer
// readies both encoders and then starts the library, whose thread delivers decoded frames, PCM and
// positions. Video frames wait in a queue for the encode thread, PCM is encoded at once on the
// library's thread, and positions go into atomics that a timer on the owning thread reports.
// m_file_state follows the calls: 0 opened or starting, 1 playing, 2 paused, 3 stopped. Init must
// come before StartPlayer, and SeekFile after it, because a start clears the seek target.
std::mutex g_libraryLock;
CUcLocalFilePlayer::LibraryFactory g_library;

}  // namespace

// Affects players constructed afterwards: each one copies the factory in its constructor, so a
// library object is destroyed by the partner of the function that created it.
void CUcLocalFilePlayer::InstallLibrary(const LibraryFactory* factory) {
  std::lock_guard<std::mutex> lock(g_libraryLock);
  g_library = factory ? *factory : LibraryFactory();
}

IUcLocalFilePlayer* CreateLocalPlayer(UcLocalFilePlayerSink* sink) { return new CUcLocalFilePlayer(sink); }

int DestoryLocalPlayer(IUcLocalFilePlayer* player) {
  // The interface's destructor is protected and not virtual, so the delete has to go through the
  // concrete class.
  delete static_cast<CUcLocalFilePlayer*>(player);
  return 0;
}

CUcLocalFilePlayer::CUcLocalFilePlayer(UcLocalFilePlayerSink* sink) : m_pSink(sink) {
  m_pClock = CRelativeTimeStamp::Instance();
  std::lock_guard<std::mutex> lock(g_libraryLock);
  m_library = g_library;
}

CUcLocalFilePlayer::~CUcLocalFilePlayer() {
  LOG_THIS_INFO("CUcLocalFilePlayer::~CUcLocalFilePlayer()");
  // Stopping comes first, so the library is quiet before its object and then the things its
  // callbacks use are torn down.
  StopPlayer();
  if (m_pFilePlayer) m_library.destroy(m_pFilePlayer);
  m_pFilePlayer = nullptr;
  // The encode thread goes before the H.264 codec it works with.
  delete m_pVideoThread;
  m_pVideoThread = nullptr;
  DestoryH264Codec(m_pVideoCodec);
  m_pVideoCodec = nullptr;
  ReleaseAudioCodec();
  DestoryAudioResample(m_pAudioResample);
  m_pAudioResample = nullptr;
  // The queue's own destructor frees just its array, so frames still waiting must be deleted here.
  EmptyTobeEncodeQue();
  m_sendTimer.Cancel();
  m_posTimer.Cancel();
  for (CDataPackage* p : m_audioRawList) p->DestroyPackage();
  m_audioRawList.clear();
  for (CVideoData* d : m_sendList) delete d;
  m_sendList.clear();
  LOG_THIS_INFO("CUcLocalFilePlayer::~CUcLocalFilePlayer()");
}

unsigned int CUcLocalFilePlayer::Now() { return m_pClock ? m_pClock->GetRelativeTimeStamp() : 0; }

// Can be called again on the same player: the previous library object is stopped and destroyed,
// and a new one opens the path. Returns 0, or 10001 when there is no library object or the file
// does not open.
int CUcLocalFilePlayer::Init(const std::string& path, void*) {
  LOG_THIS_INFO("CUcLocalFilePlayer::Init() play file = " << path);
  m_bNeedReinit = false;
  m_bGotKeyFrame = false;
  m_strFilePath = path;
  m_llPlayPos = 0;
  m_file_state = 0;
  if (m_pFilePlayer) {
    m_pFilePlayer->Stop();
    m_library.destroy(m_pFilePlayer);
    m_pFilePlayer = nullptr;
  }
  int rv = 0;
  m_pFilePlayer = m_library.create(this);
  if (!m_pFilePlayer) {
    rv = 10001;
  } else if (!m_pFilePlayer->Open(path)) {
    LOG_THIS_ERROR("CUcLocalFilePlayer::Init() error rv=" << 10001);
    rv = 10001;  // the object stays; the next start finds the file does not play
  } else {
    m_pFilePlayer->GetInfo(0, &m_fileInfo);
  }
  LOG_THIS_INFO("CUcLocalFilePlayer::Init() leave file =" << path << ",rv=" << rv << ", bHaveVideo="
                                                          << m_fileInfo.bHaveVideo << ",bHaveAudio="
                                                          << m_fileInfo.bHaveAudio
                                                          << ", file total time=" << m_fileInfo.m_llTotalTime);
  return rv;
}

// Returns 0 once the library reports that it is playing, otherwise 10001. The position, end mark
// and seek target of an earlier play are cleared first, so that they cannot end or filter the new
// one.
int CUcLocalFilePlayer::StartPlayer() {
  LOG_THIS_INFO("CUcLocalFilePlayer::StartPlayer()");
  m_llPlayPos = 0;
  m_llSeekTarget = -1;
  m_bPlayEnd = false;
  // A failed start leaves this flag set, so the next attempt reopens the file with a fresh library
  // object; Init clears the flag.
  if (m_bNeedReinit && Init(m_strFilePath, nullptr) != 0) return 10001;
  m_file_state = 0;
  if (!m_pFilePlayer) return 10001;
  // The encoders start ahead of the library because OnDataIndation drops audio while
  // m_bAudioEncoding is false, which would lose the first sound.
  StartVideoEncode();
  StartAudioEncode();
  LOG_THIS_INFO("CUcLocalFilePlayer::StartPlayer() samplerate=" << m_codec_info.sampleRate
                                                                << ",sndfmt.Channel=" << m_codec_info.channels);
  int32_t output[8] = {0, 0, -1, 0, 0, 3, 0, 0};
  {
    CPlayerLock lock(m_codecLock);
    // Height for a 16:9 picture, rounded up to a multiple of 16: a width of 640 gives 360, then
    // 375 / 16 = 23, so 368; a width of 1280 gives exactly 720.
    if (m_fileInfo.m_iWide == 1) m_videoCodecParam.cy = (9 * m_videoCodecParam.cx / 16 + 15) / 16 * 16;
    m_iOutputWidth = output[0] = m_videoCodecParam.cx;
    m_iOutputHeight = output[1] = m_videoCodecParam.cy;
  }
  m_pFilePlayer->Start(3, output);
  // Success is judged by IsPlaying. This is also where a file that Init could not open is caught,
  // since its library object still exists.
  if (!m_pFilePlayer->IsPlaying()) {
    LOG_THIS_ERROR(" CUcLocalFilePlayer::StartPlayer file Error " << 0);
    StopVideoEncode();
    StopAudioEncode();
    m_pFilePlayer->Stop();
    m_bNeedReinit = true;
    LOG_THIS_ERROR("CUcLocalFilePlayer::StartPlayer() failed ");
    return 10001;
  }
  m_file_state = 1;
  LOG_THIS_INFO("CUcLocalFilePlayer::StartPlayer() success ");
  return 0;
}

int CUcLocalFilePlayer::SeekFile(long long position) {
  LOG_THIS_INFO("CUcLocalFilePlayer::SeekFile " << static_cast<void*>(m_pFilePlayer) << " llSeekPostion "
                                                << position);
  // Pictures queued, encoded or still on their way from the old place would go out ahead of the
  // new one (a resume starts the library from the top, then seeks to the pause point).
  m_llSeekTarget = position;
  // The target is stored before the queue is emptied, so an old picture arriving between these
  // steps is refused by FromBeforeTheSeek and not queued again.
  EmptyTobeEncodeQue();
  DropUnitsBeforeTheSeek();
  if (m_pFilePlayer) m_pFilePlayer->Seek(position);
  return 0;
}

// Runs on the library's thread for each video frame that has data. A negative target means no seek
// is pending and everything passes; the first picture inside the window ends the filtering.
bool CUcLocalFilePlayer::FromBeforeTheSeek(unsigned int time) {
  long long target = m_llSeekTarget.load();
  if (target < 0) return false;
  // The library hands out a seek's pictures from the target on; 2 s leaves room for a sparse file.
  const long long at = static_cast<long long>(time);
  // For a target of 10000, times 9999 to 12000 pass, while 9998 and 12001 are dropped. The 1 ms
  // below the target absorbs rounding.
  if (at + 1 < target || at > target + 2000) return true;
  // Cleared only if it still holds the target read above: when SeekFile has stored a newer one
  // meanwhile, the exchange fails and that seek stays pending.
  m_llSeekTarget.compare_exchange_strong(target, -1);
  return false;
}

int CUcLocalFilePlayer::PausePlayer(unsigned char pause) {
  LOG_THIS_INFO("CUcLocalFilePlayer::PausePlayer " << static_cast<void*>(m_pFilePlayer) << " bPause "
                                                   << static_cast<int>(pause) << "begin");
  if (pause) {
    if (m_pFilePlayer) m_pFilePlayer->Pause(true);
    m_file_state = 2;
  } else {
    if (m_pFilePlayer) {
      m_pFilePlayer->Pause(false);
      m_pFilePlayer->Pause(false);
    }
    m_file_state = 1;
  }
  LOG_THIS_INFO("CUcLocalFilePlayer::PausePlayer " << static_cast<void*>(m_pFilePlayer) << " bPause "
                                                   << static_cast<int>(pause) << " end");
  return 0;
}

// May be called repeatedly: in state 3 the library is not stopped again, and the encoder clean-up
// finds nothing left on the audio side. The library object stays open for another StartPlayer.
int CUcLocalFilePlayer::StopPlayer() {
  LOG_THIS_INFO("CUcLocalFilePlayer::StopPlayer() m_file_state " << m_file_state);
  // The library first: once its Stop returns no audio callback runs, so the encoders may go.
  if (m_file_state != 3 && m_pFilePlayer) m_pFilePlayer->Stop();
  StopVideoEncode();
  StopAudioEncode();
  m_file_state = 3;
  return 0;
}

bool CUcLocalFilePlayer::IsRunning() { return m_file_state == 1; }

// Answers 0 in every case; a null value or an unknown option is logged and changes nothing. An
// audio codec that already exists is not rebuilt: new settings shape the next one, made after
// StopAudioEncode has released the current codec.
int CUcLocalFilePlayer::SetOpt(MULTIFILE_OPT_TYPE option, void* value) {
  switch (option) {
    case MULTIFILE_OPT_AUDIOCODEC:
      if (!value) {
        LOG_THIS_ERROR("CUcLocalFilePlayer::SetOpt opt_type " << static_cast<int>(option) << " error inavlid ");
        return 0;
      } else {
        // The library's thread reads the settings when it makes the codec.
        CPlayerLock lock(m_audioLock);
        const _UCAudioCodecInfo* info = static_cast<const _UCAudioCodecInfo*>(value);
        m_codec_info.sampleRate = info->sampleRate;
        m_codec_info.codecType = info->codecType;
        m_codec_info.channels = info->channels;
        m_codec_info.bitrate = info->bitrate;
        m_codec_info.smft = info->smft;
      }
      return 0;
    case MULTIFILE_OPT_VIDEOCODEC:
      if (!value) {
        LOG_THIS_ERROR("CUcLocalFilePlayer::SetOpt opt_type " << static_cast<int>(option)
                                                              << " error inavlid video Param ");
        return 0;
      }
      {
        // The encode thread reads them when it makes the codec.
        CPlayerLock lock(m_codecLock);
        m_videoCodecParam = *static_cast<const UcVideoCodecParam*>(value);
        // A frame rate of 0 from the owner is stored as 20.
        if (m_videoCodecParam.m_iFps == 0) m_videoCodecParam.m_iFps = 20;
      }
      return 0;
    default:
      LOG_THIS_ERROR("CUcLocalFilePlayer::SetOpt opt_type is invalid.");
      return 0;
  }
}

// Copies what Init learned from the library. With another option or a null value nothing is
// written and the result is still 0.
int CUcLocalFilePlayer::GetOpt(MULTIFILE_OPT_TYPE option, void* value) {
  if (option != MULTIFILE_OPT_MEDIAINFO) {
    LOG_THIS_ERROR("CUcLocalFilePlayer::SetOpt opt_type is invalid.");
    return 0;
  }
  if (!value) return 0;
  _UCMultiMediaInfo* info = static_cast<_UCMultiMediaInfo*>(value);
  info->bHaveAudio = m_fileInfo.bHaveAudio;
  info->bHaveVideo = m_fileInfo.bHaveVideo;
  info->m_iFrameRate = m_fileInfo.m_iVideoFps;
  info->m_size.width = m_fileInfo.m_wVideoWidth;
  info->m_size.height = m_fileInfo.m_wVideoHeight;
  info->m_llTotalTime = m_fileInfo.m_llTotalTime;
  return 0;
}

// Called on the library's thread, so it just stores the values; OnPositionTimer passes them on
// from the owning thread. Positions that arrive between two ticks overwrite each other.
void CUcLocalFilePlayer::OnFilePlayPostion(long long position, bool atEnd, const std::string&) {
  m_llPlayPos = position;
  m_bPlayEnd = atEnd;
}

void CUcLocalFilePlayer::OnTimer(CTimerWrapper* timer) {
  if (timer == &m_sendTimer)
    OnSendData();
  else if (timer == &m_posTimer)
    OnPositionTimer();
}

void CUcLocalFilePlayer::OnPositionTimer() {
  // One read serves both the end test and the report, as the library's thread may change the value
  // in between.
  long long position = m_llPlayPos;
  // Reaching the total time counts as the end even if the library has not said so: with a total of
  // 60000, position 60000 is reported with the end mark.
  if (position >= m_fileInfo.m_llTotalTime) m_bPlayEnd = true;
  bool end = m_bPlayEnd;
  // Cancelled before the report: an owner that plays the file again from the report schedules
  // the timer anew, and that timer must stay.
  if (end) m_posTimer.Cancel();
  if (position != 0 && m_pSink) m_pSink->OnFilePlayPostion(position, end ? 1 : 0, m_strFilePath);
}

void CUcLocalFilePlayer::StartAudioEncode() {
  CPlayerLock lock(m_audioLock);
  m_bAudioEncoding = true;
  // Position reports share the start and stop of the audio path, so they run for a file without
  // sound too.
  m_posTimer.Schedule(this, CTimeValueWrapper(0, 10000));
}

void CUcLocalFilePlayer::ReleaseAudioCodec() {
  if (!m_pAudioCodec) return;
  m_pAudioCodec->Destroy();
  DestoryUniAudioCodec(m_pAudioCodec);
  m_pAudioCodec = nullptr;
}

void CUcLocalFilePlayer::StopAudioEncode() {
  CPlayerLock lock(m_audioLock);
  m_bAudioEncoding = false;
  ReleaseAudioCodec();
  m_posTimer.Cancel();
  // A partial frame left from this play must not be put in front of the next play's sound.
  m_pcmBuffer.clear();
  for (CDataPackage* p : m_audioRawList) p->DestroyPackage();
  m_audioRawList.clear();
  LOG_THIS_INFO("CUcLocalFilePlayer::StopAudioEncode()");
}

// Builds the encoder, and the resampler that brings the file's PCM to the format chosen by codec
// type: two channels at 44100 for 105 and 106, one channel at 16000 for 97. Other types get no
// resampler, and their PCM reaches the encoder as it came.
void CUcLocalFilePlayer::CreateCodec(const _UCAudioCodecInfo& info) {
  ReleaseAudioCodec();
  m_pAudioCodec = CreateUniAudioCodec(info, UC_VOICE_ENCODE);
  if (m_pAudioCodec && m_pAudioCodec->GetMode() != UC_VOICE_ENCODE) ReleaseAudioCodec();  // Init failed
  m_pcmBuffer.clear();
  DestoryAudioResample(m_pAudioResample);
  m_pAudioResample = nullptr;
  int outChannels = 0, outRate = 0;
  if (info.codecType == 105 || info.codecType == 106) {
    outChannels = 2;
    outRate = 44100;
  } else if (info.codecType == 97) {
    outChannels = 1;
    outRate = 16000;
  }
  if (outRate) {
    m_pAudioResample = CreateAudioResample();
    if (m_pAudioResample && m_pAudioResample->Init(outChannels, 1, outRate, m_fileInfo.m_iAudioChannels, 1,
                                                   m_fileInfo.m_iAudioSampleRate) != 0) {
      DestoryAudioResample(m_pAudioResample);
      m_pAudioResample = nullptr;
    }
  }
  LOG_THIS_INFO("CUcLocalFilePlayer::CreateCodec() info.bitrate="
                << info.bitrate << ",sampleRate=" << info.sampleRate
                << ",codecType=" << info.codecType << ",channels=" << info.channels
                << ",smft=" << info.smft << ",m_fileInfo.m_iAudioSampleRate=" << m_fileInfo.m_iAudioSampleRate);
}

// Two clocks meet here: time is the place in the file and serves the seek check for video, while
// the units are stamped with the relative clock read on arrival, so waiting in the queue does not
// shift a frame's stamp.
void CUcLocalFilePlayer::OnDataIndation(unsigned char* data, unsigned int len, bool audio, unsigned int time) {
  unsigned int stamp = Now();
  if (!audio) {
    if (!data || len == 0 || FromBeforeTheSeek(time)) return;
    // The oldest frame gives way when the encoder is behind.
    if (m_rawVideoQueue.Count() >= 10) delete m_rawVideoQueue.GetQueueObjectExt();
    // The package merely wraps the library's buffer; CVideoRawData duplicates it, so the queued
    // frame outlives this callback.
    CDataPackage frame(len, reinterpret_cast<const char*>(data), CDataPackage::DONT_DELETE, len);
    CVideoRawData* raw = new CVideoRawData(frame, stamp);
    // A refused put leaves ownership here.
    if (!m_rawVideoQueue.PutQueueObjectExt(raw)) delete raw;
    return;
  }
  if (!m_bAudioEncoding) return;
  _UCAudioCodecInfo info;
  {
    CPlayerLock lock(m_audioLock);
    info = m_codec_info;
  }
  // The codec is made on the first audio callback after a start, on this thread. The encoding flag
  // is tested again afterwards because a stop may have come while it was being made.
  if (!m_pAudioCodec) {
    CreateCodec(info);
    if (!m_pAudioCodec || !m_bAudioEncoding) return;
  }
  if (!data) return;
  unsigned char* bytes = data;
  // len counts units of 4 bytes: 1024 becomes 4096 bytes. A product above INT32_MAX becomes 0 and
  // is dropped by the length check below.
  int length = static_cast<int>(static_cast<uint64_t>(len) * 4 > INT32_MAX ? 0 : len * 4);
  if (m_pAudioResample && length > 0) {
    unsigned char* out = nullptr;
    int outLength = 0;
    // A failed conversion sets the length to 0, so the block is logged and skipped.
    if (m_pAudioResample->ReSample(bytes, length, out, outLength) != 0) outLength = 0;
    bytes = out;
    length = outLength;
  }
  if (length <= 0 || !bytes) {
    LOG_THIS_INFO("[avtime]CUcLocalFilePlayer::OnAudioDataIndication,dwOutBufflen="
                  << length << ",m_pAudioResample=" << static_cast<void*>(m_pAudioResample));
    return;
  }
  EncodeAudio(bytes, static_cast<size_t>(length), stamp, info.sampleRate);
}

// The library's thread: whole encoder frames of the buffered PCM, stamped 110 ms apart.
void CUcLocalFilePlayer::EncodeAudio(const unsigned char* data, size_t length, unsigned int stamp, int sampleRate) {
  m_pcmBuffer.append(reinterpret_cast<const char*>(data), length);
  // With a frame of 4096 bytes and 10000 buffered, two frames are encoded and 1808 bytes wait for
  // the next call. A frame size of 0 leaves before the division.
  size_t frame = static_cast<size_t>(m_pAudioCodec->GetPerPacketLen()) * m_pAudioCodec->GetPerPacketNum();
  if (frame == 0 || m_pcmBuffer.size() < frame) return;
  size_t rounds = m_pcmBuffer.size() / frame;
  for (size_t k = 0; k < rounds; ++k) {
    unsigned char* out = nullptr;
    unsigned int outLength = 0;
    unsigned short unused = 0;
    m_pAudioCodec->EncodeBuff(reinterpret_cast<unsigned char*>(&m_pcmBuffer[k * frame]),
                              static_cast<unsigned int>(frame), out, outLength, unused, sampleRate);
    if (out && outLength > 0 && m_pSink) {
      CDataPackage unit(outLength, reinterpret_cast<const char*>(out), CDataPackage::DONT_DELETE, outLength);
      unsigned short type = 2;
      m_pSink->OnDataIndation(unit, type, stamp);
    }
    // Advances even when the encoder gave no output, so later frames of this call keep their place
    // in time.
    stamp += 110;
  }
  // Removed in one go after the loop, since the loop finds each frame by its offset from the
  // buffer's start.
  m_pcmBuffer.erase(0, rounds * frame);
}

// The flag a thread was started with picks its work: nonzero for queued audio, 0 for video. The
// wait is zero unless the chosen step sets one.
bool CUcLocalFilePlayer::OnThreadRun(CTimeValueWrapper& wait, unsigned char flag) {
  CTimeValueWrapper mine(0, 0);
  if (flag)
    EncodeAudioBlock_t(mine);
  else
    EncodeBlock_t(mine);
  wait = mine;
  return true;
}

// The queued form of the audio path, for an encode thread started with flag 1 (the player starts
// none and queues nothing).
int CUcLocalFilePlayer::EncodeAudioBlock_t(CTimeValueWrapper& wait) {
  if (m_audioRawList.empty()) {
    wait.Set(0, 5000);
    return 0;
  }
  CDataPackage* raw = m_audioRawList.front();
  m_audioRawList.pop_front();
  _UCAudioCodecInfo info;
  {
    CPlayerLock lock(m_audioLock);
    info = m_codec_info;
  }
  if (m_bAudioEncoding && !m_pAudioCodec) CreateCodec(info);
  if (m_bAudioEncoding && m_pAudioCodec) {
    // Flattening gives the encoder one contiguous copy, which does not depend on the package.
    std::string bytes = raw->FlattenPackage();
    EncodeAudio(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), Now(), info.sampleRate);
    wait.Set(0, 1000);
  }
  // The package has left the list, so it is freed here whether or not it was encoded.
  raw->DestroyPackage();
  return 0;
}

int CUcLocalFilePlayer::PreProcessBlock_t() { return 0; }
