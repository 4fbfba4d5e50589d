// The proxy's answer to CONNECT, read by the HTTP client's response parser, on arbitrary bytes.
// The first byte picks where the input is cut into reads. A 2xx answer ends with its head:
// whatever follows belongs to the tunnel, so the parser must take exactly the head, cut or
// whole, and collect no body.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/http/http_parser.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Handle {
  void OnResponseFinished() {}
};

struct Outcome {
  int rv = RV_ERROR_WOULD_BLOCK;
  bool finished = false;
  int status = -1;
  size_t taken = 0;
  bool body = false;
};

Outcome Run(const std::string& input, size_t step) {
  CHttpResponseHeaderMgr head;
  Handle handle;
  CHttpParserT<CHttpResponseHeaderMgr, Handle> parser(head, &handle);
  parser.m_requestMethod = CHttpAtomList::Connect;
  Outcome outcome;
  for (size_t at = 0; at < input.size() && !parser.IsFinished();) {
    size_t length = step ? std::min(step, input.size() - at) : input.size() - at;
    std::string read = input.substr(at, length);
    at += length;
    CDataPackage package(static_cast<unsigned>(read.size()), read.data(), CDataPackage::DONT_DELETE,
                         static_cast<unsigned>(read.size()));
    outcome.rv = parser.Analyse(package);
    outcome.taken += read.size() - package.GetPackageLength();
    if (outcome.rv != RV_OK && outcome.rv != RV_ERROR_WOULD_BLOCK) break;
  }
  outcome.finished = parser.IsFinished();
  outcome.status = head.m_statusCode;
  outcome.body = !parser.Content().empty();
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 100000) return 0;
  std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  Outcome whole = Run(input, 0);
  Outcome split = Run(input, 1 + data[0] % 37);
  bool wholeFailed = whole.rv != RV_OK && whole.rv != RV_ERROR_WOULD_BLOCK;
  bool splitFailed = split.rv != RV_OK && split.rv != RV_ERROR_WOULD_BLOCK;
  Check(wholeFailed == splitFailed);
  if (wholeFailed) return 0;
  Check(whole.finished == split.finished);
  if (whole.finished && whole.status >= 200 && whole.status < 300) {
    Check(split.status == whole.status);
    Check(whole.taken == split.taken);
    Check(!whole.body && !split.body);
  }
  return 0;
}
