// QVMeetingManager: the application's one owner of the conference engine object, from
// RoutineInstance to RoutineRelease. It pumps the engine every 10 ms on the main run loop (also
// inside modal panels and open menus), installs one event adapter per engine module, starts the
// engine from a launch code or a key/value text, joins and leaves, and tears everything down in
// a fixed order through invalidate. Each engine command has a wrapper; each engine event comes
// back through an adapter into a handler that hands the raw event to the module's controller
// and the converted one to the module's delegate.
//
// Threads: main thread for everything, except handlers of events the engine raises on its own
// threads (they run there). The recursive lock guards the engine object's creation and teardown
// only. Wrappers answer false, 0 or null, calling nothing, while no engine object exists.
#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/bridge/event_adapters.h"
#include "app/bridge/meeting_delegates.h"
#include "app/bridge/yw_extra_init_param.h"
#include "app/bridge/yw_user_info.h"
#include "engine/sdk/include/routine.h"

namespace platform {
class RunLoop;
class Timer;
}  // namespace platform

class QVMeetingManager {
 public:
  static QVMeetingManager* sharedInstance();
  static QVMeetingManager* sharedMeetingManager() { return sharedInstance(); }

  // A manager of its own (tests); the program uses the shared one.
  QVMeetingManager();
  virtual ~QVMeetingManager();
  QVMeetingManager(const QVMeetingManager&) = delete;
  QVMeetingManager& operator=(const QVMeetingManager&) = delete;

  // ---- Engine object, heartbeat and start -------------------------------------------------
  void setLogLevel(int64_t level);
  void redirectLogToFile() {}
  // Makes the engine object and the missing adapters, registering each.
  void checkRoutineInstance();
  void startHeartBeating();
  void stopHeartBeating();
  // One tick of the heartbeat timer `timer`.
  void heartBeat(platform::Timer& timer);
  // What the pump caught; the program shows nothing yet.
  virtual void alertMessageWithException(const std::exception& /*exception*/) {}
  void connectExtraInitParam(const YWExtraInitParam& param);
  void cachedExtraInitParam(const YWExtraInitParam& param);
  // A null text is not handed to the engine (false, after the heartbeat and adapters are up).
  bool connectBroadcastWithLaunchCode(const QString& launchCode);
  bool connectBroadcastWithKeyValueString(const QString& keyValueString);
  bool join();
  bool leaveAndShouldTerminateBroadcast(bool terminate);
  void invalidate();

  bool isInvalidate() const { return isInvalidate_; }
  IRoutine* routine() const { return mRoutine; }
  bool hasHeartBeatTimer() const { return mTimer != nullptr; }
  std::recursive_mutex& lock() { return lock_; }

  // ---- Delegates (weak) and controllers (strong) ------------------------------------------
  // A delegate is a QObject that also derives from the module's delegate class. Setting one
  // makes the engine object and that module's adapter; setting nullptr only clears it.
  void setBroadcastDelegate(QObject* delegate);
  void setChatDelegate(QObject* delegate);
  void setStreamDelegate(QObject* delegate);
  void setAudioDelegate(QObject* delegate);
  void setVideoDelegate(QObject* delegate);
  void setLodDelegate(QObject* delegate);
  void setDocumentDelegate(QObject* delegate);
  void setQuestionDelegate(QObject* delegate);
  void setInvestigationDelegate(QObject* delegate);
  QObject* broadcastDelegate() const { return broadcastDelegate_; }
  QObject* chatDelegate() const { return chatDelegate_; }
  QObject* streamDelegate() const { return streamDelegate_; }
  QObject* audioDelegate() const { return audioDelegate_; }
  QObject* videoDelegate() const { return videoDelegate_; }
  QObject* lodDelegate() const { return lodDelegate_; }
  QObject* documentDelegate() const { return documentDelegate_; }
  QObject* questionDelegate() const { return questionDelegate_; }
  QObject* investigationDelegate() const { return investigationDelegate_; }

  std::shared_ptr<RoomDelegate> roomController;
  std::shared_ptr<ChatDelegate> chatController;
  std::shared_ptr<ASDelegate> asController;
  std::shared_ptr<AudioDelegate> audioController;
  std::shared_ptr<VideoDelegate> videoController;
  std::shared_ptr<LodDelegate> lodController;
  std::shared_ptr<DocDelegate> docController;
  std::shared_ptr<QaDelegate> qaController;
  std::shared_ptr<VoteDelegate> voteController;
  std::shared_ptr<FileDelegate> fileController;

  // ---- Room command wrappers ----------------------------------------------------------------
  bool Init(const std::string& launchCode);
  bool InitWithParam(const std::string& keyValueString);
  void SetExtraInitParam(ExtraInitParam* param);
  bool Join();
  bool Leave(bool close);
  bool Leave() { return Leave(false); }
  bool RoomIDCGetList(std::vector<IDCInfo>& list);
  bool RoomIDCGetCurrent(std::string& idcId);
  bool RoomIDCSetCurrent(const std::string& idcId);
  bool RoomLock(bool lock);
  bool RoomPublish(STATE state);
  uint32_t RoomPublishTime();
  bool RoomRecord(STATE state);
  bool RoomSetData(const std::string& key, int64_t value);
  bool RoomGrantHost(int64_t userId);
  bool RoomGrantPresentor(int64_t userId);
  bool RoomOpenUserAudio(int64_t userId);
  bool RoomCloseUserAudio(int64_t userId);
  bool RoomOpenUserVideo(int64_t userId);
  bool RoomCloseUserVideo(int64_t userId);
  bool RoomSetUserTopmost(int64_t userId, bool top);
  bool RoomInvateUserAudio(int64_t userId, bool on);
  bool RoomInactivateUserAudio(int64_t userId) { return RoomInvateUserAudio(userId, false); }
  bool RoomRename(int64_t userId, const std::string& name, const std::string& userData);
  bool RoomRename(int64_t userId, const std::string& name) { return RoomRename(userId, name, std::string()); }
  bool RoomUpgradeUserClient(int64_t userId);
  bool RoomEjectUser(int64_t userId, bool blockIp);
  bool RoomEjectUser(int64_t userId) { return RoomEjectUser(userId, false); }
  bool RoomNotifyBroadcastMsg(const std::string& text, bool buffer);
  bool RoomRollcall(int seconds);
  bool RoomRollcallAck();
  bool RoomSaveRollcallResult();
  bool RoomHandup(const std::string& data);
  bool RoomHanddown(bool all);
  bool RoomHanddown() { return RoomHanddown(false); }
  bool RoomCallPhone(const std::string& number);
  bool RoomCancelCalling(const std::string& number);
  int RoomDetectToken();
  bool RoomGetToken(int token);
  bool RoomReleaseToken();
  bool RoomSetWebLayout(int layout);
  bool RoomPushUserList2Web(bool push);
  bool RoomPushUserQuantity2Web(bool push);
  uint32_t RoomGetFakeUserBaseQuantity();
  bool RoomSetFakeUserBaseQuantity(uint32_t quantity);

  // ---- Room event handlers (called by the room adapter) ----------------------------------------
  void OnInit(bool success);
  void OnRoomJoin(int result, int64_t userId, bool svrFailover);
  void OnRoomLeave(int reason);
  void OnRoomReconnecting();
  void OnRoomLock(bool locked);
  void OnRoomPublish(const STATE* state);
  void OnRoomRecord(const STATE* state);
  void OnRoomData(const std::string& key, int64_t value);
  void OnRoomUserJoin(UserInfo* user);
  void OnRoomUserUpdate(UserInfo* user, int flag);
  void OnRoomUserLeave(int64_t userId);
  void OnRoomBroadcastMsg(const std::string& text);
  void OnRoomRollcall(int seconds);
  void OnRoomRollcallAck(int64_t userId);
  void OnRoomHandup(int64_t userId, const std::string& data);
  void OnRoomHanddown(int64_t userId);
  void OnRoomSendLog();
  void OnRoomPhoneServiceStatus(bool on);
  void OnRoomPhoneCallingStatus(const std::string& number, int reason, int status);
  bool OnSettingQuery(const std::string& key, int value);
  bool OnSettingQuery(const std::string& key, std::string* value);
  bool OnSettingSet(const std::string& key, int value);
  bool OnSettingSet(const std::string& key, const std::string& value);
  void OnUpgradeNotify(const std::string& url);
  void OnNetworkReport(uint8_t level);
  void OnNetworkBandwidth(uint32_t bpsSend, uint32_t bpsRecv);
  void OnLottery(uint8_t type, const std::string& userList);
  void OnRoomWebLayoutChange(int layout);
  void OnRoomPushUserList2WebChange(bool on);
  void OnRoomPushUserQuantity2WebChange(bool on);

  // ---- High-level meeting operations ------------------------------------------------------
  bool setStatus(int64_t status);
  bool setRoomLock(bool isLock);
  uint32_t broadcastRunningTime();
  bool setRecordingStatus(int64_t status);
  bool setBroadcastInfo(const QString& key, int64_t value);
  bool activateUserMicrophone(int64_t userID);
  bool inactivateUserMicrophone(int64_t userID);
  bool activateUserCamera(int64_t userID);
  bool inactivateUserCamera(int64_t userID);
  bool ejectUser(int64_t userID);
  bool inviteWebUser(int64_t userID, bool toActivateMicrophone);
  bool checkinCountDownFrom(int32_t seconds);
  bool handUp(const QString& extraData);
  bool handDown();
  bool handAllDown();
  bool checkin();
  bool changeRoomHostWithUserID(int64_t userID);
  bool changeRoomPresentorWithUserID(int64_t userID);
  bool setNameWithUserID(int64_t userID, const QString& name);
  bool setNameWithUserID(int64_t userID, const QString& name, const QString& strData);
  bool setStrUserDataWithUserID(int64_t userID, const QString& strData);
  // An empty list leaves *list as nullopt (no array); without engine *list is untouched.
  bool getIDCList(std::optional<QList<YWIDCInfoPtr>>* list);
  // A null text when the engine names none.
  bool getCurrentIDC(QString* idcID);
  bool setCurrentIDC(const QString& idcID);
  bool callPhoneNumber(const QString& number);
  bool cancelCallPhoneNumber(const QString& number);
  // Audio operations that reach the engine itself.
  bool activateSpeaker();
  bool muteSpeaker(bool mute);
  bool setSpeakerVolume(int64_t volume);
  // Engine look-ups, lottery and privileges. The pointers stay the engine's.
  UserInfo* GetUserInfoByID(int64_t userID);
  UserInfo* GetMyUserInfo();
  bool LotteryBegin();
  bool LotteryEnd(const std::string& result);
  bool LotteryCancel();
  bool InitPrvgFromXml(const std::string& xml);
  YWUserInfoPtr getMyUserInfo();
  YWUserInfoPtr getUserInfoByID(int64_t userID);
  bool setPrivilegeFromXml(const QString& xmlStream);

 private:
  enum class Module { Room, Chat, As, Audio, Video, Lod, Doc, Qa, Vote };
  // Makes and registers the module's adapter when it has none (the engine object exists).
  void ensureAdapter(Module module);
  void makeRoutine();
  bool connect(const QString& text, bool launchCode);
  YWBroadcastDelegate* roomDelegate() const;

  bool isInvalidate_ = true;
  IRoutine* mRoutine = nullptr;
  IRoomEventOSX* mRoomEvent = nullptr;
  IDocEventOSX* mDocEvent = nullptr;
  IAudioEventOSX* mAudiomEvent = nullptr;
  IVideoEventOSX* mVideoEvent = nullptr;
  IAsEventOSX* mAsEvent = nullptr;
  ILodEventOSX* mLodEvent = nullptr;
  IQaEventOSX* mQaEvent = nullptr;
  IVoteEventOSX* mVoteEvent = nullptr;
  IChatEventOSX* mChatEvent = nullptr;
  std::shared_ptr<platform::Timer> mTimer;
  platform::RunLoop* timerRunLoop = nullptr;
  QString timerRunLoopMode;
  bool pumping_ = false;
  std::recursive_mutex lock_;

  QPointer<QObject> broadcastDelegate_;
  QPointer<QObject> chatDelegate_;
  QPointer<QObject> streamDelegate_;
  QPointer<QObject> audioDelegate_;
  QPointer<QObject> videoDelegate_;
  QPointer<QObject> lodDelegate_;
  QPointer<QObject> documentDelegate_;
  QPointer<QObject> questionDelegate_;
  QPointer<QObject> investigationDelegate_;
};
