// Config::OnConfigUpdate: reads the meeting configuration document "conf".
#include <tinyxml.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/base/log_wrapper.h"
#include "engine/sdk/config.h"
#include "engine/sdk/setting_channel.h"

namespace {

const TiXmlElement* Child(const TiXmlElement* element, const char* name) {
  return element ? element->FirstChildElement(name) : nullptr;
}

std::string Text(const TiXmlElement* element) {
  const char* text = element ? element->GetText() : nullptr;
  return text ? text : std::string();
}

// "true" or "TRUE" (only "true" when strict); 0 otherwise, a missing attribute included.
BYTE Flag(const TiXmlElement* element, const char* name, bool strict = false) {
  const char* value = element ? element->Attribute(name) : nullptr;
  if (!value) return 0;
  return (strcmp(value, "true") == 0 || (!strict && strcmp(value, "TRUE") == 0)) ? 1 : 0;
}

int32_t Saturate(long long value) {
  return value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value));
}

// A decimal attribute: white space, a sign and digits, as far as they go. False when the
// attribute is missing or starts with no number; field then keeps its value.
bool Number(const TiXmlElement* element, const char* name, int32_t& field) {
  const char* value = element ? element->Attribute(name) : nullptr;
  if (!value) return false;
  char* end = nullptr;
  errno = 0;
  const long long number = strtoll(value, &end, 10);
  if (end == value) return false;
  field = Saturate(number);
  return true;
}

int32_t NumberOrZero(const TiXmlElement* element, const char* name) {
  int32_t value = 0;
  Number(element, name, value);
  return value;
}

// The element's text as atoi reads it; 0 for an empty or non-numeric text.
int32_t ElementNumber(const TiXmlElement* element) {
  return Saturate(strtoll(Text(element).c_str(), nullptr, 10));
}

std::string Printed(const TiXmlElement* element) {
  TiXmlPrinter printer;
  element->Accept(&printer);
  return printer.Str();
}

void SetInt(const char* key, int value) {
  if (ISettingChannel* channel = CurrentSettingChannel()) channel->SettingSet(key, value);
}

void SetText(const char* key, const std::string& value) {
  if (ISettingChannel* channel = CurrentSettingChannel()) channel->SettingSet(key, value);
}

void Mask(TiXmlElement* element) {
  if (!element) return;
  element->Clear();
  element->LinkEndChild(new TiXmlText("******"));
}

void VideoSize(int32_t code, int32_t& width, int32_t& height) {
  switch (code) {
    case 20:
      width = 320, height = 240;
      break;
    case 30:
      width = 352, height = 288;
      break;
    case 40:
      width = 640, height = 480;
      break;
    case 50:
      width = 720, height = 576;
      break;
    case 60:
      width = 1280, height = 720;
      break;
    case 70:
      width = 1920, height = 1080;
      break;
    default:
      width = 176, height = 144;
      break;
  }
}

}  // namespace

BOOL Config::OnConfigUpdate(const std::string& strMsgXML, BOOL updateAfter) {
  TiXmlDocument doc;
  std::string why;
  if (!XmlBounds::Parse(strMsgXML, kLimits, doc, why)) {
    // The text is not logged: unread, its secrets could not be masked.
    LOG_THIS_ERROR("Config::OnConfigUpdate: parse error! " << why << ", size=" << strMsgXML.size());
    return FALSE;
  }
  const TiXmlElement* conf = doc.FirstChildElement("conf");
  if (!conf) {
    LOG_THIS_ERROR("Config::OnConfigUpdate: have no `conf` Element!");
    return FALSE;
  }
  LogDocument(conf);
  ReadAlways(conf);
  if (!updateAfter) {
    ReadJoinOnly(conf);
    ReadJoinOnlyModules(conf);
  }
  ReadEveryTime(conf, updateAfter);
  ReadEveryTimeServices(conf);
  return TRUE;
}

void Config::LogDocument(const TiXmlElement* conf) const {
  if (!CLogWrapper::Instance()->IsEnabled(CLogWrapper::LEVEL_INFO)) return;
  std::unique_ptr<TiXmlNode> copy(conf->Clone());
  TiXmlElement* masked = copy->ToElement();
  Mask(masked->FirstChildElement("hostpassword"));
  if (TiXmlElement* meeting = masked->FirstChildElement("meeting"))
    Mask(meeting->FirstChildElement("password"));
  const std::string text = Printed(masked);
  for (size_t at = 0; at < text.size(); at += 500) {
    LOG_THIS_INFO("Config::OnConfigUpdate: xml=" << text.substr(at, 500));
  }
}

void Config::ReadAlways(const TiXmlElement* conf) {
  if (const TiXmlElement* icon = Child(conf, "icon")) m_strIcon = Text(icon);
  if (const TiXmlElement* music = Child(conf, "music")) {
    m_bMusicEnable = Flag(music, "enable");
    if (const TiXmlElement* url = Child(music, "mediaUrl")) {
      m_strMusicUrl = Text(url);
      if (!m_strMusicUrl.empty() && m_pMusicGet)
        m_pMusicGet->Downlaod(m_strMusicUrl, this, std::string(), 0, 0);
    }
  }
}

void Config::ReadJoinOnly(const TiXmlElement* conf) {
  if (conf->Attribute("enablefakeuser")) {
    m_bFakeUser = Flag(conf, "enablefakeuser", true);
    SetInt("fake.user.enable", m_bFakeUser);
  }
  if (conf->Attribute("defaultPushWebUsercount"))
    defaultPushWebUsercount = Flag(conf, "defaultPushWebUsercount", true);
  if (conf->Attribute("defaultPushWebUserList"))
    defaultPushWebUserList = Flag(conf, "defaultPushWebUserList", true);
  LOG_THIS_INFO("Config::OnConfigUpdate, defaultPushWebUsercount = "
                << defaultPushWebUsercount << ", defaultPushWebUserList = " << defaultPushWebUserList);
  m_bUserNotify = conf->Attribute("usernotify") ? Flag(conf, "usernotify", true) : 1;
  SetInt("user.attendee.push", m_bUserNotify);
  if (const TiXmlElement* name = Child(conf, "name")) {
    m_initParam.strConfName = Text(name);
    SetText("training.class.name", m_initParam.strConfName);
  }
  if (const TiXmlElement* password = Child(conf, "hostpassword")) {
    m_strHostPassword = Text(password);
    SetText("host.password", m_strHostPassword);
  }
  if (const TiXmlElement* time = Child(conf, "time")) {
    m_classBegin = NumberOrZero(time, "begin");
    m_classEnd = NumberOrZero(time, "end");
    m_endAlertTimes = NumberOrZero(time, "endAlertTimes");
    m_endAlertInterval = NumberOrZero(time, "endAlertInterval");
    SetInt("class.join.time", m_classBegin);
    SetInt("class.end.time", m_classEnd);
    SetInt("endAlertTimes", m_endAlertTimes);
    SetInt("endAlertInterval", m_endAlertInterval);
  }
  static const struct {
    const char* element;
    const char* key;
  } switches[] = {
      {"enalbeLocalRecordCast", "lod.enable"},
      {"enableSnap", "image.capture.enable"},
      {"enableDesktopSharing", "as.enable"},
      {"enableQuiz", "anwser.card.enable"},
      {"enableRoll", "rollcall.enable"},
      {"enableLuckyDraw", "lottery.enable"},
      {"enablePublicChat", "chat.public.enable"},
      {"enablePrivateChat", "chat.private.enable"},
      {"enableQa", "qa.enable"},
      {"enableRing", "bell.enable"},
      {"enableTest", "vote.enable"},
  };
  for (const auto& entry : switches) {
    if (const TiXmlElement* element = Child(conf, entry.element)) SetInt(entry.key, ElementNumber(element));
  }
  if (const TiXmlElement* scene = Child(conf, "scene")) {
    m_scene = ElementNumber(scene);
    SetInt("client.training.type", m_scene);
  }
  if (const TiXmlElement* menu = Child(conf, "client_custom_menu")) SetText("custom.page.name", Text(menu));
  if (const TiXmlElement* url = Child(conf, "client_custom_url")) SetText("custom.page.url", Text(url));
  if (const TiXmlElement* meeting = Child(conf, "meeting")) {
    if (const TiXmlElement* number = Child(meeting, "number")) m_strMeetingNumber = Text(number);
    if (const TiXmlElement* password = Child(meeting, "password")) m_strMeetingPassword = Text(password);
    if (const TiXmlElement* url = Child(meeting, "url")) m_strMeetingUrl = Text(url);
    SetText("url.for.preview.of.webplayer", m_strMeetingUrl);
  }
  if (const TiXmlElement* info = Child(conf, "infoTabUrl")) {
    m_strEventUrl = Text(info);
    SetText("event.url", m_strEventUrl);
  }
  if (const TiXmlElement* ipad = Child(conf, "ipad")) {
    if (Flag(ipad, "enable")) m_padFlags |= 1;
    if (Flag(ipad, "multirate")) m_padFlags |= 2;
    Number(ipad, "delay", m_padDelay);
  }
  if (const TiXmlElement* docs = Child(conf, "doc")) {
    m_bDocEnable = Flag(docs, "enable");
    Number(docs, "maxcount", m_docMaxCount);
    if (docs->Attribute("preview")) m_bDocPreview = Flag(docs, "preview", true);
    SetInt("doc.preview.enable", m_bDocPreview);
    LOG_THIS_INFO("Config::OnConfigUpdate DocServerSaved.clear()");
    DocServerSaved.clear();
    for (const TiXmlElement* record = Child(docs, "record"); record;
         record = record->NextSiblingElement("record")) {
      const char* id = record->Attribute("id");
      const std::string key = id ? id : "";
      DocServerSaved[key] = Text(record);
      LOG_THIS_INFO("Config::OnConfigUpdate DocServerSaved[id] = val; id = " << key
                                                                             << " val = " << Text(record));
    }
  }
  if (const TiXmlElement* audio = Child(conf, "audio")) {
    m_bAudioEnable = Flag(audio, "enable");
    Number(audio, "codec", m_audioCodec);
    const char* codec = audio->Attribute("codec");
    SetText("save.audio.codec", codec ? codec : "");
  }
  if (const TiXmlElement* video = Child(conf, "video")) ReadVideo(video);
}

void Config::ReadVideo(const TiXmlElement* video) {
  m_bVideoEnable = Flag(video, "enable");
  Number(video, "maxcount", m_videoMaxCount);
  Number(video, "algorithm", m_videoAlgorithm);
  m_bVideoAutoFps = static_cast<BYTE>(NumberOrZero(video, "autofps") & 0xFF);
  Number(video, "maxfps", m_videoMaxFps);
  // The size code is read into the width; without one the previous width is no code.
  Number(video, "maxsize", m_videoWidth);
  VideoSize(m_videoWidth, m_videoWidth, m_videoHeight);
  if (m_pExtraInitParam) {
    m_videoWidth = m_pExtraInitParam->videoMaxWidth;
    m_videoHeight = m_pExtraInitParam->videoMaxHeight;
    m_videoMaxFps = m_pExtraInitParam->videoMaxFps;
    m_bVideoAutoFps = m_pExtraInitParam->videoAutoFps;
  }
  SetInt("max.video.width", m_videoWidth);
  SetInt("max.video.height", m_videoHeight);
  SetInt("max.video.fps", m_videoMaxFps);
  SetInt("auto.video.fps", m_bVideoAutoFps);
  // How many cameras may be open at once: the application refuses one more beyond it.
  SetInt("max.video.count", m_videoMaxCount);
  const TiXmlElement* logo = Child(video, "logo");
  if (!logo) return;
  Number(logo, "width", m_logoWidth);
  Number(logo, "height", m_logoHeight);
  const std::string url = Text(logo);
  if (url.empty()) return;
  std::string& known = VideoLogoUrl();
  LOG_THIS_INFO("Config::OnConfigUpdate, _video_logo.empty = " << (known.empty() ? 1 : 0));
  if (!known.empty() && !VideoLogoImageData.empty()) {
    // Fetched once per process: later configurations get the stored image again.
    HandLogoToModules();
    return;
  }
  known = url;
  if (m_pLogoGet) m_pLogoGet->Downlaod(known, this, std::string(), 1, 0);
}

void Config::ReadJoinOnlyModules(const TiXmlElement* conf) {
  if (const TiXmlElement* qa = Child(conf, "qa")) {
    m_bQaEnable = Flag(qa, "enable");
    Number(qa, "mininterval", m_qaMinInterval);
    if (const TiXmlElement* url = Child(qa, "pushUrl")) m_strQaPushUrl = Text(url);
  }
  if (const TiXmlElement* vote = Child(conf, "vote")) {
    m_bVoteEnable = Flag(vote, "enable");
    m_voteRecords.clear();
    for (const TiXmlElement* record = Child(vote, "record"); record;
         record = record->NextSiblingElement("record")) {
      m_voteRecords.push_back(Text(record));
    }
  }
  if (const TiXmlElement* record = Child(conf, "record")) ReadRecord(record);
  if (const TiXmlElement* broadcast = Child(conf, "broadcast")) {
    m_bBroadcastEnable = Flag(broadcast, "enable");
    Number(broadcast, "longDelay", m_broadcastLongDelay);
    m_bBroadcastAutoMode = NumberOrZero(broadcast, "automode") == 1 ? 1 : 0;
    if (const TiXmlElement* textcast = Child(broadcast, "textcast"))
      m_bTextcastImmediate = Flag(textcast, "immediate");
    if (const TiXmlElement* url = Child(broadcast, "errReportUrl")) m_strErrReportUrl = Text(url);
  }
  if (const TiXmlElement* tel = Child(conf, "telmeeting")) {
    m_bTelMeeting = m_pExtraInitParam ? m_pExtraInitParam->enablePhoneSupport : 1;
    m_strTelMeetingXml = Printed(tel);
  } else {
    m_bTelMeeting = 0;
  }
  if (const TiXmlElement* privileges = Child(conf, "globalpriviledge"))
    m_strPrivilegeXml = Printed(privileges);
  const TiXmlElement* chat = Child(conf, "chat");
  m_bChatEnable = Flag(chat, "enable");
  m_bDisableAttendeePrivate = Flag(chat, "disableAttendeePrivate");
  if (const TiXmlElement* url = Child(chat, "pushUrl")) {
    m_strChatPushUrl = Text(url);
    if (!m_strChatPushUrl.empty()) m_strChatPushUrl = MakeUrlParam(m_strChatPushUrl);
  }
  SetInt("chat.disable.attendee.private", m_bDisableAttendeePrivate);
  if (const TiXmlElement* rollcall = Child(conf, "rollcall")) m_strRollcallUrl = Text(rollcall);
  if (const TiXmlElement* transcoding = Child(conf, "clientCloudTranscoding")) {
    SetInt("client.CloudTranscoding", Flag(transcoding, "enable"));
  } else {
    SetText("client.CloudTranscoding", "0");
  }
  SetInt("def.lock.scr.config", ElementNumber(Child(conf, "lockScreen")));
}

void Config::ReadRecord(const TiXmlElement* record) {
  m_bRecordEnable = Flag(record, "enable");
  const int32_t mode = NumberOrZero(record, "automode");
  m_bAutoRecord = mode == 1 ? 1 : 0;
  if (m_pExtraInitParam) m_bAutoRecord = m_pExtraInitParam->autoRecordOnServer;
  m_bRecordAutoMode2 = mode == 2 ? 1 : 0;
  SetInt("record.mode", m_bAutoRecord ? 1 : (m_bRecordAutoMode2 ? 2 : 0));
  const TiXmlElement* stop = Child(record, "stopAction");
  m_bStopAction = Flag(stop, "enable");
  if (stop) m_strStopAction = Text(stop);
}

void Config::ReadEveryTime(const TiXmlElement* conf, BOOL updateAfter) {
  ReadLodAndRelay(conf, updateAfter);
  int n = 0;
  for (const TiXmlElement* record = Child(Child(conf, "phrase"), "record"); record;
       record = record->NextSiblingElement("record")) {
    char key[40];
    snprintf(key, sizeof(key), "%s%d", "phrase.item.", n++);
    SetText(key, Text(record));
  }
  ReadSharing(conf);
  ReadFileTransfer(conf);
  if (const TiXmlElement* cobrowse = Child(conf, "cobrowse")) {
    m_bCobrowseEnable = Flag(cobrowse, "enable");
    if (const TiXmlElement* api = Child(cobrowse, "urllistapi")) {
      const std::string url = Text(api);
      if (!url.empty() && m_pCobrowseGet) m_pCobrowseGet->Downlaod(url, this, std::string(), 0, 0);
    }
  }
  if (const TiXmlElement* leaving = Child(conf, "leavingAction")) {
    m_strLeavingAction = Text(leaving);
    SetText("url.popup.before.leaving", MakeUrlParam(m_strLeavingAction));
  }
}

void Config::ReadLodAndRelay(const TiXmlElement* conf, BOOL updateAfter) {
  const TiXmlElement* lod = Child(conf, "lod");
  if (lod) {
    m_bLodEnable = Flag(lod, "enable");
    m_lodRecords.clear();
    for (const TiXmlElement* record = Child(lod, "record"); record;
         record = record->NextSiblingElement("record")) {
      LiveOnDemandInfo info;
      info.nCodecType = NumberOrZero(record, "codecType");
      info.strUrl = Text(Child(record, "url"));
      info.strName = Text(Child(record, "name"));
      info.strDesc = Text(Child(record, "desc"));
      LOG_THIS_INFO("Config::OnConfigUpdate:LiveOD.Records: codec=" << info.nCodecType
                                                                    << ", url=" << info.strUrl);
      m_lodRecords.push_back(info);
    }
  }
  const TiXmlElement* relay = Child(conf, "relay");
  if (relay) {
    m_bLodEnable = Flag(relay, "enable");
    m_relayRecords.clear();
    for (const TiXmlElement* record = Child(relay, "record"); record;
         record = record->NextSiblingElement("record")) {
      RelayInfo info;
      info.nCodecType = NumberOrZero(record, "codecType");
      info.strConfId = Text(Child(record, "id"));
      info.strSiteId = Text(Child(record, "siteid"));
      info.strName = Text(Child(record, "name"));
      info.strServiceType = Text(Child(record, "servicetype"));
      LOG_THIS_INFO("Config::OnConfigUpdate:Relay.Records: codec="
                    << info.nCodecType << ", confid=" << info.strConfId << ", siteid=" << info.strSiteId
                    << ", servicetype=" << info.strServiceType);
      m_relayRecords.push_back(info);
    }
  }
  if (updateAfter && (lod || relay)) {
    LodFeature feature;
    feature.lods = m_lodRecords;
    feature.relays = m_relayRecords;
    feature.fps = static_cast<uint16_t>(m_videoMaxFps);
    feature.width = static_cast<uint16_t>(m_videoWidth);
    feature.height = static_cast<uint16_t>(m_videoHeight);
    feature.codec = static_cast<uint32_t>(m_audioCodec);
    if (m_pLodSink) {
      m_pLodSink->SetFeature(feature);
    } else {
      LOG_THIS_WARN("no media-file module yet: its feature record is dropped");
    }
  }
}

void Config::ReadSharing(const TiXmlElement* conf) {
  const TiXmlElement* as = Child(conf, "as");
  if (!as) return;
  m_bAsEnable = Flag(as, "enable");
  m_bAsDoubleStream = Flag(as, "doublestream");
  SetInt("as.enable.doublestream", m_bAsDoubleStream);
  Number(as, "maxfps", m_asMaxFps);
  m_bAsAutoScale = Flag(as, "autoscale");
  if (const TiXmlElement* composition = Child(as, "composition")) {
    m_bAsComposition = Flag(composition, "enable");
    Number(composition, "fps", m_asCompositionFps);
  } else {
    m_bAsComposition = 0;
    m_asCompositionFps = 15;
  }
  AsFeature feature{m_bAsDoubleStream, m_asMaxFps, m_bAsAutoScale, m_bAsComposition, m_asCompositionFps};
  if (m_pAsSink) {
    m_pAsSink->SetFeature(feature);
  } else {
    LOG_THIS_WARN("no sharing module yet: its feature record is dropped");
  }
}

void Config::ReadFileTransfer(const TiXmlElement* conf) {
  const TiXmlElement* ft = Child(conf, "ft");
  if (!ft) return;
  m_bFtEnable = Flag(ft, "enable");
  const char* size = ft->Attribute("maxsize");
  const double value = size ? strtod(size, nullptr) : 0.0;
  // Truncated toward zero, held to the 32-bit range (NaN counts as 0).
  if (!(value == value)) {
    m_ftMaxSize = 0;
  } else if (value >= 2147483647.0) {
    m_ftMaxSize = INT32_MAX;
  } else if (value <= -2147483648.0) {
    m_ftMaxSize = INT32_MIN;
  } else {
    m_ftMaxSize = static_cast<int32_t>(std::trunc(value));
  }
  Number(ft, "maxcount", m_ftMaxCount);
  if (m_pExtraInitParam) {
    m_ftMaxCount = m_pExtraInitParam->fileshareMaxFileQuantity;
    m_ftMaxSize = m_pExtraInitParam->fileshareMaxSizePerFile;
  }
  FtFeature feature{static_cast<uint16_t>(m_ftMaxCount), static_cast<uint32_t>(m_ftMaxSize)};
  if (m_pFtSink) {
    m_pFtSink->SetFeature(feature);
  } else {
    LOG_THIS_WARN("no file-transfer module yet: its feature record is dropped");
  }
}

void Config::ReadEveryTimeServices(const TiXmlElement* conf) {
  if (const TiXmlElement* hongbao = Child(conf, "hongbao")) {
    m_bHongbaoEnable = Flag(hongbao, "enable");
    if (const TiXmlElement* api = Child(hongbao, "api")) m_strHongbaoApi = Text(api);
    if (const TiXmlElement* medal = Child(hongbao, "medal")) SetInt("medal.enable", Flag(medal, "enable"));
    if (const TiXmlElement* praise = Child(hongbao, "praise"))
      SetInt("praise.enable", Flag(praise, "enable"));
    SetInt("hongbao.enable", m_bHongbaoEnable);
  }
  if (const TiXmlElement* dashang = Child(conf, "dashang")) {
    m_bDashangEnable = Flag(dashang, "enable");
    SetInt("pay.ol.type.1.enable", Flag(dashang, "paytype1", true));
    SetInt("pay.ol.type.2.enable", Flag(dashang, "paytype2", true));
    if (const TiXmlElement* api = Child(dashang, "api")) m_strDashangApi = Text(api);
    SetInt("dashang.enable", m_bDashangEnable);
    if (const TiXmlElement* range = Child(dashang, "config")) m_strRewardRange = Text(range);
    SetText("reward.range", m_strRewardRange);
  }
  if (const TiXmlElement* barrage = Child(conf, "barrage")) {
    m_bBarrage = Flag(barrage, "enable");
    SetInt("chat.barrage.enable", m_bBarrage);
  }
  if (const TiXmlElement* interact = Child(conf, "interactapi")) {
    m_strInteractApi = Text(interact);
    const std::string& url = !m_strInteractApi.empty()  ? m_strInteractApi
                             : !m_strDashangApi.empty() ? m_strDashangApi
                                                        : m_strHongbaoApi;
    if (!url.empty()) SetText("Interact.url", url);
  }
  if (const TiXmlElement* remind = Child(conf, "recordingReminding")) {
    m_bRecordRemind = Flag(remind, "enable");
    SetInt("record.remind.enable", m_bRecordRemind);
    Number(remind, "recordingReminderInterval", m_recordRemindInterval);
    SetInt("record.remind.interval", m_recordRemindInterval);
  }
  if (const TiXmlElement* assistant = Child(conf, "recordingAssistant")) {
    m_bRecordAssistant = Flag(assistant, "enable");
    SetInt("quillomat.enable", m_bRecordAssistant);
  }
}
