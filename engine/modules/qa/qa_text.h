// The questions-and-answers module's texts: cleaning what is received, and the three
// XML texts (the voice-answer mark of command 3, the highlight of command 5, and the reply
// posted to the conference web service). The XML is built with TinyXML and printed by its
// default printer (four-space indents, a line feed after each line); ids are printed "%llu". A
// "]]>" inside a CDATA text is split across two sections, so the text reads back whole.
//
// Threads: any; no state.
#pragma once

#include <string>

#include "engine/include/qa_records.h"

// Every occurrence of from replaced by to, left to right.
void StringReplaceAll(std::string& text, const std::string& from, const std::string& to);

// A received content as the records keep it: carriage returns become one blank, then tabs two
// blanks, then line feeds one blank.
std::string CleanQaContent(std::string content);

// Command 3's text: "module" name "qa" > "qa" id, cmd "tagAudio" > "question" uid, time, name
// with the content as CDATA. No declaration.
std::string QaTagAudioXml(const CQaQuestion& question);
// Command 5's text: while starting, the question and then each answer ("answer" uid, time,
// name, content as CDATA); when ending, "qa" with cmd "cancelHighlight" and no children.
std::string QaHighlightXml(const CQaQuestion& question, bool starting);
// The reply posted under "reply-question": declaration 1.0 / utf-8, "webcast" id (the
// conference) > "question" id, time, uid, uname and the content > "answer" id, time, uid, uname
// and the content.
std::string QaReplyXml(const std::string& confId, const CQaQuestion& question, const CQaAnswer& answer);
