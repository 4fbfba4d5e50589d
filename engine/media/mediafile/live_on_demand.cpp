// The media-file sharing kernel: requests out, answers in, and the local players between.
#include "engine/media/mediafile/live_on_demand.h"

#include <mutex>

#include "engine/base/log_wrapper.h"
#include "engine/base/smart_pointer.h"

namespace {
std::mutex g_factoryLock;
CUcLiveOnDemand::PlayerFactory g_factory;

constexpr int kFail = 10001;

// Gives the path or URL part of an item ID; empty for a relay item, since DecodeID leaves url
// untouched there.
std::string UrlOf(const std::string& id) {
  VOD_TYPE type = VOD_TYPE_SERVER;
  long long owner = 0;
  std::string name, url, conference, site, service;
  ILivedemandSink::DecodeID(id, type, owner, name, url, conference, site, service);
  return url;
}
}  // namespace

// Null puts back a default-constructed factory. A kernel copies the factory when it is constructed
// and uses that copy both to make and to destroy its players, so a later call here does not touch
// existing kernels.
void CUcLiveOnDemand::InstallPlayers(const PlayerFactory* factory) {
  std::lock_guard<std::mutex> lock(g_factoryLock);
  g_factory = factory ? *factory : PlayerFactory();
}

ILivedemandInterface* CreateLiveOnDemandInterface() { return new CUcLiveOnDemand(); }

int DestroyLiveOnDemandInterface(ILivedemandInterface* kernel) {
  delete kernel;
  return 0;
}

CUcLiveOnDemand::CUcLiveOnDemand() {
  m_audioInfo.sampleRate = 16000;
  m_audioInfo.codecType = 97;
  m_audioInfo.channels = 1;
  m_audioInfo.bitrate = 23;
  m_audioInfo.smft = 1;
  std::lock_guard<std::mutex> lock(g_factoryLock);
  m_factory = g_factory;
}

CUcLiveOnDemand::~CUcLiveOnDemand() {
  // The sink and current player go first: a callback from a player being destroyed then finds no
  // sink to send through and no player to restart. m_pPlayer only points at an entry of m_players,
  // so it is not destroyed separately.
  m_pSink = nullptr;
  m_pPlayer = nullptr;
  for (auto& entry : m_players) m_factory.destroy(entry.second);
  m_players.clear();
}

int CUcLiveOnDemand::Init(ILivedemandSink* sink) {
  LOG_THIS_INFO("CUcLiveOnDemand::Init " << static_cast<void*>(sink));
  m_pSink = sink;
  return 0;
}

// Encodes pdu into a package of its own length and hands it to the sink. An encoding failure gives
// kFail; without a sink the message is dropped and the result is 0. Only OnDataIndation passes the
// result on.
template <class Pdu>
int CUcLiveOnDemand::Send(const Pdu& pdu, WORD flag) {
  CDataPackage package(static_cast<unsigned>(pdu.GetLength()));
  if (pdu.Encode(package) != 0) return kFail;
  return m_pSink ? m_pSink->OnSendLiveData(package, flag) : 0;
}

// Finds the player of a local item owned by this user, creating it when create is set. Players are
// kept by path, not by whole ID, so IDs that differ only in name share one, and a player stays in
// the map after a stop until the kernel is destroyed. Null means a foreign owner, another kind of
// item, no player yet, or a failed creation or Init.
IUcLocalFilePlayer* CUcLiveOnDemand::FindAndNewPlayer(const std::string& id, BOOL create) {
  LOG_THIS_INFO("CUcLiveOnDemand::FindAndNewPlayer strFileUrl=" << id);
  VOD_TYPE type = VOD_TYPE_SERVER;
  long long owner = 0;
  std::string name, path, conference, site, service;
  ILivedemandSink::DecodeID(id, type, owner, name, path, conference, site, service);
  if (owner != m_llglobaluserid) {
    LOG_THIS_WARN("CUcLiveOnDemand::FindAndNewPlayer owner " << owner << " is not " << m_llglobaluserid);
    return nullptr;
  }
  if (type != VOD_TYPE_LOCAL) {
    LOG_THIS_WARN("CUcLiveOnDemand::FindAndNewPlayer owner " << owner << " user " << m_llglobaluserid
                                                              << " kind " << static_cast<int>(type));
    return nullptr;
  }
  auto found = m_players.find(path);
  if (found != m_players.end()) return found->second;
  if (!create) return nullptr;
  IUcLocalFilePlayer* player = m_factory.create(this);
  if (!player) return nullptr;
  if (player->Init(path, nullptr) != 0) {
    LOG_THIS_WARN("CUcLiveOnDemand::FindAndNewPlayerstrlocalfile=" << "strlocalfile=" << path);
    // Nobody would keep it: it goes now, and the caller sees the failure.
    m_factory.destroy(player);
    return nullptr;
  }
  m_players[path] = player;
  return player;
}

// Takes a full item ID, not a bare path, because the lookup decodes owner and kind from it; it
// never creates a player.
IUcLocalFilePlayer* CUcLiveOnDemand::FindPlayerOfUrl(const std::string& url) { return FindAndNewPlayer(url, 0); }

int CUcLiveOnDemand::StartLiveOnDemand(const std::string& id, DWORD time, BOOL local, int loops) {
  LOG_THIS_INFO("CUcLiveOnDemand::StartLiveOnDemand strFileUrl=" << id << " local " << static_cast<int>(local)
                                                                 << " m_strFileUrl " << m_strFileUrl);
  // m_strFileUrl is the one item being shared. Starting it again succeeds without a new request;
  // starting another is refused until the first has been cleared.
  if (m_strFileUrl == id) return 0;
  if (!m_strFileUrl.empty()) {
    LOG_THIS_ERROR("CUcLiveOnDemand::StartLiveOnDemand, file play alread start m_strFileUrl "
                   << m_strFileUrl << " strFileUrl " << id);
    return kFail;
  }
  if (local) {
    IUcLocalFilePlayer* player = FindAndNewPlayer(id, 1);
    if (!player) {
      LOG_THIS_ERROR("CUcLiveOnDemand::StartLiveOnDemand, pFile=" << static_cast<void*>(player));
      return kFail;
    }
    player->SetOpt(MULTIFILE_OPT_VIDEOCODEC, &m_videoParam);
    player->SetOpt(MULTIFILE_OPT_AUDIOCODEC, &m_audioInfo);
    if (player->StartPlayer() != 0) return kFail;
    player->PausePlayer(1);  // until the server confirms
  }
  // Set before the request goes out, because the local play branch of OptLiveOnDemand puts
  // m_strFileUrl into its message and clears it on failure.
  m_strFileUrl = id;
  return OptLiveOnDemand(uc_live_on_demand_opt_play, id, time, local, loops);
}

// Carries out a local operation on the player, then tells the server. A local play sends the
// file's description and returns early; a remote play, a skip or a stop sends the generic request.
// Send results are not passed on, so 0 does not prove that the message went out.
int CUcLiveOnDemand::OptLiveOnDemand(uc_live_on_demand_opt_type operation, const std::string& id, DWORD time,
                                     BOOL local, int loops) {
  LOG_THIS_INFO("CUcLiveOnDemand::OptLiveOnDemand opt_type " << static_cast<int>(operation) << " id " << id
                                                             << " time " << time << " local "
                                                             << static_cast<int>(local) << " loops " << loops);
  // Reset on each operation, so only a local stop leaves a time here for OnStop to send; after a
  // natural end OnStop sends 0.
  m_dwStopTimeStamp = 0;
  if (local) {
    if (operation == uc_live_on_demand_opt_play) {
      m_pPlayer = FindAndNewPlayer(id, 1);
      if (!m_pPlayer) {
        m_strFileUrl.clear();
        return kFail;
      }
      m_pPlayer->SetOpt(MULTIFILE_OPT_VIDEOCODEC, &m_videoParam);
      m_pPlayer->SetOpt(MULTIFILE_OPT_AUDIOCODEC, &m_audioInfo);
      int rv = m_pPlayer->GetOpt(MULTIFILE_OPT_MEDIAINFO, &m_mediaInfo);
      m_fileInfo.m_llTotalTime = m_mediaInfo.m_llTotalTime;
      m_fileInfo.bHaveAudio = m_mediaInfo.bHaveAudio;
      m_fileInfo.bHaveVideo = m_mediaInfo.bHaveVideo;
      if (m_fileInfo.bHaveVideo) {
        // The announced size is the one set for the codec, not the size read from the file.
        m_fileInfo.m_wVideoWidth = static_cast<uint16_t>(m_videoParam.cx);
        m_fileInfo.m_wVideoHeight = static_cast<uint16_t>(m_videoParam.cy);
      }
      m_fileInfo.m_iAudioCodecType = m_audioInfo.codecType;
      if (rv != 0) {
        m_strFileUrl.clear();
        return rv;
      }
      m_iLocalLoopCount = loops;
      m_iCurrentLooped = 0;
      CUcLiveOnDemandLocalFileInfo info(m_fileInfo.bHaveAudio, m_fileInfo.m_iAudioCodecType, m_fileInfo.bHaveVideo,
                                        m_fileInfo.m_wVideoWidth, m_fileInfo.m_wVideoHeight, m_fileInfo.m_iVideoFps,
                                        m_fileInfo.m_llTotalTime, m_strFileUrl, m_dwFileInfoExtra, loops, time);
      Send(info, 1);
      return 0;
    }
    if (operation == uc_live_on_demand_opt_stop) {
      m_dwStopTimeStamp = time;
      // Cleared before StopPlayer: were the player to report its end during that call, a count
      // left at 3 or -1 could start it again.
      m_iLocalLoopCount = 0;
      if (m_pPlayer) m_pPlayer->StopPlayer();
      m_pPlayer = nullptr;
    } else if (operation == uc_live_on_demand_opt_skip) {
      if (m_pPlayer) m_pPlayer->SeekFile(time);
    }
  }
  CUcLiveOnDemandLiveFile_extension request(operation, id, time, loops);
  Send(request, 1);
  return 0;
}

int CUcLiveOnDemand::StopLiveOnDemand(const std::string& id, DWORD time, BOOL local) {
  OptLiveOnDemand(uc_live_on_demand_opt_stop, id, time, local, 1);
  // Cleared without waiting for the server, so another item can start at once. The late stop
  // confirmation compares IDs before clearing and leaves that new item alone.
  m_strFileUrl.clear();
  m_iLocalLoopCount = 0;
  m_iCurrentLooped = 0;
  return 0;
}

int CUcLiveOnDemand::SkipLiveOnDemand(const std::string& id, DWORD time, BOOL local) {
  return OptLiveOnDemand(uc_live_on_demand_opt_skip, id, time, local, 1);
}

int CUcLiveOnDemand::PauseLiveOnDemand(const std::string& id, DWORD time, BOOL local, BOOL pause) {
  // Acts on the player at once, before the server answers. The request's last value is inverted, 0
  // for pause and 1 for resume, and the answers are read the same way: 0 means paused.
  if (local && m_pPlayer) m_pPlayer->PausePlayer(pause ? 1 : 0);
  CUcLiveOnDemandLiveFile request(uc_live_on_demand_opt_pause, local ? std::string() : id, time, pause ? 0 : 1);
  Send(request, 1);
  LOG_THIS_INFO("CUcLiveOnDemand::PauseLiveOnDemand " << id << " pause " << static_cast<int>(pause));
  return 0;
}

int CUcLiveOnDemand::ReceivedData(CDataPackage& data) {
  // HandleResponse calls m_pSink without checking it, so a kernel without a sink must stop here.
  if (!m_pSink) {
    UC_ASSERT(m_pSink);
    return kFail;
  }
  CUcLiveOnDemandBase* raw = nullptr;
  int rv = CUcLiveOnDemandBase::DecodePdu(data, raw);
  CSmartPointer<CUcLiveOnDemandBase> pdu(raw);
  if (rv != 0 || !raw) {
    LOG_THIS_ERROR("CUcLiveOnDemand::ReceivedData can not decode pdu " << rv);
    return kFail;
  }
  HandleResponse(raw);
  return 0;
}

// The type number decides the cast, so each case must match the class DecodePdu made for it. The
// sink is told before m_strFileUrl is cleared, so while the old ID is held, a start for another
// item made from inside a failed-play callback is still refused.
void CUcLiveOnDemand::HandleResponse(CUcLiveOnDemandBase* base) {
  switch (base->GetType()) {
    case 2006: {
      auto* r = static_cast<CUcLiveOnDemandLiveFileRspn*>(base);
      switch (r->GetOperation()) {
        case uc_live_on_demand_opt_play:
          m_pSink->OnStartLiveOnDemandConfirm(r->GetResult(), r->GetFileUrl(), r->GetTimeStamp(), 0, 0);
          if (r->GetResult() != 0) {
            m_strFileUrl.clear();
            m_iLocalLoopCount = m_iCurrentLooped = 0;
          }
          break;
        case uc_live_on_demand_opt_skip:
          m_pSink->OnSkipLiveOnDemandConfirm(r->GetResult(), r->GetFileUrl(), r->GetTimeStamp());
          break;
        case uc_live_on_demand_opt_stop:
          m_pSink->OnStopLiveOnDemandConfirm(r->GetResult(), r->GetFileUrl(), r->GetTimeStamp(), 0);
          if (r->GetFileUrl() == m_strFileUrl) m_strFileUrl.clear();
          break;
        case uc_live_on_demand_opt_pause:
          // This form of answer carries the pause state in the time stamp, 0 being paused, so the
          // sink gets 0 as the time.
          m_pSink->OnPauseLiveOnDemandConfirm(r->GetResult(), r->GetFileUrl(), 0, r->GetTimeStamp() == 0);
          break;
        default:
          break;
      }
      LOG_THIS_INFO("CUcLiveOnDemand::ReceivedData type " << static_cast<int>(r->GetOperation()));
      break;
    }
    case 2007: {
      auto* s = static_cast<CUcLiveOnDemandtypeLiveStatus*>(base);
      m_pSink->OnPlayLiveStatus(s->GetFileUrl(), s->GetPosition());
      // Whatever item the status names becomes the current one, so a participant that never called
      // StartLiveOnDemand also refuses to start a second item.
      m_strFileUrl = s->GetFileUrl();
      break;
    }
    case 2009: {
      auto* r = static_cast<CUcLiveOnDemandLiveFileRspnEx*>(base);
      if (r->GetOperation() == uc_live_on_demand_opt_play) {
        m_pSink->OnStartLiveOnDemandConfirm(r->GetResult(), r->GetFileUrl(), r->GetTimeStamp(),
                                            static_cast<int>(r->GetExtenValue()), 0);
        if (r->GetResult() != 0) {
          m_strFileUrl.clear();
          m_iLocalLoopCount = m_iCurrentLooped = 0;
          LOG_THIS_INFO("uc_live_on_demand_opt_play pRspn->GetFileUrl()="
                        << r->GetFileUrl() << ",uc_live_on_demand_opt_play,pRspn->GetResult()=" << r->GetResult());
        }
      } else if (r->GetOperation() == uc_live_on_demand_opt_pause) {
        m_pSink->OnPauseLiveOnDemandConfirm(r->GetResult(), r->GetFileUrl(), r->GetTimeStamp(),
                                            r->GetExtenValue() == 0);
      }
      break;
    }
    case 2010: {
      auto* r = static_cast<CUcLiveOnDemandLiveFileRspnEx1*>(base);
      const std::string& url = r->GetFileUrl();
      switch (r->GetOperation()) {
        case uc_live_on_demand_opt_play:
          m_pSink->OnStartLiveOnDemandConfirm(r->GetResult(), url, r->GetTimeStamp(),
                                              static_cast<int>(r->GetExtenValue()), r->GetstartTimeStamp());
          if (r->GetResult() == 0) {
            // StartLiveOnDemand left the local player paused. Seeking before the pause is lifted
            // makes playback begin at the confirmed start position. Participants who do not own
            // the item get null from the owner check and do nothing here.
            IUcLocalFilePlayer* player = FindPlayerOfUrl(url);
            if (player && !player->IsRunning()) {
              player->SeekFile(r->GetstartTimeStamp());
              player->PausePlayer(0);
            }
          } else {
            m_strFileUrl.clear();
            m_iLocalLoopCount = m_iCurrentLooped = 0;
          }
          LOG_THIS_INFO("uc_live_on_demand_opt_play total time stamp=" << r->GetTimeStamp()
                                                                       << " pRspn->GetResult()=" << r->GetResult());
          break;
        case uc_live_on_demand_opt_skip:
          m_pSink->OnStartLiveOnDemandConfirm(r->GetResult(), url, r->GetTimeStamp(),
                                              static_cast<int>(r->GetExtenValue()), r->GetstartTimeStamp());
          LOG_THIS_INFO("uc_live_on_demand_opt_skip total time stamp=" << r->GetTimeStamp() << " start time stamp="
                                                                       << r->GetstartTimeStamp());
          if (FindPlayerOfUrl(url) && m_pPlayer) m_pPlayer->SeekFile(r->GetTimeStamp());
          break;
        case uc_live_on_demand_opt_stop: {
          // Here the start time stamp holds the time played and the time stamp the total, while a
          // 2006 stop gives the time played in the time stamp and a total of 0.
          m_pSink->OnStopLiveOnDemandConfirm(r->GetResult(), url, r->GetstartTimeStamp(), r->GetTimeStamp());
          IUcLocalFilePlayer* player = FindPlayerOfUrl(url);
          if (player) {
            m_iLocalLoopCount = 0;
            player->StopPlayer();
          }
          if (url == m_strFileUrl) m_strFileUrl.clear();
          break;
        }
        case uc_live_on_demand_opt_pause:
          m_pSink->OnPauseLiveOnDemandConfirm(r->GetResult(), url, r->GetTimeStamp(), r->GetExtenValue() == 0);
          break;
        case uc_live_on_demand_opt_file_init:
          m_pSink->OnFileInit(r->GetResult(), url, r->GetTimeStamp());
          // url is matched against the path part of the current item, not against the whole ID as
          // in the stop case.
          if (UrlOf(m_strFileUrl) == url) m_strFileUrl.clear();
          break;
        default:
          break;
      }
      LOG_THIS_INFO("CUcLiveOnDemand::uc_live_on_demand_type_live_file_result_Ex1 type "
                    << static_cast<int>(r->GetOperation()) << " start time stamp " << r->GetstartTimeStamp()
                    << " url " << url << " exten value " << r->GetExtenValue());
      break;
    }
    case 2002:
    case 2004:
      break;
    default:
      LOG_THIS_ERROR("CUcLiveOnDemand.ReceivedData.switch pduBase->GetType()=" << base->GetType());
      break;
  }
}

int CUcLiveOnDemand::OnFilePlayPostion(long long position, unsigned char atEnd, const std::string& file) {
  if (!atEnd) {
    CUcLiveOnDemandtypeLiveStatus status(m_strFileUrl, static_cast<unsigned int>(position));
    Send(status, 1);
    return 0;
  }
  LOG_THIS_INFO("CUcLiveOnDemand.OnFilePlayPostion.else m_iCurrentLooped=" << m_iCurrentLooped
                                                                           << ", m_iLocalLoopCount"
                                                                           << m_iLocalLoopCount);
  // Counts finished rounds. With 3 loops, rounds 1 and 2 restart the player and round 3 ends the
  // sharing, so the file plays three times; -1 repeats without end. The restart itself sends no
  // message.
  ++m_iCurrentLooped;
  if (m_iCurrentLooped < m_iLocalLoopCount || m_iLocalLoopCount == -1) {
    if (m_pPlayer) {
      m_pPlayer->StopPlayer();
      m_pPlayer->StartPlayer();
    }
  } else {
    OnStop(static_cast<DWORD>(m_mediaInfo.m_llTotalTime), file);
    if (m_pPlayer) m_pPlayer->StopPlayer();
    m_pPlayer = nullptr;
  }
  return 0;
}

// Tells the server that the current item has ended. m_strFileUrl is then cleared, so a second call
// sends nothing; totalPlayed and file are only logged.
int CUcLiveOnDemand::OnStop(DWORD totalPlayed, const std::string& file) {
  LOG_THIS_INFO("CUcLiveOnDemand::OnStop dwTotalPlayedTimestamp " << totalPlayed << " " << m_strFileUrl << " "
                                                                  << file);
  if (!m_strFileUrl.empty()) {
    CUcLiveOnDemandLiveFile_extension stop(uc_live_on_demand_opt_stop, m_strFileUrl, m_dwStopTimeStamp, 0);
    Send(stop, 1);
  }
  m_strFileUrl.clear();
  return 0;
}

// Media data goes out under its own flag, where the control messages use 1, and the caller gets
// the send result back.
int CUcLiveOnDemand::OnDataIndation(CDataPackage& packet, const unsigned short& dataFlag, unsigned int timeStamp) {
  CUcLiveOnDemandLocalFileData message(packet, dataFlag, timeStamp);
  if (!m_pSink) return 0;
  return Send(message, dataFlag);
}

// The option fixes the type behind argument: a long long for the user ID, a _UcMultiMediafileInfo
// for the file information. The user ID has to be set before a local item is used, since
// FindAndNewPlayer refuses items of another owner. Other options and a null argument are ignored
// with 0.
int CUcLiveOnDemand::SetOpt(MULTIFILE_OPT_TYPE option, void* argument) {
  if (option == MULTIFILE_OPT_USERID && argument) {
    m_llglobaluserid = *static_cast<const long long*>(argument);
  } else if (option == MULTIFILE_OPT_FILEINFO && argument) {
    m_fileInfo = *static_cast<const _UcMultiMediafileInfo*>(argument);
    m_audioInfo.codecType = m_fileInfo.m_iAudioCodecType;
    switch (m_audioInfo.codecType) {
      case 106:
        m_audioInfo.sampleRate = 44100;
        m_audioInfo.channels = 2;
        m_audioInfo.bitrate = 48000;
        m_audioInfo.smft = 1;
        break;
      case 104:
        m_audioInfo.sampleRate = 11025;
        m_audioInfo.channels = 1;
        m_audioInfo.smft = 1;
        break;
      case 97:
        m_audioInfo.sampleRate = 16000;
        m_audioInfo.channels = 1;
        m_audioInfo.smft = 1;
        break;
      default:
        break;
    }
    // m_strFile is a full item ID here. The settings are kept even when no player results, and
    // StartLiveOnDemand hands them to the player again.
    IUcLocalFilePlayer* player = FindAndNewPlayer(m_fileInfo.m_strFile, 1);
    if (player) player->SetOpt(MULTIFILE_OPT_AUDIOCODEC, &m_audioInfo);
    m_videoParam.m_iFps = m_fileInfo.m_iVideoFps;
    m_videoParam.cx = m_fileInfo.m_wVideoWidth;
    m_videoParam.cy = m_fileInfo.m_wVideoHeight;
    m_videoParam.m_iWide = m_fileInfo.m_iWide;
    if (player) player->SetOpt(MULTIFILE_OPT_VIDEOCODEC, &m_videoParam);
  }
  return 0;
}

// For MULTIFILE_OPT_MEDIAINFO, argument is both input and output: m_strFile names the item and the
// media fields are filled in. The player is created if needed, and a later start reuses it.
// Without a player the fields stay unchanged and the result is still 0.
int CUcLiveOnDemand::GetOpt(MULTIFILE_OPT_TYPE option, void* argument) {
  if (option != MULTIFILE_OPT_MEDIAINFO) return 0;
  if (!argument) return kFail;
  _UcMultiMediafileInfo* info = static_cast<_UcMultiMediafileInfo*>(argument);
  IUcLocalFilePlayer* player = FindAndNewPlayer(info->m_strFile, 1);
  if (!player) return 0;
  player->GetOpt(MULTIFILE_OPT_MEDIAINFO, &m_mediaInfo);
  info->bHaveAudio = m_mediaInfo.bHaveAudio;
  info->bHaveVideo = m_mediaInfo.bHaveVideo;
  info->m_iVideoFps = m_mediaInfo.m_iFrameRate;
  info->m_llTotalTime = m_mediaInfo.m_llTotalTime;
  info->m_wVideoWidth = static_cast<uint16_t>(m_mediaInfo.m_size.width);
  info->m_wVideoHeight = static_cast<uint16_t>(m_mediaInfo.m_size.height);
  m_fileInfo.m_llTotalTime = m_mediaInfo.m_llTotalTime;
  m_fileInfo.bHaveAudio = m_mediaInfo.bHaveAudio;
  m_fileInfo.bHaveVideo = m_mediaInfo.bHaveVideo;
  return 0;
}
