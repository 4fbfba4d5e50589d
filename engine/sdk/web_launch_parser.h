// WebLaunchParser: the launch front end. From a launch code (or explicit values) it posts the
// event-parameter request to the web portal, downloads the launch INI named in the reply,
// checks the client version against the INI's range and reads the launch parameters into
// Config. Every launch that gets past decoding ends in exactly one OnWebLaunch, or in the
// upgrade notice when the client version is outside the accepted range. A portal that does not
// answer within kReplyLimitSeconds ends the launch with a failure.
//
// Threads: engine main thread only; the web-service access and the download report there. The
// parser owns its access and holds one reference to its download object. The derived class
// provides the setting channel, the launch end and the upgrade notice.
#pragma once

#include <string>

#include "engine/http/http_get_file.h"
#include "engine/sdk/setting_channel.h"
#include "engine/thread/timer_wrapper.h"

class IWebServiceAccess;

class WebLaunchParser : public IHttpGetFileSink, public ISettingChannel {
 public:
  static constexpr unsigned kReplyLimitSeconds = 60;  // the access's own request time limit
  static constexpr int kMaxDataCentres = 256;

  WebLaunchParser();
  virtual ~WebLaunchParser();
  WebLaunchParser(const WebLaunchParser&) = delete;
  WebLaunchParser& operator=(const WebLaunchParser&) = delete;

  // 1 when the code was decoded and the request queued; 0 for a malformed code.
  BOOL ParseWithLaunchCode(const std::string& launchCode);
  // 1 when the request was queued.
  BOOL ParseWithLaunchParam(const std::string& webApi, long long siteId, const std::string& eventId,
                            long long userId);
  // Reads the launch parameters at once; OnWebLaunch comes before it returns. 1.
  BOOL ParseWithParam(const std::string& text);
  // Reads the launch parameters into Config and ends the launch; 1 when read, 0 (after a
  // failed OnWebLaunch) when the text breaks the limits.
  BOOL ParseWithINI(const std::string& text);
  // 1 when the application says it runs on a phone.
  BOOL IsPhone();

  // The portal's answer, from the web-service access.
  void OnPostMessageResult(int nResult, const std::string& strMsgID, const std::string& strReturnMsg);
  virtual void OnWebLaunch(unsigned char success, const std::string& text) = 0;
  void OnDownloadResult(int result, IHttpGetFile* file) override;
  void OnDownloadPercent(BYTE percent, IHttpGetFile* file) override;

  const std::string& ParamIni() const { return m_strParamIni; }
  const std::string& UpdateFile() const { return m_strUpdateFile; }

 protected:
  // The client version lies outside the accepted range: tell the application where the update is.
  virtual void NotifyUpgrade(const std::string& downloadUrl) = 0;

 private:
  class CReplyTimer : public CTimerWrapperSink {
   public:
    explicit CReplyTimer(WebLaunchParser& parser) : m_parser(parser) {}
    void OnTimer(CTimerWrapper*) override { m_parser.OnReplyTimeout(); }

   private:
    WebLaunchParser& m_parser;
  };

  class CAccessSink;

  BOOL PostRequest(const std::string& url, const std::string& document);
  void OnReplyTimeout();
  void NewAccess();
  void DropAccess();
  void CheckVersionAndRead(const std::string& iniText);

  IWebServiceAccess* m_pWebAccess = nullptr;
  CAccessSink* m_pAccessSink = nullptr;
  IHttpGetFile* m_pGetFile = nullptr;
  std::string m_strParamIni;
  std::string m_strUpdateFile;
  CReplyTimer m_replySink{*this};
  CTimerWrapper m_replyTimer;
};
