// The vote, answer-card and first-to-answer events as text lines, for the meeting client's
// output and the tests that compare what engines saw: one line per IVoteEvent call. A group is
// written as its id, flags, owner, subject and counts; names and subjects come last as they may
// hold spaces.
//
// Threads: the engine main thread (the events'). Header only.
#pragma once

#include <functional>
#include <string>

#include "engine/include/vote_event.h"

namespace corvane_test {

// "id p<published><result><closed> f<force> owner=<id> users=<n> rank=<rank> total=<n> q=<count>"
inline std::string VoteGroupText(const CVoteGroup* group) {
  if (!group) return "(null)";
  std::string text = group->strId + " p" + std::to_string(group->bPublished) + std::to_string(group->bResultPublished) +
                     std::to_string(group->bDeadline) + " f" + std::to_string(group->bForce) +
                     " owner=" + std::to_string(group->llOwner) + " users=" + std::to_string(group->vecUser.size()) +
                     " rank=" + group->strRank + " total=" + std::to_string(group->nSubmitTotal) +
                     " q=" + std::to_string(group->vecQuestion.size());
  return text + " " + group->strSubject;
}

class VoteEventText : public IVoteEvent {
 public:
  explicit VoteEventText(std::function<void(const std::string&)> out) : m_out(std::move(out)) {}

  void OnVoteJoinConfirm(unsigned char ok) override { m_out("vote.join " + std::to_string(ok)); }
  void OnVoteAdd(CVoteGroup* g, long long who) override { Group("vote.add", g, who); }
  void OnVoteDel(CVoteGroup* g, long long who) override { Group("vote.del", g, who); }
  void OnVotePublish(CVoteGroup* g, long long who) override { Group("vote.publish", g, who); }
  void OnVotePublishResult(CVoteGroup* g, long long who) override { Group("vote.result", g, who); }
  void OnVoteSubmit(CVoteGroup* g, long long who) override { Group("vote.submit", g, who); }
  void OnVoteDeadline(CVoteGroup* g, long long who) override { Group("vote.deadline", g, who); }
  void OnVotePostUrl(const std::string& url, long long who) override {
    m_out("vote.url " + std::to_string(who) + " " + url);
  }
  void OnCardPublish(int type, const std::list<std::pair<int, std::string>>& items, int timeout) override {
    std::string text = "card.publish " + std::to_string(type) + " " + std::to_string(timeout);
    for (const auto& [id, label] : items) text += " " + std::to_string(id) + "=" + label;
    m_out(text);
  }
  void OnCardResultPublish(int type, int total, const std::list<std::pair<int, bool>>& items) override {
    std::string text = "card.result " + std::to_string(type) + " " + std::to_string(total);
    for (const auto& [count, correct] : items) text += " " + std::to_string(count) + (correct ? "+" : "-");
    m_out(text);
  }
  void OnCardSubmit(long long user, const std::list<int>& ids) override {
    std::string text = "card.submit " + std::to_string(user);
    for (int id : ids) text += " " + std::to_string(id);
    m_out(text);
  }
  void OnCardEnd() override { m_out("card.end"); }
  void OnVieToAnswerFirstStart(int duration, int delay) override {
    m_out("round.start " + std::to_string(duration) + " " + std::to_string(delay));
  }
  void OnVieToAnswerFirstEnd() override { m_out("round.end"); }
  void OnVieToAnswerFirstSubmit(long long user, const std::string& name) override {
    m_out("round.claim " + std::to_string(user) + " " + name);
  }

 private:
  void Group(const char* kind, const CVoteGroup* g, long long who) {
    m_out(std::string(kind) + " " + std::to_string(who) + " " + VoteGroupText(g));
  }
  std::function<void(const std::string&)> m_out;
};

}  // namespace corvane_test
