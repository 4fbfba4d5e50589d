// The client's response parser with the chunked decoder (and the server's request parser) on
// arbitrary bytes. The first byte picks where the input is cut into reads and the options; the
// same bytes in one read must give the same message as the cut reads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/http/http_parser.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Handle {
  int finished = 0;
  void OnResponseFinished() { ++finished; }
};

struct Result {
  int rv = RV_ERROR_WOULD_BLOCK;
  bool finished = false;
  std::string body;
  size_t taken = 0;
  bool readBound = false;  // a request whose body is the rest of the read its head ended in
};

template <class Head>
Result Run(const std::string& input, const std::vector<size_t>& cuts, bool part, bool head) {
  Head header;
  Handle handle;
  CHttpParserT<Head, Handle> parser(header, &handle);
  parser.m_bPartCallback = part;
  if (head) parser.m_requestMethod = CHttpAtomList::Head;
  Result result;
  size_t at = 0;
  for (size_t i = 0; i <= cuts.size() && !parser.IsFinished(); ++i) {
    size_t end = i < cuts.size() ? cuts[i] : input.size();
    if (end < at) continue;
    std::string read = input.substr(at, end - at);
    at = end;
    CDataPackage pkg(static_cast<unsigned>(read.size()), read.data(), CDataPackage::DONT_DELETE,
                     static_cast<unsigned>(read.size()));
    result.rv = parser.Analyse(pkg);
    result.taken += read.size() - pkg.GetPackageLength();
    if (result.rv != RV_OK && result.rv != RV_ERROR_WOULD_BLOCK) break;
    Check(pkg.GetPackageLength() == 0 || parser.IsFinished());
    if (result.rv == RV_OK) {
      result.body += parser.Content();
      parser.TakenContent();
      if (!part) parser.Content().clear();
    }
  }
  if (parser.IsReadingUntilClose()) parser.FinishAtClose();
  result.finished = parser.IsFinished();
  result.readBound = parser.IsReadBound();
  Check(handle.finished == (result.finished ? 1 : 0));
  if (result.finished && !part) {
    result.body += parser.Content();
  }
  return result;
}

template <class Head>
void Differential(const std::string& input, const std::vector<size_t>& cuts, bool part, bool head) {
  Result whole = Run<Head>(input, {}, part, head);
  Result split = Run<Head>(input, cuts, part, head);
  Check(whole.taken <= input.size());
  bool wholeFailed = whole.rv != RV_OK && whole.rv != RV_ERROR_WOULD_BLOCK;
  bool splitFailed = split.rv != RV_OK && split.rv != RV_ERROR_WOULD_BLOCK;
  Check(wholeFailed == splitFailed);
  if (wholeFailed) return;
  Check(whole.finished == split.finished);
  if (whole.finished && !whole.readBound) {
    Check(whole.body == split.body);
    Check(whole.taken == split.taken);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 100000) return 0;
  uint8_t control = data[0];
  std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<size_t> cuts;
  unsigned step = 1 + (control & 0x1f);
  for (size_t at = step; at < input.size(); at += step + (at % 7)) cuts.push_back(at);
  bool part = control & 0x20;
  bool head = control & 0x40;
  if (control & 0x80) {
    Differential<CHttpRequestHeaderMgr>(input, cuts, part, false);
  } else {
    Differential<CHttpResponseHeaderMgr>(input, cuts, part, head);
  }
  return 0;
}
