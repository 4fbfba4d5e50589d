// CUcLiveOnDemand: the media-file sharing kernel. It turns the module's start, skip, stop and
// pause of a media item into media-on-demand messages for the conference server (handed back to
// the module through ILivedemandSink::OnSendLiveData), plays the local user's own files through
// one local file player per path, relays the players' units (2021) and positions (2007), loops
// files as often as asked, and turns the server's answers into sink calls. Engine main thread
// only, and its players' callbacks come from timers of that thread.
#pragma once

#include <map>
#include <string>

#include "engine/media/audio/uni_audio_codec.h"
#include "engine/pdu/live_on_demand_pdu.h"
#include "engine/media/mediafile/live_demand_interface.h"
#include "engine/media/mediafile/local_file_player.h"
#include "engine/media/kernel/video_types.h"

class CUcLiveOnDemand : public ILivedemandInterface, public UcLocalFilePlayerSink {
 public:
  // Where the kernel gets and returns its players: CreateLocalPlayer and DestoryLocalPlayer
  // unless a test installs others (null puts those back).
  struct PlayerFactory {
    IUcLocalFilePlayer* (*create)(UcLocalFilePlayerSink*) = &CreateLocalPlayer;
    int (*destroy)(IUcLocalFilePlayer*) = &DestoryLocalPlayer;
  };
  static void InstallPlayers(const PlayerFactory* factory);

  CUcLiveOnDemand();
  ~CUcLiveOnDemand() override;
  CUcLiveOnDemand(const CUcLiveOnDemand&) = delete;
  CUcLiveOnDemand& operator=(const CUcLiveOnDemand&) = delete;

  virtual int OnStop(DWORD totalPlayed, const std::string& file);

  int Init(ILivedemandSink* sink) override;
  int StartLiveOnDemand(const std::string& id, DWORD time, BOOL local, int loops) override;
  int StopLiveOnDemand(const std::string& id, DWORD time, BOOL local) override;
  int SkipLiveOnDemand(const std::string& id, DWORD time, BOOL local) override;
  int PauseLiveOnDemand(const std::string& id, DWORD time, BOOL local, BOOL pause) override;
  int ReceivedData(CDataPackage& data) override;
  int SetOpt(MULTIFILE_OPT_TYPE option, void* argument) override;
  int GetOpt(MULTIFILE_OPT_TYPE option, void* argument) override;

  int OnFilePlayPostion(long long position, unsigned char atEnd, const std::string& file) override;
  int OnDataIndation(CDataPackage& packet, const unsigned short& dataFlag, unsigned int timeStamp) override;

  const std::string& ActiveItem() const { return m_strFileUrl; }

 private:
  IUcLocalFilePlayer* FindAndNewPlayer(const std::string& id, BOOL create);
  IUcLocalFilePlayer* FindPlayerOfUrl(const std::string& url);
  int OptLiveOnDemand(uc_live_on_demand_opt_type operation, const std::string& id, DWORD time, BOOL local,
                      int loops);
  template <class Pdu>
  int Send(const Pdu& pdu, WORD flag);
  void HandleResponse(CUcLiveOnDemandBase* pdu);

  ILivedemandSink* m_pSink = nullptr;
  std::string m_strFileUrl;
  IUcLocalFilePlayer* m_pPlayer = nullptr;
  std::map<std::string, IUcLocalFilePlayer*> m_players;
  UcVideoCodecParam m_videoParam;
  _UCAudioCodecInfo m_audioInfo;
  _UcMultiMediafileInfo m_fileInfo;
  _UCMultiMediaInfo m_mediaInfo;
  DWORD m_dwStopTimeStamp = 0;
  int m_iLocalLoopCount = 0;
  int m_iCurrentLooped = 0;
  DWORD m_dwFileInfoExtra = 0;  // nothing gives it a value: the file information carries 0
  long long m_llglobaluserid = 0;
  PlayerFactory m_factory;
};
