// The room's XML texts: the "ems" messages between clients, the roll-call documents, the
// broadcast message and the roll-call parameters. Built with TinyXML and printed by its
// default printer (an optional declaration line, four-space indents, a line feed after every
// line); read back only through XmlBounds, since they all come from the network.
//
// Threads: any; no state.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/engine_types.h"

class TiXmlDocument;
class TiXmlElement;

// Takes root (made with new; null: none) into a document, with the declaration (version "1.0",
// encoding "utf-8") when asked, and prints it.
std::string PrintXml(TiXmlElement* root, bool declaration);

// Parses a room text held to the room's limits; false when it breaks them or is not well-formed.
bool ParseRoomXml(const std::string& text, TiXmlDocument& doc);
// The same, with why naming the limit broken or the parse error.
bool ParseRoomXml(const std::string& text, TiXmlDocument& doc, std::string& why);
// Whether a text keeps to the limits every receiver parses room texts with (a sender checks its
// own before it goes, as a longer one would be dropped where it arrives); why names the limit.
bool RoomXmlFits(const std::string& text, std::string* why);

// An attribute or a child element's text; empty when missing.
std::string XmlAttribute(const TiXmlElement* element, const char* name);
std::string XmlChildText(const TiXmlElement* element, const char* name);
// A decimal text as a 64-bit integer from its leading digits (after white space and a sign);
// 0 when there are none.
int64_t XmlInt64(const std::string& text);

// Adds text to parent as a CDATA section, or as escaped text when it holds "]]>", which would end
// the section early; without the control characters XML forbids (a form feed or an escape pasted
// into a chat), which would make every receiver drop the document.
void AddCdataText(TiXmlElement* parent, const std::string& text);

// A user ID as the room's messages write it ("%llu").
std::string UserIdText(int64_t userId);
// The wall-clock seconds since 1970 the messages carry, truncated to 32 bits.
int32_t WallClockSeconds();
