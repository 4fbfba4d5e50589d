// The chat events as text lines, for the meeting client's output and the tests that compare what
// engines saw: one line per IChatEvent call with all it carries; texts in brackets last, as they
// may hold spaces ("chat 7 role=8 type=0 id=[m1] name=[Kim] text=[<span>hi</span>] rich=[...]").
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

  void OnChatJoinConfirm(unsigned char ok) override { Say("chatjoin " + std::to_string(ok)); }
  void OnChatMyselfEnable(unsigned char enabled) override { Say("chatenable " + std::to_string(enabled)); }
  void OnChatEmotionIconUpdate(std::string& icons) override { Say("chaticons [" + icons + "]"); }
  void OnChatMessage(long long senderId, unsigned int senderRole, const std::string& senderName, int msgType,
                     const std::string& text, const std::string& richText, const std::string& msgId) override {
    Say("chat " + std::to_string(senderId) + " role=" + std::to_string(senderRole) + " type=" +
        std::to_string(msgType) + " id=[" + msgId + "] name=[" + senderName + "] text=[" + text + "] rich=[" +
        richText + "]");
  }
  void OnChatCensor(long long userId) override { Say("censoruser " + std::to_string(userId)); }
  void OnChatCensor(const std::string& msgId) override { Say("censormsg [" + msgId + "]"); }

 private:
  void Say(const std::string& line) { m_out(line); }
  std::function<void(const std::string&)> m_out;
};

}  // namespace corvane_test
