// YWChatMessage: one chat message as the chat panel and the bridge pass it: the plain text and
// the same message as chat mark-up (SPAN and IMG elements); either may be null. The setters
// transform what they are given (entities decoded, the SPAN part kept); the fields hold the
// stored values. A plain value shared through std::shared_ptr; one thread at a time. The bridge
// makes one per received message, so this header sits below it (scripts/layers.txt).
#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>

class YWChatMessage {
 public:
  // Stores the text with the chat entities decoded (escapedString).
  void setText(const QString& value) { text = escapedString(value); }
  // Stores the part from the first SPAN start tag to the last "</SPAN>", or null without one.
  void setRichText(const QString& value) { richText = spanPart(value); }

  // The nine chat entities decoded in their fixed order, each step on the result of the one before.
  static QString escapedString(const QString& value);
  // The part setRichText stores; a linear scan, so a long run of start tags costs no more.
  static QString spanPart(const QString& value);
  // The inner text of the last "<span>…</span>" pair on one line (any letter case), or null: the
  // text the engine's chat text carries.
  static QString lastSpanInnerText(const QString& value);

  // A message ID that carries its send time: a time-ordered UUID (version 7, RFC 9562) of the
  // Unix time in milliseconds and random bits, upper case without braces. Receivers and the
  // server's cache replay give the ID back, so history keeps each message's own time.
  static QString timeOrderedID(int64_t unixMs);
  // The send time of such an ID; nullopt for any other ID (another client's, a version 4 UUID).
  static std::optional<int64_t> sendTimeOfID(const QString& id);

  QString text;
  QString richText;
  // The sender's time of a received message, Unix milliseconds; 0 when the message says none.
  int64_t sendTimeMs = 0;
};

using YWChatMessagePtr = std::shared_ptr<YWChatMessage>;
