// The vote part of the bridge's meeting member (meeting_member.cpp): the vote events it is told
// of, one line each ("vote.<event> <optUser> <vote ID> users=<n> total=<n>"), and the vote
// commands it runs through the manager's vote wrappers, each answered "ok <command> <0|1>":
//   vote.add <id> | vote.publish <id> | vote.submit <id> <question> <option> | vote.result <id>
// A vote added here has two single-choice questions <id>q1 and <id>q2 with options
// <id>q<n>a1 and <id>q<n>a2. Main thread only. Header only.
#pragma once

#include <functional>
#include <sstream>
#include <string>

#include "app/bridge/qv_meeting_manager.h"
#include "tools/meeting_client/vote_commands.h"

class MemberVotes : public VoteDelegate {
 public:
  explicit MemberVotes(std::function<void(const std::string&)> say) : say_(std::move(say)) {}
  void OnVoteJoinConfirm(QVMeetingManager*, bool ok) override { say_(std::string("vote.join ") + (ok ? "1" : "0")); }
  void OnVoteAdd(QVMeetingManager*, CVoteGroup* g, int64_t who) override { line("vote.add", g, who); }
  void OnVotePublish(QVMeetingManager*, CVoteGroup* g, int64_t who) override { line("vote.publish", g, who); }
  void OnVoteSubmit(QVMeetingManager*, CVoteGroup* g, int64_t who) override { line("vote.submit", g, who); }
  void OnVotePublishResult(QVMeetingManager*, CVoteGroup* g, int64_t who) override { line("vote.result", g, who); }

  // Runs a vote command line; false when the line is none.
  static bool Command(QVMeetingManager& manager, const std::string& text, std::string& answer) {
    std::istringstream in(text);
    std::string verb, id;
    in >> verb >> id;
    bool ok = false;
    if (verb == "vote.add") {
      CVoteGroup g = corvane_test::MakeTestVote(id, false, 2, 2, "Bridge vote");
      ok = manager.VoteAdd(&g);
    } else if (verb == "vote.publish") {
      ok = manager.VotePublish(id, false);
    } else if (verb == "vote.submit") {
      std::string question, option;
      in >> question >> option;
      ok = manager.VoteSubmit(id, {{question, option, ""}});
    } else if (verb == "vote.result") {
      ok = manager.VotePublishResult(id);
    } else {
      return false;
    }
    answer = "ok " + verb + " " + (ok ? "1" : "0");
    return true;
  }

 private:
  void line(const char* kind, const CVoteGroup* g, int64_t who) {
    if (!g) return;
    say_(std::string(kind) + " " + std::to_string(who) + " " + g->strId + " users=" + std::to_string(g->vecUser.size()) +
         " total=" + std::to_string(g->nSubmitTotal));
  }
  std::function<void(const std::string&)> say_;
};
