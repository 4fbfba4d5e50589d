// The event forwarders of file transfer, votes and answer cards, desktop sharing, questions and
// answers, and gifts, tips and praise.
#include "engine/base/log_wrapper.h"
#include "engine/sdk/corvane_forward.h"
#include "engine/sdk/corvane_impl.h"

// ---- file transfer ----

void CorvaneImpl::OnFtJoinConfirm(unsigned char ok) {
  CORVANE_FORWARD(m_pIFtEvent, OnFtJoinConfirm(ok));
}
void CorvaneImpl::OnFtSettingUpdate(unsigned short maxCount, unsigned int maxSingleSize) {
  CORVANE_FORWARD(m_pIFtEvent, OnFtSettingUpdate(maxCount, maxSingleSize));
}
void CorvaneImpl::OnFtNewFile(unsigned int fileId, const std::string& fileName, long long fileSize,
                              long long fileOwner) {
  CORVANE_FORWARD(m_pIFtEvent, OnFtNewFile(fileId, fileName, fileSize, fileOwner));
}
void CorvaneImpl::OnFtRemoveFile(unsigned int fileId) {
  CORVANE_FORWARD(m_pIFtEvent, OnFtRemoveFile(fileId));
}
void CorvaneImpl::OnFtUploadProgress(unsigned int fileId, float percent) {
  CORVANE_FORWARD(m_pIFtEvent, OnFtUploadProgress(fileId, percent));
}
void CorvaneImpl::OnFtDownloadProgress(unsigned int fileId, float percent) {
  CORVANE_FORWARD(m_pIFtEvent, OnFtDownloadProgress(fileId, percent));
}

// ---- votes ----

void CorvaneImpl::OnVoteJoinConfirm(unsigned char ok) {
  CORVANE_FORWARD(m_pIVoteEvent, OnVoteJoinConfirm(ok));
}
void CorvaneImpl::OnVoteAdd(CVoteGroup* group, long long optUser) {
  CORVANE_FORWARD(m_pIVoteEvent, OnVoteAdd(group, optUser));
}
void CorvaneImpl::OnVoteDel(CVoteGroup* group, long long optUser) {
  CORVANE_FORWARD(m_pIVoteEvent, OnVoteDel(group, optUser));
}
void CorvaneImpl::OnVotePublish(CVoteGroup* group, long long optUser) {
  CORVANE_FORWARD(m_pIVoteEvent, OnVotePublish(group, optUser));
}
void CorvaneImpl::OnVotePublishResult(CVoteGroup* group, long long optUser) {
  CORVANE_FORWARD(m_pIVoteEvent, OnVotePublishResult(group, optUser));
}
void CorvaneImpl::OnVoteSubmit(CVoteGroup* group, long long optUser) {
  CORVANE_FORWARD(m_pIVoteEvent, OnVoteSubmit(group, optUser));
}
void CorvaneImpl::OnVoteDeadline(CVoteGroup* group, long long optUser) {
  CORVANE_FORWARD(m_pIVoteEvent, OnVoteDeadline(group, optUser));
}
void CorvaneImpl::OnVotePostUrl(const std::string& url, long long optUser) {
  CORVANE_FORWARD(m_pIVoteEvent, OnVotePostUrl(url, optUser));
}
void CorvaneImpl::OnCardPublish(int type, const std::list<std::pair<int, std::string>>& items, int timeout) {
  CORVANE_FORWARD(m_pIVoteEvent, OnCardPublish(type, items, timeout));
}
void CorvaneImpl::OnCardResultPublish(int type, int totalSubmitted,
                                      const std::list<std::pair<int, bool>>& items) {
  CORVANE_FORWARD(m_pIVoteEvent, OnCardResultPublish(type, totalSubmitted, items));
}
void CorvaneImpl::OnCardSubmit(long long userId, const std::list<int>& itemIds) {
  CORVANE_FORWARD(m_pIVoteEvent, OnCardSubmit(userId, itemIds));
}
void CorvaneImpl::OnCardEnd() {
  CORVANE_FORWARD(m_pIVoteEvent, OnCardEnd());
}
void CorvaneImpl::OnVieToAnswerFirstStart(int a, int b) {
  CORVANE_FORWARD(m_pIVoteEvent, OnVieToAnswerFirstStart(a, b));
}
void CorvaneImpl::OnVieToAnswerFirstEnd() {
  CORVANE_FORWARD(m_pIVoteEvent, OnVieToAnswerFirstEnd());
}
void CorvaneImpl::OnVieToAnswerFirstSubmit(long long userId, const std::string& text) {
  CORVANE_FORWARD(m_pIVoteEvent, OnVieToAnswerFirstSubmit(userId, text));
}

// ---- desktop sharing ----

void CorvaneImpl::OnAsJoinConfirm(unsigned char ok) {
  CORVANE_FORWARD(m_pIAsEvent, OnAsJoinConfirm(ok));
}
void CorvaneImpl::OnAsBegin(long long ownerId) {
  CORVANE_FORWARD(m_pIAsEvent, OnAsBegin(ownerId));
}
void CorvaneImpl::OnAsData(unsigned char* data, unsigned int len, int width, int height) {
  CORVANE_FORWARD(m_pIAsEvent, OnAsData(data, len, width, height));
}
void CorvaneImpl::OnAsEnd() {
  CORVANE_FORWARD(m_pIAsEvent, OnAsEnd());
}
int CorvaneImpl::OnAsCaptureData(std::string& data, int& width, int& height) {
  return m_pIAsEvent ? m_pIAsEvent->OnAsCaptureData(data, width, height) : 0;
}
int CorvaneImpl::OnAsQueryFps() {
  // Without a sink the encoder takes its own default rate.
  return m_pIAsEvent ? m_pIAsEvent->OnAsQueryFps() : -1;
}
int CorvaneImpl::OnAsPushModeBegin(void* context) {
  return m_pIAsEvent ? m_pIAsEvent->OnAsPushModeBegin(context) : 0;
}
int CorvaneImpl::OnAsPushModeEnd(void* context) {
  return m_pIAsEvent ? m_pIAsEvent->OnAsPushModeEnd(context) : 0;
}
int CorvaneImpl::OnAsPushModeForceKey(void* context) {
  return m_pIAsEvent ? m_pIAsEvent->OnAsPushModeForceKey(context) : 0;
}

// ---- questions and answers ----

void CorvaneImpl::OnQaJoinConfirm(int result) {
  std::lock_guard<std::recursive_mutex> hold(m_qaSinkLock);
  CORVANE_FORWARD(m_pIQaEvent, OnQaJoinConfirm(result));
}
void CorvaneImpl::OnQaSettingUpdate(unsigned char autoPush, unsigned char autoPublishQuestion,
                                    unsigned char qaEnable) {
  std::lock_guard<std::recursive_mutex> hold(m_qaSinkLock);
  CORVANE_FORWARD(m_pIQaEvent, OnQaSettingUpdate(autoPush, autoPublishQuestion, qaEnable));
}
void CorvaneImpl::OnQaQuestion(CQaQuestion* question, QA_STATE state) {
  std::lock_guard<std::recursive_mutex> hold(m_qaSinkLock);
  CORVANE_FORWARD(m_pIQaEvent, OnQaQuestion(question, state));
}

// ---- gifts, tips and praise ----

void CorvaneImpl::OnHongbaoCreate(int result, const std::string& id) {
  CORVANE_FORWARD(m_pIHongbaoEvent, OnHongbaoCreate(result, id));
}
void CorvaneImpl::OnHongbaoGrabHongbao(int result, const std::string& id, unsigned int amount) {
  CORVANE_FORWARD(m_pIHongbaoEvent, OnHongbaoGrabHongbao(result, id, amount));
}
void CorvaneImpl::OnHongbaoQueryHongbaoList(const std::list<CHongbaoInfo>& list) {
  CORVANE_FORWARD(m_pIHongbaoEvent, OnHongbaoQueryHongbaoList(list));
}
void CorvaneImpl::OnHongbaoQueryHongbaoGrabList(const std::string& id, const std::list<CGrabInfo>& list) {
  CORVANE_FORWARD(m_pIHongbaoEvent, OnHongbaoQueryHongbaoGrabList(id, list));
}
void CorvaneImpl::OnHongbaoQuerySelfGrabList(const std::list<CUserGrabInfo>& list) {
  CORVANE_FORWARD(m_pIHongbaoEvent, OnHongbaoQuerySelfGrabList(list));
}
void CorvaneImpl::OnHongbaoQueryBalance(unsigned char ok, unsigned int balance) {
  CORVANE_FORWARD(m_pIHongbaoEvent, OnHongbaoQueryBalance(ok, balance));
}
void CorvaneImpl::OnHongbaoComingNotify(const CHongbaoInfo& info) {
  CORVANE_FORWARD(m_pIHongbaoEvent, OnHongbaoComingNotify(info));
}
void CorvaneImpl::OnHongbaoGrabbedNotify(const std::string& id, const CGrabInfo& grab, int value) {
  CORVANE_FORWARD(m_pIHongbaoEvent, OnHongbaoGrabbedNotify(id, grab, value));
}
void CorvaneImpl::OnTipQueryTotalAmount(int result, unsigned int amount) {
  CORVANE_FORWARD(m_pIHongbaoEvent, OnTipQueryTotalAmount(result, amount));
}
void CorvaneImpl::OnTipQueryTopList(int result, const std::list<CTipInfo>& list) {
  CORVANE_FORWARD(m_pIHongbaoEvent, OnTipQueryTopList(result, list));
}
void CorvaneImpl::OnTipComingNotify(const CTipInfo& tip, int value) {
  CORVANE_FORWARD(m_pIHongbaoEvent, OnTipComingNotify(tip, value));
}
void CorvaneImpl::OnTipComingNotifyEx(const CTipInfoEx& tip, int value) {
  CORVANE_FORWARD(m_pIHongbaoEvent, OnTipComingNotifyEx(tip, value));
}
void CorvaneImpl::OnSetPraiseInfo(int result, const std::string& praiseType, CPraiseUserInfo& info) {
  CORVANE_FORWARD(m_pIMedalPraiseEvent, OnSetPraiseInfo(result, praiseType, info));
}
void CorvaneImpl::OnGetPraiseInfo(int result, const std::string& praiseType, CPraiseUserInfo& info) {
  CORVANE_FORWARD(m_pIMedalPraiseEvent, OnGetPraiseInfo(result, praiseType, info));
}
void CorvaneImpl::OnSendPraise(int result, const std::string& praiseType, CPraiseUserInfo& info) {
  CORVANE_FORWARD(m_pIMedalPraiseEvent, OnSendPraise(result, praiseType, info));
}
void CorvaneImpl::OnGetPraiseTotal(int result, const std::string& praiseType, unsigned int total) {
  CORVANE_FORWARD(m_pIMedalPraiseEvent, OnGetPraiseTotal(result, praiseType, total));
}
void CorvaneImpl::OnGetPraiseRecvList(int result, const std::string& praiseType,
                                      const std::list<CPraiseInfo>& list) {
  CORVANE_FORWARD(m_pIMedalPraiseEvent, OnGetPraiseRecvList(result, praiseType, list));
}
void CorvaneImpl::OnSendPraiseNotify(const std::string& praiseType, long long fromUser, long long toUser,
                                     unsigned int count, const CPraiseUserInfo& from,
                                     const CPraiseUserInfo& to, const std::string& comment) {
  CORVANE_FORWARD(m_pIMedalPraiseEvent,
                  OnSendPraiseNotify(praiseType, fromUser, toUser, count, from, to, comment));
}
