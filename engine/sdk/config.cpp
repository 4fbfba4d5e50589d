#include "engine/sdk/config.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/sdk/setting_channel.h"

namespace {

IHttpGetFile* NewDownload() {
  IHttpGetFile* file = CreateHttpGetFile();
  if (file) file->AddReference();
  return file;
}

void ReleaseDownload(IHttpGetFile*& file) {
  if (file) file->ReleaseReference();
  file = nullptr;
}

// Letters, digits and "-._~" stay, a blank becomes "+", every other byte "%XX".
std::string EncodeParam(const std::string& value) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    if (isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

Config::Config() {
  m_pMusicGet = NewDownload();
  m_pLogoGet = NewDownload();
  m_pCobrowseGet = NewDownload();
}

Config::~Config() {
  delete m_pExtraInitParam;
  m_pExtraInitParam = nullptr;
  ReleaseDownload(m_pMusicGet);
  ReleaseDownload(m_pLogoGet);
  ReleaseDownload(m_pCobrowseGet);
  LOG_THIS_INFO("Config::~Config");
}

std::string& Config::VideoLogoUrl() {
  static std::string s_videoLogo;
  return s_videoLogo;
}

void Config::SetExtraInitParam(const ExtraInitParam* param) {
  if (!param) return;
  if (!m_pExtraInitParam) m_pExtraInitParam = new ExtraInitParam();
  memcpy(static_cast<void*>(m_pExtraInitParam), param, sizeof(ExtraInitParam));
}

std::string Config::MakeUrlParam(const std::string& url) const {
  if (url.empty()) return std::string();
  std::string out = url;
  out += url.find('?') != std::string::npos ? "&" : "?";
  char userId[24];
  snprintf(userId, sizeof(userId), "%" PRIu64, static_cast<uint64_t>(m_myRoster.m_llUserId));
  out += "userid=" + EncodeParam(userId) + "&username=" + EncodeParam(m_myRoster.m_strUserName) +
         "&confid=" + EncodeParam(m_initParam.strConfId);
  return out;
}

void Config::OnDownloadResult(int nResult, IHttpGetFile* file) {
  LOG_THIS_INFO("Config::OnDownloadResult, nResult = " << nResult << ", url = "
                                                       << (file ? file->GetURI(0) : std::string()));
  if (nResult != 0 || !file) return;
  CDataPackage* data = file->GetFileData();
  const std::string body = data ? data->FlattenPackage() : std::string();
  ISettingChannel* channel = CurrentSettingChannel();
  if (file == m_pMusicGet) {
    if (channel) channel->SettingSet("music.list.json", body);
  } else if (file == m_pLogoGet) {
    VideoLogoImageData = body;
    LOG_THIS_INFO("Config::OnDownloadResult, VideoLogoImageData.size = " << VideoLogoImageData.size());
    HandLogoToModules();
  } else if (file == m_pCobrowseGet) {
    m_strCobrowseUrls = body;
    if (channel) channel->SettingSet("json.of.cobrowse.fav.urls", m_strCobrowseUrls);
  }
}

void Config::OnDownloadPercent(BYTE, IHttpGetFile*) {}

void Config::HandLogoToModules() {
  if (m_pVideoLogoSink) {
    m_pVideoLogoSink->VideoLogoNotity(VideoLogoImageData);
  } else {
    LOG_THIS_WARN("no video module yet: the logo waits for the next configuration");
  }
  if (m_pAsSink) {
    m_pAsSink->AsLogoNotity(VideoLogoImageData);
  } else {
    LOG_THIS_WARN("no sharing module yet: the logo waits for the next configuration");
  }
}
