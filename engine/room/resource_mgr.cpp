/*
 * Keeps a list of conference resources and builds the requests that change them on the server.
 * Updates applied through the _Resource methods touch the list and send nothing. Channel requests
 * do the opposite: they go out through the session and leave the list alone, so a new channel is
 * not found by the look-ups until an entry for it is added. The key-value setters do both: the
 * three overloads meet in SetKV, which finds an entry by type alone and sends an add or a modify.
 */
#include "engine/room/resource_mgr.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

constexpr DWORD kUpdateJoinChannel = 3;
constexpr DWORD kUpdateLeaveChannel = 4;
constexpr DWORD kTextValue = 0xFFFFFFFF;
const char kPanelistChannel[] = "PANELIST";

}  // namespace

void ResourceMgr::_Resource::Append(const CSimpleResource& r) {
  // Values are not compared: adding a known type and description with a new value leaves the old
  // value in place.
  for (const CSimpleResource& e : *this)
    if (e.m_wType == r.m_wType && e.m_strDesc == r.m_strDesc) return;
  push_back(r);
}

void ResourceMgr::_Resource::Remove(const CSimpleResource& r) {
  for (auto it = begin(); it != end(); ++it) {
    if (it->m_wType == r.m_wType && it->m_dwValue == r.m_dwValue) {
      erase(it);
      // Must leave at once, because erase has invalidated the iterator that the loop would
      // advance.
      return;
    }
  }
}

void ResourceMgr::_Resource::Update(const CSimpleResource& r) {
  for (CSimpleResource& e : *this) {
    if (e.m_wType == r.m_wType && e.m_strDesc == r.m_strDesc) {
      // m_llId is not taken over; the entry keeps the one it had.
      e.m_dwValue = r.m_dwValue;
      e.m_strValue = r.m_strValue;
      return;
    }
  }
}

void ResourceMgr::_Resource::Update(DWORD count, const CUpdateResource* updates) {
  for (DWORD i = 0; updates && i < count; ++i) {
    switch (updates[i].m_dwUpdateType) {
      case UT_ADD:
        Append(updates[i].m_resource);
        break;
      case UT_REMOVE:
        Remove(updates[i].m_resource);
        break;
      case UT_MODIFY:
        Update(updates[i].m_resource);
        break;
      default:
        break;
    }
  }
}

BOOL ResourceMgr::QueryChannel(const std::string& name, CSimpleResource& out) const {
  for (const CSimpleResource& e : resources) {
    if (e.m_wType == 0 && e.m_strDesc == name) {
      out = e;
      return TRUE;
    }
  }
  return FALSE;
}

DWORD ResourceMgr::GetSessDefaultChan() const {
  CSimpleResource r;
  // A result of 0 can mean either that the channel is absent or that its stored value is 0.
  return QueryChannel("GEN_SESS_DEF_CHANN_A", r) ? r.m_dwValue : 0;
}

DWORD ResourceMgr::GetRoomAllChannel() const {
  CSimpleResource r;
  return QueryChannel("GEN_ROOM_DEF_CHANN_A", r) ? r.m_dwValue : 0;
}

DWORD ResourceMgr::GetChatChan4Panelist() const {
  CSimpleResource r;
  return QueryChannel(kPanelistChannel, r) ? r.m_dwValue : 0;
}

BOOL ResourceMgr::CreateChatChan4Panelist() {
  return SendChannelRequest(UT_ADD, 0, kPanelistChannel);
}

BOOL ResourceMgr::SendChannelRequest(DWORD kind, DWORD channelId, const std::string& name) {
  // Without a session nothing is sent, and the caller sees the same FALSE as for a refused
  // request.
  if (!session) return FALSE;
  CUpdateResource update;
  update.m_dwUpdateType = kind;
  update.m_resource.m_wType = 0;
  update.m_resource.m_llId = 0;
  update.m_resource.m_dwValue = channelId;
  update.m_resource.m_strDesc = name;
  return session->UpdateResource(1, &update) == 0 ? TRUE : FALSE;
}

BOOL ResourceMgr::JoinChannel(DWORD channelId) {
  return SendChannelRequest(kUpdateJoinChannel, channelId);
}

BOOL ResourceMgr::LeaveChannel(DWORD channelId) {
  return SendChannelRequest(kUpdateLeaveChannel, channelId);
}

const CSimpleResource* ResourceMgr::FindKey(unsigned short key) const {
  for (const CSimpleResource& e : resources)
    if (e.m_wType == key) return &e;
  return nullptr;
}

BOOL ResourceMgr::SetKV(unsigned short key, Form form, DWORD value, const std::string& text, LONGLONG owner,
                        IMeeting* meeting) {
  CUpdateResource update;
  CSimpleResource* existing = nullptr;
  for (CSimpleResource& e : resources) {
    if (e.m_wType == key) {
      existing = &e;
      break;
    }
  }
  if (existing) {
    // The local entry changes at once, whatever the server later says.
    existing->m_llId = owner;
    if (form == kNumber)
      existing->m_dwValue = value;
    else
      existing->m_strValue = text;
    update.m_dwUpdateType = UT_MODIFY;
    // The whole entry is copied, so the request also carries the description, which Update needs
    // besides the type to find the entry.
    update.m_resource = *existing;
  } else {
    update.m_dwUpdateType = UT_ADD;
    update.m_resource.m_wType = key;
    update.m_resource.m_llId = owner;
    // A text entry carries the marker 0xFFFFFFFF in its number field. This applies to new entries;
    // a modified one keeps the number it had.
    update.m_resource.m_dwValue = form == kNumber ? value : kTextValue;
    update.m_resource.m_strValue = form == kNumber ? std::string() : text;
  }
  int rv = -1;
  if (meeting)
    rv = meeting->UpdateResource(&update, 1);
  else if (session)
    rv = session->UpdateResource(1, &update);
  else
    return FALSE;
  if (rv != 0) return FALSE;
  // A new entry joins the list after the send was accepted. If the same type and description later
  // arrives as an add, Append drops it, so no duplicate appears.
  if (!existing) resources.push_back(update.m_resource);
  return TRUE;
}

BOOL ResourceMgr::_setKV(unsigned short key, DWORD value, LONGLONG owner, IMeeting* meeting) {
  return SetKV(key, kNumber, value, std::string(), owner, meeting);
}

BOOL ResourceMgr::_setKV(unsigned short key, const std::string& text, LONGLONG owner, IMeeting* meeting) {
  return SetKV(key, kText, 0, text, owner, meeting);
}

BOOL ResourceMgr::_setKV(unsigned short key, LONGLONG value, LONGLONG owner, IMeeting* meeting) {
  char digits[24];
  // The value -1 is written as 18446744073709551615; those 20 digits are the longest case and fit
  // the buffer with their terminator.
  snprintf(digits, sizeof(digits), "%" PRIu64, static_cast<uint64_t>(value));
  return SetKV(key, kText, 0, digits, owner, meeting);
}

BOOL ResourceMgr::_getKV(unsigned short key, LONGLONG& value) const {
  const CSimpleResource* e = FindKey(key);
  if (!e) return FALSE;
  // An entry whose text holds no number still counts as found: value becomes 0 and the result is
  // TRUE.
  value = ParseKeyValue64(e->m_strValue);
  return TRUE;
}

LONGLONG ParseKeyValue64(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) ++i;
  // A leading minus marks signed text, so "-5" gives -5; strtoll clamps at the 64-bit limits.
  if (i < text.size() && text[i] == '-') return strtoll(text.c_str(), nullptr, 10);
  if (i < text.size() && text[i] == '+') ++i;
  // strtoull accepts a sign of its own, so without this digit test "+-5" would be read as a number
  // instead of giving 0.
  if (i >= text.size() || !isdigit(static_cast<unsigned char>(text[i]))) return 0;
  // strtoull sets errno on overflow but does not clear it on success, so an older ERANGE would
  // otherwise be taken for this call's.
  errno = 0;
  const unsigned long long u = strtoull(text.c_str() + i, nullptr, 10);
  if (errno == ERANGE) return std::numeric_limits<LONGLONG>::max();
  // Reverses the unsigned writing: 18446744073709551615 becomes -1 again.
  return static_cast<LONGLONG>(u);
}
