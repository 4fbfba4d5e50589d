#include "engine/sdk/prvg_strategy.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/log_wrapper.h"

namespace {

BYTE TrueOnly(const TiXmlElement* element, const char* name) {
  const char* value = element->Attribute(name);
  return value && strcmp(value, "true") == 0 ? 1 : 0;
}

int AtoiOf(const TiXmlElement* element, const char* name) {
  const char* value = element->Attribute(name);
  if (!value) return 0;
  const long long number = strtoll(value, nullptr, 10);
  return number > INT32_MAX ? INT32_MAX : (number < INT32_MIN ? INT32_MIN : static_cast<int>(number));
}

PrvgRole* FirstSharingIn(std::list<PrvgRole>& roles, unsigned int roleSet) {
  for (PrvgRole& role : roles) {
    if (role.m_roleType & roleSet) return &role;
  }
  return nullptr;
}

}  // namespace

PrvgItem* PrvgRole::GetItemByPos(int pos) {
  if (pos < 0 || pos >= GetItemCount()) return nullptr;
  auto it = m_itemList.begin();
  std::advance(it, pos);
  return &*it;
}

PrvgItem* PrvgRole::GetItemByID(const std::string& id) {
  for (PrvgItem& item : m_itemList) {
    if (item.m_strID == id) return &item;
  }
  return nullptr;
}

PrvgItem* PrvgRole::AddItem(const std::string& id) {
  m_itemList.emplace_back(id);
  return &m_itemList.back();
}

long long PrvgRole::GetValue() const {
  unsigned long long mask = 0;
  for (const PrvgItem& item : m_itemList) {
    if (item.m_granted) mask |= static_cast<unsigned long long>(item.Mask());
  }
  return static_cast<long long>(mask);
}

void PrvgRole::SetValue(long long mask) {
  for (PrvgItem& item : m_itemList) item.m_granted = (mask & item.Mask()) ? 1 : 0;
}

BOOL PrvgStrategy::Load(const std::string& xml) {
  LOG_THIS_INFO("PrvgStrategy::Load() xml size = " << xml.size());
  const BOOL decoded = Decode(xml, m_roles);
  Report();
  return decoded && !m_lastDecodeFailed ? TRUE : FALSE;
}

BOOL PrvgStrategy::Decode(const std::string& xml, std::list<PrvgRole>& roles) {
  roles.clear();
  m_lastDecodeFailed = false;
  if (xml.empty()) {
    LOG_THIS_ERROR("PrvgStrategy  Init Error (table not init)");
    return FALSE;
  }
  TiXmlDocument doc;
  std::string why;
  if (!XmlBounds::Parse(xml, kLimits, doc, why)) {
    LOG_THIS_ERROR("PrvgStrategy::Load Error : not find (globalpriviledge), " << why);
    m_lastDecodeFailed = true;
    Report();
    return TRUE;
  }
  const TiXmlElement* table = doc.FirstChildElement("globalpriviledge");
  if (!table) {
    LOG_THIS_ERROR("PrvgStrategy::Load Error : not find (globalpriviledge)");
    Report();
    return TRUE;
  }
  const TiXmlElement* privilege = table->FirstChildElement("priviledge");
  if (!privilege) {
    LOG_THIS_ERROR("PrvgStrategy::Load Error : not find node (priviledge)");
    Report();
    return TRUE;
  }
  for (; privilege; privilege = privilege->NextSiblingElement("priviledge")) {
    const char* idText = privilege->Attribute("id");
    const std::string id = idText ? idText : "";
    const BYTE fixed = TrueOnly(privilege, "fixed");
    const int bit = AtoiOf(privilege, "bit");
    for (const TiXmlElement* roleNode = privilege->FirstChildElement("role"); roleNode;
         roleNode = roleNode->NextSiblingElement("role")) {
      const unsigned int type = static_cast<unsigned int>(AtoiOf(roleNode, "type"));
      PrvgRole* role = FirstSharingIn(roles, type);
      if (!role) {
        roles.emplace_back(type);
        role = &roles.back();
      }
      PrvgItem* item = role->GetItemByID(id);
      if (!item) item = role->AddItem(id);
      item->m_granted = TrueOnly(roleNode, "granted");
      item->m_readOnly = TrueOnly(roleNode, "readonly");
      item->m_fixed = fixed;
      item->m_bit = bit;
    }
  }
  Report();
  return TRUE;
}

long long PrvgStrategy::GetPrvg(unsigned int roleSet) const {
  unsigned long long mask = 0;
  for (const PrvgRole& role : m_roles) {
    if (role.m_roleType & roleSet) mask |= static_cast<unsigned long long>(role.GetValue());
  }
  return static_cast<long long>(mask);
}

void PrvgStrategy::SetPrvgRole(unsigned int role) {
  LOG_THIS_INFO("PrvgStrategy::UpdateMyRole()");
  if (role == m_myRole) return;
  m_myRole = role;
  Report();
}

void PrvgStrategy::Report() {
  if (m_pSink) m_pSink->OnPriChanged(GetPrvg(m_myRole));
}

PrvgRole* PrvgStrategy::FirstSharing(unsigned int roleSet) {
  return FirstSharingIn(m_roles, roleSet);
}

PrvgItem* PrvgStrategy::FirstRoleItem(const std::string& id) {
  return m_roles.empty() ? nullptr : m_roles.front().GetItemByID(id);
}

void PrvgStrategy::Combine(const std::string& xml) {
  LOG_THIS_INFO("PrvgStrategy::Combine() xml size = " << xml.size());
  LOG_THIS_INFO("PrvgStrategy  xml = " << xml.substr(0, 511));
  std::list<PrvgRole> other;
  if (!Decode(xml, other)) return;
  for (unsigned int type : {1u, 2u, 4u, 8u}) {
    for (PrvgRole& mine : m_roles) {
      if (mine.m_roleType != type) continue;
      for (PrvgRole& theirs : other) {
        if (theirs.m_roleType != type) continue;
        for (PrvgItem& item : mine.m_itemList) {
          if (const PrvgItem* source = theirs.GetItemByID(item.m_strID)) item = *source;
        }
      }
    }
  }
}

void PrvgStrategy::SetPrvg(unsigned int roleSet, long long mask) {
  for (PrvgRole& role : m_roles) {
    if (role.m_roleType & roleSet) role.SetValue(mask);
  }
}

PrvgItem* PrvgStrategy::FindOrAdd(const std::string& id, unsigned int roleSet) {
  PrvgRole* role = FirstSharing(roleSet);
  if (!role) {
    m_roles.emplace_back(roleSet);
    role = &m_roles.back();
  }
  PrvgItem* item = role->GetItemByID(id);
  return item ? item : role->AddItem(id);
}

void PrvgStrategy::SetGranted(const std::string& id, unsigned int roleSet, BYTE value) {
  FindOrAdd(id, roleSet)->m_granted = value;
}

BOOL PrvgStrategy::IsGranted(const std::string& id, unsigned int roleSet) {
  for (PrvgRole& role : m_roles) {
    if (!(role.m_roleType & roleSet)) continue;
    const PrvgItem* item = role.GetItemByID(id);
    if (item && item->m_granted) return TRUE;
  }
  return FALSE;
}

void PrvgStrategy::SetReadOnly(const std::string& id, unsigned int roleSet, BYTE value) {
  FindOrAdd(id, roleSet)->m_readOnly = value;
}

BOOL PrvgStrategy::IsReadOnly(const std::string& id, unsigned int roleSet) {
  PrvgRole* role = FirstSharing(roleSet);
  const PrvgItem* item = role ? role->GetItemByID(id) : nullptr;
  return item ? item->m_readOnly : FALSE;
}

void PrvgStrategy::SetFixed(const std::string& id, BYTE value) {
  for (PrvgRole& role : m_roles) {
    if (PrvgItem* item = role.GetItemByID(id)) {
      item->m_fixed = value;
      return;
    }
  }
}

void PrvgStrategy::SetBit(const std::string& id, BYTE bit) {
  for (PrvgRole& role : m_roles) {
    if (PrvgItem* item = role.GetItemByID(id)) {
      item->m_bit = bit;
      return;
    }
  }
}

BOOL PrvgStrategy::IsFixed(const std::string& id) {
  const PrvgItem* item = FirstRoleItem(id);
  return item ? item->m_fixed : FALSE;
}

int PrvgStrategy::GetBit(const std::string& id) {
  const PrvgItem* item = FirstRoleItem(id);
  return item ? item->m_bit : 0;
}

long long PrvgStrategy::MaskById(const std::string& id) {
  const PrvgItem* item = FirstRoleItem(id);
  return item ? item->Mask() : 0;
}

const char* PrvgStrategy::IdByPos(int pos) {
  const PrvgItem* item = m_roles.empty() ? nullptr : m_roles.front().GetItemByPos(pos);
  return item ? item->GetID() : nullptr;
}

const char* PrvgStrategy::IdByBit(int bit) {
  if (m_roles.empty()) return nullptr;
  for (const PrvgItem& item : m_roles.front().m_itemList) {
    if (item.m_bit == bit) return item.GetID();
  }
  return nullptr;
}

int PrvgStrategy::GetPrvgCount() const {
  return m_roles.empty() ? 0 : m_roles.front().GetItemCount();
}

void PrvgStrategy::Encode(CDataPackage& package) const {
  for (const PrvgRole& role : m_roles) {
    const uint64_t mask = static_cast<uint64_t>(role.GetValue());
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(mask >> (8 * i));
    package.Write(bytes, sizeof(bytes));
  }
}

void PrvgStrategy::Decode(CDataPackage& package) {
  for (PrvgRole& role : m_roles) {
    unsigned char bytes[8];
    if (package.Read(bytes, sizeof(bytes)) != 0) return;
    uint64_t mask = 0;
    for (int i = 0; i < 8; ++i) mask |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    role.SetValue(static_cast<long long>(mask));
  }
}

std::string TraceDataPackage(CDataPackage& package) {
  const unsigned length = package.GetPackageLength();
  std::string bytes(length, '\0');
  if (length) package.Peek(bytes.data(), length, 0);
  std::string out = "(";
  char hex[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    snprintf(hex, sizeof(hex), "%02X", static_cast<unsigned char>(bytes[i]));
    if (i) out += '-';
    out += hex;
  }
  char size[32];
  snprintf(size, sizeof(size), ")(size=%u)", length);
  return out + size;
}
