// The vote module's life (registration, resources, the feature record) and the local user's vote
// operations.
#include "engine/modules/vote/module_vote.h"

#include "engine/base/log_wrapper.h"
#include "engine/modules/vote/vote_streams.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"

namespace {

CorvaneImpl* Facade() {
  // Can be null; callers then skip just the report to the application, and the change to the vote
  // stands.
  return Singleton<CorvaneImpl>::existing();
}

std::string VoteStreamOf(CVoteGroup* group) {
  std::string xml;
  // The encoder takes a collection of votes, so the group goes in as its single entry. When the
  // text comes out empty, AddGroup and PublishGroup skip the send.
  encode_vote_stream(xml, {group}, CVoteManager::ACTION_QUESTION);
  return xml;
}

}  // namespace

namespace vote_users {
long long MyId() {
  return Singleton<UserMgr>::instance()->m_myInfo.llUserID;
}
std::string MyName() {
  return Singleton<UserMgr>::instance()->m_myInfo.strUserName;
}
bool Role(long long user, DWORD& role) {
  // For an unknown user role keeps the caller's value, so test the result before using it.
  const UserInfo* info = Singleton<UserMgr>::instance()->QueryUserById(user);
  if (!info) return false;
  role = info->dwRole;
  return true;
}
bool Name(long long user, std::string& name) {
  const UserInfo* info = Singleton<UserMgr>::instance()->QueryUserById(user);
  if (!info) return false;
  name = info->strUserName;
  return true;
}
}  // namespace vote_users

ModuleVote::ModuleVote() {
  LOG_THIS_INFO("ModuleVote::ModuleVote()");
  m_pHttpGetFile = CreateHttpGetFile();
  // The module's own reference, given back in the destructor or when UseDownload replaces the
  // object.
  if (m_pHttpGetFile) m_pHttpGetFile->AddReference();
}

ModuleVote::~ModuleVote() {
  if (m_pHttpGetFile) {
    // Cancel needs the object alive, so the reference is released last.
    m_pHttpGetFile->Cancel();
    m_pHttpGetFile->ReleaseReference();
  }
}

void ModuleVote::UseDownload(IHttpGetFile* download) {
  // The new reference is taken before the old one is released, so passing in the object already
  // held cannot drop its last reference in between. Null leaves the module without a download
  // object.
  if (download) download->AddReference();
  if (m_pHttpGetFile) {
    m_pHttpGetFile->Cancel();
    m_pHttpGetFile->ReleaseReference();
  }
  m_pHttpGetFile = download;
}

long long ModuleVote::MyConfigUser() {
  // The roster's user ID, cast to the signed type the messages carry. Vote operations act under
  // this ID; answer cards take theirs from vote_users::MyId.
  return static_cast<long long>(Singleton<Config>::instance()->m_myRoster.m_llUserId);
}

// ---- registration ----

void ModuleVote::OnRegisterConfirm(int result, const CSimpleResource* resources, DWORD count, IFileBlock* fileBlock) {
  ModuleBase::OnRegisterConfirm(result, resources, count, fileBlock);
  LOG_THIS_INFO("ModuleVote::OnRegisterConfirm, isReady = " << static_cast<int>(IsReady())
                                                            << ", server failover = " << static_cast<int>(m_bServerFailover));
  // Addresses that came before the module was ready were only stored by SetFeature, so their
  // download starts here; later ones are started by SetFeature itself.
  if (IsReady()) DownloadTemplate();
  if (CorvaneImpl* f = Facade()) f->OnVoteJoinConfirm(IsReady());
}

void ModuleVote::OnUnRegister(int reason) {
  ModuleBase::OnUnRegister(reason);
}

void ModuleVote::OnUpdateResource(DWORD count, CUpdateResource* updates) {
  ModuleBase::OnUpdateResource(count, updates);
}

void ModuleVote::SetFeature(void* urls) {
  if (!urls) return;
  auto* list = static_cast<std::list<std::string>*>(urls);
  // The addresses are copied, so the caller's list need not outlive the call.
  if (list != &m_lstTemplateUrl) m_lstTemplateUrl = *list;
  if (IsReady()) DownloadTemplate();
}

// ---- sending ----

int ModuleVote::SendVoteData(uint8 command, const std::string& id, const std::string& xml, long long owner) {
  pdu_vote_data msg(command, id);
  msg.owner = owner;
  msg.xml = xml;
  CDataPackage pkg(static_cast<unsigned>(msg.GetLength()));
  if (!msg.encode(pkg)) {
    LOG_THIS_WARN("ModuleVote::SendVoteData: encode failed, command = " << static_cast<int>(command)
                                                                         << ", xml length = " << xml.size());
    // Kept apart from the session's codes because callers treat it differently. AddGroup takes its
    // vote out again on -1, while DelGroup and the publish and deadline operations carry on as if
    // sent and stop only on a session code.
    return -1;
  }
  return Broadcast(m_defChan4All, 1, pkg, 0);
}

// ---- votes ----

BOOL ModuleVote::AddGroup(CVoteGroup* group, BYTE send) {
  if (!IsReady() || !group) return FALSE;
  m_voteManager.Add(group);
  if (!send) return TRUE;
  const std::string xml = VoteStreamOf(group);
  if (!xml.empty()) {
    const int rv = SendVoteData(VOTE_CMD_NEW, group->strId, xml, MyConfigUser());
    if (rv == -1) {
      m_voteManager.Del(group->strId);
      return FALSE;
    }
    if (rv != 0) return FALSE;
  }
  // Looked up again by id, so the application is given the manager's entry and not the caller's
  // pointer.
  if (CVoteGroup* held = m_voteManager.Query(group->strId))
    if (CorvaneImpl* f = Facade()) f->OnVoteAdd(held, MyConfigUser());
  return TRUE;
}

BOOL ModuleVote::DelGroup(const std::string& id, BYTE send) {
  if (!IsReady()) return FALSE;
  if (send) {
    const int rv = SendVoteData(VOTE_CMD_DEL, id, std::string(), MyConfigUser());
    if (rv != 0 && rv != -1) return FALSE;
    // The report must come before Del below, since the application is handed the manager's own
    // entry. An id the manager does not hold is still sent, but not reported.
    if (CVoteGroup* held = m_voteManager.Query(id))
      if (CorvaneImpl* f = Facade()) f->OnVoteDel(held, MyConfigUser());
  }
  m_voteManager.Del(id);
  return TRUE;
}

// Publishing can take two messages. If the force flag changes, the whole vote goes out again as
// VOTE_CMD_NEW; then VOTE_CMD_PUSHWEB names it by id alone. send governs only the second one. A
// vote with bForce 0 published with bForceAnswer 5 gets bForce 1 and both messages; publishing it
// again the same way sends only the second.
BOOL ModuleVote::PublishGroup(const std::string& id, BYTE send, BYTE bForceAnswer) {
  if (!IsReady()) return FALSE;
  CVoteGroup* group = m_voteManager.Query(id);
  // An unknown id counts as done: nothing is sent or reported. PublishResultGroup, DeadlineGroup
  // and SubmitGroup follow the same rule.
  if (!group) return TRUE;
  // Reduced to 0 or 1, or a nonzero argument such as 5 would differ from a stored 1 and resend the
  // vote.
  const BYTE force = bForceAnswer ? 1 : 0;
  if (group->bForce != force) {
    group->bForce = force;
    const std::string xml = VoteStreamOf(group);
    if (!xml.empty()) {
      const int rv = SendVoteData(VOTE_CMD_NEW, group->strId, xml, MyConfigUser());
      if (rv != 0 && rv != -1) return FALSE;
    }
  }
  group->bPublished = 1;
  if (!send) return TRUE;
  const int rv = SendVoteData(VOTE_CMD_PUSHWEB, id, std::string(), MyConfigUser());
  if (rv != 0 && rv != -1) return FALSE;
  if (CorvaneImpl* f = Facade()) f->OnVotePublish(group, MyConfigUser());
  return TRUE;
}

BOOL ModuleVote::PublishResultGroup(const std::string& id, BYTE send) {
  if (!IsReady()) return FALSE;
  CVoteGroup* group = m_voteManager.Query(id);
  if (!group) return TRUE;
  group->bResultPublished = 1;
  if (!send) return TRUE;
  // Totals are recounted from the user lists right before encoding, so the message matches who is
  // recorded: three users in vecUser give nTotal 3. With send 0 the old totals stay.
  for (CVoteQuestion& question : group->vecQuestion) {
    for (CVoteAnwser& answer : question.vecAnswer) answer.nTotal = static_cast<int>(answer.vecUser.size());
    question.nTotal = static_cast<int>(question.vecUser.size());
  }
  std::string xml;
  encode_result_stream(xml, group, CVoteManager::ACTION_PUBLISH, 0);
  const int rv = SendVoteData(VOTE_CMD_PUSHRESULT, id, xml, MyConfigUser());
  if (rv != 0 && rv != -1) return FALSE;
  if (CorvaneImpl* f = Facade()) f->OnVotePublishResult(group, MyConfigUser());
  return TRUE;
}

BOOL ModuleVote::DeadlineGroup(const std::string& id, BYTE send) {
  if (!IsReady()) return FALSE;
  CVoteGroup* group = m_voteManager.Query(id);
  if (!group) return TRUE;
  // Set before the send, so the vote is closed locally even if sending fails. From here on
  // SubmitGroup leaves the held vote alone.
  group->bDeadline = 1;
  if (!send) return TRUE;
  const int rv = SendVoteData(VOTE_CMD_FINISH, id, std::string(), MyConfigUser());
  if (rv != 0 && rv != -1) return FALSE;
  if (CorvaneImpl* f = Facade()) f->OnVoteDeadline(group, MyConfigUser());
  return TRUE;
}

BOOL ModuleVote::SubmitGroup(const std::string& id, const std::list<CVoteResultItem>& results) {
  if (!IsReady()) return FALSE;
  CVoteGroup* group = m_voteManager.Query(id);
  if (!group) return TRUE;
  // While the vote is open, the answers are entered in the held vote, sent and reported to the
  // application.
  if (!group->bResultPublished && !group->bDeadline) {
    DoSubmit(*group, results, MyConfigUser());
    SendSubmit(*group);
    if (CorvaneImpl* f = Facade()) f->OnVoteSubmit(group, MyConfigUser());
    return TRUE;
  }
  // After closing or publishing results, the answers go into a copy, which the submit encoder
  // needs as its source. The held users and totals stay as they were; the message is still sent,
  // but the application gets no report.
  CVoteGroup copy = *group;
  DoSubmit(copy, results, MyConfigUser());
  SendSubmit(copy);
  return TRUE;
}

// Enters the results from the bottom up: a matched answer records the user on itself, then on its
// question, and at the end on the group. Each item names one answer, so a multiple choice arrives
// as several items with the same question id: q1/a and q1/c select two answers of q1. Items with
// an unknown question id are skipped.
void ModuleVote::DoSubmit(CVoteGroup& group, const std::list<CVoteResultItem>& results, long long user) {
  bool any = false;
  for (const CVoteResultItem& item : results) {
    for (CVoteQuestion& question : group.vecQuestion) {
      if (question.strId != item.strQuestionId) continue;
      // Text questions take the item's text and ignore its answer id; a later item for the same
      // question overwrites the text.
      if (question.strType == "text") {
        question.strText = item.strText;
        CVoteManager::AddUser(&question, user);
        question.nTotal = static_cast<int>(question.vecUser.size());
        any = true;
        continue;
      }
      bool matched = false;
      for (CVoteAnwser& answer : question.vecAnswer) {
        if (answer.strId != item.strAnswerId) continue;
        answer.bSelected = 1;
        CVoteManager::AddUser(&answer, user);
        answer.nTotal = static_cast<int>(answer.vecUser.size());
        matched = true;
      }
      // An unknown answer id must not count the user as having answered the question.
      if (!matched) continue;
      CVoteManager::AddUser(&question, user);
      question.nTotal = static_cast<int>(question.vecUser.size());
      any = true;
    }
  }
  // Done once per call however many items matched, and not at all when none did.
  if (any) CVoteManager::AddUser(&group, user);
}

void ModuleVote::SendSubmit(const CVoteGroup& group) {
  std::string xml;
  encode_submit_stream(xml, CVoteManager::ACTION_SUBMIT, &group);
  // The send result is not passed on, so SubmitGroup returns TRUE whatever the session answers.
  SendVoteData(VOTE_CMD_FEEDBACK, group.strId, xml, MyConfigUser());
}

BOOL ModuleVote::AddThirdURL(const std::string& url) {
  if (!IsReady()) return FALSE;
  pdu_vote_posturl msg(url);
  CDataPackage pkg(static_cast<unsigned>(msg.GetLength()));
  // As in DelGroup, a failed encode is passed over: nothing is broadcast, yet the address is
  // reported and the result is TRUE. Only a broadcast error gives FALSE.
  if (msg.encode(pkg) && Broadcast(m_defChan4All, 1, pkg, 0) != 0) return FALSE;
  if (CorvaneImpl* f = Facade()) f->OnVotePostUrl(url, MyConfigUser());
  return TRUE;
}

BOOL ModuleVote::FeedBackGroup(const std::string& xml) {
  if (!IsReady()) return FALSE;
  // Only the list is copied; its pointers still lead to the manager's votes, so the decoder works
  // on those.
  std::list<CVoteGroup*> groups = m_voteManager.Groups();
  return decode_submit_and_update(groups, xml) ? TRUE : FALSE;
}
