// corvane: own unit (its file-local names are also those of another unit in its library)
// First-to-answer rounds: the engine carries the start, the claims and the end (version-4
// documents, printed without a declaration); it keeps no timer and decides no winner.
#include <tinyxml.h>

#include "engine/base/log_wrapper.h"
#include "engine/modules/vote/module_vote.h"
#include "engine/modules/vote/vote_streams.h"
#include "engine/room/room_xml.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"

namespace {

// May return null; the round's ids are stored or cleared even then, and just the event is left
// out.
CorvaneImpl* Facade() {
  return Singleton<CorvaneImpl>::existing();
}

// "module" with its "command" of the given type and id; the caller adds the rest.
TiXmlElement* RoundCommand(TiXmlElement& module, const std::string& cmdId, const char* type) {
  // LinkEndChild gives the new command to the module, which deletes it along with itself. The
  // returned pointer is thus valid only while the caller's module lives and must not be deleted.
  module.SetAttribute("name", "vote");
  module.SetAttribute("ver", "4");
  auto* command = new TiXmlElement("command");
  command->SetAttribute("id", cmdId);
  command->SetAttribute("type", type);
  module.LinkEndChild(command);
  return command;
}

}  // namespace

// Sends under the current command id and the local user's id. A result of -1 is turned into 0, so
// the callers, which compare with 0, report it as success; another nonzero result, such as 10001,
// becomes FALSE.
int ModuleVote::SendRound(uint8 command, const std::string& xml) {
  const int rv = SendVoteData(command, m_strVietoAnswerFirstCmdID, xml, vote_users::MyId());
  return rv == -1 ? 0 : rv;
}

// Both ids are replaced before sending, since the document and the message carry them. They stay
// replaced if sending fails, and a second start simply takes over from the first. No event is
// raised on this side.
BOOL ModuleVote::VieToAnswerFirstStart(int nDurationSec, int nDelaySec) {
  LOG_THIS_INFO("ModuleVote::VieToAnswerFirstStart, nDurationSec = " << nDurationSec << ", nDelaySec = " << nDelaySec);
  m_strVietoAnswerFirstCmdID = CreateUUID();
  m_strVietoAnswerFirstID = CreateUUID();
  TiXmlElement module("module");
  TiXmlElement* command = RoundCommand(module, m_strVietoAnswerFirstCmdID, "vietoanswerfirst_start");
  auto* round = new TiXmlElement("vietoanswerfirst");
  round->SetAttribute("id", m_strVietoAnswerFirstID);
  round->SetAttribute("duration", nDurationSec);
  round->SetAttribute("delay", nDelaySec);
  command->LinkEndChild(round);
  return SendRound(VIE_TO_ANSWER_FIRST_START, vote_xml::PrintElement(&module)) == 0 ? TRUE : FALSE;
}

// Sending the end leaves the stored ids alone; they are cleared in OnVieToAnswerFirstEnd, when an
// end is received.
BOOL ModuleVote::VieToAnswerFirstEnd() {
  TiXmlElement module("module");
  RoundCommand(module, m_strVietoAnswerFirstCmdID, "vietoanswerfirst_end");
  return SendRound(VIE_TO_ANSWER_FIRST_END, vote_xml::PrintElement(&module)) == 0 ? TRUE : FALSE;
}

// Doesn't require a known round: with none, the claim goes out with an empty command id. The user
// id and name are written into the text, though a receiver falls back on them only when the
// session or the room can't supply its own.
BOOL ModuleVote::VieToAnswerFirstSubmit() {
  TiXmlElement module("module");
  TiXmlElement* command = RoundCommand(module, m_strVietoAnswerFirstCmdID, "vietoanswerfirst_submic");
  command->SetAttribute("userid", UserIdText(vote_users::MyId()));
  command->SetAttribute("username", vote_users::MyName());
  return SendRound(VIE_TO_ANSWER_FIRST_SUBMIT, vote_xml::PrintElement(&module)) == 0 ? TRUE : FALSE;
}

void ModuleVote::OnVieToAnswerFirstStart(TiXmlElement* module) {
  const TiXmlElement* command = module ? module->FirstChildElement("command") : nullptr;
  if (!command) return;
  // The command id is stored before the round element is looked for. A start without that element
  // therefore changes the command id, keeps the old round id and raises nothing.
  m_strVietoAnswerFirstCmdID = XmlAttribute(command, "id");
  const TiXmlElement* round = command->FirstChildElement("vietoanswerfirst");
  if (!round) return;
  m_strVietoAnswerFirstID = XmlAttribute(round, "id");
  const int duration = static_cast<int>(vote_xml::Number(round, "duration"));
  // A missing attribute counts as 0: a round with duration 15 and no delay is reported as 15 and
  // 0.
  const int delay = static_cast<int>(vote_xml::Number(round, "delay"));
  LOG_THIS_INFO("ModuleVote::OnVieToAnswerFirstStart, m_strVietoAnswerFirstCmdID = "
                << m_strVietoAnswerFirstCmdID << ", m_strVietoAnswerFirstID = " << m_strVietoAnswerFirstID
                << ", duration = " << duration << ", delay = " << delay);
  if (CorvaneImpl* f = Facade()) f->OnVieToAnswerFirstStart(duration, delay);
}

// Claims are passed on as they arrive, without comparing their command id with the current round,
// so judging order and lateness is left to the application.
void ModuleVote::OnVieToAnswerFirstSubmit(TiXmlElement* module, long long sender) {
  const TiXmlElement* command = module ? module->FirstChildElement("command") : nullptr;
  if (!command) return;
  // The session's sender claims; the text names the claimant only in the server's messages.
  const long long user = sender != 0 ? sender : vote_xml::Number(command, "userid");
  std::string name;
  // The name the room knows comes first. A claim sent by user 7 but written as user 9, "Mallory",
  // is reported as 7 with the room's name; the written name is used when the room doesn't know the
  // user.
  if (!vote_users::Name(user, name)) name = XmlAttribute(command, "username");
  LOG_THIS_INFO("ModuleVote::OnVieToAnswerFirstSubmit, user id = " << user << ", user name = " << name);
  if (CorvaneImpl* f = Facade()) f->OnVieToAnswerFirstSubmit(user, name);
}

void ModuleVote::OnVieToAnswerFirstEnd() {
  // The ids are cleared before the event, so a callback that starts a new round at once keeps the
  // ids it has just created.
  m_strVietoAnswerFirstCmdID.clear();
  m_strVietoAnswerFirstID.clear();
  if (CorvaneImpl* f = Facade()) f->OnVieToAnswerFirstEnd();
}
