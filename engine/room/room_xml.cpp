/*
 * Builds room XML through TinyXML and reads it back, keeping no state between calls. The parse
 * functions and the sender's check hand the same limits to XmlBounds, so both ends judge a text
 * alike. The small readers turn a missing value into an empty string or 0, so a caller cannot tell
 * absent from empty.
 */
#include "engine/room/room_xml.h"

#include <tinyxml.h>

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "engine/base/log_wrapper.h"
#include "engine/base/system_clock.h"
#include "engine/sdk/xml_bounds.h"

namespace {
// Room messages are short: a roll-call result of a large room is the longest.
constexpr XmlLimits kRoomXmlLimits{1024 * 1024, 16, 20000};
}  // namespace

std::string PrintXml(TiXmlElement* root, bool declaration) {
  TiXmlDocument doc;
  if (declaration) doc.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
  // The document now owns root and deletes it on return, so the caller must not use or free it
  // afterwards.
  if (root) doc.LinkEndChild(root);
  TiXmlPrinter printer;
  doc.Accept(&printer);
  return printer.Str();
}

bool ParseRoomXml(const std::string& text, TiXmlDocument& doc) {
  std::string why;
  if (ParseRoomXml(text, doc, why)) return true;
  LOG_WARN("ParseRoomXml: a document of " << text.size() << " bytes is dropped: " << why);
  return false;
}

bool ParseRoomXml(const std::string& text, TiXmlDocument& doc, std::string& why) {
  return XmlBounds::Parse(text, kRoomXmlLimits, doc, why);
}

bool RoomXmlFits(const std::string& text, std::string* why) {
  return XmlBounds::Check(text, kRoomXmlLimits, why);
}

std::string XmlAttribute(const TiXmlElement* element, const char* name) {
  const char* value = element ? element->Attribute(name) : nullptr;
  return value ? std::string(value) : std::string();
}

std::string XmlChildText(const TiXmlElement* element, const char* name) {
  const TiXmlElement* child = element ? element->FirstChildElement(name) : nullptr;
  const char* text = child ? child->GetText() : nullptr;
  return text ? std::string(text) : std::string();
}

// Accumulates unsigned, so overflow wraps instead of being undefined: "18446744073709551615" gives
// -1, which is how UserIdText writes -1. "  -12abc" gives -12, and "--5" gives 0 because only one
// sign is taken.
int64_t XmlInt64(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint64_t value = 0;
  for (; i < text.size() && isdigit(static_cast<unsigned char>(text[i])); ++i)
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');  // wraps like the 64-bit reader
  return static_cast<int64_t>(negative ? 0 - value : value);
}

void AddCdataText(TiXmlElement* parent, const std::string& text) {
  const std::string kept = XmlBounds::DropControls(text);
  auto* node = new TiXmlText(kept.c_str());
  // Tested on the cleaned text, since dropping a control character between "]]" and ">" can create
  // the terminator.
  node->SetCDATA(kept.find("]]>") == std::string::npos);
  parent->LinkEndChild(node);
}

std::string UserIdText(int64_t userId) {
  // The longest unsigned 64-bit value has 20 digits, so it fits with its terminator.
  char text[24];
  snprintf(text, sizeof(text), "%" PRIu64, static_cast<uint64_t>(userId));
  return text;
}

int32_t WallClockSeconds() {
  int64_t seconds = 0;
  int32_t micros = 0;
  CSystemClock::TimeOfDay(seconds, micros);
  return static_cast<int32_t>(static_cast<uint32_t>(seconds));
}
