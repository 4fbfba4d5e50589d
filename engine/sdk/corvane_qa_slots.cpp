// The question operations (IRoutine slots 157 to 170): each goes to the questions-and-answers
// module through its port and returns the module's answer unchanged.
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/qa_port.h"

namespace {
QaPortAccessor g_qaPort = nullptr;

IQaPort* QaPort() {
  return g_qaPort ? g_qaPort() : nullptr;
}
}  // namespace

void SetQaPortAccessor(QaPortAccessor accessor) {
  g_qaPort = accessor;
}
QaPortAccessor GetQaPortAccessor() {
  return g_qaPort;
}

// The module's answer, or failure (logged once per operation) while no module is installed.
#define CORVANE_QA_CALL(call)                 \
  do {                                        \
    if (IQaPort* qa = QaPort()) return qa->call; \
    Waiting(__func__, "questions module");    \
    return FALSE;                             \
  } while (0)

// slot 157
BOOL CorvaneImpl::QaAddQuestion(const std::string& text) {
  CORVANE_QA_CALL(AddQuestion(text));
}

// slot 158
BOOL CorvaneImpl::QaDeleteQuestion(const std::string& id) {
  CORVANE_QA_CALL(DeleteQuestion(id));
}

// slot 159
BOOL CorvaneImpl::QaAddSameQuestion(const std::string& id) {
  CORVANE_QA_CALL(AddSaySameQuestion(id));
}

// slot 160
BOOL CorvaneImpl::QaVoiceReplyBegin(const std::string& id) {
  CORVANE_QA_CALL(VoiceReplyBegin(id));
}

// slot 161
BOOL CorvaneImpl::QaVoiceReplyEnd(const std::string& id) {
  CORVANE_QA_CALL(VoiceReplyEnd(id));
}

// slot 162
BOOL CorvaneImpl::QaAddAnswer(const std::string& id, const std::string& answer) {
  CORVANE_QA_CALL(AddAnswer(id, answer));
}

// slot 163
BOOL CorvaneImpl::QaPublish(std::string id, BOOL publish) {
  CORVANE_QA_CALL(Publish(id, publish));
}

// slot 164
BOOL CorvaneImpl::QaPush2Panelist(const std::string& id) {
  CORVANE_QA_CALL(Push2Panelist(id));
}

// slot 165
BOOL CorvaneImpl::QaAssign2Panelist(const std::string& id, LONGLONG userId) {
  CORVANE_QA_CALL(Assign2Panelist(id, userId));
}

// slot 166
BOOL CorvaneImpl::QaSetReplyByVoice(const std::string& id, BOOL on) {
  CORVANE_QA_CALL(SetReplyByVoice(id, on));
}

// slot 167
BOOL CorvaneImpl::QaNowReplyingByVoice(const std::string& id, BOOL on) {
  CORVANE_QA_CALL(NowReplyingByVoice(id, on));
}

// slot 168
BOOL CorvaneImpl::QaNowReplyingByText(const std::string& id, DWORD duration) {
  CORVANE_QA_CALL(NowReplyingByText(id, duration));
}

// slot 169
BOOL CorvaneImpl::QaSetState(BOOL autoPush, BOOL autoPublish, BOOL qaEnable) {
  CORVANE_QA_CALL(SetState(autoPush, autoPublish, qaEnable));
}

// slot 170
BOOL CorvaneImpl::QaAskExistQuestion(const std::string& id) {
  CORVANE_QA_CALL(AskExistQuestion(id));
}
