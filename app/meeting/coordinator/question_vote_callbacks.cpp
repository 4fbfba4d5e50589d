// The question and vote callbacks. The application shows nothing for questions, votes or answer
// cards: it records whether the two modules started, at once, and accepts the rest unseen.
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/qv_meeting_center.h"

void QVMeetingDelegate::didReceiveQaModuleInitResult(QVMeetingManager*, bool ready) {
  QVMeetingCenter::sharedInstance()->setModuleInitQuestion(ready);
}

void QVMeetingDelegate::didReceiveInvestigationModuleInitResult(QVMeetingManager*, bool ready) {
  QVMeetingCenter::sharedInstance()->setModuleInitInvestigation(ready);
}

// Question changes may come on the questions thread: nothing here touches the state.
void QVMeetingDelegate::didSetQaEnabled(QVMeetingManager*, bool, bool, bool) {}
void QVMeetingDelegate::questionUpdatesOnStatus(QVMeetingManager*, const YWQuestionPtr&, int64_t) {}
void QVMeetingDelegate::didAddNewInvestigation(QVMeetingManager*, const YWInvestigationPtr&) {}
void QVMeetingDelegate::didRemoveInvestigation(QVMeetingManager*, const YWInvestigationPtr&) {}
void QVMeetingDelegate::didPublishInvestigation(QVMeetingManager*, const YWInvestigationPtr&) {}
void QVMeetingDelegate::didPublishInvestigationResult(QVMeetingManager*, const YWInvestigationPtr&) {}
void QVMeetingDelegate::didSubmitInvestigation(QVMeetingManager*, const YWInvestigationPtr&) {}
void QVMeetingDelegate::didTerminateInvestigation(QVMeetingManager*, const YWInvestigationPtr&) {}
void QVMeetingDelegate::didPostInvestigationURL(QVMeetingManager*, const QString&) {}
void QVMeetingDelegate::didOnCardPublish(QVMeetingManager*, const QMap<QString, QString>&, uint64_t) {}
void QVMeetingDelegate::didOnCardResultPublish(QVMeetingManager*, const QList<YWCardAnswerInfoPtr>&, uint64_t, int) {}
void QVMeetingDelegate::didOnCardSubmit(QVMeetingManager*, const QStringList&, int64_t) {}
void QVMeetingDelegate::didOnCardEnd(QVMeetingManager*, QVMeetingManager*) {}
