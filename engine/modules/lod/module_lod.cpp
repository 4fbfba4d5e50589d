// ModuleLod: the media-file module; its configuration and registration, the messages it
// receives, the host's commands, and the play parameters and kernel options (the kernel's reports
// and the file list are module_lod_kernel.cpp).
#include "engine/modules/lod/module_lod.h"

#include <algorithm>

#include "engine/base/log_wrapper.h"
#include "engine/modules/lod/lod_module_util.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"

using lod_module::Decode;
using lod_module::DecodedId;
using lod_module::Facade;
using lod_module::MyRole;

namespace {

// Null selects the real kernel. The constructor reads this once, so a replacement has to be set
// before the module is created.
ModuleLod::KernelMaker g_kernelMaker = nullptr;

// Additions and removals are built alike: besides the kind, only the ID text differs from one
// record to the next.
CUpdateResource ItemRecord(UpdateType kind, const std::string& id) {
  CUpdateResource record;
  record.m_dwUpdateType = kind;
  record.m_resource.m_wType = 33;
  record.m_resource.m_llId = 0;
  record.m_resource.m_dwValue = 0xFFFFFFFF;
  record.m_resource.m_strValue = id;
  return record;
}

}  // namespace

void ModuleLod::SetKernelMaker(KernelMaker make) {
  g_kernelMaker = make;
}

ModuleLod::ModuleLod() {
  // Until SetFeature, the configuration's own limits.
  if (Config* config = Singleton<Config>::existing()) {
    // existing() may return null; then the limits keep their initial values and no sink is set.
    m_feature.fps = static_cast<uint16_t>(config->m_videoMaxFps);
    m_feature.width = static_cast<uint16_t>(config->m_videoWidth);
    m_feature.height = static_cast<uint16_t>(config->m_videoHeight);
    m_feature.codec = static_cast<uint32_t>(config->m_audioCodec);
    config->SetLodSink(this);
  }
  // The kernel gets its pointer to this module last, when the limits are already in place. It can
  // be null, so each later use of it is guarded.
  m_pLiveDemand = g_kernelMaker ? g_kernelMaker() : CreateLiveOnDemandInterface();
  if (m_pLiveDemand) m_pLiveDemand->Init(this);
}

ModuleLod::~ModuleLod() {
  // The configuration gives up its pointer to this module before anything is torn down. The kernel
  // goes last, after the item data.
  if (Config* config = Singleton<Config>::existing()) config->SetLodSink(nullptr);
  removeAllData();
  DestroyLiveOnDemandInterface(m_pLiveDemand);
}

// Server and relay items are encoded with owner -1, so they do not count as the local user's.
bool ModuleLod::IsMine(long long owner) const {
  return owner == Singleton<UserMgr>::instance()->m_myInfo.llUserID;
}

// ---- configuration and registration ----

void ModuleLod::SetFeature(void* record) {
  // A null record changes nothing. The type of any other pointer is taken on trust, so it must
  // point to a LodFeature.
  if (record) SetFeature(*static_cast<const LodFeature*>(record));
}

void ModuleLod::SetFeature(const LodFeature& feature) {
  // A caller may pass the module's own record; then the lists stay as they are and assigning the
  // numbers to themselves does nothing.
  if (&feature != &m_feature) {
    m_feature.lods = feature.lods;
    m_feature.relays = feature.relays;
  }
  m_feature.fps = feature.fps;
  m_feature.width = feature.width;
  m_feature.height = feature.height;
  m_feature.codec = feature.codec;
  LOG_THIS_INFO("ModuleLod::SetFeature, w = " << m_feature.width << ", h = " << m_feature.height << ", codec = "
                                              << m_feature.codec << ", fps = " << m_feature.fps);
  LOG_THIS_INFO("ModuleLod::SetFeature, lodCount = " << m_feature.lods.size() << ", relayCount = "
                                                     << m_feature.relays.size());
  // Before registration the new lists are only kept; OnRegisterConfirm sends them once the module
  // is ready.
  if (IsReady()) UpdateToServer();
}

// The base class handles the confirmation first, because IsReady and the resource table are read
// right after it. The application is told last, with 1 or 0, so it also hears of a registration
// that failed.
void ModuleLod::OnRegisterConfirm(int result, const CSimpleResource* resources, DWORD count, IFileBlock* block) {
  ModuleBase::OnRegisterConfirm(result, resources, count, block);
  LOG_THIS_INFO("ModuleLod::OnRegisterConfirm, isReady = " << IsReady() << ", server failover = "
                                                           << static_cast<int>(m_bServerFailover));
  if (m_pLiveDemand) m_pLiveDemand->SetOpt(MULTIFILE_OPT_USERID, &Singleton<UserMgr>::instance()->m_myInfo.llUserID);
  if (IsReady()) {
    // If the room already has the playing key, its value is taken over; otherwise the key is
    // created with 0.
    if (const CSimpleResource* playing = m_resMgr.FindKey(kPlayingKey)) {
      m_dwLodPlaying = playing->m_dwValue;
    } else {
      m_dwLodPlaying = 0;
      m_resMgr._setKV(kPlayingKey, DWORD{0}, 0, nullptr);
    }
    UpdateToServer();
  }
  Facade()->OnLodJoinConfirm(IsReady() ? 1 : 0);
}

void ModuleLod::OnUpdateResource(DWORD count, CUpdateResource* updates) {
  ModuleBase::OnUpdateResource(count, updates);
  // Read from the table after the base class has applied the updates, so it does not matter which
  // record carried the key. Without the key the previous value stays.
  if (const CSimpleResource* playing = m_resMgr.FindKey(kPlayingKey)) m_dwLodPlaying = playing->m_dwValue;
}

void ModuleLod::OnUnRegister(int reason) {
  ModuleBase::OnUnRegister(reason);
  LOG_THIS_INFO("ModuleLod::OnUnRegister, nReason = " << reason);
  ExceptionStop();
  m_byLodState = 2;
  m_dwLodPlaying = 0;
  // Server and relay items are reported as removed because they belong to the room. The loop
  // deletes nothing, and local items pass without a report.
  for (const LiveodItem* item : m_items)
    if (item->type != VOD_TYPE_LOCAL) Facade()->OnLodResourceRemove(item->id);
}

bool ModuleLod::CanAnnounce() const {
  // One of the three lowest role bits is enough: role 4 or 5 may announce, role 8 may not.
  return (MyRole() & (1 | 2 | 4)) != 0;
}

// Works in two passes. The first gives each configured source its ID, adds it as an item and
// collects an add record for it; the second drops items that are neither local nor backed by a
// configured source. Running it again after a change of the lists therefore also removes what
// disappeared from them.
void ModuleLod::UpdateToServer() {
  const bool may = CanAnnounce();
  const size_t n = m_feature.lods.size() + m_feature.relays.size();
  LOG_THIS_INFO("ModuleLod::UpdateLodResource, m_feature lodSource & RelaySource size = "
                << n << ", canUpdateServer = " << may);
  if (n > 0) {
    std::vector<CUpdateResource> records;
    const std::string none;
    // The references are not const because EncodeID writes the new ID into the list entry, from
    // which the following lines take it.
    for (LiveOnDemandInfo& lod : m_feature.lods) {
      EncodeID(lod.strId, VOD_TYPE_SERVER, -1, lod.strName, lod.strUrl, none, none, none);
      AddLodItem(lod.strName, lod.strId, VOD_TYPE_SERVER);
      records.push_back(ItemRecord(UT_ADD, lod.strId));
      LOG_THIS_INFO("ModuleLod::UpdateToServer, UT_ADD: lod id = " << lod.strId);
    }
    for (RelayInfo& relay : m_feature.relays) {
      EncodeID(relay.strId, VOD_TYPE_RELAY, -1, relay.strName, none, relay.strConfId, relay.strSiteId,
               relay.strServiceType);
      AddLodItem(relay.strName, relay.strId, VOD_TYPE_RELAY);
      records.push_back(ItemRecord(UT_ADD, relay.strId));
      LOG_THIS_INFO("ModuleLod::UpdateToServer, UT_ADD: relay id = " << relay.strId);
    }
    // A user who may not announce still gets the items locally; only the message to the server is
    // left out.
    if (may && m_pSession) m_pSession->UpdateResource(static_cast<DWORD>(records.size()), records.data());
  }
  // The index moves on only when an item is kept. After an erase the next item sits in the same
  // place: removing B from A, B, C at index 1 puts C at index 1.
  for (size_t i = 0; i < m_items.size();) {
    LiveodItem* item = m_items[i];
    if (item->type == VOD_TYPE_LOCAL || IsValidatedSource(item->id)) {
      ++i;
      continue;
    }
    const std::string id = item->id;
    // The stop comes while m_pCurItem still points here, because stopLod refuses an ID that is not
    // the current one. The pointer is then cleared so that it does not outlive the item.
    if (item == m_pCurItem) {
      StopLod(id);
      m_pCurItem = nullptr;
    }
    if (may) {
      CUpdateResource record = ItemRecord(UT_REMOVE, id);
      ModuleBase::UpdateResource(record);
      LOG_THIS_INFO("ModuleLod::UpdateToServer, UT_REMOVE: relay id = " << id);
      Facade()->OnLodResourceRemove(id);
    }
    // Taken out before the delete: RecvCommand looks items up here by address, and a new item
    // could later be created at a freed one.
    m_addedHere.erase(item);
    delete item;
    m_items.erase(m_items.begin() + static_cast<long>(i));
  }
}

// ---- received messages ----

void ModuleLod::OnUnicast(DATAFLAG, LONGLONG sender, const BYTE* data, DWORD len) {
  if (!data) return;
  CDataPackage pkg(len, reinterpret_cast<const char*>(data), CDataPackage::DONT_DELETE, len);
  recieveLodData(pkg, sender);
}

void ModuleLod::OnBroadcast(DATAFLAG, LONGLONG sender, DWORD, const BYTE* data, DWORD len) {
  if (!data) return;
  CDataPackage pkg(len, reinterpret_cast<const char*>(data), CDataPackage::DONT_DELETE, len);
  recieveLodData(pkg, sender);
}

// Looks at the type before choosing a reader: bytes 01 0E after the version byte give 0x0E01, a
// command. Anything else goes to the kernel as media data. decode begins with the same header, so
// this read must not move the position.
void ModuleLod::recieveLodData(CDataPackage& pkg, LONGLONG sender) {
  unsigned char head[3] = {};
  if (pkg.Read(head, 3, nullptr, 0) == 0 && (head[1] | (head[2] << 8)) == PDU_TYPE_LOD_CMD) {
    pdu_lod_cmd cmd;
    // A command that cannot be read is dropped here and does not fall through to the kernel.
    if (!cmd.decode(pkg)) return;
    LOG_THIS_INFO("ModuleLod::recieveLodData, id = " << cmd.m_strId << ", CMD = " << static_cast<int>(cmd.m_cmd)
                                                     << ", llSenderID=" << sender);
    RecvCommand(cmd, sender);
    return;
  }
  if (m_pLiveDemand) m_pLiveDemand->ReceivedData(pkg);
}

void ModuleLod::RecvCommand(const pdu_lod_cmd& cmd, LONGLONG sender) {
  // Handled before the lookup, so a failure is passed on even when this client has no such item.
  if (cmd.m_cmd == LOD_CMD_FAILED) {
    Facade()->OnLodFailed(cmd.m_strId);
    return;
  }
  if (cmd.m_cmd < LOD_CMD_START || cmd.m_cmd > LOD_CMD_SKIP) return;
  // The kernel opens what an ID names: only an item added here, under its own ID.
  LiveodItem* item = QueryLOD(cmd.m_strId);
  if (!item || !m_addedHere.count(item)) {
    LOG_THIS_WARN("ModuleLod::recieveLodData: command " << static_cast<int>(cmd.m_cmd) << " from " << sender
                                                        << " ignored: no item of this client has id " << cmd.m_strId);
    return;
  }
  const DecodedId d = Decode(item->id);
  if (!IsMine(d.owner)) return;
  const bool local = d.type == VOD_TYPE_LOCAL;
  switch (cmd.m_cmd) {
    case LOD_CMD_START:
      // A start that arrives while the state is 1 is ignored, so a second request does not start
      // the file over.
      if (local && m_byLodState != 1) start_liveondemand(item->id, true, cmd.m_dwTime, cmd.m_iPlayTimes);
      break;
    case LOD_CMD_STOP:
      // The time is passed on unchanged: 0 means a stop, anything else a pause at that position.
      stop_liveondemand(item->id, local, cmd.m_dwTime);
      break;
    case LOD_CMD_SKIP:
      skip_liveondemand(item->id, local, cmd.m_dwTime);
      break;
    default:
      break;
  }
}

// ---- commands ----

BOOL ModuleLod::PlayLod(const std::string& id, DWORD startTime, int playTimes) {
  LOG_THIS_INFO("ModuleLod::PlayLod, id = " << id << ", startTime = " << startTime << ", playTimes = " << playTimes);
  LiveodItem* item = QueryLOD(id);
  if (!item) return FALSE;
  // Stored in the item because later skip and stop messages send this number along.
  item->playTimes = playTimes;
  const DecodedId d = Decode(item->id);
  const bool local = d.type == VOD_TYPE_LOCAL;
  // Another user's local file can be opened only by its owner, so the request is broadcast and the
  // owner's RecvCommand starts it. TRUE then means that the request was passed on, not that
  // playing has begun.
  if (local && !IsMine(d.owner)) {
    sendLocalNotify(LOD_CMD_START, item->id, startTime, item->playTimes);
    return TRUE;
  }
  if (start_liveondemand(item->id, local, item->currentTime, item->playTimes)) return TRUE;
  // A file the kernel cannot open fails as a start the server refuses does, so whoever
  // pressed play hears of it.
  LOG_THIS_WARN("ModuleLod::PlayLod: the kernel could not start " << item->id);
  Facade()->OnLodFailed(item->id);
  return FALSE;
}

BOOL ModuleLod::SkipLod(const std::string& id, DWORD skipTime) {
  LOG_THIS_INFO("ModuleLod::SkipLod, id = " << id << ", skipTime = " << skipTime);
  if (!m_pCurItem || m_pCurItem->id != id) return FALSE;
  const DecodedId d = Decode(id);
  // Routed as in PlayLod: another user's local file needs a message to its owner, while the user's
  // own files and server or relay items go to the kernel.
  if (d.type == VOD_TYPE_LOCAL && !IsMine(d.owner)) sendLocalNotify(LOD_CMD_SKIP, id, skipTime, m_pCurItem->playTimes);
  else skip_liveondemand(id, d.type == VOD_TYPE_LOCAL, skipTime);
  return TRUE;
}

BOOL ModuleLod::StopLod(const std::string& id) {
  LOG_THIS_INFO("ModuleLod::StopLod, id = " << id);
  return stopLod(id, 0);
}

// Serves both StopLod, which passes 0, and PauseLod, which passes a position. Both travel to
// another owner as LOD_CMD_STOP, so only the time tells them apart.
BOOL ModuleLod::stopLod(const std::string& id, DWORD playedTime) {
  LOG_THIS_INFO("ModuleLod::stopLod, id = " << id << ", playedTime = " << playedTime);
  if (!m_pCurItem || m_pCurItem->id != id) return FALSE;
  const DecodedId d = Decode(id);
  if (d.type == VOD_TYPE_LOCAL && !IsMine(d.owner)) sendLocalNotify(LOD_CMD_STOP, id, playedTime, m_pCurItem->playTimes);
  else stop_liveondemand(id, d.type == VOD_TYPE_LOCAL, playedTime);
  return TRUE;
}

BOOL ModuleLod::PauseLod(const std::string& id) {
  LOG_THIS_INFO("ModuleLod::PauseLod, id = " << id);
  if (!m_pCurItem || m_pCurItem->id != id) return FALSE;
  // A pause is a stop with a played time, never 0, so that its confirmation reads as a pause.
  return stopLod(id, m_pCurItem->currentTime ? m_pCurItem->currentTime : 1);
}

bool ModuleLod::start_liveondemand(const std::string& id, bool local, DWORD time, int playTimes) {
  LOG_THIS_INFO("ModuleLod::start_liveondemand, strFileUrl = " << id << ", dwTimeStamp = " << time);
  if (!m_pLiveDemand) return false;
  if (local) {
    // Each limit is the smaller of the configured value and the user's maximum: 30 frames
    // configured and a maximum of 15 give 15. The kernel has to receive them before the start
    // below.
    _UcMultiMediafileInfo info;
    info.m_iAudioCodecType = static_cast<int>(m_feature.codec);
    info.m_iVideoFps = std::min<int>(m_feature.fps, m_iMaxFps);
    info.m_wVideoWidth = static_cast<uint16_t>(std::min<int>(m_feature.width, m_iMaxWidth));
    info.m_wVideoHeight = static_cast<uint16_t>(std::min<int>(m_feature.height, m_iMaxHeight));
    info.m_iWide = m_bWideRate ? 1 : 0;
    m_pLiveDemand->SetOpt(MULTIFILE_OPT_FILEINFO, &info);
  }
  // The kernel returns 0 for success, here as in the stop and skip calls.
  return m_pLiveDemand->StartLiveOnDemand(id, time, local, playTimes) == 0;
}

bool ModuleLod::stop_liveondemand(const std::string& id, bool local, DWORD time) {
  LOG_THIS_INFO("ModuleLod::stop_liveondemand, id = " << id << ", local = " << local << ", time = " << time);
  return m_pLiveDemand && m_pLiveDemand->StopLiveOnDemand(id, time, local) == 0;
}

bool ModuleLod::skip_liveondemand(const std::string& id, bool local, DWORD time) {
  LOG_THIS_INFO("ModuleLod::skip_liveondemand, id = " << id << ", local = " << local << ", time = " << time);
  return m_pLiveDemand && m_pLiveDemand->SkipLiveOnDemand(id, time, local) == 0;
}

// Goes to everyone on the default channel. Receivers without the item, or who do not own it,
// ignore it in RecvCommand, so no address is needed.
bool ModuleLod::sendLocalNotify(uint8 command, const std::string& id, DWORD time, int playTimes) {
  if (!IsReady()) return false;
  pdu_lod_cmd pdu(command, id, time, playTimes);
  CDataPackage pkg(pdu.PackageSize());
  if (!pdu.encode(pkg)) return false;
  return Broadcast(m_defChan4All, 1, pkg, FALSE) == 0;
}

// ---- play parameters and kernel options ----

void ModuleLod::GetPlayParam(int& width, int& height, int& fps, BYTE& wideRate) const {
  width = m_iMaxWidth;
  height = m_iMaxHeight;
  fps = m_iMaxFps;
  wideRate = m_bWideRate ? 1 : 0;
}

// Zero or less keeps the old value, but the wide rate is always taken: (0, 0, 15, 0) sets 15
// frames, leaves the picture size and turns the wide rate off. The next start of a local file uses
// the result.
void ModuleLod::SetPlayParam(int width, int height, int fps, BYTE wideRate) {
  if (width > 0) m_iMaxWidth = width;
  if (height > 0) m_iMaxHeight = height;
  if (fps > 0) m_iMaxFps = fps;
  m_bWideRate = wideRate != 0;
}

// FALSE stands both for a missing kernel and for an option the kernel turned down.
BOOL ModuleLod::SetOpt(MULTIFILE_OPT_TYPE option, _UcMultiMediafileInfo* info) {
  return m_pLiveDemand && m_pLiveDemand->SetOpt(option, info) == 0 ? TRUE : FALSE;
}

BOOL ModuleLod::GetOpt(MULTIFILE_OPT_TYPE option, _UcMultiMediafileInfo* info) {
  return m_pLiveDemand && m_pLiveDemand->GetOpt(option, info) == 0 ? TRUE : FALSE;
}
