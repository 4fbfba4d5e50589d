// The meeting facade's conversions: user IDs between their 32-bit and global forms, the roster
// handed on in the facade's records, and resources and resource updates both ways.
#include "engine/conference/simple_conf_wrapper.h"

#include "engine/base/log_wrapper.h"
#include "engine/conference/arm_conf.h"
#include "engine/thread/assert_as.h"

// ---- IDs and records ----

int64 CSimpleConfWrapper::GetGlobalIDByUserID(DWORD id) const {
  if (id < 0x1000) return 0;
  const uint32 node = UserNode(id);
  auto it = m_mapUser2Global.find(node);
  if (it != m_mapUser2Global.end()) return it->second;
  it = m_mapLeftUser2Global.find(node);
  return it != m_mapLeftUser2Global.end() ? it->second : 0;
}

DWORD CSimpleConfWrapper::GetUserIDByGlobalID(int64 id) const {
  auto it = m_mapGlobal2User.find(id);
  return it == m_mapGlobal2User.end() ? 0 : it->second;
}

void CSimpleConfWrapper::OnRoster(DWORD count, CUCRosterUpdate* updates) {
  if (!m_room) {
    UC_ASSERT_AS(false, "m_room.Get()");
    return;
  }
  std::vector<CUCRosterUpdate> out;
  out.reserve(count);
  for (DWORD i = 0; updates && i < count; ++i) {
    const CUCRosterUpdate& item = updates[i];
    const int64 g = static_cast<int64>(item.m_roster.m_llUserId);
    const uint32 u = UserNode(item.m_roster.m_dwFirst);
    switch (item.m_dwUpdateType) {
      case 0:
      case 2: {
        const bool held = m_mapGlobal2User.count(g) != 0;
        m_mapGlobal2User[g] = u;
        m_mapUser2Global[u] = g;
        if (item.m_dwUpdateType == 2 || !held) out.push_back(item);
        break;
      }
      case 1: {
        auto it = m_mapUser2Global.find(u);
        if (it == m_mapUser2Global.end()) break;  // unknown node: the rest of the batch still counts
        const int64 left = it->second;
        auto present = m_mapGlobal2User.find(left);
        if (present != m_mapGlobal2User.end() && present->second == u) {
          out.push_back(item);
          m_mapGlobal2User.erase(present);
        }
        m_mapLeftUser2Global[u] = left;
        m_mapUser2Global.erase(it);
        break;
      }
      case 5: {
        const uint32 node = item.m_roster.m_dwFirst;
        for (auto it = m_mapUser2Global.begin(); it != m_mapUser2Global.end();) {
          if ((it->first ^ node) > 0x3FFFFFu) {
            ++it;
            continue;
          }
          auto present = m_mapGlobal2User.find(it->second);
          if (present != m_mapGlobal2User.end() && present->second == it->first) m_mapGlobal2User.erase(present);
          CUCRosterUpdate gone;
          gone.m_dwUpdateType = 1;
          gone.m_roster = CUCRosterInfo();
          gone.m_roster.m_llUserId = static_cast<uint64>(it->second);
          out.push_back(gone);
          m_mapLeftUser2Global[it->first] = it->second;
          it = m_mapUser2Global.erase(it);
        }
        break;
      }
      default:
        break;
    }
  }
  if (m_pSink) m_pSink->OnRoster(static_cast<DWORD>(out.size()), out.empty() ? nullptr : out.data());
}

void CSimpleConfWrapper::Resource2Simple(const CUCResource* list, DWORD count, CSimpleResource* out) const {
  for (DWORD i = 0; list && out && i < count; ++i) {
    out[i].m_wType = list[i].m_wType;
    out[i].m_strDesc = list[i].m_strDesc;
    out[i].m_dwValue = list[i].m_value.m_dwNumber;
    out[i].m_strValue = list[i].m_value.m_strText;
    const uint32 id = list[i].m_dwId;
    out[i].m_llId = (id == 0 || id == 0xFFFFFFFF) ? 0 : GetGlobalIDByUserID(id);
  }
}

void CSimpleConfWrapper::Resource2Platform(const CSimpleResource* list, DWORD count, CUCResource* out) const {
  for (DWORD i = 0; list && out && i < count; ++i) {
    out[i].m_wType = list[i].m_wType;
    out[i].m_strDesc = list[i].m_strDesc;
    out[i].m_value.m_dwNumber = list[i].m_dwValue;
    out[i].m_value.m_strText = list[i].m_strValue;
    out[i].m_dwId = list[i].m_llId == 0 ? 0 : GetUserIDByGlobalID(list[i].m_llId);
  }
}

void CSimpleConfWrapper::ResourceUpdate2Simple(const CUCUpdateResource* list, DWORD count,
                                               CUpdateResource* out) const {
  for (DWORD i = 0; list && out && i < count; ++i) {
    out[i].m_dwUpdateType = list[i].m_dwUpdateType;
    const CUCResource& r = list[i].m_resource;
    CSimpleResource& s = out[i].m_resource;
    s.m_wType = r.m_wType;
    s.m_strDesc = r.m_strDesc;
    s.m_dwValue = r.m_value.m_dwNumber;
    s.m_strValue = r.m_value.m_strText;
    s.m_llId = GetGlobalIDByUserID(r.m_dwId);
    LOG_THIS_INFO("CSimpleConfWrapper::ResourceUpdate2Simple,update type=" << list[i].m_dwUpdateType << ", type="
                  << r.m_wType << ", user=" << r.m_dwId << ", desc=" << r.m_strDesc << ", global=" << s.m_llId);
  }
}

void CSimpleConfWrapper::ResourceUpdate2Platform(const CUpdateResource* list, DWORD count,
                                                 CUCUpdateResource* out) const {
  for (DWORD i = 0; list && out && i < count; ++i) {
    out[i].m_dwUpdateType = list[i].m_dwUpdateType;
    const CSimpleResource& s = list[i].m_resource;
    CUCResource& r = out[i].m_resource;
    r.m_wType = s.m_wType;
    r.m_strDesc = s.m_strDesc;
    r.m_value.m_dwNumber = s.m_dwValue;
    r.m_value.m_strText = s.m_strValue;
    r.m_dwId = GetUserIDByGlobalID(s.m_llId);
  }
}
