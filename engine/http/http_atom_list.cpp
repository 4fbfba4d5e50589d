#include "engine/http/http_atom_list.h"

#include <strings.h>

#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/http/http_text.h"

#define CORVANE_HTTP_ATOM_DEFINE(member, text) const CHttpAtom CHttpAtomList::member{text};
CORVANE_HTTP_ATOMS(CORVANE_HTTP_ATOM_DEFINE)
#undef CORVANE_HTTP_ATOM_DEFINE

bool CHttpAtomList::CaseLess::operator()(const char* a, const char* b) const {
  return strcasecmp(a, b) < 0;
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
#define CORVANE_HTTP_ATOM_INSERT(member, text) m_atoms.insert(member.get());
  CORVANE_HTTP_ATOMS(CORVANE_HTTP_ATOM_INSERT)
#undef CORVANE_HTTP_ATOM_INSERT
  m_bTableMade = true;
}

CHttpAtom CHttpAtomList::ResolveAtom(const std::string& name, unsigned char add) {
  std::string strValue = name;
  CHttpText::TrimSpaces(strValue);
  if (strValue.empty()) {
    UC_ASSERT(!strValue.empty());
    return CHttpAtom();
  }
  // A name with a NUL would not be the name the table compares.
  if (strValue.find('\0') != std::string::npos) return CHttpAtom();

  CLockObjT<CMutexWrapper> guard(m_mutex);
  if (!m_bTableMade) CreateAtomTable();
  auto found = m_atoms.find(strValue.c_str());
  if (found != m_atoms.end()) return CHttpAtom(*found);
  if (!add) return CHttpAtom();
  if (m_ownedTexts.size() >= kMaxAddedAtoms) {
    LOG_WARN("atom table full, name refused, len=" << static_cast<unsigned>(strValue.size()));
    return CHttpAtom();
  }
  char* copy = new char[strValue.size() + 1];
  std::memcpy(copy, strValue.c_str(), strValue.size() + 1);
  m_ownedTexts.push_back(copy);
  m_atoms.insert(copy);
  return CHttpAtom(copy);
}
