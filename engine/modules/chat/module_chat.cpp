// The chat module: registration and the panelist channel, the settings resource, sending chat
// and censor commands, receiving (live, the cache, censor commands) and the chat push.
#include "engine/modules/chat/module_chat.h"

#include <tinyxml.h>

#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/modules/chat/chat_messages.h"
#include "engine/modules/chat/chat_text_forms.h"
#include "engine/room/room_xml.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"

namespace {

// Links the session and the application in both directions. Outgoing chat is built into an XML
// document and sent by unicast or broadcast, and censor commands go out on the same channel under
// the same flag. Incoming live texts and the server's cache entries meet in ProcessEmsChat, which
// reports either a message or a censor command to the facade. The panelist channel id is shared
// state: RefreshPanelistChannel sets it, sending addresses it, and receiving compares against it
// to type a message. The web access object exists only after a push with a configured address.
constexpr DWORD kPanelistRoles = 1 | 2 | 4;  // host, presenter, panelist
constexpr DWORD kCensorRoles = 1 | 2;        // host, presenter
constexpr DWORD kRoleWhenAbsent = 8;
constexpr unsigned kWebTimeout = 60;

CorvaneImpl* Facade() {
  return Singleton<CorvaneImpl>::instance();
}

const UserInfo& Me() {
  return Singleton<UserMgr>::instance()->m_myInfo;
}

// The bytes as the zero-terminated text the parser is handed.
std::string TextOf(const BYTE* data, DWORD length) {
  if (!data) return std::string();
  const char* text = reinterpret_cast<const char*>(data);
  // The length bounds the scan, so a buffer without a zero byte is not read past its end; "ab\0cd"
  // with length 5 gives "ab".
  return std::string(text, strnlen(text, length));
}

// The text of the first child node when it is text, else empty.
std::string FirstText(const TiXmlElement* element) {
  // Only the first child counts: if an element such as richtext comes before the text, the result
  // is empty.
  const TiXmlNode* first = element->FirstChild();
  const TiXmlText* text = first ? first->ToText() : nullptr;
  return text && text->Value() ? std::string(text->Value()) : std::string();
}

}  // namespace

ModuleChat::~ModuleChat() {
  // The web access object holds this module as its sink, so it must not outlive it.
  DestroyWebAccess();
}

// ---- registration and resources ----

void ModuleChat::OnRegisterConfirm(int result, const CSimpleResource* resources, DWORD count,
                                   IFileBlock* fileBlock) {
  ModuleBase::OnRegisterConfirm(result, resources, count, fileBlock);
  const BYTE ready = IsReady();
  LOG_THIS_INFO("ModuleChat::OnRegisterConfirm, isReady = " << static_cast<int>(ready) << ", server failover = "
                                                             << static_cast<int>(IsServerFailover()));
  if (ready) {
    // Only a successful registration may ask for a missing channel; resource updates pass false,
    // so they do not repeat the request.
    RefreshPanelistChannel(true);
    ReportSettings();
  }
  // Sent on failure too, with 0; on success the settings have been reported first.
  Facade()->OnChatJoinConfirm(ready);
}

void ModuleChat::OnUpdateResource(DWORD count, CUpdateResource* updates) {
  ModuleBase::OnUpdateResource(count, updates);
  RefreshPanelistChannel(false);
  ReportSettings();
}

void ModuleChat::RefreshPanelistChannel(bool create) {
  m_dwPanelistChannel = m_resMgr.GetChatChan4Panelist();
  // Zero means no channel is known yet. After a create request the member stays 0 until a later
  // refresh finds the id.
  if (m_dwPanelistChannel == 0) {
    if (create) m_resMgr.CreateChatChan4Panelist();
    return;
  }
  // Role 4 passes (4 & 7 = 4), role 8 does not. A user who does not join still keeps the id and
  // can address the panelists with it.
  if ((Me().dwRole & kPanelistRoles) != 0) m_resMgr.JoinChannel(m_dwPanelistChannel);
}

void ModuleChat::ReportSettings() {
  const CSimpleResource* settings = m_resMgr.FindKey(kSettingsResource);
  // Without the resource no event is sent, rather than two zeros.
  if (!settings) return;
  // Both values are reported on each call, changed or not; a value of 2 gives chat.mode 0 and
  // chat.censor 1.
  Facade()->OnRoomData("chat.mode", (settings->m_dwValue & 1) != 0 ? 1 : 0);
  Facade()->OnRoomData("chat.censor", (settings->m_dwValue & 2) != 0 ? 1 : 0);
}

void ModuleChat::SetFeature(void* record) {
  if (!record) return;
  // The cast is unchecked, so the caller must pass a pointer to a std::string.
  m_strIcons = *static_cast<const std::string*>(record);
  std::string icons = m_strIcons;
  Facade()->OnChatEmotionIconUpdate(icons);
}

// ---- sending ----

BOOL ModuleChat::SendChatMessage(const std::string& text, const std::string& richText, LONGLONG userId,
                                 CHAT_TYPE type, const std::string& msgId) {
  if (!IsReady()) return FALSE;
  const UserInfo& me = Me();
  EmsChat message;
  message.sender = me.strUserName;
  message.id = msgId;
  message.senderId = me.llUserID;
  message.senderRole = me.dwRole;
  // Matches the routing below: whatever is neither CHAT_PERSION nor CHAT_PANELIST counts as public
  // and goes to the channel for all.
  message.group = type != CHAT_PERSION && type != CHAT_PANELIST;
  // Stripping comes before the document is built, so the size check measures the bytes that are
  // really sent.
  message.text = StripSpecialEmoji(text);
  message.richText = StripSpecialEmoji(richText);
  const std::string bytes = BuildEmsChat(message);
  // Every receiver drops a document over the room's limits unread, so it is refused here, where
  // the sender learns of it, instead of being sent to be lost.
  std::string why;
  if (!RoomXmlFits(bytes, &why)) {
    LOG_THIS_WARN("ModuleChat::SendChatMessage: msgId=" << msgId << " not sent: its document of " << bytes.size()
                                                        << " bytes is " << why << " for the room");
    return FALSE;
  }
  int rv = 0;
  if (type == CHAT_PERSION) {
    // DONT_DELETE leaves the buffer with the local string, which lives until this method returns.
    CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                     static_cast<unsigned>(bytes.size()));
    rv = Unicast(userId, kChatFlag, pkg);
  } else {
    rv = Broadcast(type == CHAT_PANELIST ? m_dwPanelistChannel : m_defChan4All, kChatFlag, bytes, 0);
  }
  if (rv != 0) LOG_THIS_WARN("ModuleChat::SendChatMessage: type=" << type << ", msgId=" << msgId << ", rv=" << rv);
  return rv == 0 ? TRUE : FALSE;
}

BOOL ModuleChat::SendChatCensorMsg(LONGLONG userId) {
  const std::string text = ChatCensorUserText(userId);
  LOG_THIS_INFO("ModuleChat::SendChatCensorMsg szMsg = " << text);
  // Receivers tell this from a chat message by its root element, since the flag is the same. TRUE
  // says only that the session took it; each receiver decides through MayCensor whether to obey.
  if (Broadcast(m_defChan4All, kChatFlag, text, 0) != 0) {
    LOG_THIS_ERROR("ModuleChat::SendChatCensorMsg err, user id  = " << userId);
    return FALSE;
  }
  LOG_THIS_INFO("ModuleChat::SendChatCensorMsg ok, user id = " << userId);
  return TRUE;
}

BOOL ModuleChat::SendChatCensorMsg(const std::string& msgId) {
  if (Broadcast(m_defChan4All, kChatFlag, ChatCensorMsgText(msgId), 0) != 0) {
    LOG_THIS_ERROR("ModuleChat::SendChatCensorMsg err, msg id  = " << msgId);
    return FALSE;
  }
  LOG_THIS_INFO("ModuleChat::SendChatCensorMsg ok, msg id = " << msgId);
  return TRUE;
}

// ---- receiving ----

void ModuleChat::OnBroadcast(DATAFLAG flag, LONGLONG senderId, DWORD channel, const BYTE* data, DWORD length) {
  // Only the one bit is tested: kChatFlag 0x4006 & 0x4000 is 0x4000, and other flags with that bit
  // pass as well.
  if ((flag & kChatDataBit) == 0) return;
  LOG_THIS_INFO("ProcessEmsChat_OnBroadcast_recv_MSG sned id = " << senderId << ", len = " << length);
  ProcessEmsChat(false, senderId, channel, TextOf(data, length));
}

void ModuleChat::OnUnicast(DATAFLAG flag, LONGLONG senderId, const BYTE* data, DWORD length) {
  // The bit separates private chat from the cache. The cache is binary and must keep its zero
  // bytes, so it goes on undecoded instead of through TextOf.
  if ((flag & kChatDataBit) != 0) {
    ProcessEmsChat(true, senderId, 0, TextOf(data, length));
    return;
  }
  ReceiveCache(senderId, data, length);
}

void ModuleChat::ReceiveCache(LONGLONG senderId, const BYTE* data, DWORD length) {
  // Earlier messages in anyone's name: only the server keeps them.
  if (senderId != 0) {
    LOG_THIS_WARN("ModuleChat::OnUnicast: a chat cache from user " << senderId << " is refused");
    return;
  }
  pdu_chat_prev_mess cache;
  // A cache that does not decode is dropped whole, without a log line.
  if (!cache.decode(data, length)) return;
  LOG_THIS_INFO("ModuleChat::OnUnicast: chat cache, count=" << cache.count << ", entries=" << cache.entries.size());
  // Entries are replayed in their stored order. Sender 0 makes the XML's own sender and role
  // count, and also lets a censor command held in an entry pass MayCensor.
  for (const CHAT_CACHE_INFO& entry : cache.entries) ProcessEmsChat(false, 0, 0, TextOf(
      reinterpret_cast<const BYTE*>(entry.xml.data()), static_cast<DWORD>(entry.xml.size())));
}

void ModuleChat::ProcessEmsChat(bool isPrivate, LONGLONG senderId, DWORD channelId, const std::string& text) {
  TiXmlDocument doc;
  // Texts from TextOf hold no zero byte; this cut serves direct callers of this public method.
  const size_t zero = text.find('\0');
  std::string why;
  if (!ParseRoomXml(zero == std::string::npos ? text : text.substr(0, zero), doc, why)) {
    LOG_THIS_WARN("ModuleChat::ProcessEmsChat: a chat text of " << text.size() << " bytes from user " << senderId
                                                                << " is dropped: " << why);
    return;
  }
  if (const TiXmlElement* ems = doc.FirstChildElement("ems")) {
    const std::string richText = FormatRichtext(XmlChildText(ems, "richtext"));
    const std::string plain = "<span>" + FormatPlainText(FirstText(ems)) + "</span>";
    const LONGLONG sender = senderId != 0 ? senderId : XmlInt64(XmlAttribute(ems, "senderId"));
    const char* role = ems->Attribute("senderRole");
    const DWORD xmlRole = role ? static_cast<DWORD>(XmlInt64(role)) : kRoleWhenAbsent;
    // Private is tested first because unicasts carry channel 0. The test for a nonzero panelist
    // channel matters for cache entries: they also carry channel 0 and would otherwise match an
    // unknown channel and be typed as panelist messages.
    int type = kMsgPublic;
    if (isPrivate)
      type = kMsgPrivate;
    else if (m_dwPanelistChannel != 0 && channelId == m_dwPanelistChannel)
      type = kMsgPanelist;
    // SenderRole gets the session's senderId, not the resolved sender, so a cached message keeps
    // the role in its XML even when the user it names is in the room.
    Facade()->OnChatMessage(sender, SenderRole(senderId, xmlRole), XmlAttribute(ems, "sender"), type, plain, richText,
                            XmlAttribute(ems, "id"));
    return;
  }
  const TiXmlElement* censor = doc.FirstChildElement("chatcensor");
  if (!censor) return;
  const std::string kind = XmlAttribute(censor, "type");
  // An unknown kind is ignored before the role check, so it logs no refusal.
  if (kind != "msg" && kind != "user") return;
  if (!MayCensor(senderId)) {
    LOG_THIS_WARN("ModuleChat::ProcessEmsChat: censor command from user " << senderId << " refused: " << text);
    return;
  }
  const std::string id = XmlAttribute(censor, "id");
  // The argument type picks the overload: a string withdraws one message, a long long withdraws
  // all of one user's.
  if (kind == "msg")
    Facade()->OnChatCensor(id);
  else
    Facade()->OnChatCensor(static_cast<long long>(XmlInt64(id)));
}

DWORD ModuleChat::SenderRole(LONGLONG senderId, DWORD xmlRole) {
  if (senderId == 0) return xmlRole;
  const UserInfo* user = Singleton<UserMgr>::instance()->QueryUserById(senderId);
  return user ? user->dwRole : xmlRole;
}

bool ModuleChat::MayCensor(LONGLONG senderId) {
  if (senderId == 0) return true;
  const UserInfo* user = Singleton<UserMgr>::instance()->QueryUserById(senderId);
  // A sender missing from the room is refused. Role 4 gives 4 & 3 = 0 and is refused too; role 2
  // gives 2 and is obeyed.
  return user && (user->dwRole & kCensorRoles) != 0;
}

// ---- the chat push ----

BOOL ModuleChat::PushChatContent(const std::string& content) {
  // Read again on each push, so a changed address takes effect with the next one and an emptied
  // address drops the existing object.
  const std::string url = Singleton<Config>::instance()->m_strChatPushUrl;
  if (url.empty()) {
    DestroyWebAccess();
    return FALSE;
  }
  if (m_pWebAccess) {
    if (m_pWebAccess->GetInitURL() != url) m_pWebAccess->ResetURL(url);
  } else {
    m_pWebAccess = CreateWebAccess();
    // Passing this makes the module the sink that later gets OnPostMessageResult.
    m_pWebAccess->Init(url, this, 0, 0, kWebTimeout, 0);
  }
  const int rv = m_pWebAccess->PostMessage("push.chat.content", content, 0);
  LOG_THIS_WARN("ModuleChat::PushChatContent: rv=" << rv << ", chatContent=" << content
                                                    << ", Config::instance()->ChatPushUrl = " << url);
  // TRUE covers the queueing only; the outcome arrives in OnPostMessageResult, which logs failures
  // and tells the application nothing.
  return rv == 0 ? TRUE : FALSE;
}

void ModuleChat::OnPostMessageResult(int result, const std::string&, const std::string& returnMsg) {
  if (result != 0)
    LOG_THIS_WARN("ModuleChat::OnPostMessageResult: nResult=" << result << ", strReturnMsg=" << returnMsg);
}

void ModuleChat::DestroyWebAccess() {
  // Repeated calls do nothing. The call below needs its leading :: because this method hides the
  // free function of the same name.
  if (!m_pWebAccess) return;
  ::DestroyWebAccess(m_pWebAccess);
  // Null makes the next push create a fresh object.
  m_pWebAccess = nullptr;
}
