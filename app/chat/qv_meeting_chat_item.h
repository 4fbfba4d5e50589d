// One row of the chat list: a message row (kind 1) holding its record, or a time row (kind 2)
// dated with the message it stands before (its idValue one less than that message's). Plain
// values, main thread.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <cstdint>
#include <memory>

#include "app/records/yw_chat_message_info.h"

class QVMeetingChatItem {
 public:
  static constexpr int64_t kMessageRow = 1;
  static constexpr int64_t kTimeRow = 2;
  virtual ~QVMeetingChatItem() = default;
  QString strID;
  uint64_t idValue = 0;
  int64_t messageType = 0;
};

class QVMeetingChatMessage : public QVMeetingChatItem {
 public:
  explicit QVMeetingChatMessage(const YWChatMessageInfoPtr& info) : messageInfo(info) {
    strID = info->strID;
    idValue = info->idValue;
    messageType = kMessageRow;
  }
  YWChatMessageInfoPtr messageInfo;
};

class QVMeetingChatTimeLabel : public QVMeetingChatItem {
 public:
  explicit QVMeetingChatTimeLabel(const YWChatMessageInfo& before) {
    idValue = before.idValue - 1;
    strID = QStringLiteral("date_%1").arg(static_cast<qlonglong>(idValue));
    messageID = strID;
    messageDate = before.sendDate;
    messageType = kTimeRow;
  }
  QString messageID;
  QDateTime messageDate;
};

using QVMeetingChatItemPtr = std::shared_ptr<QVMeetingChatItem>;
