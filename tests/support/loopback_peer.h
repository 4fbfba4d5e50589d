// LoopbackPeer: an outside program (python3 sockets, socat) started by a test as the other end
// of a connection, on a free loopback port that it reports on its first output line. The test
// can talk to it through its standard input and output; the destructor ends it (by its own pid).
// REQUIRE_PEER skips a test whose program is missing, or fails it under CORVANE_REQUIRE_PEERS=1.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace corvane_test {

class LoopbackPeer {
 public:
  LoopbackPeer() = default;
  ~LoopbackPeer();
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  static bool Available(const std::string& program);
  // Runs a python3 script given as text; its first output line is its port (0 for a client).
  bool StartPython(const std::string& script, const std::vector<std::string>& args = {});
  // Runs a program with arguments; the port is the one given (or 0 when it reports none).
  bool StartProgram(const std::vector<std::string>& argv, uint16_t port);

  uint16_t Port() const { return m_port; }
  // Whether the program is still running (one that ended is reaped here).
  bool Running();
  bool WriteLine(const std::string& line);
  // The next output line, or empty after timeoutMs without one.
  std::string ReadLine(int timeoutMs = 20000);
  void Stop();

 private:
  bool Spawn(const std::vector<std::string>& argv);

  pid_t m_pid = -1;
  int m_in = -1;
  int m_out = -1;
  std::string m_buffered;
  uint16_t m_port = 0;
};

// A TCP port on 127.0.0.1 that was free a moment ago (for peers that cannot report one).
uint16_t FreeLoopbackPort(int type);
// A port taken on a loopback address (dotted, e.g. "127.0.0.1"), for tests of what cannot
// listen there: a socket of the type (a stream socket listening) bound to a free port, its
// descriptor returned (-1 on failure) and the port in port. The caller closes it.
int TakeLoopbackPort(int type, const char* address, uint16_t& port);

// Peers used by the network tests.
extern const char* const kTcpEchoScript;     // echoes every byte back, any number of clients
extern const char* const kTcpHoldScript;     // accepts one client; reads only after "read" on stdin
extern const char* const kTcpBacklogScript;  // listens with backlog 0 and never accepts
extern const char* const kTcpClientScript;   // connects to argv 1, sends argv 2, prints what came back
extern const char* const kUdpEchoScript;     // echoes every datagram to its source

}  // namespace corvane_test

#define REQUIRE_PEER(program)                                                  \
  do {                                                                         \
    if (!corvane_test::LoopbackPeer::Available(program)) {                     \
      if (getenv("CORVANE_REQUIRE_PEERS")) FAIL() << "peer missing: " program; \
      GTEST_SKIP() << "peer missing: " program;                                \
    }                                                                          \
  } while (0)
