#include "tests/support/loopback_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace corvane_test {

namespace {

// Every script ends when its standard input closes, so no peer outlives its test.
const char* const kWatchStdin = R"(
import os, sys, threading
def _watch():
    for line in sys.stdin:
        COMMANDS.append(line.strip())
        EVENT.set()
    os._exit(0)
COMMANDS = []
EVENT = threading.Event()
threading.Thread(target=_watch, daemon=True).start()
)";

}  // namespace

const char* const kTcpEchoScript = R"(
import socket, threading
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(64)
print(s.getsockname()[1], flush=True)
greeting = sys.argv[1].encode() if len(sys.argv) > 1 else b''
def serve(c):
    c.sendall(greeting)
    while True:
        d = c.recv(65536)
        if not d: break
        c.sendall(d)
    c.close()
while True:
    c, _ = s.accept()
    threading.Thread(target=serve, args=(c,), daemon=True).start()
)";

const char* const kTcpHoldScript = R"(
import socket
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1)
print(s.getsockname()[1], flush=True)
c, _ = s.accept()
print('accepted', flush=True)
while 'read' not in COMMANDS: EVENT.wait(); EVENT.clear()
total = 0
limit = int(sys.argv[1])
while total < limit:
    d = c.recv(65536)
    if not d: break
    total += len(d)
print(total, flush=True)
c.close()
while True: EVENT.wait(); EVENT.clear()
)";

const char* const kTcpBacklogScript = R"(
import socket
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(0)
print(s.getsockname()[1], flush=True)
while True: EVENT.wait(); EVENT.clear()
)";

const char* const kTcpClientScript = R"(
import socket
c = socket.create_connection(('127.0.0.1', int(sys.argv[1])))
print(0, flush=True)
c.sendall(sys.argv[2].encode())
got = b''
while True:
    # Closing with our bytes still unread makes the kernel reset rather than end the stream.
    try: d = c.recv(65536)
    except ConnectionResetError: break
    if not d: break
    got += d
print(got.decode() or '-', flush=True)
while True: EVENT.wait(); EVENT.clear()
)";

const char* const kUdpEchoScript = R"(
import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(('127.0.0.1', 0))
print(s.getsockname()[1], flush=True)
while True:
    d, a = s.recvfrom(65536)
    s.sendto(d, a)
)";

LoopbackPeer::~LoopbackPeer() {
  Stop();
}

bool LoopbackPeer::Available(const std::string& program) {
  const char* path = getenv("PATH");
  if (!path) return false;
  std::string paths = path;
  size_t start = 0;
  while (start <= paths.size()) {
    size_t end = paths.find(':', start);
    if (end == std::string::npos) end = paths.size();
    std::string candidate = paths.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

bool LoopbackPeer::Spawn(const std::vector<std::string>& argv) {
  // Under ./test.sh only the peer pass may start peers: there a test that a loaded machine timed
  // out gets its second run, and nowhere else, so its suite must be listed.
  if (getenv("CORVANE_REQUIRE_PEERS") && !getenv("CORVANE_PEER_TEST")) {
    fprintf(stderr, "this test starts a peer process: list its suite in tests/peer_suites.txt\n");
    return false;
  }
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) return false;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return false;
  }
  // posix_spawn rather than fork: copying a sanitized test process is slow.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rv = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  if (rv != 0) {
    close(in[1]);
    close(out[0]);
    return false;
  }
  m_pid = pid;
  m_in = in[1];
  m_out = out[0];
  return true;
}

bool LoopbackPeer::StartPython(const std::string& script, const std::vector<std::string>& args) {
  // The system's interpreter (the Debian package) when there is one: wrappers start slowly.
  const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  std::vector<std::string> argv = {python, "-u", "-c", std::string("import sys\n") + kWatchStdin + script};
  argv.insert(argv.end(), args.begin(), args.end());
  if (!Spawn(argv)) return false;
  std::string line = ReadLine(10000);
  m_port = static_cast<uint16_t>(atoi(line.c_str()));
  return !line.empty();
}

bool LoopbackPeer::StartProgram(const std::vector<std::string>& argv, uint16_t port) {
  m_port = port;
  return Spawn(argv);
}

bool LoopbackPeer::Running() {
  if (m_pid <= 0) return false;
  int status = 0;
  if (waitpid(m_pid, &status, WNOHANG) == 0) return true;
  m_pid = -1;
  return false;
}

bool LoopbackPeer::WriteLine(const std::string& line) {
  std::string text = line + "\n";
  return m_in >= 0 && write(m_in, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

std::string LoopbackPeer::ReadLine(int timeoutMs) {
  for (int waited = 0; waited <= timeoutMs && m_out >= 0;) {
    size_t end = m_buffered.find('\n');
    if (end != std::string::npos) {
      std::string line = m_buffered.substr(0, end);
      m_buffered.erase(0, end + 1);
      return line;
    }
    pollfd fd = {m_out, POLLIN, 0};
    int rv = poll(&fd, 1, 50);
    waited += 50;
    if (rv <= 0) continue;
    char chunk[256];
    ssize_t n = read(m_out, chunk, sizeof(chunk));
    if (n <= 0) break;
    m_buffered.append(chunk, static_cast<size_t>(n));
  }
  return std::string();
}

void LoopbackPeer::Stop() {
  if (m_in >= 0) close(m_in);
  m_in = -1;
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
  }
  m_pid = -1;
  if (m_out >= 0) close(m_out);
  m_out = -1;
}

uint16_t FreeLoopbackPort(int type) {
  int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  sockaddr_in address;
  memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  uint16_t port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

int TakeLoopbackPort(int type, const char* address, uint16_t& port) {
  const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in taken;
  memset(&taken, 0, sizeof(taken));
  taken.sin_family = AF_INET;
  taken.sin_addr.s_addr = inet_addr(address);
  socklen_t length = sizeof(taken);
  if (bind(fd, reinterpret_cast<sockaddr*>(&taken), sizeof(taken)) != 0 || (type == SOCK_STREAM && listen(fd, 1) != 0) ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&taken), &length) != 0) {
    close(fd);
    return -1;
  }
  port = ntohs(taken.sin_port);
  return fd;
}

}  // namespace corvane_test
