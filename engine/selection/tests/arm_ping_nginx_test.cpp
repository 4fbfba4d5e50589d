// An https load balancer on nginx with certificates of a test authority made at test time: the
// ping goes over TLS with the certificate checked, a server the authority does not vouch for
// never gets the request, and a redirect to plain http is not followed.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <fstream>

#include "engine/http/tests/http_peers.h"
#include "engine/http/tls_context.h"
#include "engine/selection/arm_ping.h"
#include "engine/selection/tests/selection_test_support.h"
#include "tests/support/spin_until.h"

using namespace corvane_test;

namespace {

const char* const kAnswer =
    "<PingResult result=\\\"succeeded\\\" connectsvr=\\\"10.0.0.9:443\\\" topsvr=\\\"t\\\" idcid=\\\"bj\\\" "
    "hostid=\\\"h\\\"/>";

class Sink : public IArmPingSink {
 public:
  void OnPingResult(int result, const std::string& connectSvr, const std::string&, IPOwner, const std::string&,
                    const std::string&, const std::string&) override {
    results.push_back({result, connectSvr});
  }
  void OnPingInfo(std::list<CIDCPingInfo>&) override { results.push_back({-1, "info"}); }
  std::vector<std::pair<int, std::string>> results;
};

class ArmPingNginxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PEER("nginx");
    REQUIRE_PEER("openssl");
    CThreadManager::Instance();
    const std::string& d = dir.Path();
    ASSERT_TRUE(RunQuiet("chmod 755 '" + d + "'"));
    ASSERT_TRUE(certs.Make(d));
    good = FreeLoopbackPort(SOCK_STREAM);
    self = FreeLoopbackPort(SOCK_STREAM);
    redirect = FreeLoopbackPort(SOCK_STREAM);
    plain = FreeLoopbackPort(SOCK_STREAM);
    const std::string lb = "    location /albcmd/ { default_type text/xml; return 200 \"" + std::string(kAnswer) + "\"; }\n";
    auto tls = [&](uint16_t port, const char* cert, const std::string& body) {
      return "  server { listen 127.0.0.1:" + std::to_string(port) + " ssl; ssl_certificate " + d + "/" + cert +
             ".pem; ssl_certificate_key " + d + "/" + cert + ".key;\n" + body + "  }\n";
    };
    const std::string conf =
        "worker_processes 1;\npid " + d + "/nginx.pid;\nerror_log " + d + "/error.log;\n"
        "events { worker_connections 64; }\nhttp {\n"
        "  log_format lb '$server_port $request_uri';\n  access_log " + d + "/access.log lb;\n"
        "  client_body_temp_path " + d + "/body;\n  proxy_temp_path " + d + "/proxy;\n"
        "  fastcgi_temp_path " + d + "/fcgi;\n  uwsgi_temp_path " + d + "/uwsgi;\n  scgi_temp_path " + d + "/scgi;\n" +
        tls(good, "good", lb) + tls(self, "self", lb) +
        tls(redirect, "good", "    location / { return 302 http://127.0.0.1:" + std::to_string(plain) + "$request_uri; }\n") +
        "  server { listen 127.0.0.1:" + std::to_string(plain) + ";\n" + lb + "  }\n}\n";
    ASSERT_TRUE(dir.Write("nginx.conf", conf));
    ASSERT_TRUE(nginx.StartProgram({"nginx", "-p", d, "-c", d + "/nginx.conf", "-g", "daemon off;"}, good));
    for (uint16_t port : {good, self, redirect, plain}) ASSERT_TRUE(WaitForPort(port));
    CTlsContext::SetCaFile(certs.caFile);
  }
  void TearDown() override {
    ping = nullptr;
    nginx.Stop();
    CTlsContext::SetCaFile("");
    for (int i = 0; i < 3; ++i) {
      clock.AdvanceMs(1);
      DrainEngine();
    }
  }
  void StartPing(uint16_t port) {
    ping = new CArmPing("https://127.0.0.1:" + std::to_string(port) + "/lb", "", &sink);
    std::string idc;
    ASSERT_EQ(0, ping->Ping(42, "a b&c", "", "", "", static_cast<ServiceType>(3), 7, idc, static_cast<IPOwner>(0),
                            0, 0, 0, 0, 1, static_cast<UserRole>(8)));
  }
  bool Pump(const std::function<bool()>& pred, int ms = static_cast<int>(kSpinDeadline.count())) {
    return PumpMainUntil(pred, std::chrono::milliseconds(ms));
  }
  // Lines "port uri" of what nginx answered.
  std::vector<std::string> Log() const { return SplitLinesOf(dir.Path() + "/access.log"); }
  static std::vector<std::string> SplitLinesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Lets the ping try a few times: each failed connection is tried again a second later.
  void LetItRetry() {
    for (int i = 0; i < 3; ++i) {
      Pump([] { return false; }, 300);
      clock.AdvanceMs(1000);
    }
    Pump([] { return false; }, 300);
  }

  FakeClock clock;
  TempDir dir;
  TestCertificates certs;
  LoopbackPeer nginx;
  uint16_t good = 0, self = 0, redirect = 0, plain = 0;
  Sink sink;
  CSmartPointer<CArmPing> ping;
};

TEST_F(ArmPingNginxTest, AnHttpsLoadBalancerAnswersOverVerifiedTls) {
  StartPing(good);
  ASSERT_TRUE(Pump([&] { return !sink.results.empty(); }));
  EXPECT_EQ((std::pair<int, std::string>{0, "10.0.0.9:443"}), sink.results[0]);
  ASSERT_TRUE(Pump([&] { return !Log().empty(); }));
  EXPECT_EQ(std::to_string(good) +
                " /albcmd/createping?siteid=42&userid=7&confid=a+b%26c&servicetype=3&ishost=true&ver=1&port=true"
                "&public=false&getconfig=true",
            Log()[0]);
}

TEST_F(ArmPingNginxTest, AnUnverifiedServerAndARedirectToHttpGetNothing) {
  for (uint16_t port : {self, redirect}) {
    SCOPED_TRACE(port);
    StartPing(port);
    LetItRetry();
    EXPECT_TRUE(sink.results.empty());
    ping->Stop(1);
  }
  // nginx saw the redirecting server's requests only: none reached the plain port, and the
  // server with the unknown certificate never got as far as a request.
  const std::vector<std::string> log = Log();
  EXPECT_FALSE(log.empty());
  for (const std::string& line : log) EXPECT_EQ(0u, line.find(std::to_string(redirect) + " ")) << line;
}

}  // namespace
