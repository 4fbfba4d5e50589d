// ModuleVote: the meeting module of the vote session (type 6). It keeps the meeting's votes
// (CVoteManager), sends every change the local user makes (add or edit, delete, publish, close,
// publish results, submit, an external vote page) to the other clients as a vote message on its
// default channel, applies what it receives and reports each change through the facade's
// IVoteEvent forwarders. The same messages carry the answer cards and the first-to-answer
// rounds. At its first ready moment in the process it downloads the meeting's vote templates and
// imports the votes no earlier client has imported (the imported-vote list, resource type 29).
//
// A process-wide singleton (Singleton<ModuleVote>), made on first use; the room binds it to the
// vote session and deletes it when the room ends. It owns its votes and one download object.
//
// Decisions beyond the message formats, each tested:
// - Who acted is the session's sender whenever it is not 0 (the server); the user id that a
//   message's XML or owner field names counts only for sender 0. A claimant of a round is named
//   as the room knows the user.
// - Administration (a new or edited vote, delete, publish, close, publish results, the external
//   vote page; publishing a card, its result and its end; starting and ending a round) is
//   obeyed only from sender 0 or a user whose role bits hold 1, 2 or 4 (host, presenter,
//   panelist); anything else is dropped with a WARN naming the sender and the command.
//   Submissions and claims stay open to all.
// - The imported-vote list records only the template votes that were added and sent; an id of
//   more than 255 bytes does not fit its length byte and is not recorded (WARN).
//
// Threads: engine main thread only (session callbacks, the facade's commands, the download).
#pragma once

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "engine/http/http_get_file.h"
#include "engine/modules/base/module_base.h"
#include "engine/modules/vote/vote_manager.h"
#include "engine/modules/vote/vote_pdu.h"

class TiXmlElement;

// One option of the answer card this client published.
struct CardItem {
  int nId = 0;
  std::string strText;
  BYTE bCorrect = 0;
  std::list<long long> lstUser;  // users whose latest choice includes it
};

class ModuleVote : public ModuleBase, public IHttpGetFileSink {
 public:
  // The imported-vote list: a module resource of this type.
  static constexpr uint16 kImportedVotesType = 29;

  ModuleVote();
  ~ModuleVote() override;

  // ---- session callbacks ----
  void OnRegisterConfirm(int result, const CSimpleResource* resources, DWORD count, IFileBlock* fileBlock) override;
  void OnUnRegister(int reason) override;
  void OnUpdateResource(DWORD count, CUpdateResource* updates) override;
  void OnUnicast(DATAFLAG flag, LONGLONG sender, const BYTE* data, DWORD length) override;
  void OnBroadcast(DATAFLAG flag, LONGLONG sender, DWORD channel, const BYTE* data, DWORD length) override;
  // urls: a std::list<std::string> of vote template addresses; null changes nothing.
  virtual void SetFeature(void* urls);

  // ---- IHttpGetFileSink ----
  void OnDownloadResult(int result, IHttpGetFile* file) override;
  void OnDownloadPercent(BYTE, IHttpGetFile*) override {}

  // ---- votes (false while not ready) ----
  BOOL AddGroup(CVoteGroup* group, BYTE send);
  BOOL DelGroup(const std::string& id, BYTE send);
  BOOL PublishGroup(const std::string& id, BYTE send, BYTE bForceAnswer);
  BOOL PublishResultGroup(const std::string& id, BYTE send);
  BOOL SubmitGroup(const std::string& id, const std::list<CVoteResultItem>& results);
  BOOL DeadlineGroup(const std::string& id, BYTE send);
  BOOL AddThirdURL(const std::string& url);
  BOOL FeedBackGroup(const std::string& xml);

  // ---- templates, import, export ----
  void DownloadTemplate();
  BOOL ImportFromUrl(const std::string& xml);
  BOOL VoteImport(const std::string& xml);
  BOOL VoteImportData(std::list<CVoteGroup>& groups);
  BOOL VoteExport(std::string& out);

  // ---- answer cards ----
  BOOL CardPublish(int type, const std::list<std::pair<int, std::string>>& items, int timeout);
  BOOL CardPublishResult(const std::list<int>& rightItemIds);
  BOOL CardSubmit(const std::list<int>& itemIds);
  BOOL CardEnd();

  // ---- first-to-answer rounds ----
  BOOL VieToAnswerFirstStart(int nDurationSec, int nDelaySec);
  BOOL VieToAnswerFirstEnd();
  BOOL VieToAnswerFirstSubmit();

  // The received-message dispatch, with the session's sender.
  void recieveVoteData(CDataPackage& pkg, long long sender);

  // State for tests and the facade.
  CVoteManager& Votes() { return m_voteManager; }
  const std::list<CardItem>& CardItems() const { return m_lstCardItem; }
  const std::list<long long>& CardSubmitters() const { return m_lstCardSubmitter; }
  const std::string& CardCmdId() const { return m_currentCardCmdId; }
  const std::string& CardId() const { return m_currentCardId; }
  int CardType() const { return m_nCardType; }
  const std::string& RoundCmdId() const { return m_strVietoAnswerFirstCmdID; }
  const std::string& RoundId() const { return m_strVietoAnswerFirstID; }
  const std::list<std::string>& TemplateUrls() const { return m_lstTemplateUrl; }
  // For tests: the download object the templates go through (one reference taken, the old one
  // released).
  void UseDownload(IHttpGetFile* download);

 private:
  // Sends one vote message on the default channel: 0 sent, -1 not encoded, else the session's
  // code.
  int SendVoteData(uint8 command, const std::string& id, const std::string& xml, long long owner);
  static long long MyConfigUser();
  // Whether sender may send this administrative command; a refusal is logged.
  bool MayAdminister(long long sender, uint8 command) const;
  void ReceiveData(pdu_vote_data& msg, long long sender);
  void ReceiveNew(const pdu_vote_data& msg, long long actor);
  void ReceiveFeedback(const pdu_vote_data& msg, long long sender);
  void ReceivePushResult(const pdu_vote_data& msg, long long actor);
  void ReceiveCard(const pdu_vote_data& msg, long long sender);
  void ReceiveRound(const pdu_vote_data& msg, long long sender);
  void DoSubmit(CVoteGroup& group, const std::list<CVoteResultItem>& results, long long user);
  void SendSubmit(const CVoteGroup& group);

  void OnCardPublished(TiXmlElement* module);
  void OnCardResultPublished(TiXmlElement* module);
  void OnCardSubmitted(TiXmlElement* module, long long sender);
  void OnCardEnd();
  int SendCard(uint8 command, const std::string& xml);

  void OnVieToAnswerFirstStart(TiXmlElement* module);
  void OnVieToAnswerFirstSubmit(TiXmlElement* module, long long sender);
  void OnVieToAnswerFirstEnd();
  int SendRound(uint8 command, const std::string& xml);

  std::string m_strVietoAnswerFirstCmdID;
  std::string m_strVietoAnswerFirstID;
  std::list<std::string> m_lstTemplateUrl;
  IHttpGetFile* m_pHttpGetFile = nullptr;
  CVoteManager m_voteManager;
  std::list<CardItem> m_lstCardItem;
  std::list<long long> m_lstCardSubmitter;
  std::string m_currentCardId;
  std::string m_currentCardCmdId;
  int m_nCardType = 0;
};

// The room's user list as this module reads it: the local user's id and name, and a known
// user's role bits and name.
namespace vote_users {
long long MyId();
std::string MyName();
// false when the room does not know the user.
bool Role(long long user, DWORD& role);
bool Name(long long user, std::string& name);
}  // namespace vote_users
