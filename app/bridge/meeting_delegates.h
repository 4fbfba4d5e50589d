// The receivers of the bridge's events, one pair per engine module: the delegate gets the
// converted event, the controller the raw one. Each is an abstract class with one virtual per
// event, the manager first; a body left alone does nothing, so "answering" an event means
// overriding it (the two that answer the engine say "not answered" with std::nullopt).
// Delegates are QObjects that also derive from the interface (held weakly); controllers are
// held strongly. Called on the thread that raised the event: the main thread for everything but
// decoded video (a decode thread), question changes from the meeting (the questions thread) and
// the sharing frame pull, rate query and received frames (the sharing threads).
//
// Names: a selector's first keyword after the manager, with the later keywords appended where
// the first one only names an argument (broadcastManager:question:updatesOnStatus: is
// questionUpdatesOnStatus). Engine records and strings come to controllers as the engine passed
// them and are valid during the call only.
#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/bridge/yw_investigation.h"
#include "app/bridge/yw_question.h"
#include "app/bridge/yw_user_info.h"
#include "app/records/yw_chat_message.h"
#include "app/docmodel/yw_doc_records.h"
#include "app/records/yw_liveod_item.h"
#include "app/bridge/engine_declarations.h"

// Frames made by the renderers of the folders above the bridge (app/camera, app/sharing); the
// bridge only passes them on.
class YWVideoFrame;
class YWVideoFrameRGB;
class YWASStreamFrame;
using YWVideoFramePtr = std::shared_ptr<YWVideoFrame>;
using YWVideoFrameRGBPtr = std::shared_ptr<YWVideoFrameRGB>;
using YWASStreamFramePtr = std::shared_ptr<YWASStreamFrame>;

class QVMeetingManager;

// The room's converted events.
class YWBroadcastDelegate {
 public:
  virtual ~YWBroadcastDelegate() = default;
  virtual void didReceiveBroadcastConnectResult(QVMeetingManager*, uint64_t /*code*/) {}
  virtual void didReceiveBroadcastJoinResult(QVMeetingManager*, int64_t /*result*/, int64_t /*selfUserID*/,
                                             bool /*rootSeverRebooted*/) {}
  virtual void didSelfLeaveBroadcastFor(QVMeetingManager*, int64_t /*reason*/) {}
  virtual void broadcastManagerWillStartReconnect(QVMeetingManager*) {}
  virtual void didSetLocked(QVMeetingManager*, bool) {}
  virtual void didSetStatus(QVMeetingManager*, int64_t) {}
  virtual void didSetRecordingStatus(QVMeetingManager*, int64_t) {}
  virtual void didReceiveBroadcastInfoKey(QVMeetingManager*, const QString& /*key*/, int64_t /*value*/) {}
  virtual void didReceiveOtherUser(QVMeetingManager*, const YWUserInfoPtr&) {}
  virtual void didUpdateUserInfo(QVMeetingManager*, const YWUserInfoPtr&, int64_t /*updateFlag*/) {}
  virtual void didLoseOtherUser(QVMeetingManager*, int64_t /*userID*/) {}
  virtual void broadcastMessage(QVMeetingManager*, const QString&) {}
  virtual void checkinRequestCountingDownFrom(QVMeetingManager*, int64_t /*seconds*/) {}
  virtual void checkinRequestResponsedUser(QVMeetingManager*, int64_t /*userID*/) {}
  virtual void handUpUser(QVMeetingManager*, int64_t /*userID*/, const QString& /*extraData*/) {}
  virtual void handDownUser(QVMeetingManager*, int64_t /*userID*/) {}
  // Called on the engine's thread: true when the delegate asks the local user before its
  // microphone (kind 1) or camera (kind 3) opens at another's request, and opens it itself or
  // answers with refuseUserMedia; false lets the engine open it at once.
  virtual bool askBeforeOpeningMedia(QVMeetingManager*, int64_t /*kind*/, int64_t /*requester*/) { return false; }
  // The user asked by the local user refused (kind as above).
  virtual void didRefuseMedia(QVMeetingManager*, int64_t /*userID*/, int64_t /*kind*/) {}
  virtual void phoneServiceStatus(QVMeetingManager*, bool) {}
  virtual void OnRoomPhoneCallingStatus(QVMeetingManager*, const QString& /*number*/, int32_t /*reason*/,
                                        int32_t /*status*/) {}
  virtual void querySettingsInfoKey(QVMeetingManager*, const QString& /*key*/, int32_t /*numberValue*/) {}
  virtual void querySettingsInfoKey(QVMeetingManager*, const QString& /*key*/, const QString& /*strValue*/) {}
  virtual void saveSettingsInfoKey(QVMeetingManager*, const QString& /*key*/, int32_t /*numberValue*/) {}
  virtual void saveSettingsInfoKey(QVMeetingManager*, const QString& /*key*/, const QString& /*strValue*/) {}
  virtual void upgradedAppDownLoadUrl(QVMeetingManager*, const QString&) {}
  virtual void networkStatus(QVMeetingManager*, uint8_t) {}
  virtual void bytesSend(QVMeetingManager*, uint32_t /*bytesSend*/, uint32_t /*bytesRecv*/) {}
  virtual void lotteryType(QVMeetingManager*, int64_t /*type*/, const QString& /*userNames*/) {}
  virtual void didPushUserList2WebChange(QVMeetingManager*, bool) {}
  virtual void didPushUserQuantity2WebChange(QVMeetingManager*, bool) {}
};

// The room's raw events, with the engine's arguments as they came.
class RoomDelegate {
 public:
  virtual ~RoomDelegate() = default;
  virtual void OnInit(QVMeetingManager*, bool /*success*/) {}
  virtual void OnRoomJoin(QVMeetingManager*, int /*result*/, int64_t /*userId*/, bool /*svrFailover*/) {}
  virtual void OnRoomLeave(QVMeetingManager*, int /*reason*/) {}
  virtual void OnRoomReconnecting(QVMeetingManager*) {}
  virtual void OnRoomLock(QVMeetingManager*, bool) {}
  virtual void OnRoomPublish(QVMeetingManager*, const STATE*) {}
  virtual void OnRoomRecord(QVMeetingManager*, const STATE*) {}
  virtual void OnRoomData(QVMeetingManager*, const std::string& /*key*/, int64_t /*value*/) {}
  virtual void OnRoomUserJoin(QVMeetingManager*, UserInfo*) {}
  virtual void OnRoomUserUpdate(QVMeetingManager*, UserInfo*, int /*flag*/) {}
  virtual void OnRoomUserLeave(QVMeetingManager*, int64_t) {}
  virtual void OnRoomBroadcastMsg(QVMeetingManager*, const std::string&) {}
  virtual void OnRoomRollcall(QVMeetingManager*, int) {}
  virtual void OnRoomRollcallAck(QVMeetingManager*, int64_t) {}
  virtual void OnRoomHandup(QVMeetingManager*, int64_t, const std::string&) {}
  virtual void OnRoomHanddown(QVMeetingManager*, int64_t) {}
  virtual void OnRoomSendLog(QVMeetingManager*) {}
  virtual void OnRoomPhoneServiceStatus(QVMeetingManager*, bool) {}
  virtual void OnRoomPhoneCallingStatus(QVMeetingManager*, const std::string&, int, int) {}
  virtual void OnSettingQuery(QVMeetingManager*, const std::string& /*key*/, int /*value*/) {}
  virtual void OnSettingQuery(QVMeetingManager*, const std::string& /*key*/, std::string* /*value*/) {}
  virtual void OnSettingSet(QVMeetingManager*, const std::string& /*key*/, int /*value*/) {}
  virtual void OnSettingSet(QVMeetingManager*, const std::string& /*key*/, const std::string& /*value*/) {}
  virtual void OnUpgradeNotify(QVMeetingManager*, const std::string&) {}
  virtual void OnNetworkReport(QVMeetingManager*, uint8_t) {}
  virtual void OnNetworkBandwidth(QVMeetingManager*, uint32_t, uint32_t) {}
  virtual void OnLottery(QVMeetingManager*, uint8_t, const std::string&) {}
  virtual void OnRoomWebLayoutChange(QVMeetingManager*, int) {}
  virtual void OnRoomPushUserList2WebChange(QVMeetingManager*, bool) {}
  virtual void OnRoomPushUserQuantity2WebChange(QVMeetingManager*, bool) {}
};

// ---- Audio ---------------------------------------------------------------------------------
class YWBroadcastAudioDelegate {
 public:
  virtual ~YWBroadcastAudioDelegate() = default;
  virtual void didReceiveAudioModuleInitResult(QVMeetingManager*, bool) {}
  virtual void isMicrophoneAvailable(QVMeetingManager*, bool) {}
  virtual void isSpeakerAvailable(QVMeetingManager*, bool) {}
  virtual void broadcastManagerDidActivateMicrophone(QVMeetingManager*) {}
  virtual void broadcastManagerDidInactivateMicrophone(QVMeetingManager*) {}
  virtual void broadcastManagerDidActivateSpeaker(QVMeetingManager*) {}
  virtual void broadcastManagerDidInactivateSpeaker(QVMeetingManager*) {}
  virtual void microphoneAudioWaveValue(QVMeetingManager*, int64_t /*level*/) {}
  virtual void speakerAudioWaveValue(QVMeetingManager*, int64_t /*level*/) {}
  virtual void speakerAudioWaveValue(QVMeetingManager*, int64_t /*level*/, int64_t /*userID*/) {}
  virtual void didSetMicrophoneVolume(QVMeetingManager*, int64_t) {}
  virtual void didSetSpeakerVolume(QVMeetingManager*, int64_t) {}
  virtual void didSetAudioStreamPlayStatus(QVMeetingManager*, int64_t /*0 stopped, 1 playing, 2 caching*/) {}
};

class AudioDelegate {
 public:
  virtual ~AudioDelegate() = default;
  virtual void OnAudioJoinConfirm(QVMeetingManager*, bool) {}
  virtual void OnAudioMicAvailable(QVMeetingManager*, bool) {}
  virtual void OnAudioMicOpened(QVMeetingManager*) {}
  virtual void OnAudioMicClosed(QVMeetingManager*) {}
  virtual void OnAudioMicLevel(QVMeetingManager*, uint16_t) {}
  virtual void OnAudioMicVolume(QVMeetingManager*, uint16_t) {}
  virtual void OnAudioSpeakerAvailable(QVMeetingManager*, bool) {}
  virtual void OnAudioSpeakerOpened(QVMeetingManager*) {}
  virtual void OnAudioSpeakerClosed(QVMeetingManager*) {}
  virtual void OnAudioSpeakerLevel(QVMeetingManager*, uint16_t) {}
  virtual void OnAudioSpeakerLevel(QVMeetingManager*, uint16_t, int64_t /*userId*/) {}
  virtual void OnAudioSpeakerVolume(QVMeetingManager*, uint16_t) {}
  virtual void OnAudioStreamPlayStatus(QVMeetingManager*, int32_t) {}
};

// ---- Video ---------------------------------------------------------------------------------
class YWBroadcastVideoDelegate {
 public:
  virtual ~YWBroadcastVideoDelegate() = default;
  virtual void didReceiveVideoModuleInitResult(QVMeetingManager*, bool) {}
  virtual void isCameraAvailable(QVMeetingManager*, bool) {}
  virtual void broadcastManagerDidActivateCamera(QVMeetingManager*) {}
  virtual void broadcastManagerDidInactivateCamera(QVMeetingManager*) {}
  virtual void didUserJoinVideo(QVMeetingManager*, const YWUserInfoPtr&) {}
  virtual void didUserQuitVideo(QVMeetingManager*, int64_t /*userID*/) {}
  virtual void didSetVideo(QVMeetingManager*, const YWUserInfoPtr&, bool /*active*/) {}
  virtual void didDisplayVideo(QVMeetingManager*, const YWUserInfoPtr&) {}
  virtual void didUndisplayVideo(QVMeetingManager*, int64_t /*userID*/) {}
  // The user IDs as decimal texts, in the engine's order.
  virtual void didVideoSyncDisplay(QVMeetingManager*, bool, const QStringList& /*users*/) {}
  // Asked before every capture start: false refuses it; nullopt: not answered (no veto).
  virtual std::optional<bool> broadcastManagerDidStartCaptureVideo(QVMeetingManager*) { return std::nullopt; }
  // A decoded remote frame, on the main thread (sent by the video renderer of app/camera).
  virtual void userIDRenderVideoFrame(QVMeetingManager*, int64_t /*userID*/, const YWVideoFramePtr&) {}
  virtual void userIDRenderVideoFrameRGB(QVMeetingManager*, int64_t /*userID*/, const YWVideoFrameRGBPtr&) {}
};

class VideoDelegate {
 public:
  virtual ~VideoDelegate() = default;
  virtual void OnVideoJoinConfirm(QVMeetingManager*, bool) {}
  virtual void OnVideoCameraAvailiable(QVMeetingManager*, bool) {}
  virtual void OnVideoCameraOpened(QVMeetingManager*) {}
  virtual void OnVideoCameraClosed(QVMeetingManager*) {}
  virtual void OnVideoJoin(QVMeetingManager*, UserInfo*) {}
  virtual void OnVideoLeave(QVMeetingManager*, int64_t) {}
  virtual void OnVideoActived(QVMeetingManager*, UserInfo*, bool) {}
  virtual void OnVideoDisplay(QVMeetingManager*, UserInfo*) {}
  virtual void OnVideoUndisplay(QVMeetingManager*, int64_t) {}
  virtual void OnVideoSyncDisplay(QVMeetingManager*, bool, std::vector<long long>* /*users*/) {}
  // On a decode thread; the bytes are the engine's, valid during the call only.
  virtual void OnVideoData4Render(QVMeetingManager*, int64_t /*userId*/, int /*width*/, int /*height*/,
                                  uint32_t /*frameFormat*/, float /*displayRatio*/, void* /*data*/, int /*len*/) {}
  // After the delegate's veto; the answer is not used.
  virtual void OnVideoStartCaptureVideo(QVMeetingManager*, IVideoDataSink*, const std::string* /*uniqueName*/,
                                        int /*width*/, int /*height*/, int /*fps*/) {}
  // After the capture has stopped.
  virtual void OnVideoStopCaptureVideo(QVMeetingManager*) {}
  // A decoded remote frame, on the main thread (sent by the video renderer).
  virtual void OnUserIDRenderVideoFrame(QVMeetingManager*, int64_t /*userID*/, const YWVideoFramePtr&) {}
  virtual void OnUserIDRenderVideoFrameRGB(QVMeetingManager*, int64_t /*userID*/, const YWVideoFrameRGBPtr&) {}
};

// ---- Chat ----------------------------------------------------------------------------------
class YWBroadcastChatDelegate {
 public:
  virtual ~YWBroadcastChatDelegate() = default;
  virtual void didReceiveChatModuleInitResult(QVMeetingManager*, bool) {}
  virtual void didSetChattingEnabled(QVMeetingManager*, bool) {}
  virtual void didChatEmotionIconUpdate(QVMeetingManager*, const QString&) {}
  virtual void didReceivePublicMessage(QVMeetingManager*, const YWChatMessagePtr&, const YWUserInfoPtr& /*from*/) {}
  virtual void didReceivePanelistMessage(QVMeetingManager*, const YWChatMessagePtr&, const YWUserInfoPtr&) {}
  virtual void didReceivePrivateMessage(QVMeetingManager*, const YWChatMessagePtr&, const YWUserInfoPtr&) {}
};

class ChatDelegate {
 public:
  virtual ~ChatDelegate() = default;
  virtual void OnChatJoinConfirm(QVMeetingManager*, bool) {}
  virtual void OnChatMyselfEnable(QVMeetingManager*, bool) {}
  virtual void OnChatEmotionIconUpdate(QVMeetingManager*, std::string* /*icons*/) {}
  virtual void OnChatWithPublic(QVMeetingManager*, UserInfo*, const std::string& /*text*/, const std::string& /*rich*/) {}
  virtual void OnChatWithPersion(QVMeetingManager*, UserInfo*, const std::string&, const std::string&) {}
  virtual void OnChatWithPanelist(QVMeetingManager*, UserInfo*, const std::string&, const std::string&) {}
};

// ---- Documents -----------------------------------------------------------------------------
// Document and page IDs widen to 64 bits here.
class YWBroadcastDocumentDelegate {
 public:
  virtual ~YWBroadcastDocumentDelegate() = default;
  virtual void didReceiveDocModuleInitResult(QVMeetingManager*, bool) {}
  virtual void didOpenDocument(QVMeetingManager*, const YWDocDocumentPtr&) {}
  virtual void didCloseDocument(QVMeetingManager*, uint64_t /*docID*/) {}
  virtual void didSlideToPage(QVMeetingManager*, uint64_t /*pageID*/, uint64_t /*docID*/, int /*step*/) {}
  virtual void didGotoAnimation(QVMeetingManager*, uint64_t /*pageID*/, uint64_t /*docID*/, int /*step*/) {}
  virtual void docSavedOnServer(QVMeetingManager*, uint64_t /*docID*/, bool /*ok*/, bool /*bySelf*/) {}
  virtual void didFinishLoadingPage(QVMeetingManager*, const YWDocPagePtr&, uint64_t /*docID*/) {}
  virtual void didReceiveAnno(QVMeetingManager*, const YWAnnoBasePtr&, uint64_t /*pageID*/, uint64_t /*docID*/) {}
  virtual void didRemoveAnno(QVMeetingManager*, int64_t /*annoID*/, uint64_t /*pageID*/, uint64_t /*docID*/) {}
};

class DocDelegate {
 public:
  virtual ~DocDelegate() = default;
  virtual void OnDocJoinConfirm(QVMeetingManager*, bool) {}
  virtual void OnDocOpened(QVMeetingManager*, RtDocument*) {}
  virtual void OnDocClosed(QVMeetingManager*, uint32_t /*docId*/) {}
  virtual void OnDocGotoPage(QVMeetingManager*, uint32_t /*docId*/, uint32_t /*pageId*/, int /*step*/) {}
  virtual void OnDocGotoAnimation(QVMeetingManager*, uint32_t, uint32_t, int) {}
  virtual void OnDocSavedOnServer(QVMeetingManager*, uint32_t /*docId*/, bool /*ok*/, bool /*savedByMyself*/) {}
  virtual void OnDocPageReady(QVMeetingManager*, uint32_t /*docId*/, RtPage*) {}
  virtual void OnDocReceiveAnno(QVMeetingManager*, uint32_t /*docId*/, uint32_t /*pageId*/, RtAnnoBase*) {}
  virtual void OnDocRemoveAnno(QVMeetingManager*, uint32_t /*docId*/, uint32_t /*pageId*/, int64_t /*annoId*/) {}
};

// ---- Desktop sharing -------------------------------------------------------------------------
class YWBroadcastASStreamDelegate {
 public:
  virtual ~YWBroadcastASStreamDelegate() = default;
  virtual void didReceiveDesktopShareModuleInitResult(QVMeetingManager*, bool) {}
  virtual void didActivateDesktopShare(QVMeetingManager*, int64_t /*sharer*/) {}
  virtual void broadcastManagerDidInactivateDesktopShare(QVMeetingManager*) {}
  // Received frames, sent by the received-share renderer of app/sharing.
  virtual void renderDesktopShareFrame(QVMeetingManager*, const YWASStreamFramePtr&) {}
  virtual void renderDesktopShareFrameYUV(QVMeetingManager*, const YWASStreamFramePtr&) {}
  virtual void renderDesktopShareFrameRGB(QVMeetingManager*, const YWASStreamFramePtr&) {}
};

class ASDelegate {
 public:
  virtual ~ASDelegate() = default;
  virtual void OnAsJoinConfirm(QVMeetingManager*, bool) {}
  virtual void OnAsBegin(QVMeetingManager*, int64_t /*sharer*/) {}
  // On the sharing decode thread.
  virtual void OnAsData(QVMeetingManager*, unsigned char* /*data*/, uint32_t /*len*/, int /*width*/, int /*height*/) {}
  virtual void OnAsEnd(QVMeetingManager*) {}
  // Offered to the manager's own handler only (the adapter pulls frames itself); nullopt: not answered.
  virtual std::optional<bool> OnAsCaptureData(QVMeetingManager*, std::string* /*data*/, int* /*width*/,
                                              int* /*height*/) {
    return std::nullopt;
  }
  // On the sharing encode thread; the answer is not used.
  virtual std::optional<int> OnAsQueryFps(QVMeetingManager*) { return std::nullopt; }
  virtual void OnRenderASStreamFrame(QVMeetingManager*, const YWASStreamFramePtr&) {}
  virtual void OnRenderASStreamFrameYUV(QVMeetingManager*, const YWASStreamFramePtr&) {}
  virtual void OnRenderASStreamFrameRGB(QVMeetingManager*, const YWASStreamFramePtr&) {}
};

// ---- Questions and answers -----------------------------------------------------------------
class YWBroadcastQuestionDelegate {
 public:
  virtual ~YWBroadcastQuestionDelegate() = default;
  virtual void didReceiveQaModuleInitResult(QVMeetingManager*, bool) {}
  virtual void didSetQaEnabled(QVMeetingManager*, bool /*enabled*/, bool /*autoDispatch*/, bool /*autoPublish*/) {}
  // On the questions thread for changes that came from the meeting. Status: the engine's code
  // 0 to 8, else -1.
  virtual void questionUpdatesOnStatus(QVMeetingManager*, const YWQuestionPtr&, int64_t /*status*/) {}
};

class QaDelegate {
 public:
  virtual ~QaDelegate() = default;
  virtual void OnQaJoinConfirm(QVMeetingManager*, bool) {}
  virtual void OnQaSettingUpdate(QVMeetingManager*, bool /*autoDispatch*/, bool /*autoPublish*/, bool /*enabled*/) {}
  virtual void OnQaQuestion(QVMeetingManager*, CQaQuestion*, int32_t /*state*/) {}
};

// ---- Votes and answer cards ------------------------------------------------------------------
class YWBroadcastInvestigationDelegate {
 public:
  virtual ~YWBroadcastInvestigationDelegate() = default;
  virtual void didReceiveInvestigationModuleInitResult(QVMeetingManager*, bool) {}
  virtual void didAddNewInvestigation(QVMeetingManager*, const YWInvestigationPtr&) {}
  virtual void didRemoveInvestigation(QVMeetingManager*, const YWInvestigationPtr&) {}
  virtual void didPublishInvestigation(QVMeetingManager*, const YWInvestigationPtr&) {}
  virtual void didPublishInvestigationResult(QVMeetingManager*, const YWInvestigationPtr&) {}
  virtual void didSubmitInvestigation(QVMeetingManager*, const YWInvestigationPtr&) {}
  virtual void didTerminateInvestigation(QVMeetingManager*, const YWInvestigationPtr&) {}
  virtual void didPostInvestigationURL(QVMeetingManager*, const QString&) {}
  // Item texts under their item IDs in decimal; type 1 single, 2 multiple choice.
  virtual void didOnCardPublish(QVMeetingManager*, const QMap<QString, QString>& /*items*/, uint64_t /*type*/) {}
  virtual void didOnCardResultPublish(QVMeetingManager*, const QList<YWCardAnswerInfoPtr>&, uint64_t /*type*/,
                                      int /*totalSubmitted*/) {}
  // The chosen item IDs as decimal texts.
  virtual void didOnCardSubmit(QVMeetingManager*, const QStringList& /*itemIds*/, int64_t /*userId*/) {}
  virtual void didOnCardEnd(QVMeetingManager*, QVMeetingManager* /*the manager again*/) {}
};

class VoteDelegate {
 public:
  virtual ~VoteDelegate() = default;
  virtual void OnVoteJoinConfirm(QVMeetingManager*, bool) {}
  virtual void OnVoteAdd(QVMeetingManager*, CVoteGroup*, int64_t /*optUser*/) {}
  virtual void OnVoteDel(QVMeetingManager*, CVoteGroup*, int64_t) {}
  virtual void OnVotePublish(QVMeetingManager*, CVoteGroup*, int64_t) {}
  virtual void OnVotePublishResult(QVMeetingManager*, CVoteGroup*, int64_t) {}
  virtual void OnVoteSubmit(QVMeetingManager*, CVoteGroup*, int64_t) {}
  virtual void OnVoteDeadline(QVMeetingManager*, CVoteGroup*, int64_t) {}
  // The URL decoded from UTF-8; null when it is not UTF-8.
  virtual void OnVotePostUrl(QVMeetingManager*, const QString& /*url*/, int64_t /*optUser*/) {}
  virtual void OnCardPublish(QVMeetingManager*, int /*type*/, const std::list<std::pair<int, std::string>>*,
                             int /*timeout*/) {}
  virtual void OnCardResultPublish(QVMeetingManager*, int /*type*/, int /*totalSubmitted*/,
                                   const std::list<std::pair<int, bool>>*) {}
  virtual void OnCardSubmit(QVMeetingManager*, int64_t /*userId*/, const std::list<int>* /*itemIds*/) {}
  virtual void OnCardEnd(QVMeetingManager*) {}
};

// ---- Media on demand -----------------------------------------------------------------------
class YWBroadcastLodDelegate {
 public:
  virtual ~YWBroadcastLodDelegate() = default;
  virtual void didReceiveLodModuleInitResult(QVMeetingManager*, bool) {}
  virtual void didLodStart(QVMeetingManager*, const YWLiveodItemPtr&) {}
  virtual void didLodFailed(QVMeetingManager*, const QString& /*strID*/) {}
  virtual void didLodPlaying(QVMeetingManager*, const YWLiveodItemPtr&) {}
  virtual void didLodSkip(QVMeetingManager*, const YWLiveodItemPtr&) {}
  virtual void didLodPause(QVMeetingManager*, const YWLiveodItemPtr&) {}
  virtual void didLodStop(QVMeetingManager*, const YWLiveodItemPtr&) {}
  virtual void didLodResourceAdd(QVMeetingManager*, const YWLiveodItemPtr&) {}
  virtual void didLodResourceRemove(QVMeetingManager*, const QString& /*strID*/) {}
};

class LodDelegate {
 public:
  virtual ~LodDelegate() = default;
  virtual void OnLodJoinConfirm(QVMeetingManager*, bool) {}
  virtual void OnLodFailed(QVMeetingManager*, const std::string& /*id*/) {}
  virtual void OnLodStart(QVMeetingManager*, LiveodItem*) {}
  virtual void OnLodSkip(QVMeetingManager*, LiveodItem*) {}
  virtual void OnLodPause(QVMeetingManager*, LiveodItem*) {}
  virtual void OnLodStop(QVMeetingManager*, LiveodItem*) {}
  virtual void OnLodPlaying(QVMeetingManager*, LiveodItem*) {}
  virtual void OnLodResourceAdd(QVMeetingManager*, LiveodItem*) {}
  virtual void OnLodResourceRemove(QVMeetingManager*, const std::string& /*id*/) {}
};

// ---- File transfer (raw only; its adapter is never registered) ---------------------------------
class FileDelegate {
 public:
  virtual ~FileDelegate() = default;
  virtual void OnFtJoinConfirm(QVMeetingManager*, bool) {}
  virtual void OnFtSettingUpdate(QVMeetingManager*, uint16_t /*maxCount*/, uint32_t /*maxSingleSize*/) {}
  virtual void OnFtNewFile(QVMeetingManager*, uint32_t /*fileId*/, const std::string& /*fileName*/,
                           int64_t /*fileSize*/, int64_t /*fileOwner*/) {}
  virtual void OnFtRemoveFile(QVMeetingManager*, uint32_t) {}
  virtual void OnFtUploadProgress(QVMeetingManager*, uint32_t, float /*percent*/) {}
  virtual void OnFtDownloadProgress(QVMeetingManager*, uint32_t, float) {}
};
