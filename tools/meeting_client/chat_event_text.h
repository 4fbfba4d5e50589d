// The chat events as text lines, for the engine client's output and the tests that compare what
// engines saw: one line per IChatEvent call with all it carries, each beginning with "chat";
// texts in brackets last, as they may hold spaces:
//   chat join <ready>          chat enable <enabled>          chat icons [<icons>]
//   chat msg <sender> role=<bits> type=<0 public, 1 panelists, 2 private> id=[..] name=[..]
//            text=[..] rich=[..]
//   chat censor user <user ID> chat censor msg [<msg ID>]
//
// Threads: the engine main thread (the events'). Header only.
#pragma once

#include <functional>
#include <string>

#include "engine/include/chat_event.h"

namespace corvane_test {

class ChatEventText : public IChatEvent {
 public:
  explicit ChatEventText(std::function<void(const std::string&)> out) : m_out(std::move(out)) {}

  void OnChatJoinConfirm(unsigned char ok) override { Say("chat join " + std::to_string(ok)); }
  void OnChatMyselfEnable(unsigned char enabled) override { Say("chat enable " + std::to_string(enabled)); }
  void OnChatEmotionIconUpdate(std::string& icons) override { Say("chat icons [" + icons + "]"); }
  void OnChatMessage(long long senderId, unsigned int senderRole, const std::string& senderName, int msgType,
                     const std::string& text, const std::string& richText, const std::string& msgId) override {
    Say("chat msg " + std::to_string(senderId) + " role=" + std::to_string(senderRole) + " type=" +
        std::to_string(msgType) + " id=[" + msgId + "] name=[" + senderName + "] text=[" + text + "] rich=[" +
        richText + "]");
  }
  void OnChatCensor(long long userId) override { Say("chat censor user " + std::to_string(userId)); }
  void OnChatCensor(const std::string& msgId) override { Say("chat censor msg [" + msgId + "]"); }

 private:
  void Say(const std::string& line) { m_out(line); }
  std::function<void(const std::string&)> m_out;
};

}  // namespace corvane_test
