// The vote and answer-card, media-on-demand and file-transfer slices of QVMeetingManager: their
// wrappers and event handlers.
#include "app/bridge/bridge_log.h"
#include "app/bridge/qv_meeting_manager.h"
#include "app/bridge/yw_converter.h"
#include "app/util/value_conversions.h"
#include "engine/include/routine.h"

// ---- Vote and answer-card wrappers -----------------------------------------------------------

bool QVMeetingManager::VoteAdd(CVoteGroup* group) { return routineBool(&IRoutine::VoteAdd, group); }
// The vote wrappers only pass the request on and return whether it was accepted. What then happens
// to the vote reaches the listeners through the OnVote handlers below.
bool QVMeetingManager::VoteDel(const std::string& voteId) { return routineBool(&IRoutine::VoteDel, voteId); }
bool QVMeetingManager::VotePublish(const std::string& voteId, bool forceAnswer) {
  return routineBool(&IRoutine::VotePublish, voteId, BOOL{forceAnswer});
}
bool QVMeetingManager::VotePublishResult(const std::string& voteId) {
  return routineBool(&IRoutine::VotePublishResult, voteId);
}
// The answers are handed over as given; nothing here checks that they fit the vote or that the
// list has entries.
bool QVMeetingManager::VoteSubmit(const std::string& voteId, const std::list<CVoteResultItem>& answers) {
  return routineBool(&IRoutine::VoteSubmit, voteId, answers);
}
bool QVMeetingManager::VoteDeadline(const std::string& voteId) { return routineBool(&IRoutine::VoteDeadline, voteId); }
bool QVMeetingManager::VoteAddThirdUrl(const std::string& url) { return routineBool(&IRoutine::VoteAddThirdUrl, url); }
bool QVMeetingManager::VoteImport(const std::string& voteText) { return routineBool(&IRoutine::VoteImport, voteText); }
// The engine writes its text through a reference, so it needs a string even when the caller passes
// null. The local one takes the text in that case and is thrown away, and the caller still learns
// whether the export succeeded.
bool QVMeetingManager::VoteExport(std::string* out) {
  std::string unused;
  return routineBool(&IRoutine::VoteExport, out != nullptr ? *out : unused);
}
// The type is not checked here, yet OnCardPublish reports only types 1 and 2 to the delegate. A
// card of another type could be sent and would never show up on the delegate's side.
bool QVMeetingManager::CardPublish(int type, const std::list<std::pair<int, std::string>>& items, int timeout) {
  return routineBool(&IRoutine::CardPublish, type, items, timeout);
}
bool QVMeetingManager::CardPublishResult(const std::list<int>& correctIds) {
  return routineBool(&IRoutine::CardPublishResult, correctIds);
}
bool QVMeetingManager::CardSubmit(const std::list<int>& itemIds) { return routineBool(&IRoutine::CardSubmit, itemIds); }
bool QVMeetingManager::CardEnd() { return routineBool(&IRoutine::CardEnd); }

// ---- Vote and answer-card events ---------------------------------------------------------------

void QVMeetingManager::OnVoteJoinConfirm(bool ok) {
  if (voteController) voteController->OnVoteJoinConfirm(this, ok);
  if (auto* d = delegateOf<YWBroadcastInvestigationDelegate>(investigationDelegate_))
    d->didReceiveInvestigationModuleInitResult(this, ok);
}

// The common path of the six vote events that carry a group. The caller names one controller
// method and one delegate method by member pointer, and this method supplies the conversion, the
// null checks and the order. The acting user, optUser, goes to the controller only, so the
// delegate can't tell from these calls who caused the event.
void QVMeetingManager::voteEvent(CVoteGroup* group, int64_t optUser,
                                 void (VoteDelegate::*toController)(QVMeetingManager*, CVoteGroup*, int64_t),
                                 void (YWBroadcastInvestigationDelegate::*toDelegate)(QVMeetingManager*,
                                                                                      const YWInvestigationPtr&)) {
  // Converted first, whoever hears it: the group is the engine's and read during the call only.
  const YWInvestigationPtr converted = YWConverter::convertFromVoteGroup(group);
  // The parentheses around the member access are required: a call binds tighter than .* and ->*,
  // so without them the line would not compile.
  if (voteController) ((*voteController).*toController)(this, group, optUser);
  if (auto* d = delegateOf<YWBroadcastInvestigationDelegate>(investigationDelegate_)) (d->*toDelegate)(this, converted);
}
// For a new vote the group is converted once, then OnVoteAdd gets the raw group with optUser and
// didAddNewInvestigation the converted one. The five handlers below differ from this one just in
// the two methods they name.
void QVMeetingManager::OnVoteAdd(CVoteGroup* group, int64_t optUser) {
  voteEvent(group, optUser, &VoteDelegate::OnVoteAdd, &YWBroadcastInvestigationDelegate::didAddNewInvestigation);
}
void QVMeetingManager::OnVoteDel(CVoteGroup* group, int64_t optUser) {
  voteEvent(group, optUser, &VoteDelegate::OnVoteDel, &YWBroadcastInvestigationDelegate::didRemoveInvestigation);
}
// The vote events all share one signature, so naming the wrong method here would compile and
// quietly report one event as another. Publishing a vote and publishing its result are the easiest
// pair to confuse.
void QVMeetingManager::OnVotePublish(CVoteGroup* group, int64_t optUser) {
  voteEvent(group, optUser, &VoteDelegate::OnVotePublish, &YWBroadcastInvestigationDelegate::didPublishInvestigation);
}
void QVMeetingManager::OnVotePublishResult(CVoteGroup* group, int64_t optUser) {
  voteEvent(group, optUser, &VoteDelegate::OnVotePublishResult,
            &YWBroadcastInvestigationDelegate::didPublishInvestigationResult);
}
void QVMeetingManager::OnVoteSubmit(CVoteGroup* group, int64_t optUser) {
  voteEvent(group, optUser, &VoteDelegate::OnVoteSubmit, &YWBroadcastInvestigationDelegate::didSubmitInvestigation);
}
void QVMeetingManager::OnVoteDeadline(CVoteGroup* group, int64_t optUser) {
  voteEvent(group, optUser, &VoteDelegate::OnVoteDeadline,
            &YWBroadcastInvestigationDelegate::didTerminateInvestigation);
}

// The URL arrives as a QString and there is no group to convert, so this event can't use
// voteEvent. It keeps the same split, with optUser going to the controller only.
void QVMeetingManager::OnVotePostUrl(const QString& url, int64_t optUser) {
  if (voteController) voteController->OnVotePostUrl(this, url, optUser);
  if (auto* d = delegateOf<YWBroadcastInvestigationDelegate>(investigationDelegate_)) d->didPostInvestigationURL(this, url);
}

void QVMeetingManager::OnCardPublish(int type, const std::list<std::pair<int, std::string>>* items, int timeout) {
  // The map is sorted by its text keys, not by number or by the order of the engine's list: IDs 2
  // and 10 come out as "10", "2". A delegate that needs the numeric order has to sort again.
  QMap<QString, QString> texts;
  if (items != nullptr) {
    for (const auto& [id, bytes] : *items) {
      const QString text = YWConverter::utf8OrNil(bytes);
      // For ID 3 with the text "Yes" this logs "aa=3,Yes", and with a null text "aa=3,(null)". The
      // text is appended after formatting, so a percent sign in it is not taken as a format
      // directive.
      bridgeLogPlain(QString::asprintf("aa=%d,", id) + (text.isNull() ? QStringLiteral("(null)") : text));
      // A later item of the same ID replaces the earlier; a text that is not UTF-8 is left out.
      if (!text.isNull()) texts.insert(QString::asprintf("%d", id), text);
    }
  }
  // The controller hears of every type and gets the raw list, which may be null and still holds
  // the items that were left out of the map.
  if (voteController) voteController->OnCardPublish(this, type, items, timeout);
  // The delegate is told of types 1 and 2 only. A card of type 3 ends here, after the controller
  // has seen it. Since the type is then known to be positive, the cast to unsigned below can't
  // change it.
  if (type != 1 && type != 2) return;
  if (auto* d = delegateOf<YWBroadcastInvestigationDelegate>(investigationDelegate_))
    d->didOnCardPublish(this, texts, static_cast<uint64_t>(type));
}

// The pairs look like those of OnCardPublish but mean something else: the number is how many chose
// the item, not its ID. No ID comes with the result, so an answer can be matched to its item by
// position only, and the order of the list has to be kept.
void QVMeetingManager::OnCardResultPublish(int type, int totalSubmitted, const std::list<std::pair<int, bool>>* items) {
  QList<YWCardAnswerInfoPtr> answers;
  if (items != nullptr) {
    for (const auto& [count, correct] : *items) {
      // Each entry needs an object of its own. One shared object would make the whole list show
      // the last item's count.
      auto info = std::make_shared<YWCardAnswerInfo>();
      info->choosedNum = count;
      info->isRigth = correct;
      answers.append(info);
    }
  }
  if (voteController) voteController->OnCardResultPublish(this, type, totalSubmitted, items);
  // The same gate as for publishing, so a delegate that was never told of a card isn't given its
  // result either.
  if (type != 1 && type != 2) return;
  if (auto* d = delegateOf<YWBroadcastInvestigationDelegate>(investigationDelegate_))
    d->didOnCardResultPublish(this, answers, static_cast<uint64_t>(type), totalSubmitted);
}

// A null list gives the delegate an empty one, while the controller receives the null. The
// argument order differs too: the controller takes the user first, the delegate the IDs first.
void QVMeetingManager::OnCardSubmit(int64_t userId, const std::list<int>* itemIds) {
  QStringList ids;
  if (itemIds != nullptr)
    for (int id : *itemIds) ids << QVStringFromInt(id);
  if (voteController) voteController->OnCardSubmit(this, userId, itemIds);
  if (auto* d = delegateOf<YWBroadcastInvestigationDelegate>(investigationDelegate_)) d->didOnCardSubmit(this, ids, userId);
}

void QVMeetingManager::OnCardEnd() {
  // The event carries no type, so the gate for types 1 and 2 can't apply. A delegate may therefore
  // hear the end of a card whose publishing it was never told about.
  if (voteController) voteController->OnCardEnd(this);
  if (auto* d = delegateOf<YWBroadcastInvestigationDelegate>(investigationDelegate_)) d->didOnCardEnd(this, this);
}

// ---- Media-on-demand wrappers ----------------------------------------------------------------

bool QVMeetingManager::LodStart(const std::string& id, uint32_t time, int32_t playTimes) {
  return routineBool(&IRoutine::LodStart, id, time, playTimes);
}
bool QVMeetingManager::LodSkip(const std::string& id, uint32_t time) { return routineBool(&IRoutine::LodSkip, id, time); }
bool QVMeetingManager::LodStop(const std::string& id) { return routineBool(&IRoutine::LodStop, id); }
bool QVMeetingManager::LodPause(const std::string& id) { return routineBool(&IRoutine::LodPause, id); }
bool QVMeetingManager::LodAdd(const std::string& name, const std::string& url) {
  return routineBool(&IRoutine::LodAdd, name, url);
}
bool QVMeetingManager::LodRemove(const std::string& id) { return routineBool(&IRoutine::LodRemove, id); }

// Each output may be null on its own, and the caller still gets the others. True means only that
// an engine was there to be asked, because its own answer is not looked at.
bool QVMeetingManager::LodGetPlayParam(int* width, int* height, int* fps, bool* wideRate) {
  if (mRoutine == nullptr) return false;
  int w = 0, h = 0, f = 0;
  // The flag needs a local of the engine's BOOL type, since a reference to BOOL can't bind to the
  // caller's bool. It starts from the caller's value, or 0 for null, and is copied back after the
  // call.
  BOOL wide = wideRate != nullptr && *wideRate ? 1 : 0;
  // Both branches of each conditional are int variables, so the expression is itself a reference
  // and the engine writes straight into the caller's variable. The locals only take the values
  // nobody asked for. Making one branch a constant would lose this.
  mRoutine->LodGetPlayParam(width ? *width : w, height ? *height : h, fps ? *fps : f, wide);
  if (wideRate != nullptr) *wideRate = wide != 0;
  return true;
}

bool QVMeetingManager::LodSetPlayParam(int width, int height, int fps, bool wideRate) {
  if (mRoutine == nullptr) return false;
  // The engine keeps a size or rate only above 0; the answer means nothing.
  mRoutine->LodSetPlayParam(width, height, fps, BOOL{wideRate});
  // True says that the values were passed on, not that they were kept; LodGetPlayParam can be used
  // to read what the engine holds.
  return true;
}

// ---- Media-on-demand events: the media manager, then the controller, then the delegate -----------

void QVMeetingManager::OnLodJoinConfirm(bool ok) {
  if (YWLodManagerBase* media = meetingCollaborators().lodManager) media->OnLodJoinConfirm(ok);
  if (lodController) lodController->OnLodJoinConfirm(this, ok);
  if (auto* d = delegateOf<YWBroadcastLodDelegate>(lodDelegate_)) d->didReceiveLodModuleInitResult(this, ok);
}

// The common path of the media events that carry an item. The item is converted once, its state
// bits are adjusted to the event, and the same converted object goes to the media manager and
// later to the delegate, so a change the manager makes to it is visible to the delegate. The
// controller gets the engine's item, without the adjusted bits.
void QVMeetingManager::lodEvent(LiveodItem* item, void (YWLodManagerBase::*toManager)(const YWLiveodItemPtr&),
                                void (LodDelegate::*toController)(QVMeetingManager*, LiveodItem*),
                                void (YWBroadcastLodDelegate::*toDelegate)(QVMeetingManager*, const YWLiveodItemPtr&),
                                int64_t setBits, int64_t clearBits) {
  const YWLiveodItemPtr converted = YWConverter::convertFromLiveodItem(item);
  // Bits are set first and cleared second, so one named in both masks would end up cleared. A null
  // conversion skips the adjustment but is still passed on, so the manager and the delegate must
  // be ready for a null item.
  if (converted) converted->lodState = (converted->lodState | setBits) & ~clearBits;
  if (YWLodManagerBase* media = meetingCollaborators().lodManager) (media->*toManager)(converted);
  if (lodController) ((*lodController).*toController)(this, item);
  if (auto* d = delegateOf<YWBroadcastLodDelegate>(lodDelegate_)) (d->*toDelegate)(this, converted);
}

// Starting sets the started bit and clears the paused one. The playing bit is left as the item had
// it, and OnLodPlaying is the event that sets it.
void QVMeetingManager::OnLodStart(LiveodItem* item) {
  lodEvent(item, &YWLodManagerBase::OnLodStart, &LodDelegate::OnLodStart, &YWBroadcastLodDelegate::didLodStart,
           YWLiveodItem::kStarted, YWLiveodItem::kPaused);
}
// A skip marks the item as paused and clears nothing, so a started or playing item keeps those
// bits beside the paused one until OnLodStart or OnLodPlaying clears it.
void QVMeetingManager::OnLodSkip(LiveodItem* item) {
  lodEvent(item, &YWLodManagerBase::OnLodSkip, &LodDelegate::OnLodSkip, &YWBroadcastLodDelegate::didLodSkip,
           YWLiveodItem::kPaused, 0);
}
// An item that was started and playing comes out with paused as its only one of the three bits.
// Code that tests the started bit will therefore not find a paused item.
void QVMeetingManager::OnLodPause(LiveodItem* item) {
  lodEvent(item, &YWLodManagerBase::OnLodPause, &LodDelegate::OnLodPause, &YWBroadcastLodDelegate::didLodPause,
           YWLiveodItem::kPaused, YWLiveodItem::kStarted | YWLiveodItem::kPlaying);
}
// Nothing is set and all three bits are cleared, but other bits of the state stay as they were, so
// a stopped item's state need not be 0.
void QVMeetingManager::OnLodStop(LiveodItem* item) {
  lodEvent(item, &YWLodManagerBase::OnLodStop, &LodDelegate::OnLodStop, &YWBroadcastLodDelegate::didLodStop, 0,
           YWLiveodItem::kPaused | YWLiveodItem::kStarted | YWLiveodItem::kPlaying);
}
// Playing clears the paused bit, including one set by a skip. It doesn't set the started bit, so
// that one depends on the item itself.
void QVMeetingManager::OnLodPlaying(LiveodItem* item) {
  lodEvent(item, &YWLodManagerBase::OnLodPlaying, &LodDelegate::OnLodPlaying, &YWBroadcastLodDelegate::didLodPlaying,
           YWLiveodItem::kPlaying, YWLiveodItem::kPaused);
}
// Both masks are 0, so a new resource is reported with exactly the state its conversion gave it.
void QVMeetingManager::OnLodResourceAdd(LiveodItem* item) {
  lodEvent(item, &YWLodManagerBase::OnLodResourceAdd, &LodDelegate::OnLodResourceAdd,
           &YWBroadcastLodDelegate::didLodResourceAdd, 0, 0);
}

// A failure brings only an ID and no item, so lodEvent can't be used and no state bits change
// here. Listeners that hold the item have to update it themselves. The order stays manager,
// controller, delegate.
void QVMeetingManager::OnLodFailed(const std::string& id) {
  const QString strID = QVNSStringFromStdString(id);
  if (YWLodManagerBase* media = meetingCollaborators().lodManager) media->OnLodFailed(strID);
  if (lodController) lodController->OnLodFailed(this, id);
  if (auto* d = delegateOf<YWBroadcastLodDelegate>(lodDelegate_)) d->didLodFailed(this, strID);
}

// Only the ID is left to report, so a listener has to find its own entry by it.
void QVMeetingManager::OnLodResourceRemove(const std::string& id) {
  const QString strID = QVNSStringFromStdString(id);
  if (YWLodManagerBase* media = meetingCollaborators().lodManager) media->OnLodResourceRemove(strID);
  if (lodController) lodController->OnLodResourceRemove(this, id);
  if (auto* d = delegateOf<YWBroadcastLodDelegate>(lodDelegate_))
    d->didLodResourceRemove(this, QString::asprintf("%s", id.c_str()));
}

// ---- File transfer -----------------------------------------------------------------------------

bool QVMeetingManager::FtUploadFile(const std::string& path) { return routineBool(&IRoutine::FtUploadFile, path); }
// The upload and download wrappers take a file ID of the same type, so passing the one meant for
// the other can't be caught by the compiler.
bool QVMeetingManager::FtCancelUpload(uint32_t fileId) { return routineBool(&IRoutine::FtCancelUpload, fileId); }
bool QVMeetingManager::FtDownloadFile(uint32_t fileId, const std::string& filePath) {
  return routineBool(&IRoutine::FtDownloadFile, fileId, filePath);
}
bool QVMeetingManager::FtCancelDownload(uint32_t fileId) { return routineBool(&IRoutine::FtCancelDownload, fileId); }
bool QVMeetingManager::FtRemoveFile(uint32_t fileId) { return routineBool(&IRoutine::FtRemoveFile, fileId); }

// The file-transfer events go to the controller alone. Without one they are dropped, and no
// delegate gets them in its place.
void QVMeetingManager::OnFtJoinConfirm(bool ok) {
  if (fileController) fileController->OnFtJoinConfirm(this, ok);
}
// The limits are passed on and not stored, and FtUploadFile doesn't look at them, so a check
// before uploading has to be made by whoever received them here.
void QVMeetingManager::OnFtSettingUpdate(uint16_t maxCount, uint32_t maxSingleSize) {
  if (fileController) fileController->OnFtSettingUpdate(this, maxCount, maxSingleSize);
}
// The file name stays in the engine's bytes, unlike the text the delegates get, so the controller
// must convert it before showing it.
void QVMeetingManager::OnFtNewFile(uint32_t fileId, const std::string& fileName, int64_t fileSize, int64_t fileOwner) {
  if (fileController) fileController->OnFtNewFile(this, fileId, fileName, fileSize, fileOwner);
}
void QVMeetingManager::OnFtRemoveFile(uint32_t fileId) {
  if (fileController) fileController->OnFtRemoveFile(this, fileId);
}
// The percentage is neither rounded nor limited on its way through, and no separate event for
// completion follows from this handler.
void QVMeetingManager::OnFtUploadProgress(uint32_t fileId, float percent) {
  if (fileController) fileController->OnFtUploadProgress(this, fileId, percent);
}
void QVMeetingManager::OnFtDownloadProgress(uint32_t fileId, float percent) {
  if (fileController) fileController->OnFtDownloadProgress(this, fileId, percent);
}
