// Masking listed words in text, MB/s of UTF-8 input, on a list of 10,000 words (ASCII letters
// and digits with some CJK words, sharing prefixes) and 1 MiB of text made of words of the list,
// other words and CJK characters, blanks and punctuation between them. Ours: the engine's
// filter (its tree of characters, longest match, blanks and punctuation inside a match passed
// over). Peer: a plain Aho-Corasick automaton written here over the same code points, masking
// the leftmost-longest matches (without passing over blanks inside a word); both decode the
// UTF-8 input and encode the output. Goal: ours at least as fast (ratio >= 1.0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "engine/wordfilter/key_word.h"
#include "engine/wordfilter/tests/utf8_text.h"

namespace {

using corvane_test::AppendUtf8;
using corvane_test::Utf8;

void DecodeUtf8(const std::string& in, std::vector<char32_t>& out) {
  out.clear();
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  const auto* end = p + in.size();
  while (p < end) {
    const unsigned char b = *p;
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    if (p + extra >= end) extra = static_cast<int>(end - p - 1);
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) c = c << 6 | (p[k] & 0x3F);
    out.push_back(c);
    p += extra + 1;
  }
}

struct Corpus {
  std::vector<std::u32string> words;
  std::string list;  // one word a line, UTF-8
  std::string text;  // UTF-8
};

const Corpus& TheCorpus() {
  static const Corpus corpus = [] {
    Corpus c;
    std::mt19937 random(20260618);
    const std::u32string letters = U"abcdefghijklmnopqrstuvwxyz0123456789";
    const std::u32string cjk = U"\u654F\u611F\u8BCD\u8BED\u4E2D\u6587\u5B57\u7B26";
    auto pick = [&](const std::u32string& from) { return from[random() % from.size()]; };
    std::map<std::u32string, bool> seen;
    while (c.words.size() < 10000) {
      std::u32string word;
      const bool wide = random() % 10 == 0;
      const size_t length = wide ? 2 + random() % 3 : 3 + random() % 6;
      for (size_t k = 0; k < length; ++k) word += pick(wide ? cjk : letters);
      if (seen.emplace(word, true).second) c.words.push_back(word);
    }
    for (const auto& w : c.words) c.list += Utf8(w) + "\n";
    const std::u32string between = U"  ,. !\u3000";
    std::u32string text;
    while (text.size() < 700000) {
      const unsigned kind = random() % 10;
      if (kind < 2) {
        text += c.words[random() % c.words.size()];
      } else if (kind < 9) {
        const size_t length = 2 + random() % 8;
        for (size_t k = 0; k < length; ++k) text += pick(letters);
      } else {
        text += pick(cjk);
      }
      text += pick(between);
    }
    c.text = Utf8(text);
    c.text.resize(std::min<size_t>(c.text.size(), 1 << 20));
    while (!c.text.empty() && (static_cast<unsigned char>(c.text.back()) & 0xC0) == 0x80) c.text.pop_back();
    if (!c.text.empty() && static_cast<unsigned char>(c.text.back()) >= 0xC0) c.text.pop_back();
    return c;
  }();
  return corpus;
}

// Aho-Corasick over code points: goto edges in sorted vectors, failure links by breadth.
class AhoCorasick {
 public:
  explicit AhoCorasick(const std::vector<std::u32string>& words) {
    m_nodes.emplace_back();
    for (const auto& w : words) {
      int at = 0;
      for (char32_t c : w) {
        int next = Child(at, c);
        if (next < 0) {
          next = static_cast<int>(m_nodes.size());
          m_nodes.emplace_back();
          m_nodes[next].depth = m_nodes[at].depth + 1;
          auto& edges = m_nodes[at].edges;
          edges.insert(std::lower_bound(edges.begin(), edges.end(), Edge{c, 0}), Edge{c, next});
        }
        at = next;
      }
      m_nodes[at].wordLength = static_cast<int>(w.size());
    }
    std::queue<int> order;
    for (const Edge& e : m_nodes[0].edges) order.push(e.to);
    while (!order.empty()) {
      const int at = order.front();
      order.pop();
      // The longest word ending here, through the failure chain.
      const int fail = m_nodes[at].fail;
      m_nodes[at].outLength = std::max(m_nodes[at].wordLength, m_nodes[fail].outLength);
      for (const Edge& e : m_nodes[at].edges) {
        int f = fail;
        while (f && Child(f, e.code) < 0) f = m_nodes[f].fail;
        const int to = Child(f, e.code);
        m_nodes[e.to].fail = to >= 0 && to != e.to ? to : 0;
        order.push(e.to);
      }
    }
  }

  // Masks the leftmost-longest matches: at each end the longest word ending there is marked,
  // then the marks are resolved from left to right.
  void Mask(std::vector<char32_t>& text, std::vector<int>& longestAt) const {
    const size_t n = text.size();
    longestAt.assign(n, 0);  // by start: the longest word beginning there
    int at = 0;
    for (size_t i = 0; i < n; ++i) {
      const char32_t c = text[i];
      int next;
      while ((next = Child(at, c)) < 0 && at) at = m_nodes[at].fail;
      at = next < 0 ? 0 : next;
      for (int s = at; s && m_nodes[s].outLength; s = m_nodes[s].fail) {
        if (const int length = m_nodes[s].wordLength) {
          int& longest = longestAt[i + 1 - length];
          longest = std::max(longest, length);
        }
      }
    }
    for (size_t i = 0; i < n;) {
      if (const int length = longestAt[i]) {
        for (int k = 0; k < length; ++k) text[i + k] = U'*';
        i += length;
      } else {
        ++i;
      }
    }
  }

 private:
  struct Edge {
    char32_t code;
    int to;
    bool operator<(const Edge& other) const { return code < other.code; }
  };
  struct Node {
    std::vector<Edge> edges;
    int fail = 0;
    int depth = 0;
    int wordLength = 0;  // a word ends here
    int outLength = 0;   // some word ends here or along the failure chain
  };
  int Child(int at, char32_t c) const {
    const auto& edges = m_nodes[at].edges;
    auto it = std::lower_bound(edges.begin(), edges.end(), Edge{c, 0});
    return it != edges.end() && it->code == c ? it->to : -1;
  }

  std::vector<Node> m_nodes;
};

void BM_FilterWord10k_Ours(benchmark::State& state) {
  const Corpus& corpus = TheCorpus();
  CKeyWord filter;
  filter.BuildKeys(corpus.list);
  std::string out;
  size_t masked = 0;
  for (auto _ : state) {
    filter.Filter(corpus.text, out);
    benchmark::DoNotOptimize(out.data());
  }
  for (char c : out) masked += c == '*';
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus.text.size()));
  state.counters["words"] = static_cast<double>(filter.WordCount());
  state.counters["masked"] = static_cast<double>(masked);
}
BENCHMARK(BM_FilterWord10k_Ours)->Unit(benchmark::kMillisecond);

void BM_FilterWord10k_Peer(benchmark::State& state) {
  const Corpus& corpus = TheCorpus();
  const AhoCorasick automaton(corpus.words);
  std::vector<char32_t> codes;
  std::vector<int> marks;
  std::string out;
  size_t masked = 0;
  for (auto _ : state) {
    DecodeUtf8(corpus.text, codes);
    automaton.Mask(codes, marks);
    out.clear();
    for (char32_t c : codes) AppendUtf8(c, out);
    benchmark::DoNotOptimize(out.data());
  }
  for (char c : out) masked += c == '*';
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus.text.size()));
  state.counters["words"] = static_cast<double>(corpus.words.size());
  state.counters["masked"] = static_cast<double>(masked);
}
BENCHMARK(BM_FilterWord10k_Peer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
