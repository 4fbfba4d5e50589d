// Config: the engine's store of what it knows about the meeting: the launch parameters, the
// application's overrides (ExtraInitParam) and the meeting configuration document "conf" that
// the server hands out at the join and again on every change. It reports most values to the
// application as settings the moment it reads them, hands feature records to the modules, and
// fetches the music list, the video logo and the co-browse address list itself.
//
// Threads: a process-wide singleton (Singleton<Config>) of the engine main thread; everything
// writes and reads it there. It owns its three download objects and the ExtraInitParam copy;
// the module sinks are not owned.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "engine/http/http_get_file.h"
#include "engine/pdu/pdu_records.h"
#include "engine/sdk/config_features.h"
#include "engine/include/extra_init_param.h"
#include "engine/sdk/launch_param.h"
#include "engine/sdk/xml_bounds.h"

class TiXmlElement;

class Config : public IHttpGetFileSink {
 public:
  // A meeting configuration from the network is held to these before it is read.
  static constexpr XmlLimits kLimits{1024 * 1024, 32, 20000};

  Config();
  virtual ~Config();
  Config(const Config&) = delete;
  Config& operator=(const Config&) = delete;

  // Reads one "conf" document: updateAfter 0 for the configuration of the join, 1 for a later
  // broadcast (which changes only what is read always). False, with nothing changed, when the
  // text breaks the limits, is not well-formed or has no "conf".
  BOOL OnConfigUpdate(const std::string& strMsgXML, BOOL updateAfter);

  // url with the local user and the meeting appended as query parameters, every value
  // percent-encoded; empty for an empty url.
  std::string MakeUrlParam(const std::string& url) const;

  // Stores a copy of the application's record (the first call makes it); null is ignored.
  void SetExtraInitParam(const ExtraInitParam* param);
  const ExtraInitParam* GetExtraInitParam() const { return m_pExtraInitParam; }

  void SetAsSink(IAsFeatureSink* sink) { m_pAsSink = sink; }
  void SetFtSink(IFtFeatureSink* sink) { m_pFtSink = sink; }
  void SetLodSink(ILodFeatureSink* sink) { m_pLodSink = sink; }
  void SetVideoLogoSink(IVideoLogoSink* sink) { m_pVideoLogoSink = sink; }

  void OnDownloadResult(int nResult, IHttpGetFile* file) override;
  void OnDownloadPercent(BYTE percent, IHttpGetFile* file) override;

  IHttpGetFile* m_pMusicGet = nullptr;
  IHttpGetFile* m_pLogoGet = nullptr;
  IHttpGetFile* m_pCobrowseGet = nullptr;
  uint32_t m_webLayout = 0;
  BYTE defaultPushWebUsercount = 0;
  BYTE defaultPushWebUserList = 0;
  MeetLaunchParam m_initParam;
  CUCRosterInfo m_myRoster;
  std::string m_strHostPassword;
  BYTE m_bNeedPing = 0;
  BYTE m_bFakeUser = 0;
  BYTE m_bInvisibleUser = 0;
  uint32_t m_classType = 0;
  int32_t m_endAlertInterval = 0;
  int32_t m_endAlertTimes = 0;
  int32_t m_classEnd = 0;
  int32_t m_classBegin = 0;
  uint32_t m_padFlags = 0;
  int32_t m_padDelay = 0;
  BYTE m_bVideoEnable = 0;
  int32_t m_videoWidth = 0;
  int32_t m_videoHeight = 0;
  int32_t m_videoMaxFps = 0;
  BYTE m_bVideoAutoFps = 0;
  int32_t m_videoMaxCount = 4;
  int32_t m_logoWidth = 0;
  int32_t m_logoHeight = 0;
  std::string VideoLogoImageData;
  int32_t m_videoAlgorithm = 0;
  BYTE m_bDocEnable = 0;
  int32_t m_docMaxCount = 0;
  std::map<std::string, std::string> DocServerSaved;
  BYTE m_bFtEnable = 0;
  int32_t m_ftMaxCount = 0;
  int32_t m_ftMaxSize = 0;
  BYTE m_bAudioEnable = 0;
  int32_t m_audioCodec = 0;
  std::string m_strEventUrl;
  std::string m_strWebApiUrl;
  std::string m_strDiagnoseUploadUrl;
  std::string m_strMacLodPluginUrl;
  std::string m_strRecordingAssistantUrl;
  // The site's user guide ("HelpUrl"), which the application's help opens.
  std::string m_strHelpUrl;
  BYTE m_bAsEnable = 0;
  BYTE m_bAsDoubleStream = 0;
  int32_t m_asMaxFps = 3;
  BYTE m_bAsAutoScale = 0;
  BYTE m_bAsComposition = 0;
  int32_t m_asCompositionFps = 0;
  BYTE m_bLodEnable = 0;
  std::list<LiveOnDemandInfo> m_lodRecords;
  std::string m_strLodPluginUrl;
  std::list<RelayInfo> m_relayRecords;
  BYTE m_bQaEnable = 0;
  std::string m_strQaPushUrl;
  int32_t m_qaMinInterval = 0;
  BYTE m_bVoteEnable = 0;
  std::list<std::string> m_voteRecords;
  BYTE m_bChatEnable = 0;
  BYTE m_bDisableAttendeePrivate = 0;
  std::string m_strChatPushUrl;
  std::string m_strRollcallUrl;
  BYTE m_bBarrage = 0;
  BYTE m_bRecordEnable = 0;
  BYTE m_bAutoRecord = 0;
  BYTE m_bRecordAutoMode2 = 0;
  BYTE m_bStopAction = 0;
  std::string m_strStopAction;
  BYTE m_bBroadcastEnable = 0;
  int32_t m_broadcastLongDelay = 0;
  BYTE m_bTextcastImmediate = 0;
  BYTE m_bBroadcastAutoMode = 0;
  std::string m_strMeetingUrl;
  std::string m_strMeetingNumber;
  std::string m_strMeetingPassword;
  std::string m_strUploadCtrlServerUrl;
  std::string m_strTelMeetingXml;
  BYTE m_bTelMeeting = 0;
  std::string m_strPrivilegeXml;
  std::string m_strIcon;
  BYTE m_bMusicEnable = 0;
  std::string m_strMusicUrl;
  std::string m_strLeavingAction;
  BYTE m_bCobrowseEnable = 0;
  std::string m_strCobrowseUrls;
  BYTE m_bHongbaoEnable = 0;
  std::string m_strHongbaoApi;
  BYTE m_bDashangEnable = 0;
  std::string m_strDashangApi;
  std::string m_strInteractApi;
  int32_t m_branding = 0;
  std::string m_strRewardRange;
  BYTE m_bUserNotify = 1;
  BYTE m_bDocPreview = 0;
  ExtraInitParam* m_pExtraInitParam = nullptr;
  std::string m_strErrReportUrl;
  BYTE m_bRecordRemind = 0;
  BYTE m_bRecordAssistant = 0;
  int32_t m_recordRemindInterval = 0;
  int32_t m_scene = 0;

  // The first logo address read in this process.
  static std::string& VideoLogoUrl();

 private:
  void ReadAlways(const TiXmlElement* conf);
  void ReadJoinOnly(const TiXmlElement* conf);
  void ReadJoinOnlyModules(const TiXmlElement* conf);
  void ReadEveryTime(const TiXmlElement* conf, BOOL updateAfter);
  void ReadEveryTimeServices(const TiXmlElement* conf);
  void ReadVideo(const TiXmlElement* video);
  void ReadRecord(const TiXmlElement* record);
  void ReadLodAndRelay(const TiXmlElement* conf, BOOL updateAfter);
  void ReadSharing(const TiXmlElement* conf);
  void ReadFileTransfer(const TiXmlElement* conf);
  void HandLogoToModules();
  void LogDocument(const TiXmlElement* conf) const;

  IAsFeatureSink* m_pAsSink = nullptr;
  IFtFeatureSink* m_pFtSink = nullptr;
  ILodFeatureSink* m_pLodSink = nullptr;
  IVideoLogoSink* m_pVideoLogoSink = nullptr;
};
