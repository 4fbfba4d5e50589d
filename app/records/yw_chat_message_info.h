// YWChatMessageInfo: one message as the chat panel lists it: the engine's message, who sent it to
// whom, when it was assembled, and its mark-up parsed into runs. The coordinator assembles one
// per received message; the chat panel files it in the public or private list. A plain value
// shared through std::shared_ptr; one thread at a time.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>
#include <memory>

#include "app/records/yw_chat_message.h"

class YWChatMessageInfo {
 public:
  // messageType values.
  static constexpr int64_t kPrivate = 1;   // to the local user
  static constexpr int64_t kPublic = 2;    // to everybody
  static constexpr int64_t kPanelist = 3;  // among the panelists
  static constexpr int64_t kMine = 4;      // sent by the local user
  static constexpr int64_t kSystem = 5;

  // The identity of a new record: the steady clock's tick, but always above the last one given,
  // so two records of one tick never share an ID. Any thread.
  static uint64_t nextIdValue();

  QDateTime sendDate;
  QString strID;         // idValue in decimal
  uint64_t idValue = 0;  // nextIdValue() at assembly
  int64_t messageType = 0;
  YWChatMessagePtr chatMessage;
  int64_t senderUserID = 0;
  QString senderUserName;
  int64_t receiveUserID = 0;
  QString receiveUserName;
  QString receiveTime;  // "HH:mm:ss", local time
  QVariantList chatContent;   // text and emotion-image runs of the mark-up
  QVariantList contentStyle;  // style runs of the mark-up
};

using YWChatMessageInfoPtr = std::shared_ptr<YWChatMessageInfo>;
