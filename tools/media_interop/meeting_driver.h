// MeetingDriver: a meeting of corvane_engine_client processes on the corvane_meeting_server
// program, for the interoperability tests and benchmarks. Start runs the server on a free port
// with a meeting script (meeting_script.h: "sessions 1 2 ...") and keeps the meeting
// configuration; StartLossy does the same with every member's data link on reliable UDP through
// a lossy relay (lossy_relay.h) that the server's offer names (--udp-address); AddMember starts a
// client on the file audio devices (it captures a WAV file, looped, and plays into <name>.wav), the synthetic
// camera and desktop, and the session tap
// (--tap: <name>/session.pcap and <name>/aac.pcap), and joins it; Run sends a member a script of commands,
// each answered before the next. Finish asks every member to quit and waits for it, so that the played files
// and captures are whole; the folder is removed with the driver.
//
// Threads: the caller's; the processes are read between short sleeps. Header only.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/loopback_peer.h"
#include "tools/lossy_relay/lossy_relay.h"
#include "tools/media_interop/run_program.h"
#include "tools/meeting_client/client_group.h"
#include "tools/meeting_client/client_process.h"

namespace media_interop {

class MeetingDriver {
 public:
  static constexpr const char* kMeeting = "8830021";

  struct Programs {
    std::string server;  // corvane_meeting_server
    std::string client;  // corvane_engine_client
  };
  struct Member {
    corvane_test::ClientProcess* process = nullptr;
    long long user = 0;
    std::string name;
  };

  explicit MeetingDriver(Programs programs) : m_programs(std::move(programs)) { signal(SIGPIPE, SIG_IGN); }
  ~MeetingDriver() {
    m_clients.Clear();
    m_server.Kill(SIGTERM);
    m_server.Wait(10000);
  }
  MeetingDriver(const MeetingDriver&) = delete;
  MeetingDriver& operator=(const MeetingDriver&) = delete;

  // Starts the server with the script's text and further options; false with a reason in
  // Error() when it did not come up.
  bool Start(const std::string& script, const std::string& conf,
             const std::vector<std::string>& serverArgs = {}) {
    if (m_dir.Path().empty()) return Fail("no scratch folder");
    if (!(std::ofstream(File("script.txt")) << script) || !(std::ofstream(File("conf.xml")) << conf))
      return Fail("cannot write the script or configuration");
    m_clients.Watch(m_server);
    std::vector<std::string> args = {"--script", File("script.txt"), "--meeting", kMeeting};
    args.insert(args.end(), serverArgs.begin(), serverArgs.end());
    if (!m_server.Start(m_programs.server, args, true)) return Fail("the server did not start");
    if (!Until([&] { return !m_server.Last("listening ").empty(); }, 30000))
      return Fail("the server never listened");
    m_address = m_server.Last("listening ").substr(10);
    return true;
  }

  // Start with the data links through a relay impairing both directions alike. The server keeps
  // its own loopback address (127.0.0.1 is the engine's in-process local server), and the offer
  // names the relay as "localhost" for the same reason.
  bool StartLossy(const std::string& script, const std::string& conf,
                  const corvane_test::LinkImpairment& link, uint64_t seed) {
    // A port free a moment ago: the offer names the relay before the relay can know its upstream.
    const uint16_t relayPort = corvane_test::FreeLoopbackPort(SOCK_DGRAM);
    if (!relayPort) return Fail("no free UDP port for the relay");
    if (!Start(script, conf,
               {"--offer-udp", "all", "--udp-address", "localhost:" + std::to_string(relayPort)}))
      return false;
    corvane_test::RelayConfig config;
    const size_t colon = m_address.rfind(':');
    config.upstream =
        corvane_test::LossyRelay::Loopback(static_cast<uint16_t>(std::stoi(m_address.substr(colon + 1))));
    if (inet_pton(AF_INET, m_address.substr(0, colon).c_str(), &config.upstream.sin_addr) != 1)
      return Fail("the server's address is no IPv4 address: " + m_address);
    config.listen_port = relayPort;
    config.seed = seed;
    config.to_server = link;
    config.to_client = link;
    config.max_run_ms = 600000;
    if (const int rv = m_relay.Start(config)) return Fail("the relay did not start: " + std::to_string(rv));
    return true;
  }
  const corvane_test::LossyRelay& Relay() const { return m_relay; }

  // A member capturing capture (a WAV file; empty: silence) and joined as user with name and
  // role (1 host, 4 panelist, 8 attendee), its client started with the further options given;
  // null with a reason in Error() when it did not join.
  Member* AddMember(long long user, const std::string& name, int role, const std::string& capture,
                    const std::vector<std::string>& clientArgs = {}) {
    const std::string tap = File(name);
    mkdir(tap.c_str(), 0700);
    setenv("CORVANE_AUDIO_BACKEND", "file", 1);
    setenv("CORVANE_AUDIO_CAPTURE", capture.c_str(), 1);
    setenv("CORVANE_AUDIO_PLAYOUT", Played(name).c_str(), 1);
    corvane_test::ClientProcess& c = m_clients.Add();
    std::vector<std::string> args = {"--conf", File("conf.xml"), "--tap", tap};
    args.insert(args.end(), clientArgs.begin(), clientArgs.end());
    const bool started = c.Start(m_programs.client, args, true);
    unsetenv("CORVANE_AUDIO_BACKEND");
    unsetenv("CORVANE_AUDIO_CAPTURE");
    unsetenv("CORVANE_AUDIO_PLAYOUT");
    if (!started) return Fail("client did not start"), nullptr;
    const std::string join = "join " + m_address + " " + kMeeting + " " + std::to_string(user) + " " + name +
                             " " + std::to_string(role);
    if (Do(c, join) != "1") return Fail(name + " could not join"), nullptr;
    if (!Until([&] { return c.Has("room join 0 " + std::to_string(user) + " 0"); }))
      return Fail(name + " never joined"), nullptr;
    m_members.push_back({&c, user, name});
    return &m_members.back();
  }

  // Sends each command and waits for its answer, which must be expected (empty: any answer).
  bool Run(const Member& m, std::initializer_list<std::pair<std::string, std::string>> script) {
    for (const auto& [command, expected] : script) {
      const std::string answer = Do(*m.process, command);
      if (answer == corvane_test::ClientGroup::kNoAnswer || (!expected.empty() && answer != expected))
        return Fail(m.name + ": " + command + " answered " + answer);
    }
    return true;
  }

  std::string Do(corvane_test::ClientProcess& c, const std::string& command) {
    return m_clients.Do(c, command, 60000);
  }
  bool Until(const std::function<bool()>& pred, int ms = 60000) { return m_clients.Until(pred, ms); }

  // Asks every member to quit and waits for each to end; false when one did not end cleanly.
  bool Finish() {
    bool clean = true;
    for (const Member& m : m_members) m.process->Send("quit");
    for (const Member& m : m_members) {
      const int status = m.process->Wait(60000);
      if (status != 0) clean = Fail(m.name + " ended with " + std::to_string(status) + Tail(m));
    }
    return clean;
  }

  std::string File(const std::string& name) const { return m_dir.File(name); }
  std::string Tap(const std::string& name) const { return File(name + "/session.pcap"); }
  std::string AacTap(const std::string& name) const { return File(name + "/aac.pcap"); }
  std::string Played(const std::string& name) const { return File(name + ".wav"); }
  std::string Tail(const Member& m) const { return corvane_test::ClientGroup::Tail(*m.process); }
  const std::string& Error() const { return m_error; }
  const std::string& Address() const { return m_address; }

 private:
  bool Fail(const std::string& why) {
    if (m_error.empty()) m_error = why;
    return false;
  }

  Programs m_programs;
  TempDir m_dir;
  corvane_test::ClientProcess m_server;
  corvane_test::LossyRelay m_relay;
  corvane_test::ClientGroup m_clients{corvane_test::ClientGroup::Sleep(5)};
  std::deque<Member> m_members;  // stable addresses for AddMember's answers
  std::string m_address, m_error;
};

}  // namespace media_interop
