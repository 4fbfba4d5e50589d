// corvane: own unit (its file-local names are also those of another unit in its library)
// Answer cards: one quick question with numbered options at a time, carried in the vote
// messages (version-3 documents, printed without a declaration). The engine keeps no card
// timer: the time-out only travels to the attendees.
#include <tinyxml.h>

#include <algorithm>

#include "engine/base/log_wrapper.h"
#include "engine/modules/vote/module_vote.h"
#include "engine/modules/vote/vote_streams.h"
#include "engine/room/room_xml.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"

namespace {

CorvaneImpl* Facade() {
  return Singleton<CorvaneImpl>::existing();
}

const char* CardTypeText(int type) {
  // Anything but 1 is written as "multi", and CardTypeOf reads anything but "single" as 2, so a
  // type 3 arrives as 2.
  return type == 1 ? "single" : "multi";
}

int CardTypeOf(const TiXmlElement* question) {
  return XmlAttribute(question, "type") == "single" ? 1 : 2;
}

// "module" and its "command" with the given type and id; the caller adds the rest.
TiXmlElement* CardModule(const std::string& cmdId, const char* type, TiXmlElement*& command) {
  // The module owns the command once it is linked. The caller gets both pointers but is
  // responsible for the module alone, and hands it to Print to be deleted.
  auto* module = new TiXmlElement("module");
  module->SetAttribute("name", "vote");
  module->SetAttribute("ver", "3");
  command = new TiXmlElement("command");
  command->SetAttribute("id", cmdId);
  command->SetAttribute("type", type);
  module->LinkEndChild(command);
  return module;
}

TiXmlElement* AddChild(TiXmlElement* parent, const char* name) {
  auto* child = new TiXmlElement(name);
  // The parent takes ownership here; the returned pointer is for filling in the child and must not
  // be deleted.
  parent->LinkEndChild(child);
  return child;
}

// Consumes the tree: the text is taken first, then the module and everything linked under it is
// deleted. Pointers to the command, question or items are dead after this call.
std::string Print(TiXmlElement* module) {
  std::string text = vote_xml::PrintElement(module);
  delete module;
  return text;
}

// The three elements every received card document needs; false when one is missing.
bool CardElements(TiXmlElement* module, TiXmlElement*& command, TiXmlElement*& question) {
  // A null module leaves both outputs untouched, so callers start them at null.
  if (!module) return false;
  command = module->FirstChildElement("command");
  question = command ? command->FirstChildElement("question") : nullptr;
  return question != nullptr;
}

}  // namespace

int ModuleVote::SendCard(uint8 command, const std::string& xml) {
  // Card messages carry the current command ID, so it has to be set before sending.
  const int rv = SendVoteData(command, m_currentCardCmdId, xml, vote_users::MyId());
  // A message that could not be encoded counts as sent here, so the card operations return FALSE
  // only for a session code.
  return rv == -1 ? 0 : rv;
}

BOOL ModuleVote::CardPublish(int type, const std::list<std::pair<int, std::string>>& items, int timeout) {
  // Each card gets two fresh IDs: one for the command, carried by the card's later messages too,
  // and one for its question. The options and submitters of the previous card are emptied with
  // them, or its answers would count in this one. All this happens before the send, so the old
  // card is gone even when the result is FALSE.
  m_currentCardCmdId = CreateUUID();
  m_currentCardId = CreateUUID();
  m_lstCardItem.clear();
  m_lstCardSubmitter.clear();
  m_nCardType = type;
  TiXmlElement* command = nullptr;
  TiXmlElement* module = CardModule(m_currentCardCmdId, "publish_card", command);
  // The time-out travels in the attribute named "timestamp", and OnCardPublished reads it back
  // from there.
  command->SetAttribute("timestamp", timeout);
  TiXmlElement* question = AddChild(command, "question");
  question->SetAttribute("id", m_currentCardId);
  question->SetAttribute("type", CardTypeText(type));
  for (const auto& [number, text] : items) {
    TiXmlElement* item = AddChild(question, "item");
    item->SetAttribute("id", number);
    AddCdataText(item, text);
    CardItem card;
    card.nId = number;
    card.strText = text;
    // Kept in published order with no users yet; OnCardSubmitted fills in the users and
    // CardPublishResult counts them.
    m_lstCardItem.push_back(card);
  }
  return SendCard(CARD_CMD_PUBLISH, Print(module)) == 0 ? TRUE : FALSE;
}

BOOL ModuleVote::CardPublishResult(const std::list<int>& rightItemIds) {
  // OnCardEnd empties both IDs, so results are refused once the card has ended.
  if (m_currentCardCmdId.empty() || m_currentCardId.empty()) {
    LOG_THIS_WARN("ModuleVote::CardPublishResult: m_currentCardCmdId or m_currentCardId is empty!");
    return FALSE;
  }
  TiXmlElement* command = nullptr;
  TiXmlElement* module = CardModule(m_currentCardCmdId, "publish_cardresult", command);
  TiXmlElement* question = AddChild(command, "question");
  question->SetAttribute("id", m_currentCardId);
  question->SetAttribute("type", CardTypeText(m_nCardType));
  // Counts users, not choices. If one user picks options 1 and 2 and another picks only 2, this
  // total is 2 while the items get 1 and 2, so the item totals can add up to more.
  question->SetAttribute("total", static_cast<int>(m_lstCardSubmitter.size()));
  for (CardItem& card : m_lstCardItem) {
    // Worked out anew for each option, so a second call with other IDs clears the earlier marks.
    // IDs that match no option have no effect.
    card.bCorrect = std::find(rightItemIds.begin(), rightItemIds.end(), card.nId) != rightItemIds.end() ? 1 : 0;
    TiXmlElement* item = AddChild(question, "item");
    item->SetAttribute("id", card.nId);
    item->SetAttribute("total", static_cast<int>(card.lstUser.size()));
    item->SetAttribute("correct", card.bCorrect ? "true" : "false");
    AddCdataText(item, card.strText);
  }
  return SendCard(CARD_CMD_PUBLISHRESULT, Print(module)) == 0 ? TRUE : FALSE;
}

BOOL ModuleVote::CardSubmit(const std::list<int>& itemIds) {
  if (m_currentCardCmdId.empty() || m_currentCardId.empty()) {
    LOG_THIS_WARN("ModuleVote::CardSubmit: m_currentCardCmdId or m_currentCardId is empty!");
    return FALSE;
  }
  const Config* config = Singleton<Config>::instance();
  const std::string me = UserIdText(vote_users::MyId());
  // Not built with CardModule, because a submission also names the submitter and the meeting on
  // the module element.
  auto* module = new TiXmlElement("module");
  module->SetAttribute("name", "vote");
  // OnCardSubmitted falls back on this attribute when the session gives sender 0; it does not read
  // the copy on the command.
  module->SetAttribute("userid", me);
  module->SetAttribute("ver", "3");
  module->SetAttribute("username", vote_users::MyName());
  module->SetAttribute("live", "true");
  module->SetAttribute("confid", config->m_initParam.strConfId);
  module->SetAttribute("siteid", UserIdText(config->m_initParam.llSiteId));
  TiXmlElement* command = AddChild(module, "command");
  command->SetAttribute("id", m_currentCardCmdId);
  command->SetAttribute("type", "submit_card");
  command->SetAttribute("userid", me);
  TiXmlElement* question = AddChild(command, "question");
  question->SetAttribute("id", m_currentCardId);
  // Only option IDs are sent. An empty list gives a question without items, which OnCardSubmitted
  // takes as a submission with nothing chosen.
  for (int id : itemIds) AddChild(question, "item")->SetAttribute("id", id);
  return SendCard(CARD_CMD_SUBMIT, Print(module)) == 0 ? TRUE : FALSE;
}

BOOL ModuleVote::CardEnd() {
  // Only the command and the current command ID go out, with no document. The card's state is not
  // emptied here but in OnCardEnd.
  return SendCard(CARD_CMD_FINISH, std::string()) == 0 ? TRUE : FALSE;
}

void ModuleVote::OnCardPublished(TiXmlElement* module) {
  TiXmlElement *command = nullptr, *question = nullptr;
  // An incomplete document is dropped before any state changes; the result and submission handlers
  // do the same.
  if (!CardElements(module, command, question)) return;
  m_currentCardCmdId = XmlAttribute(command, "id");
  const int timeout = static_cast<int>(vote_xml::Number(command, "timestamp"));
  m_currentCardId = XmlAttribute(question, "id");
  m_nCardType = CardTypeOf(question);
  // The options are collected for the application only; the counting list m_lstCardItem is filled
  // by CardPublish.
  std::list<std::pair<int, std::string>> items;
  for (const TiXmlElement* item = question->FirstChildElement("item"); item; item = item->NextSiblingElement("item"))
    items.emplace_back(static_cast<int>(vote_xml::Number(item, "id")), vote_xml::Text(item));
  if (CorvaneImpl* f = Facade()) f->OnCardPublish(m_nCardType, items, timeout);
}

void ModuleVote::OnCardResultPublished(TiXmlElement* module) {
  TiXmlElement *command = nullptr, *question = nullptr;
  if (!CardElements(module, command, question)) return;
  // Each entry is a total and a correct mark without the option's ID, so the application can match
  // them by position only. Keep the document's order. The numbers come from the message, not from
  // the local counts.
  std::list<std::pair<int, bool>> items;
  for (const TiXmlElement* item = question->FirstChildElement("item"); item; item = item->NextSiblingElement("item"))
    items.emplace_back(static_cast<int>(vote_xml::Number(item, "total")), XmlAttribute(item, "correct") == "true");
  if (CorvaneImpl* f = Facade())
    f->OnCardResultPublish(CardTypeOf(question), static_cast<int>(vote_xml::Number(question, "total")), items);
}

void ModuleVote::OnCardSubmitted(TiXmlElement* module, long long sender) {
  TiXmlElement *command = nullptr, *question = nullptr;
  if (!CardElements(module, command, question)) return;
  // The session's sender is who submitted; the text's "userid" only for the server's messages.
  const long long submitter = sender != 0 ? sender : vote_xml::Number(module, "userid");
  std::list<int> chosen;
  for (const TiXmlElement* item = question->FirstChildElement("item"); item; item = item->NextSiblingElement("item"))
    chosen.push_back(static_cast<int>(vote_xml::Number(item, "id")));
  // Removing before adding makes a new submission replace the old one. A user who chose 1 and 2
  // and then sends only 2 leaves option 1, stays once in option 2 and counts once as a submitter.
  m_lstCardSubmitter.remove(submitter);
  m_lstCardSubmitter.push_back(submitter);
  for (CardItem& card : m_lstCardItem) {
    // Runs for each option, chosen or not, because the user may be giving up an earlier choice.
    card.lstUser.remove(submitter);
    if (std::find(chosen.begin(), chosen.end(), card.nId) != chosen.end()) card.lstUser.push_back(submitter);
  }
  if (CorvaneImpl* f = Facade()) f->OnCardSubmit(submitter, chosen);
}

void ModuleVote::OnCardEnd() {
  // With the IDs empty, CardPublishResult and CardSubmit refuse until another card is published or
  // received. The counts go too, so results have to be published before this runs.
  m_currentCardCmdId.clear();
  m_currentCardId.clear();
  m_nCardType = 0;
  m_lstCardItem.clear();
  m_lstCardSubmitter.clear();
  if (CorvaneImpl* f = Facade()) f->OnCardEnd();
}
