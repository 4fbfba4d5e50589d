// ModuleLod, what the media-file kernel reports (the start, stop, skip and file confirmations),
// the list of media files, and the roll-back after a lost link.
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

// ---- kernel confirmations ----

void ModuleLod::SetPlayingKey(DWORD value) {
  m_resMgr._setKV(kPlayingKey, value, 0, nullptr);
}

// QueryLOD also matches the URL part of an ID, so a listed item is reused under either text. An
// unlisted one is built from what the ID decodes to and appended without OnLodResourceAdd. It does
// not enter m_addedHere, so a received command cannot start it.
LiveodItem* ModuleLod::CurrentOrNew(const std::string& id) {
  if (LiveodItem* item = QueryLOD(id)) return item;
  const DecodedId d = Decode(id);
  auto* item = new LiveodItem(d.name, id, d.type);
  m_items.push_back(item);
  return item;
}

void ModuleLod::OnStartLiveOnDemandConfirm(int result, const std::string& id, DWORD totalTime, int loops,
                                           DWORD startPos) {
  LOG_THIS_INFO("ModuleLod::OnStartLiveOnDemandConfirm, nResult = " << result << ", id = " << id << ", total = "
                                                                    << totalTime << ", loops = " << loops
                                                                    << ", startPos = " << startPos);
  // A refused start leaves the current item, the state and the playing resource as they were.
  if (result != 0) {
    Facade()->OnLodFailed(id);
    return;
  }
  const DecodedId d = Decode(id);
  if (d.type == VOD_TYPE_LOCAL && IsMine(d.owner) && !QueryLOD(id)) {
    // One of my files that was removed meanwhile: nothing may play it.
    LOG_THIS_WARN("ModuleLod::OnStartLiveOnDemandConfirm: own file " << id << " is no longer listed, stopped");
    stop_liveondemand(id, true, 0);
    return;
  }
  m_dwLodPlaying = 1;
  if (MyRole() & 1) SetPlayingKey(1);
  m_pCurItem = CurrentOrNew(id);
  // All fields and the state are set before OnLodStart, because the application reads them through
  // the item pointer inside that call.
  m_pCurItem->currentTime = startPos;
  m_pCurItem->totalTime = totalTime;
  m_pCurItem->playTimes = loops;
  m_bPaused = false;
  m_byLodState = 1;
  Facade()->OnLodStart(m_pCurItem);
}

// One confirmation carries three meanings. An empty ID asks for the roll-back after a lost link, a
// played time other than 0 is a pause (7000 of 80000 gives state 3 and keeps the current item),
// and a played time of 0 is the real stop (state 2, no current item). The result is logged but
// decides nothing.
void ModuleLod::OnStopLiveOnDemandConfirm(int result, const std::string& id, DWORD playedTime, DWORD totalTime) {
  LOG_THIS_INFO("ModuleLod::OnStopLiveOnDemandConfirm, nResult = " << result << ", id = " << id << ", played = "
                                                                   << playedTime << ", total = " << totalTime);
  if (id.empty()) {
    ExceptionRollback();
    return;
  }
  m_dwLodPlaying = 0;
  SetPlayingKey(0);
  // While an item is current, a confirmation for another ID changes neither item nor state. With
  // none current, the code goes on and may list the ID anew.
  if (m_pCurItem && m_pCurItem->id != id) return;
  m_pCurItem = CurrentOrNew(id);
  m_pCurItem->currentTime = playedTime;
  m_pCurItem->totalTime = totalTime;
  if (playedTime != 0) {
    m_bPaused = true;
    m_byLodState = 3;
    Facade()->OnLodPause(m_pCurItem);
    return;
  }
  m_byLodState = 2;
  // The stop is reported before removeData, which deletes the item the application is being
  // handed. Another owner's local file then leaves the list; own files and the other types stay.
  Facade()->OnLodStop(m_pCurItem);
  const DecodedId d = Decode(id);
  if (d.type == VOD_TYPE_LOCAL && !IsMine(d.owner)) removeData(id);
  m_pCurItem = nullptr;
}

void ModuleLod::OnSkipLiveOnDemandConfirm(int result, const std::string& id, DWORD time) {
  LOG_THIS_INFO("ModuleLod::OnSkipLiveOnDemandConfirm, nResult = " << result << ", id = " << id << ", time = " << time);
  // A confirmation can arrive after the current item was removed or replaced, so the ID must still
  // match.
  if (!m_pCurItem || m_pCurItem->id != id) return;
  m_pCurItem->currentTime = time;
  m_bPaused = false;
  Facade()->OnLodSkip(m_pCurItem);
}

void ModuleLod::OnPlayLiveStatus(const std::string& id, DWORD position) {
  if (!m_pCurItem || m_pCurItem->id != id) return;
  // This position is where ExceptionStop stops the kernel and ExceptionRollback starts it again.
  m_pCurItem->currentTime = position;
  Facade()->OnLodPlaying(m_pCurItem);
}

void ModuleLod::OnFileInit(int result, const std::string& id, DWORD totalTime) {
  LOG_THIS_INFO("ModuleLod::OnFileInit, nResult=" << result << ", id = " << id << ", total = " << totalTime);
  if (result != 0) return;
  // The item is announced with the times it already holds; totalTime is just logged. A file no
  // longer listed is not announced.
  if (LiveodItem* item = QueryLOD(id)) Facade()->OnLodResourceAdd(item);
}

int ModuleLod::OnSendLiveData(CDataPackage& message, WORD dataFlag) {
  if (!IsReady()) return -1;
  // The buffer is a local, so the pointer given to Send2Svr is valid only until this function
  // returns.
  const std::string bytes = message.FlattenPackage();
  return m_pSession->Send2Svr(1, dataFlag, reinterpret_cast<const BYTE*>(bytes.data()),
                              static_cast<DWORD>(bytes.size()), 0);
}

// ---- items ----

BOOL ModuleLod::AddLocalLodItem(const std::string& name, const std::string& path) {
  std::string id;
  const std::string none;
  // Name and path both go into the ID, so the same path under a second name becomes a second item.
  EncodeID(id, VOD_TYPE_LOCAL, Singleton<UserMgr>::instance()->m_myInfo.llUserID, name, path, none, none, none);
  if (LiveodItem* listed = FindItem(id)) {
    // The same file again (one that played to its end stays listed for its owner): the user
    // asks to show it, so it is announced once more, as the one item it is.
    LOG_THIS_INFO("ModuleLod::AddLocalLodItem, already listed, announced again: id = " << id);
    // The listed item may have come from CurrentOrNew, which does not record it here; adding it
    // makes it startable by command. Inserting a pointer twice has no effect.
    m_addedHere.insert(listed);
    Facade()->OnLodResourceAdd(listed);
    return TRUE;
  }
  if (!AddLodItem(name, id, VOD_TYPE_LOCAL)) return FALSE;
  // AddLodItem appends, so the last item is the new one.
  m_addedHere.insert(m_items.back());
  return TRUE;
}

BOOL ModuleLod::AddLodItem(const std::string& name, const std::string& id, int type) {
  LOG_THIS_INFO("ModuleLod::AddLodItem, name = " << name << ", id = " << id << ", type = " << type);
  // Duplicates are judged by the exact ID; an equal URL part alone does not block the addition.
  if (IsLodItemExist(id)) return FALSE;
  auto* item = new LiveodItem(name, id, type);
  m_items.push_back(item);
  if (type == VOD_TYPE_LOCAL) Facade()->OnLodResourceAdd(item);
  return TRUE;
}

BOOL ModuleLod::RemoveLodItem(const std::string& id) {
  LOG_THIS_INFO("ModuleLod::RemoveLodItem, id = " << id);
  if (QueryLOD(id)) {
    // The event goes out before the item is deleted. An ID that matches nothing raises no event
    // and still returns TRUE.
    Facade()->OnLodResourceRemove(id);
    removeData(id);
  }
  return TRUE;
}

void ModuleLod::removeData(const std::string& id) {
  auto it = std::find_if(m_items.begin(), m_items.end(), [&](const LiveodItem* item) { return item->id == id; });
  if (it == m_items.end()) return;
  // The current pointer and the m_addedHere entry must go before the delete: a later item
  // allocated at the same address would otherwise count as added here. The id argument may be the
  // item's own string, so it is not read after the delete.
  if (*it == m_pCurItem) m_pCurItem = nullptr;
  m_addedHere.erase(*it);
  delete *it;
  m_items.erase(it);
}

void ModuleLod::removeAllData() {
  for (LiveodItem* item : m_items) delete item;
  m_items.clear();
  m_addedHere.clear();
  m_pCurItem = nullptr;
}

LiveodItem* ModuleLod::QueryLOD(const std::string& text) const {
  // An exact ID wins over a URL part; among equal URL parts the first listed wins. Since "/m.mp4"
  // can find an item, a caller that needs the ID must take it from the item, not from its text.
  if (LiveodItem* item = FindItem(text)) return item;
  for (LiveodItem* item : m_items)
    if (Decode(item->id).url == text) return item;
  return nullptr;
}

LiveodItem* ModuleLod::FindItem(const std::string& id) const {
  auto it = std::find_if(m_items.begin(), m_items.end(), [&](const LiveodItem* item) { return item->id == id; });
  return it == m_items.end() ? nullptr : *it;
}

bool ModuleLod::IsLodItemExist(const std::string& id) const {
  return FindItem(id) != nullptr;
}

bool ModuleLod::IsValidatedSource(const std::string& id) const {
  return std::any_of(m_feature.lods.begin(), m_feature.lods.end(), [&](const LiveOnDemandInfo& l) { return l.strId == id; }) ||
         std::any_of(m_feature.relays.begin(), m_feature.relays.end(), [&](const RelayInfo& r) { return r.strId == id; });
}

// ---- link loss ----

void ModuleLod::ExceptionStop() {
  // A paused or absent item leaves m_bException unset, so the roll-back does not start something
  // that was not playing.
  if (m_bPaused || !m_pCurItem) return;
  stopLod(m_pCurItem->id, m_pCurItem->currentTime);
  m_bException = true;
}

void ModuleLod::ExceptionRollback() {
  LOG_THIS_WARN("ModuleLod::ExceptionRollback: m_bException=" << m_bException
                                                               << ", m_pCurItem=" << static_cast<void*>(m_pCurItem));
  // Role bit 2, a stop made by ExceptionStop and a surviving current item are all needed. An item
  // lost at 12000 is played again from 12000 with its old play times. The flag is cleared in
  // either case, so one loss leads to at most one restart.
  if ((MyRole() & 2) && m_bException && m_pCurItem)
    PlayLod(m_pCurItem->id, m_pCurItem->currentTime, m_pCurItem->playTimes);
  m_bException = false;
}
