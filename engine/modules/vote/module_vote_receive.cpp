// corvane: own unit (its file-local names are also those of another unit in its library)
// What the other clients and the server send on the vote session: votes and their changes,
// submissions, results, the external vote page, answer cards and first-to-answer rounds.
#include <tinyxml.h>

#include "engine/base/log_wrapper.h"
#include "engine/modules/vote/module_vote.h"
#include "engine/modules/vote/vote_streams.h"
#include "engine/room/room_xml.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"

namespace {

// Role bits that may administer votes, cards and rounds: host, presenter, panelist.
constexpr DWORD kAdminRoles = 1 | 2 | 4;
// The pseudo command of the external vote page in the refusal log.
constexpr int kPostUrlCommand = 0x701;

// The result may be null, so callers test it before raising an event; the module's own state is
// updated whether or not a facade exists.
CorvaneImpl* Facade() {
  return Singleton<CorvaneImpl>::existing();
}

// Lists the commands that ReceiveData puts through the role check. Vote feedback, card submissions
// and round claims are left to the default case, so a client with no administering role can still
// send them. A new command that changes what others see has to be added here, or it is handled for
// whoever sends it.
bool IsAdministration(uint8 command) {
  switch (command) {
    case VOTE_CMD_NEW:
    case VOTE_CMD_DEL:
    case VOTE_CMD_PUSHWEB:
    case VOTE_CMD_FINISH:
    case VOTE_CMD_PUSHRESULT:
    case CARD_CMD_PUBLISH:
    case CARD_CMD_PUBLISHRESULT:
    case CARD_CMD_FINISH:
    case VIE_TO_ANSWER_FIRST_START:
    case VIE_TO_ANSWER_FIRST_END:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Unicast and broadcast messages take the same path: the bytes are wrapped in a package and
// recieveVoteData decodes them. The session's sender id travels beside the package, because the
// handlers prefer it to a user id written in the message.
void ModuleVote::OnUnicast(DATAFLAG, LONGLONG sender, const BYTE* data, DWORD length) {
  if (!data) return;
  CDataPackage pkg(length, reinterpret_cast<const char*>(data), CDataPackage::DONT_DELETE, length);
  recieveVoteData(pkg, sender);
}

void ModuleVote::OnBroadcast(DATAFLAG, LONGLONG sender, DWORD, const BYTE* data, DWORD length) {
  if (!data) return;
  CDataPackage pkg(length, reinterpret_cast<const char*>(data), CDataPackage::DONT_DELETE, length);
  recieveVoteData(pkg, sender);
}

// Sender 0 stands for the server and passes without a role lookup. Another sender needs a known
// role sharing a bit with kAdminRoles: role 4 passes since 4 & 7 is 4, role 8 fails since 8 & 7 is
// 0. A sender whose role can't be found is refused too. Command 0 marks the external page, which
// is logged as 0x701.
bool ModuleVote::MayAdminister(long long sender, uint8 command) const {
  if (sender == 0) return true;
  DWORD role = 0;
  if (vote_users::Role(sender, role) && (role & kAdminRoles) != 0) return true;
  LOG_THIS_WARN("ModuleVote::recieveVoteData: refused, sender = " << sender << ", command = "
                                                                   << (command ? static_cast<int>(command) : kPostUrlCommand));
  return false;
}

// The type is peeked first because each PDU type is decoded by its own struct. A message that
// fails to decode, or is of a third type, is dropped without an event.
void ModuleVote::recieveVoteData(CDataPackage& pkg, long long sender) {
  uint16 type = 0;
  if (!PeekVotePduType(pkg, type)) return;
  if (type == PDU_TYPE_VOTE_POSTURL) {
    pdu_vote_posturl msg;
    if (!msg.decode(pkg)) return;
    LOG_THIS_INFO("ModuleVote::recieveVoteData, PDU_TYPE_VOTE_POSTURL, url=" << msg.url << ", SenderId=" << sender);
    // The page message has no vote command, so it is checked here rather than in ReceiveData.
    if (!MayAdminister(sender, 0)) return;
    if (CorvaneImpl* f = Facade()) f->OnVotePostUrl(msg.url, 0);
    return;
  }
  if (type != PDU_TYPE_VOTE_DATA) return;
  pdu_vote_data msg;
  if (!msg.decode(pkg)) return;
  ReceiveData(msg, sender);
}

// The role check comes before the switch, so a refused message changes no state and raises no
// event. Handlers for votes get the resolved actor, while feedback, cards and rounds get the raw
// sender: they need to see 0 to know that the user must be read from the document.
void ModuleVote::ReceiveData(pdu_vote_data& msg, long long sender) {
  if (IsAdministration(msg.command) && !MayAdminister(sender, msg.command)) return;
  // The session knows who sent the message; the owner field counts only for the server's.
  const long long actor = sender != 0 ? sender : msg.owner;
  CorvaneImpl* f = Facade();
  CVoteGroup* held = nullptr;
  switch (msg.command) {
    case VOTE_CMD_NEW:
      ReceiveNew(msg, actor);
      return;
    case VOTE_CMD_DEL:
      // The event is raised before DelGroup because it hands out the manager's own group, which
      // must still be held while the callback runs. An unknown id raises nothing.
      if ((held = m_voteManager.Query(msg.id)) && f) f->OnVoteDel(held, actor);
      DelGroup(msg.id, 0);
      return;
    case VOTE_CMD_PUSHWEB:
      if (!(held = m_voteManager.Query(msg.id))) return;
      // The held vote's own bForce is passed back in, so the message can't change that setting. A
      // vote not held here is ignored.
      PublishGroup(msg.id, 0, held->bForce);
      if (f) f->OnVotePublish(held, actor);
      return;
    case VOTE_CMD_FEEDBACK:
      ReceiveFeedback(msg, sender);
      return;
    case VOTE_CMD_FINISH:
      // The deadline is applied before the lookup and the event, the reverse of a deletion, so the
      // application is told about a vote that is already closed.
      DeadlineGroup(msg.id, 0);
      if ((held = m_voteManager.Query(msg.id)) && f) f->OnVoteDeadline(held, actor);
      return;
    case VOTE_CMD_PUSHRESULT:
      ReceivePushResult(msg, actor);
      return;
    case CARD_CMD_PUBLISH:
    case CARD_CMD_PUBLISHRESULT:
    case CARD_CMD_SUBMIT:
    case CARD_CMD_FINISH:
      ReceiveCard(msg, sender);
      return;
    case VIE_TO_ANSWER_FIRST_START:
    case VIE_TO_ANSWER_FIRST_END:
    case VIE_TO_ANSWER_FIRST_SUBMIT:
      ReceiveRound(msg, sender);
      return;
    default:
      return;
  }
}

// The decoded groups belong to this method and are deleted after AddGroup has seen them. The event
// therefore uses the group queried from the manager, not the decoded one. It is raised once, for
// the message's id: a stream holding v1 and v2 under id v1 adds both and reports v1.
void ModuleVote::ReceiveNew(const pdu_vote_data& msg, long long actor) {
  std::list<CVoteGroup*> groups;
  decode_vote_stream(groups, msg.xml, 0);
  for (CVoteGroup* group : groups) {
    group->llOwner = actor;
    AddGroup(group, 0);
    delete group;
  }
  if (CVoteGroup* held = m_voteManager.Query(msg.id))
    if (CorvaneImpl* f = Facade()) f->OnVoteAdd(held, actor);
}

// Handles two kinds of submission. One whose command type is submit_card goes to the card code
// before any vote lookup, since its id names a card command and not a vote. The element pointers
// belong to doc and stay null when the text doesn't parse; the id then comes from the message
// alone.
void ModuleVote::ReceiveFeedback(const pdu_vote_data& msg, long long sender) {
  TiXmlDocument doc;
  TiXmlElement* module = nullptr;
  TiXmlElement* command = nullptr;
  if (vote_xml::Parse(msg.xml, doc) && (module = doc.FirstChildElement("module")))
    command = module->FirstChildElement("command");
  if (command && XmlAttribute(command, "type") == "submit_card") {
    OnCardSubmitted(module, sender);
    return;
  }
  std::string id = msg.id;
  if (id.empty() && command) id = XmlAttribute(command, "id");
  // The session's sender wins over the document: sender 7 with userid 9 counts as 7, while sender
  // 0 with userid 33 counts as 33.
  const long long submitter = sender != 0 ? sender : (module ? vote_xml::Number(module, "userid") : 0);
  CVoteGroup* group = m_voteManager.Query(id);
  // Answers that arrive after the deadline or after the results are out are dropped here, without
  // an event.
  if (!group || group->bDeadline || group->bResultPublished) return;
  // Until the module is ready the answers are not merged into the held votes, yet the submission
  // is still reported below.
  if (IsReady()) {
    std::list<CVoteGroup*> groups = m_voteManager.Groups();
    decode_submit_and_update(groups, msg.xml, submitter);
  }
  if (CorvaneImpl* f = Facade()) f->OnVoteSubmit(group, submitter);
}

void ModuleVote::ReceivePushResult(const pdu_vote_data& msg, long long actor) {
  PublishResultGroup(msg.id, 0);
  CVoteGroup* group = m_voteManager.Query(msg.id);
  if (!group) return;
  // Rank and total start out empty and zero and are stored even if the document has no publish
  // command, so values from an earlier result don't linger. They are set before the event, whose
  // receiver reads them from the group.
  std::string rank;
  DWORD total = 0;
  TiXmlDocument doc;
  if (vote_xml::Parse(msg.xml, doc)) {
    const TiXmlElement* module = doc.FirstChildElement("module");
    const TiXmlElement* command = module ? module->FirstChildElement("command") : nullptr;
    if (command && XmlAttribute(command, "type") == "publish") {
      rank = XmlAttribute(command, "rank");
      total = static_cast<DWORD>(vote_xml::Number(command, "total"));
    }
  }
  group->strRank = rank;
  group->nSubmitTotal = total;
  if (CorvaneImpl* f = Facade()) f->OnVotePublishResult(group, actor);
}

void ModuleVote::ReceiveCard(const pdu_vote_data& msg, long long sender) {
  // The end is handled before parsing because its message may have an empty body, which would
  // otherwise be dropped as unparsable.
  if (msg.command == CARD_CMD_FINISH) {
    OnCardEnd();
    return;
  }
  TiXmlDocument doc;
  if (!vote_xml::Parse(msg.xml, doc)) return;
  TiXmlElement* module = doc.FirstChildElement("module");
  // Publishing and results have already passed the role check, so their handlers need no sender.
  // The last branch can only be a submission, as ReceiveData sends no other command here.
  if (msg.command == CARD_CMD_PUBLISH)
    OnCardPublished(module);
  else if (msg.command == CARD_CMD_PUBLISHRESULT)
    OnCardResultPublished(module);
  else
    OnCardSubmitted(module, sender);
}

void ModuleVote::ReceiveRound(const pdu_vote_data& msg, long long sender) {
  // As with cards, the end needs no document and must not depend on one being parsed.
  if (msg.command == VIE_TO_ANSWER_FIRST_END) {
    OnVieToAnswerFirstEnd();
    return;
  }
  TiXmlDocument doc;
  if (!vote_xml::Parse(msg.xml, doc)) return;
  TiXmlElement* module = doc.FirstChildElement("module");
  if (!module) return;
  if (msg.command == VIE_TO_ANSWER_FIRST_START)
    OnVieToAnswerFirstStart(module);
  else
    OnVieToAnswerFirstSubmit(module, sender);
}
