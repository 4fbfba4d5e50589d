/*
 * Provides the servers that the HTTP tests talk to, all of them on 127.0.0.1. NginxPeer fills a
 * temporary folder with certificates, pages and a configuration and runs nginx on it. The two
 * Python peers run scripts that print the port they got: one sends hand-written responses that
 * nginx would not produce, the other records the requests it receives. The Start methods return
 * false when a tool is missing or a step fails, and the URLs and requests are of use only after a
 * Start that returned true.
 */
#include "engine/http/tests/http_peers.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/base/util_api.h"
#include "tests/support/spin_until.h"

namespace corvane_test {

// mkdtemp writes the final name over the X characters, so it needs a writable array and not a
// pointer to a literal. If it fails, m_path stays empty, which NginxPeer::Start checks for.
TempDir::TempDir() {
  char name[] = "/tmp/corvane-http-XXXXXX";
  if (mkdtemp(name)) m_path = name;
}

TempDir::~TempDir() {
  // CORVANE_KEEP_PEER_DIRS keeps the folders (configurations, logs) for a look after a failure.
  if (!m_path.empty() && !std::getenv("CORVANE_KEEP_PEER_DIRS")) RunQuiet("rm -rf '" + m_path + "'");
}

// The name is relative to the folder and may contain subfolders, but these must exist already,
// since ofstream does not create them.
bool TempDir::Write(const std::string& name, const std::string& content) const {
  std::ofstream out(m_path + "/" + name, std::ios::binary);
  out << content;
  return static_cast<bool>(out);
}

// The parentheses run the command in a subshell, so the redirection covers a whole chain such as
// "cd x && openssl ..." and not just its last part. The result is true only for exit status 0.
bool RunQuiet(const std::string& command) {
  return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

// Tries a real connection every 20 ms until one succeeds or the time is up. This proves that
// somebody listens on the port, not who it is.
bool WaitForPort(uint16_t port, int timeoutMs) {
  auto accepts = [port] {
    // Each try uses a new socket, because the state of a socket after a failed connect is
    // unspecified.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return ok;
  };
  return spinUntil(std::chrono::milliseconds(timeoutMs), accepts,
                   [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
}

// Creates a test CA, three certificates signed by it and one signed by itself. The commands run
// inside the folder, so the relative names in ca.cnf resolve there. It stops at the first command
// that fails.
bool TestCertificates::Make(const std::string& dir) {
  const std::string d = "cd '" + dir + "' && ";
  const char* key = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  // The settings carry weight: copy_extensions takes the subjectAltName from the request into the
  // certificate, which would lack it otherwise, and unique_subject = no lets "good" and "expired"
  // both be issued for localhost.
  std::ofstream(dir + "/ca.cnf")
      << "[ ca ]\ndefault_ca = test_ca\n[ test_ca ]\ndatabase = index.txt\n"
         "new_certs_dir = .\nserial = serial\ndefault_md = sha256\npolicy = any\n"
         "copy_extensions = copy\nunique_subject = no\n[ any ]\ncommonName = supplied\n";
  // "openssl ca" expects its database and serial files to exist, so an empty index and a first
  // serial number are laid down beforehand. The unnamed streams close at the end of their
  // statements, so the files are complete when openssl reads them.
  std::ofstream(dir + "/index.txt");
  std::ofstream(dir + "/serial") << "01\n";
  if (!RunQuiet(d + "openssl req -x509 " + key +
                " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Corvane Test CA'"))
    return false;
  // Each leaf that should fail does so for one reason. "wrong" is in date and signed by the CA but
  // names another host; "expired" has the right names and issuer, but its validity covers a single
  // day in January 2020.
  struct Leaf {
    const char* name;
    const char* cn;
    const char* san;
    const char* dates;
  } leaves[] = {
      {"good", "localhost", "DNS:localhost,IP:127.0.0.1", "-days 2"},
      {"wrong", "wrong.example", "DNS:wrong.example", "-days 2"},
      {"expired", "localhost", "DNS:localhost,IP:127.0.0.1",
       "-startdate 20200101000000Z -enddate 20200102000000Z"},
  };
  for (const Leaf& leaf : leaves) {
    std::string n = leaf.name;
    if (!RunQuiet(d + "openssl req " + key + " -keyout " + n + ".key -out " + n +
                  ".csr -subj '/CN=" + leaf.cn + "' -addext 'subjectAltName=" + leaf.san + "'"))
      return false;
    if (!RunQuiet(d + "openssl ca -batch -config ca.cnf -cert ca.pem -keyfile ca.key -in " + n +
                  ".csr -out " + n + ".pem " + leaf.dates))
      return false;
  }
  // This one has the right names and dates but no link to ca.pem, so a client that trusts only the
  // test CA has no chain for it.
  if (!RunQuiet(d + "openssl req -x509 " + key +
                " -keyout self.key -out self.pem -days 2 -subj '/CN=localhost' "
                "-addext 'subjectAltName=DNS:localhost,IP:127.0.0.1'"))
    return false;
  // Set last, so caFile is not filled in by a run that failed halfway.
  caFile = dir + "/ca.pem";
  return true;
}

// Stopping here ends nginx before the members are destroyed, and so while the temporary folder it
// works in still exists.
NginxPeer::~NginxPeer() {
  Stop();
}

void NginxPeer::Stop() {
  m_process.Stop();
}

// Puts a file of random bytes under www, the root of the plain and TLS servers, so that /name
// fetches it. The www folder must exist, which Start sees to. The name is placed between single
// quotes in a shell command and must not contain one.
bool NginxPeer::MakeFile(const std::string& name, size_t size) const {
  return RunQuiet("head -c " + std::to_string(size) + " /dev/urandom > '" + Dir() + "/www/" + name + "'");
}

// Prepares everything that does not depend on a port once: folders, certificates, pages and the
// password file. The configuration contains the ports, so StartOnNewPorts writes it anew for each
// attempt.
bool NginxPeer::Start() {
  if (Dir().empty() || !LoopbackPeer::Available("nginx") || !LoopbackPeer::Available("openssl")) return false;
  const std::string& d = Dir();
  // Workers may run as another user: the folder must be readable to them.
  if (!RunQuiet("mkdir -p '" + d + "/www/private' '" + d + "/www/dir' && chmod 755 '" + d + "'"))
    return false;
  if (!m_certs.Make(d)) return false;
  // These writes rely on the folders made by the mkdir above.
  m_dir.Write("www/index.html", "<html>index</html>\n");
  m_dir.Write("www/private/secret.txt", "the secret page\n");
  m_dir.Write("www/dir/index.html", "dir index\n");
  // An apr1 (MD5) password file as nginx's auth_basic reads it.
  if (!RunQuiet("cd '" + d + "' && printf '%s:%s\\n' " + kUser + " \"$(openssl passwd -apr1 '" + kPassword +
                "')\" > htpasswd"))
    return false;

  // The ports were free when picked, but another process may bind one before nginx does; nginx
  // then gives up, and a port check alone could pass against that other process. So nginx counts
  // as started once it has written its pid file (after binding them all), and a failed start
  // is tried again on new ports.
  for (int attempt = 0; attempt < 4; ++attempt)
    if (StartOnNewPorts()) return true;
  return false;
}

// Makes one attempt: picks six ports, writes the configuration, starts nginx and waits until it
// serves them all. A false result leaves the members set to ports that are not in use by this
// peer, and the next attempt replaces them.
bool NginxPeer::StartOnNewPorts() {
  const std::string& d = Dir();
  m_process.Stop();
  // A pid file left by an earlier attempt would make the wait below succeed at once, before the
  // new nginx has bound its ports.
  std::remove((d + "/nginx.pid").c_str());
  m_port = FreeLoopbackPort(SOCK_STREAM);
  m_otherPort = FreeLoopbackPort(SOCK_STREAM);
  m_goodPort = FreeLoopbackPort(SOCK_STREAM);
  m_wrongPort = FreeLoopbackPort(SOCK_STREAM);
  m_expiredPort = FreeLoopbackPort(SOCK_STREAM);
  m_selfPort = FreeLoopbackPort(SOCK_STREAM);
  std::string p = std::to_string(m_port);
  // A different port makes a different origin, so /tosame and /toother lead to the same echo page,
  // once within the plain origin and once outside it.
  std::string origin = "http://127.0.0.1:" + p;
  std::string other = "http://127.0.0.1:" + std::to_string(m_otherPort);
  // What reached the second origin, so a test can see which headers went there.
  std::string echo =
      "location /echo { default_type text/plain; return 200 \"auth=[$http_authorization] "
      "cookie=[$http_cookie] proxy=[$http_proxy_authorization]\"; }\n";
  // The plain server and the four TLS servers share these locations. As origin is an http URL,
  // /r302 and /tosame lead from https to http when they are requested over TLS. /chain takes two
  // hops, by way of /r301 to /index.html, and /loop never arrives. /relative sends a Location
  // without a leading slash, which resolves to /dir/index.html.
  std::string site = "    root " + d +
                     "/www;\n"
                     "    location = /r301 { return 301 /index.html; }\n"
                     "    location = /r302 { return 302 " +
                     origin +
                     "/index.html; }\n"
                     "    location = /r307 { return 307 /dir/index.html; }\n"
                     "    location = /relative { return 302 dir/index.html; }\n"
                     "    location = /loop { return 302 /loop; }\n"
                     "    location = /chain { return 302 /r301; }\n"
                     "    location = /toother { return 302 " +
                     other +
                     "/echo; }\n"
                     "    location = /tofile { return 302 file:///etc/passwd; }\n"
                     "    location /private/ { auth_basic \"Corvane Private\"; auth_basic_user_file " +
                     d +
                     "/htpasswd; }\n"
                     "    location = /tosame { return 302 " +
                     origin +
                     "/echo; }\n"
                     "    " +
                     echo;
  // Builds one TLS server around the shared locations. The cert argument is the base name of the
  // .pem and .key files that TestCertificates::Make wrote.
  auto tls = [&](uint16_t port, const char* cert) {
    return "  server { listen 127.0.0.1:" + std::to_string(port) + " ssl; ssl_certificate " + d + "/" + cert +
           ".pem; ssl_certificate_key " + d + "/" + cert + ".key;\n" + site + "  }\n";
  };
  // The temp paths point into the folder because nginx would otherwise use its built-in
  // directories, which an ordinary user often cannot write. The high keepalive_requests keeps
  // nginx from closing a connection that a test uses for very many requests.
  std::string conf =
      "worker_processes 1;\n"
      "pid " +
      d +
      "/nginx.pid;\n"
      "error_log " +
      d +
      "/error.log;\n"
      "events { worker_connections 256; }\n"
      "http {\n"
      "  access_log off;\n"
      "  client_body_temp_path " +
      d +
      "/body;\n"
      "  proxy_temp_path " +
      d +
      "/proxy;\n"
      "  fastcgi_temp_path " +
      d +
      "/fcgi;\n"
      "  uwsgi_temp_path " +
      d +
      "/uwsgi;\n"
      "  scgi_temp_path " +
      d +
      "/scgi;\n"
      "  keepalive_requests 100000;\n"
      "  server { listen 127.0.0.1:" +
      p + ";\n" + site +
      "  }\n"
      "  server { listen 127.0.0.1:" +
      std::to_string(m_otherPort) + ";\n    " + echo + "  }\n" + tls(m_goodPort, "good") +
      tls(m_wrongPort, "wrong") + tls(m_expiredPort, "expired") + tls(m_selfPort, "self") + "}\n";
  // The chmod comes after the last file is written so that it covers them all; the capital X adds
  // the execute bit to folders without making the plain files executable.
  if (!m_dir.Write("nginx.conf", conf) || !RunQuiet("chmod -R a+rX '" + d + "'")) return false;
  // With "daemon off;" nginx stays in the foreground, so m_process keeps hold of the real server
  // and Running() tells whether it has given up.
  if (!m_process.StartProgram({"nginx", "-p", d, "-c", d + "/nginx.conf", "-g", "daemon off;"}, m_port))
    return false;
  const std::string pidFile = d + "/nginx.pid";
  bool written = false;
  spinUntil(
      kSpinDeadline,
      [&] {
        written = access(pidFile.c_str(), R_OK) == 0;
        // The wait also ends when nginx exits, so a port clash leads to the next attempt without
        // using up the whole deadline.
        return written || !m_process.Running();
      },
      [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
  // Both are checked again, since the loop may have ended by timeout, by an exit, or with a pid
  // file from a process that has stopped since.
  if (!written || !m_process.Running()) return false;
  for (uint16_t port : {m_port, m_otherPort, m_goodPort, m_wrongPort, m_expiredPort, m_selfPort})
    if (!WaitForPort(port)) return false;
  return true;
}

std::string NginxPeer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::string NginxPeer::OtherUrl(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_otherPort) + path;
}

std::string NginxPeer::TlsUrl(const char* cert, const std::string& host, const std::string& path) const {
  uint16_t port = std::strcmp(cert, "good") == 0      ? m_goodPort
                  : std::strcmp(cert, "wrong") == 0   ? m_wrongPort
                  : std::strcmp(cert, "expired") == 0 ? m_expiredPort
                                                      : m_selfPort;
  return "https://" + host + ":" + std::to_string(port) + path;
}

namespace {

// Paths: /chunked (chunks with an extension, a trailer, written in odd pieces), /close (no
// length, ends with the connection), /nocontent (204 with a Content-Length), /trickle (20 bytes,
// one every 20 ms), /closecase ("Connection: Close"), /http10 (an HTTP/1.0 answer), /interim
// (100 Continue first), /leftover (bytes behind the body), /hugehead (a 70 KB head),
// /dir/index.html (RFC 2617's Digest example: 401, then 200 for the right answer).
const char* const kPythonHttpScript = R"(
import http.server, socketserver, time

def pieces(w, *parts):
    for p in parts:
        w.write(p); w.flush(); time.sleep(0.01)

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def log_message(self, *a): pass
    def do_GET(self):
        p = self.path
        if p == '/chunked':
            pieces(self.wfile, b'HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTrailer: X-Trailer\r\n\r\n5;ext=1\r',
                   b'\nhel', b'lo\r', b'\n1', b'A\r\nabcdefghijklm', b'nopqrstuvwxyz\r\n0\r\nX-Trailer: yes\r\n',
                   b'\r\n')
        elif p == '/close':
            self.close_connection = True
            pieces(self.wfile, b'HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nfirst ', b'second ', b'third')
        elif p == '/nocontent':
            self.wfile.write(b'HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n')
        elif p == '/trickle':
            self.wfile.write(b'HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n'); self.wfile.flush()
            for i in range(20):
                self.wfile.write(b'abcdefghijklmnopqrst'[i:i+1]); self.wfile.flush(); time.sleep(0.02)
        elif p == '/closecase':
            self.close_connection = True
            self.wfile.write(b'HTTP/1.1 200 OK\r\nConnection: Close\r\nContent-Length: 2\r\n\r\nok')
        elif p == '/http10':
            self.close_connection = True
            self.wfile.write(b'HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok')
        elif p == '/interim':
            pieces(self.wfile, b'HTTP/1.1 100 Continue\r\n\r\n', b'HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfinal')
        elif p == '/leftover':
            self.close_connection = True
            self.wfile.write(b'HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokGARBAGE')
        elif p == '/hugehead':
            self.close_connection = True
            self.wfile.write(b'HTTP/1.1 200 OK\r\n' + b'X-Filler: ' + b'f' * 70000 + b'\r\n\r\n')
        elif p == '/dir/index.html':
            auth = self.headers.get('Authorization', '')
            if not auth:
                self.send_response(401)
                self.send_header('WWW-Authenticate', 'Digest realm="testrealm@host.com", qop="auth,auth-int", '
                                 'nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", opaque="5ccc069c403ebaf9f0171e9517f40e41"')
                self.send_header('Content-Length', '0')
                self.end_headers()
            elif ('response="6629fae49393a05397450978507c4ef1"' in auth and 'uri="/dir/index.html"' in auth
                  and 'nc=00000001' in auth and 'cnonce="0a4f113b"' in auth):
                self.send_response(200); self.send_header('Content-Length', '9'); self.end_headers()
                self.wfile.write(b'digest ok')
            else:
                self.send_response(403); self.send_header('Content-Length', '0'); self.end_headers()
        else:
            self.send_response(404); self.send_header('Content-Length', '0'); self.end_headers()

class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

s = Server(('127.0.0.1', 0), Handler)
print(s.server_address[1], flush=True)
s.serve_forever()
)";

// Prints its port, then each request as one base64 line, so that line breaks and binary bodies
// survive a pipe read by lines; the lock keeps the lines of parallel connections apart. In mode
// wwwauth a request gets 401 if it lacks Authorization or is an odd one on its connection: the
// first is refused, the second passes with credentials, the third is refused again. The proxy
// modes answer 407 until Proxy-Authorization appears. CONNECT gets "TUNNEL" directly behind the
// head, to test that these bytes are not taken for a body.
const char* const kCaptureScript = R"(
import base64, socket, threading
mode = sys.argv[1]
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(16)
print(s.getsockname()[1], flush=True)
lock = threading.Lock()
def serve(c):
    n = 0
    data = b''
    while True:
        while b'\r\n\r\n' not in data:
            d = c.recv(65536)
            if not d:
                c.close(); return
            data += d
        head, data = data.split(b'\r\n\r\n', 1)
        length = 0
        for line in head.split(b'\r\n')[1:]:
            k, _, v = line.partition(b':')
            if k.strip().lower() == b'content-length': length = int(v)
        while len(data) < length:
            data += c.recv(65536)
        body, data = data[:length], data[length:]
        with lock:
            print(base64.b64encode(head + b'\r\n\r\n' + body).decode(), flush=True)
        authorized = b'\r\nproxy-authorization:' in head.lower()
        n += 1
        if mode == 'wwwauth' and (b'\r\nauthorization:' not in head.lower() or n % 2 == 1):
            c.sendall(b'HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm="corvane"\r\n'
                      b'Content-Length: 0\r\n\r\n')
        elif mode in ('proxy', 'digestproxy') and not authorized:
            challenge = b'Basic realm="corvane proxy"' if mode == 'proxy' else (
                b'Digest realm="corvane proxy", nonce="abc123", qop="auth"')
            c.sendall(b'HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: ' + challenge +
                      b'\r\nContent-Length: 6\r\n\r\ndenied')
        elif head.startswith(b'CONNECT '):
            c.sendall(b'HTTP/1.1 200 Connection established\r\n\r\nTUNNEL')
            return
        else:
            c.sendall(b'HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok')
while True:
    c, _ = s.accept()
    threading.Thread(target=serve, args=(c,), daemon=True).start()
)";

}  // namespace

// Returns the port the script printed as its first line, or 0 if python3 is missing or no number
// came. With an empty line atoi gives 0, so a timeout needs no case of its own.
uint16_t StartPythonPeer(LoopbackPeer& process, const std::string& script,
                         const std::vector<std::string>& args) {
  if (!LoopbackPeer::Available("python3")) return 0;
  if (process.StartPython(script, args)) return process.Port();
  // A busy machine may need more than the first wait for the interpreter to come up.
  return static_cast<uint16_t>(std::atoi(process.ReadLine(30000).c_str()));
}

// The mode reaches the script as its first argument and decides how it answers; a mode it does not
// compare against gets plain 200 answers, apart from CONNECT.
bool CapturePeer::Start(const std::string& mode) {
  m_port = StartPythonPeer(m_process, kCaptureScript, {mode});
  return m_port != 0;
}

// Each call uses up one recorded line, so requests come back in the order the script printed them.
// The port line is already gone, as Start has read it. If no line comes, the result is an empty
// string.
std::string CapturePeer::NextRequest(int timeoutMs) {
  std::string line = m_process.ReadLine(timeoutMs);
  std::string request;
  if (!line.empty()) CUtilAPI::Base64Decoder(line.c_str(), request);
  return request;
}

// The script binds port 0 and lets the system choose, so unlike nginx it cannot lose a port
// between picking and binding it. It serves each connection in its own thread, so a slow answer
// such as /trickle does not hold up the others.
bool PythonHttpPeer::Start() {
  m_port = StartPythonPeer(m_process, kPythonHttpScript);
  return m_port != 0;
}

std::string PythonHttpPeer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

}  // namespace corvane_test
