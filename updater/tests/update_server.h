// The update server of the updater's tests: nginx over TLS on a free loopback port, with a
// throwaway CA that PELTRIX_EXTRA_CA_FILE names (set before the first HTTPS request of the
// process), an access log of "<uri> <Range> <status> <bytes>", and /norange/ where ranges are
// off (max_ranges 0). One per test program; files go under www().
#pragma once

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/loopback_peer.h"
#include "updater/install/tests/install_fixtures.h"

namespace updater_test {

class UpdateServer {
 public:
  static UpdateServer& shared() {
    static UpdateServer server;  // nginx stops and the folder goes at exit
    return server;
  }
  ~UpdateServer() {
    nginx_.Stop();
    if (!dir_.empty()) install_test::run("rm -rf '" + dir_ + "'");
  }

  bool ready() {
    if (!tried_) {
      tried_ = true;
      ok_ = start();
    }
    return ok_;
  }
  std::string www() const { return dir_ + "/www"; }
  uint16_t port() const { return port_; }
  std::string url(const std::string& path, uint16_t port = 0) const {
    return "https://127.0.0.1:" + std::to_string(port == 0 ? port_ : port) + "/" + path;
  }
  // The access log's lines for one path, in order.
  std::vector<std::string> requests(const std::string& path) const {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream log(install_test::readFile(dir_ + "/access.log"));
    while (std::getline(log, line)) {
      if (line.rfind("/" + path + " ", 0) == 0) lines.push_back(line.substr(path.size() + 2));
    }
    return lines;
  }

 private:
  UpdateServer() = default;
  bool start() {
    char name[] = "/tmp/peltrix-update-server-XXXXXX";
    if (mkdtemp(name) == nullptr) return false;
    dir_ = name;
    const std::string d = "cd '" + dir_ + "' && ";
    const char* key = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    if (!install_test::run(d + "openssl req -x509 " + key + " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Update CA'") ||
        !install_test::run(d + "openssl req " + key + " -keyout leaf.key -out leaf.csr -subj '/CN=127.0.0.1'") ||
        !install_test::run(d + "printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\\n' > ext.cnf && openssl x509 -req "
                           "-in leaf.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile ext.cnf -out leaf.pem") ||
        !install_test::run(d + "mkdir -p www/norange && chmod -R a+rX .")) {
      return false;
    }
    port_ = corvane_test::FreeLoopbackPort(SOCK_STREAM);
    const std::string conf =
        "worker_processes 1;\npid " + dir_ + "/nginx.pid;\nerror_log " + dir_ + "/error.log;\n" +
        "events { worker_connections 64; }\nhttp {\n  log_format ranges '$uri \"$http_range\" $status $body_bytes_sent';\n" +
        "  access_log " + dir_ + "/access.log ranges;\n  client_body_temp_path " + dir_ + "/body;\n  proxy_temp_path " +
        dir_ + "/proxy;\n  fastcgi_temp_path " + dir_ + "/fcgi;\n  uwsgi_temp_path " + dir_ + "/uwsgi;\n  scgi_temp_path " +
        dir_ + "/scgi;\n  server {\n    listen 127.0.0.1:" + std::to_string(port_) + " ssl;\n    ssl_certificate " + dir_ +
        "/leaf.pem;\n    ssl_certificate_key " + dir_ + "/leaf.key;\n    root " + dir_ +
        "/www;\n    location /norange/ { max_ranges 0; }\n  }\n}\n";
    install_test::writeFile(dir_ + "/nginx.conf", conf);
    if (!nginx_.StartProgram({"nginx", "-p", dir_, "-c", dir_ + "/nginx.conf", "-g", "daemon off;"}, port_)) return false;
    setenv("PELTRIX_EXTRA_CA_FILE", (dir_ + "/ca.pem").c_str(), 1);
    return accepts(port_);
  }

  // Waits up to 10 s for the port to take connections.
  static bool accepts(uint16_t port) {
    for (int i = 0; i < 500; ++i) {
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(port);
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
      close(fd);
      if (ok) return true;
      usleep(20000);
    }
    return false;
  }

  bool tried_ = false;
  bool ok_ = false;
  std::string dir_;
  uint16_t port_ = 0;
  corvane_test::LoopbackPeer nginx_;
};

}  // namespace updater_test
