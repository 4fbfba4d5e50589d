// The chat callbacks and the assembly of the chat panel's records. A received message becomes
// one YWChatMessageInfo on the main thread, when its block runs; the chat panel files it from the
// notification.
#include <QtCore/QDateTime>

#include <algorithm>

#include "app/chatmodel/yw_rich_parser_event.h"
#include "app/records/yw_chat_message_info.h"
#include "app/meeting/coordinator/callback_support.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/log.h"
#include "app/meeting/state/meeting_services.h"

using qv_callbacks::flag;
using qv_callbacks::post;
using qv_callbacks::putRecord;

namespace {
constexpr int64_t kSystemSenderID = -100;
constexpr int64_t kEverybodyID = 0;
// One limit for received mark-up: the chat model's, which its fuzz target keeps to.
static_assert(QVMeetingDelegate::kMaxChatMarkupBytes == YWRichParserEvent::kMaxMarkupBytes);
}  // namespace

void QVMeetingDelegate::didReceiveChatModuleInitResult(QVMeetingManager*, bool result) {
  QVMeetingCenter::sharedInstance()->setModuleInitChat(result);
  queue([result] { post(QVNotif::broadcastManager_didReceiveChatModuleInitResult_, {{QStringLiteral("result"), flag(result)}}); });
}

void QVMeetingDelegate::didSetChattingEnabled(QVMeetingManager*, bool enabled) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  center->setIsChattingEnabled(enabled);
  queue([center, enabled] {
    post(QVNotif::broadcastManager_didSetChattingEnabled_, {{QStringLiteral("enabled"), flag(enabled)}});
    // The text follows the switch as the state holds it when the block runs.
    const QString message = center->isChattingEnabled() ? QStringLiteral("您的聊天功能已设置为打开")
                                                         : QStringLiteral("您的聊天功能已设置为禁止");
    QVMeetingServices::meetingView().showToolItemMessage(QVMeetingViewHooks::ToolItem::Chat, message, 1);
  });
}

void QVMeetingDelegate::didChatEmotionIconUpdate(QVMeetingManager*, const QString& iconUrl) {
  queue([iconUrl] {
    QVariantMap object;
    qv_callbacks::putText(object, QStringLiteral("iconUrl"), iconUrl);
    post(QVNotif::broadcastManager_didChatEmotionIconUpdate_, object);
  });
}

void QVMeetingDelegate::didReceivePublicMessage(QVMeetingManager*, const YWChatMessagePtr& message,
                                                const YWUserInfoPtr& from) {
  postChatMessage(QVNotif::broadcastManager_didReceivePublicMessage_fromUser_, message, from,
                  YWChatMessageInfo::kPublic);
}

void QVMeetingDelegate::didReceivePrivateMessage(QVMeetingManager*, const YWChatMessagePtr& message,
                                                 const YWUserInfoPtr& from) {
  postChatMessage(QVNotif::broadcastManager_didReceivePrivateMessage_fromUser_, message, from,
                  YWChatMessageInfo::kPrivate);
}

void QVMeetingDelegate::didReceivePanelistMessage(QVMeetingManager*, const YWChatMessagePtr& message,
                                                  const YWUserInfoPtr& from) {
  postChatMessage(QVNotif::broadcastManager_didReceivePanelistMessage_fromUser_, message, from,
                  YWChatMessageInfo::kPanelist);
}

void QVMeetingDelegate::postChatMessage(const char* name, const YWChatMessagePtr& message, const YWUserInfoPtr& from,
                                        int64_t type) {
  queue([this, name, message, from, type] {
    const YWChatMessageInfoPtr info = receiveChatMessage(message, from, nullptr, type);
    if (!info) return;
    QVariantMap object;
    putRecord(object, QStringLiteral("fromUser"), from);
    putRecord(object, QStringLiteral("message"), message);
    putRecord(object, QStringLiteral("messageInfo"), info);
    post(name, object);
  });
}

YWChatMessageInfoPtr QVMeetingDelegate::receiveChatMessage(const YWChatMessagePtr& message, const YWUserInfoPtr& from,
                                                           const YWUserInfoPtr& to, int64_t messageType) {
  if (messageType < YWChatMessageInfo::kPrivate || messageType > YWChatMessageInfo::kSystem) return nullptr;
  const QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  auto info = std::make_shared<YWChatMessageInfo>();
  // The sender's time when the message carries one (history replayed at a rejoin keeps its own
  // times); never later than now, whatever the sender's clock says.
  const int64_t now = platform::Clock::wallUs() / 1000;
  const int64_t sent = message ? message->sendTimeMs : 0;
  info->sendDate = QDateTime::fromMSecsSinceEpoch(sent > 0 && sent < now ? sent : now);
  const uint64_t tick = YWChatMessageInfo::nextIdValue();
  info->strID = QString::number(tick);
  info->idValue = tick;
  info->messageType = messageType;
  info->chatMessage = message;

  if (from) {
    info->senderUserID = from->userID;
    info->senderUserName = from->userName;
  }
  if (messageType == YWChatMessageInfo::kMine) {
    info->senderUserID = center->myUserID();
    info->senderUserName = QStringLiteral("我");
  } else if (messageType == YWChatMessageInfo::kSystem) {
    info->senderUserID = kSystemSenderID;
    info->senderUserName = QStringLiteral("系统消息");
  }

  if (to) {
    info->receiveUserID = to->userID;
    info->receiveUserName = to->userName;
  }
  if (messageType == YWChatMessageInfo::kPublic) {
    info->receiveUserID = kEverybodyID;
    info->receiveUserName = QStringLiteral("所有人");
  } else if (!to) {
    // Private and panelist messages without a receiver are the local user's.
    info->receiveUserID = center->myUserID();
    info->receiveUserName = QStringLiteral("我");
  }

  info->receiveTime = info->sendDate.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
  if (message) fillRuns(info.get(), *message);
  return info;
}

void QVMeetingDelegate::fillRuns(YWChatMessageInfo* info, const YWChatMessage& message) const {
  const qsizetype bytes = message.richText.toUtf8().size();
  if (bytes <= kMaxChatMarkupBytes) {
    info->chatContent = YWRichParserEvent::sharedInstance()->getChatParserRichText(message.richText);
    info->contentStyle = YWRichParserEvent::getChatContentStyle(message.richText);
    // A sender whose mark-up holds nothing to show (another kind of client sends the plain text
    // alone) is shown by its plain text.
    const bool nothing = std::all_of(info->chatContent.cbegin(), info->chatContent.cend(), [](const QVariant& piece) {
      return piece.typeId() == QMetaType::QString && piece.toString().isEmpty();
    });
    if (!nothing || message.text.isEmpty()) return;
  } else {
    // Outside mark-up this long is not parsed: the plain text stands in, cut to a readable length.
    platform::log(QStringLiteral("WARN chat mark-up of %1 bytes from %2 (%3) not parsed")
                      .arg(bytes)
                      .arg(info->senderUserName)
                      .arg(info->senderUserID));
  }
  QString text = message.text;
  if (text.size() > kMaxChatPlainChars) {
    qsizetype cut = kMaxChatPlainChars;
    if (text.at(cut - 1).isHighSurrogate()) --cut;
    text = text.left(cut) + QStringLiteral("…");
  }
  info->chatContent = QVariantList{text.isNull() ? QStringLiteral("") : text};
  info->contentStyle = QVariantList();
}
