// ModuleChat: the meeting module of the chat session (type 4). It sends the local user's chat
// to everybody, to the panelists (on the channel named "PANELIST", which it makes when the
// session has none and joins as a host, presenter or panelist) or to one user, takes in the
// others' messages and, after joining, the server's cache of earlier ones, carries the censor
// commands that withdraw one message or all of one user's, reports the chat settings resource
// (type 26: bit 0 "chat.mode", bit 1 "chat.censor") and the meeting's emotion-icon text, and
// can push a chat text to the conference web service. Its events reach the application through
// the facade's IChatEvent forwarders.
//
// A process-wide singleton (Singleton<ModuleChat>); the room binds it to the chat session and
// deletes it when the room ends. It owns its web access object.
//
// Decisions beyond the message formats, each tested:
// - A send reports success only when the session took the message (0).
// - Who a received message is from: the session's sender; the XML's "senderId" only for the
//   server (sender 0). Its role: the room's role bits for a user the room knows, the XML's
//   "senderRole" only for the server and unknown senders.
// - The chat cache is taken only from the server (sender 0); its entries, and any message while
//   no panelist channel is known, are public (type 0).
// - Censor commands are obeyed only from the server or a host or presenter the room knows.
//
// Threads: engine main thread only (session callbacks, the facade's commands); no lock.
#pragma once

#include <string>

#include "engine/http/web_service_access.h"
#include "engine/modules/base/module_base.h"

// The targets of a message the local user sends (CHAT_TYPE).
constexpr CHAT_TYPE CHAT_PERSION = 0;
constexpr CHAT_TYPE CHAT_PUBLIC = 1;
constexpr CHAT_TYPE CHAT_PANELIST = 2;

class ModuleChat : public ModuleBase, public IWebServiceAccessSink {
 public:
  // The received-message types handed to the application.
  static constexpr int kMsgPublic = 0;
  static constexpr int kMsgPanelist = 1;
  static constexpr int kMsgPrivate = 2;
  static constexpr DATAFLAG kChatFlag = 0x4006;
  static constexpr DATAFLAG kChatDataBit = 0x4000;
  static constexpr unsigned short kSettingsResource = 26;

  ModuleChat() = default;
  ~ModuleChat() override;

  // ---- session callbacks ----
  void OnRegisterConfirm(int result, const CSimpleResource* resources, DWORD count,
                         IFileBlock* fileBlock) override;
  void OnUpdateResource(DWORD count, CUpdateResource* updates) override;
  void OnUnicast(DATAFLAG flag, LONGLONG senderId, const BYTE* data, DWORD length) override;
  void OnBroadcast(DATAFLAG flag, LONGLONG senderId, DWORD channel, const BYTE* data, DWORD length) override;
  // The emotion-icon text (a std::string).
  virtual void SetFeature(void* record);

  // ---- IWebServiceAccessSink ----
  void OnSubmitQuestion(int, const std::string&) override {}
  void OnPostMessageResult(int result, const std::string& tag, const std::string& returnMsg) override;

  // ---- commands ----
  // True when the module was ready and the session took the message.
  BOOL SendChatMessage(const std::string& text, const std::string& richText, LONGLONG userId, CHAT_TYPE type,
                       const std::string& msgId);
  BOOL ChatWithPersion(const std::string& text, const std::string& richText, LONGLONG userId,
                       const std::string& msgId) {
    return SendChatMessage(text, richText, userId, CHAT_PERSION, msgId);
  }
  BOOL ChatWithPanelist(const std::string& text, const std::string& richText, const std::string& msgId) {
    return SendChatMessage(text, richText, -1, CHAT_PANELIST, msgId);
  }
  BOOL ChatWithPublic(const std::string& text, const std::string& richText, const std::string& msgId) {
    return SendChatMessage(text, richText, -1, CHAT_PUBLIC, msgId);
  }
  // True when the session took the command; readiness is not needed.
  BOOL SendChatCensorMsg(LONGLONG userId);
  BOOL SendChatCensorMsg(const std::string& msgId);
  // True when the content was queued for the chat push address of the configuration.
  BOOL PushChatContent(const std::string& content);

  // ---- receiving ----
  // One received text (a zero byte ends it): a chat message or a censor command.
  void ProcessEmsChat(bool isPrivate, LONGLONG senderId, DWORD channelId, const std::string& text);

  // ---- text forms (chat_text_forms.cpp) ----
  // The received rich text as one SPAN element; the plain text with "<br>" for each line feed.
  static std::string FormatRichtext(const std::string& text);
  static std::string FormatPlainText(const std::string& text);

  // State, for the tests.
  DWORD PanelistChannel() const { return m_dwPanelistChannel; }
  const std::string& EmotionIcons() const { return m_strIcons; }
  IWebServiceAccess* WebAccess() const { return m_pWebAccess; }

 private:
  // The panelist channel again: joined as a panelist; made when missing and create.
  void RefreshPanelistChannel(bool create);
  void ReportSettings();
  void ReceiveCache(LONGLONG senderId, const BYTE* data, DWORD length);
  // The role bits to report for a sender: the room's for a user it knows.
  static DWORD SenderRole(LONGLONG senderId, DWORD xmlRole);
  // Whether a censor command from sender is obeyed.
  static bool MayCensor(LONGLONG senderId);
  void DestroyWebAccess();

  DWORD m_dwPanelistChannel = 0;
  std::string m_strIcons;
  IWebServiceAccess* m_pWebAccess = nullptr;  // owned
};
