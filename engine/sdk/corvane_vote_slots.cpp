// The vote, answer-card and first-to-answer operations (IRoutine slots 117 to 133): each goes to
// the vote module through its port and returns the module's answer unchanged.
#include "engine/sdk/corvane_impl.h"

namespace {
VotePortAccessor g_votePort = nullptr;
}  // namespace

void SetVotePortAccessor(VotePortAccessor accessor) {
  g_votePort = accessor;
}
VotePortAccessor GetVotePortAccessor() {
  return g_votePort;
}

IVotePort* CorvaneImpl::VoteModule(const char* operation) {
  IVotePort* port = g_votePort ? g_votePort() : nullptr;
  if (!port) Waiting(operation, "vote module");
  return port;
}

// slot 117
BOOL CorvaneImpl::VoteAdd(CVoteGroup* group) {
  IVotePort* vote = VoteModule(__func__);
  return vote ? vote->AddGroup(group) : FALSE;
}

// slot 118
BOOL CorvaneImpl::VoteDel(const std::string& groupId) {
  IVotePort* vote = VoteModule(__func__);
  return vote ? vote->DelGroup(groupId) : FALSE;
}

// slot 119
BOOL CorvaneImpl::VotePublish(const std::string& groupId, BOOL force) {
  IVotePort* vote = VoteModule(__func__);
  return vote ? vote->PublishGroup(groupId, force ? 1 : 0) : FALSE;
}

// slot 120
BOOL CorvaneImpl::VotePublishResult(const std::string& groupId) {
  IVotePort* vote = VoteModule(__func__);
  return vote ? vote->PublishResultGroup(groupId) : FALSE;
}

// slot 121
BOOL CorvaneImpl::VoteSubmit(const std::string& groupId, const std::list<CVoteResultItem>& results) {
  IVotePort* vote = VoteModule(__func__);
  return vote ? vote->SubmitGroup(groupId, results) : FALSE;
}

// slot 122
BOOL CorvaneImpl::VoteDeadline(const std::string& groupId) {
  IVotePort* vote = VoteModule(__func__);
  return vote ? vote->DeadlineGroup(groupId) : FALSE;
}

// slot 123
BOOL CorvaneImpl::VoteAddThirdUrl(const std::string& url) {
  IVotePort* vote = VoteModule(__func__);
  return vote ? vote->AddThirdURL(url) : FALSE;
}

// slot 124
BOOL CorvaneImpl::VoteImport(const std::string& text) {
  IVotePort* vote = VoteModule(__func__);
  return vote ? vote->VoteImport(text) : FALSE;
}

// slot 125
BOOL CorvaneImpl::VoteImportData(std::list<CVoteGroup>& groups) {
  IVotePort* vote = VoteModule(__func__);
  return vote ? vote->VoteImportData(groups) : FALSE;
}

// slot 126
BOOL CorvaneImpl::VoteExport(std::string& text) {
  IVotePort* vote = VoteModule(__func__);
  return vote ? vote->VoteExport(text) : FALSE;
}

// slot 127
BOOL CorvaneImpl::CardPublish(int type, const std::list<std::pair<int, std::string>>& items, int timeout) {
  IVotePort* vote = VoteModule(__func__);
  return vote ? vote->CardPublish(type, items, timeout) : FALSE;
}

// slot 128
BOOL CorvaneImpl::CardPublishResult(const std::list<int>& correctIds) {
  IVotePort* vote = VoteModule(__func__);
  return vote ? vote->CardPublishResult(correctIds) : FALSE;
}

// slot 129
BOOL CorvaneImpl::CardSubmit(const std::list<int>& itemIds) {
  IVotePort* vote = VoteModule(__func__);
  return vote ? vote->CardSubmit(itemIds) : FALSE;
}

// slot 130
BOOL CorvaneImpl::CardEnd() {
  IVotePort* vote = VoteModule(__func__);
  return vote ? vote->CardEnd() : FALSE;
}

// slot 131
BOOL CorvaneImpl::VieToAnswerFirstStart(int a, int b) {
  IVotePort* vote = VoteModule(__func__);
  return vote ? vote->VieToAnswerFirstStart(a, b) : FALSE;
}

// slot 132
BOOL CorvaneImpl::VieToAnswerFirstEnd() {
  IVotePort* vote = VoteModule(__func__);
  return vote ? vote->VieToAnswerFirstEnd() : FALSE;
}

// slot 133
BOOL CorvaneImpl::VieToAnswerFirstSubmit() {
  IVotePort* vote = VoteModule(__func__);
  return vote ? vote->VieToAnswerFirstSubmit() : FALSE;
}
