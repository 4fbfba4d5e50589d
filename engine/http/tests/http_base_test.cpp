#include "engine/http/http_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/http/http_interfaces.h"
#include "engine/net/transport_options.h"
#include "tests/support/log_capture.h"

using corvane_test::LogCapture;

namespace {

// A lower transport that takes at most `room` bytes per send, as a socket does.
class FakeLower : public ITransport {
 public:
  DWORD AddReference() override { return ++refs; }
  DWORD ReleaseReference() override { return --refs; }
  int OpenWithSink(ITransportSink*) override { return 0; }
  ITransportSink* GetSink() const override { return nullptr; }
  int SendData(CDataPackage& data) override {
    unsigned n = data.GetPackageLength();
    unsigned take = n < room ? n : room;
    std::string bytes(take, '\0');
    data.Read(bytes.data(), take);
    sent += bytes;
    room -= take;
    return take < n ? RV_ERROR_WOULD_BLOCK : 0;
  }
  int SetOption(unsigned int id, void*) override {
    options.push_back(id);
    return 0;
  }
  int GetOption(unsigned int id, void*) override {
    options.push_back(id);
    return 0;
  }
  int Disconnect(int reason) override {
    disconnects.push_back(reason);
    return 0;
  }

  DWORD refs = 0;
  unsigned room = 0;
  std::string sent;
  std::vector<unsigned> options;
  std::vector<int> disconnects;
};

class Sink : public ITransportSink {
 public:
  void OnReceive(CDataPackage& data, ITransport*) override { received.push_back(data.FlattenPackage()); }
  void OnSend(ITransport*) override { ++sends; }
  void OnDisconnect(int reason, ITransport* transport) override {
    disconnects.push_back(reason);
    from = transport;
  }
  std::vector<std::string> received;
  int sends = 0;
  std::vector<int> disconnects;
  ITransport* from = nullptr;
};

class Base : public CHttpBase {
 public:
  explicit Base(unsigned char server = 0) : CHttpBase(reinterpret_cast<ITransport*>(this), server) {}
  void Attach(ITransport* lower, ITransportSink* sink) {
    m_transport = lower;
    m_sink = sink;
  }
  int ParserHttpProtocol_t(CDataPackage&) override { return parse; }
  ITransport* Id() { return m_transportId; }
  int parse = 0;
};

int Send(Base& base, const std::string& text) {
  CDataPackage data(static_cast<unsigned>(text.size()), text.data(), CDataPackage::DONT_DELETE,
                    static_cast<unsigned>(text.size()));
  return base.SendData_i(data);
}

}  // namespace

TEST(HttpBase, QueuesWhatTheTransportCannotTakeAndHoldsTheSenderBack) {
  FakeLower lower;
  Sink sink;
  Base base;
  base.Attach(&lower, &sink);
  int limit = 10;
  ASSERT_EQ(base.SetOption_i(TP_OPT_TRANSPORT_SND_BUF_LEN, &limit), 0);
  lower.room = 3;
  EXPECT_EQ(Send(base, "abcdef"), 0);  // 3 sent, 3 queued
  EXPECT_EQ(Send(base, "ghij"), 0);    // queued behind: 7
  EXPECT_EQ(Send(base, "klm"), 0);     // 10
  EXPECT_EQ(Send(base, "n"), RV_ERROR_WOULD_BLOCK);
  EXPECT_EQ(Send(base, "o"), RV_ERROR_WOULD_BLOCK);
  EXPECT_EQ(lower.sent, "abc");
  lower.room = 4;
  base.OnSend(&lower);  // 6 still queued: at or above nothing, below the limit
  EXPECT_EQ(sink.sends, 1);
  lower.room = 100;
  base.OnSend(&lower);
  EXPECT_EQ(sink.sends, 1);  // told once, only after a refusal
  EXPECT_EQ(lower.sent, "abcdefghijklm");
  EXPECT_EQ(Send(base, "n"), 0);
  EXPECT_EQ(lower.sent, "abcdefghijklmn");
  base.Attach(nullptr, nullptr);
}

TEST(HttpBase, LimitZeroRefusesWhilePending) {
  FakeLower lower;
  Sink sink;
  Base base;
  base.Attach(&lower, &sink);
  int limit = 0;
  base.SetOption_i(TP_OPT_TRANSPORT_SND_BUF_LEN, &limit);
  lower.room = 1;
  EXPECT_EQ(Send(base, "ab"), 0);
  EXPECT_EQ(Send(base, "c"), RV_ERROR_WOULD_BLOCK);
  base.Attach(nullptr, nullptr);
}

TEST(HttpBase, ParsingErrorClosesWithItsCodeAndReportsOnce) {
  FakeLower lower;
  Sink sink;
  Base base(1);
  base.Attach(&lower, &sink);
  base.parse = RV_ERROR_FAILURE;
  std::string text = "junk";
  CDataPackage data(4, text.data(), CDataPackage::DONT_DELETE, 4);
  base.OnReceive(data, &lower);
  EXPECT_EQ(lower.disconnects, std::vector<int>({RV_ERROR_FAILURE}));
  EXPECT_EQ(sink.disconnects, std::vector<int>({RV_ERROR_HTTP_MESSAGE_REFUSED}));
  EXPECT_EQ(sink.from, base.Id());
  base.OnReceive(data, nullptr);  // nothing is told any more
  EXPECT_EQ(sink.disconnects.size(), 1u);
}

TEST(HttpBase, LeftoverBytesGoUpEmptyReadsDoNot) {
  FakeLower lower;
  Sink sink;
  Base base;
  base.Attach(&lower, &sink);
  std::string text = "tunnel";
  CDataPackage data(6, text.data(), CDataPackage::DONT_DELETE, 6);
  base.OnReceive(data, &lower);
  CDataPackage empty(0);
  base.OnReceive(empty, &lower);  // the parsing step delivered the message itself
  EXPECT_EQ(sink.received, std::vector<std::string>({"tunnel"}));
  base.parse = RV_ERROR_WOULD_BLOCK;
  base.OnReceive(data, &lower);
  EXPECT_EQ(sink.received.size(), 1u);
  base.Attach(nullptr, nullptr);
}

TEST(HttpBase, Options) {
  Base base;
  int type = 0;
  EXPECT_EQ(base.GetOption_i(TP_OPT_TRANSPORT_TRAN_TYPE, &type), 0);
  EXPECT_EQ(type, TRANSPORT_TYPE_HTTP);
  int whatever = 0;
  EXPECT_EQ(base.GetOption_i(TP_OPT_TRANSPORT_PEER_ADDR, &whatever), RV_ERROR_NULL_OBJECT);
  int limit = 0;
  EXPECT_EQ(base.GetOption_i(TP_OPT_TRANSPORT_SND_BUF_LEN, &limit), 0);
  EXPECT_EQ(limit, 0x100000);
  FakeLower lower;
  base.Attach(&lower, nullptr);
  EXPECT_EQ(base.GetOption_i(TP_OPT_TRANSPORT_PEER_ADDR, &whatever), 0);
  EXPECT_EQ(lower.options, std::vector<unsigned>({TP_OPT_TRANSPORT_PEER_ADDR}));
  base.Attach(nullptr, nullptr);
}
