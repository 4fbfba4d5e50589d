// EngineMeetingTest: the base of the tests that hold a meeting of corvane_engine_client
// processes on the corvane_meeting_server program. StartMeeting starts the server with a script
// (meeting_script.h: "sessions 1 2 4 ...") and keeps the meeting configuration ("conf") that
// every client's load balancer hands out; Join starts a client and asks it to join;
// RestartServer kills the server and starts it again on its port. The
// programs' paths come from the test's ENGINE_CLIENT_PATH and MEETING_SERVER_PATH definitions.
// The tear-down asks every client to quit, then ends the server and removes the files.
//
// Threads: the test's; the processes are read between short sleeps. Header only.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tools/meeting_client/client_group.h"
#include "tools/meeting_client/client_process.h"

namespace corvane_test {

class EngineMeetingTest : public ::testing::Test {
 protected:
  static constexpr const char* kMeeting = "8830021";

  EngineMeetingTest() { signal(SIGPIPE, SIG_IGN); }

  void TearDown() override {
    clients.Clear();
    server.Kill(SIGTERM);
    server.Wait(10000);
    for (const std::string& file : {m_script, m_conf})
      if (!file.empty()) unlink(file.c_str());
    if (!m_dir.empty()) rmdir(m_dir.c_str());
  }

  // Starts the server with the script's text and keeps conf for the clients.
  void StartMeeting(const std::string& script, const std::string& conf) {
    char dir[] = "/tmp/corvane_engine_meeting_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
    m_script = m_dir + "/script.txt";
    m_conf = m_dir + "/conf.xml";
    ASSERT_TRUE(std::ofstream(m_script) << script);
    ASSERT_TRUE(std::ofstream(m_conf) << conf);
    clients.Watch(server);
    std::vector<std::string> args = {"--script", m_script, "--meeting", kMeeting};
    args.insert(args.end(), serverArgs.begin(), serverArgs.end());
    ASSERT_TRUE(server.Start(MEETING_SERVER_PATH, args, true));
    ASSERT_TRUE(clients.Until([&] { return !server.Last("listening ").empty(); }, 30000)) << Tail(server);
    address = server.Last("listening ").substr(10);
  }

  // Starts a client that joins as user with name and role (1 host, 4 panelist, 8 attendee).
  ClientProcess& Join(long long user, const std::string& name, int role) {
    ClientProcess& c = clients.Add();
    EXPECT_TRUE(c.Start(ENGINE_CLIENT_PATH, {"--conf", m_conf}, true));
    EXPECT_EQ(Do(c, "join " + address + " " + kMeeting + " " + std::to_string(user) + " " + name + " " +
                        std::to_string(role)),
              "1");
    return c;
  }
  // Waits until c has joined as user.
  bool Joined(ClientProcess& c, long long user) {
    return Until([&] { return c.Has("room join 0 " + std::to_string(user) + " 0"); });
  }

  // Ends the server at once (SIGKILL, as a crash would) and starts it again on its port with the
  // same script: the clients' links drop, and they reconnect to the new one.
  void RestartServer() {
    server.Kill(SIGKILL);
    server.Wait(10000);
    const size_t before = server.CountWith("listening ");
    const std::string port = address.substr(address.rfind(':') + 1);
    std::vector<std::string> args = {"--script", m_script, "--meeting", kMeeting, "--port", port};
    args.insert(args.end(), serverArgs.begin(), serverArgs.end());
    ASSERT_TRUE(server.Start(MEETING_SERVER_PATH, args, true));
    ASSERT_TRUE(clients.Until([&] { return server.CountWith("listening ") > before; }, 30000)) << Tail(server);
  }

  bool Until(const std::function<bool()>& pred, int ms = 60000) { return clients.Until(pred, ms); }
  // Sends a command and waits for its answer; no answer is a failure of the test.
  std::string Do(ClientProcess& c, const std::string& command) {
    const std::string result = clients.Do(c, command, 60000);
    if (result == ClientGroup::kNoAnswer) ADD_FAILURE() << "no answer to " << command << Tail(c);
    return result;
  }
  // Repeats command until it answers expected (the state it reads has come), for up to 60 s.
  bool Answers(ClientProcess& c, const std::string& command, const std::string& expected) {
    return Until([&] { return clients.Do(c, command, 60000) == expected; });
  }
  static std::string Tail(const ClientProcess& c) { return ClientGroup::Tail(c); }

  ClientProcess server;
  ClientGroup clients{ClientGroup::Sleep(5)};
  std::string address;  // the server's host:port
  std::vector<std::string> serverArgs;  // further options of the server, set before StartMeeting

 private:
  std::string m_dir, m_script, m_conf;
};

}  // namespace corvane_test
