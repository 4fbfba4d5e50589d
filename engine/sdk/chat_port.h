// IChatPort: the chat module's operations as the facade forwards the application's chat commands
// to them (IRoutine slots 87 to 89, 91 and 92). The module lives in a higher layer: it installs
// an accessor here (from its *_install.cpp unit), which makes the module on first use and
// returns its port; until then the facade's chat operations answer failure.
//
// Threads: engine main thread only. The port is the module's.
#pragma once

#include <string>

#include "engine/include/corvane_types.h"

class IChatPort {
 public:
  virtual BOOL ChatWithPersion(const std::string& text, const std::string& richText, LONGLONG userId,
                               const std::string& msgId) = 0;
  virtual BOOL ChatWithPanelist(const std::string& text, const std::string& richText, const std::string& msgId) = 0;
  virtual BOOL ChatWithPublic(const std::string& text, const std::string& richText, const std::string& msgId) = 0;
  virtual BOOL SendChatCensorMsg(LONGLONG userId) = 0;
  virtual BOOL SendChatCensorMsg(const std::string& msgId) = 0;

 protected:
  ~IChatPort() = default;
};

// The module's accessor: makes the module when it does not exist and returns its port. Null
// withdraws it.
using ChatPortAccessor = IChatPort* (*)();
void SetChatPortAccessor(ChatPortAccessor accessor);
ChatPortAccessor GetChatPortAccessor();
