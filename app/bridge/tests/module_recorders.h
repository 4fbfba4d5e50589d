// Recorders of the module events: one delegate object answering every module's converted
// events and one controller answering every module's raw events, each writing one line per
// call ("name arg arg ...") with the thread it ran on, and fakes of the collaborators that the
// folders above the bridge install, writing down what reaches them.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/bridge/tests/bridge_fixture.h"

namespace bridge_test {

inline std::string piece(const std::string& s) { return s; }
inline std::string piece(const char* s) { return s; }
inline std::string piece(const QString& s) { return text(s); }
inline std::string piece(bool b) { return b ? "1" : "0"; }
inline std::string piece(float f) {
  char out[32];
  std::snprintf(out, sizeof out, "%g", static_cast<double>(f));
  return out;
}
template <typename T>
std::enable_if_t<std::is_integral_v<T>, std::string> piece(T v) {
  return std::to_string(v);
}
template <typename T>
std::string piece(T* p) {
  return p != nullptr ? "ptr" : "null";
}
inline std::string piece(const YWUserInfoPtr& u) { return "[" + user(u) + "]"; }
inline std::string piece(const YWChatMessagePtr& m) {
  return m ? "msg[" + text(m->text) + "|" + text(m->richText) + "]" : "(nil)";
}
inline std::string piece(const YWLiveodItemPtr& i) {
  if (!i) return "(nil)";
  return "item[" + text(i->strID) + " " + text(i->strName) + " type " + std::to_string(i->type) + " local " +
         piece(i->bLocalFile) + " state " + std::to_string(i->lodState) + "]";
}
inline std::string piece(const YWQuestionPtr& q) {
  if (!q) return "(nil)";
  std::string out = "q[" + text(q->questionID) + " " + text(q->questionContent) + " by " + std::to_string(q->ownerID) +
                    " " + text(q->ownerName) + " at " + std::to_string(q->questionTime) + " pub " +
                    piece(q->isPublished) + " pushed " + piece(q->isAssignedToPanelist) + " answers";
  for (const YWAnswerPtr& a : q->answers)
    out += " (" + text(a->answerID) + " " + text(a->answerContent) + " " + std::to_string(a->ownerID) + " " +
           text(a->ownerName) + " " + std::to_string(a->answerTime) + ")";
  return out + "]";
}
inline std::string piece(const YWInvestigationPtr& v) {
  if (!v) return "(nil)";
  return "vote[" + text(v->ID) + " " + text(v->theme) + " questions " + std::to_string(v->questions.size()) + "]";
}
inline std::string piece(const QStringList& list) { return "[" + list.join(',').toStdString() + "]"; }
inline std::string piece(const QMap<QString, QString>& map) {
  std::string out = "{";
  for (auto it = map.begin(); it != map.end(); ++it)
    out += (out.size() > 1 ? "," : "") + it.key().toStdString() + ":" + it.value().toStdString();
  return out + "}";
}
inline std::string piece(const QList<YWCardAnswerInfoPtr>& list) {
  std::string out = "[";
  for (const YWCardAnswerInfoPtr& a : list)
    out += (out.size() > 1 ? "," : "") + std::to_string(a->choosedNum) + "/" + piece(a->isRigth);
  return out + "]";
}
inline std::string piece(const YWDocDocumentPtr& d) { return d ? "doc[" + std::to_string(d->docID) + "]" : "(nil)"; }
inline std::string piece(const YWDocPagePtr& p) { return p ? "page[" + std::to_string(p->pageID) + "]" : "(nil)"; }
inline std::string piece(const YWAnnoBasePtr& a) {
  return a ? "anno[" + std::to_string(a->annoID) + " self " + piece(a->addBySelf()) + "]" : "(nil)";
}

// Lines and the threads they were written on, safe to write from the engine's threads.
class Journal {
 public:
  template <typename... T>
  void write(const char* name, const T&... args) {
    std::string out = name;
    ((out += " " + piece(args)), ...);
    std::lock_guard<std::mutex> hold(lock_);
    lines_.push_back(out);
    threads_.push_back(std::this_thread::get_id());
  }
  std::vector<std::string> take() {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<std::string> out;
    out.swap(lines_);
    threads_.clear();
    return out;
  }
  std::vector<std::thread::id> threads() const {
    std::lock_guard<std::mutex> hold(lock_);
    return threads_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::string> lines_;
  std::vector<std::thread::id> threads_;
};

#define QV_NOTE(name, ...) journal.write(#name __VA_OPT__(, ) __VA_ARGS__)

class ModuleRecorder : public QObject,
                       public YWBroadcastAudioDelegate,
                       public YWBroadcastVideoDelegate,
                       public YWBroadcastChatDelegate,
                       public YWBroadcastDocumentDelegate,
                       public YWBroadcastASStreamDelegate,
                       public YWBroadcastQuestionDelegate,
                       public YWBroadcastInvestigationDelegate,
                       public YWBroadcastLodDelegate {
 public:
  Journal journal;
  std::optional<bool> captureAllowed;  // the veto's answer

  // Audio.
  void didReceiveAudioModuleInitResult(QVMeetingManager*, bool v) override { QV_NOTE(audioInit, v); }
  void isMicrophoneAvailable(QVMeetingManager*, bool v) override { QV_NOTE(micAvailable, v); }
  void isSpeakerAvailable(QVMeetingManager*, bool v) override { QV_NOTE(speakerAvailable, v); }
  void broadcastManagerDidActivateMicrophone(QVMeetingManager*) override { QV_NOTE(micOn); }
  void broadcastManagerDidInactivateMicrophone(QVMeetingManager*) override { QV_NOTE(micOff); }
  void broadcastManagerDidActivateSpeaker(QVMeetingManager*) override { QV_NOTE(speakerOn); }
  void broadcastManagerDidInactivateSpeaker(QVMeetingManager*) override { QV_NOTE(speakerOff); }
  void microphoneAudioWaveValue(QVMeetingManager*, int64_t v) override { QV_NOTE(micWave, v); }
  void speakerAudioWaveValue(QVMeetingManager*, int64_t v) override { QV_NOTE(speakerWave, v); }
  void speakerAudioWaveValue(QVMeetingManager*, int64_t v, int64_t id) override { QV_NOTE(speakerWave, v, id); }
  void didSetMicrophoneVolume(QVMeetingManager*, int64_t v) override { QV_NOTE(micVolume, v); }
  void didSetSpeakerVolume(QVMeetingManager*, int64_t v) override { QV_NOTE(speakerVolume, v); }
  void didSetAudioStreamPlayStatus(QVMeetingManager*, int64_t v) override { QV_NOTE(streamStatus, v); }
  // Video.
  void didReceiveVideoModuleInitResult(QVMeetingManager*, bool v) override { QV_NOTE(videoInit, v); }
  void isCameraAvailable(QVMeetingManager*, bool v) override { QV_NOTE(cameraAvailable, v); }
  void broadcastManagerDidActivateCamera(QVMeetingManager*) override { QV_NOTE(cameraOn); }
  void broadcastManagerDidInactivateCamera(QVMeetingManager*) override { QV_NOTE(cameraOff); }
  void didUserJoinVideo(QVMeetingManager*, const YWUserInfoPtr& u) override { QV_NOTE(videoJoin, u); }
  void didUserQuitVideo(QVMeetingManager*, int64_t id) override { QV_NOTE(videoQuit, id); }
  void didSetVideo(QVMeetingManager*, const YWUserInfoPtr& u, bool a) override { QV_NOTE(videoActive, u, a); }
  void didDisplayVideo(QVMeetingManager*, const YWUserInfoPtr& u) override { QV_NOTE(videoDisplay, u); }
  void didUndisplayVideo(QVMeetingManager*, int64_t id) override { QV_NOTE(videoUndisplay, id); }
  void didVideoSyncDisplay(QVMeetingManager*, bool on, const QStringList& users) override {
    QV_NOTE(videoSync, on, users);
  }
  std::optional<bool> broadcastManagerDidStartCaptureVideo(QVMeetingManager*) override {
    QV_NOTE(captureVeto);
    return captureAllowed;
  }
  // Chat.
  void didReceiveChatModuleInitResult(QVMeetingManager*, bool v) override { QV_NOTE(chatInit, v); }
  void didSetChattingEnabled(QVMeetingManager*, bool v) override { QV_NOTE(chatEnabled, v); }
  void didChatEmotionIconUpdate(QVMeetingManager*, const QString& v) override { QV_NOTE(chatIcons, v); }
  void didReceivePublicMessage(QVMeetingManager*, const YWChatMessagePtr& m, const YWUserInfoPtr& u) override {
    QV_NOTE(public, m, u);
  }
  void didReceivePanelistMessage(QVMeetingManager*, const YWChatMessagePtr& m, const YWUserInfoPtr& u) override {
    QV_NOTE(panelist, m, u);
  }
  void didReceivePrivateMessage(QVMeetingManager*, const YWChatMessagePtr& m, const YWUserInfoPtr& u) override {
    QV_NOTE(private, m, u);
  }
  // Documents.
  void didReceiveDocModuleInitResult(QVMeetingManager*, bool v) override { QV_NOTE(docInit, v); }
  void didOpenDocument(QVMeetingManager*, const YWDocDocumentPtr& d) override {
    QV_NOTE(docOpen, d);
    lastDocument = d;
  }
  void didCloseDocument(QVMeetingManager*, uint64_t id) override { QV_NOTE(docClose, id); }
  void didSlideToPage(QVMeetingManager*, uint64_t p, uint64_t d, int s) override { QV_NOTE(slide, p, d, s); }
  void didGotoAnimation(QVMeetingManager*, uint64_t p, uint64_t d, int s) override { QV_NOTE(animation, p, d, s); }
  void docSavedOnServer(QVMeetingManager*, uint64_t d, bool ok, bool self) override { QV_NOTE(saved, d, ok, self); }
  void didFinishLoadingPage(QVMeetingManager*, const YWDocPagePtr& p, uint64_t d) override { QV_NOTE(pageReady, p, d); }
  void didReceiveAnno(QVMeetingManager*, const YWAnnoBasePtr& a, uint64_t p, uint64_t d) override {
    QV_NOTE(anno, a, p, d);
  }
  void didRemoveAnno(QVMeetingManager*, int64_t a, uint64_t p, uint64_t d) override { QV_NOTE(annoGone, a, p, d); }
  // Sharing.
  void didReceiveDesktopShareModuleInitResult(QVMeetingManager*, bool v) override { QV_NOTE(shareInit, v); }
  void didActivateDesktopShare(QVMeetingManager*, int64_t id) override { QV_NOTE(shareOn, id); }
  void broadcastManagerDidInactivateDesktopShare(QVMeetingManager*) override { QV_NOTE(shareOff); }
  // Questions.
  void didReceiveQaModuleInitResult(QVMeetingManager*, bool v) override { QV_NOTE(qaInit, v); }
  void didSetQaEnabled(QVMeetingManager*, bool e, bool d, bool p) override { QV_NOTE(qaSettings, e, d, p); }
  void questionUpdatesOnStatus(QVMeetingManager*, const YWQuestionPtr& q, int64_t s) override {
    QV_NOTE(question, q, s);
  }
  // Votes.
  void didReceiveInvestigationModuleInitResult(QVMeetingManager*, bool v) override { QV_NOTE(voteInit, v); }
  void didAddNewInvestigation(QVMeetingManager*, const YWInvestigationPtr& v) override { QV_NOTE(voteAdd, v); }
  void didRemoveInvestigation(QVMeetingManager*, const YWInvestigationPtr& v) override { QV_NOTE(voteDel, v); }
  void didPublishInvestigation(QVMeetingManager*, const YWInvestigationPtr& v) override { QV_NOTE(votePublish, v); }
  void didPublishInvestigationResult(QVMeetingManager*, const YWInvestigationPtr& v) override {
    QV_NOTE(voteResult, v);
  }
  void didSubmitInvestigation(QVMeetingManager*, const YWInvestigationPtr& v) override { QV_NOTE(voteSubmit, v); }
  void didTerminateInvestigation(QVMeetingManager*, const YWInvestigationPtr& v) override { QV_NOTE(voteEnd, v); }
  void didPostInvestigationURL(QVMeetingManager*, const QString& u) override { QV_NOTE(voteUrl, u); }
  void didOnCardPublish(QVMeetingManager*, const QMap<QString, QString>& items, uint64_t type) override {
    QV_NOTE(card, items, type);
  }
  void didOnCardResultPublish(QVMeetingManager*, const QList<YWCardAnswerInfoPtr>& a, uint64_t type, int total) override {
    QV_NOTE(cardResult, a, type, total);
  }
  void didOnCardSubmit(QVMeetingManager*, const QStringList& ids, int64_t id) override { QV_NOTE(cardSubmit, ids, id); }
  void didOnCardEnd(QVMeetingManager* m, QVMeetingManager* again) override { QV_NOTE(cardEnd, m == again); }
  // Media.
  void didReceiveLodModuleInitResult(QVMeetingManager*, bool v) override { QV_NOTE(lodInit, v); }
  void didLodStart(QVMeetingManager*, const YWLiveodItemPtr& i) override { QV_NOTE(lodStart, i); }
  void didLodFailed(QVMeetingManager*, const QString& id) override { QV_NOTE(lodFailed, id); }
  void didLodPlaying(QVMeetingManager*, const YWLiveodItemPtr& i) override { QV_NOTE(lodPlaying, i); }
  void didLodSkip(QVMeetingManager*, const YWLiveodItemPtr& i) override { QV_NOTE(lodSkip, i); }
  void didLodPause(QVMeetingManager*, const YWLiveodItemPtr& i) override { QV_NOTE(lodPause, i); }
  void didLodStop(QVMeetingManager*, const YWLiveodItemPtr& i) override { QV_NOTE(lodStop, i); }
  void didLodResourceAdd(QVMeetingManager*, const YWLiveodItemPtr& i) override { QV_NOTE(lodAdd, i); }
  void didLodResourceRemove(QVMeetingManager*, const QString& id) override { QV_NOTE(lodRemove, id); }

  YWDocDocumentPtr lastDocument;
};

class RawRecorder : public AudioDelegate,
                    public VideoDelegate,
                    public ChatDelegate,
                    public DocDelegate,
                    public ASDelegate,
                    public QaDelegate,
                    public VoteDelegate,
                    public LodDelegate,
                    public FileDelegate {
 public:
  Journal journal;
  std::optional<bool> captureAnswer;

  void OnAudioJoinConfirm(QVMeetingManager*, bool v) override { QV_NOTE(OnAudioJoinConfirm, v); }
  void OnAudioMicAvailable(QVMeetingManager*, bool v) override { QV_NOTE(OnAudioMicAvailable, v); }
  void OnAudioMicOpened(QVMeetingManager*) override { QV_NOTE(OnAudioMicOpened); }
  void OnAudioMicClosed(QVMeetingManager*) override { QV_NOTE(OnAudioMicClosed); }
  void OnAudioMicLevel(QVMeetingManager*, uint16_t v) override { QV_NOTE(OnAudioMicLevel, v); }
  void OnAudioMicVolume(QVMeetingManager*, uint16_t v) override { QV_NOTE(OnAudioMicVolume, v); }
  void OnAudioSpeakerAvailable(QVMeetingManager*, bool v) override { QV_NOTE(OnAudioSpeakerAvailable, v); }
  void OnAudioSpeakerOpened(QVMeetingManager*) override { QV_NOTE(OnAudioSpeakerOpened); }
  void OnAudioSpeakerClosed(QVMeetingManager*) override { QV_NOTE(OnAudioSpeakerClosed); }
  void OnAudioSpeakerLevel(QVMeetingManager*, uint16_t v) override { QV_NOTE(OnAudioSpeakerLevel, v); }
  void OnAudioSpeakerLevel(QVMeetingManager*, uint16_t v, int64_t id) override { QV_NOTE(OnAudioSpeakerLevel, v, id); }
  void OnAudioSpeakerVolume(QVMeetingManager*, uint16_t v) override { QV_NOTE(OnAudioSpeakerVolume, v); }
  void OnAudioStreamPlayStatus(QVMeetingManager*, int32_t v) override { QV_NOTE(OnAudioStreamPlayStatus, v); }

  void OnVideoJoinConfirm(QVMeetingManager*, bool v) override { QV_NOTE(OnVideoJoinConfirm, v); }
  void OnVideoCameraAvailiable(QVMeetingManager*, bool v) override { QV_NOTE(OnVideoCameraAvailiable, v); }
  void OnVideoCameraOpened(QVMeetingManager*) override { QV_NOTE(OnVideoCameraOpened); }
  void OnVideoCameraClosed(QVMeetingManager*) override { QV_NOTE(OnVideoCameraClosed); }
  void OnVideoJoin(QVMeetingManager*, UserInfo* u) override { QV_NOTE(OnVideoJoin, u ? u->llUserID : 0); }
  void OnVideoLeave(QVMeetingManager*, int64_t id) override { QV_NOTE(OnVideoLeave, id); }
  void OnVideoActived(QVMeetingManager*, UserInfo* u, bool a) override { QV_NOTE(OnVideoActived, u, a); }
  void OnVideoDisplay(QVMeetingManager*, UserInfo* u) override { QV_NOTE(OnVideoDisplay, u); }
  void OnVideoUndisplay(QVMeetingManager*, int64_t id) override { QV_NOTE(OnVideoUndisplay, id); }
  void OnVideoSyncDisplay(QVMeetingManager*, bool on, std::vector<long long>* users) override {
    QV_NOTE(OnVideoSyncDisplay, on, users ? users->size() : 0u);
  }
  void OnVideoData4Render(QVMeetingManager*, int64_t id, int w, int h, uint32_t f, float r, void* d, int l) override {
    QV_NOTE(OnVideoData4Render, id, w, h, f, r, d, l);
  }
  void OnVideoStartCaptureVideo(QVMeetingManager*, IVideoDataSink* s, const std::string* n, int w, int h,
                                int f) override {
    QV_NOTE(OnVideoStartCaptureVideo, s, n ? *n : std::string("(nil)"), w, h, f);
  }
  void OnVideoStopCaptureVideo(QVMeetingManager*) override { QV_NOTE(OnVideoStopCaptureVideo); }

  void OnChatJoinConfirm(QVMeetingManager*, bool v) override { QV_NOTE(OnChatJoinConfirm, v); }
  void OnChatMyselfEnable(QVMeetingManager*, bool v) override { QV_NOTE(OnChatMyselfEnable, v); }
  void OnChatEmotionIconUpdate(QVMeetingManager*, std::string* v) override { QV_NOTE(OnChatEmotionIconUpdate, *v); }
  void OnChatWithPublic(QVMeetingManager*, UserInfo* u, const std::string& t, const std::string& r) override {
    QV_NOTE(OnChatWithPublic, u, t, r);
  }
  void OnChatWithPersion(QVMeetingManager*, UserInfo* u, const std::string& t, const std::string& r) override {
    QV_NOTE(OnChatWithPersion, u, t, r);
  }
  void OnChatWithPanelist(QVMeetingManager*, UserInfo* u, const std::string& t, const std::string& r) override {
    QV_NOTE(OnChatWithPanelist, u, t, r);
  }

  void OnDocJoinConfirm(QVMeetingManager*, bool v) override { QV_NOTE(OnDocJoinConfirm, v); }
  void OnDocOpened(QVMeetingManager*, RtDocument* d) override { QV_NOTE(OnDocOpened, d); }
  void OnDocClosed(QVMeetingManager*, uint32_t d) override { QV_NOTE(OnDocClosed, d); }
  void OnDocGotoPage(QVMeetingManager*, uint32_t d, uint32_t p, int s) override { QV_NOTE(OnDocGotoPage, d, p, s); }
  void OnDocGotoAnimation(QVMeetingManager*, uint32_t d, uint32_t p, int s) override {
    QV_NOTE(OnDocGotoAnimation, d, p, s);
  }
  void OnDocSavedOnServer(QVMeetingManager*, uint32_t d, bool ok, bool me) override {
    QV_NOTE(OnDocSavedOnServer, d, ok, me);
  }
  void OnDocPageReady(QVMeetingManager*, uint32_t d, RtPage* p) override { QV_NOTE(OnDocPageReady, d, p); }
  void OnDocReceiveAnno(QVMeetingManager*, uint32_t d, uint32_t p, RtAnnoBase* a) override {
    QV_NOTE(OnDocReceiveAnno, d, p, a);
  }
  void OnDocRemoveAnno(QVMeetingManager*, uint32_t d, uint32_t p, int64_t a) override {
    QV_NOTE(OnDocRemoveAnno, d, p, a);
  }

  void OnAsJoinConfirm(QVMeetingManager*, bool v) override { QV_NOTE(OnAsJoinConfirm, v); }
  void OnAsBegin(QVMeetingManager*, int64_t id) override { QV_NOTE(OnAsBegin, id); }
  void OnAsData(QVMeetingManager*, unsigned char* d, uint32_t l, int w, int h) override { QV_NOTE(OnAsData, d, l, w, h); }
  void OnAsEnd(QVMeetingManager*) override { QV_NOTE(OnAsEnd); }
  std::optional<bool> OnAsCaptureData(QVMeetingManager*, std::string* d, int* w, int* h) override {
    QV_NOTE(OnAsCaptureData, d, w, h);
    return captureAnswer;
  }
  std::optional<int> OnAsQueryFps(QVMeetingManager*) override {
    QV_NOTE(OnAsQueryFps);
    return 99;
  }

  void OnQaJoinConfirm(QVMeetingManager*, bool v) override { QV_NOTE(OnQaJoinConfirm, v); }
  void OnQaSettingUpdate(QVMeetingManager*, bool d, bool p, bool e) override { QV_NOTE(OnQaSettingUpdate, d, p, e); }
  void OnQaQuestion(QVMeetingManager*, CQaQuestion* q, int32_t s) override { QV_NOTE(OnQaQuestion, q, s); }

  void OnVoteJoinConfirm(QVMeetingManager*, bool v) override { QV_NOTE(OnVoteJoinConfirm, v); }
  void OnVoteAdd(QVMeetingManager*, CVoteGroup* g, int64_t u) override { QV_NOTE(OnVoteAdd, g, u); }
  void OnVoteDel(QVMeetingManager*, CVoteGroup* g, int64_t u) override { QV_NOTE(OnVoteDel, g, u); }
  void OnVotePublish(QVMeetingManager*, CVoteGroup* g, int64_t u) override { QV_NOTE(OnVotePublish, g, u); }
  void OnVotePublishResult(QVMeetingManager*, CVoteGroup* g, int64_t u) override { QV_NOTE(OnVotePublishResult, g, u); }
  void OnVoteSubmit(QVMeetingManager*, CVoteGroup* g, int64_t u) override { QV_NOTE(OnVoteSubmit, g, u); }
  void OnVoteDeadline(QVMeetingManager*, CVoteGroup* g, int64_t u) override { QV_NOTE(OnVoteDeadline, g, u); }
  void OnVotePostUrl(QVMeetingManager*, const QString& url, int64_t u) override { QV_NOTE(OnVotePostUrl, url, u); }
  void OnCardPublish(QVMeetingManager*, int t, const std::list<std::pair<int, std::string>>* i, int o) override {
    QV_NOTE(OnCardPublish, t, i->size(), o);
  }
  void OnCardResultPublish(QVMeetingManager*, int t, int n, const std::list<std::pair<int, bool>>* i) override {
    QV_NOTE(OnCardResultPublish, t, n, i->size());
  }
  void OnCardSubmit(QVMeetingManager*, int64_t u, const std::list<int>* i) override { QV_NOTE(OnCardSubmit, u, i->size()); }
  void OnCardEnd(QVMeetingManager*) override { QV_NOTE(OnCardEnd); }

  void OnLodJoinConfirm(QVMeetingManager*, bool v) override { QV_NOTE(OnLodJoinConfirm, v); }
  void OnLodFailed(QVMeetingManager*, const std::string& id) override { QV_NOTE(OnLodFailed, id); }
  void OnLodStart(QVMeetingManager*, LiveodItem* i) override { QV_NOTE(OnLodStart, i); }
  void OnLodSkip(QVMeetingManager*, LiveodItem* i) override { QV_NOTE(OnLodSkip, i); }
  void OnLodPause(QVMeetingManager*, LiveodItem* i) override { QV_NOTE(OnLodPause, i); }
  void OnLodStop(QVMeetingManager*, LiveodItem* i) override { QV_NOTE(OnLodStop, i); }
  void OnLodPlaying(QVMeetingManager*, LiveodItem* i) override { QV_NOTE(OnLodPlaying, i); }
  void OnLodResourceAdd(QVMeetingManager*, LiveodItem* i) override { QV_NOTE(OnLodResourceAdd, i); }
  void OnLodResourceRemove(QVMeetingManager*, const std::string& id) override { QV_NOTE(OnLodResourceRemove, id); }

  void OnFtJoinConfirm(QVMeetingManager*, bool v) override { QV_NOTE(OnFtJoinConfirm, v); }
  void OnFtSettingUpdate(QVMeetingManager*, uint16_t c, uint32_t s) override { QV_NOTE(OnFtSettingUpdate, c, s); }
  void OnFtNewFile(QVMeetingManager*, uint32_t id, const std::string& n, int64_t s, int64_t o) override {
    QV_NOTE(OnFtNewFile, id, n, s, o);
  }
  void OnFtRemoveFile(QVMeetingManager*, uint32_t id) override { QV_NOTE(OnFtRemoveFile, id); }
  void OnFtUploadProgress(QVMeetingManager*, uint32_t id, float p) override { QV_NOTE(OnFtUploadProgress, id, p); }
  void OnFtDownloadProgress(QVMeetingManager*, uint32_t id, float p) override { QV_NOTE(OnFtDownloadProgress, id, p); }
};

// The collaborators of the folders above the bridge, recording what reaches them.
class FakeCollaborators : public YWDocManagerBase,
                          public YWDocConverterBase,
                          public YWAnnoConverterBase,
                          public YWLodManagerBase,
                          public QVMultiTitleViewManageBase,
                          public QVDesktopEngineBase,
                          public YWASStreamRenderBase,
                          public YWVideoRenderBase,
                          public QVMeetingCenterLookup {
 public:
  Journal journal;
  int64_t showMode = 0;
  int64_t myID = 0;
  int fps = 10;
  std::map<int64_t, YWUserInfoPtr> sessions;

  void OnDocJoinConfirm(bool ok) override { QV_NOTE(docs.OnDocJoinConfirm, ok); }
  void OnDocOpened(const YWDocDocumentPtr& d) override {
    QV_NOTE(docs.OnDocOpened, d);
    managerDocument = d;
  }
  void OnDocClosed(uint32_t d) override { QV_NOTE(docs.OnDocClosed, d); }
  void OnDocGotoPage(uint32_t d, uint32_t p, int s) override { QV_NOTE(docs.OnDocGotoPage, d, p, s); }
  void OnDocGotoAnimation(uint32_t d, uint32_t p, int s) override { QV_NOTE(docs.OnDocGotoAnimation, d, p, s); }
  void OnDocSavedOnServer(uint32_t d, bool ok, bool me) override { QV_NOTE(docs.OnDocSavedOnServer, d, ok, me); }
  void OnDocPageReady(uint32_t d, const YWDocPagePtr& p) override { QV_NOTE(docs.OnDocPageReady, d, p); }
  void OnDocReceiveAnno(uint32_t d, uint32_t p, const YWAnnoBasePtr& a) override { QV_NOTE(docs.OnDocReceiveAnno, d, p, a); }
  void OnDocRemoveAnno(uint32_t d, uint32_t p, int64_t a) override { QV_NOTE(docs.OnDocRemoveAnno, d, p, a); }

  // Documents of the handle's value as their ID; handle 0 converts to nothing.
  YWDocDocumentPtr convertFromRtDoc(YWEngineDocument doc) override {
    if (doc == YWEngineDocument::none) return nullptr;
    auto out = std::make_shared<YWDocDocument>();
    out->docID = static_cast<uint32_t>(doc);
    out->documentPtr = doc;
    return out;
  }
  YWDocPagePtr convertFromPage(YWEnginePage page, uint32_t docID) override {
    if (page == YWEnginePage::none) return nullptr;
    auto out = std::make_shared<YWDocPage>();
    out->pageID = static_cast<uint32_t>(page);
    out->docID = docID;
    return out;
  }
  YWAnnoBasePtr convertFromAnnoBase(YWEngineAnnotation anno) override {
    if (anno == YWEngineAnnotation::none) return nullptr;
    auto out = std::make_shared<YWAnnoBase>();
    out->annoID = static_cast<int64_t>(anno);
    out->annoPtr = anno;
    out->setAddBySelf(true);  // the bridge must clear it
    return out;
  }
  YWEngineAnnotation convertFromYWAnnoBase(const YWAnnoBase& anno) override { return anno.annoPtr; }

  void OnLodJoinConfirm(bool ok) override { QV_NOTE(media.OnLodJoinConfirm, ok); }
  void OnLodFailed(const QString& id) override { QV_NOTE(media.OnLodFailed, id); }
  void OnLodStart(const YWLiveodItemPtr& i) override { QV_NOTE(media.OnLodStart, i); }
  void OnLodSkip(const YWLiveodItemPtr& i) override { QV_NOTE(media.OnLodSkip, i); }
  void OnLodPause(const YWLiveodItemPtr& i) override { QV_NOTE(media.OnLodPause, i); }
  void OnLodStop(const YWLiveodItemPtr& i) override { QV_NOTE(media.OnLodStop, i); }
  void OnLodPlaying(const YWLiveodItemPtr& i) override { QV_NOTE(media.OnLodPlaying, i); }
  void OnLodResourceAdd(const YWLiveodItemPtr& i) override { QV_NOTE(media.OnLodResourceAdd, i); }
  void OnLodResourceRemove(const QString& id) override { QV_NOTE(media.OnLodResourceRemove, id); }

  int64_t viewShowMode() override { return showMode; }
  void setViewShowMode(int64_t mode) override { showMode = mode; }

  void OnAsBegin(int64_t id) override { QV_NOTE(desktop.OnAsBegin, id); }
  void OnAsEnd() override { QV_NOTE(desktop.OnAsEnd); }
  int OnAsQueryFps() override {
    QV_NOTE(desktop.OnAsQueryFps);
    return fps;
  }
  void OnAsCaptureDataPerformFromThreadMode() override { QV_NOTE(desktop.capture); }

  void OnAsStreamData(const char* d, uint32_t l, int w, int h) override {
    QV_NOTE(render.OnAsStreamData, static_cast<const void*>(d), l, w, h);
  }
  void OnVideoData4Render(int64_t id, int w, int h, uint32_t f, float r, const void* d, int l) override {
    // The renderer copies what it keeps during the call.
    QV_NOTE(render.OnVideoData4Render, id, w, h, f, r, std::string(static_cast<const char*>(d), static_cast<size_t>(l)));
  }

  YWUserInfoPtr userInfoOfSession(int64_t id) override {
    auto it = sessions.find(id);
    return it != sessions.end() ? it->second : nullptr;
  }
  int64_t myUserID() override { return myID; }

  // Installs all of them but the camera's (tests of the capture install their own).
  void install() {
    YWMeetingCollaborators& table = meetingCollaborators();
    table.docManager = this;
    table.docConverter = this;
    table.annoConverter = this;
    table.lodManager = this;
    table.titleViewManager = this;
    table.desktopEngine = this;
    table.asStreamRender = this;
    table.videoRender = this;
    table.meetingCenter = this;
  }

  YWDocDocumentPtr managerDocument;
};

#undef QV_NOTE

// One engine event and what the delegate, the raw controller and the collaborators write down.
struct ModuleEvent {
  std::function<void(fake_engine::FakeRoutine&)> raise;
  std::vector<std::string> delegateSees;
  std::vector<std::string> controllerSees;
  std::vector<std::string> collaboratorsSee = {};
};

// A fixture whose manager has every module delegate and controller set to recorders and the
// bridge's collaborators (but the camera's) set to fakes.
class ModuleTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    meetingCollaborators() = YWMeetingCollaborators();
    for (auto setter : {&QVMeetingManager::setChatDelegate, &QVMeetingManager::setStreamDelegate,
                        &QVMeetingManager::setAudioDelegate, &QVMeetingManager::setVideoDelegate,
                        &QVMeetingManager::setLodDelegate, &QVMeetingManager::setDocumentDelegate,
                        &QVMeetingManager::setQuestionDelegate, &QVMeetingManager::setInvestigationDelegate})
      (manager.get()->*setter)(&delegate);
    manager->audioController = raw;
    manager->videoController = raw;
    manager->chatController = raw;
    manager->docController = raw;
    manager->asController = raw;
    manager->qaController = raw;
    manager->voteController = raw;
    manager->lodController = raw;
    manager->fileController = raw;
    others.install();
  }
  void TearDown() override {
    BridgeTest::TearDown();
    meetingCollaborators() = YWMeetingCollaborators();
  }
  // Raises an event inside the next heartbeat and pumps it.
  void raise(std::function<void(fake_engine::FakeRoutine&)> event) {
    engine.post(std::move(event));
    manager->startHeartBeating();
    tick();
  }

  // Raises each event inside a heartbeat; each reaches its listeners there, on the main thread.
  void checkEvents(const std::vector<ModuleEvent>& cases) {
    for (size_t i = 0; i < cases.size(); ++i) {
      const ModuleEvent& c = cases[i];
      SCOPED_TRACE("event " + std::to_string(i) + ": " +
                   (c.controllerSees.empty() ? std::string("(none)") : c.controllerSees.front()));
      raise(c.raise);
      for (const Journal* journal : {&delegate.journal, &raw->journal, &others.journal})
        for (std::thread::id id : journal->threads()) EXPECT_EQ(id, std::this_thread::get_id());
      EXPECT_EQ(delegate.journal.take(), c.delegateSees);
      EXPECT_EQ(raw->journal.take(), c.controllerSees);
      EXPECT_EQ(others.journal.take(), c.collaboratorsSee);
    }
  }

  ModuleRecorder delegate;
  std::shared_ptr<RawRecorder> raw = std::make_shared<RawRecorder>();
  FakeCollaborators others;
};

}  // namespace bridge_test
