// MeetingProcessesTest: the base of the tests that hold a meeting of client processes (one
// engine each: meeting_client, room_client, doc_client) on the test conference server in the
// test's own process, on the tests' fake clock: the server and its meeting host, the clients
// (read while the engine of this process is pumped), and a tear-down that ends the clients,
// drops and stops every server in servers and lets released connections go.
//
// A test sets up what its server serves (host.Install(server) and the like) and starts it in
// its own SetUp. Threads: the test's (the engine main thread). Header only.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"
#include "tools/meeting_client/client_group.h"
#include "tools/meeting_client/client_process.h"
#include "tools/test_conference_server/meeting_host.h"
#include "tools/test_conference_server/peer_pump.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {

class MeetingProcessesTest : public ::testing::Test {
 protected:
  // program: the client program, started with args (mergeErrors: its log joins its output);
  // the meeting's ID and password (none when empty) are the host's and the clients' join's.
  MeetingProcessesTest(std::string program, const std::string& meetingId, std::string password,
                       std::vector<std::string> args = {}, bool mergeErrors = false)
      : m_program(std::move(program)), m_args(std::move(args)), m_mergeErrors(mergeErrors) {
    signal(SIGPIPE, SIG_IGN);
    CThreadManager::Instance();
    host.m_meetingId = meetingId;
    host.m_password = std::move(password);
  }

  void TearDown() override {
    clients.Clear();
    for (CTestConferenceServer* s : servers) {
      s->DropAll();
      s->Stop();
    }
    SettleEngine(clock);
  }

  // Starts a client and asks it to join the meeting on server as user ("u<user>") with role.
  ClientProcess& Client(int64 user, int role) {
    ClientProcess& c = clients.Add();
    EXPECT_TRUE(c.Start(m_program, m_args, m_mergeErrors)) << m_program;
    std::string join = "join " + server.Address() + " " + host.m_meetingId + " " + std::to_string(user) + " u" +
                       std::to_string(user) + " " + std::to_string(role);
    if (!host.m_password.empty()) join += " " + host.m_password;
    c.Send(join);
    return c;
  }

  // Pumps this engine and reads every client until pred holds.
  bool Until(const std::function<bool()>& pred, int ms = 20000) { return clients.Until(pred, ms); }

  // Sends a command and waits for its answer: what follows "ok <command> "; no answer is a
  // failure of the test.
  std::string Do(ClientProcess& c, const std::string& command) {
    const std::string result = clients.Do(c, command);
    if (result == ClientGroup::kNoAnswer) ADD_FAILURE() << "no answer to " << command << Tail(c);
    return result;
  }

  static std::string Tail(const ClientProcess& c) { return ClientGroup::Tail(c); }

  FakeClock clock;
  CTestConferenceServer server;
  MeetingHost host;
  ClientGroup clients{[] {
    HeartBeat();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }};
  std::vector<CTestConferenceServer*> servers{&server};  // dropped and stopped at the end

 private:
  std::string m_program;
  std::vector<std::string> m_args;
  bool m_mergeErrors;
};

}  // namespace corvane_test
