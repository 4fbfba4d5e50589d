// The vote XML documents (version 2) in which votes travel between clients: the vote stream (whole
// votes), the result stream (a vote's published results) and the submit stream (one user's
// answers). Built and printed with TinyXML's own printer (four spaces of indentation, a line feed
// after each line); the "module" header carries the site, the conference and the local user from
// the engine configuration (Config).
//
// Texts marked as CDATA are written as CDATA sections, except a text holding "]]>", which cannot
// be one: it is written as escaped character data, which reads back the same.
//
// Received text is held to kVoteXmlLimits and must be well-formed UTF-8 before it is parsed; a
// text that is not reads as one that does not parse. Decoders never fail: what does not parse
// yields nothing.
//
// Threads: any; the functions keep no state (the configuration is read on the calling thread).
#pragma once

#include <list>
#include <string>

#include "engine/modules/vote/vote_manager.h"
#include "engine/sdk/xml_bounds.h"

class TiXmlDocument;
class TiXmlElement;

// Templates of 200 votes with 10 questions of 4 options each stay well inside.
inline constexpr XmlLimits kVoteXmlLimits{16 * 1024 * 1024, 32, 400000};

// The whole votes, one "module" per group; the action is not used. Always true.
bool encode_vote_stream(std::string& out, const std::list<CVoteGroup*>& groups, CVoteManager::ACTION action);
// Appends one new group per vote command found (the caller frees them); with freshIds every
// group and question gets a new UUID (options keep theirs). Always true.
bool decode_vote_stream(std::list<CVoteGroup*>& out, const std::string& xml, unsigned char freshIds);
// Actions 1 ("question") and 2 ("publish"); false with out untouched for a null group or
// another action.
bool encode_result_stream(std::string& out, CVoteGroup* group, CVoteManager::ACTION action,
                          unsigned char withUsers);
// Action 3 only; false with out untouched for a null group, another action, or nothing answered.
bool encode_submit_stream(std::string& out, CVoteManager::ACTION action, const CVoteGroup* group);
// Merges the submissions into the groups; a user's first submission to a vote is the only one
// that counts. submitter, when not 0, stands for every command's "userid" (the session knows
// who sent the text; the text may say anything). Always true.
bool decode_submit_and_update(std::list<CVoteGroup*>& groups, const std::string& xml, long long submitter = 0);
// Prints a document with TinyXML's default printer.
void xmldoc_to_stream(TiXmlDocument& doc, std::string& out);

// Helpers the card and round documents share.
namespace vote_xml {
// A decimal number; 0 when absent or not a number. present tells which.
long long Number(const TiXmlElement* element, const char* name, bool* present = nullptr);
// The element's first text child, empty when none.
std::string Text(const TiXmlElement* element);
// Parses received text within kVoteXmlLimits; false when it breaks them or is not well-formed.
bool Parse(const std::string& xml, TiXmlDocument& doc);
// A lone "module" element printed without a declaration.
std::string PrintElement(TiXmlElement* module);
}  // namespace vote_xml
