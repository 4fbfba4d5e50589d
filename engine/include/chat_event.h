// IChatEvent: chat events, raised by the chat module (slot 1 by the room) on the heartbeat
// thread. The slot order is part of the interface; the engine never deletes the sink.
#pragma once

#include <string>

class IChatEvent {
 public:
  virtual void OnChatJoinConfirm(unsigned char ok) = 0;
  virtual void OnChatMyselfEnable(unsigned char enabled) = 0;
  virtual void OnChatEmotionIconUpdate(std::string& icons) = 0;
  virtual void OnChatMessage(long long senderId, unsigned int senderRole, const std::string& senderName,
                             int msgType, const std::string& text, const std::string& richText,
                             const std::string& msgId) = 0;
  // Remove that user's messages.
  virtual void OnChatCensor(long long userId) = 0;
  // Remove one message.
  virtual void OnChatCensor(const std::string& msgId) = 0;

 protected:
  ~IChatEvent() = default;
};
