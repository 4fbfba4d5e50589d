// The WebSocket transport against python3-websockets and the npm ws package as servers for the
// engine's client and as clients of the engine's acceptor (versions 8 and 13), against a
// hand-written server for the answers those will not give, and against itself; the keep-alive
// through the fake clock.
#include "engine/http/websocket/websocket_transport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corvane_source_dir.h"
#include "engine/base/util_api.h"
#include "engine/http/http_acceptor.h"
#include "engine/http/http_manager.h"
#include "engine/net/net_address.h"
#include "engine/net/tests/net_test_util.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/spin_until.h"

using namespace corvane_test;

namespace {

std::string PeerDir() {
  return std::string(CORVANE_SOURCE_DIR) + "/engine/http/websocket/tests/peers/";
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

bool HaveWebsocketsModule() {
  return system("/usr/bin/python3 -c 'import websockets' >/dev/null 2>&1") == 0;
}
// ws from its lock file (npm ci) or, without npm, Debian's node-ws; node finds the latter
// through NODE_PATH.
bool HaveNodeWs() {
  setenv("NODE_PATH", "/usr/share/nodejs", 0);
  return access((PeerDir() + "node_modules/ws/package.json").c_str(), R_OK) == 0 ||
         access("/usr/share/nodejs/ws/package.json", R_OK) == 0;
}

#define REQUIRE_CONDITION(ok, what)                                         \
  do {                                                                      \
    if (!(ok)) {                                                            \
      if (getenv("CORVANE_REQUIRE_PEERS")) FAIL() << "peer missing: " what; \
      GTEST_SKIP() << "peer missing: " what;                                \
    }                                                                       \
  } while (0)

std::string Md5(const std::string& data) {
  std::string hex;
  CUtilAPI::HexMD5(reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()), hex);
  return hex;
}

std::string SteppedPattern(size_t n, int step) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * step) & 0xFF);
  return s;
}

// The next output line of a peer while the main thread keeps running (the peer may wait for
// the engine's answer); empty when none came (spinUntil's deadline).
std::string NextLine(LoopbackPeer& peer) {
  std::string line;
  spinUntil(
      kSpinDeadline, [&] { return !(line = peer.ReadLine(0)).empty(); },
      [] {
        HeartBeat();
        usleep(1000);
      });
  return line;
}

// The next "frame ..." line of the hand-written server (lines of other connections skipped).
std::string NextFrame(LoopbackPeer& peer) {
  for (int i = 0; i < 50; ++i) {
    std::string line = NextLine(peer);
    if (line.empty() || line.rfind("frame", 0) == 0) return line;
  }
  return std::string();
}

// Lines until one starts with prefix (that one included); bounded.
std::vector<std::string> LinesUntil(LoopbackPeer& peer, const std::string& prefix) {
  std::vector<std::string> lines;
  for (int i = 0; i < 100; ++i) {
    std::string line = NextLine(peer);
    if (line.empty()) break;
    lines.push_back(line);
    if (line.rfind(prefix, 0) == 0) break;
  }
  return lines;
}

class WsSink : public ITransportSink {
 public:
  void OnReceive(CDataPackage& data, ITransport* transport) override {
    messages.push_back(data.FlattenPackage());
    if (echo) transport->SendData(data);
  }
  void OnSend(ITransport*) override { ++sends; }
  void OnDisconnect(int reason, ITransport*) override { disconnects.push_back(reason); }
  std::vector<std::string> messages;
  std::vector<int> disconnects;
  int sends = 0;
  bool echo = false;
};

// The engine's client: connected (OnSend) or failed, the transport held here.
struct Client {
  bool Connect(const std::string& url, bool binary) {
    ITransport* out = nullptr;
    if (CHttpManager::Instance()->WSClient(out, url, 0) != 0) return false;
    transport = out;
    out->ReleaseReference();
    transport->OpenWithSink(&sink);
    unsigned char on = binary ? 1 : 0;
    transport->SetOption(WS_OPT_BINARY, &on);
    return PumpUntil([&] { return sink.sends > 0 || !sink.disconnects.empty(); }) && sink.sends > 0;
  }
  int Send(const std::string& bytes) {
    CDataPackage p(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                   static_cast<unsigned>(bytes.size()));
    return transport->SendData(p);
  }
  WsSink sink;
  CSmartPointer<ITransport> transport;
};

void Settle() {
  Drain();
}

class WebSocketTest : public ::testing::Test {
 protected:
  void TearDown() override { Settle(); }
};

// ---- the engine's client ----

TEST_F(WebSocketTest, ClientAgainstPythonWebsockets) {
  REQUIRE_CONDITION(HaveWebsocketsModule(), "python3-websockets");
  CThreadManager::Instance();
  LoopbackPeer server;
  ASSERT_TRUE(server.StartPython(ReadText(PeerDir() + "py_ws_server.py")));
  Client client;
  ASSERT_TRUE(client.Connect("ws://127.0.0.1:" + std::to_string(server.Port()) + "/chat", true));
  // Messages of one frame, of several, and of exactly twice the frame payload (an empty final
  // continuation) all pass, masked as a client must.
  const std::vector<std::string> messages = {"hello", SteppedPattern(100000, 13), SteppedPattern(2 * 16364, 7),
                                             SteppedPattern(16364, 3)};
  for (const std::string& m : messages) {
    ASSERT_EQ(0, client.Send(m));
    EXPECT_EQ("msg binary " + std::to_string(m.size()) + " " + Md5(m), NextLine(server));
  }
  ASSERT_TRUE(PumpUntil([&] { return client.sink.messages.size() == messages.size(); }));
  EXPECT_EQ(messages, client.sink.messages);

  // The server's ping carries a payload: the pong carries it back and the sink sees nothing.
  unsigned char off = 0;
  client.transport->SetOption(WS_OPT_BINARY, &off);
  ASSERT_EQ(0, client.Send("ping-me"));
  EXPECT_EQ("msg text 7 " + Md5("ping-me"), NextLine(server));
  EXPECT_EQ("pong 616263", NextLine(server));
  // The server closes with 4001: the close is answered with the same status.
  ASSERT_EQ(0, client.Send("close-me"));
  EXPECT_EQ("msg text 8 " + Md5("close-me"), NextLine(server));
  EXPECT_EQ("closed 4001", NextLine(server));
  ASSERT_TRUE(PumpUntil([&] { return !client.sink.disconnects.empty(); }));
  EXPECT_EQ(std::vector<int>{0}, client.sink.disconnects);
  EXPECT_EQ(messages.size(), client.sink.messages.size());

  // A local disconnect sends 1000 whatever engine reason it is given.
  Client second;
  ASSERT_TRUE(second.Connect("127.0.0.1:" + std::to_string(server.Port()) + "/again", false));
  ASSERT_EQ(0, second.Send("bye"));
  EXPECT_EQ("msg text 3 " + Md5("bye"), NextLine(server));
  second.transport->Disconnect(RV_ERROR_FAILURE);
  EXPECT_EQ("closed 1000", NextLine(server));
  Settle();
  EXPECT_TRUE(second.sink.disconnects.empty());
}

TEST_F(WebSocketTest, ClientAgainstNodeWs) {
  REQUIRE_CONDITION(HaveNodeWs() && LoopbackPeer::Available("node"), "node with npm ws");
  CThreadManager::Instance();
  LoopbackPeer server;
  ASSERT_TRUE(server.StartProgram({"node", PeerDir() + "node_ws_server.js"}, 0));
  const uint16_t port = static_cast<uint16_t>(atoi(server.ReadLine(10000).c_str()));
  ASSERT_NE(0, port);
  Client client;
  ASSERT_TRUE(client.Connect("ws://127.0.0.1:" + std::to_string(port) + "/", false));
  const std::vector<std::string> messages = {"text one", std::string(70000, 'x'),
                                             std::string(2 * 16364, 'y')};
  for (const std::string& m : messages) {
    ASSERT_EQ(0, client.Send(m));
    EXPECT_EQ("msg text " + std::to_string(m.size()) + " " + Md5(m), NextLine(server));
  }
  ASSERT_TRUE(PumpUntil([&] { return client.sink.messages.size() == messages.size(); }));
  EXPECT_EQ(messages, client.sink.messages);
  client.transport->Disconnect(0);
  EXPECT_EQ("closed 1000", NextLine(server));
}

TEST_F(WebSocketTest, ClientAgainstOddServers) {
  CThreadManager::Instance();
  LoopbackPeer server;
  ASSERT_TRUE(server.StartPython(ReadText(PeerDir() + "raw_ws_server.py")));
  const std::string base = "ws://127.0.0.1:" + std::to_string(server.Port());
  LogCapture log;

  // Header values are compared without case, and a key is fresh for every connection.
  Client upper;
  ASSERT_TRUE(upper.Connect(base + "/upper", false));
  const std::string key1 = NextLine(server);
  ASSERT_EQ(0, upper.Send("hi"));
  EXPECT_EQ("frame op=1 fin=1 masked=1 len=2 data=" + std::string("6869"), NextFrame(server));
  ASSERT_TRUE(PumpUntil([&] { return upper.sink.messages.size() == 1; }));
  Client ok;
  ASSERT_TRUE(ok.Connect(base + "/ok", false));
  const std::string key2 = NextLine(server);
  ASSERT_EQ(28u, key1.size());  // "key " and 24 characters of Base64
  std::string decoded;
  CUtilAPI::Base64Decoder(key1.c_str() + 4, decoded);
  EXPECT_EQ(16u, decoded.size());
  EXPECT_NE(key1, key2);

  // A wrong Sec-WebSocket-Accept fails the handshake.
  Client bad;
  EXPECT_FALSE(bad.Connect(base + "/badaccept", false));
  EXPECT_EQ(std::vector<int>{RV_ERROR_FAILURE}, bad.sink.disconnects);

  // A frame in the same write as the 101 is not lost; empty continuations complete a message.
  for (const char* path : {"/after101", "/emptycont"}) {
    SCOPED_TRACE(path);
    Client c;
    ASSERT_TRUE(c.Connect(base + path, false));
    ASSERT_TRUE(PumpUntil([&] { return !c.sink.messages.empty(); }));
    EXPECT_EQ(std::string(path) == "/after101" ? "early" : "ab", c.sink.messages[0]);
    EXPECT_TRUE(c.sink.disconnects.empty());
  }

  // Refused frames fail the connection with their status; a ping's payload comes back in the
  // pong; a close is answered with its own status.
  struct Case {
    const char* path;
    std::string frame;  // what the server then receives from the engine
    int disconnect;     // what the sink hears, -1 nothing
  };
  const Case cases[] = {
      {"/opcode3", "frame op=8 fin=1 masked=1 len=2 data=03ea", 1002},
      {"/big64", "frame op=8 fin=1 masked=1 len=2 data=03f1", 1009},
      {"/ping", "frame op=10 fin=1 masked=1 len=2 data=7070", -1},
      {"/close", "frame op=8 fin=1 masked=1 len=2 data=0fa2", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Client client;
    ASSERT_TRUE(client.Connect(base + c.path, false));
    EXPECT_EQ(c.frame, NextFrame(server));
    if (c.disconnect >= 0) {
      ASSERT_TRUE(PumpUntil([&] { return !client.sink.disconnects.empty(); }));
      EXPECT_EQ(c.disconnect, client.sink.disconnects[0]);
    } else {
      EXPECT_TRUE(client.sink.messages.empty());
    }
  }

  // Addresses: no scheme and ws:// are taken; wss:// and http:// are refused at once.
  for (const char* url : {"wss://127.0.0.1:1/", "http://127.0.0.1:1/"}) {
    ITransport* out = nullptr;
    EXPECT_EQ(RV_ERROR_FAILURE, CHttpManager::Instance()->WSClient(out, url, 0)) << url;
    EXPECT_EQ(nullptr, out);
  }
}

// With the keep-alive set to 5 s: pings while the peer is silent, and after 120 s of silence
// the connection is given up with 1001.
TEST_F(WebSocketTest, KeepAliveAgainstASilentPeer) {
  FakeClock clock;
  CThreadManager::Instance();
  LoopbackPeer server;
  ASSERT_TRUE(server.StartPython(ReadText(PeerDir() + "raw_ws_server.py")));
  Client client;
  ASSERT_TRUE(client.Connect("ws://127.0.0.1:" + std::to_string(server.Port()) + "/silent", false));
  NextLine(server);
  int interval = 5;
  ASSERT_EQ(0, client.transport->SetOption(WS_OPT_PING_INTERVAL, &interval));
  clock.AdvanceMs(10000);
  Drain();
  EXPECT_EQ("", server.ReadLine(200));  // 10 s after the last send: no ping yet
  clock.AdvanceMs(5000);
  EXPECT_EQ("frame op=9 fin=1 masked=1 len=0 data=", NextLine(server));
  for (int i = 0; i < 21; ++i) {
    clock.AdvanceMs(5000);
    Drain();
  }
  ASSERT_TRUE(PumpUntil([&] { return !client.sink.disconnects.empty(); }));
  EXPECT_EQ(std::vector<int>{1001}, client.sink.disconnects);
  std::vector<std::string> lines = LinesUntil(server, "frame op=8");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("frame op=8 fin=1 masked=1 len=2 data=03e9", lines.back());
}

// ---- the engine's acceptor ----

class AcceptorSink : public IHttpAcceptorSink {
 public:
  void OnHttpConnect(IHttpServer* server, CDataPackage*) override { servers.push_back(server); }
  void OnWebSocketConnect(ITransport* transport) override {
    transports.push_back(transport);
    transport->OpenWithSink(&sink);
    unsigned char on = 1;  // the echo goes back as binary messages
    transport->SetOption(WS_OPT_BINARY, &on);
  }
  std::vector<CSmartPointer<IHttpServer>> servers;
  std::vector<CSmartPointer<ITransport>> transports;
  WsSink sink;
};

struct Listening {
  explicit Listening(AcceptorSink& sink) {
    port = FreeLoopbackPort(SOCK_STREAM);
    CHttpManager::Instance()->Server(acceptor, CHttpAcceptor::FLAG_WEBSOCKET, TS_USER_THREAD);
    ok = acceptor->StartListen(&sink, CNetAddress(nullptr, port), LB_CURRENT_THREAD) == 0;
  }
  ~Listening() {
    acceptor->StopListen(0);
    acceptor->ReleaseReference();
  }
  IHttpAcceptor* acceptor = nullptr;
  uint16_t port = 0;
  bool ok = false;
};

TEST_F(WebSocketTest, AcceptorAgainstPythonAndNodeClients) {
  CThreadManager::Instance();
  AcceptorSink sink;
  sink.sink.echo = true;
  Listening listening(sink);
  ASSERT_TRUE(listening.ok);
  const std::string url = "ws://127.0.0.1:" + std::to_string(listening.port) + "/socket";
  const std::vector<std::string> expected = {"echo ok", "echo ok 100000", "echo ok 32728",
                                             "pong ok", "closed 1000",    "done"};
  auto check = [&](LoopbackPeer& peer) {
    std::vector<std::string> lines = LinesUntil(peer, "done");
    ASSERT_EQ(expected.size(), lines.size()) << (lines.empty() ? "" : lines.back());
    EXPECT_EQ(0u, lines[0].rfind("echo ok", 0));
    for (size_t i = 1; i < expected.size(); ++i) {
      EXPECT_EQ(expected[i], lines[i]);
    }
  };
  if (HaveWebsocketsModule()) {
    LoopbackPeer python;
    ASSERT_TRUE(python.StartProgram({"/usr/bin/python3", PeerDir() + "py_ws_client.py", url}, 0));
    check(python);
  } else {
    REQUIRE_CONDITION(false, "python3-websockets");
  }
  REQUIRE_CONDITION(HaveNodeWs() && LoopbackPeer::Available("node"), "node with npm ws");
  for (const char* version : {"13", "8"}) {
    SCOPED_TRACE(version);
    LoopbackPeer node;
    ASSERT_TRUE(node.StartProgram({"node", PeerDir() + "node_ws_client.js", url, version}, 0));
    check(node);
  }
  ASSERT_TRUE(PumpUntil([&] { return sink.sink.disconnects.size() == 3; }));
  EXPECT_EQ((std::vector<int>{0, 0, 0}), sink.sink.disconnects);
}

// Two of these transports, one from the client and one from the acceptor, talk to each other:
// a message of exactly twice the frame payload passes both ways.
TEST_F(WebSocketTest, ClientAndAcceptorTalk) {
  CThreadManager::Instance();
  AcceptorSink sink;
  sink.sink.echo = true;
  Listening listening(sink);
  ASSERT_TRUE(listening.ok);
  // The engine's client names its origin; this acceptor allows it.
  static_cast<CHttpAcceptor*>(listening.acceptor)
      ->SetAllowedOrigins({"http://127.0.0.1:" + std::to_string(listening.port)});
  Client client;
  ASSERT_TRUE(client.Connect("ws://127.0.0.1:" + std::to_string(listening.port) + "/", true));
  const std::vector<std::string> messages = {SteppedPattern(2 * 16364, 5), "x", SteppedPattern(3 * 16364 + 1, 9)};
  for (const std::string& m : messages) {
    ASSERT_EQ(0, client.Send(m));
  }
  ASSERT_TRUE(PumpUntil([&] { return client.sink.messages.size() == messages.size(); }));
  EXPECT_EQ(messages, client.sink.messages);
  EXPECT_EQ(messages, sink.sink.messages);
  client.transport->Disconnect(0);
  ASSERT_TRUE(PumpUntil([&] { return !sink.sink.disconnects.empty(); }));
  EXPECT_EQ(std::vector<int>{0}, sink.sink.disconnects);
}

}  // namespace
