// meeting_member: one member of a meeting of several processes, the bridge over the real
// engine library as the program has it, for the bridge's multi-process tests.
//   peltrix_bridge_meeting_member <load balancer URL> <user ID> <name> [<role>]
// It starts the engine from a key/value text naming the load balancer, joins on the connect
// result 0 as the program's coordinator does, and writes each room event it is told of to
// standard output, one a line: "connect <code>", "join <result> <user ID>", "user <ID> <name>",
// "lost <ID>", "leave <reason>", "chatready <1 or 0>" when the chat session answered, and each
// public chat message as "public <sender ID> <text> |
// <rich text>". A line "chat <text>" on standard input sends <text> (with "<b><text></b>" as its
// rich text) to everybody and answers "sent <1 or 0>"; "quit" (or the input's end) leaves the
// meeting and, at the leave, ends the process. The role is 8 (attendee) unless given. Questions:
// "qaready <1 or 0>" when the questions session answered and "question <status> <ID> <owner ID>
// <content>" for each question event (these on the questions thread); a line "ask <text>" asks a
// question and answers "asked <1 or 0>". The vote events and commands are member_votes.h's. Main
// thread only but for the question lines, pumped by the manager's heartbeat.
#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QSocketNotifier>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/bridge/engine_entry.h"
#include "app/bridge/qv_meeting_manager.h"
#include "app/bridge/tests/real_engine/member_votes.h"

namespace {

// One whole line, from the main thread or the questions thread.
void say(const std::string& line) {
  flockfile(stdout);
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
  funlockfile(stdout);
}

class Member : public QObject,
               public YWBroadcastDelegate,
               public YWBroadcastChatDelegate,
               public YWBroadcastQuestionDelegate {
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
  void didReceiveChatModuleInitResult(QVMeetingManager*, bool ok) override {
    say(std::string("chatready ") + (ok ? "1" : "0"));
  }
  void didReceivePublicMessage(QVMeetingManager*, const YWChatMessagePtr& message,
                               const YWUserInfoPtr& from) override {
    if (message && from)
      say("public " + std::to_string(from->userID) + " " + message->text.toStdString() + " | " +
          message->richText.toStdString());
  }
  void didReceiveQaModuleInitResult(QVMeetingManager*, bool ok) override {
    say(std::string("qaready ") + (ok ? "1" : "0"));
  }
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
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: peltrix_bridge_meeting_member <load balancer URL> <user ID> <name> [<role>]\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  bindEngineEntry(&corvaneEngineEntry());
  int status = 0;
  {
    QVMeetingManager manager;
    Member member(manager);
    manager.setBroadcastDelegate(&member);
    manager.setChatDelegate(&member);
    manager.setQuestionDelegate(&member);
    manager.voteController = std::make_shared<MemberVotes>(say);
    const std::string role = argc == 5 ? argv[4] : "8";
    const std::string launch = std::string("ConfID=8830021\nConfName=Bridge\nGlobalUserID=") + argv[2] +
                               "\nOwnerSiteID=42\nUserName=" + argv[3] + "\nUserRole=" + role +
                               "\nALBAddress=" + argv[1] + "\n[IDC]\ncount=0\n";
    if (!manager.connectBroadcastWithKeyValueString(QString::fromStdString(launch))) {
      say("start failed");
      return 1;
    }
    bool leaving = false;
    std::string pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
      char buffer[256];
      const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
      if (got > 0) pending.append(buffer, static_cast<size_t>(got));
      bool quit = got <= 0;
      for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (line.rfind("chat ", 0) == 0) {
          const std::string text = line.substr(5);
          say(std::string("sent ") + (manager.ChatWithPublic(text, "<b>" + text + "</b>") ? "1" : "0"));
        } else if (line.rfind("ask ", 0) == 0) {
          say(std::string("asked ") + (manager.askQuestion(QString::fromStdString(line.substr(4))) ? "1" : "0"));
        } else if (line.find("quit") != std::string::npos) {
          quit = true;
        } else if (std::string answer; MemberVotes::Command(manager, line, answer)) {
          say(answer);
        }
      }
      if (!quit) return;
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
