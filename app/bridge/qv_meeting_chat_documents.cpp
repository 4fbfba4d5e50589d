// The chat and document slices of QVMeetingManager: their wrappers and event handlers.
#include "app/bridge/engine_handle_casts.h"
#include "app/bridge/qv_meeting_manager.h"
#include "app/bridge/yw_converter.h"
#include "app/platform/foundation/clock.h"
#include "app/records/yw_chat_message.h"
#include "app/util/value_conversions.h"
#include "engine/include/routine.h"

namespace {

// A fresh message ID: a time-ordered UUID in upper-case 8-4-4-4-12 form, carrying the send time.
std::string newMessageID() { return YWChatMessage::timeOrderedID(platform::Clock::wallUs() / 1000).toStdString(); }

}  // namespace

// ---- Chat wrappers ---------------------------------------------------------------------------

bool QVMeetingManager::ChatWithPublic(const std::string& text, const std::string& richText) {
  // The ID is made on each send from the wall clock: microseconds are divided by 1000, so 1500000
  // becomes 1500 ms. OnChatMessage reads the send time back out of a message's ID, so the ID must
  // keep its time-ordered form. Sending the same text again makes a new ID.
  return routineBool(&IRoutine::ChatWithPublic, text, richText, newMessageID());
}
bool QVMeetingManager::ChatWithPanelist(const std::string& text, const std::string& richText) {
  return routineBool(&IRoutine::ChatWithPanelist, text, richText, newMessageID());
}
bool QVMeetingManager::ChatWithPersion(const std::string& text, const std::string& richText, int64_t userId) {
  return routineBool(&IRoutine::ChatWithPersion, text, richText, userId, newMessageID());
}
bool QVMeetingManager::ChatEnable(int64_t userId, bool enable) {
  return routineBool(&IRoutine::ChatEnable, userId, BOOL{enable});
}

// The plain text passes through lastSpanInnerText, while the rich text is set without that step.
// Send time and sender aren't set here: OnChatMessage fills in the time afterwards, and the sender
// travels beside the message as a separate argument.
YWChatMessagePtr QVMeetingManager::ChatMessageWithText(const std::string& text, const std::string& richText) {
  auto message = std::make_shared<YWChatMessage>();
  message->setText(YWChatMessage::lastSpanInnerText(QVNSStringFromStdString(text)));
  message->setRichText(QVNSStringFromStdString(richText));
  return message;
}

// ---- Chat events -----------------------------------------------------------------------------

void QVMeetingManager::OnChatJoinConfirm(bool ok) {
  if (chatController) chatController->OnChatJoinConfirm(this, ok);
  if (auto* d = delegateOf<YWBroadcastChatDelegate>(chatDelegate_)) d->didReceiveChatModuleInitResult(this, ok);
}
void QVMeetingManager::OnChatMyselfEnable(bool enabled) {
  if (chatController) chatController->OnChatMyselfEnable(this, enabled);
  if (auto* d = delegateOf<YWBroadcastChatDelegate>(chatDelegate_)) d->didSetChattingEnabled(this, enabled);
}
// The icons pointer may be null: the controller gets it as it is, while the delegate gets an empty
// text in that case.
void QVMeetingManager::OnChatEmotionIconUpdate(std::string* icons) {
  if (chatController) chatController->OnChatEmotionIconUpdate(this, icons);
  if (auto* d = delegateOf<YWBroadcastChatDelegate>(chatDelegate_))
    d->didChatEmotionIconUpdate(this, QVNSStringFromStdString(icons != nullptr ? *icons : std::string()));
}

// This event goes to the delegate alone; chatController isn't called. The sender comes as an ID
// and a name instead of a UserInfo, so a record has to be found or built before the delegate can
// be told.
void QVMeetingManager::OnChatMessage(int64_t senderId, const std::string& userName, int msgType,
                                     const std::string& msg, const std::string& rich, const std::string& msgId) {
  // The type picks the delegate method up front: 0 is public, 1 panelist and 2 private. Another
  // value, such as 3, returns before any further work, so a new kind of message needs its own case
  // here. Past the switch, receive is never null.
  void (YWBroadcastChatDelegate::*receive)(QVMeetingManager*, const YWChatMessagePtr&, const YWUserInfoPtr&) = nullptr;
  switch (msgType) {
    case 0: receive = &YWBroadcastChatDelegate::didReceivePublicMessage; break;
    case 1: receive = &YWBroadcastChatDelegate::didReceivePanelistMessage; break;
    case 2: receive = &YWBroadcastChatDelegate::didReceivePrivateMessage; break;
    default: return;
  }
  auto* d = delegateOf<YWBroadcastChatDelegate>(chatDelegate_);
  if (d == nullptr) return;
  // The meeting state's record of the sender when it has one; else a record of the ID and name.
  QVMeetingCenterLookup* center = meetingCollaborators().meetingCenter;
  YWUserInfoPtr sender = center != nullptr ? center->userInfoOfSession(senderId) : nullptr;
  if (!sender) {
    // This method fills in just the ID and the name of the fallback record, so the delegate
    // mustn't count on other fields for a sender whom the meeting state doesn't know. A null name
    // is replaced by an empty one.
    sender = std::make_shared<YWUserInfo>();
    sender->userID = senderId;
    sender->userName = YWConverter::utf8OrNil(userName);
    if (sender->userName.isNull()) sender->userName = QStringLiteral("");
  }
  YWChatMessagePtr message = ChatMessageWithText(msg, rich);
  // An ID that yields no time gives 0, so 0 stands for an unknown send time.
  if (message) message->sendTimeMs = YWChatMessage::sendTimeOfID(QString::fromStdString(msgId)).value_or(0);
  (d->*receive)(this, message, sender);
}

// The shared path of the three handlers below, which differ only in the two methods they pass. The
// controller gets the raw user and texts first. The message and the sender's record are built only
// if a delegate is set, after the controller has returned. No message ID comes with these events,
// so sendTimeMs isn't set here.
void QVMeetingManager::chatMessage(UserInfo* user, const std::string& msg, const std::string& rich,
                                   void (ChatDelegate::*toController)(QVMeetingManager*, UserInfo*, const std::string&,
                                                                      const std::string&),
                                   void (YWBroadcastChatDelegate::*toDelegate)(QVMeetingManager*,
                                                                               const YWChatMessagePtr&,
                                                                               const YWUserInfoPtr&)) {
  if (chatController) ((*chatController).*toController)(this, user, msg, rich);
  if (auto* d = delegateOf<YWBroadcastChatDelegate>(chatDelegate_))
    (d->*toDelegate)(this, ChatMessageWithText(msg, rich), YWConverter::convertFromUserInfo(user));
}
void QVMeetingManager::OnChatWithPublic(UserInfo* user, const std::string& msg, const std::string& rich) {
  // The two method pointers must name the same kind of message. The public, private and panelist
  // methods share one signature, so a mixed-up pair would compile and deliver messages as the
  // wrong kind.
  chatMessage(user, msg, rich, &ChatDelegate::OnChatWithPublic, &YWBroadcastChatDelegate::didReceivePublicMessage);
}
void QVMeetingManager::OnChatWithPersion(UserInfo* user, const std::string& msg, const std::string& rich) {
  chatMessage(user, msg, rich, &ChatDelegate::OnChatWithPersion, &YWBroadcastChatDelegate::didReceivePrivateMessage);
}
void QVMeetingManager::OnChatWithPanelist(UserInfo* user, const std::string& msg, const std::string& rich) {
  chatMessage(user, msg, rich, &ChatDelegate::OnChatWithPanelist,
              &YWBroadcastChatDelegate::didReceivePanelistMessage);
}

// ---- Document wrappers -----------------------------------------------------------------------

RtDocument* QVMeetingManager::DocGetCurrentDoc() { return mRoutine != nullptr ? mRoutine->DocGetCurrentDoc() : nullptr; }
RtDocument* QVMeetingManager::DocOpen(const std::string& path) {
  return mRoutine != nullptr ? mRoutine->DocOpen(path) : nullptr;
}
bool QVMeetingManager::DocRemoteOpen(const std::string& path) {
  // The engine's second argument goes as an empty string. The test of mRoutine must stay first, as
  // its short circuit keeps a null routine from being called.
  return mRoutine != nullptr && mRoutine->DocRemoteOpen(path, std::string()) != 0;
}
bool QVMeetingManager::DocNewWhiteboard(const std::string& name, bool createOnce) {
  return routineBool(&IRoutine::DocNewWhiteboard, name, BOOL{createOnce});
}
bool QVMeetingManager::DocClose(uint32_t docId, bool deleteOnServer) {
  return routineBool(&IRoutine::DocClose, docId, BOOL{deleteOnServer});
}
bool QVMeetingManager::DocGotoPage(uint32_t docId, uint32_t pageId, bool sync2other) {
  return routineBool(&IRoutine::DocGotoPage, docId, pageId, BOOL{sync2other});
}
bool QVMeetingManager::DocGotoAnimation(uint32_t docId, uint32_t pageId, int step, bool sync2other) {
  return routineBool(&IRoutine::DocGotoAnimation, docId, pageId, step, BOOL{sync2other});
}
bool QVMeetingManager::DocSaveToServer(uint32_t docId) { return routineBool(&IRoutine::DocSaveToServer, docId); }
bool QVMeetingManager::DocAddAnnotation(uint32_t docId, uint32_t pageId, RtAnnoBase* anno) {
  return routineBool(&IRoutine::DocAddAnnotation, docId, pageId, anno);
}
bool QVMeetingManager::DocRemoveAnnotation(uint32_t docId, uint32_t pageId, RtAnnoBase* anno) {
  return routineBool(&IRoutine::DocRemoveAnnotation, docId, pageId, anno);
}
bool QVMeetingManager::DocRemoveAllAnnotation(uint32_t docId, uint32_t pageId) {
  return routineBool(&IRoutine::DocRemoveAllAnnotation, docId, pageId);
}
bool QVMeetingManager::DocTranslateBegin(uint32_t docId) { return routineBool(&IRoutine::DocTranslateBegin, docId); }
bool QVMeetingManager::DocTranslataData(uint32_t docId, uint32_t pageHandle, uint32_t pageWidth, uint32_t pageHeight,
                                        int bitCount, std::string* titleText, std::string* fullText,
                                        std::string* aniCfg, std::string* pageComment, std::string* data) {
  if (mRoutine == nullptr) return false;
  // Missing texts go as empty ones.
  std::string none[5];
  // Each missing text has an empty string of its own, so two never share one. As both sides of
  // each conditional are std::string variables, the result refers to the caller's string and the
  // conditional makes no copy, which matters for large data. With only titleText and data given,
  // none[1] to none[3] fill the gaps.
  return mRoutine->DocTranslataData(docId, pageHandle, pageWidth, pageHeight, bitCount,
                                    titleText ? *titleText : none[0], fullText ? *fullText : none[1],
                                    aniCfg ? *aniCfg : none[2], pageComment ? *pageComment : none[3],
                                    data ? *data : none[4]) != 0;
}
bool QVMeetingManager::DocTranslateEnd(uint32_t docId, bool success) {
  return routineBool(&IRoutine::DocTranslateEnd, docId, BOOL{success});
}

// ---- Document events: the document manager, then the controller, then the delegate ----------------

#define QV_DOC_EVENT(handler, params, manager, raw, converted)                                 \
  void QVMeetingManager::handler params {                                                      \
    if (YWDocManagerBase* docs = meetingCollaborators().docManager) docs->manager;             \
    if (docController) docController->raw;                                                     \
    if (auto* d = delegateOf<YWBroadcastDocumentDelegate>(documentDelegate_)) d->converted;    \
  }

// The manager has handled each event before the controller and the delegate hear it. Mind the
// argument order: the manager and the controller take the document before the page, the delegate
// the page before the document. For document 7, page 3, step 0, OnDocGotoPage passes 7, 3, 0 to
// the manager but 3, 7, 0 to didSlideToPage. Both IDs are uint32_t, so a swap would compile.
// OnDocRemoveAnno gives the delegate the annotation ID first.
QV_DOC_EVENT(OnDocJoinConfirm, (bool ok), OnDocJoinConfirm(ok), OnDocJoinConfirm(this, ok),
             didReceiveDocModuleInitResult(this, ok))
QV_DOC_EVENT(OnDocClosed, (uint32_t docId), OnDocClosed(docId), OnDocClosed(this, docId), didCloseDocument(this, docId))
QV_DOC_EVENT(OnDocGotoPage, (uint32_t docId, uint32_t pageId, int step), OnDocGotoPage(docId, pageId, step),
             OnDocGotoPage(this, docId, pageId, step), didSlideToPage(this, pageId, docId, step))
QV_DOC_EVENT(OnDocGotoAnimation, (uint32_t docId, uint32_t pageId, int step), OnDocGotoAnimation(docId, pageId, step),
             OnDocGotoAnimation(this, docId, pageId, step), didGotoAnimation(this, pageId, docId, step))
QV_DOC_EVENT(OnDocSavedOnServer, (uint32_t docId, bool ok, bool byMe), OnDocSavedOnServer(docId, ok, byMe),
             OnDocSavedOnServer(this, docId, ok, byMe), docSavedOnServer(this, docId, ok, byMe))
QV_DOC_EVENT(OnDocRemoveAnno, (uint32_t docId, uint32_t pageId, int64_t annoId), OnDocRemoveAnno(docId, pageId, annoId),
             OnDocRemoveAnno(this, docId, pageId, annoId), didRemoveAnno(this, annoId, pageId, docId))

#undef QV_DOC_EVENT

// The engine's objects are converted at once; one record serves the manager and the delegate.
void QVMeetingManager::OnDocOpened(RtDocument* doc) {
  YWDocConverterBase* converter = meetingCollaborators().docConverter;
  // Without a converter the record is null and the listeners are still called, so the manager and
  // the delegate must expect null here. The controller gets the engine's own pointer either way.
  const YWDocDocumentPtr converted = converter != nullptr ? converter->convertFromRtDoc(handleOf(doc)) : nullptr;
  if (YWDocManagerBase* docs = meetingCollaborators().docManager) docs->OnDocOpened(converted);
  if (docController) docController->OnDocOpened(this, doc);
  if (auto* d = delegateOf<YWBroadcastDocumentDelegate>(documentDelegate_)) d->didOpenDocument(this, converted);
}
void QVMeetingManager::OnDocPageReady(uint32_t docId, RtPage* page) {
  YWDocConverterBase* converter = meetingCollaborators().docConverter;
  // The document's ID goes into the conversion along with the page. The manager gets the record
  // before the delegate does, so a change that the manager makes to it shows in what the delegate
  // receives.
  const YWDocPagePtr converted = converter != nullptr ? converter->convertFromPage(handleOf(page), docId) : nullptr;
  if (YWDocManagerBase* docs = meetingCollaborators().docManager) docs->OnDocPageReady(docId, converted);
  if (docController) docController->OnDocPageReady(this, docId, page);
  if (auto* d = delegateOf<YWBroadcastDocumentDelegate>(documentDelegate_))
    d->didFinishLoadingPage(this, converted, docId);
}
void QVMeetingManager::OnDocReceiveAnno(uint32_t docId, uint32_t pageId, RtAnnoBase* anno) {
  YWAnnoConverterBase* converter = meetingCollaborators().annoConverter;
  const YWAnnoBasePtr converted = converter != nullptr ? converter->convertFromAnnoBase(handleOf(anno)) : nullptr;
  // A received annotation is another's.
  if (converted) converted->setAddBySelf(false);
  // The flag is set before the record is handed out, so neither the manager nor the delegate takes
  // the annotation for one added by this user. Without a converter the flag step is skipped and
  // both get null.
  if (YWDocManagerBase* docs = meetingCollaborators().docManager) docs->OnDocReceiveAnno(docId, pageId, converted);
  if (docController) docController->OnDocReceiveAnno(this, docId, pageId, anno);
  if (auto* d = delegateOf<YWBroadcastDocumentDelegate>(documentDelegate_))
    d->didReceiveAnno(this, converted, pageId, docId);
}
