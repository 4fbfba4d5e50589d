/*
 * Masks listed words in text. A downloaded list, one word per line, is built into trees of code
 * points keyed by first character, and these are flattened into arrays before the first scan that
 * needs them. Filter walks the arrays and, while no words are loaded, passes text through and
 * starts the download itself. The trees, the arrays and the decode buffers belong to one shared
 * instance, so calls must not overlap.
 */
#include "engine/wordfilter/key_word.h"

#include <algorithm>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/util_api.h"
#include "engine/http/http_text.h"
#include "engine/thread/assert_as.h"

namespace {

CKeyWord* s_instance = nullptr;

// The code points of text in out (replaced).
void Decode(const std::string& text, std::vector<DWORD>& out) {
  out.clear();
  // The call without a buffer only counts, so that out can be sized before the second call fills
  // it.
  const int count = CUtilAPI::UTF82Unicode(text, nullptr, 0);
  if (count <= 0) return;
  out.resize(static_cast<size_t>(count));
  out.resize(static_cast<size_t>(CUtilAPI::UTF82Unicode(text, out.data(), count)));
}

}  // namespace

// Deletes the whole subtree by recursion, so deleting a root frees every word below it.
CKeyNode::~CKeyNode() {
  if (!m_children) return;
  for (auto& child : *m_children) delete child.second;
  delete m_children;
}

CKeyNode* CKeyNode::NextNode(DWORD code, unsigned char create) {
  if (m_children) {
    auto it = m_children->find(code);
    if (it != m_children->end()) return it->second;
  }
  if (!create) return nullptr;
  // The map is made with the first child, so a leaf has a null m_children, which Flatten and the
  // destructor test for.
  if (!m_children) m_children = new std::map<DWORD, CKeyNode*>();
  CKeyNode* node = new CKeyNode(code);
  (*m_children)[code] = node;
  return node;
}

CKeyWord* CKeyWord::Instance() {
  if (!s_instance) s_instance = new CKeyWord();
  return s_instance;
}

CKeyWord::~CKeyWord() {
  Clear();
}

int CKeyWord::Init(const std::string& url) {
  m_strUrl = url;
  // The result is not needed here: the URL is kept, and Filter asks again as long as no words are
  // loaded.
  Request(url);
  return RV_OK;
}

int CKeyWord::Request(const std::string& url) {
  if (url.empty()) return RV_OK;
  // One download at a time, and only into an empty tree; a loaded list has to be cleared first.
  if (m_file || !m_roots.empty()) {
    UC_ASSERT_AS(false, "m_file.Get() == NULL && m_roots.empty()");
    return RV_ERROR_FAILURE;
  }
  IHttpGetFile* download = CreateHttpGetFile();
  if (!download) return RV_ERROR_NO_MEMORY;
  // Set before the start, because OnDownloadResult ignores any downloader that is not m_file.
  m_file = download;
  const int rv = download->Downlaod(url, this, std::string(), 1, 0);
  if (rv != RV_OK) {
    LOG_THIS_WARN("CKeyWord::Request, refused, rv=" << rv << ", url=" << CHttpText::LogExcerpt(url, 200));
    m_file = nullptr;
    return rv;
  }
  return RV_OK;
}

void CKeyWord::OnDownloadResult(int result, IHttpGetFile* download) {
  if (download != m_file.Get()) return;
  CDataPackage* data = result == RV_OK ? download->GetFileData() : nullptr;
  if (!data) {
    // Dropped, so that the next Filter (or Init) may ask again.
    LOG_THIS_WARN("CKeyWord::OnDownloadResult, no list, result=" << result);
    m_file = nullptr;
    return;
  }
  // Taken before Clear lets the downloader go: the data is the downloader's.
  const std::string text = data->FlattenPackage();
  Clear();
  // A list without a usable word leaves m_roots empty, so the next Filter downloads it again.
  BuildKeys(text);
  LOG_THIS_INFO("CKeyWord::OnDownloadResult, words=" << m_words);
}

// Also drops a running download, whose late result no longer matches m_file. The URL stays, so a
// later Filter can load the list anew.
int CKeyWord::Clear() {
  m_file = nullptr;
  for (auto& root : m_roots) delete root.second;
  m_roots.clear();
  m_words = 0;
  m_bCountLogged = false;
  m_bFlatStale = true;
  return RV_OK;
}

void CKeyWord::BuildKeys(const std::string& text) {
  if (text.size() < 2) return;
  size_t begin = text.size() > 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
                         static_cast<unsigned char>(text[1]) == 0xBB
                     ? 3
                     : 0;
  for (size_t i = begin; i <= text.size(); ++i) {
    // The text's end ends a last line that has no line end of its own.
    if (i < text.size() && text[i] != '\n' && text[i] != '\r') continue;
    // Drops the empty piece between CR and LF: "ab\r\ncd" gives "ab", a piece of length 0, then
    // "cd".
    if (i - begin >= 2) Save(text.substr(begin, i - begin));
    begin = i + 1;
  }
}

void CKeyWord::Save(const std::string& word) {
  // A line far beyond the longest word is not decoded at all.
  if (word.size() > kMaxWordLength * 6) return;
  std::vector<DWORD> codes;
  Decode(word, codes);
  // Single characters are not accepted as words, so a root is never the end of a match; Filter
  // relies on this.
  if (codes.size() < 2) return;
  if (codes.size() > kMaxWordLength) {
    LOG_THIS_WARN("CKeyWord::Save, word too long, characters=" << codes.size());
    return;
  }
  if (m_words >= kMaxWords) {
    // Logged once per list, not for each further line; Clear resets the flag.
    if (!m_bCountLogged) LOG_THIS_WARN("CKeyWord::Save, list too long, kept " << m_words << " words");
    m_bCountLogged = true;
    return;
  }
  CKeyNode*& root = m_roots[codes[0]];
  if (!root) root = new CKeyNode(codes[0]);
  CKeyNode* node = root;
  for (size_t k = 1; k < codes.size(); ++k) node = node->NextNode(codes[k], 1);
  // A repeated line ends on a node already marked and is not counted twice. "ab" and "abc" share
  // two nodes but count as two words.
  if (!node->m_bEnd) ++m_words;
  node->m_bEnd = true;
  m_bFlatStale = true;
}

// Lays the trees out so that each node's edges are adjacent and sorted by code, as the maps are.
// For "ab" and "ac", edge 0 leads to node 0 (a), whose edges 1 and 2 lead to nodes 1 (b) and 2
// (c).
void CKeyWord::Flatten() {
  m_flat.clear();
  m_edges.clear();
  // Numbered in breadth order; a node's edges are written when it is reached.
  std::vector<const CKeyNode*> order;
  for (const auto& root : m_roots) {
    // The number stored is the index the node is about to get in order, which is also its index in
    // m_flat.
    m_edges.push_back({root.first, static_cast<uint32>(order.size())});
    order.push_back(root.second);
  }
  m_rootFirst = 0;
  m_rootCount = static_cast<uint32>(m_edges.size());
  m_flat.reserve(order.size());
  // order grows inside this loop, so it is walked by index; iterators would not survive the
  // push_back.
  for (size_t i = 0; i < order.size(); ++i) {
    const CKeyNode* node = order[i];
    FlatNode flat{static_cast<uint32>(m_edges.size()), 0, node->m_bEnd};
    if (node->m_children) {
      for (const auto& child : *node->m_children) {
        m_edges.push_back({child.first, static_cast<uint32>(order.size())});
        order.push_back(child.second);
      }
    }
    flat.count = static_cast<uint32>(m_edges.size()) - flat.first;
    m_flat.push_back(flat);
  }
  for (uint32& root : m_asciiRoots) root = kNone;
  // Root edges are sorted, so the loop can stop at the first code of 128 or more.
  for (uint32 k = 0; k < m_rootCount && m_edges[k].code < 128; ++k) m_asciiRoots[m_edges[k].code] = m_edges[k].node;
  m_bFlatStale = false;
}

uint32 CKeyWord::Lookup(uint32 first, uint32 count, DWORD code) const {
  const FlatEdge* edge = m_edges.data() + first;
  const FlatEdge* end = edge + count;
  // The binary search depends on the sorted edges Flatten writes; short ranges are simply scanned.
  if (count > 8) {
    edge = std::lower_bound(edge, end, code, [](const FlatEdge& e, DWORD c) { return e.code < c; });
    return edge != end && edge->code == code ? edge->node : kNone;
  }
  for (; edge != end; ++edge)
    if (edge->code == code) return edge->node;
  return kNone;
}

// Tells which characters may stand between the letters of a word without breaking the match.
// Full-width forms are judged as their ASCII counterparts: 0xFF01 becomes 0x21 '!' and is skipped,
// 0xFF21 becomes 0x41 'A' and is not. Other codes from 256 up, except the ideographic space
// 0x3000, are never skipped.
bool CKeyWord::IsSkip(DWORD code) {
  if (code >= 256) {
    if (code == 0x3000) return true;
    if (code < 0xFF01 || code > 0xFF5E) return false;
    code -= 0xFEE0;
  }
  const bool digit = code >= '0' && code <= '9';
  const bool letter = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
  return !digit && !letter;
}

int CKeyWord::Filter(const std::string& in, std::string& out) {
  if (in.empty()) {
    out.clear();
    return RV_OK;
  }
  if (m_roots.empty()) {
    out = in;
    if (!m_strUrl.empty() && !m_file) Request(m_strUrl);
    return RV_OK;
  }
  Decode(in, m_in);
  const size_t n = m_in.size();
  if (n < 2) {
    out = in;
    return RV_OK;
  }
  // Output has one code point per input code point, and each position is written either as it came
  // or through Mask.
  m_out.resize(n);
  if (m_bFlatStale) Flatten();
  const DWORD* text = m_in.data();
  DWORD* result = m_out.data();
  // The pending run is text[start, i): every character taken since the match began.
  uint32 node = kNone;
  size_t start = 0;
  size_t matchEnd = 0;  // one past the last character of the longest complete match; 0: none
  size_t i = 0;
  for (;;) {
    if (node == kNone) {
      if (i == n) break;
      node = RootOf(text[i]);
      if (node != kNone) {
        start = i;
        matchEnd = 0;
      } else {
        result[i] = text[i];
      }
      ++i;
      continue;
    }
    // At the end of the text no child is looked up, which forces an open run to be settled below.
    const uint32 child = i < n ? Lookup(m_flat[node].first, m_flat[node].count, text[i]) : kNone;
    if (child != kNone) {
      if (m_flat[child].end) matchEnd = i + 1;
      ++i;
      // A node without children always ends a word, and nothing longer can follow, so the run is
      // masked at once, skipped characters included: for the word "ab", all of "a-b" goes through
      // Mask.
      if (m_flat[child].count) {
        node = child;
        continue;
      }
      for (size_t k = start; k < i; ++k) result[k] = Mask(text[k]);
      node = kNone;
      continue;
    }
    // Tested only after the lookup, so a space or sign that is part of a listed word still matches
    // as such.
    if (i < n && IsSkip(text[i])) {
      ++i;
      continue;
    }
    node = kNone;
    if (matchEnd) {
      // The longest match is masked; what followed it is scanned again, at the end of the
      // text as within it.
      for (size_t k = start; k < matchEnd; ++k) result[k] = Mask(text[k]);
      // With "ab" and "abcd" listed, "ab-cx" fails at x with matchEnd 2: "ab" is masked and
      // scanning resumes at the '-'.
      i = matchEnd;
      continue;
    }
    // No word here: the run stands as it came and the failing character is scanned again.
    for (size_t k = start; k < i; ++k) result[k] = text[k];
  }
  // in is not read after the decode, so out may be the same string.
  out.clear();
  CUtilAPI::Unicode2UTF8(result, static_cast<int>(n), out);
  return RV_OK;
}
