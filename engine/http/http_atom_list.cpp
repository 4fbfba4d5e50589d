#include "engine/http/http_atom_list.h"

#include <cctype>

#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/http/http_text.h"

#define CORVANE_HTTP_ATOM_DEFINE(member, text) const CHttpAtom CHttpAtomList::member{text};
CORVANE_HTTP_ATOMS(CORVANE_HTTP_ATOM_DEFINE)
#undef CORVANE_HTTP_ATOM_DEFINE

bool CHttpAtomList::CaseLess::operator()(std::string_view a, std::string_view b) const {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    int ca = static_cast<unsigned char>(a[i]);
    int cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'A' && ca <= 'Z') ca += 32;
    if (cb >= 'A' && cb <= 'Z') cb += 32;
    if (ca != cb) return ca < cb;
  }
  return a.size() < b.size();
}

size_t CHttpAtomList::HashNoCase(std::string_view name) {
  size_t hash = 2166136261u;
  for (char ch : name) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') c += 32;
    hash = (hash ^ c) * 16777619u;
  }
  return hash;
}

CHttpAtomList* CHttpAtomList::Instance() {
  return CSingletonT<CHttpAtomList>::Instance();
}

CHttpAtomList::CHttpAtomList() {
  CLockObjT<CMutexWrapper> guard(m_mutex);
  CreateAtomTable();
}

CHttpAtomList::~CHttpAtomList() {
  for (char* text : m_ownedTexts) delete[] text;
}

void CHttpAtomList::CreateAtomTable() {
  if (m_bTableMade) return;
#define CORVANE_HTTP_ATOM_INSERT(member, text) m_atoms.insert(std::string_view(member.get()));
  CORVANE_HTTP_ATOMS(CORVANE_HTTP_ATOM_INSERT)
#undef CORVANE_HTTP_ATOM_INSERT
  for (std::string_view atom : m_atoms) {
    size_t slot = HashNoCase(atom) & (kInitialSlots - 1);
    while (!m_initial[slot].empty()) slot = (slot + 1) & (kInitialSlots - 1);
    m_initial[slot] = atom;
  }
  m_bTableMade = true;
}

CHttpAtom CHttpAtomList::ResolveAtom(std::string_view name, unsigned char add) {
  std::string_view strValue = CHttpText::TrimmedView(name);
  if (strValue.empty()) {
    UC_ASSERT(!strValue.empty());
    return CHttpAtom();
  }
  // A name with a NUL would not be the name the table compares.
  if (strValue.find('\0') != std::string_view::npos) return CHttpAtom();

  for (size_t slot = HashNoCase(strValue) & (kInitialSlots - 1); !m_initial[slot].empty();
       slot = (slot + 1) & (kInitialSlots - 1)) {
    if (CHttpText::EqualsNoCase(m_initial[slot], strValue)) return CHttpAtom(m_initial[slot].data());
  }

  CLockObjT<CMutexWrapper> guard(m_mutex);
  if (!m_bTableMade) CreateAtomTable();
  auto found = m_atoms.find(strValue);
  if (found != m_atoms.end()) return CHttpAtom(found->data());
  if (!add) return CHttpAtom();
  if (m_ownedTexts.size() >= kMaxAddedAtoms) {
    LOG_WARN("atom table full, name refused, len=" << static_cast<unsigned>(strValue.size()));
    return CHttpAtom();
  }
  char* copy = new char[strValue.size() + 1];
  std::memcpy(copy, strValue.data(), strValue.size());
  copy[strValue.size()] = '\0';
  m_ownedTexts.push_back(copy);
  m_atoms.insert(std::string_view(copy, strValue.size()));
  return CHttpAtom(copy);
}
