// CDnsRecord: the reference-counted result of one name lookup: the name, its state, a time
// stamp and a private copy of the resolver's host entry (IPv4 addresses in the resolver's
// order). Once a record has ended (RSV_SUCCESS or RSV_FAILED) it never changes again, so any
// thread holding a reference may read it. Only the DNS manager writes records.
#pragma once

#include <netdb.h>

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/engine_types.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/base/reference_control.h"
#include "engine/base/time_value_wrapper.h"

class CDnsRecord : public CReferenceControlT<CMutexWrapper> {
 public:
  enum State { RSV_IDLE = 0, RSV_PROCESSING = 1, RSV_SUCCESS = 2, RSV_FAILED = 3 };
  static constexpr unsigned kHostentSize = 2048;

  // Walks the IPv4 addresses (4 bytes each, network byte order), first address first.
  class iterator {
   public:
    typedef std::forward_iterator_tag iterator_category;
    typedef uint32 value_type;
    typedef std::ptrdiff_t difference_type;
    typedef const uint32* pointer;
    typedef uint32 reference;

    iterator() = default;
    explicit iterator(char* const* entry) : m_entry(entry) {}
    uint32 operator*() const;
    iterator& operator++() {
      ++m_entry;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++m_entry;
      return before;
    }
    bool operator==(const iterator& other) const { return Current() == other.Current(); }
    bool operator!=(const iterator& other) const { return !(*this == other); }

   private:
    char* const* Current() const { return m_entry && *m_entry ? m_entry : nullptr; }
    char* const* m_entry = nullptr;
  };

  explicit CDnsRecord(const std::string& hostName);

  // On a record that did not resolve: asserted, and an empty walk.
  iterator begin() const;
  iterator end() const { return iterator(); }
  // The first address, or 255.255.255.255 when the record holds none.
  uint32 GetFirstAddress() const;

  const std::string& GetHostName() const { return m_strHostName; }
  State GetState() const { return m_State; }
  const CTimeValueWrapper& GetStamp() const { return m_tvStamp; }
  const hostent* GetHostent() const { return reinterpret_cast<const hostent*>(m_hostent); }

 private:
  friend class CDnsManager;

  // Copies name and addresses into m_hostent; what does not fit in it is left out.
  void CopyHostent_i(const std::string& name, const std::vector<uint32>& addresses);

  std::string m_strHostName;
  State m_State = RSV_IDLE;
  CTimeValueWrapper m_tvStamp;
  alignas(hostent) char m_hostent[kHostentSize] = {};
};
