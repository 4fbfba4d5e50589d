// The web service's answers, as they reach the outbox for each kind of request under way:
// questions take the qaId between their tags, posted messages reach the sink with their own
// tag, a failed request with a body is kept for its retry. Input: records of a kind byte, a
// u16 length (little-endian) and the answer's bytes; the kind's low bits pick the request
// (question, posted message, GET, none), bit 2 a failed answer, bit 3 no answer body, bit 4
// retries on failure.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "engine/base/data_package.h"
#include "engine/http/web_service_access.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "fuzz/fuzz_clock.h"

using fuzz_clock::Check;

namespace {

class Sink : public IWebServiceAccessSink {
 public:
  void OnSubmitQuestion(int result, const std::string& qaId) override {
    Check(result != 0 || answer.find("<qaId>" + qaId + "</qaId>") != std::string::npos);
    Check(result == 0 || qaId.empty());
  }
  void OnPostMessageResult(int, const std::string& tag, const std::string& text) override {
    Check(tags.count(tag) == 1);  // a message posted here, perhaps sent after a retry before it
    Check(text == answer);
    ++posted;
  }
  std::string answer;
  std::set<std::string> tags;
  int posted = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 14)) return 0;
  fuzz_clock::UseFakeClock();
  CThreadManager::Instance();
  {
    Sink sink;
    CWebServiceAccess access;
    // A port nothing listens on: the connection a request starts is never made.
    access.Init("http://127.0.0.1:9/service", &sink, (data[0] & 0x10) != 0, FALSE, 0, FALSE);
    size_t at = 0;
    for (int n = 0; at + 3 <= size && n < 16; ++n) {
      const uint8_t kind = data[at];
      size_t len = data[at + 1] | (static_cast<size_t>(data[at + 2]) << 8);
      at += 3;
      if (len > size - at) len = size - at;
      sink.answer.assign(reinterpret_cast<const char*>(data + at), len);
      at += len;
      access.GetRequest()->Close();  // the request before is over
      switch (kind & 3) {
        case 0:
          access.SumbitQuestion("1", 2, 3, "question");
          access.OnTimer(nullptr);
          break;
        case 1:
          sink.tags.insert("tag" + std::to_string(n));
          access.PostMessage("tag" + std::to_string(n), "<message/>", FALSE);
          break;
        case 2:
          access.SendMessageByGet("path?x=1");
          access.OnTimer(nullptr);
          break;
        default:
          break;
      }
      const int posted = sink.posted;
      CDataPackage answer(static_cast<unsigned>(len), sink.answer.data(), CDataPackage::DONT_DELETE,
                          static_cast<unsigned>(len));
      if (kind & 8) sink.answer.clear();
      access.OnResponse((kind & 4) ? 1 : 0, (kind & 8) ? nullptr : &answer, access.GetRequest());
      Check(sink.posted <= posted + 1);
    }
  }
  HeartBeat();  // what the dropped connections left to the engine thread
  return 0;
}
