// The chat operations (IRoutine slots 87 to 89, 91 and 92): each goes to the chat module through
// its port and returns the module's answer unchanged. Slot 90 (ChatEnable) is the room's.
#include "engine/sdk/chat_port.h"
#include "engine/sdk/corvane_impl.h"

namespace {
ChatPortAccessor g_chatPort = nullptr;
}  // namespace

void SetChatPortAccessor(ChatPortAccessor accessor) {
  g_chatPort = accessor;
}
ChatPortAccessor GetChatPortAccessor() {
  return g_chatPort;
}

IChatPort* CorvaneImpl::ChatModule(const char* operation) {
  IChatPort* port = g_chatPort ? g_chatPort() : nullptr;
  if (!port) Waiting(operation, "chat module");
  return port;
}

// slot 87
BOOL CorvaneImpl::ChatWithPersion(const std::string& text, const std::string& richText, LONGLONG receiverId,
                                  const std::string& msgId) {
  IChatPort* chat = ChatModule(__func__);
  return chat ? chat->ChatWithPersion(text, richText, receiverId, msgId) : FALSE;
}

// slot 88
BOOL CorvaneImpl::ChatWithPanelist(const std::string& text, const std::string& richText, const std::string& msgId) {
  IChatPort* chat = ChatModule(__func__);
  return chat ? chat->ChatWithPanelist(text, richText, msgId) : FALSE;
}

// slot 89
BOOL CorvaneImpl::ChatWithPublic(const std::string& text, const std::string& richText, const std::string& msgId) {
  IChatPort* chat = ChatModule(__func__);
  return chat ? chat->ChatWithPublic(text, richText, msgId) : FALSE;
}

// slot 91
BOOL CorvaneImpl::ChatSendCensorMsg(LONGLONG userId) {
  IChatPort* chat = ChatModule(__func__);
  return chat ? chat->SendChatCensorMsg(userId) : FALSE;
}

// slot 92
BOOL CorvaneImpl::ChatSendCensorMsg(const std::string& msgId) {
  IChatPort* chat = ChatModule(__func__);
  return chat ? chat->SendChatCensorMsg(msgId) : FALSE;
}
