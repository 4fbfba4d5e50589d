#include "engine/sdk/web_launch_parser.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "engine/base/log_wrapper.h"
#include "engine/sdk/config.h"
#include "engine/sdk/event_param_reply.h"
#include "engine/include/corvane.h"
#include "engine/include/room_event.h"
#include "engine/sdk/ini_parser.h"
#include "engine/sdk/launch_code.h"
#include "engine/sdk/singleton.h"
#include "engine/sdk/version.h"

namespace {

const char* const kError = "Error!";

std::string Unsigned(long long value) {
  char text[24];
  snprintf(text, sizeof(text), "%" PRIu64, static_cast<uint64_t>(value));
  return text;
}

bool IsHttps(const std::string& url) {
  return url.size() > 8 && strncasecmp(url.c_str(), "https://", 8) == 0;
}

}  // namespace

BOOL WebLaunchParser::ParseWithLaunchCode(const std::string& launchCode) {
  std::string api, evtID, userID, siteID, updateRoot, productName, productLang;
  // The code carries the user's encrypted code: the log says only what was found.
  if (!parse_param(launchCode, api, evtID, userID, siteID, updateRoot, productName, productLang)) {
    LOG_THIS_WARN(
        "WebLaunchParser::ParseWithLaunchCode: malformed launch code, length=" << launchCode.size());
    return FALSE;
  }
  LOG_THIS_INFO(
      "WebLaunchParser::ParseWithLaunchCode: found api, evtID, userID, siteID, updateRoot, "
      "productName and productLang");
  std::string document;
  if (!BuildEventParamRequest(evtID, userID, siteID, document)) {
    LOG_THIS_WARN("WebLaunchParser::ParseWithLaunchCode: the launch values are too long for the request");
    return FALSE;
  }
  SettingSet("site.id", atoi(siteID.c_str()));
  SettingSet("training.class.id", evtID);
  SettingSet("training.user.my.id", userID);
  return PostRequest(api, document);
}

BOOL WebLaunchParser::ParseWithLaunchParam(const std::string& webApi, long long siteId,
                                           const std::string& eventId, long long userId) {
  LOG_THIS_INFO("WebLaunchParser::ParseWithLaunchParam: webApi="
                << webApi << ", siteId=" << siteId << ", eventId=" << eventId << ", userId=" << userId);
  std::string document;
  if (!BuildEventParamRequest(eventId, Unsigned(userId), Unsigned(siteId), document)) {
    LOG_THIS_WARN("WebLaunchParser::ParseWithLaunchParam: the launch values are too long for the request");
    return FALSE;
  }
  return PostRequest(webApi, document);
}

BOOL WebLaunchParser::ParseWithParam(const std::string& text) {
  return ParseWithINI(text);
}

void WebLaunchParser::OnPostMessageResult(int nResult, const std::string& strMsgID,
                                          const std::string& strReturnMsg) {
  // The body carries the launch parameters and their passwords: it is not logged.
  LOG_THIS_INFO("WebLaunchParser::OnPostMessageResult: nResult=" << nResult << ", strMsgID=" << strMsgID
                                                                 << ", size=" << strReturnMsg.size());
  if (!m_replyTimer.IsScheduled()) {
    LOG_THIS_WARN("WebLaunchParser::OnPostMessageResult: no launch is waiting for this answer");
    return;
  }
  m_replyTimer.Cancel();
  if (nResult != 0) return OnWebLaunch(0, kError);
  const EventParamReply reply = EventParamReply::Decode(strReturnMsg);
  if (!reply.usable) return OnWebLaunch(0, kError);
  if (!reply.ok) return OnWebLaunch(0, reply.hasReason ? reply.reason : kError);
  if (reply.hasParam) m_strParamIni = reply.param;
  if (!reply.hasIniUrl) return OnWebLaunch(0, kError);
  LOG_THIS_INFO("WebLaunchParser::OnPostMessageResult: iniUrl=" << reply.iniUrl);
  if (!m_pGetFile || m_pGetFile->Downlaod(reply.iniUrl, this, std::string(), 0, 0) != 0)
    OnWebLaunch(0, kError);
}

void WebLaunchParser::OnDownloadResult(int result, IHttpGetFile* file) {
  if (result != 0) return OnWebLaunch(0, kError);
  CDataPackage* data = file ? file->GetFileData() : nullptr;
  CheckVersionAndRead(data ? data->FlattenPackage() : std::string());
}

void WebLaunchParser::CheckVersionAndRead(const std::string& iniText) {
  if (!IniParser::Bounded(iniText)) {
    LOG_THIS_ERROR("WebLaunchParser::OnDownloadResult: the launch INI is too large, size=" << iniText.size());
    return OnWebLaunch(0, kError);
  }
  IniParser ini(iniText);
  ini.m_strCurSection = "osx";
  LOG_THIS_INFO("WebLaunchParser::OnDownloadResult: osx");
  std::string current;
  SettingQuery("app.version", current);
  const std::string range = ini.GetString("VersionRange");
  m_strUpdateFile = ini.GetString("File1");
  LOG_THIS_INFO("WebLaunchParser::OnDownloadResult: version=" << current << ", VersionRange=" << range
                                                              << ", File1=" << m_strUpdateFile);
  if (current.empty()) {
    return OnWebLaunch(0, "WebLaunchParser::OnDownloadResult: application's current version not set!");
  }
  if (range.empty() || m_strUpdateFile.empty()) {
    LOG_THIS_WARN("WebLaunchParser::OnDownloadResult: server need deploy app's VersionRange & File1 !");
    ParseWithINI(m_strParamIni);
    return;
  }
  const size_t comma = range.find(',');
  if (comma == std::string::npos) return OnWebLaunch(0, kError);
  const CVersion version(current.c_str());
  const CVersion lowest(range.substr(0, comma).c_str());
  const CVersion highest(range.substr(comma + 1).c_str());
  LOG_THIS_INFO("WebLaunchParser::OnDownloadResult: current=" << version.ToString()
                                                              << ", lowest=" << lowest.ToString()
                                                              << ", highest=" << highest.ToString());
  if (lowest <= version && version <= highest) {
    ParseWithINI(m_strParamIni);
    return;
  }
  // The update is code the application will run: it is taken only over TLS.
  if (!IsHttps(m_strUpdateFile)) {
    LOG_THIS_ERROR("WebLaunchParser::OnDownloadResult: the update is not offered over https, dropped: "
                   << m_strUpdateFile);
    m_strUpdateFile.clear();
    return OnWebLaunch(0, kLaunchFailedUpdateNotHttps);
  }
  // An update of this address was tried and refused (the application says so): asking for it
  // again would loop, so the launch goes on with the version installed.
  std::string refused;
  SettingQuery("update.refused", refused);
  if (!refused.empty() && refused == m_strUpdateFile) {
    LOG_THIS_WARN("WebLaunchParser::OnDownloadResult: the update was refused, the launch goes on with version "
                  << version.ToString());
    ParseWithINI(m_strParamIni);
    return;
  }
  // The range goes with the request: the updater refuses an archive outside it, and the
  // program it installs checks itself against it.
  SettingSet("update.version.range", range);
  NotifyUpgrade(m_strUpdateFile);
}

void WebLaunchParser::OnDownloadPercent(BYTE, IHttpGetFile*) {}

BOOL WebLaunchParser::ParseWithINI(const std::string& text) {
  LOG_THIS_INFO("WebLaunchParser::ParseWithINI: reading the launch parameters, size=" << text.size());
  if (!IniParser::Bounded(text)) {
    LOG_THIS_ERROR("WebLaunchParser::ParseWithINI: the launch parameters are too large");
    OnWebLaunch(0, kError);
    return FALSE;
  }
  IniParser ini(text);
  Config* config = Singleton<Config>::instance();
  MeetLaunchParam& init = config->m_initParam;
  CUCRosterInfo& roster = config->m_myRoster;
  config->m_classType = static_cast<uint32_t>(ini.GetInt("ClassType"));
  init.strAlbAddress = ini.GetString("ALBAddress");
  init.strAlbAddress2 = ini.GetString("ALBAddress2");
  init.strTopIdc = ini.GetString("IDCId_Top");
  init.strConfId = ini.GetString("ConfID");
  init.strConfName = NameStripSpecialEmoji(ini.GetString("ConfName"));
  init.strConfPassword = ini.GetString("ConfPassword");
  init.dwServiceType = static_cast<uint32_t>(ini.GetInt("ServiceType"));
  init.llUserId = ini.GetLongLong("GlobalUserID");
  init.llSiteId = ini.GetLongLong("OwnerSiteID");
  config->m_bNeedPing = static_cast<BYTE>(ini.GetInt("NeedPing") & 0xFF);
  config->m_strUploadCtrlServerUrl = ini.GetString("UploadCtrlServerUrl");
  config->m_bInvisibleUser = static_cast<BYTE>(ini.GetInt("InvisibleUser") & 0xFF);
  roster.m_llUserId = static_cast<uint64_t>(init.llUserId);
  roster.m_strUserName = NameStripSpecialEmoji(ini.GetString("UserName"));
  roster.m_dwRole = static_cast<uint32_t>(ini.GetInt("UserRole"));
  roster.m_llPrivilege = static_cast<uint64_t>(static_cast<int64_t>(ini.GetInt("UserPri")));
  roster.m_dwStatus = 0;
  roster.m_dwFirst = 0;
  init.dwUserRole = roster.m_dwRole;
  roster.m_dwUserType = 11;
  roster.m_strUserData = ini.GetString("UserInfo");
  config->m_strHostPassword = ini.GetString("HostPassword");
  config->m_strEventUrl = ini.GetString("eventUrl");
  SettingSet("event.url", config->m_strEventUrl);
  config->m_strWebApiUrl = ini.GetString("webApiUrl");
  config->m_strLodPluginUrl = ini.GetString("LodPluginUrl");
  config->m_strDiagnoseUploadUrl = ini.GetString("DiagnoseUploadUrl");
  config->m_strMacLodPluginUrl = ini.GetString("MacLodPluginUrl");
  config->m_strRecordingAssistantUrl = ini.GetString("RecordingAssistantUrl");
  config->m_strHelpUrl = ini.GetString("HelpUrl");

  ini.m_strCurSection = "IDC";
  init.idcList.clear();
  int count = ini.GetInt("count");
  if (count > kMaxDataCentres) {
    LOG_THIS_WARN("WebLaunchParser::ParseWithINI: " << count << " data centres, the first " << kMaxDataCentres
                                                    << " are read");
    count = kMaxDataCentres;
  }
  for (int i = 1; i <= count; ++i) {
    char key[4][24];
    snprintf(key[0], sizeof(key[0]), "url%u", static_cast<unsigned>(i));
    snprintf(key[1], sizeof(key[1]), "id%u", static_cast<unsigned>(i));
    snprintf(key[2], sizeof(key[2]), "type%u", static_cast<unsigned>(i));
    snprintf(key[3], sizeof(key[3]), "name%u", static_cast<unsigned>(i));
    LaunchAccessInfo entry;
    entry.strUrl = ini.GetString(key[0]);
    entry.strId = ini.GetString(key[1]);
    entry.nType = ini.GetInt(key[2]);
    entry.strName = ini.GetString(key[3]);
    init.idcList.push_back(entry);
  }
  OnWebLaunch(1, "ok");
  return TRUE;
}

BOOL WebLaunchParser::IsPhone() {
  std::string platform;
  SettingQuery("app.platform", platform);
  return platform == "phone" ? TRUE : FALSE;
}
