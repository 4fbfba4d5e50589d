// The imported-vote list of the vote session's table.
#include "engine/room/resource_mgr.h"

namespace {
constexpr unsigned short kImportedVotesType = 29;
constexpr size_t kMaxId = 255;
}  // namespace

BOOL ResourceMgr::GetImportVoteId(std::vector<std::string>& ids) const {
  const CSimpleResource* entry = FindKey(kImportedVotesType);
  if (!entry) return FALSE;
  ids.clear();
  const std::string& data = entry->m_strValue;
  size_t at = 0;
  while (at < data.size()) {
    // Without the unsigned cast, a length byte of 200 would be negative where char is signed and
    // turn into a huge size_t.
    const size_t length = static_cast<unsigned char>(data[at++]);
    // at is at most data.size() here, so the subtraction cannot wrap. With lengths 2 and 5 but one
    // byte after the second, the first id is kept and the loop ends.
    if (length > data.size() - at) break;
    if (length != 0) ids.push_back(data.substr(at, length));
    at += length;
  }
  return TRUE;
}

BOOL ResourceMgr::SetImportVoteId(const std::vector<std::string>& ids, unsigned value) {
  std::string data;
  for (const std::string& id : ids) {
    if (id.size() > kMaxId) continue;
    data += static_cast<char>(id.size());
    data += id;
  }
  // value travels as the entry's m_llId, and the null meeting makes SetKV use the session.
  return _setKV(kImportedVotesType, data, static_cast<LONGLONG>(value), nullptr);
}
