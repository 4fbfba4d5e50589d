/*
 * Builds the chat's XML texts and converts the chat cache between entries and bytes. Message
 * documents go through TinyXML, while the short censor commands are put together as strings. The
 * cache is written with PutU16 and PutU32 and read back with GetLE, which have to agree on the low
 * byte coming first.
 */
#include "engine/modules/chat/chat_messages.h"

#include <tinyxml.h>

#include <cinttypes>
#include <cstdio>

#include "engine/base/data_package.h"
#include "engine/room/room_xml.h"

namespace {

// Low byte first: 0x0103 goes out as 03 01.
void PutU16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Starts at the highest byte and shifts down to the first, so 03 01 gives 0x0103. The caller must
// have checked that n bytes are there; n is at most 4.
uint32_t GetLE(const BYTE* p, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// One version byte and two type bytes.
constexpr DWORD kHeaderLength = 3;
constexpr DWORD kCountLength = 2;

}  // namespace

std::string BuildEmsChat(const EmsChat& message) {
  auto* ems = new TiXmlElement("ems");
  ems->SetAttribute("type", "chat");
  ems->SetAttribute("group", message.group ? "1" : "0");
  ems->SetAttribute("sender", message.sender.c_str());
  ems->SetAttribute("id", message.id.c_str());
  ems->SetAttribute("senderId", UserIdText(message.senderId).c_str());
  ems->SetAttribute("senderRole", std::to_string(message.senderRole).c_str());
  // The text is linked before the richtext element because TinyXML's GetText looks only at the
  // first child.
  AddCdataText(ems, message.text);
  auto* rich = new TiXmlElement("richtext");
  AddCdataText(rich, message.richText);
  ems->LinkEndChild(rich);
  return PrintXml(ems, true);
}

std::string ChatCensorUserText(LONGLONG userId) {
  // The longest id has 20 digits, which makes 51 characters and the terminating zero, so 64 is
  // enough. The cast prints a negative id as its unsigned 64-bit value.
  char text[64];
  snprintf(text, sizeof(text), "<chatcensor type=\"user\" id=\"%" PRIu64 "\"/>", static_cast<uint64_t>(userId));
  return text;
}

std::string ChatCensorMsgText(const std::string& msgId) {
  // Built without a length limit: an id of any length goes whole. Escaped, so that no id can
  // end the attribute and add others (or make the command unreadable).
  std::string id;
  TiXmlBase::EncodeString(msgId, &id);
  return "<chatcensor type=\"msg\" id=\"" + id + "\"/>";
}

std::string pdu_chat_prev_mess::encode() const {
  std::string out;
  out += static_cast<char>(version);
  PutU16(out, type);
  std::string body;
  uint16_t written = 0;
  // The entries go to a separate body, since the count stands before them and is known only after
  // the oversized ones have been skipped. Both limits come from the u16 fields for size and count.
  for (const CHAT_CACHE_INFO& e : entries) {
    if (e.xml.size() > 0xFFFF || written == 0xFFFF) continue;
    PutU32(body, e.value);
    PutU16(body, static_cast<uint16_t>(e.xml.size()));
    body += e.xml;
    ++written;
  }
  PutU16(out, written);
  return out + body;
}

bool pdu_chat_prev_mess::decode(const BYTE* data, DWORD length) {
  entries.clear();
  count = 0;
  // On this failure the record is left with no entries and count 0, even if it held some before.
  if (!data || length < kHeaderLength + kCountLength) return false;
  CDataPackage header(kHeaderLength, reinterpret_cast<const char*>(data), CDataPackage::DONT_DELETE, kHeaderLength);
  if (!pdu_base::decode(header)) return false;
  count = static_cast<uint16_t>(GetLE(data + kHeaderLength, 2));
  // From here on at never exceeds length, which keeps the unsigned subtractions below from
  // wrapping. With 14 bytes and one entry of 3, at starts at 5, 9 bytes remain, and 5 + 6 + 3 ends
  // at 14.
  DWORD at = kHeaderLength + kCountLength;
  for (uint16_t i = 0; i < count; ++i) {
    if (length - at < 6) break;
    CHAT_CACHE_INFO entry;
    entry.value = GetLE(data + at, 4);
    const DWORD size = GetLE(data + at + 4, 2);
    // Subtracting another 6 cannot wrap, as the test above has made sure that the 6 bytes of value
    // and size are there.
    if (length - at - 6 < size) break;
    entry.xml.assign(reinterpret_cast<const char*>(data + at + 6), size);
    at += 6 + size;
    entries.push_back(std::move(entry));
  }
  return true;
}
