#include "engine/modules/vote/vote_streams.h"
#include "engine/room/room_xml.h"

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/base/log_wrapper.h"
#include "engine/base/util_api.h"
#include "engine/sdk/config.h"
#include "engine/sdk/singleton.h"

namespace vote_xml {

long long Number(const TiXmlElement* element, const char* name, bool* present) {
  const char* value = element->Attribute(name);
  if (present) *present = value != nullptr;
  if (!value) return 0;
  const char* p = value;
  while (*p == ' ' || *p == '\t') ++p;
  errno = 0;
  // Ids travel as "%llu": digits beyond the signed range are the same 64 bits.
  if (*p == '-') return strtoll(p, nullptr, 10);
  return static_cast<long long>(strtoull(p, nullptr, 10));
}

std::string Text(const TiXmlElement* element) {
  const char* text = element ? element->GetText() : nullptr;
  return text ? text : std::string();
}

bool Parse(const std::string& xml, TiXmlDocument& doc) {
  std::string why;
  if (XmlBounds::Parse(xml, kVoteXmlLimits, doc, why)) return true;
  LOG_WARN("vote_xml::Parse: a document of " << xml.size() << " bytes is dropped: " << why);
  return false;
}

std::string PrintElement(TiXmlElement* module) {
  TiXmlPrinter printer;
  module->Accept(&printer);
  return printer.CStr();
}

}  // namespace vote_xml

using vote_xml::Number;
using vote_xml::Text;

namespace {

const char* Flag(bool set) {
  return set ? "true" : "false";
}

// The "module" header of the version-2 documents, up to and without "ver" (the submit stream
// puts the user's name before it).
TiXmlElement* NewModule() {
  const Config* config = Singleton<Config>::instance();
  auto* module = new TiXmlElement("module");
  module->SetAttribute("name", "vote");
  module->SetAttribute("siteid", UserIdText(config->m_initParam.llSiteId));
  module->SetAttribute("confid", config->m_initParam.strConfId);
  module->SetAttribute("userid", UserIdText(static_cast<long long>(config->m_myRoster.m_llUserId)));
  module->SetAttribute("live", "true");
  return module;
}

TiXmlElement* Child(TiXmlElement* parent, const char* name) {
  auto* child = new TiXmlElement(name);
  parent->LinkEndChild(child);
  return child;
}

void AddSubject(TiXmlElement* parent, const std::string& subject) {
  AddCdataText(Child(parent, "subject"), subject);
}

// 1-based positions of the correct options, joined by ",".
std::string AnswerPositions(const CVoteQuestion& question) {
  std::string positions;
  for (size_t i = 0; i < question.vecAnswer.size(); ++i) {
    if (!question.vecAnswer[i].bCorrect) continue;
    if (!positions.empty()) positions += ',';
    positions += std::to_string(i + 1);
  }
  return positions;
}

void AddComments(TiXmlElement* command, const std::vector<CVoteComment>& comments) {
  if (comments.empty()) return;
  TiXmlElement* comment = Child(command, "comment");
  comment->SetAttribute("type", comments.front().nType);
  for (const CVoteComment& scale : comments) {
    TiXmlElement* e = Child(comment, "scale");
    e->SetAttribute("first", scale.strFirst);
    e->SetAttribute("last", scale.strLast);
    e->SetAttribute("comment", scale.strComment);
  }
}

void AddVoteQuestion(TiXmlElement* command, const CVoteQuestion& question) {
  TiXmlElement* q = Child(command, "question");
  q->SetAttribute("id", question.strId);
  q->SetAttribute("type", question.strType);
  q->SetAttribute("score", question.nScore);
  q->SetAttribute("answer", AnswerPositions(question));
  AddSubject(q, question.strSubject);
  for (const CVoteAnwser& answer : question.vecAnswer) {
    TiXmlElement* item = Child(q, "item");
    item->SetAttribute("id", answer.strId);
    item->SetAttribute("correct", Flag(answer.bCorrect));
    AddCdataText(item, answer.strContent);
  }
}

TiXmlDocument* NewDocument() {
  auto* doc = new TiXmlDocument;
  doc->LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
  return doc;
}

// Both flags travel inverted: "skip" is "false" when answering is compulsory.
void ReadInvertedFlag(const TiXmlElement* command, const char* name, BYTE& flag) {
  const char* value = command->Attribute(name);
  if (value) flag = std::string(value) == "true" ? 0 : 1;
}

void ReadComments(const TiXmlElement* command, CVoteGroup& group) {
  for (const TiXmlElement* comment = command->FirstChildElement("comment"); comment;
       comment = comment->NextSiblingElement("comment")) {
    bool present = false;
    const int type = static_cast<int>(Number(comment, "type", &present));
    if (!present) return;
    for (const TiXmlElement* scale = comment->FirstChildElement("scale"); scale;
         scale = scale->NextSiblingElement("scale")) {
      CVoteComment record;
      record.nType = type;
      record.strFirst = XmlAttribute(scale, "first");
      record.strLast = XmlAttribute(scale, "last");
      record.strComment = XmlAttribute(scale, "comment");
      group.vecComment.push_back(record);
    }
  }
}

void ReadItem(const TiXmlElement* item, CVoteGroup& group, CVoteQuestion& question) {
  const std::string content = Text(item);
  if (content.empty()) return;
  CVoteAnwser answer;
  answer.strContent = content;
  answer.strId = XmlAttribute(item, "id");
  answer.bCorrect = XmlAttribute(item, "correct") == "true" ? 1 : 0;
  for (const TiXmlElement* user = item->FirstChildElement("user"); user; user = user->NextSiblingElement("user")) {
    bool present = false;
    const long long id = Number(user, "id", &present);
    if (!present) continue;
    CVoteManager::AddUser(&answer, id);
    CVoteManager::AddUser(&question, id);
    CVoteManager::AddUser(&group, id);
  }
  bool present = false;
  const int total = static_cast<int>(Number(item, "total", &present));
  if (present) answer.nTotal = total;
  CVoteManager::Quest_Add(&question, &answer);
}

void ReadQuestion(const TiXmlElement* q, CVoteGroup& group, unsigned char freshIds) {
  CVoteQuestion question;
  question.strType = XmlAttribute(q, "type");
  question.strId = freshIds ? CreateUUID() : XmlAttribute(q, "id");
  const std::string subject = Text(q->FirstChildElement("subject"));
  if (!subject.empty()) question.strSubject = subject;
  bool present = false;
  const int score = static_cast<int>(Number(q, "score", &present));
  if (present) question.nScore = score;
  for (const TiXmlElement* item = q->FirstChildElement("item"); item; item = item->NextSiblingElement("item"))
    ReadItem(item, group, question);
  const int total = static_cast<int>(Number(q, "total", &present));
  if (present) question.nTotal = total;
  CVoteManager::Group_Add(&group, &question);
}

CVoteGroup* ReadCommand(const TiXmlElement* command, unsigned char freshIds) {
  auto* group = new CVoteGroup;
  group->strId = freshIds ? CreateUUID() : XmlAttribute(command, "id");
  ReadInvertedFlag(command, "skip", group->bForce);
  ReadInvertedFlag(command, "statistics", group->bNoStatistics);
  group->strSubject = Text(command->FirstChildElement("subject"));
  ReadComments(command, *group);
  for (const TiXmlElement* q = command->FirstChildElement("question"); q; q = q->NextSiblingElement("question"))
    ReadQuestion(q, *group, freshIds);
  return group;
}

bool HasSomethingToSend(const CVoteQuestion& question) {
  if (question.strType == "text") return !question.strText.empty();
  if (question.strType != "single" && question.strType != "multi") return false;
  for (const CVoteAnwser& answer : question.vecAnswer)
    if (answer.bSelected) return true;
  return false;
}

void AddSubmitQuestion(TiXmlElement* command, const CVoteQuestion& question) {
  TiXmlElement* q = Child(command, "question");
  q->SetAttribute("id", question.strId);
  q->SetAttribute("score", question.nScore);
  if (question.strType == "text") {
    TiXmlElement* item = Child(q, "item");
    item->SetAttribute("idx", "0");
    AddCdataText(item, question.strText);
    return;
  }
  for (size_t i = 0; i < question.vecAnswer.size(); ++i) {
    if (!question.vecAnswer[i].bSelected) continue;
    TiXmlElement* item = Child(q, "item");
    item->SetAttribute("id", question.vecAnswer[i].strId);
    item->SetAttribute("idx", static_cast<int>(i));
  }
}

CVoteGroup* HeldGroup(std::list<CVoteGroup*>& groups, const std::string& id) {
  for (CVoteGroup* group : groups)
    if (group->strId == id) return group;
  return nullptr;
}

void MergeSubmit(const TiXmlElement* command, CVoteGroup& group, long long user) {
  if (std::find(group.vecUser.begin(), group.vecUser.end(), user) != group.vecUser.end()) return;
  CVoteManager::AddUser(&group, user);
  for (const TiXmlElement* q = command->FirstChildElement("question"); q; q = q->NextSiblingElement("question")) {
    CVoteQuestion* question = CVoteManager::Group_Query(&group, XmlAttribute(q, "id"));
    if (!question) continue;
    CVoteManager::AddUser(question, user);
    bool present = false;
    for (const TiXmlElement* item = q->FirstChildElement("item"); item; item = item->NextSiblingElement("item")) {
      CVoteAnwser* answer = CVoteManager::Quest_Query(question, XmlAttribute(item, "id"));
      if (!answer) continue;
      CVoteManager::AddUser(answer, user);
      const int total = static_cast<int>(Number(item, "total", &present));
      if (present) answer->nTotal = total;
    }
    const int total = static_cast<int>(Number(q, "total", &present));
    if (present) question->nTotal = total;
  }
}

// Every "command" of every document-level "module" whose name the filter takes, in order.
template <class NameFilter, class Visit>
void ForEachCommand(const std::string& xml, NameFilter takes, Visit visit) {
  TiXmlDocument doc;
  if (!vote_xml::Parse(xml, doc)) return;
  for (const TiXmlElement* module = doc.FirstChildElement("module"); module;
       module = module->NextSiblingElement("module")) {
    if (!takes(XmlAttribute(module, "name"))) continue;
    for (const TiXmlElement* command = module->FirstChildElement("command"); command;
         command = command->NextSiblingElement("command"))
      visit(command);
  }
}

}  // namespace

void xmldoc_to_stream(TiXmlDocument& doc, std::string& out) {
  TiXmlPrinter printer;
  doc.Accept(&printer);
  out = printer.CStr();
}

bool encode_vote_stream(std::string& out, const std::list<CVoteGroup*>& groups, CVoteManager::ACTION) {
  // Each "module" stands at document level, where the printer starts: printed one by one behind
  // the declaration they give the document's own text, while each vote's nodes are freed before
  // the next one's are made.
  std::unique_ptr<TiXmlDocument> doc(NewDocument());
  xmldoc_to_stream(*doc, out);
  for (const CVoteGroup* group : groups) {
    std::unique_ptr<TiXmlElement> module(NewModule());
    module->SetAttribute("ver", "2");
    TiXmlElement* command = Child(module.get(), "command");
    command->SetAttribute("version", "2");
    command->SetAttribute("id", group->strId);
    command->SetAttribute("type", "question");
    command->SetAttribute("skip", Flag(!group->bForce));
    command->SetAttribute("statistics", Flag(!group->bNoStatistics));
    command->SetAttribute("timestamp", "");
    AddSubject(command, group->strSubject);
    AddComments(command, group->vecComment);
    for (const CVoteQuestion& question : group->vecQuestion) AddVoteQuestion(command, question);
    out += vote_xml::PrintElement(module.get());
  }
  return true;
}

bool decode_vote_stream(std::list<CVoteGroup*>& out, const std::string& xml, unsigned char freshIds) {
  ForEachCommand(
      xml, [](const std::string& name) { return name == "vote" || name == "survey"; },
      [&](const TiXmlElement* command) {
        const std::string type = XmlAttribute(command, "type");
        if (type == "question" || type == "simple") out.push_back(ReadCommand(command, freshIds));
      });
  return true;
}

bool encode_result_stream(std::string& out, CVoteGroup* group, CVoteManager::ACTION action, unsigned char withUsers) {
  if (!group || (action != CVoteManager::ACTION_QUESTION && action != CVoteManager::ACTION_PUBLISH)) return false;
  std::unique_ptr<TiXmlDocument> doc(NewDocument());
  TiXmlElement* module = NewModule();
  module->SetAttribute("ver", "2");
  doc->LinkEndChild(module);
  TiXmlElement* command = Child(module, "command");
  command->SetAttribute("id", group->strId);
  if (action == CVoteManager::ACTION_PUBLISH) {
    command->SetAttribute("type", "publish");
    command->SetAttribute("rank", group->strRank);
  } else {
    command->SetAttribute("type", "question");
  }
  command->SetAttribute("skip", Flag(!group->bForce));
  command->SetAttribute("statistics", Flag(!group->bNoStatistics));
  command->SetAttribute("total", static_cast<int>(group->vecUser.size()));
  command->SetAttribute("timestamp", "");
  AddSubject(command, group->strSubject);
  for (const CVoteQuestion& question : group->vecQuestion) {
    TiXmlElement* q = Child(command, "question");
    q->SetAttribute("id", question.strId);
    q->SetAttribute("type", question.strType);
    q->SetAttribute("total", static_cast<int>(question.vecUser.size()));
    q->SetAttribute("score", question.nScore);
    q->SetAttribute("answer", AnswerPositions(question));
    AddSubject(q, question.strSubject);
    for (const CVoteAnwser& answer : question.vecAnswer) {
      TiXmlElement* item = Child(q, "item");
      item->SetAttribute("id", answer.strId);
      item->SetAttribute("total", static_cast<int>(answer.vecUser.size()));
      item->SetAttribute("correct", Flag(answer.bCorrect));
      AddCdataText(item, answer.strContent);
      if (!withUsers) continue;
      for (long long user : answer.vecUser) Child(item, "user")->SetAttribute("id", UserIdText(user));
    }
  }
  xmldoc_to_stream(*doc, out);
  return true;
}

bool encode_submit_stream(std::string& out, CVoteManager::ACTION action, const CVoteGroup* group) {
  if (!group || action != CVoteManager::ACTION_SUBMIT) return false;
  bool any = false;
  for (const CVoteQuestion& question : group->vecQuestion) any = any || HasSomethingToSend(question);
  if (!any) return false;
  const Config* config = Singleton<Config>::instance();
  std::unique_ptr<TiXmlDocument> doc(NewDocument());
  TiXmlElement* module = NewModule();
  module->SetAttribute("username", config->m_myRoster.m_strUserName);
  module->SetAttribute("ver", "2");
  doc->LinkEndChild(module);
  TiXmlElement* command = Child(module, "command");
  command->SetAttribute("id", group->strId);
  command->SetAttribute("type", "submit");
  command->SetAttribute("userid", UserIdText(static_cast<long long>(config->m_myRoster.m_llUserId)));
  for (const CVoteQuestion& question : group->vecQuestion)
    if (HasSomethingToSend(question)) AddSubmitQuestion(command, question);
  xmldoc_to_stream(*doc, out);
  return true;
}

bool decode_submit_and_update(std::list<CVoteGroup*>& groups, const std::string& xml, long long submitter) {
  ForEachCommand(
      xml, [](const std::string& name) { return name == "vote"; },
      [&](const TiXmlElement* command) {
        if (XmlAttribute(command, "type") != "submit") return;
        const long long user = submitter != 0 ? submitter : Number(command, "userid");
        CVoteGroup* group = HeldGroup(groups, XmlAttribute(command, "id"));
        if (group && user != 0) MergeSubmit(command, *group, user);
      });
  return true;
}
