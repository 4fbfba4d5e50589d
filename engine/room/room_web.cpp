// corvane: own unit (its file-local names are also those of another unit in its library)
// What the meeting's web page shows (layout, user count and list, the fake user base), kept
// in room resources every member sees, and the background-music notices to every client.
// Only a host or presenter changes the page: the resources carry no sender a receiver could
// check, so the room checks its own role before it writes.
#include <tinyxml.h>

#include "engine/base/log_wrapper.h"
#include "engine/room/room_impl.h"
#include "engine/room/room_keys.h"
#include "engine/room/room_xml.h"
#include "engine/sdk/config.h"
#include "engine/sdk/singleton.h"

namespace {

constexpr DATAFLAG kEmsFlag = 0x4001;
constexpr DATAFLAG kEmsBufferedFlag = 0x5001;

// The local user's ID as the music notices write it: its low 32 bits, signed.
int MusicSenderId() {
  return static_cast<int>(static_cast<uint32_t>(Singleton<Config>::instance()->m_initParam.llUserId));
}

}  // namespace

BOOL RoomImpl::SetWebLayout(RT_WEB_LAYOUT layout) {
  if (!MayLead(__func__)) return FALSE;
  return m_resourceMgr._setKV(kKeyWebLayout, static_cast<DWORD>(layout), 0, m_pIMeeting);
}

BOOL RoomImpl::PushUserQuantity2Web(BYTE push) {
  LOG_THIS_INFO("RoomImpl::PushUserQuantity2Web: push=" << static_cast<int>(push));
  if (!MayLead(__func__)) return FALSE;
  return m_resourceMgr._setKV(kKeyWebUserCount, static_cast<DWORD>(push ? 1 : 0), 0, m_pIMeeting);
}

BOOL RoomImpl::PushUserList2Web(BYTE push) {
  LOG_THIS_INFO("RoomImpl::PushUserList2Web: push=" << static_cast<int>(push));
  if (!MayLead(__func__)) return FALSE;
  return m_resourceMgr._setKV(kKeyWebUserList, static_cast<DWORD>(push ? 1 : 0), 0, m_pIMeeting);
}

BOOL RoomImpl::SetFakeUserBaseQuantity(DWORD quantity) {
  if (!MayLead(__func__)) return FALSE;
  return m_resourceMgr._setKV(kKeyFakeUserBase, static_cast<LONGLONG>(quantity), 0, m_pIMeeting);
}

DWORD RoomImpl::GetFakeUserBaseQuantity() {
  LONGLONG value = 0;
  m_resourceMgr._getKV(kKeyFakeUserBase, value);
  return static_cast<DWORD>(value);
}

BOOL RoomImpl::SetFakeUserBaseAlg(DWORD base, int algorithm) {
  if (!MayLead(__func__)) return FALSE;
  const uint64_t value = (static_cast<uint64_t>(base) << 32) | static_cast<uint32_t>(algorithm);
  return m_resourceMgr._setKV(kKeyFakeUserBaseAlg, static_cast<LONGLONG>(value), 0, m_pIMeeting);
}

BOOL RoomImpl::GetFakeUserBaseAlg(DWORD& base, int& algorithm) {
  LONGLONG value = 0;
  if (!m_resourceMgr._getKV(kKeyFakeUserBaseAlg, value)) return FALSE;
  base = static_cast<DWORD>(static_cast<uint64_t>(value) >> 32);
  algorithm = static_cast<int>(static_cast<uint32_t>(value));
  return TRUE;
}

void RoomImpl::NotifyMuiscBegin(const std::string& catalog) {
  auto* ems = new TiXmlElement("ems");
  ems->SetAttribute("type", "playmusic");
  ems->SetAttribute("catalog", catalog);
  ems->SetAttribute("senderId", MusicSenderId());
  SendToAll(kEmsBufferedFlag, PrintXml(ems, false), FALSE);
}

void RoomImpl::NotifyMuiscEnd() {
  auto* ems = new TiXmlElement("ems");
  ems->SetAttribute("type", "stopmusic");
  ems->SetAttribute("senderId", MusicSenderId());
  SendToAll(kEmsFlag, PrintXml(ems, false), FALSE);
}
