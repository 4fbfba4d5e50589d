// The server's request reading over arbitrary bytes in arbitrary chunks. Input: the first byte
// picks the chunk size (1 to 256) and the options (bit 0 of the second byte: part callback),
// the rest is the stream. Requests must come out one at a time with bounded bodies, and no
// read may leave the reader stuck on bytes it neither takes nor refuses.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/data_package.h"
#include "engine/http/http_request_reader.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t step = static_cast<size_t>(data[0]) + 1;
  CHttpRequestHeaderMgr head;
  CHttpRequestReader reader(head);
  reader.m_maxContentLength = 4096;
  reader.m_bPartCallback = data[1] & 1;
  reader.Reset();
  for (size_t at = 2; at < size; at += step) {
    const size_t n = size - at < step ? size - at : step;
    CDataPackage chunk(static_cast<unsigned>(n), reinterpret_cast<const char*>(data + at), 0,
                       static_cast<unsigned>(n));
    for (int rounds = 0;; ++rounds) {
      Check(rounds <= static_cast<int>(n) + 1);
      const unsigned before = chunk.GetPackageLength();
      int rv = reader.Read(chunk);
      if (rv == 10001) return 0;  // the connection would close
      Check(rv == 0 || rv == 10013);
      if (rv == 10013) {
        Check(chunk.GetPackageLength() == 0);
        break;
      }
      Check(head.HaveAllHeaders());
      if (reader.IsComplete() && head.m_method == CHttpAtomList::Post && !reader.m_bPartCallback) {
        Check(reader.Content().size() <= reader.m_maxContentLength);
      }
      reader.TakenContent();
      if (chunk.GetPackageLength() == 0) break;
      Check(chunk.GetPackageLength() < before || reader.IsComplete());
    }
  }
  return 0;
}
