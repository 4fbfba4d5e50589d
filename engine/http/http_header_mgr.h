// HTTP head managers: the header fields of one message in first-insertion order, plus the
// first line of a request (CHttpRequestHeaderMgr) or a response (CHttpResponseHeaderMgr).
// They parse a head line by line, merge repeated fields and flatten a head back into text.
// A manager has no lock: it belongs to the object that owns it and is used on its thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/http/http_atom_list.h"

class CHttpHeaderMgr {
 public:
  // One field. Names that the atom table does not know (they came from a peer, which must
  // not grow the table) keep their own text in name and have an empty atom.
  struct CEntry {
    CHttpAtom atom;
    std::string name;
    std::string value;
    const char* NameText() const { return atom.empty() ? name.c_str() : atom.get(); }
  };

  static const char* const s_httpHeaderNewLine;  // "\r\n"
  static constexpr uint32_t kDefaultMaxContentLength = 0x200000;

  CHttpHeaderMgr() = default;
  virtual ~CHttpHeaderMgr() = default;

  // Forgets the head; keeps m_checkContentLength and m_maxContentLength. Returns 1.
  virtual int Clear();
  // The first line of the head; the base version is never used.
  virtual int ParseFirstLine_t(const char* line);

  bool PeekHeader(const CHttpAtom& atom) const;
  void LookupEntry(const CHttpAtom& atom, CEntry*& entry) const;
  // Sets, merges (CanAppendToHeader) or, for an empty value, removes a field. Returns 1.
  int SetHeader(const CHttpAtom& atom, const std::string& value);
  bool CanAppendToHeader(const CHttpAtom& atom) const;
  bool GetHeader(const CHttpAtom& atom, std::string& value) const;
  // The value of a field by its name text, also for names the atom table does not know.
  bool GetHeaderByName(const std::string& name, std::string& value) const;
  // Appends "name: value\r\n" per field in entry order; no blank line.
  void Flatten(std::string& out) const;
  // One header line into the manager; atom and value (untrimmed) go to the out-arguments too
  // when given. Returns 1, also for a line it ignores.
  int ParseHeaderLine(const char* line, CHttpAtom* atom, std::string* value);
  // One received line, CRLF included. 1 accepted, 0 refused.
  int ParseLine(const std::string& line);
  bool HaveAllHeaders() const { return m_haveAllHeaders; }
  // Content-Length read as atoi reads it (without overflow), or -1 when absent.
  int GetContentLength() const;

  const std::vector<CEntry>& GetEntries() const { return m_entries; }

  bool m_haveAllHeaders = false;
  bool m_haveFirstLine = false;
  bool m_checkContentLength = false;
  uint32_t m_maxContentLength = kDefaultMaxContentLength;
  std::vector<CEntry> m_entries;

 private:
  CEntry* FindEntry(const CHttpAtom& atom, std::string_view name) const;
  void SetEntry(const CHttpAtom& atom, std::string_view name, std::string_view value);
  void ParseHeaderLineView(std::string_view line, CHttpAtom* atom, std::string* value);
};

class CHttpRequestHeaderMgr : public CHttpHeaderMgr {
 public:
  CHttpRequestHeaderMgr() { Clear(); }

  int Clear() override;
  int ParseFirstLine_t(const char* line) override;
  // Only the ten method atoms are accepted (1); anything else leaves the method (0).
  int SetMethod(const CHttpAtom& method);
  // The request head without its closing blank line.
  std::string Flatten() const;

  CHttpAtom m_method;
  int m_httpVersion = 0;
  std::string m_requestUri;
};

class CHttpResponseHeaderMgr : public CHttpHeaderMgr {
 public:
  CHttpResponseHeaderMgr() { Clear(); }

  int Clear() override;
  int ParseFirstLine_t(const char* line) override;
  std::string Flatten() const;
  // 0 for 204, 205 and 304, else the base result.
  int GetContentLength() const;

  int m_httpVersion = 0;
  int m_statusCode = -1;
  std::string m_reasonPhrase;
};
