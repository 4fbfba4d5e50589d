// IVoteEvent: vote, answer-card and first-to-answer events, raised by the vote module on the
// heartbeat thread; groups stay owned by the module. The slot order is part of the interface.
#pragma once

#include <list>
#include <string>
#include <utility>

#include "vote_records.h"

class IVoteEvent {
 public:
  virtual void OnVoteJoinConfirm(unsigned char ok) = 0;
  virtual void OnVoteAdd(CVoteGroup* group, long long optUser) = 0;
  virtual void OnVoteDel(CVoteGroup* group, long long optUser) = 0;
  virtual void OnVotePublish(CVoteGroup* group, long long optUser) = 0;
  virtual void OnVotePublishResult(CVoteGroup* group, long long optUser) = 0;
  virtual void OnVoteSubmit(CVoteGroup* group, long long optUser) = 0;
  virtual void OnVoteDeadline(CVoteGroup* group, long long optUser) = 0;
  virtual void OnVotePostUrl(const std::string& url, long long optUser) = 0;
  virtual void OnCardPublish(int /*type*/, const std::list<std::pair<int, std::string>>& /*items*/,
                             int /*timeout*/) {}
  virtual void OnCardResultPublish(int /*type*/, int /*totalSubmitted*/,
                                   const std::list<std::pair<int, bool>>& /*items*/) {}
  virtual void OnCardSubmit(long long /*userId*/, const std::list<int>& /*itemIds*/) {}
  virtual void OnCardEnd() {}
  virtual void OnVieToAnswerFirstStart(int, int) {}
  virtual void OnVieToAnswerFirstEnd() {}
  virtual void OnVieToAnswerFirstSubmit(long long /*userId*/, const std::string&) {}

 protected:
  ~IVoteEvent() = default;
};
