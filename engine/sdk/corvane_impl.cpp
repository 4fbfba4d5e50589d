/*
 * Starts and ends the engine facade and carries a launch from the application's call to the room
 * and the room sink. The constructor registers the facade as the setting channel, takes the
 * default module hooks and makes a room if a maker is installed, so a maker must be set before the
 * facade is constructed. Init and its variants start a launch; OnWebLaunch ends one by pushing the
 * settings from the shared Config and then reporting OnInit. Commands that need a room fail while
 * there is none.
 */
#include "engine/sdk/corvane_impl.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "engine/base/log_wrapper.h"
#include "engine/sdk/config.h"
#include "engine/sdk/prvg_strategy.h"
#include "engine/sdk/singleton.h"

namespace {
// Read only while a facade is being constructed; replacing it later does not change a room already
// made.
const RoomMaker* g_roomMaker = nullptr;
}  // namespace

void SetRoomMaker(const RoomMaker* maker) {
  g_roomMaker = maker;
}
const RoomMaker* GetRoomMaker() {
  return g_roomMaker;
}

// The order matters: make() receives this facade while the constructor is still running, so the
// setting channel and the module hooks are already in place by then.
CorvaneImpl::CorvaneImpl() {
  SetCurrentSettingChannel(this);
  LOG_THIS_INFO("CorvaneImpl::CorvaneImpl()");
  m_pModules = GetDefaultModuleHooks();
  if (g_roomMaker) {
    // Keeps the maker beside its room, so the destructor destroys the room with the maker that
    // made it even if SetRoomMaker has installed another since.
    m_pRoomMaker = g_roomMaker;
    m_pOwnRoom = m_pRoomMaker->make(*this);
    m_pRoom = m_pOwnRoom;
  }
}

CorvaneImpl::~CorvaneImpl() {
  LOG_THIS_INFO("CorvaneImpl::~CorvaneImpl()");
  // The room goes first: it stops its timers and leaves the meeting facade while the
  // configuration it reads still exists.
  if (m_pOwnRoom) {
    IRoomPort* room = m_pOwnRoom;
    // Both pointers are cleared before destroy(), so a call that comes back into the facade during
    // teardown finds no room and fails. A different room set through SetRoomPort is left in place.
    m_pOwnRoom = nullptr;
    if (m_pRoom == room) m_pRoom = nullptr;
    m_pRoomMaker->destroy(room);
  }
  Singleton<Config>::release();
  // Withdraws only its own registration; a channel that has replaced this one stays.
  if (CurrentSettingChannel() == this) SetCurrentSettingChannel(nullptr);
}

// The operation name alone is the key: two Join calls without a room log one line, and overloads
// sharing a name share that line.
void CorvaneImpl::Waiting(const char* operation, const char* callee) {
  // Once per operation for the process: the log says what is missing without filling up.
  static std::mutex mutex;
  static std::set<std::string> told;
  {
    // The lock covers only the set, so the log is written after it is released.
    std::lock_guard<std::mutex> lock(mutex);
    if (!told.insert(operation).second) return;
  }
  LOG_WARN("CorvaneImpl::" << operation << ": no " << callee << " in this engine yet, the operation fails");
}

// ---- start, join and leave ----

BOOL CorvaneImpl::Init(const std::string& launchCode) {
  return ParseWithLaunchCode(launchCode);
}

BOOL CorvaneImpl::InitWithParam(const std::string& iniText) {
  return ParseWithParam(iniText);
}

BOOL CorvaneImpl::InitWithParam(const std::string& webApiUrl, LONGLONG siteId, const std::string& eventId,
                                LONGLONG userId) {
  return ParseWithLaunchParam(webApiUrl, siteId, eventId, userId);
}

void CorvaneImpl::SetExtraInitParam(ExtraInitParam* param) {
  if (!param) return;
  Singleton<Config>::instance()->SetExtraInitParam(param);
}

// The room may be the facade's own or one given through SetRoomPort; both are reached through
// m_pRoom.
BOOL CorvaneImpl::Join() {
  if (!m_pRoom) {
    Waiting(__func__, "room");
    return FALSE;
  }
  return m_pRoom->JoinRoom();
}

BOOL CorvaneImpl::Leave(BOOL bClosed) {
  LOG_THIS_INFO("CorvaneImpl::Leave: bClosed=" << bClosed);
  if (!m_pRoom) {
    Waiting(__func__, "room");
    return FALSE;
  }
  return m_pRoom->LeaveRoom(bClosed);
}

// ---- sinks ----

void CorvaneImpl::SetChatEvent(IChatEvent* sink) {
  m_pIChatEvent = sink;
}
void CorvaneImpl::SetRoomEvent(IRoomEvent* sink) {
  m_pIRoomEvent = sink;
}
void CorvaneImpl::SetDocEvent(IDocEvent* sink) {
  m_pIDocEvent = sink;
}
void CorvaneImpl::SetAuidoEvent(IAudioEvent* sink) {
  m_pIAudioEvent = sink;
}
void CorvaneImpl::SetLodEvent(ILodEvent* sink) {
  m_pILodEvent = sink;
}
void CorvaneImpl::SetVideoEvent(IVideoEvent* sink) {
  m_pIVideoEvent = sink;
}
void CorvaneImpl::SetVoteEvent(IVoteEvent* sink) {
  m_pIVoteEvent = sink;
}
void CorvaneImpl::SetFtEvent(IFtEvent* sink) {
  m_pIFtEvent = sink;
}
void CorvaneImpl::SetAsEvent(IAsEvent* sink) {
  m_pIAsEvent = sink;
}
void CorvaneImpl::SetQaEvent(IQaEvent* sink) {
  // The one setter that locks; the other eleven just store the pointer.
  std::lock_guard<std::recursive_mutex> hold(m_qaSinkLock);
  m_pIQaEvent = sink;
}
void CorvaneImpl::SetHongbaoEvent(IHongbaoEvent* sink) {
  m_pIHongbaoEvent = sink;
}
void CorvaneImpl::SetMedalPraiseEvent(IMedalPraiseEvent* sink) {
  m_pIMedalPraiseEvent = sink;
}

// ---- the setting channel ----

void CorvaneImpl::SettingSet(const std::string& key, int value) {
  // Nothing is stored here: a setting pushed while no room sink is registered is lost, and a sink
  // registered later does not receive it.
  if (m_pIRoomEvent) m_pIRoomEvent->OnSettingSet(key, value);
}

void CorvaneImpl::SettingSet(const std::string& key, const std::string& value) {
  if (m_pIRoomEvent) m_pIRoomEvent->OnSettingSet(key, value);
}

int CorvaneImpl::SettingQuery(const std::string& key, int& value) {
  // Without a sink the answer is 0 and value keeps what the caller put in it.
  return m_pIRoomEvent ? m_pIRoomEvent->OnSettingQuery(key, value) : 0;
}

BOOL CorvaneImpl::SettingQuery(const std::string& key, std::string& value) {
  LOG_THIS_INFO("CorvaneImpl::SettingQuery: key=" << key);
  if (!m_pIRoomEvent) return FALSE;
  return m_pIRoomEvent->OnSettingQuery(key, value) ? TRUE : FALSE;
}

void CorvaneImpl::NotifyUpgrade(const std::string& downloadUrl) {
  LOG_THIS_WARN("CorvaneImpl::NotifyUpgrade: url=" << downloadUrl);
  if (m_pIRoomEvent) m_pIRoomEvent->OnUpgradeNotify(downloadUrl);
}

void CorvaneImpl::OnUserNum(DWORD count) {
  if (Singleton<Config>::instance()->m_bUserNotify) return;
  SettingSet("user.real.count", static_cast<int>(count));
}

// Settings go out before OnInit, so the sink already has them when it handles that event. A failed
// launch pushes only launch.failed.
void CorvaneImpl::OnWebLaunch(unsigned char success, const std::string& reason) {
  LOG_THIS_INFO("RoomImpl::OnWebLaunch: Success=" << success << ", reason=" << reason);
  if (success) {
    const Config* config = Singleton<Config>::instance();
    const MeetLaunchParam& init = config->m_initParam;
    // The largest unsigned 64-bit number has 20 digits, so 24 characters hold it with its
    // terminator. The id travels as text because it may not fit an int setting.
    char userId[24];
    snprintf(userId, sizeof(userId), "%" PRIu64, static_cast<uint64_t>(config->m_myRoster.m_llUserId));
    // Only the low 32 bits are passed, as a signed int: 3000000000 arrives as -1294967296.
    SettingSet("site.id", static_cast<int>(static_cast<uint32_t>(init.llSiteId)));
    SettingSet("site.branding", config->m_branding);
    SettingSet("training.class.name", init.strConfName);
    SettingSet("training.class.id", init.strConfId);
    SettingSet("training.class.type", static_cast<int>(config->m_classType));
    SettingSet("training.user.my.name", config->m_myRoster.m_strUserName);
    SettingSet("training.user.my.id", std::string(userId));
    SettingSet("class.info.web.url", config->m_strEventUrl);
    SettingSet("web.api.url", config->m_strWebApiUrl);
    SettingSet("diagnose.upload.url", config->m_strDiagnoseUploadUrl);
    SettingSet("lod.plugin.url", config->m_strLodPluginUrl);
    SettingSet("mac.lod.plugin.url", config->m_strMacLodPluginUrl);
    SettingSet("quillomat.download.url", config->m_strRecordingAssistantUrl);
    SettingSet("training.user.my.role", static_cast<int>(config->m_myRoster.m_dwRole));
    SettingSet("chat.disable.attendee.private", config->m_bDisableAttendeePrivate ? 1 : 0);
    if (!config->m_strLeavingAction.empty()) {
      SettingSet("url.popup.before.leaving", config->MakeUrlParam(config->m_strLeavingAction));
    }
    // m_bAutoRecord wins: both flags set give 1, only the second gives 2, neither gives 0.
    SettingSet("record.mode", config->m_bAutoRecord ? 1 : (config->m_bRecordAutoMode2 ? 2 : 0));
    SettingSet("alb.address", init.strAlbAddress);
    if (!init.strAlbAddress2.empty()) SettingSet("alb.address.2", init.strAlbAddress2);
    // Only a launch that names the site's guide says so: the others push what they always did.
    if (!config->m_strHelpUrl.empty()) SettingSet("help.document.url", config->m_strHelpUrl);
  } else {
    // Going through c_str() ends the text at its first null character.
    SettingSet("launch.failed", std::string(reason.c_str()));
  }
  if (m_pIRoomEvent) m_pIRoomEvent->OnInit(success);
}

// ---- slots with work of their own ----

BOOL CorvaneImpl::RoomIDCGetList(std::vector<IDCInfo>& list) {
  // Entries are appended without clearing the list: two configured entries added to a list of one
  // leave three. An empty configuration still answers TRUE.
  for (const LaunchAccessInfo& entry : Singleton<Config>::instance()->m_initParam.idcList) {
    list.push_back(IDCInfo{entry.strId, entry.strName});
  }
  return TRUE;
}

UserInfo* CorvaneImpl::GetUserInfoByID(LONGLONG userId) {
  if (!m_pRoom) {
    Waiting(__func__, "room");
    return nullptr;
  }
  return m_pRoom->QueryUserById(userId);
}

UserInfo* CorvaneImpl::GetMyUserInfo() {
  if (!m_pRoom) {
    Waiting(__func__, "room");
    return nullptr;
  }
  return m_pRoom->MyUserInfo();
}

BOOL CorvaneImpl::InitPrvgFromXml(const std::string& xml) {
  // A missing room and a room without a privilege strategy are treated alike: both log "room" and
  // return FALSE without reading the XML.
  PrvgStrategy* strategy = m_pRoom ? m_pRoom->Privileges() : nullptr;
  if (!strategy) {
    Waiting(__func__, "room");
    return FALSE;
  }
  return strategy->Load(xml);
}
