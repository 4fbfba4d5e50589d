// The chat's wire texts and records: the "ems" chat message document (declaration, attributes
// type, group, sender, id, senderId, senderRole, the text and the rich text as CDATA), the two
// "chatcensor" commands, and the server's chat cache pdu_chat_prev_mess (version 1, type 0x0103,
// a u16 count, then per entry a u32 the client does not use and one chat message as a string
// with a u16 length; little-endian). Any thread; no state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/engine_types.h"
#include "engine/include/corvane_types.h"
#include "engine/room/pdu_base.h"

// What a chat message says of itself; the texts as they travel.
struct EmsChat {
  std::string sender;  // the sender's name
  std::string id;      // the message id
  LONGLONG senderId = 0;
  DWORD senderRole = 8;
  bool group = false;  // "1" for a public message
  std::string text;
  std::string richText;
};

// The printed document of a message (TinyXML's printer), without a terminating zero. The texts
// go as CDATA sections; a text holding "]]>", which no CDATA section can carry, goes as escaped
// text instead.
std::string BuildEmsChat(const EmsChat& message);

// The two censor commands: withdraw all messages of a user, or one message (its id escaped as
// an XML attribute value).
std::string ChatCensorUserText(LONGLONG userId);
std::string ChatCensorMsgText(const std::string& msgId);

// One entry of the chat cache.
struct CHAT_CACHE_INFO {
  uint32_t value = 0;
  std::string xml;
};

struct pdu_chat_prev_mess : pdu_base {
  static constexpr uint16_t kType = 0x0103;
  pdu_chat_prev_mess() : pdu_base(kType) {}

  // The bytes of the record; entries of 64 KiB or more are left out.
  std::string encode() const;
  // The header and the count, then the entries in order up to the first that does not decode
  // (a short record keeps the entries before it). False when the header or the count is short.
  bool decode(const BYTE* data, DWORD length);

  std::vector<CHAT_CACHE_INFO> entries;
  uint16_t count = 0;  // as read; entries may hold fewer
};
