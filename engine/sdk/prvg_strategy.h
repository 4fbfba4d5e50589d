// The privilege strategy: the meeting's privilege table ("globalpriviledge" XML) decoded into
// one 64-bit mask per role, and the local user's mask reported to the sink after every load
// and every change of the local role. A member of the room; engine main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "engine/base/data_package.h"
#include "engine/include/corvane_types.h"
#include "engine/sdk/xml_bounds.h"

class PrvgItem {
 public:
  explicit PrvgItem(const std::string& id) : m_strID(id) {}

  const char* GetID() const { return m_strID.c_str(); }
  void SetID(const std::string& id) { m_strID = id; }
  BYTE IsGranted() const { return m_granted; }
  void SetGranted(BYTE value) { m_granted = value; }
  BYTE IsFixed() const { return m_fixed; }
  void SetFixed(BYTE value) { m_fixed = value; }
  BYTE IsReadOnly() const { return m_readOnly; }
  void SetReadOnly(BYTE value) { m_readOnly = value; }
  int GetBit() const { return m_bit; }
  void SetBit(int bit) { m_bit = bit; }
  // 1 shifted by the bit number mod 64.
  long long Mask() const { return static_cast<long long>(1ULL << (static_cast<unsigned>(m_bit) & 63)); }

  BYTE m_granted = 0;
  std::string m_strID;
  BYTE m_fixed = 0;
  BYTE m_readOnly = 0;
  int32_t m_bit = 0;
};

class PrvgRole {
 public:
  explicit PrvgRole(unsigned int roleType) : m_roleType(roleType) {}

  unsigned int GetRoleType() const { return m_roleType; }
  void SetRoleType(unsigned int type) { m_roleType = type; }
  int GetItemCount() const { return static_cast<int>(m_itemList.size()); }
  PrvgItem* GetItemByPos(int pos);
  PrvgItem* GetItemByID(const std::string& id);
  PrvgItem* AddItem(const std::string& id);
  // The OR of the granted items' masks.
  long long GetValue() const;
  // Every item's granted flag from its bit of mask.
  void SetValue(long long mask);

  std::list<PrvgItem> m_itemList;
  uint32_t m_roleType;
};

class PrvgStrategySink {
 public:
  virtual void OnPriChanged(long long mask) = 0;

 protected:
  ~PrvgStrategySink() = default;
};

class PrvgStrategy {
 public:
  static constexpr XmlLimits kLimits{256 * 1024, 16, 8192};

  explicit PrvgStrategy(PrvgStrategySink* sink) : m_pSink(sink) {}

  // Decodes the table and reports; 0 for an empty text and for a text that is not a bounded,
  // well-formed document (the table is then empty and the mask reported is 0).
  BOOL Load(const std::string& xml);
  BOOL Decode(const std::string& xml, std::list<PrvgRole>& roles);
  long long GetPrvg(unsigned int roleSet) const;
  void SetPrvgRole(unsigned int role);
  unsigned int GetMyRole() const { return m_myRole; }

  void Combine(const std::string& xml);
  void SetPrvg(unsigned int roleSet, long long mask);
  void SetGranted(const std::string& id, unsigned int roleSet, BYTE value);
  BOOL IsGranted(const std::string& id, unsigned int roleSet);
  void SetReadOnly(const std::string& id, unsigned int roleSet, BYTE value);
  BOOL IsReadOnly(const std::string& id, unsigned int roleSet);
  void SetFixed(const std::string& id, BYTE value);
  void SetBit(const std::string& id, BYTE bit);
  BOOL IsFixed(const std::string& id);
  int GetBit(const std::string& id);
  int BitById(const std::string& id) { return GetBit(id); }
  long long MaskById(const std::string& id);
  const char* IdByPos(int pos);
  const char* IdByBit(int bit);
  int GetPrvgCount() const;
  // Each role's mask in table order, 8 bytes little-endian.
  void Encode(CDataPackage& package) const;
  void Decode(CDataPackage& package);

 private:
  void Report();
  PrvgRole* FirstSharing(unsigned int roleSet);
  PrvgItem* FirstRoleItem(const std::string& id);
  // The item in the first role sharing a bit with roleSet, added (with the role) when missing.
  PrvgItem* FindOrAdd(const std::string& id, unsigned int roleSet);

  PrvgStrategySink* m_pSink;
  std::list<PrvgRole> m_roles;
  uint32_t m_myRole = 8;
  bool m_lastDecodeFailed = false;
};

// "(0A-FF-...)(size=N)" of the package's bytes, without consuming them.
std::string TraceDataPackage(CDataPackage& package);
