// QVMeetingDelegate: the meeting coordinator between the engine bridge and the views. The bridge
// calls its event methods on the main thread with converted records; each queues one block on
// `delegateQueue` (the main queue, through the main run loop in the common, modal-panel and
// event-tracking modes, never inline), so blocks run later, one at a time in arrival order, also
// inside modal panels and menus. A block updates QVMeetingCenter first, then posts the
// notification named after the event (a new QVariantMap as object, no userInfo), and last queues
// its banner or alert once more, so observers always find the state updated and no banner of
// the event comes before them. It also owns the window-controller registry through which every
// panel and the meeting window are made and found, and the launcher bits of the entry flow.
//
// Not a formal conformer: it implements the bridge's nine delegate classes, each with the
// selectors its Parts give. One process-wide instance, never released. Main thread only, except
// sharedInstance (safe on first use from any thread).
#pragma once

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/bridge/meeting_delegates.h"
#include "app/platform/appkit/view.h"
#include "app/platform/appkit/view_controller.h"
#include "app/platform/appkit/window.h"
#include "app/meeting/coordinator/coordinator_services.h"
#include "app/meeting/coordinator/media_consent.h"
#include "app/meeting/coordinator/window_registry.h"

class QProcess;
class QVDispatchQueue;
class QVMeetingManager;
class QVMeetingViewEvents;
class YWChatMessageInfo;

namespace platform {
struct Notification;
class Timer;
class HTTPRequestOperation;
class View;
class ViewController;
class WindowController;
}  // namespace platform

// The bits of launcherState.
enum QVLauncherState : int64_t {
  QVLauncherStateURLSchemes = 0x1,
  QVLauncherStateConnecting = 0x2,
  QVLauncherStateJoined = 0x4,
  QVLauncherStateReserved = 0x20,
  QVLauncherStateLeft = 0x40,
};

class QVMeetingDelegate : public QObject,
                          public YWBroadcastDelegate,
                          public YWBroadcastChatDelegate,
                          public YWBroadcastLodDelegate,
                          public YWBroadcastAudioDelegate,
                          public YWBroadcastVideoDelegate,
                          public YWBroadcastDocumentDelegate,
                          public YWBroadcastASStreamDelegate,
                          public YWBroadcastQuestionDelegate,
                          public YWBroadcastInvestigationDelegate {
  Q_OBJECT
 public:
  using WindowControllerRef = WindowRegistry::WindowControllerRef;
  using Factory = WindowRegistry::Factory;
  using AlertCompletion = QVAlertPresenter::Completion;

  static QVMeetingDelegate* sharedInstance();
  // Tests: a fresh coordinator in place of the shared one.
  static void resetSharedInstanceForTests();
  ~QVMeetingDelegate() override;

  QVDispatchQueue* delegateQueue() const { return delegateQueue_; }
  QVDispatchQueue* dispatchQueue() const { return dispatchQueue_; }
  // Sets all nine delegates of the shared bridge to `delegate`, unless its room delegate already
  // is that object; nullptr cuts the coordinator off from every engine event.
  void installBroadcastManagerEventDelegate(QObject* delegate);
  // "会议名称：%@" once the meeting name is known, else the empty text; never the access code.
  QString mainWindowTitle() const;

  // ---- Properties --------------------------------------------------------------------------
  int64_t launcherState() const { return launcherState_; }
  void setLauncherState(int64_t state) { launcherState_ = state; }
  // Any of 0x2, 0x4, 0x20, 0x40.
  bool isMeetingBusy() const;
  bool isFirstURLSchemes() const { return isFirstURLSchemes_; }
  void setIsFirstURLSchemes(bool on) { isFirstURLSchemes_ = on; }
  QString firstURLSchemes() const { return firstURLSchemes_; }
  void setFirstURLSchemes(const QString& text) { firstURLSchemes_ = text; }
  QString URLSchemesUserCode() const { return URLSchemesUserCode_; }
  void setURLSchemesUserCode(const QString& code) { URLSchemesUserCode_ = code; }
  platform::WindowController* meetingWindowController() const { return meetingWindowController_; }
  void setMeetingWindowController(platform::WindowController* controller) { meetingWindowController_ = controller; }
  QObject* normalAlertMain() const { return normalAlertMain_; }
  void setNormalAlertMain(QObject* banner) { normalAlertMain_ = banner; }

  // ---- Room events (YWBroadcastDelegate) -----------------------------------------------------
  void didReceiveBroadcastConnectResult(QVMeetingManager* manager, uint64_t code) override;
  void didReceiveBroadcastJoinResult(QVMeetingManager* manager, int64_t result, int64_t selfUserID,
                                     bool rootSeverRebooted) override;
  void didSelfLeaveBroadcastFor(QVMeetingManager* manager, int64_t reason) override;
  void broadcastManagerWillStartReconnect(QVMeetingManager* manager) override;
  void didSetLocked(QVMeetingManager* manager, bool locked) override;
  void didSetStatus(QVMeetingManager* manager, int64_t status) override;
  void didSetRecordingStatus(QVMeetingManager* manager, int64_t status) override;
  void didReceiveBroadcastInfoKey(QVMeetingManager* manager, const QString& key, int64_t value) override;
  void didReceiveOtherUser(QVMeetingManager* manager, const YWUserInfoPtr& user) override;
  void didUpdateUserInfo(QVMeetingManager* manager, const YWUserInfoPtr& user, int64_t updateFlag) override;
  void didLoseOtherUser(QVMeetingManager* manager, int64_t userID) override;
  void handUpUser(QVMeetingManager* manager, int64_t userID, const QString& extraData) override;
  void handDownUser(QVMeetingManager* manager, int64_t userID) override;

  // ---- Consent before another opens the local microphone or camera (media_consent.cpp) ---------
  // Always asks: the user answers "允许" (the device opens) or "拒绝" (the requester is told) in
  // the view kit's alert over the meeting window; one question per device, one shown at a time
  // (the other device's waits for the answer).
  bool askBeforeOpeningMedia(QVMeetingManager* manager, int64_t kind, int64_t requester) override;
  // A banner at the requester names who refused.
  void didRefuseMedia(QVMeetingManager* manager, int64_t userID, int64_t kind) override;
  // Main thread: the question for kind, unless one for it is already open or waiting.
  void askToOpenMedia(int64_t kind, int64_t requester) { mediaConsent_.askToOpenMedia(kind, requester); }
  // Main thread: the local user was made presenter; the devices given are held at once and,
  // once the caller's handler has finished, asked about in one question
  // (MediaConsent::askAsNewPresenter). `audio` is the microphone, or the bound telephone line.
  void askAsNewPresenter(bool audio, bool camera);
  // Main thread: the presenter role went before its question was answered; the question goes.
  void withdrawPresenterQuestion();

  // Result texts.
  static QString errorMessageWithConnectResult(uint64_t code);
  // A failed launch's text for a cause the user can act on ("launch.failed", from the engine);
  // empty for the others, which keep the connect result's text.
  static QString launchFailureMessage(const QString& launchFailed);
  static QString errorMessageWithJoinResult(int64_t code);
  static QString errorMessageWithLeaveBroadcastFor(int64_t reason);

  // ---- Room services (room_service_callbacks.cpp) -------------------------------------------
  void broadcastMessage(QVMeetingManager* manager, const QString& message) override;
  void checkinRequestCountingDownFrom(QVMeetingManager* manager, int64_t seconds) override;
  void checkinRequestResponsedUser(QVMeetingManager* manager, int64_t userID) override;
  void phoneServiceStatus(QVMeetingManager* manager, bool available) override;
  void OnRoomPhoneCallingStatus(QVMeetingManager* manager, const QString& number, int32_t reason,
                                int32_t status) override;
  void querySettingsInfoKey(QVMeetingManager* manager, const QString& key, const QString& strValue) override;
  void querySettingsInfoKey(QVMeetingManager* manager, const QString& key, int32_t numberValue) override;
  void saveSettingsInfoKey(QVMeetingManager* manager, const QString& key, const QString& strValue) override;
  void saveSettingsInfoKey(QVMeetingManager* manager, const QString& key, int32_t numberValue) override;
  void upgradedAppDownLoadUrl(QVMeetingManager* manager, const QString& url) override;
  void networkStatus(QVMeetingManager* manager, uint8_t level) override;
  void bytesSend(QVMeetingManager* manager, uint32_t bytesSend, uint32_t bytesRecv) override;
  void lotteryType(QVMeetingManager* manager, int64_t type, const QString& userNames) override;
  void didPushUserList2WebChange(QVMeetingManager* manager, bool on) override;
  void didPushUserQuantity2WebChange(QVMeetingManager* manager, bool on) override;
  // The call-progress texts: status 3 is connecting, otherwise "errorMessage" by the reason.
  static QString phoneCallingErrorMessage(int32_t reason, int32_t status);

  // ---- Audio (audio_callbacks.cpp) -------------------------------------------------------------
  void didReceiveAudioModuleInitResult(QVMeetingManager* manager, bool success) override;
  void isMicrophoneAvailable(QVMeetingManager* manager, bool available) override;
  void isSpeakerAvailable(QVMeetingManager* manager, bool available) override;
  void broadcastManagerDidActivateMicrophone(QVMeetingManager* manager) override;
  void broadcastManagerDidInactivateMicrophone(QVMeetingManager* manager) override;
  void broadcastManagerDidActivateSpeaker(QVMeetingManager* manager) override;
  void broadcastManagerDidInactivateSpeaker(QVMeetingManager* manager) override;
  void microphoneAudioWaveValue(QVMeetingManager* manager, int64_t level) override;
  void speakerAudioWaveValue(QVMeetingManager* manager, int64_t level) override;
  void speakerAudioWaveValue(QVMeetingManager* manager, int64_t level, int64_t userID) override;
  void didSetMicrophoneVolume(QVMeetingManager* manager, int64_t volume) override;
  void didSetSpeakerVolume(QVMeetingManager* manager, int64_t volume) override;
  void didSetAudioStreamPlayStatus(QVMeetingManager* manager, int64_t status) override;

  // ---- Video (video_callbacks.cpp) -------------------------------------------------------------
  // The meeting state also calls didUserQuitVideo (a user left) and didSetVideo (the room key
  // "room.video.active" names a user).
  void didReceiveVideoModuleInitResult(QVMeetingManager* manager, bool result) override;
  void isCameraAvailable(QVMeetingManager* manager, bool available) override;
  void broadcastManagerDidActivateCamera(QVMeetingManager* manager) override;
  void broadcastManagerDidInactivateCamera(QVMeetingManager* manager) override;
  void didUserJoinVideo(QVMeetingManager* manager, const YWUserInfoPtr& user) override;
  void didUserQuitVideo(QVMeetingManager* manager, int64_t userID) override;
  void didSetVideo(QVMeetingManager* manager, const YWUserInfoPtr& user, bool active) override;
  void didDisplayVideo(QVMeetingManager* manager, const YWUserInfoPtr& user) override;
  void didUndisplayVideo(QVMeetingManager* manager, int64_t userID) override;
  void didVideoSyncDisplay(QVMeetingManager* manager, bool autoSync, const QStringList& users) override;
  // Always YES: capture may start.
  std::optional<bool> broadcastManagerDidStartCaptureVideo(QVMeetingManager* manager) override;
  // Any thread: routed at once on the main thread, else queued to it.
  void userIDRenderVideoFrame(QVMeetingManager* manager, int64_t userID, const YWVideoFramePtr& frame) override;

  // ---- Desktop sharing (share_callbacks.cpp) ---------------------------------------------------
  // The meeting state also calls broadcastManagerDidInactivateDesktopShare when the sharer leaves.
  void didReceiveDesktopShareModuleInitResult(QVMeetingManager* manager, bool result) override;
  void didActivateDesktopShare(QVMeetingManager* manager, int64_t sharer) override;
  void broadcastManagerDidInactivateDesktopShare(QVMeetingManager* manager) override;
  // Any thread: delivered at once on the main thread, else queued to it.
  void renderDesktopShareFrame(QVMeetingManager* manager, const YWASStreamFramePtr& frame) override;
  void renderDesktopShareFrameYUV(QVMeetingManager* manager, const YWASStreamFramePtr& frame) override;
  void renderDesktopShareFrameRGB(QVMeetingManager* manager, const YWASStreamFramePtr& frame) override;

  // ---- Media on demand (media_callbacks.cpp) ---------------------------------------------------
  void didReceiveLodModuleInitResult(QVMeetingManager* manager, bool result) override;
  void didLodStart(QVMeetingManager* manager, const YWLiveodItemPtr& item) override;
  void didLodFailed(QVMeetingManager* manager, const QString& strID) override;
  void didLodPlaying(QVMeetingManager* manager, const YWLiveodItemPtr& item) override;
  void didLodSkip(QVMeetingManager* manager, const YWLiveodItemPtr& item) override;
  void didLodPause(QVMeetingManager* manager, const YWLiveodItemPtr& item) override;
  void didLodStop(QVMeetingManager* manager, const YWLiveodItemPtr& item) override;
  void didLodResourceAdd(QVMeetingManager* manager, const YWLiveodItemPtr& item) override;
  void didLodResourceRemove(QVMeetingManager* manager, const QString& strID) override;

  // ---- Documents (document_callbacks.cpp) ------------------------------------------------------
  void didReceiveDocModuleInitResult(QVMeetingManager* manager, bool result) override;
  void didOpenDocument(QVMeetingManager* manager, const YWDocDocumentPtr& document) override;
  void didCloseDocument(QVMeetingManager* manager, uint64_t docID) override;
  void didSlideToPage(QVMeetingManager* manager, uint64_t pageID, uint64_t docID, int step) override;
  void didGotoAnimation(QVMeetingManager* manager, uint64_t pageID, uint64_t docID, int step) override;
  void docSavedOnServer(QVMeetingManager* manager, uint64_t docID, bool saved, bool bySelf) override;
  void didFinishLoadingPage(QVMeetingManager* manager, const YWDocPagePtr& page, uint64_t docID) override;
  void didReceiveAnno(QVMeetingManager* manager, const YWAnnoBasePtr& anno, uint64_t pageID, uint64_t docID) override;
  void didRemoveAnno(QVMeetingManager* manager, int64_t annoID, uint64_t pageID, uint64_t docID) override;

  // ---- Chat (chat_callbacks.cpp) ---------------------------------------------------------------
  void didReceiveChatModuleInitResult(QVMeetingManager* manager, bool result) override;
  void didSetChattingEnabled(QVMeetingManager* manager, bool enabled) override;
  void didChatEmotionIconUpdate(QVMeetingManager* manager, const QString& iconUrl) override;
  void didReceivePublicMessage(QVMeetingManager* manager, const YWChatMessagePtr& message,
                               const YWUserInfoPtr& from) override;
  void didReceivePrivateMessage(QVMeetingManager* manager, const YWChatMessagePtr& message,
                                const YWUserInfoPtr& from) override;
  void didReceivePanelistMessage(QVMeetingManager* manager, const YWChatMessagePtr& message,
                                 const YWUserInfoPtr& from) override;
  // The chat panel's record of a message of type 1 to 5 (YWChatMessageInfo's kinds), else
  // nullptr. A message among panelists is filed like a private one: to the local user.
  std::shared_ptr<YWChatMessageInfo> receiveChatMessage(const YWChatMessagePtr& message, const YWUserInfoPtr& from,
                                                        const YWUserInfoPtr& to, int64_t messageType);

  // ---- Questions and votes (question_vote_callbacks.cpp) ---------------------------------------
  // Only whether the two modules started is recorded, at once; the rest is accepted and dropped.
  void didReceiveQaModuleInitResult(QVMeetingManager* manager, bool ready) override;
  void didSetQaEnabled(QVMeetingManager* manager, bool enabled, bool autoDispatch, bool autoPublish) override;
  void questionUpdatesOnStatus(QVMeetingManager* manager, const YWQuestionPtr& question, int64_t status) override;
  void didReceiveInvestigationModuleInitResult(QVMeetingManager* manager, bool ready) override;
  void didAddNewInvestigation(QVMeetingManager* manager, const YWInvestigationPtr& vote) override;
  void didRemoveInvestigation(QVMeetingManager* manager, const YWInvestigationPtr& vote) override;
  void didPublishInvestigation(QVMeetingManager* manager, const YWInvestigationPtr& vote) override;
  void didPublishInvestigationResult(QVMeetingManager* manager, const YWInvestigationPtr& vote) override;
  void didSubmitInvestigation(QVMeetingManager* manager, const YWInvestigationPtr& vote) override;
  void didTerminateInvestigation(QVMeetingManager* manager, const YWInvestigationPtr& vote) override;
  void didPostInvestigationURL(QVMeetingManager* manager, const QString& url) override;
  void didOnCardPublish(QVMeetingManager* manager, const QMap<QString, QString>& items, uint64_t type) override;
  void didOnCardResultPublish(QVMeetingManager* manager, const QList<YWCardAnswerInfoPtr>& results, uint64_t type,
                              int totalSubmitted) override;
  void didOnCardSubmit(QVMeetingManager* manager, const QStringList& itemIds, int64_t userId) override;
  void didOnCardEnd(QVMeetingManager* manager, QVMeetingManager* again) override;

  // ---- Banners -----------------------------------------------------------------------------
  // Whether the banner selectors are answered (a banner service is installed).
  bool answersBanners() const { return banners_ != nullptr; }
  QObject* showMainWindowAlertMessageNew(const QString& text);
  QObject* showMainWindowAlertWarningNew(const QString& text);
  QObject* showMainWindowAlertMessageNew(const QString& text, const QVBaseFontRef& font,
                                         const platform::Color& textColor, const platform::Color& backColor,
                                         double verticalAt, double duration_s);
  void fadeOutAlertNormalMain();

  // ---- Alerts (meeting_alerts.cpp) --------------------------------------------------------------
  // The alert window of the view kit with the first three titles as default, alternate and other
  // button, over `window` (nullptr: defualtModalWindow), as a sheet (returns at once) or modal
  // (returns once closed, after the completion ran). The completion gets the alert view's
  // responesCode: -1000, -1001, -1002 or 0. No window at all: the alert is made, not shown, and
  // the completion never runs. A nil colour keeps the panel's own.
  platform::Window* defualtModalWindow();
  void showWindowAlertSheetMessage(const QString& message, const platform::Color& messageColor,
                                   const QString& informative, const platform::Color& informativeColor,
                                   const QStringList& buttons, const AlertCompletion& completion,
                                   platform::Window* window, bool sheet);
  void showWindowAlertSheetMessage(const QString& message, const QString& informative, const QStringList& buttons,
                                   const AlertCompletion& completion, platform::Window* window, bool sheet);
  // The informative text in (128, 147, 208).
  void showWindowAlertSheetWarning(const QString& message, const QString& informative, const QStringList& buttons,
                                   const AlertCompletion& completion, platform::Window* window, bool sheet);
  // Both texts in (195, 42, 50).
  void showWindowAlertSheetErrored(const QString& message, const QString& informative, const QStringList& buttons,
                                   const AlertCompletion& completion, platform::Window* window, bool sheet);
  void showWindowAlertModelMessage(const QString& message, const QString& informative, const QStringList& buttons,
                                   const AlertCompletion& completion, platform::Window* window);
  void showMainWindowAlertSheetMessage(const QString& message, const QString& informative, const QStringList& buttons,
                                       const AlertCompletion& completion, bool sheet);
  void showMainWindowAlertModelMessage(const QString& message, const QString& informative, const QStringList& buttons,
                                       const AlertCompletion& completion);
  void showMainWindowAlertSheetMessage(const QString& message, const QString& informative, const QStringList& buttons,
                                       const AlertCompletion& completion);
  // Closes the open alerts showing `message` as their close box would: each completion runs
  // with 0.
  void closeMainWindowAlerts(const QString& message);

  // ---- Window-controller registry (forwarded to WindowRegistry) ---------------------------------
  // The 19 keys, in the order a missing key is matched.
  static const QStringList& registryKeys() { return WindowRegistry::registryKeys(); }
  // The factory a window's folder registers for one of the keys (unlisted keys are refused).
  bool registerWindowControllerFactory(const QString& key, Factory factory) {
    return windows_.registerWindowControllerFactory(key, std::move(factory));
  }
  platform::WindowController* getWindowControllerWithKey(const QString& key) {
    return windows_.getWindowControllerWithKey(key);
  }
  bool hasWindowController(const QString& key) const { return windows_.hasWindowController(key); }
  void removeWindowControllerWithKey(const QString& key) { windows_.removeWindowControllerWithKey(key); }
  // The four operations of a key: the content view of its window, its view controller (the
  // controller's invokable "viewController"), the controller, and ordering its window front.
  platform::View* viewWithKey(const QString& key) { return windows_.viewWithKey(key); }
  platform::ViewController* viewControllerWithKey(const QString& key) { return windows_.viewControllerWithKey(key); }
  void showWindowWithKey(const QString& key) { windows_.showWindowWithKey(key); }
#define QV_REGISTRY_ACCESSORS(prefix, Prefix, key)                                               \
  platform::View* prefix##View() { return viewWithKey(QStringLiteral(key)); }                    \
  platform::ViewController* prefix##ViewController() { return viewControllerWithKey(QStringLiteral(key)); } \
  platform::WindowController* prefix##WindowController() { return getWindowControllerWithKey(QStringLiteral(key)); } \
  void show##Prefix##WindowViewController(bool /*unused*/) { showWindowWithKey(QStringLiteral(key)); }
  QV_REGISTRY_ACCESSORS(chat, Chat, "MyChatWindowControllerKey")
  QV_REGISTRY_ACCESSORS(about, About, "MyAboutWindowControllerKey")
  QV_REGISTRY_ACCESSORS(loginBase, Login, "MyLoginWindowControllerKey")
  QV_REGISTRY_ACCESSORS(camera, Camera, "MyCameraWindowControllerKey")
  QV_REGISTRY_ACCESSORS(address, Address, "MyAddressWindowControllerKey")
  QV_REGISTRY_ACCESSORS(network, Network, "MyNetworkWindowControllerKey")
  QV_REGISTRY_ACCESSORS(message, Message, "MyMessageWindowControllerKey")
  QV_REGISTRY_ACCESSORS(setName, SetName, "MySetNameWindowControllerKey")
  QV_REGISTRY_ACCESSORS(roomHost, RoomHost, "MyRoomHostWindowControllerKey")
  QV_REGISTRY_ACCESSORS(callPhone, CallPhone, "MyCallPhoneWindowControllerKey")
  QV_REGISTRY_ACCESSORS(whiteboard, Whiteboard, "MyWhiteboardWindowControllerKey")
  QV_REGISTRY_ACCESSORS(micphone, Micphone, "MyMicphoneWindowControllerKey")
  QV_REGISTRY_ACCESSORS(inviteUser, InviteUser, "MyInviteUserWindowControllerKey")
  QV_REGISTRY_ACCESSORS(leave, Leave, "MyLeaveWindowControllerKey")
  QV_REGISTRY_ACCESSORS(terminate, Terminate, "MyTerminateWindowControllerKey")
  QV_REGISTRY_ACCESSORS(shareApp, ShareApp, "MyShareAppWindowControllerKey")
  QV_REGISTRY_ACCESSORS(asstream, ASStream, "MyASStreamWindowControllerKey")
  QV_REGISTRY_ACCESSORS(shareData, ShareData, "MyShareDataWindowControllerKey")
#undef QV_REGISTRY_ACCESSORS
  // The meeting window's four; its show operation orders meetingWindowController front.
  platform::View* meetingView() { return viewWithKey(QStringLiteral("MyMeetingWindowControllerKey")); }
  platform::ViewController* meetingViewController() {
    return viewControllerWithKey(QStringLiteral("MyMeetingWindowControllerKey"));
  }
  platform::WindowController* mainMeetingWindowController() {
    return getWindowControllerWithKey(QStringLiteral("MyMeetingWindowControllerKey"));
  }
  void showMeetingWindowViewController(bool unused);

  // Logs and asks the application to terminate (through the installed handler).
  Q_INVOKABLE void invokeTerminateApplictaion(const QVariant& sender);
  // ---- The short meeting link (meeting_short_url.cpp) -----------------------------------------
  // One request at a time to the login server's getShortUrlVellic with the login answer's
  // "userSign" and "gPcode" (else "pcode"); the link goes into the state and is announced with
  // "broadcastManager:upgradedMeetingShortUrl:". A transport failure retries every 3 s while no
  // link is known (waiting while the server is unreachable); an error code does not retry. NO
  // when no request was started (a request running is cancelled instead, and retried 3 s later).
  Q_INVOKABLE bool updateJoinWebUrlWithInfo(const QVariant& info);
  bool updateJoinWebUrlWithPassword(const QString& password, const QString& userSign,
                                    const QString& version = QStringLiteral("1.0.0"));
  Q_INVOKABLE void retestMeetingShortUrl();
  void postMeetingShortUrlUpdate();
  platform::HTTPRequestOperation* infoOperation() const { return infoOperation_.get(); }
  // The login server's address for a path ("https://host:port/path"), nil for none; the entry
  // installs it (until then no request is made).
  using ServiceUrlProvider = std::function<std::optional<QUrl>(const QString& path)>;
  void setServiceUrlProvider(ServiceUrlProvider provider) { serviceUrl_ = std::move(provider); }

  // ---- Launch links (launch_links.cpp) --------------------------------------------------------
  // The URL event handler: installed from the start of launching until termination (installing
  // twice registers once). Links reach it from a second start of the program and from the
  // desktop's scheme handler; none is taken while it is not installed.
  void installAppleEventManagerURLSchemes();
  void uninstallAppleEventManagerURLSchemes();
  static bool isAppleEventManagerURLSchemesInstalled();
  // A URL event with its direct-object text; false when no handler was installed to take it.
  bool handleURLEvent(const QString& directObject);
  // The start-up check: the first link stored (a received one or "launchCode"), else the last
  // launch argument when it begins "kavrin://".
  void checkAppleEventManagerURLSchemes(const QVariant& unused = {});
  // The program registered as the handler of "kavrin://" (xdg-mime); nullopt on an error, which
  // is written to standard error.
  std::optional<QString> myAppleEventManagerURLSchemes(const QVariant& unused = {});
  // Starts the xdg-mime query the next myAppleEventManagerURLSchemes answers from, so that the
  // child runs while the start-up makes its windows instead of holding the main thread later.
  // Main thread; no-op while one is started or when there is no xdg-mime.
  void prestartURLSchemesHandlerQuery();
  void actionAppleEventManagerURLSchemes(const QString& parameter);
  // Queues the decision and answers the shared flag as it stands (always NO to the caller).
  bool invokeAppleEventManagerURLSchemesByJoinCode(const QString& parameter);
  // The answers to a link while a meeting runs, as sheets on the meeting window: whether the
  // link is the current meeting's ("是" brings the meeting to the front, "否" tells the user to
  // leave first), and that another meeting needs the current one left first.
  void askWhetherTheLinkIsTheCurrentMeeting();
  void tellToLeaveBeforeAnotherLink();
  bool myTestAppleEventManagerURLSchemesByJoinCode(const QString& parameter);
  // The text after the last "//" (the whole text without one); nullopt for no text at all.
  static std::optional<QString> launchParameterOf(const QString& text);
  // The start-up has created the meeting windows (links are acted on from then on, also while
  // the meeting window's controller is not registered yet).
  void setMeetingWindowsCreated(bool created) { meetingWindowsCreated_ = created; }
  bool meetingWindowsCreated() const { return meetingWindowsCreated_; }
  // What the entry does with a link: the login view controller's launch-link login, and the
  // launch code's decoding ("userCode", ...). Installed by the program; until then a link opens
  // the login window only and a busy meeting reads no user code.
  using LauncherLogin = std::function<void(platform::ViewController* login, const QString& code)>;
  using LauncherCodeDecoder = std::function<std::optional<QVariantMap>(const QString& code)>;
  void setLauncherLogin(LauncherLogin login) { launcherLogin_ = std::move(login); }
  void setLauncherCodeDecoder(LauncherCodeDecoder decoder) { launcherDecoder_ = std::move(decoder); }
  // Tests: the program's launch arguments in place of the process's.
  void setLaunchArgumentsForTests(std::optional<QStringList> arguments) { launchArguments_ = std::move(arguments); }

  // ---- Crash-report feedback (crash_feedback.cpp) ----------------------------------------------
  // After a crash the next start asks whether to report the recorded archive ("crashFile");
  // consent uploads it, then a JSON message linking it, through the feedback upload manager. A
  // failure retries every 60 s (default run-loop mode) without alerts while the program runs.
  void checkIfNeedUploadFeedbackDiagnosForCrashFile();
  void registerFeedbackNotification();
  void unregisterFeedbackNotification();
  void testNewUploadDiagnosisInfo(const QString& path);
  void autoTestNewUploadDiagnosisInfo(const QString& path);
  void retestNewUploadDiagnosisInfo(const QString& path);
  void cleanNewUploadDiagnosisInfo(const QString& path);
  void realSubmitToFeedbackFile(const QString& path) { realSubmitToFeedbackFile(path, true); }
  void realSubmitToFeedbackFile(const QString& path, bool showAlert);
  void realSubmitToFeedbackCheckUrl() { realSubmitToFeedbackCheckUrl(isCanShowFeedbackAlert_); }
  void realSubmitToFeedbackCheckUrl(bool showAlert);
  void feedbackDidUploadSuccess(const platform::Notification& note);
  void feedbackDidUploadFailure(const platform::Notification& note);
  void feedbackDidUploadProgress(const platform::Notification& note);
  bool isCanShowFeedbackAlert() const { return isCanShowFeedbackAlert_; }
  QString currentUploadString() const { return currentUploadString_; }
  QString currentUploadID() const { return currentUploadID_; }
  QString currentUploadLinkUrl() const { return currentUploadLinkUrl_; }
  QString currentUploadInfoID() const { return currentUploadInfoID_; }
  // Whether an automatic retry is scheduled.
  bool hasFeedbackRetry() const;

  // ---- Installed services ------------------------------------------------------------------
  // The main window's banners (QVMeetingBanners) from the start; tests may stand in for them.
  void setBannerService(QVBannerService* service) { banners_ = service; }
  // Tests: a presenter in place of the alert window (nullptr: the alert window again).
  void setAlertPresenter(QVAlertPresenter* presenter) { alerts_ = presenter; }
  void setHandUpNoticeService(QVHandUpNoticeService* service) { handUpNotices_ = service; }
  // Received mark-up above this many UTF-8 bytes is not parsed: the message shows its plain text,
  // cut at kMaxChatPlainChars with "…".
  static constexpr qsizetype kMaxChatMarkupBytes = 64 * 1024;
  static constexpr qsizetype kMaxChatPlainChars = 4096;
  // The updater hand-over for an upgrade notice (unset: QVApplicationUpdater's OnUpgradeNotify);
  // tests record it instead.
  void setUpgradeHandOver(std::function<void(const QString& url)> handOver) { upgradeHandOver_ = std::move(handOver); }
  void setTerminateHandler(std::function<void(const QVariant& sender)> handler) { terminate_ = std::move(handler); }
  // Tests: a recorder in place of the short-link request.
  void setJoinWebUrlHandler(std::function<void(const QVariant& info)> handler) { joinWebUrl_ = std::move(handler); }

 private:
  QVMeetingDelegate();
  // Queues `work` on the delegate queue.
  void queue(std::function<void()> work);
  // Queues a banner or an alert once more, behind the current block, through a weak reference.
  void later(std::function<void(QVMeetingDelegate&)> work);
  void clearLauncherBits(std::initializer_list<int64_t> bits);
  void modalAlert(const QString& message, const QString& informative);
  // The registry's meeting view controller, when it takes the coordinator's view events.
  QVMeetingViewEvents* meetingViewEvents();
  // resetVideoItemPlayMode on the meeting view controller 0.05 s later (default mode).
  void resetVideoItemPlayModeLater();
  // Video frame routing and share frame delivery, on the main thread.
  void routeVideoFrame(int64_t userID, const YWVideoFramePtr& frame);
  void deliverShareFrame(int kind, const YWASStreamFramePtr& frame);
  void postChatMessage(const char* name, const YWChatMessagePtr& message, const YWUserInfoPtr& from, int64_t type);
  void fillRuns(YWChatMessageInfo* info, const YWChatMessage& message) const;

  QVDispatchQueue* delegateQueue_ = nullptr;
  QVDispatchQueue* dispatchQueue_ = nullptr;
  int64_t launcherState_ = 0;
  bool isFirstURLSchemes_ = false;
  QString firstURLSchemes_;
  QString URLSchemesUserCode_;
  QPointer<platform::WindowController> meetingWindowController_;
  QPointer<QObject> normalAlertMain_;
  WindowRegistry windows_;
  QVBannerService* banners_ = nullptr;
  QVAlertPresenter* alerts_ = nullptr;
  // The view kit's alerts this coordinator showed, while they are open.
  std::vector<QPointer<QObject>> openAlerts_;
  MediaConsent mediaConsent_{*this};
  QVHandUpNoticeService* handUpNotices_ = nullptr;
  std::function<void(const QString&)> upgradeHandOver_;
  // The engine's "launch.failed" text, until the connect result that follows it.
  QString launchFailed_;
  std::function<void(const QVariant&)> terminate_;
  std::function<void(const QVariant&)> joinWebUrl_;
  std::unique_ptr<platform::HTTPRequestOperation> infoOperation_;
  ServiceUrlProvider serviceUrl_;
  bool meetingWindowsCreated_ = false;
  LauncherLogin launcherLogin_;
  LauncherCodeDecoder launcherDecoder_;
  std::optional<QStringList> launchArguments_;
  std::unique_ptr<QProcess> handlerQuery_;  // started ahead by prestartURLSchemesHandlerQuery
  std::shared_ptr<bool> launchDecisionFlag_ = std::make_shared<bool>(false);
  bool isCanShowFeedbackAlert_ = false;
  QString currentUploadString_;
  QString currentUploadID_;
  QString currentUploadLinkUrl_;
  QString currentUploadInfoID_;
  std::shared_ptr<platform::Timer> feedbackRetry_;
  void feedbackAlert(bool warning, const QString& informative);
};
