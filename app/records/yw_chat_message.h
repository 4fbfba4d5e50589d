// YWChatMessage: one chat message as the chat panel and the bridge pass it: the plain text and
// the same message as chat mark-up (SPAN and IMG elements); either may be null. A plain value
// shared through std::shared_ptr; one thread at a time. The bridge makes one per received
// message, so this header sits below it (scripts/layers.txt).
#pragma once

#include <QtCore/QString>

#include <memory>

class YWChatMessage {
 public:
  QString text;
  QString richText;
};

using YWChatMessagePtr = std::shared_ptr<YWChatMessage>;
