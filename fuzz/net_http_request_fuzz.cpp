// The in-memory request's answers, one connection after another, as a server (honest or not)
// gives them: statuses, Content-Length true or not, bodies in pieces, lost connections and kept
// ones, in memory or streamed. A request ends once; a body given with result 0 is exactly the
// pieces of its answer and never above the cap; a refused body comes empty; a streamed one is
// handed on whole, piece by piece; an idle request takes the next one.
//
// Input: a byte of modes (bit 0: StreamGet, bit 1: POST, bit 2: retry budget 3 rather than 0),
// then answers of 8 bytes each: the status (modulo 6: 200, 206, 416, 404, 500, no connection),
// flags (bit 0: Content-Length, bit 1: the length lies, bit 2: the connection is lost after the
// body, bit 3: keep-alive), the lying length (u16, in units of 32 bytes) and two piece lengths
// (u16 each, in units of 32 bytes, so that a body can pass the cap).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/base/smart_pointer.h"
#include "engine/http/net_http_request.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "fuzz/fake_http_client.h"
#include "fuzz/fuzz_clock.h"

using fuzz_clock::Check;
using fuzz_http::FakeClient;
using fuzz_http::g_opened;

namespace {

struct Ending {
  int result;
  std::string body;
};

class Sink : public IHttpRequestSink {
 public:
  void OnRequestEnd(int result, IHttpRequest*, CDataPackage& body) override {
    ends.push_back(Ending{result, body.FlattenPackage()});
  }
  std::vector<Ending> ends;
};

uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Body bytes: the same pattern at every offset, so a piece is a slice of it.
const std::string& Pattern() {
  static const std::string bytes = [] {
    std::string b(2u * 65536 * 32, '\0');
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(i * 7 + i / 251);
    return b;
  }();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8 * 32 + 1) return 0;
  fuzz_clock::UseFakeClock();
  CThreadManager::Instance();
  const bool stream = data[0] & 1;
  const bool post = (data[0] & 2) && !stream;
  const DWORD budget = (data[0] & 4) ? 3 : 0;
  const std::string url = "http://service.example/answer";
  Sink sink;
  {
    CSmartPointer<IHttpRequest> request(CreateHttpRequest());
    auto start = [&] {
      if (stream) return request->StreamGet(url, &sink, 0);
      if (!post) return request->Get(url, &sink, budget, 0);
      CDataPackage body(5, "a=1&b", CDataPackage::DONT_DELETE, 5);
      return request->Post(url, body, &sink, budget);
    };
    Check(start() == 0);
    size_t endsBefore = 0;  // reports before this request's
    std::string answered;   // the pieces of the current answer, as sent
    bool busy = true;
    for (size_t at = 1; at + 8 <= size; at += 8) {
      const uint8_t* a = data + at;
      if (!busy) {
        // The request is idle after its report: it takes the next at once.
        endsBefore = sink.ends.size();
        answered.clear();
        Check(start() == 0);
        busy = true;
      }
      FakeClient* client = g_opened;
      if (client == nullptr) {
        // A retry is due a second later, or nothing is under way.
        fuzz_clock::g_nowUs += 1100000;
        HeartBeat();
        client = g_opened;
        if (client == nullptr) break;
      }
      CSmartPointer<FakeClient> hold(client);  // the request may drop it inside a callback
      static const int kStatus[] = {200, 206, 416, 404, 500, 0};
      const int status = kStatus[a[0] % 6];
      const uint8_t flags = a[1];
      if (status == 0) {
        if (client->m_sink) client->m_sink->OnConnect(RV_ERROR_FAILURE, client);
      } else {
        // A new connection's answer starts afresh; on one already answering, the record goes on
        // with the same body.
        if (client->m_sink && client->m_sends == 0) {
          client->m_sink->OnConnect(0, client);
          answered.clear();
        }
        const std::string& bytes = Pattern();
        const size_t first = U16(a + 4) * 32u, second = U16(a + 6) * 32u;
        const size_t whole = first + second;
        client->m_status = status;
        client->m_keepAlive = flags & 8;
        client->m_answer.clear();
        if (flags & 1)
          client->m_answer["Content-Length"] = std::to_string((flags & 2) ? U16(a + 2) * 32u : whole);
        for (size_t length : {first, second}) {
          if (!client->m_sink) break;
          const size_t from = answered.size();
          length = std::min(length, bytes.size() - from);  // a body goes on for at most the pattern
          CDataPackage piece(static_cast<unsigned>(length), bytes.data() + from, CDataPackage::DONT_DELETE,
                             static_cast<unsigned>(length));
          answered.append(bytes, from, length);
          client->m_sink->OnReceive(piece, client);
        }
        if (client->m_sink && (flags & 4)) client->m_sink->OnDisconnect(RV_ERROR_FAILURE, client);
      }
      HeartBeat();
      if (sink.ends.size() > endsBefore) {
        // Ended, and idle: once outside stream mode, with what the answer held; a stream's
        // reports so far are the answer's first bytes.
        const Ending& last = sink.ends.back();
        if (!stream) {
          Check(sink.ends.size() == endsBefore + 1);
          Check(last.body.size() <= CNetHttpRequest::kMaxBodyBytes);
          if (last.result == RV_ERROR_HTTP_BODY_TOO_LARGE) Check(last.body.empty());
          if (last.result == 0 && status != 416 && !last.body.empty()) Check(last.body == answered);
        } else if (last.result == 0 || last.result == 1) {
          std::string all;
          for (size_t i = endsBefore; i < sink.ends.size(); ++i) all += sink.ends[i].body;
          if (status == 200 || status == 206) Check(answered.rfind(all, 0) == 0);
        }
        busy = false;
      }
      if (CDataPackage* held = request->GetRecvData())
        Check(held->GetPackageLength() <= CNetHttpRequest::kMaxBodyBytes);
    }
  }
  HeartBeat();
  g_opened = nullptr;
  CSystemClock::SetSource(nullptr);
  return 0;
}
