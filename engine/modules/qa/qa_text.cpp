/*
 * Builds the XML texts that describe a question and its answers, and flattens the white space in
 * question and answer content. The tag and highlight texts share one frame, a module element
 * holding a qa element with the question's id and a command, while the reply text has a webcast
 * root of its own. The trees are made of TinyXML nodes; LinkEndChild hands a node to its parent,
 * so just the root is left to pass to PrintXml.
 */
#include "engine/modules/qa/qa_text.h"

#include <tinyxml.h>

#include <cstring>

#include "engine/room/room_xml.h"

namespace {

TiXmlElement* TextElement(const char* name, const std::string& text, bool cdata) {
  auto* element = new TiXmlElement(name);
  std::string value = text;
  // TinyXML prints a CDATA section as it is: a "]]>" in the text would end it early and leave
  // the rest as mark-up. It is split across two sections instead, which read back as the text.
  if (cdata) StringReplaceAll(value, "]]>", "]]]]><![CDATA[>");
  auto* node = new TiXmlText(value);
  // Without CDATA, TinyXML escapes the special characters when it prints, so the text needs no
  // splitting.
  node->SetCDATA(cdata);
  element->LinkEndChild(node);
  return element;
}

// Returns the root for printing and sets qa to the inner element, where callers add their
// children. The root owns qa.
TiXmlElement* QaRoot(const CQaQuestion& question, const char* cmd, TiXmlElement*& qa) {
  auto* root = new TiXmlElement("module");
  root->SetAttribute("name", "qa");
  qa = new TiXmlElement("qa");
  qa->SetAttribute("id", question.strId);
  qa->SetAttribute("cmd", cmd);
  root->LinkEndChild(qa);
  return root;
}

TiXmlElement* Speaker(const char* name, LONGLONG uid, DWORD time, const std::string& ownerName,
                      const std::string& content) {
  TiXmlElement* element = TextElement(name, content, true);
  element->SetAttribute("uid", UserIdText(uid));
  element->SetAttribute("time", std::to_string(time));
  element->SetAttribute("name", ownerName);
  return element;
}

TiXmlElement* QuestionElement(const CQaQuestion& q) {
  return Speaker("question", q.llOwnerId, q.dwTime, q.strOwnerName, q.strContent);
}

}  // namespace

void StringReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // An empty pattern is found at every position, so the loop would not end.
  if (from.empty()) return;
  // The search resumes behind the inserted text. This matters for the CDATA split, whose
  // replacement contains the pattern itself and would be replaced forever.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string CleanQaContent(std::string content) {
  // One pass does what the three replacements in turn do: none brings in a byte of another.
  const char* data = content.data();
  const size_t n = content.size();
  // Content with none of the three characters goes back unchanged, without building a second
  // string.
  if (!std::memchr(data, '\r', n) && !std::memchr(data, '\t', n) && !std::memchr(data, '\n', n)) return content;
  std::string text;
  // A tab grows by one byte, so the spare 8 cover eight tabs before the string has to grow.
  text.reserve(content.size() + 8);
  for (char c : content) {
    if (c == '\t')
      text += "  ";
    else
      text += c == '\r' || c == '\n' ? ' ' : c;
  }
  return text;
}

std::string QaTagAudioXml(const CQaQuestion& question) {
  TiXmlElement* qa = nullptr;
  TiXmlElement* root = QaRoot(question, "tagAudio", qa);
  qa->LinkEndChild(QuestionElement(question));
  return PrintXml(root, false);
}

std::string QaHighlightXml(const CQaQuestion& question, bool starting) {
  TiXmlElement* qa = nullptr;
  TiXmlElement* root = QaRoot(question, starting ? "highlight" : "cancelHighlight", qa);
  // The start carries the question and all its answers; the cancel text has only the question's id
  // and the command.
  if (starting) {
    qa->LinkEndChild(QuestionElement(question));
    for (const CQaAnswer* a : question.answers)
      qa->LinkEndChild(Speaker("answer", a->llOwnerId, a->dwTime, a->strOwnerName, a->strContent));
  }
  return PrintXml(root, false);
}

std::string QaReplyXml(const std::string& confId, const CQaQuestion& question, const CQaAnswer& answer) {
  auto* root = new TiXmlElement("webcast");
  root->SetAttribute("id", confId);
  TiXmlElement* q = TextElement("question", question.strContent, false);
  q->SetAttribute("id", question.strId);
  q->SetAttribute("time", std::to_string(question.dwTime));
  q->SetAttribute("uid", UserIdText(question.llOwnerId));
  q->SetAttribute("uname", question.strOwnerName);
  TiXmlElement* a = TextElement("answer", answer.strContent, false);
  a->SetAttribute("id", answer.strId);
  a->SetAttribute("time", std::to_string(answer.dwTime));
  a->SetAttribute("uid", UserIdText(answer.llOwnerId));
  a->SetAttribute("uname", answer.strOwnerName);
  // The answer is nested in the question element, after its text, and not placed beside it.
  q->LinkEndChild(a);
  root->LinkEndChild(q);
  return PrintXml(root, true);
}
