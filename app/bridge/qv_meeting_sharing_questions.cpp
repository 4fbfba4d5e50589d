// The desktop-sharing and question slices of QVMeetingManager: their wrappers, event handlers
// and the question-history mode.
#include "app/bridge/bridge_log.h"
#include "app/bridge/engine_entry.h"
#include "app/bridge/qv_meeting_manager.h"
#include "app/bridge/yw_converter.h"
#include "engine/include/routine.h"

// ---- Desktop sharing -------------------------------------------------------------------------

bool QVMeetingManager::AsBegin(bool flag) { return routineBool(&IRoutine::AsBegin, BOOL{flag}); }
bool QVMeetingManager::AsEnd() { return routineBool(&IRoutine::AsEnd); }
// The call is made directly and gives no result to pass on. True means only that an engine existed
// to receive the request, not that it took effect.
bool QVMeetingManager::AsForceKey() {
  if (mRoutine == nullptr) return false;
  mRoutine->AsForceKey();
  return true;
}

// OnAsBegin compares the sharer's ID with this one to tell our own share from a remote one. The
// answer is 0 when neither the meeting center nor the engine knows the user.
int64_t QVMeetingManager::localUserID() {
  // Once a center exists its answer is final, even if it is 0; the engine's record is not tried
  // after it.
  if (QVMeetingCenterLookup* center = meetingCollaborators().meetingCenter) return center->myUserID();
  // Until the meeting state is there, the engine's own record of the local user.
  const UserInfo* me = mRoutine != nullptr ? mRoutine->GetMyUserInfo() : nullptr;
  return me != nullptr ? me->llUserID : 0;
}

void QVMeetingManager::OnAsJoinConfirm(bool ok) {
  if (asController) asController->OnAsJoinConfirm(this, ok);
  if (auto* d = delegateOf<YWBroadcastASStreamDelegate>(streamDelegate_))
    d->didReceiveDesktopShareModuleInitResult(this, ok);
}

void QVMeetingManager::OnAsBegin(int64_t userId) {
  if (asController) asController->OnAsBegin(this, userId);
  const YWMeetingCollaborators& collaborators = meetingCollaborators();
  // With a local ID of 42, a share by 42 goes to the capture engine and returns, so neither the
  // stream delegate nor the title view hears of it. A share by 7 takes the remote path below.
  // While the local ID is still 0, a share by 42 counts as remote.
  if (userId == localUserID()) {
    // Our own share began: the capture engine takes it from here.
    if (collaborators.desktopEngine != nullptr) collaborators.desktopEngine->OnAsBegin(userId);
    return;
  }
  if (auto* d = delegateOf<YWBroadcastASStreamDelegate>(streamDelegate_)) d->didActivateDesktopShare(this, userId);
  // Only the remote-share bit is added, with an OR, because the other bits of the mode belong to
  // other views and must survive.
  if (QVMultiTitleViewManageBase* titles = collaborators.titleViewManager)
    titles->setViewShowMode(titles->viewShowMode() | QVMultiTitleViewManageBase::kRemoteDesktopShare);
}

// The frames go to the renderer, not to the stream delegate. The bytes are passed on without a
// copy, so len has to travel with them; they are not text and have no end mark.
void QVMeetingManager::OnAsData(unsigned char* data, uint32_t len, int width, int height) {
  if (asController) asController->OnAsData(this, data, len, width, height);
  if (YWASStreamRenderBase* render = meetingCollaborators().asStreamRender)
    render->OnAsStreamData(reinterpret_cast<const char*>(data), len, width, height);
}

// The event carries no user ID, so unlike OnAsBegin it can't tell whose share ended. All steps run
// for both cases, and each one must tolerate a share it never saw begin.
void QVMeetingManager::OnAsEnd() {
  if (asController) asController->OnAsEnd(this);
  const YWMeetingCollaborators& collaborators = meetingCollaborators();
  // Whichever side shared: the capture engine resets, the delegate hears of it.
  if (collaborators.desktopEngine != nullptr) collaborators.desktopEngine->OnAsEnd();
  if (auto* d = delegateOf<YWBroadcastASStreamDelegate>(streamDelegate_))
    d->broadcastManagerDidInactivateDesktopShare(this);
  // Clearing the bit is harmless when it was never set, which is the case after our own share.
  if (QVMultiTitleViewManageBase* titles = collaborators.titleViewManager)
    titles->setViewShowMode(titles->viewShowMode() & ~QVMultiTitleViewManageBase::kRemoteDesktopShare);
}

// The controller is only told of the query. The number returned comes from the capture engine, or
// is -1 when there is none.
int QVMeetingManager::OnAsQueryFps() {
  if (asController) asController->OnAsQueryFps(this);
  QVDesktopEngineBase* desktop = meetingCollaborators().desktopEngine;
  return desktop != nullptr ? desktop->OnAsQueryFps() : -1;
}

// Here the controller's answer does go back to the engine. It is optional: no controller or an
// empty answer both become false, and without a controller the three outputs are left untouched.
bool QVMeetingManager::OnAsCaptureData(std::string* data, int* width, int* height) {
  if (!asController) return false;
  return asController->OnAsCaptureData(this, data, width, height).value_or(false);
}

// ---- Questions and answers -------------------------------------------------------------------

bool QVMeetingManager::QaAddQuestion(const std::string& question) {
  return routineBool(&IRoutine::QaAddQuestion, question);
}
bool QVMeetingManager::QaAddAnswer(const std::string& questionId, const std::string& answerContent) {
  return routineBool(&IRoutine::QaAddAnswer, questionId, answerContent);
}
bool QVMeetingManager::QaPublish(const std::string& questionId, bool publish) {
  // This engine operation takes its text by value.
  return routineBool(&IRoutine::QaPublish, std::string(questionId), BOOL{publish});
}
bool QVMeetingManager::QaPush2Panelist(const std::string& questionId) {
  return routineBool(&IRoutine::QaPush2Panelist, questionId);
}
bool QVMeetingManager::QaAssign2Panelist(const std::string& questionId, int64_t userId) {
  return routineBool(&IRoutine::QaAssign2Panelist, questionId, userId);
}
bool QVMeetingManager::QaSetReplyByVoice(const std::string& questionId, bool replyByVoice) {
  return routineBool(&IRoutine::QaSetReplyByVoice, questionId, BOOL{replyByVoice});
}
bool QVMeetingManager::QaNowReplyingByVoice(const std::string& questionId, bool nowReplying) {
  return routineBool(&IRoutine::QaNowReplyingByVoice, questionId, BOOL{nowReplying});
}
bool QVMeetingManager::QaNowReplyingByText(const std::string& questionId, uint32_t duration) {
  return routineBool(&IRoutine::QaNowReplyingByText, questionId, duration);
}
// Three flags of the same type follow one another, so a swapped pair would compile. The order
// dispatch, publish, enable must match the engine's.
bool QVMeetingManager::QaSetState(bool autoDispatch, bool autoPublishQuestion, bool qaEnable) {
  return routineBool(&IRoutine::QaSetState, BOOL{autoDispatch}, BOOL{autoPublishQuestion}, BOOL{qaEnable});
}

// The mode is kept in the member even when the engine entry lacks the function, so the member
// alone does not show that the engine was told. The log and the engine get it as an int, so a
// value beyond that range would not arrive whole.
void QVMeetingManager::setQaHistoryMode(int64_t mode) {
  qaHistoryMode_ = mode;
  QV_BRIDGE_LOG("qaHistoryMode = %d", static_cast<int>(mode));
  // The engine keeps it for the process and acts on history that arrives afterwards.
  if (engineEntry().set_qa_history_off != nullptr) engineEntry().set_qa_history_off(static_cast<int>(mode));
}

void QVMeetingManager::OnQaJoinConfirm(int32_t result) {
  // Only the low byte counts: 1 gives true, while 256 is 0x100, has a low byte of 0 and gives
  // false.
  const bool ok = (result & 0xFF) != 0;
  if (qaController) qaController->OnQaJoinConfirm(this, ok);
  if (auto* d = delegateOf<YWBroadcastQuestionDelegate>(questionDelegate_)) d->didReceiveQaModuleInitResult(this, ok);
}

// The two calls take the same three flags in different orders, and the compiler can't notice a
// mix-up between bools.
void QVMeetingManager::OnQaSettingUpdate(bool autoDispatch, bool autoPublishQuestion, bool qaEnable) {
  if (qaController) qaController->OnQaSettingUpdate(this, autoDispatch, autoPublishQuestion, qaEnable);
  // The delegate hears "enabled" first.
  if (auto* d = delegateOf<YWBroadcastQuestionDelegate>(questionDelegate_))
    d->didSetQaEnabled(this, qaEnable, autoDispatch, autoPublishQuestion);
}

void QVMeetingManager::OnQaQuestion(CQaQuestion* question, int32_t state) {
  // The engine's question is read during this call only.
  const YWQuestionPtr converted = YWConverter::convertFromQuestion(question);
  // The controller gets the engine's question and state, the delegate the converted question and
  // this status. Each listener must use the constants of its own side.
  const int64_t status = YWConverter::convertFromState(state);
  if (qaController) qaController->OnQaQuestion(this, question, state);
  if (auto* d = delegateOf<YWBroadcastQuestionDelegate>(questionDelegate_))
    d->questionUpdatesOnStatus(this, converted, status);
}
