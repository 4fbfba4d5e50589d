// meeting_member: one member of a meeting of several processes, the bridge over the real
// engine library as the program has it, for the bridge's multi-process tests.
//   peltrix_bridge_meeting_member <load balancer URL> <user ID> <name>
// It starts the engine from a key/value text naming the load balancer, joins on the connect
// result 0 as the program's coordinator does, and writes each room event it is told of to
// standard output, one a line: "connect <code>", "join <result> <user ID>", "user <ID> <name>",
// "lost <ID>", "leave <reason>", and the questions: "qa ready <0|1>", "question <status> <ID>
// <owner ID> <content>" (these on the questions thread). "ask <text>" on standard input asks a
// question ("asked <0|1>"). "quit" on standard input (or its end) leaves the meeting and, at the
// leave, ends the process. Main thread only but for the question lines, pumped by the manager's
// heartbeat.
#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QSocketNotifier>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/bridge/engine_entry.h"
#include "app/bridge/qv_meeting_manager.h"

namespace {

// One whole line, from the main thread or the questions thread.
void say(const std::string& line) {
  flockfile(stdout);
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
  funlockfile(stdout);
}

class Member : public QObject, public YWBroadcastDelegate, public YWBroadcastQuestionDelegate {
 public:
  explicit Member(QVMeetingManager& manager) : manager_(manager) {}

  void didReceiveBroadcastConnectResult(QVMeetingManager*, uint64_t code) override {
    say("connect " + std::to_string(code));
    if (code == 0) manager_.join();
  }
  void didReceiveBroadcastJoinResult(QVMeetingManager*, int64_t result, int64_t userID, bool) override {
    say("join " + std::to_string(result) + " " + std::to_string(userID));
  }
  void didReceiveOtherUser(QVMeetingManager*, const YWUserInfoPtr& user) override {
    if (user) say("user " + std::to_string(user->userID) + " " + user->userName.toStdString());
  }
  void didLoseOtherUser(QVMeetingManager*, int64_t userID) override { say("lost " + std::to_string(userID)); }
  void didReceiveQaModuleInitResult(QVMeetingManager*, bool ok) override { say(std::string("qa ready ") + (ok ? "1" : "0")); }
  void questionUpdatesOnStatus(QVMeetingManager*, const YWQuestionPtr& q, int64_t status) override {
    if (q)
      say("question " + std::to_string(status) + " " + q->questionID.toStdString() + " " + std::to_string(q->ownerID) +
          " " + q->questionContent.toStdString());
  }
  void didSelfLeaveBroadcastFor(QVMeetingManager*, int64_t reason) override {
    say("leave " + std::to_string(reason));
    QCoreApplication::exit(0);
  }

 private:
  QVMeetingManager& manager_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: peltrix_bridge_meeting_member <load balancer URL> <user ID> <name>\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  bindEngineEntry(&corvaneEngineEntry());
  int status = 0;
  {
    QVMeetingManager manager;
    Member member(manager);
    manager.setBroadcastDelegate(&member);
    manager.setQuestionDelegate(&member);
    const std::string launch = std::string("ConfID=8830021\nConfName=Bridge\nGlobalUserID=") + argv[2] +
                               "\nOwnerSiteID=42\nUserName=" + argv[3] + "\nUserRole=8\nALBAddress=" + argv[1] +
                               "\n[IDC]\ncount=0\n";
    if (!manager.connectBroadcastWithKeyValueString(QString::fromStdString(launch))) {
      say("start failed");
      return 1;
    }
    bool leaving = false;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
      char buffer[256];
      const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
      const std::string text = got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
      if (got > 0 && text.compare(0, 4, "ask ") == 0) {
        const std::string question = text.substr(4, text.find('\n') == std::string::npos ? std::string::npos : text.find('\n') - 4);
        say(std::string("asked ") + (manager.askQuestion(QString::fromStdString(question)) ? "1" : "0"));
        return;
      }
      if (got > 0 && text.find("quit") == std::string::npos) return;
      input.setEnabled(false);
      if (leaving) return;
      leaving = true;
      if (!manager.leaveAndShouldTerminateBroadcast(false)) QCoreApplication::exit(1);
    });
    status = app.exec();
    manager.invalidate();
  }
  bindEngineEntry(nullptr);
  return status;
}
