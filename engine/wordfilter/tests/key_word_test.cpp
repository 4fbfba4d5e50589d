// The sensitive-word filter: the masking rules on small lists, the list's bounds, a 10,000-word
// list on random text against a plain python3 reference written here from the rules, and the
// list's download over http and https from nginx with certificates of a test authority.
#include "engine/wordfilter/key_word.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "engine/http/tests/http_peers.h"
#include "engine/http/tls_context.h"
#include "engine/selection/tests/selection_test_support.h"
#include "engine/wordfilter/tests/utf8_text.h"
#include "tests/support/log_capture.h"
#include "tests/support/python_script.h"

using namespace corvane_test;

namespace {

std::string Filtered(CKeyWord& filter, const std::string& in) {
  std::string out = "left over";
  EXPECT_EQ(0, filter.Filter(in, out));
  return out;
}

TEST(KeyWord, MasksTheLongestMatchAcrossBlanksAndPunctuation) {
  struct Case {
    std::u32string list, in, out;
  };
  const Case cases[] = {
      {U"ab\nabcd\n", U"xaby", U"x**y"},
      {U"ab\nabcd\n", U"abcx", U"**cx"},  // ab masked; c and x scanned again
      {U"ab\nabcd\n", U"abcd", U"****"},
      {U"ab\nabc\n", U"abcd", U"***d"},
      {U"ab\n", U"a b", U"* *"},
      {U"ab\n", U"a, b", U"*, *"},
      {U"ab\n", U"\uFF41\uFF42", U"\uFF41\uFF42"},  // full-width letters are other characters
      {U"ab\n", U"AB", U"AB"},
      {U"\uFF43\uFF44\n", U"\uFF43\u3000\uFF44!", U"*\u3000*!"},
      {U"\u654F\u611F\n", U"\u654F\u3000\u611F", U"*\u3000*"},
      {U"\u654F\u611F\n", U"\u654F\u611F", U"**"},
      {U"a-b\n", U"xa-b", U"x*-*"},
      {U"a\n", U"a", U"a"},  // one character is no word, and one character is never changed
      {U"12\n", U"x12y", U"x**y"},
      {U"ab\ncd", U"cd", U"**"},  // a last line without its line end counts
      {U"\uFEFFab\r\ncd\r\n", U"ab cd", U"** **"},
      // At the end of the text, as within it, what follows the masked match is scanned again.
      {U"abcde\nab\ncd\n", U"abcd", U"****"},
      // A failed run is not searched again from its middle: bd inside abd stays.
      {U"abc\nbd\n", U"abd", U"abd"},
      {U"ab\n", U"\u00E9ab\u00E9", U"\u00E9**\u00E9"},
  };
  for (const Case& c : cases) {
    CKeyWord filter;
    filter.BuildKeys(Utf8(c.list));
    EXPECT_EQ(Utf8(c.out), Filtered(filter, Utf8(c.in))) << Utf8(c.list) << " / " << Utf8(c.in);
  }
  CKeyWord empty;
  EXPECT_EQ("", Filtered(empty, ""));
  EXPECT_EQ("ab", Filtered(empty, "ab"));

  // A word added after a scan, and a list read again after Clear, count from the next scan on.
  CKeyWord changed;
  changed.BuildKeys("ab\n");
  EXPECT_EQ("** cd", Filtered(changed, "ab cd"));
  changed.Save("cd");
  EXPECT_EQ("** **", Filtered(changed, "ab cd"));
  changed.Clear();
  changed.BuildKeys("cd\n");
  EXPECT_EQ("ab **", Filtered(changed, "ab cd"));
}

TEST(KeyWord, TheListIsReadOnceAndBounded) {
  CKeyWord filter;
  filter.BuildKeys("\xEF\xBB\xBF" "ab\r\n\r\nab\ncd\n" + std::string(CKeyWord::kMaxWordLength, 'x') + "\n" +
                   std::string(CKeyWord::kMaxWordLength + 1, 'y') + "\n");
  EXPECT_EQ(3u, filter.WordCount());  // ab once, cd, the longest word; the longer one left out
  EXPECT_EQ(std::string(CKeyWord::kMaxWordLength, '*'), Filtered(filter, std::string(CKeyWord::kMaxWordLength, 'x')));
  EXPECT_EQ(std::string(CKeyWord::kMaxWordLength + 1, 'y'),
            Filtered(filter, std::string(CKeyWord::kMaxWordLength + 1, 'y')));

  std::string many;
  for (size_t i = 0; i < CKeyWord::kMaxWords + 10; ++i) many += "w" + std::to_string(i) + "z\n";
  CKeyWord big;
  big.BuildKeys(many);
  EXPECT_EQ(CKeyWord::kMaxWords, big.WordCount());
  EXPECT_EQ("***", Filtered(big, "w0z"));
  EXPECT_EQ("w100005z", Filtered(big, "w100005z"));  // beyond the count
}

const char* const kReference = R"PY(
import struct, sys

data = sys.stdin.buffer.read()
parts, i = [], 0
while i < len(data):
    n = struct.unpack_from("<I", data, i)[0]
    parts.append(data[i + 4:i + 4 + n])
    i += 4 + n
listing, text = parts[0], parts[1].decode("utf-8")
if len(listing) > 3 and listing[:2] == b"\xef\xbb":
    listing = listing[3:]

# A word is a line of at least two bytes and two characters (64 at most); the text's end ends
# a last line.
words, inner, firsts = set(), set(), set()
for line in listing.replace(b"\r", b"\n").split(b"\n"):
    word = line.decode("utf-8")
    if len(line) < 2 or len(word) < 2 or len(word) > 64:
        continue
    words.add(word)
    firsts.add(word[0])
    for k in range(1, len(word)):
        inner.add(word[:k])

def skippable(c):
    o = ord(c)
    if o >= 256:
        if o == 0x3000:
            return True
        if not 0xFF01 <= o <= 0xFF5E:
            return False
        o -= 0xFEE0
    c = chr(o)
    return not (c.isascii() and c.isalnum())

out = list(text)
def mask(a, b):
    for k in range(a, b):
        if not skippable(text[k]):
            out[k] = "*"

i, n = 0, len(text)
while i < n:
    if text[i] not in firsts:
        i += 1
        continue
    start, key, best = i, text[i], None
    i += 1
    while True:
        if i < n and (key + text[i] in inner or key + text[i] in words):
            key += text[i]
            i += 1
            if key in words:
                best = i
            if key not in inner:
                mask(start, i)
                break
        elif i < n and skippable(text[i]):
            i += 1
        else:
            if best is not None:
                mask(start, best)
                i = best
            break
sys.stdout.buffer.write("".join(out).encode("utf-8"))
)PY";

TEST(KeyWord, TenThousandWordsOnRandomTextAgreeWithAPlainReference) {
  std::mt19937 random(20260618);
  // Few letters, so that words share prefixes and overlap in the text.
  const std::u32string letters = U"abcdeABC0123\u654F\u611F\u8BCD\u8BED\uFF41\uFF42";
  const std::u32string skips = U" ,.-!\u3000\uFF0C\u00E9\t";
  auto pick = [&](const std::u32string& from) { return from[random() % from.size()]; };
  std::vector<std::u32string> words;
  std::u32string listing;
  while (words.size() < 10000) {
    std::u32string word;
    const size_t length = 2 + random() % 6;
    for (size_t k = 0; k < length; ++k) word += random() % 20 == 0 ? U' ' : pick(letters);
    words.push_back(word);
    listing += word + (random() % 3 == 0 ? U"\r\n" : U"\n");
  }
  std::u32string text;
  while (text.size() < 200000) {
    if (random() % 2) {
      const std::u32string& word = words[random() % words.size()];
      for (char32_t c : word) {
        text += c;
        if (random() % 8 == 0) text += pick(skips);
      }
    } else {
      text += random() % 3 ? pick(letters) : pick(skips);
    }
  }
  CKeyWord filter;
  filter.BuildKeys(Utf8(listing));
  const std::string in = Utf8(text);
  const std::string ours = Filtered(filter, in);
  std::string input, reference;
  AppendFramed(input, Utf8(listing));
  AppendFramed(input, in);
  if (!RunPythonScript(kReference, input, reference)) GTEST_SKIP() << "python3 did not run";
  ASSERT_EQ(reference.size(), ours.size());
  EXPECT_TRUE(reference == ours);
  EXPECT_NE(in, ours);
}

class KeyWordDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PEER("nginx");
    REQUIRE_PEER("openssl");
    CThreadManager::Instance();
    ASSERT_TRUE(nginx.Start());
    std::ofstream(nginx.Dir() + "/www/list.txt") << "\xEF\xBB\xBF" "bad\r\nworse\r\n";
    CTlsContext::SetCaFile(nginx.CaFile());
  }
  void TearDown() override {
    nginx.Stop();
    CTlsContext::SetCaFile("");
    for (int i = 0; i < 3; ++i) {
      clock.AdvanceMs(1);
      DrainEngine();
    }
  }
  // The fake clock moves on, for the downloader's reconnection delays.
  bool Pump(const std::function<bool()>& pred) { return PumpMain(pred, &clock, 100); }

  FakeClock clock;
  NginxPeer nginx;
};

TEST_F(KeyWordDownloadTest, TheListComesOnceOverHttpOrHttps) {
  for (const std::string& url : {nginx.Url("/list.txt"), nginx.TlsUrl("good", "127.0.0.1", "/list.txt")}) {
    SCOPED_TRACE(url);
    CKeyWord filter;
    EXPECT_EQ(0, filter.Init(url));
    EXPECT_TRUE(filter.IsDownloading());
    EXPECT_EQ("so bad", Filtered(filter, "so bad"));  // not in yet
    ASSERT_TRUE(Pump([&] { return filter.WordCount() > 0; }));
    EXPECT_FALSE(filter.IsDownloading());
    EXPECT_EQ(2u, filter.WordCount());
    EXPECT_EQ("so ***, ***** still", Filtered(filter, "so bad, worse still"));
    // The list is fixed: asking again changes nothing.
    EXPECT_EQ(RV_ERROR_FAILURE, filter.Request(url));
    EXPECT_EQ(0, filter.Init(url));
    EXPECT_EQ(2u, filter.WordCount());
    EXPECT_FALSE(filter.IsDownloading());
  }
}

TEST_F(KeyWordDownloadTest, AListThatIsNotThereIsAskedForAgainByTheNextFilter) {
  CKeyWord filter;
  filter.Init(nginx.Url("/none.txt"));
  ASSERT_TRUE(Pump([&] { return !filter.IsDownloading(); }));
  EXPECT_EQ(0u, filter.WordCount());
  EXPECT_EQ("bad", Filtered(filter, "bad"));
  EXPECT_TRUE(filter.IsDownloading());
  std::ofstream(nginx.Dir() + "/www/none.txt") << "bad\n";
  ASSERT_TRUE(Pump([&] { return filter.WordCount() == 1; }));
  EXPECT_EQ("***", Filtered(filter, "bad"));
}

TEST_F(KeyWordDownloadTest, AListFromAServerTheAuthorityDoesNotVouchForIsNeverTaken) {
  LogCapture log;
  CKeyWord filter;
  filter.Init(nginx.TlsUrl("self", "127.0.0.1", "/list.txt"));
  // Refused twice over: the connection is tried again and refused again.
  ASSERT_TRUE(Pump([&] { return log.Count("can't create connect") >= 2; }));
  EXPECT_EQ(0u, filter.WordCount());
  EXPECT_EQ("bad", Filtered(filter, "bad"));
}

}  // namespace
