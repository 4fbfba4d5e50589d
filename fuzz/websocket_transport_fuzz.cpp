// The server side of a WebSocket connection on arbitrary bytes from the peer, cut into reads
// of the size the first byte gives: fragments are joined, pings answered, close frames
// answered with a close. The sink hears of the end at most once and of nothing after it, no
// message is longer than the cap, and every frame sent back is unmasked.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/data_package.h"
#include "engine/conference/tests/conference_test_support.h"
#include "engine/http/websocket/websocket_transport.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "fuzz/fuzz_clock.h"

using fuzz_clock::Check;

namespace {

class Sink : public ITransportSink {
 public:
  void OnReceive(CDataPackage& data, ITransport*) override {
    Check(!ended);
    Check(data.GetPackageLength() > 0 && data.GetPackageLength() <= CWebSocketTransport::kMaxMessageBytes);
    ++messages;
  }
  void OnSend(ITransport*) override {}
  void OnDisconnect(int, ITransport*) override {
    Check(!ended);
    ended = true;
  }
  bool ended = false;
  int messages = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  fuzz_clock::UseFakeClock();
  CThreadManager::Instance();
  {
    CSmartPointer<corvane_test::FakeConnection> lower(new corvane_test::FakeConnection);
    Sink sink;
    CSmartPointer<CWebSocketTransport> ws(new CWebSocketTransport(lower.Get(), "", ""));
    ws->OpenWithSink(&sink);
    const size_t cut = 1 + data[0];
    for (size_t at = 1; at < size; at += cut) {
      const size_t len = size - at < cut ? size - at : cut;
      CDataPackage read(static_cast<unsigned>(len), reinterpret_cast<const char*>(data + at),
                        CDataPackage::DONT_DELETE, static_cast<unsigned>(len));
      ws->OnReceive(read, lower.Get());
    }
    for (const auto& sent : lower->m_sent) Check(sent.bytes.size() >= 2 && (sent.bytes[1] & 0x80) == 0);
    ws = nullptr;
  }
  HeartBeat();  // the transport's deferred delete
  return 0;
}
