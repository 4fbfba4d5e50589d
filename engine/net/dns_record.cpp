#include "engine/net/dns_record.h"

#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "engine/base/log_wrapper.h"

uint32 CDnsRecord::iterator::operator*() const {
  uint32 address = 0;
  if (Current()) memcpy(&address, *m_entry, 4);
  return address;
}

CDnsRecord::CDnsRecord(const std::string& hostName)
    : m_strHostName(hostName), m_tvStamp(CTimeValueWrapper::TimeOfDay()) {
  UC_ASSERT(!m_strHostName.empty());
}

CDnsRecord::iterator CDnsRecord::begin() const {
  if (m_State != RSV_SUCCESS) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "m_State == RSV_SUCCESS");
    return iterator();
  }
  const hostent* entry = GetHostent();
  if (entry->h_length != 4) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "h_length == 4");
    return iterator();
  }
  return iterator(entry->h_addr_list);
}

uint32 CDnsRecord::GetFirstAddress() const {
  iterator it = begin();
  return it != end() ? *it : 0xFFFFFFFFu;
}

void CDnsRecord::CopyHostent_i(const std::string& name, const std::vector<uint32>& addresses) {
  memset(m_hostent, 0, sizeof(m_hostent));
  hostent* entry = reinterpret_cast<hostent*>(m_hostent);
  size_t used = sizeof(hostent);
  if (!name.empty() && used + name.size() + 1 <= sizeof(m_hostent)) {
    memcpy(m_hostent + used, name.c_str(), name.size() + 1);
    entry->h_name = m_hostent + used;
    used += name.size() + 1;
  }
  used = (used + alignof(char*) - 1) & ~(alignof(char*) - 1);
  // n + 1 pointers and n addresses must fit behind what is there.
  size_t room = sizeof(m_hostent) > used + sizeof(char*) ? sizeof(m_hostent) - used - sizeof(char*) : 0;
  size_t count = std::min(addresses.size(), room / (sizeof(char*) + 4));
  entry->h_aliases = nullptr;
  entry->h_addrtype = AF_INET;
  entry->h_length = 4;
  char** pointers = reinterpret_cast<char**>(m_hostent + used);
  char* bytes = m_hostent + used + (count + 1) * sizeof(char*);
  for (size_t i = 0; i < count; ++i) {
    memcpy(bytes + 4 * i, &addresses[i], 4);
    pointers[i] = bytes + 4 * i;
  }
  pointers[count] = nullptr;
  entry->h_addr_list = pointers;
}
