// QVMeetingCenter: the one store of what the application knows about the meeting it is in: the
// work state and the local user, roles, one QVUserSession per participant, the local media and
// telephone line, the room keys and recording state, the shown video, media-file and desktop
// users, the document names and the raised hands. The coordinator writes it from converted
// engine events (which run on the main thread, one at a time in arrival order) and then posts
// its own notification; the views read it. It also supervises the local user's leave: media
// released, the engine asked to leave at half-second checks, forced after 3 s, given up after 10 s.
//
// Main thread only; no lock. Dictionaries keyed by user ID use the "%lld" text; scans of the
// present participants walk them in ascending user-ID order, so every answer is deterministic.
// Created on first use and kept for the process; a check answering NO may queue a banner.
#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/bridge/yw_user_info.h"
#include "app/meeting/state/hand_raising.h"
#include "app/meeting/state/hand_up_records.h"
#include "app/meeting/state/leave_supervision.h"
#include "app/meeting/state/qv_user_session.h"

class QVDispatchQueue;
class QVMeetingManager;

namespace platform {
class RunLoop;
class Timer;
}  // namespace platform

enum QVWorkStatus : int64_t {
  QVWorkStatusConnected = 1,
  QVWorkStatusJoined = 2,
  QVWorkStatusLeft = 4,
  QVWorkStatusTerminated = 32,
};

#define QV_CENTER_PROPERTY(Type, name, setter, initial) \
 public:                                                \
  Type name() const { return name##_; }                 \
  void setter(Type value) { name##_ = value; }          \
                                                        \
 private:                                               \
  Type name##_ = initial;

class QVMeetingCenter : public QObject {
  Q_OBJECT
 public:
  static QVMeetingCenter* sharedInstance();
  // Tests: a fresh store in place of the shared one (the old one is deleted).
  static void resetSharedInstanceForTests();
  ~QVMeetingCenter() override;
  // Copying a store answers the store itself.
  QVMeetingCenter* copyWithZone() { return this; }
  QVMeetingCenter* mutableCopyWithZone() { return this; }

  // ---- Bridge and coordinator ------------------------------------------------------------------
  QVMeetingManager* broadcastManager() const { return broadcastManager_; }
  void setBroadcastManager(QVMeetingManager* manager) { broadcastManager_ = manager; }
  QVDispatchQueue* delegateQueue() const;
  QVDispatchQueue* dispatchQueue() const;

  // ---- Meeting identity and login ------------------------------------------------------------
  QV_CENTER_PROPERTY(QString, meetingName, setMeetingName, QString())
  QV_CENTER_PROPERTY(QString, meetingHPcode, setMeetingHPcode, QString())
  QV_CENTER_PROPERTY(QString, meetingGPcode, setMeetingGPcode, QString())
  QV_CENTER_PROPERTY(QString, meetingShortUrl, setMeetingShortUrl, QString())
  QV_CENTER_PROPERTY(QString, meetingJoinWebUrl, setMeetingJoinWebUrl, QString())
  QV_CENTER_PROPERTY(QString, fixUserName, setFixUserName, QString())
  QV_CENTER_PROPERTY(bool, cancelLogin, setCancelLogin, false)
  QV_CENTER_PROPERTY(bool, isCallLeaved, setIsCallLeaved, false)
 public:
  QVariantMap& loginInfoDictionary() { return loginInfoDictionary_; }
  void setLoginInfoDictionary(const QVariantMap& info) { loginInfoDictionary_ = info; }

  // ---- Work state and leave supervision ----------------------------------------------------
  QV_CENTER_PROPERTY(int64_t, myWorkStatus, setMyWorkStatus, 0)
 public:
  // Kept by the owned LeaveSupervision (leave_supervision.h).
  int64_t leaveTestTimerCount() const { return leave_.leaveTestTimerCount(); }
  void setLeaveTestTimerCount(int64_t count) { leave_.setLeaveTestTimerCount(count); }
  bool leaveBoolTerminated() const { return leave_.leaveBoolTerminated(); }
  void setLeaveBoolTerminated(bool terminated) { leave_.setLeaveBoolTerminated(terminated); }
  const std::shared_ptr<platform::Timer>& leaveTestTimer() const { return leave_.leaveTestTimer(); }
  platform::RunLoop* leaveTestRunLoop() const { return leave_.leaveTestRunLoop(); }

  // ---- Local user and roles ------------------------------------------------------------------
  QV_CENTER_PROPERTY(int64_t, myUserID, setMyUserID, 0)
  QV_CENTER_PROPERTY(int64_t, currentRoleLecturerID, setCurrentRoleLecturerID, 0)
  QV_CENTER_PROPERTY(int64_t, currentRoleOrganizerID, setCurrentRoleOrganizerID, 0)
  // The local user's own record has entered since the connect: a rejoin after a reconnect
  // enters it again, and that entry opens nothing. Cleared with the rest at the connect and leave.
  QV_CENTER_PROPERTY(bool, myRecordEntered, setMyRecordEntered, false)

  // ---- Participants ---------------------------------------------------------------------------
 public:
  QMap<QString, QString>& activeUserList() { return activeUserList_; }
  QMap<QString, QVUserSessionPtr>& activeUserSessions() { return activeUserSessions_; }

  // ---- Room state ---------------------------------------------------------------------------
  QMap<QString, QString>& broadcastKeyValues() { return broadcastKeyValues_; }
  QV_CENTER_PROPERTY(uint8_t, broadcastLocked, setBroadcastLocked, 0)
  QV_CENTER_PROPERTY(int64_t, broadcastStatus, setBroadcastStatus, 0)
  QV_CENTER_PROPERTY(bool, isAllMuteState, setIsAllMuteState, false)
  QV_CENTER_PROPERTY(bool, firstMuteAll, setFirstMuteAll, false)
  QV_CENTER_PROPERTY(bool, isChattingEnabled, setIsChattingEnabled, true)
  // The recording's bits (QVRecordingStatus), which the strip, the mark and the menus show.
  QV_CENTER_PROPERTY(int64_t, recordingStatus, setRecordingStatus, 0)
  // The recording code the engine last reported (QVRecordingStatus).
  QV_CENTER_PROPERTY(int64_t, myRecorderStatus, setMyRecorderStatus, 0)
  // The engine reported a recording change since the local join: the room key "room.recording",
  // which tells a joiner of a recording begun before it came, then changes nothing.
  QV_CENTER_PROPERTY(bool, recordingStatusHeard, setRecordingStatusHeard, false)
  // The engine reported the room's lock since the local join (broadcastLocked is its word): the
  // room key "room.lock" then changes nothing of it.
  QV_CENTER_PROPERTY(bool, lockStatusHeard, setLockStatusHeard, false)

  // ---- Local audio, camera and telephone ---------------------------------------------------
  QV_CENTER_PROPERTY(bool, myMicrophoneIsHas, setMyMicrophoneIsHas, false)
  QV_CENTER_PROPERTY(bool, myMicrophoneIsActivate, setMyMicrophoneIsActivate, false)
  // The local user's own microphone command awaiting the engine's answer: 1 open, -1 close, 0
  // none (main thread). The answer's notice says whose act it was, and takes it back to 0.
  QV_CENTER_PROPERTY(int, myOwnMicrophoneRequest, setMyOwnMicrophoneRequest, 0)
  QV_CENTER_PROPERTY(int64_t, myMicrophoneVolume, setMyMicrophoneVolume, 0)
  QV_CENTER_PROPERTY(bool, mySpeakerIsHas, setMySpeakerIsHas, false)
  QV_CENTER_PROPERTY(bool, mySpeakerIsActivate, setMySpeakerIsActivate, false)
  QV_CENTER_PROPERTY(int64_t, mySpeakerVolume, setMySpeakerVolume, 0)
  QV_CENTER_PROPERTY(int64_t, mySpeakerWaveValue, setMySpeakerWaveValue, 0)
  QV_CENTER_PROPERTY(bool, myCameraIsHas, setMyCameraIsHas, false)
  QV_CENTER_PROPERTY(bool, myCameraIsActivate, setMyCameraIsActivate, false)
  QV_CENTER_PROPERTY(bool, myPhoneServiceAvailable, setMyPhoneServiceAvailable, false)
  QV_CENTER_PROPERTY(bool, myTelphoneIsHas, setMyTelphoneIsHas, false)
  QV_CENTER_PROPERTY(bool, myTelphoneIsActivate, setMyTelphoneIsActivate, false)
  QV_CENTER_PROPERTY(int64_t, myTelphoneVolume, setMyTelphoneVolume, 0)
  QV_CENTER_PROPERTY(int64_t, myTelphoneID, setMyTelphoneID, 0)
  QV_CENTER_PROPERTY(QString, myTelphoneNumber, setMyTelphoneNumber, QString())
 public:
  QMap<QString, QString>& callTelphoneJoinNumber() { return callTelphoneJoinNumber_; }

  // ---- Video, media files and desktop sharing ------------------------------------------------
  QMap<QString, QString>& activeVideoUserList() { return activeVideoUserList_; }
  QMap<QString, QString>& activeLodVideoUserList() { return activeLodVideoUserList_; }
  QV_CENTER_PROPERTY(int64_t, activeVideoUserID, setActiveVideoUserID, 0)
  QV_CENTER_PROPERTY(int64_t, activeLodVideoUserID, setActiveLodVideoUserID, 0)
  QV_CENTER_PROPERTY(int64_t, activeDesktopShareUserID, setActiveDesktopShareUserID, 0)
  QV_CENTER_PROPERTY(int64_t, lodVideoStatus, setLodVideoStatus, 0)
  // The most cameras the meeting lets be open at once, as its configuration says ("maxcount" of
  // its video, which the engine passes on as the setting "max.video.count"); 4 until it does.
  QV_CENTER_PROPERTY(int64_t, videoMaxCount, setVideoMaxCount, 4)
 public:
  // ---- The limit of videos (video_limit.cpp) ------------------------------------------------
  // The setting's value as the limit: within 1 and the 16 tiles the video panel shows.
  static int64_t videoMaxCountFromSetting(int64_t value);
  // Whether one more camera, userID's, would pass the limit: `tiles` videos are shown (hasTile
  // tells whose), and each camera the host asked open that has no tile yet counts as well (its
  // request still pending in its session's statusInfo). A user already shown passes.
  bool isVideoMaxCountReached(int64_t userID, int64_t tiles, const std::function<bool(int64_t)>& hasTile) const;
  // The same by the participants' camera states, for a client that has no tiles to ask.
  bool isVideoMaxCountReachedByOpenCameras(int64_t userID) const;
  // "最多广播N路视频，请先关闭1路后，再广播新的视频" with the limit.
  QString maxVideosStringInfo() const;

  // ---- Documents ---------------------------------------------------------------------------
 public:
  QMap<QString, QString>& selectDocumentNameMap() { return selectDocumentNameMap_; }
  QMap<QString, QString>& deleteDocumentNameMap() { return deleteDocumentNameMap_; }

  // ---- Raised hands ------------------------------------------------------------------------
  // Kept by the owned HandRaising (hand_raising.h).
  bool isMyUserIDIsHandUp() const { return hands_.isMyUserIDIsHandUp(); }
  void setIsMyUserIDIsHandUp(bool up) { hands_.setIsMyUserIDIsHandUp(up); }
  QList<QVContactHandUpItemPtr>& activeHandUpUserList() { return hands_.activeHandUpUserList(); }
  QMap<QString, QVContactHandUpItemPtr>& activeHandUpUserSessions() {
    return hands_.activeHandUpUserSessions();
  }
  QMap<QString, QVHandUpInfoPtr>& handUpInfoDictionary() { return hands_.handUpInfoDictionary(); }

  // ---- Engine modules and network ------------------------------------------------------------
  QV_CENTER_PROPERTY(bool, moduleInitChat, setModuleInitChat, false)
  QV_CENTER_PROPERTY(bool, moduleInitAudio, setModuleInitAudio, false)
  // Whether the audio session answered at all: with moduleInitAudio NO, a session whose engine
  // failed to start rather than none.
  QV_CENTER_PROPERTY(bool, moduleAnsweredAudio, setModuleAnsweredAudio, false)
  QV_CENTER_PROPERTY(bool, moduleInitVideo, setModuleInitVideo, false)
  QV_CENTER_PROPERTY(bool, moduleInitMedia, setModuleInitMedia, false)
  QV_CENTER_PROPERTY(bool, moduleInitASStream, setModuleInitASStream, false)
  QV_CENTER_PROPERTY(bool, moduleInitDocument, setModuleInitDocument, false)
  QV_CENTER_PROPERTY(bool, moduleInitQuestion, setModuleInitQuestion, false)
  QV_CENTER_PROPERTY(bool, moduleInitInvestigation, setModuleInitInvestigation, false)
  QV_CENTER_PROPERTY(uint8_t, networkStatus, setNetworkStatus, 0)
  QV_CENTER_PROPERTY(uint32_t, lastBytesBpsSend, setLastBytesBpsSend, 0)
  QV_CENTER_PROPERTY(uint32_t, lastBytesBpsRecv, setLastBytesBpsRecv, 0)
 public:
  // The reachability monitor's flags; the store keeps no copy.
  bool isMeetingReach() const;
  void setIsMeetingReach(bool reach);
  bool isLocalWiFiReach() const;
  void setIsLocalWiFiReach(bool reach);
  bool isInternetConnectionReach() const;
  void setIsInternetConnectionReach(bool reach);

  // ---- Meeting-scoped state (store) ------------------------------------------------------------
  void initSessivoInfoWhenSharedInstance();
  void cleanAllSessivoInfoWhenLeaveSelf(const QVariant& unused = {});
  void cleanAllSessivoInstanceWhenLeaveSelf(const QVariant& unused = {});
  void installBroadcastManagerEventDelegate(QObject* delegate);
  void callBroadcastManager(QVMeetingManager* manager, int64_t reason);

  // ---- Checks and texts ------------------------------------------------------------------------
  QString reachabilityStringInfo() const;
  bool checkIsInternetConnectionReachability();
  bool checkIsInternetConnectionReachability(const QVariant& unused) const;
  QString UIAppAllMuteStateStringInfo() const;
  bool checkIsUIAppDelegateIsNotAllMuteState();
  bool checkIsUIAppDelegateIsNotAllMuteState(const QVariant& unused) const;
  QString UIAppLodAllMuteStateStringInfo() const;
  bool checkIsUIAppDelegateIsLodPlayAllMuteState();
  void showMainViewDismissAlert(const QString& text);
  void showMainViewWarningAlert(const QString& text);

  // ---- Connect, join and leave results (meeting_results.cpp, leave_supervision.cpp) -----------
  void didReceiveBroadcastConnectResult(uint64_t result);
  void didReceiveBroadcastJoinResult(int64_t result, int64_t selfUserID, bool rootSeverRebooted);
  void didReceiveSelfLeaveBroadcastFor(int64_t reason);
  void broadcastManagerWillStartReconnect(QVMeetingManager* manager);
  void checkMeetingCanJoinSuccess(bool unused);
  bool leaveAndShouldTerminateBroadcast(bool terminate);
  void installLeaveTestTimer(bool terminate) { leave_.installLeaveTestTimer(terminate); }
  void uninstallLeaveTestTimer() { leave_.uninstallLeaveTestTimer(); }
  void testLeaveTestTimerFunc(platform::Timer& timer) { leave_.testLeaveTestTimerFunc(timer); }
  bool connectBroadcastWithConnectLaunchCode(const QString& launchCode);

  // ---- Video defaults (video_defaults.cpp) ---------------------------------------------------
  QVariant userDefaults(const QString& key) const;
  void removeDefaults(const QString& key);
  void checkDefaults(const QString& key, const QVariant& value);
  void resetDefaults(const QString& key, const QVariant& value);
  void checkDefaultsVideoAttributesSetting();
  void fixVideoPixelSizeEnableMode();
  void checkDefaultsVideoCurrentCameraSetting();
  void checkExtraInitVideoAttributesSetting();
  void fixExtraInitVideoAttributesSetting();
  void fixExtraInitVideoAttributesSettingNoZero();

  // ---- Participant sessions (user_sessions.cpp) ------------------------------------------------
  static QString stringForLongLong(int64_t value);
  static int64_t longlongForString(const QVariant& value);
  QVUserSessionPtr getUserSessionByID(int64_t userID) const;
  QVUserSessionPtr insertOrUpdateUserSessionByInfo(const YWUserInfoPtr& info);
  QVUserSessionPtr insertUserSessionByID(int64_t userID);
  QVUserSessionPtr removeUserSessionByID(int64_t userID);
  QStringList getCurrentUserListArray();
  // The same list with each participant's session (looked up once), in the same order and with
  // the same upkeep of the list and the telephone lines.
  std::vector<std::pair<int64_t, QVUserSessionPtr>> getCurrentUserSessions();
  int64_t getTelPhoneParentUserID(int64_t lineID) const;
  // The record of the telephone line bound to `session` while that line is present, else null.
  YWUserInfoPtr boundLineInfo(const QVUserSessionPtr& session) const;
  bool equalStrUserDataByUserID(int64_t userID, int64_t telPhoneID) const;
  // The present participants, ascending.
  std::vector<int64_t> activeUserIDs() const;

  // ---- Arrival, departure and update (participant_roster.cpp) -------------------------------
  void broadcastManagerDidReceiveOtherUser(const YWUserInfoPtr& info);
  void broadcastManagerDidLoseOtherUser(int64_t userID);
  void broadcastManagerDidUpdateUserInfo(const YWUserInfoPtr& info, int64_t updateFlag);
  void fixDisplayUserSessionStatusByUserID(int64_t userID);
  void doUpdateNewUserInfo(const YWUserInfoPtr& info, const QVUserSessionPtr& oldSession);
  void doUpdateNewLecturer(int64_t newLecturer, int64_t oldLecturer);
  // The local user's own presenter role given (gained) or taken by another: a new presenter is
  // asked before its devices open; a former one's live microphone and camera close, and a banner
  // says why. Nothing for the host, whose own hand-over moves none of the host's devices.
  // `before` is the local record before the change.
  void doUpdateMyLecturer(bool gained, const YWUserInfo& before);
  void doUpdateNewOrganizer(int64_t newOrganizer, int64_t oldOrganizer);

  // ---- Telephone participants (telephone.cpp) ------------------------------------------------
  void receiveOtherUserIsMyTelphoneUser(const YWUserInfoPtr& info);
  void loseOtherUserIsMyTelphoneUser(int64_t lineID);
  void receiveOtherUserIsOneTelphoneUser(const YWUserInfoPtr& info);
  void loseOtherUserIsOneTelphoneUser(int64_t lineID);
  void doUpdateMyTelephone(const YWUserInfoPtr& info, const QVUserSessionPtr& oldSession);
  void checkMyMicrophoneOrTelphoneState();

  // ---- Roles and host actions (roles.cpp) --------------------------------------------------
  int64_t getUserRoleByMySelf() const;
  int64_t getUserRoleByID(int64_t userID) const;
  bool isMyUserRoleOrganizer() const;
  bool isUserRoleOrganizerByID(int64_t userID) const;
  bool isMyUserRoleLecturer() const;
  bool isUserRoleLecturerByID(int64_t userID) const;
  int64_t getCurrentUserRoleOrganizer() const;
  int64_t getCurrentUserRoleLecturer() const;
  int64_t lowestActiveHolderOf(int64_t bit) const;
  bool isMyUserOrganizerLoginPassword() const;
  bool broadcastRoomEnablePublicChat() const;
  bool broadcastRoomEnablePrivateChat() const;
  void openUserCamera(int64_t userID);
  void closeUserCamera(int64_t userID);
  bool openUserMicrophone(int64_t userID);
  bool closeUserMicrophone(int64_t userID);
  void sendUserVideoActiveKeyByUserID(int64_t userID);
  bool isCanChangeUserRoleLecturerByID(int64_t userID) const;
  bool lectureTouchUpInsideByUserID(int64_t userID);
  bool ejectUserTouchUpInsideByUserID(int64_t userID);
  bool managerMuteAllUserAndTelPhoneAudio(bool mute);
  bool managerUserAudioTouchUpInside(bool open, int64_t userID);

  // ---- Room keys and recording (room_keys.cpp) ---------------------------------------------
  // Any participant's client can write any key, and the room's keys name no writer. The host
  // repeats into "room.recording" and "room.lock" what the engine reported; a host's client that
  // heard that since its join and receives another value writes the engine's back at once and
  // takes nothing from it. The write is the engine's word, never a key's: two hosts that heard
  // the same engine write the same value, and a host stops when its role goes.
  void broadcastManagerDidReceiveBroadcastInfoKey(const QString& key, int64_t value);
  void broadcastManagerDidSetRecordingStatus(int64_t status);

  // ---- Hand raising (forwarded to HandRaising) ------------------------------------------------
  void broadcastManagerHandUpUser(int64_t userID, const QString& extraData) {
    hands_.handUpUser(userID, extraData);
  }
  void broadcastManagerHandDownUser(int64_t userID) { hands_.handDownUser(userID); }
  void fixHandUpUserSessionStatusByUserID(int64_t userID) {
    hands_.fixHandUpUserSessionStatusByUserID(userID);
  }
  bool isHasUserHandUpInCurrentUserList() const { return hands_.isHasUserHandUpInCurrentUserList(); }

  // Posts a notification of the state: the dictionary as object, no userInfo, without waiting.
  static void post(const char* name, const QVariantMap& object);
  static void postWithoutObject(const char* name);

 private:
  QVMeetingCenter();
  friend class LeaveSupervision;
  void roleBanner(const QString& format, const QString& name);
  // Steps 3 to 6 and 8 of the local leave; a check stops an unregistered share through the engine.
  void releaseLocalMedia(bool fromCheck);
  void muteAllReaction(int64_t value, bool isNew, bool wasOrganizer, bool wasLecturer);
  void roomLockReaction(int64_t value, bool isNew, bool changed);
  // The value of a key the host mirrors from the engine, as this client heard it since its join.
  std::optional<int64_t> engineValueOfRoomKey(const QString& key) const;
  // A host's client writes the engine's value back over another; true when it did.
  bool putRightMirroredKey(const QString& key, int64_t value);

  QVMeetingManager* broadcastManager_ = nullptr;
  QVariantMap loginInfoDictionary_;
  LeaveSupervision leave_{*this};
  QMap<QString, QString> activeUserList_;
  QMap<QString, QVUserSessionPtr> activeUserSessions_;
  QMap<QString, QString> broadcastKeyValues_;
  QMap<QString, QString> callTelphoneJoinNumber_;
  QMap<QString, QString> activeVideoUserList_;
  QMap<QString, QString> activeLodVideoUserList_;
  QMap<QString, QString> selectDocumentNameMap_;
  QMap<QString, QString> deleteDocumentNameMap_;
  HandRaising hands_{*this};
};

#undef QV_CENTER_PROPERTY
