// CKeyWord: the meeting's sensitive-word list and the filter that masks its words in text. The
// conference layer hands it the list's URL from the meeting configuration (Init); the list, a
// UTF-8 text of one word a line, is downloaded once into memory (over TLS for an "https" URL)
// and held as a tree of characters (CKeyNode), laid out flat for the scan. Filter then
// replaces each listed word found in a text, scanning left to right with the longest match, by
// one "*" per letter or digit; blanks and punctuation inside a match stay, and a match goes on
// across them.
//
// The list is bounded: at most kMaxWords words of at most kMaxWordLength characters; longer
// lines and the words beyond the count are left out (and logged).
//
// Threads: the engine main thread, the downloader's reports included; no lock. Instance() is
// the process-wide filter, made on first use and never deleted.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/engine_types.h"
#include "engine/base/smart_pointer.h"
#include "engine/http/http_get_file.h"

// One character of one or more words; owns its children.
class CKeyNode {
 public:
  explicit CKeyNode(DWORD code) : m_code(code) {}
  ~CKeyNode();
  CKeyNode(const CKeyNode&) = delete;
  CKeyNode& operator=(const CKeyNode&) = delete;

  // The child for code; with create set, made (with the children map) when missing.
  CKeyNode* NextNode(DWORD code, unsigned char create);
  bool HasChildren() const { return m_children && !m_children->empty(); }

  DWORD m_code = 0;
  bool m_bEnd = false;  // a listed word ends here
  std::map<DWORD, CKeyNode*>* m_children = nullptr;
};

class CKeyWord : public IHttpGetFileSink {
 public:
  static constexpr size_t kMaxWords = 100000;
  static constexpr size_t kMaxWordLength = 64;  // characters (code points)

  static CKeyWord* Instance();

  CKeyWord() = default;
  virtual ~CKeyWord();
  CKeyWord(const CKeyWord&) = delete;
  CKeyWord& operator=(const CKeyWord&) = delete;

  // Keeps the URL and starts the download. 0.
  int Init(const std::string& url);
  // Starts the download of the list: 0 (also for an empty URL, which does nothing), 10001 while
  // a download runs or once the list is in, or the downloader's refusal.
  int Request(const std::string& url);
  void OnDownloadResult(int result, IHttpGetFile* download) override;
  void OnDownloadPercent(BYTE, IHttpGetFile*) override {}

  // Forgets the list and the download. 0.
  int Clear();
  // Reads a list text (an optional UTF-8 byte-order mark, lines ended by LF or CR) into the tree.
  void BuildKeys(const std::string& text);
  // Adds one word of at least two characters.
  void Save(const std::string& word);
  // The input with every listed word masked; with no list yet the input as it is (and the
  // download is asked for again when a URL is known). 0.
  int Filter(const std::string& in, std::string& out);

  // Neither an ASCII letter nor digit, full-width forms counted as their ASCII characters.
  static bool IsSkip(DWORD code);

  size_t WordCount() const { return m_words; }
  bool IsDownloading() const { return m_file.Get() != nullptr; }
  const std::string& GetUrl() const { return m_strUrl; }

 private:
  static DWORD Mask(DWORD code) { return IsSkip(code) ? code : '*'; }

  // The tree laid out flat for Filter, made again from the tree on the first Filter after it
  // changed: each node's children one sorted run of edges, ASCII first characters by table.
  static constexpr uint32 kNone = 0xFFFFFFFF;
  struct FlatEdge {
    DWORD code;
    uint32 node;
  };
  struct FlatNode {
    uint32 first;  // its children: m_edges[first, first + count)
    uint32 count;
    bool end;
  };
  void Flatten();
  // The node reached by code from the run of edges, or kNone.
  uint32 Lookup(uint32 first, uint32 count, DWORD code) const;
  uint32 RootOf(DWORD code) const {
    return code < 128 ? m_asciiRoots[code] : Lookup(m_rootFirst, m_rootCount, code);
  }

  std::string m_strUrl;
  CSmartPointer<IHttpGetFile> m_file;
  std::map<DWORD, CKeyNode*> m_roots;
  size_t m_words = 0;
  bool m_bCountLogged = false;
  std::vector<DWORD> m_in;   // the code points of the text being filtered
  std::vector<DWORD> m_out;
  std::vector<FlatNode> m_flat;
  std::vector<FlatEdge> m_edges;
  uint32 m_asciiRoots[128] = {};
  uint32 m_rootFirst = 0;
  uint32 m_rootCount = 0;
  bool m_bFlatStale = true;
};
