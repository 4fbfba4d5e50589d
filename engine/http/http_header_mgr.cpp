#include "engine/http/http_header_mgr.h"

#include <strings.h>

#include <climits>
#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/http/http_text.h"

const char* const CHttpHeaderMgr::s_httpHeaderNewLine = "\r\n";

int CHttpHeaderMgr::Clear() {
  m_haveAllHeaders = false;
  m_haveFirstLine = false;
  m_entries.clear();
  return 1;
}

int CHttpHeaderMgr::ParseFirstLine_t(const char* /*line*/) {
  UC_ASSERT(!"CHttpHeaderMgr::ParseFirstLine_t");
  return 0;
}

CHttpHeaderMgr::CEntry* CHttpHeaderMgr::FindEntry(const CHttpAtom& atom, std::string_view name) const {
  std::string_view text = name;
  bool textMade = atom.empty();  // an atom's text is measured only when needed
  if (atom.empty() && text.empty()) return nullptr;
  for (const CEntry& entry : m_entries) {
    if (!atom.empty() && entry.atom == atom) return const_cast<CEntry*>(&entry);
    if (!entry.atom.empty()) continue;
    // A field that came in under a name the table did not know matches by its text.
    if (!textMade) {
      text = atom.get();
      textMade = true;
    }
    if (CHttpText::EqualsNoCase(entry.name, text)) return const_cast<CEntry*>(&entry);
  }
  return nullptr;
}

bool CHttpHeaderMgr::PeekHeader(const CHttpAtom& atom) const {
  return FindEntry(atom, std::string_view()) != nullptr;
}

void CHttpHeaderMgr::LookupEntry(const CHttpAtom& atom, CEntry*& entry) const {
  entry = FindEntry(atom, std::string_view());
}

bool CHttpHeaderMgr::CanAppendToHeader(const CHttpAtom& atom) const {
  static const CHttpAtom* const kSingle[] = {&CHttpAtomList::Accept_Charset,
                                             &CHttpAtomList::Content_Type,
                                             &CHttpAtomList::Content_Length,
                                             &CHttpAtomList::User_Agent,
                                             &CHttpAtomList::Referer,
                                             &CHttpAtomList::Host,
                                             &CHttpAtomList::Authorization,
                                             &CHttpAtomList::Proxy_Authorization,
                                             &CHttpAtomList::If_Modified_Since,
                                             &CHttpAtomList::If_Unmodified_Since,
                                             &CHttpAtomList::From,
                                             &CHttpAtomList::Location,
                                             &CHttpAtomList::Max_Forwards,
                                             &CHttpAtomList::Last_Modified,
                                             &CHttpAtomList::ETag,
                                             &CHttpAtomList::Expires};
  for (const CHttpAtom* single : kSingle)
    if (*single == atom) return false;
  return true;
}

void CHttpHeaderMgr::SetEntry(const CHttpAtom& atom, std::string_view name, std::string_view inValue) {
  std::string_view value = CHttpText::TrimmedView(inValue);
  CEntry* entry = FindEntry(atom, name);
  if (value.empty()) {
    if (entry) m_entries.erase(m_entries.begin() + (entry - m_entries.data()));
    return;
  }
  if (!entry) {
    CEntry& added = m_entries.emplace_back();
    added.atom = atom;
    if (atom.empty()) added.name.assign(name);
    added.value.assign(value);
    return;
  }
  CHttpAtom key = atom.empty() ? entry->atom : atom;
  if (!CanAppendToHeader(key)) {
    entry->value.assign(value);
    return;
  }
  bool lineFeed = key == CHttpAtomList::Set_Cookie || key == CHttpAtomList::WWW_Authenticate ||
                  key == CHttpAtomList::Proxy_Authenticate;
  entry->value += lineFeed ? "\n" : ", ";
  entry->value += value;
}

int CHttpHeaderMgr::SetHeader(const CHttpAtom& atom, const std::string& value) {
  if (!atom.empty()) SetEntry(atom, std::string_view(), value);
  return 1;
}
bool CHttpHeaderMgr::GetHeader(const CHttpAtom& atom, std::string& value) const {
  CEntry* entry = FindEntry(atom, std::string_view());
  if (!entry) return false;
  value = entry->value;
  return true;
}

bool CHttpHeaderMgr::GetHeaderByName(const std::string& name, std::string& value) const {
  CHttpAtom atom = CHttpAtomList::Instance()->ResolveAtom(name, 0);
  CEntry* entry = FindEntry(atom, CHttpText::TrimmedView(name));
  if (!entry) return false;
  value = entry->value;
  return true;
}

void CHttpHeaderMgr::Flatten(std::string& out) const {
  for (const CEntry& entry : m_entries) {
    out += entry.NameText();
    out += ": ";
    out += entry.value;
    out += s_httpHeaderNewLine;
  }
}

int CHttpHeaderMgr::ParseHeaderLine(const char* line, CHttpAtom* outAtom, std::string* outValue) {
  ParseHeaderLineView(line, outAtom, outValue);
  return 1;
}

void CHttpHeaderMgr::ParseHeaderLineView(std::string_view line, CHttpAtom* outAtom, std::string* outValue) {
  size_t sep = line.find(':');
  if (sep == std::string_view::npos) sep = line.find(' ');
  if (sep == std::string_view::npos) sep = line.find('\t');
  if (sep == std::string_view::npos) sep = line.find('=');
  if (sep == std::string_view::npos || sep == 0) return;

  std::string_view name = line.substr(0, sep);
  std::string_view rawValue = line.substr(sep + 1);
  // Peer names are looked up only; unknown ones keep their own text.
  CHttpAtom atom = CHttpAtomList::Instance()->ResolveAtom(name, 0);
  name = CHttpText::TrimmedView(name);
  if (!atom.empty() || !name.empty()) SetEntry(atom, name, rawValue);
  if (outAtom) *outAtom = atom;
  if (outValue) outValue->assign(name.empty() ? std::string_view() : rawValue);
}

int CHttpHeaderMgr::ParseLine(const std::string& inLine) {
  if (m_haveAllHeaders) {
    UC_ASSERT(!m_haveAllHeaders);
    return 1;
  }
  std::string_view line(inLine);
  if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") {
    line.remove_suffix(2);
  } else {
    LOG_ERROR("not a line. line=" << CHttpText::LogExcerpt(inLine));
    if (inLine.size() < 2) return 0;
  }

  if (!line.empty()) {
    if (m_haveFirstLine) {
      ParseHeaderLineView(line, nullptr, nullptr);
      return 1;
    }
    int rv = ParseFirstLine_t(std::string(line).c_str());
    if (rv) m_haveFirstLine = true;
    return rv;
  }

  if (!m_haveFirstLine) {
    LOG_ERROR("no first line!,inLine=" << CHttpText::LogExcerpt(inLine));
    return 0;
  }
  if (m_checkContentLength) {
    int length = GetContentLength();
    if (static_cast<uint32_t>(length) > m_maxContentLength) {
      LOG_WARN("content too long! length=" << length << " max=" << m_maxContentLength);
      return 0;
    }
  }
  m_haveAllHeaders = true;
  return 1;
}

int CHttpHeaderMgr::GetContentLength() const {
  CEntry* entry = FindEntry(CHttpAtomList::Content_Length, std::string_view());
  if (!entry) return -1;
  return CHttpText::SafeAtoi(entry->value.c_str());
}

// Request head.

int CHttpRequestHeaderMgr::Clear() {
  m_method = CHttpAtom();
  m_httpVersion = 0;
  m_requestUri.clear();
  return CHttpHeaderMgr::Clear();
}

int CHttpRequestHeaderMgr::SetMethod(const CHttpAtom& method) {
  static const CHttpAtom* const kMethods[] = {
      &CHttpAtomList::Options, &CHttpAtomList::Head,  &CHttpAtomList::Post,   &CHttpAtomList::Put,
      &CHttpAtomList::Get,     &CHttpAtomList::Index, &CHttpAtomList::Delete, &CHttpAtomList::Trace,
      &CHttpAtomList::Connect, &CHttpAtomList::M_Post};
  for (const CHttpAtom* known : kMethods) {
    if (*known == method && !method.empty()) {
      m_method = method;
      return 1;
    }
  }
  return 0;
}

int CHttpRequestHeaderMgr::ParseFirstLine_t(const char* inLine) {
  std::string line(inLine);
  size_t first = line.find(' ');
  if (first == std::string::npos) {
    m_method = CHttpAtom();
    LOG_ERROR("unknow method. line=" << CHttpText::LogExcerpt(line));
    return 0;
  }
  // Methods are looked up only: a peer's method names must not grow the atom table.
  m_method = first ? CHttpAtomList::Instance()->ResolveAtom(line.substr(0, first), 0) : CHttpAtom();
  if (m_method.empty()) {
    LOG_ERROR("unknow method. line=" << CHttpText::LogExcerpt(line));
    return 0;
  }
  if (m_method == CHttpAtomList::Post) m_checkContentLength = true;
  size_t last = line.rfind(' ');
  m_requestUri = last > first ? line.substr(first + 1, last - first - 1) : std::string();
  if (m_requestUri.empty()) {
    LOG_ERROR("unknow method. line=" << CHttpText::LogExcerpt(line));
    return 0;
  }
  std::string version = line.substr(last + 1);
  if (strcasecmp(version.c_str(), "HTTP/1.1") == 0) {
    m_httpVersion = 11;
  } else if (strcasecmp(version.c_str(), "HTTP/1.0") == 0) {
    m_httpVersion = 10;
  } else {
    LOG_ERROR("unknow HTTP version. line=" << CHttpText::LogExcerpt(line));
    m_httpVersion = 10;
  }
  return 1;
}

std::string CHttpRequestHeaderMgr::Flatten() const {
  std::string out;
  out.reserve(256);
  out += m_method.empty() ? "" : m_method.get();
  out += ' ';
  out += m_requestUri;
  out += " HTTP/";
  if (m_httpVersion == 11) {
    out += "1.1";
  } else if (m_httpVersion == 10) {
    out += "1.0";
  } else {
    UC_ASSERT(FALSE);
  }
  out += s_httpHeaderNewLine;
  CHttpHeaderMgr::Flatten(out);
  return out;
}

// Response head.

int CHttpResponseHeaderMgr::Clear() {
  m_httpVersion = 0;
  m_statusCode = -1;
  m_reasonPhrase.clear();
  return CHttpHeaderMgr::Clear();
}

int CHttpResponseHeaderMgr::ParseFirstLine_t(const char* inLine) {
  std::string line(inLine);
  if (strncasecmp(line.c_str(), "HTTP", 4) != 0) {
    LOG_ERROR("no HTTP ahead. line=" << CHttpText::LogExcerpt(line));
    return 0;
  }
  size_t statusAt = 5;
  if (line.size() > 4 && line[4] == '/') {
    std::string version = line.substr(5, 3);
    if (version == "1.1") {
      m_httpVersion = 11;
    } else if (version == "1.0") {
      m_httpVersion = 10;
    } else {
      LOG_ERROR("unknow HTTP version. line=" << CHttpText::LogExcerpt(line));
      return 0;
    }
    statusAt = 9;
  } else {
    m_httpVersion = 10;
  }
  std::string rest = statusAt < line.size() ? line.substr(statusAt) : std::string();
  m_statusCode = CHttpText::SafeAtoi(rest.c_str());
  size_t space = rest.find(' ');
  m_reasonPhrase = space == std::string::npos ? std::string("OK") : rest.substr(space + 1);
  return 1;
}

std::string CHttpResponseHeaderMgr::Flatten() const {
  std::string out;
  out.reserve(256);
  out += "HTTP/";
  if (m_httpVersion == 11) {
    out += "1.1 ";
  } else if (m_httpVersion == 10) {
    out += "1.0 ";
  } else {
    UC_ASSERT(FALSE);
  }
  out += std::to_string(m_statusCode);
  out += ' ';
  out += m_reasonPhrase;
  out += s_httpHeaderNewLine;
  CHttpHeaderMgr::Flatten(out);
  return out;
}

int CHttpResponseHeaderMgr::GetContentLength() const {
  if (m_statusCode == 204 || m_statusCode == 205 || m_statusCode == 304) return 0;
  return CHttpHeaderMgr::GetContentLength();
}
