// The media-file sharing kernel's interfaces: ILivedemandInterface (made by
// CreateLiveOnDemandInterface, freed by DestroyLiveOnDemandInterface) and the module's callback
// ILivedemandSink, with the media item ID text that names every item. Everything runs on the
// engine main thread.
#pragma once

#include <string>

#include "engine/base/data_package.h"
#include "engine/base/engine_types.h"
#include "engine/base/export.h"
#include "engine/outside/mediaplayer/file_player.h"

// Option codes shared by the kernel and the local file player.
enum MULTIFILE_OPT_TYPE {
  MULTIFILE_OPT_MEDIAINFO = 0,
  MULTIFILE_OPT_FILEINFO = 1,
  MULTIFILE_OPT_AUDIOCODEC = 2,
  MULTIFILE_OPT_VIDEOCODEC = 3,
  MULTIFILE_OPT_USERID = 4,
};

struct _UCVieoSize {
  virtual ~_UCVieoSize() = default;
  int width = 0;
  int height = 0;
};

// What a local file player reports about its file (option 0).
struct _UCMultiMediaInfo {
  virtual ~_UCMultiMediaInfo() = default;
  bool bHaveAudio = false;
  bool bHaveVideo = false;
  int m_iFrameRate = 0;
  _UCVieoSize m_size;
  _UCVieoSize m_displaySize;
  long long m_llTotalTime = 0;
};

enum VOD_TYPE : int { VOD_TYPE_LOCAL = 1, VOD_TYPE_SERVER = 2, VOD_TYPE_RELAY = 3 };

class ILivedemandSink {
 public:
  virtual void OnStartLiveOnDemandConfirm(int result, const std::string& id, DWORD totalTime, int loops,
                                          DWORD startPos) = 0;
  virtual void OnStopLiveOnDemandConfirm(int result, const std::string& id, DWORD playedTime, DWORD totalTime) = 0;
  virtual void OnSkipLiveOnDemandConfirm(int result, const std::string& id, DWORD time) = 0;
  virtual void OnPauseLiveOnDemandConfirm(int result, const std::string& id, DWORD time, BYTE paused) = 0;
  virtual void OnFileInit(int result, const std::string& id, DWORD totalTime) = 0;
  virtual void OnPlayLiveStatus(const std::string& id, DWORD position) = 0;
  // One message for the conference server; the send result.
  virtual int OnSendLiveData(CDataPackage& message, WORD dataFlag) = 0;

  // The item ID: kind, owner, name and the file path or URL (or, for a relay item, the site,
  // conference and service type), joined by "*". Only the name may hold "*".
  static void EncodeID(std::string& id, VOD_TYPE type, long long owner, const std::string& name,
                       const std::string& url, const std::string& conferenceId, const std::string& siteId,
                       const std::string& serviceType);
  // Fills the outputs; a relay item leaves url as it was, the other kinds the relay fields.
  static void DecodeID(const std::string& id, VOD_TYPE& type, long long& owner, std::string& name, std::string& url,
                       std::string& conferenceId, std::string& siteId, std::string& serviceType);

 protected:
  ~ILivedemandSink() = default;
};

class ILivedemandInterface {
 public:
  virtual int Init(ILivedemandSink* sink) = 0;
  virtual int StartLiveOnDemand(const std::string& id, DWORD time, BOOL local, int loops) = 0;
  virtual int StopLiveOnDemand(const std::string& id, DWORD time, BOOL local) = 0;
  virtual int SkipLiveOnDemand(const std::string& id, DWORD time, BOOL local) = 0;
  virtual int PauseLiveOnDemand(const std::string& id, DWORD time, BOOL local, BOOL pause) = 0;
  virtual int ReceivedData(CDataPackage& data) = 0;
  virtual int SetOpt(MULTIFILE_OPT_TYPE option, void* argument) = 0;
  virtual int GetOpt(MULTIFILE_OPT_TYPE option, void* argument) = 0;
  virtual ~ILivedemandInterface() = default;
};

extern "C" {
CORVANE_EXPORT ILivedemandInterface* CreateLiveOnDemandInterface();
// Null is ignored; 0.
CORVANE_EXPORT int DestroyLiveOnDemandInterface(ILivedemandInterface* kernel);
}
