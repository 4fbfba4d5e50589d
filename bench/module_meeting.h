// ModuleMeeting: a meeting of corvane_engine_client processes on the corvane_meeting_server
// program for the benchmarks of whole modules, with a scratch folder that goes with it. The
// programs' paths come from the benchmark's ENGINE_CLIENT_PATH and MEETING_SERVER_PATH.
//
// Threads: the benchmark's; the processes are read between short sleeps. Header only.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include "tools/meeting_client/client_group.h"
#include "tools/meeting_client/client_process.h"

namespace bench_support {

class ModuleMeeting {
 public:
  static constexpr const char* kMeeting = "8830021";

  // Starts the server on the script's text; every client's load balancer hands out conf.
  ModuleMeeting(const std::string& script, const std::string& conf) {
    signal(SIGPIPE, SIG_IGN);
    char dir[] = "/tmp/corvane_module_meeting_XXXXXX";
    if (!mkdtemp(dir)) return;
    m_dir = dir;
    if (!(std::ofstream(File("script.txt")) << script) || !(std::ofstream(File("conf.xml")) << conf)) return;
    clients.Watch(server);
    if (!server.Start(MEETING_SERVER_PATH, {"--script", File("script.txt"), "--meeting", kMeeting}, true)) return;
    if (clients.Until([&] { return !server.Last("listening ").empty(); }, 30000))
      m_address = server.Last("listening ").substr(10);
  }
  ~ModuleMeeting() {
    clients.Clear();
    server.Kill(SIGTERM);
    server.Wait(10000);
    if (!m_dir.empty()) std::system(("rm -rf " + m_dir).c_str());
  }
  bool Up() const { return !m_address.empty(); }
  std::string File(const std::string& name) const { return m_dir + "/" + name; }

  // A client joined as user with role (1 host, 8 attendee) once joinLine came; null otherwise.
  corvane_test::ClientProcess* Join(long long user, const std::string& name, int role, const std::string& joinLine) {
    corvane_test::ClientProcess& c = clients.Add();
    if (!c.Start(ENGINE_CLIENT_PATH, {"--conf", File("conf.xml")}, true)) return nullptr;
    const std::string join = "join " + m_address + " " + kMeeting + " " + std::to_string(user) + " " + name + " " +
                             std::to_string(role);
    if (Do(c, join) != "1") return nullptr;
    if (!Until([&] { return c.Has("room join 0 " + std::to_string(user) + " 0") && c.Has(joinLine); })) return nullptr;
    return &c;
  }
  std::string Do(corvane_test::ClientProcess& c, const std::string& command) { return clients.Do(c, command, 60000); }
  bool Until(const std::function<bool()>& pred, int ms = 60000) { return clients.Until(pred, ms); }

  // User and system time of a running client, in seconds; -1 when it cannot be read.
  static double CpuSeconds(const corvane_test::ClientProcess& c) {
    std::ifstream in("/proc/" + std::to_string(c.Pid()) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    const size_t close = all.rfind(')');
    if (close == std::string::npos) return -1;
    // After the name: the state is field 3, utime 14 and stime 15, in clock ticks.
    std::istringstream fields(all.substr(close + 2));
    std::string skip;
    for (int field = 3; field < 14; ++field) fields >> skip;
    double utime = 0, stime = 0;
    if (!(fields >> utime >> stime)) return -1;
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

  corvane_test::ClientProcess server;
  corvane_test::ClientGroup clients{corvane_test::ClientGroup::Sleep(2)};

 private:
  std::string m_dir, m_address;
};

}  // namespace bench_support
