// Puts the chat module behind the room (session type 4) and behind the facade's chat operations:
// every program that links the module has both.
#include "engine/modules/base/module_registration.h"
#include "engine/modules/chat/module_chat.h"
#include "engine/sdk/chat_port.h"

namespace {

// The facade's way to the module, which it makes on first use.
class ChatPort final : public IChatPort {
 public:
  static IChatPort* Get() {
    static ChatPort port;
    Singleton<ModuleChat>::instance();
    return &port;
  }
  BOOL ChatWithPersion(const std::string& text, const std::string& richText, LONGLONG userId,
                       const std::string& msgId) override {
    return M()->ChatWithPersion(text, richText, userId, msgId);
  }
  BOOL ChatWithPanelist(const std::string& text, const std::string& richText, const std::string& msgId) override {
    return M()->ChatWithPanelist(text, richText, msgId);
  }
  BOOL ChatWithPublic(const std::string& text, const std::string& richText, const std::string& msgId) override {
    return M()->ChatWithPublic(text, richText, msgId);
  }
  BOOL SendChatCensorMsg(LONGLONG userId) override { return M()->SendChatCensorMsg(userId); }
  BOOL SendChatCensorMsg(const std::string& msgId) override { return M()->SendChatCensorMsg(msgId); }

 private:
  static ModuleChat* M() { return Singleton<ModuleChat>::instance(); }
};

const RoomModuleRegistration<ModuleChat> g_registration(4);

struct Install {
  Install() { SetChatPortAccessor(&ChatPort::Get); }
  ~Install() {
    if (GetChatPortAccessor() == &ChatPort::Get) SetChatPortAccessor(nullptr);
  }
} g_install;

}  // namespace
