// The chat family of corvane_engine_client:
//   chat public <msg ID> <text>[|<rich text>]      ChatWithPublic
//   chat panel <msg ID> <text>[|<rich text>]       ChatWithPanelist
//   chat private <user ID> <msg ID> <text>[|<rich text>]   ChatWithPersion
//   chat censor user <user ID> | chat censor msg <msg ID>  ChatSendCensorMsg
//        each answered with the engine's result (1 sent, 0 not); "\n" in a text is a line feed,
//        "\xHH" the byte of those two hexadecimal digits
//   chat legacy <msg ID> <text>
//        broadcasts to everybody the public message an older client writes, the text raw in its
//        CDATA whatever it holds, in the name "Old": 1 when it went
//   chat channel                                   the panelists' channel the module knows (0: none)
//   chat forge <user ID> <sender ID> <msg ID> <text>
//        sends the user, as this member, a chat cache record holding one message in the name of
//        sender ID, as only the server may: 1 when the session took it
//   chat crafted <form> <bytes>
//        broadcasts to everybody a chat document of about that many bytes made to nest deep for
//        the XML parser where a scan of its bytes sees little nesting: "quote" (a lead byte before
//        a closing quote), "endtag" (a lead byte before each end tag), "del" (byte 0x7F after
//        '<'), "reference" (a character reference reaching into a comment): 1 when it went
// Events: the ChatEventText lines (chat_event_text.h), "chat msg ...", "chat censor ...", ...
#include <cctype>
#include <cstdlib>
#include <string>

#include "engine/include/corvane.h"
#include "engine/modules/chat/chat_messages.h"
#include "engine/modules/chat/module_chat.h"
#include "engine/sdk/singleton.h"
#include "tools/meeting_client/chat_event_text.h"
#include "tools/meeting_client/command_loop.h"
#include "tools/meeting_client/engine_client_commands.h"

namespace {

using corvane_test::EngineCommandContext;

corvane_test::ChatEventText g_lines([](const std::string& line) { corvane_test::Out(line); });

const corvane_test::EngineModule g_chat(4, [] { return static_cast<ModuleBase*>(Singleton<ModuleChat>::existing()); });

// A text of the protocol with its "\n" and "\xHH" escapes made the bytes they stand for.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
               isxdigit(static_cast<unsigned char>(text[i + 2])) &&
               isxdigit(static_cast<unsigned char>(text[i + 3]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string Rest(std::istringstream& in) {
  std::string rest;
  std::getline(in >> std::ws, rest);
  return rest;
}

std::string Forge(EngineCommandContext& c) {
  long long user = 0, sender = 0;
  std::string msgId;
  c.args >> user >> sender >> msgId;
  ModuleChat* chat = Singleton<ModuleChat>::existing();
  if (!chat) return "-1";
  EmsChat message;
  message.sender = "forged";
  message.id = msgId;
  message.senderId = sender;
  message.senderRole = 1;
  message.text = Unescape(Rest(c.args));
  pdu_chat_prev_mess cache;
  cache.entries.push_back({1, BuildEmsChat(message)});
  const std::string bytes = cache.encode();
  CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                   static_cast<unsigned>(bytes.size()));
  return std::to_string(chat->Unicast(user, 1, pkg) == 0 ? 1 : 0);
}

// Each crafted form keeps within the room's element limit, so that only how it is read decides.
std::string Crafted(const std::string& form, size_t bytes) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?><ems type=\"chat\" group=\"1\" id=\"x\"";
  auto repeat = [](const std::string& part, size_t total) {
    std::string out;
    while (out.size() + part.size() <= total) out += part;
    return out;
  };
  if (form == "quote") return head + " a=\"\xF0\" b=\">" + repeat("<a>", bytes - head.size()) + "\"/>";
  if (form == "endtag") {
    const size_t levels = 19000;
    const std::string pad(bytes > head.size() + levels * 8 ? (bytes - head.size()) / levels - 8 : 0, 'x');
    return head + ">" + repeat("<b>" + pad + "\xF0</b>", bytes - head.size()) + "</ems>";
  }
  if (form == "del") return head + ">" + repeat("<\x7F>", bytes - head.size());
  if (form == "reference") return head + ">&#<!--#1;" + repeat("<a>", bytes - head.size()) + "--></ems>";
  return std::string();
}

// The public message as a client before this one wrote it: TinyXML's CDATA holds the text as it
// came, control characters included.
std::string Legacy(EngineCommandContext& c) {
  std::string msgId;
  c.args >> msgId;
  ModuleChat* chat = Singleton<ModuleChat>::existing();
  if (!chat) return "-1";
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<ems type=\"chat\" group=\"1\" sender=\"Old\" id=\"" +
      msgId + "\" senderRole=\"8\"><![CDATA[" + Unescape(Rest(c.args)) +
      "]]><richtext><![CDATA[]]></richtext>\n</ems>\n";
  return std::to_string(chat->Broadcast(chat->DefaultChannel(), ModuleChat::kChatFlag, text, 0) == 0 ? 1 : 0);
}

std::string Chat(EngineCommandContext& c) {
  std::string kind;
  c.args >> kind;
  if (kind == "channel") {
    ModuleChat* chat = Singleton<ModuleChat>::existing();
    return chat ? std::to_string(chat->PanelistChannel()) : "-1";
  }
  if (kind == "forge") return Forge(c);
  if (kind == "legacy") return Legacy(c);
  if (kind == "crafted") {
    std::string form;
    size_t bytes = 0;
    c.args >> form >> bytes;
    const std::string text = Crafted(form, bytes);
    ModuleChat* chat = Singleton<ModuleChat>::existing();
    if (!chat || text.empty()) return "-1";
    return std::to_string(chat->Broadcast(chat->DefaultChannel(), ModuleChat::kChatFlag, text, 0) == 0 ? 1 : 0);
  }
  if (kind == "censor") {
    std::string what, id;
    c.args >> what >> id;
    if (what == "user") return std::to_string(c.routine.ChatSendCensorMsg(std::strtoll(id.c_str(), nullptr, 10)));
    if (what == "msg") return std::to_string(c.routine.ChatSendCensorMsg(id));
    return "-1";
  }
  long long user = 0;
  if (kind == "private") c.args >> user;
  std::string msgId;
  c.args >> msgId;
  const std::string rest = Rest(c.args);
  const size_t bar = rest.find('|');
  const std::string text = Unescape(rest.substr(0, bar));
  const std::string rich = bar == std::string::npos ? std::string() : Unescape(rest.substr(bar + 1));
  if (kind == "public") return std::to_string(c.routine.ChatWithPublic(text, rich, msgId));
  if (kind == "panel") return std::to_string(c.routine.ChatWithPanelist(text, rich, msgId));
  if (kind == "private") return std::to_string(c.routine.ChatWithPersion(text, rich, user, msgId));
  return "-1";
}

const corvane_test::EngineCommandFamily g_family({{"chat", Chat}}, [](IRoutine& routine, bool on) {
  routine.SetChatEvent(on ? &g_lines : nullptr);
});

}  // namespace
