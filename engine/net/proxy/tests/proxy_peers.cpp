#include "engine/net/proxy/tests/proxy_peers.h"

#include <signal.h>
#include <sys/socket.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/base/util_api.h"

namespace corvane_test {

const char* const kProxyUser = "tester";
const char* const kProxyPassword = "Pa55-w0rd_x9";

namespace {

std::string Hex(const unsigned char* digest, size_t length) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    out.push_back(digits[digest[i] >> 4]);
    out.push_back(digits[digest[i] & 15]);
  }
  return out;
}

}  // namespace

bool ProxyPeer::Run(const std::vector<std::string>& argv, int timeoutMs) {
  if (!m_process.StartProgram(argv, m_port)) return false;
  return WaitForPort(m_port, timeoutMs);
}

void ProxyPeer::Stop() {
  if (!m_pidFile.empty()) {
    // The pid the peer wrote itself, when it is not the process started here.
    std::ifstream in(m_pidFile);
    long pid = 0;
    if (in >> pid && pid > 1) kill(static_cast<pid_t>(pid), SIGTERM);
    m_pidFile.clear();
  }
  m_process.Stop();
}

bool ProxyPeer::StartTinyproxy(Auth auth, uint16_t connectPort) {
  if (Dir().empty() || !LoopbackPeer::Available("tinyproxy")) return false;
  m_port = FreeLoopbackPort(SOCK_STREAM);
  std::ostringstream conf;
  // No ConnectPort line lets CONNECT reach every port; one line limits it to that port.
  // Its log goes to a file: a pipe nobody reads would fill and stop it.
  conf << "Port " << m_port << "\nListen 127.0.0.1\nTimeout 60\nAllow 127.0.0.1\nLogLevel Info\n"
       << "LogFile \"" << Dir() << "/tinyproxy.log\"\nPidFile \"" << Dir() << "/tinyproxy.pid\"\n";
  if (auth == AUTH_BASIC) conf << "BasicAuth " << kProxyUser << " " << kProxyPassword << "\n";
  if (connectPort) conf << "ConnectPort " << connectPort << "\n";
  if (!m_dir.Write("tinyproxy.conf", conf.str())) return false;
  return Run({"tinyproxy", "-d", "-c", Dir() + "/tinyproxy.conf"});
}

bool ProxyPeer::StartSquid(Auth auth) {
  if (Dir().empty() || !LoopbackPeer::Available("squid")) return false;
  // squid drops to its own user: the folder and its files must be open to it.
  if (!RunQuiet("chmod 777 '" + Dir() + "'")) return false;
  m_port = FreeLoopbackPort(SOCK_STREAM);
  std::ostringstream conf;
  conf << "http_port 127.0.0.1:" << m_port << "\n";
  if (auth == AUTH_BASIC) {
    if (!RunQuiet("cd '" + Dir() + "' && printf '%s:%s\\n' " + kProxyUser + " \"$(openssl passwd -1 '" +
                  kProxyPassword + "')\" > passwd && chmod 644 passwd"))
      return false;
    conf << "auth_param basic program /usr/lib/squid/basic_ncsa_auth " << Dir() << "/passwd\n"
         << "auth_param basic realm corp\n";
  } else if (auth == AUTH_DIGEST) {
    // The file holds the digest HA1 = MD5(user:realm:password), read with -c.
    std::string secret = std::string(kProxyUser) + ":corp:" + kProxyPassword;
    unsigned char digest[16];
    CUtilAPI::MD5(reinterpret_cast<const unsigned char*>(secret.data()), static_cast<unsigned>(secret.size()),
                  digest);
    if (!m_dir.Write("digest", std::string(kProxyUser) + ":corp:" + Hex(digest, 16) + "\n")) return false;
    if (!RunQuiet("chmod 644 '" + Dir() + "/digest'")) return false;
    conf << "auth_param digest program /usr/lib/squid/digest_file_auth -c " << Dir() << "/digest\n"
         << "auth_param digest realm corp\n";
  }
  if (auth != AUTH_NONE) {
    conf << "acl auth proxy_auth REQUIRED\nhttp_access allow auth\n";
  } else {
    conf << "http_access allow localhost\n";
  }
  conf << "http_access deny all\ncache deny all\nshutdown_lifetime 0 seconds\n"
       << "pid_filename " << Dir() << "/squid.pid\ncache_log " << Dir() << "/squid-cache.log\n"
       << "access_log none\ncoredump_dir " << Dir() << "\n";
  if (!m_dir.Write("squid.conf", conf.str())) return false;
  m_pidFile = Dir() + "/squid.pid";
  return Run({"squid", "-N", "-f", Dir() + "/squid.conf"}, 30000);
}

bool ProxyPeer::StartDante(uint16_t blockedPort) {
  if (Dir().empty() || !LoopbackPeer::Available("danted")) return false;
  m_port = FreeLoopbackPort(SOCK_STREAM);
  std::ostringstream conf;
  conf << "logoutput: " << Dir() << "/danted.log\ninternal: 127.0.0.1 port = " << m_port
       << "\nexternal: 127.0.0.1\nsocksmethod: none\nclientmethod: none\n"
       << "user.privileged: root\nuser.unprivileged: nobody\n"
       << "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n";
  if (blockedPort) conf << "socks block { from: 0.0.0.0/0 to: 127.0.0.1/32 port = " << blockedPort << " }\n";
  conf << "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n";
  if (!m_dir.Write("danted.conf", conf.str())) return false;
  m_pidFile = Dir() + "/danted.pid";
  return Run({"danted", "-f", Dir() + "/danted.conf", "-p", m_pidFile});
}

bool ProxyPeer::StartMicrosocks() {
  if (!LoopbackPeer::Available("microsocks")) return false;
  m_port = FreeLoopbackPort(SOCK_STREAM);
  return Run({"microsocks", "-i", "127.0.0.1", "-p", std::to_string(m_port), "-u", kProxyUser, "-P",
              kProxyPassword});
}

const char* const kPiecewiseProxyScript = R"(
import socket, threading, time
MODE = sys.argv[1]
srv = socket.socket(); srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(('127.0.0.1', 0)); srv.listen(8)
print(srv.getsockname()[1], flush=True)

def pieces(c, parts):
    for p in parts[:-1]:
        c.sendall(p); time.sleep(0.05)
    c.sendall(parts[-1] + b'early:')

def echo(c):
    while True:
        d = c.recv(65536)
        if not d: break
        c.sendall(d)

def head(c):
    data = b''
    while b'\r\n\r\n' not in data:
        d = c.recv(4096)
        if not d: return None
        data += d
    return data

def serve(c):
    try:
        if MODE == 'refuse':
            c.close(); return
        if MODE == 'http-close':
            head(c)
            # Corked, the answer and the close leave in one segment: both are there at once.
            c.setsockopt(socket.IPPROTO_TCP, socket.TCP_CORK, 1)
            c.sendall(b'HTTP/1.1 200 Connection established\r\n\r\n'); c.close(); return
        if MODE == 'get':
            while True:
                h = head(c)
                if h is None: return
                lines = h.split(b'\r\n')
                auth = any(l.lower().startswith(b'proxy-authorization:') for l in lines)
                print('request ' + lines[0].decode() + (' auth' if auth else ''), flush=True)
                c.sendall(b'HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nvia proxy')
        if MODE == 'http':
            h = head(c)
            if h is None: return
            print('head ' + h.split(b'\r\n')[0].decode(), flush=True)
            pieces(c, [b'HTTP/1.1 2', b'00 Connection established\r\n', b'\r\n'])
        else:
            c.recv(3)
            c.sendall(b'\x05'); time.sleep(0.05); c.sendall(b'\x00')
            req = c.recv(262)
            print('request %d' % req[3], flush=True)
            pieces(c, [b'\x05\x00', b'\x00\x01\x7f\x00', b'\x00\x01\x04\x00'])
        echo(c)
    finally:
        c.close()

while True:
    c, _ = srv.accept()
    threading.Thread(target=serve, args=(c,), daemon=True).start()
)";

}  // namespace corvane_test
