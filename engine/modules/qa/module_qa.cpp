// ModuleQa: construction, the commands and the session's registration and resources.
#include "engine/modules/qa/module_qa.h"

#include <uuid/uuid.h>

#include "engine/base/export.h"
#include "engine/base/log_wrapper.h"
#include "engine/modules/chat/chat_text_forms.h"
#include "engine/modules/qa/qa_text.h"
#include "engine/room/room_xml.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/thread_manager.h"

// Turns local calls into question-and-answer messages for the session and keeps the list of
// question records that those calls refer to. A command on an existing question takes the mutex,
// finds the record by id, copies what it needs into a message, encodes it and broadcasts it; the
// record itself stays as it was. A new question goes to the root server instead and is not added
// to the list here. Commands fail until the session is ready, and OnRegisterConfirm is where
// readiness is acted on: it settles the switches, reports the highest serial held, prepares web
// access and then raises the events.
int _history_off = 0;

CORVANE_EXPORT void set_qa_history_off(int off) {
  _history_off = off;
}

namespace {

// Gives new questions and answers their ids as lower-case text. The buffer is 37 bytes because a
// UUID prints as 36 characters plus the terminating zero.
std::string NewUuid() {
  uuid_t id;
  uuid_generate(id);
  char text[37] = {};
  uuid_unparse_lower(id, text);
  return text;
}

DWORD Now() {
  return static_cast<DWORD>(WallClockSeconds());
}

CorvaneImpl* Facade() {
  return Singleton<CorvaneImpl>::instance();
}

}  // namespace

// Asks for a joinable thread because the destructor joins it. If creation fails, m_pThread stays
// null and the destructor skips the shutdown of the thread.
ModuleQa::ModuleQa() {
  CThreadWrapper* thread = nullptr;
  if (CThreadManager::Instance()->CreateTaskThread(thread, FALSE, CThreadManager::TF_JOINABLE, -1) == 0)
    m_pThread = thread;
  LOG_THIS_INFO("ModuleQa::ModuleQa: thread=" << m_pThread);
}

// The thread is stopped and joined before any record is deleted, because received messages are
// applied to these records on it.
ModuleQa::~ModuleQa() {
  m_bReplay = 0;
  if (m_pThread) {
    if (!m_pThread->IsStopped()) m_pThread->Stop(nullptr);
    m_pThread->Join(0);
    m_pThread->Destory(0);
    m_pThread = nullptr;
  }
  // Taken only after the join: holding it while joining would deadlock if a task on the thread
  // were waiting for the same mutex.
  std::lock_guard<std::recursive_mutex> hold(m_mutex);
  // The list is the owner; m_byId holds the same pointers, and its keys view the ids inside the
  // deleted records. No look-up may therefore happen between this loop and the clearing of the
  // map.
  for (CQaQuestion* question : m_questions) delete question;
  m_questions.clear();
  m_byId.clear();
  if (m_pWebAccess) DestroyWebAccess(m_pWebAccess);
  m_pWebAccess = nullptr;
}

// ---- look-ups ----

CQaQuestion* ModuleQa::QueryQuestionById(const std::string& id) {
  // The lock ends with this call, so it protects the look-up but not the returned record. A caller
  // that goes on using the pointer has to hold the recursive mutex itself, as the commands do.
  std::lock_guard<std::recursive_mutex> hold(m_mutex);
  return FindById(id);
}

CQaQuestion* ModuleQa::QueryQuestionBySerialNumber(DWORD serial) {
  std::lock_guard<std::recursive_mutex> hold(m_mutex);
  return FindBySerialNumber(serial);
}

void ModuleQa::DeleteQuestionById(const std::string& id) {
  std::lock_guard<std::recursive_mutex> hold(m_mutex);
  RemoveById(id);
}

CQaQuestion* ModuleQa::FindById(const std::string& id) {
  if (auto it = m_byId.find(std::string_view(id)); it != m_byId.end()) return it->second;
  LOG_THIS_INFO("ModuleQa::QueryQuestionById, can not find question, id=" << id);
  return nullptr;
}

// Serials have no index, so this walks the list and returns the first match in list order, or null
// when there is none.
CQaQuestion* ModuleQa::FindBySerialNumber(DWORD serial) {
  for (CQaQuestion* question : m_questions)
    if (question->dwSerial == serial) return question;
  LOG_THIS_INFO("ModuleQa::QueryQuestionBySerialNumber, can not find question, SerialNumber=" << serial);
  return nullptr;
}

// Takes the record out of both containers and frees it, so pointers to it held elsewhere become
// invalid. An unknown id changes nothing.
void ModuleQa::RemoveById(const std::string& id) {
  auto found = m_byId.find(std::string_view(id));
  if (found == m_byId.end()) return;
  CQaQuestion* question = found->second;
  // The map entry has to go while the record still lives, since its key is a view of the record's
  // strId.
  m_byId.erase(found);
  for (auto it = m_questions.begin(); it != m_questions.end(); ++it) {
    if (*it != question) continue;
    m_questions.erase(it);
    break;
  }
  delete question;
}

// Takes ownership of the record, whose strId must already be final because the map key views it.
// The caller holds the mutex.
void ModuleQa::AppendQuestion(CQaQuestion* question) {
  // The same question again: the old record and its answers go (its key with it, which views
  // its id), and the new one comes last.
  if (!m_byId.try_emplace(std::string_view(question->strId), question).second) {
    RemoveById(question->strId);
    // A fresh entry is needed rather than a new value under the old key: that key viewed the id of
    // the record just deleted and would dangle.
    m_byId.emplace(std::string_view(question->strId), question);
  }
  m_questions.push_back(question);
}

// Records still marked kQaNoSerial are skipped, so serials 3, kQaNoSerial and 7 give 7. An empty
// list, or one without numbered questions, gives 0.
DWORD ModuleQa::GetMaxQuestionSerialNumber() {
  std::lock_guard<std::recursive_mutex> hold(m_mutex);
  DWORD most = 0;
  for (const CQaQuestion* question : m_questions)
    if (question->dwSerial != kQaNoSerial && question->dwSerial > most) most = question->dwSerial;
  return most;
}

// ---- records and messages ----

BOOL ModuleQa::QuestionFromPdu(CQaQuestion* question, QaQuestionBody pdu) {
  if (!question) return FALSE;
  question->dwSerial = pdu.serial;
  // This replaces the id, so the function is for records not yet listed; changing the id of a
  // listed one would break the key in m_byId.
  question->strId = std::move(pdu.id);
  question->strContent = CleanQaContent(std::move(pdu.content));
  question->llOwnerId = pdu.ownerId;
  // Any non-zero value becomes 1, so a received 5 is stored as 1; bPublished is treated the same
  // way.
  question->bPushed = pdu.pushed != 0 ? 1 : 0;
  question->strOwnerName = std::move(pdu.ownerName);
  question->dwTime = pdu.time;
  question->bPublished = pdu.published != 0 ? 1 : 0;
  question->m_bTaggedAudio = pdu.taggedAudio;
  question->llAssigneeId = pdu.assigneeId;
  question->strAssigneeName = std::move(pdu.assigneeName);
  return TRUE;
}

BOOL ModuleQa::AnswerFromPdu(CQaAnswer* answer, QaAnswerBody pdu) {
  if (!answer) return FALSE;
  answer->strId = std::move(pdu.id);
  answer->llOwnerId = pdu.ownerId;
  answer->strOwnerName = std::move(pdu.ownerName);
  answer->strContent = CleanQaContent(std::move(pdu.content));
  answer->dwTime = pdu.time;
  return TRUE;
}

// Copies the strings instead of moving them because the record stays in the list. The meeting user
// id comes from the session, not from the record, and is 0 without a session.
BOOL ModuleQa::QuestionToPdu(QaQuestionBody& pdu, const CQaQuestion* question) {
  if (!question) return FALSE;
  pdu.serial = question->dwSerial;
  pdu.id = question->strId;
  pdu.content = question->strContent;
  pdu.ownerId = question->llOwnerId;
  pdu.meetingUserId = m_pSession ? m_pSession->GetUserMeetingID() : 0;
  pdu.pushed = question->bPushed;
  pdu.ownerName = question->strOwnerName;
  pdu.time = question->dwTime;
  pdu.published = question->bPublished;
  pdu.taggedAudio = question->m_bTaggedAudio;
  pdu.assigneeId = question->llAssigneeId;
  pdu.assigneeName = question->strAssigneeName;
  return TRUE;
}

BOOL ModuleQa::AnswerToPdu(QaAnswerBody& pdu, const CQaAnswer* answer) {
  if (!answer) return FALSE;
  pdu.id = answer->strId;
  pdu.ownerId = answer->llOwnerId;
  pdu.ownerName = answer->strOwnerName;
  pdu.content = answer->strContent;
  pdu.time = answer->dwTime;
  return TRUE;
}

// ---- commands ----

template <class Pdu>
BOOL ModuleQa::Multicast(Pdu& pdu) {
  // The encoded package belongs to this function, so it is destroyed after the broadcast whether
  // or not that succeeded. A null result means there is nothing to send or free.
  CDataPackage* pkg = EncodeQaPdu(pdu);
  if (!pkg) {
    LOG_THIS_WARN("ModuleQa::Multicast: type=" << pdu.type << " does not encode, not sent");
    return FALSE;
  }
  const int rv = Broadcast(m_defChan4All, 1, *pkg, TRUE);
  pkg->DestroyPackage();
  // Broadcast reports success as 0, which is turned round here into the TRUE that callers expect.
  return rv == 0 ? TRUE : FALSE;
}

// Returns null both when the session is not ready and when the id is unknown, so callers need one
// check. They lock the mutex before calling, which keeps the returned record alive while they
// build their message.
CQaQuestion* ModuleQa::CommandTarget(const char* name, const std::string& questionId) {
  LOG_THIS_INFO("ModuleQa::" << name << ", session ready=" << IsReady() << ", id=" << questionId);
  if (!IsReady()) return nullptr;
  return QueryQuestionById(questionId);
}

BOOL ModuleQa::SendCommand(const CQaQuestion& question, uint8 command, DWORD serial, LONGLONG numParam,
                           const std::string& text) {
  pdu_qa_command pdu(command, serial, question.strId, numParam, text);
  return Multicast(pdu);
}

// Needs no mutex because it touches no record. The id is made here, while the serial is left to
// the server.
BOOL ModuleQa::AddQuestion(const std::string& content) {
  LOG_THIS_INFO("ModuleQa::AddQuestion, session ready=" << IsReady() << ", content=" << content);
  if (!IsReady()) return FALSE;
  const UserInfo& me = Singleton<UserMgr>::instance()->m_myInfo;
  pdu_qa_question pdu(NewUuid(), StripSpecialEmojiForQA(content), me.llUserID, m_pSession->GetUserMeetingID(),
                      me.strUserName, Now());
  CDataPackage* pkg = EncodeQaPdu(pdu);
  if (!pkg) return FALSE;
  const BOOL sent = Send2RootSvr(1, *pkg, TRUE);
  pkg->DestroyPackage();
  return sent;
}

BOOL ModuleQa::AddAnswer(const std::string& questionId, const std::string& content) {
  std::lock_guard<std::recursive_mutex> hold(m_mutex);
  CQaQuestion* question = CommandTarget("AddAnswer", questionId);
  if (!question) return FALSE;
  const UserInfo& me = Singleton<UserMgr>::instance()->m_myInfo;
  // A local used only to fill the messages and the XML; it is never attached to the question's
  // record.
  CQaAnswer answer;
  answer.strId = NewUuid();
  answer.strContent = StripSpecialEmojiForQA(content);
  answer.llOwnerId = me.llUserID;
  answer.strOwnerName = me.strUserName;
  answer.dwTime = Now();
  pdu_qa_answer answered(PDU_TYPE_QA_ANSWER);
  QuestionToPdu(answered.q, question);
  AnswerToPdu(answered.a, &answer);
  BOOL result = Multicast(answered);
  pdu_qa_answer published(PDU_TYPE_QA_PUBLISH);
  // The publication reuses the bodies just sent, so both messages carry the same answer id and
  // time.
  published.q = answered.q;
  published.a = answered.a;
  if (CDataPackage* pkg = EncodeQaPdu(published)) {
    result = Broadcast(m_defChan4All, 1, *pkg, TRUE) == 0 ? TRUE : FALSE;
    pkg->DestroyPackage();
  }
  // Web access exists only after a ready registration with a push address configured; without it
  // the answer goes to the session alone.
  if (m_pWebAccess) {
    const std::string xml = QaReplyXml(Singleton<Config>::instance()->m_initParam.strConfId, *question, answer);
    result = m_pWebAccess->PostMessage("reply-question", xml, 0) == 0 ? TRUE : FALSE;
  }
  return result;
}

BOOL ModuleQa::Publish(const std::string& questionId, BOOL publish) {
  std::lock_guard<std::recursive_mutex> hold(m_mutex);
  CQaQuestion* question = CommandTarget(publish ? "Publish(1)" : "Publish(0)", questionId);
  if (!question) return FALSE;
  // Withdrawing needs only a short command, whereas publishing sends the whole question body, with
  // the answer part left as constructed.
  if (!publish) return SendCommand(*question, QA_CMD_UNPUBLISH, question->dwSerial, 0, "");
  pdu_qa_answer pdu(PDU_TYPE_QA_PUBLISH);
  QuestionToPdu(pdu.q, question);
  return Multicast(pdu);
}

BOOL ModuleQa::DeleteQuestion(const std::string& questionId) {
  std::lock_guard<std::recursive_mutex> hold(m_mutex);
  CQaQuestion* question = CommandTarget("DeleteQuestion", questionId);
  return question ? SendCommand(*question, QA_CMD_DELETE, question->dwSerial, 0, "") : FALSE;
}

BOOL ModuleQa::AddSaySameQuestion(const std::string& questionId) {
  std::lock_guard<std::recursive_mutex> hold(m_mutex);
  CQaQuestion* question = CommandTarget("AddSaySameQuestion", questionId);
  if (!question) return FALSE;
  return SendCommand(*question, QA_CMD_ASKEXIST, question->dwSerial, Singleton<UserMgr>::instance()->m_myInfo.llUserID,
                     "");
}

// Sends the same command and user id as AddSaySameQuestion, but with serial 0 in place of the
// question's own, so the question is identified by its id alone.
BOOL ModuleQa::AskExistQuestion(const std::string& questionId) {
  std::lock_guard<std::recursive_mutex> hold(m_mutex);
  CQaQuestion* question = CommandTarget("AskExistQuestion", questionId);
  if (!question) return FALSE;
  return SendCommand(*question, QA_CMD_ASKEXIST, 0, Singleton<UserMgr>::instance()->m_myInfo.llUserID, "");
}

BOOL ModuleQa::Push2Panelist(const std::string& questionId) {
  std::lock_guard<std::recursive_mutex> hold(m_mutex);
  CQaQuestion* question = CommandTarget("Push2Panelist", questionId);
  return question ? SendCommand(*question, QA_CMD_PUSH2PANELIST, question->dwSerial, 0, "") : FALSE;
}

BOOL ModuleQa::Assign2Panelist(const std::string& questionId, LONGLONG userId) {
  std::lock_guard<std::recursive_mutex> hold(m_mutex);
  CQaQuestion* question = CommandTarget("Assign2Panelist", questionId);
  if (!question) return FALSE;
  std::string name;
  // User 0 skips the look-up and is sent with an empty name. Any other id must be known to the
  // room, otherwise nothing is sent.
  if (userId != 0) {
    const UserInfo* user = Singleton<UserMgr>::instance()->QueryUserById(userId);
    if (!user) {
      LOG_THIS_INFO("ModuleQa::Assign2Panelist, can not find user, id=" << userId);
      return FALSE;
    }
    name = user->strUserName;
  }
  return SendCommand(*question, QA_CMD_ASSIGN, question->dwSerial, userId, name);
}

BOOL ModuleQa::VoiceReplyBegin(const std::string& questionId) {
  std::lock_guard<std::recursive_mutex> hold(m_mutex);
  CQaQuestion* question = CommandTarget("VoiceReplyBegin", questionId);
  return question ? SendCommand(*question, QA_CMD_HIGHLIGHT, question->dwSerial, 0, "") : FALSE;
}

// Sends the same command as VoiceReplyBegin; only the number differs, 0 for begin and 1 for end.
BOOL ModuleQa::VoiceReplyEnd(const std::string& questionId) {
  std::lock_guard<std::recursive_mutex> hold(m_mutex);
  CQaQuestion* question = CommandTarget("VoiceReplyEnd", questionId);
  return question ? SendCommand(*question, QA_CMD_HIGHLIGHT, question->dwSerial, 1, "") : FALSE;
}

BOOL ModuleQa::SetReplyByVoice(const std::string& questionId, BOOL voice) {
  std::lock_guard<std::recursive_mutex> hold(m_mutex);
  CQaQuestion* question = CommandTarget(voice ? "SetReplyByVoice(1)" : "SetReplyByVoice(0)", questionId);
  if (!question) return FALSE;
  // Here 1 means on, unlike the highlight command, where 0 marks the start.
  return SendCommand(*question, QA_CMD_TAGAUDIO, question->dwSerial, voice ? 1 : 0, QaTagAudioXml(*question));
}

BOOL ModuleQa::NowReplyingByVoice(const std::string& questionId, BOOL nowReplying) {
  std::lock_guard<std::recursive_mutex> hold(m_mutex);
  CQaQuestion* question = CommandTarget(nowReplying ? "NowReplyingByVoice(1)" : "NowReplyingByVoice(0)", questionId);
  if (!question) return FALSE;
  // The number is inverted: replying now sends 0 and finished sends 1, matching VoiceReplyBegin
  // and VoiceReplyEnd. The XML text is given the flag uninverted.
  return SendCommand(*question, QA_CMD_HIGHLIGHT, question->dwSerial, nowReplying ? 0 : 1,
                     QaHighlightXml(*question, nowReplying != 0));
}

BOOL ModuleQa::NowReplyingByText(const std::string& questionId, DWORD duration) {
  std::lock_guard<std::recursive_mutex> hold(m_mutex);
  LOG_THIS_INFO("ModuleQa::NowReplyingByText, duration=" << duration);
  CQaQuestion* question = CommandTarget("NowReplyingByText", questionId);
  if (!question) return FALSE;
  // This message names the question by serial and carries no id.
  pdu_qa_state pdu(question->dwSerial, duration);
  return Multicast(pdu);
}

BOOL ModuleQa::SetState(BOOL autoPush, BOOL autoPublish, BOOL enable) {
  LOG_THIS_INFO("ModuleQa::SetState, session ready=" << IsReady() << ", autoPush=" << autoPush
                                                     << ", autoPublish=" << autoPublish << ", enable=" << enable);
  if (!IsReady()) return FALSE;
  m_bAutoPush = autoPush ? 1 : 0;
  m_bAutoPublish = autoPublish ? 1 : 0;
  m_bEnable = enable ? 1 : 0;
  // Packs the switches into bits 0 to 2: push on, publish off and enabled on give 1 + 0 + 4 = 5.
  // TakeSwitches unpacks the same layout, so the two must change together.
  const DWORD value = (m_bAutoPush ? 1u : 0u) | (m_bAutoPublish ? 2u : 0u) | (m_bEnable ? 4u : 0u);
  return m_resMgr._setKV(kSettingsResource, value, 0, nullptr);
}

// ---- registration and resources ----

void ModuleQa::TakeSwitches(DWORD value) {
  // A value of 6 turns auto push off and leaves the other two on.
  m_bAutoPush = (value & 1) ? 1 : 0;
  m_bAutoPublish = (value & 2) ? 1 : 0;
  m_bEnable = (value & 4) ? 1 : 0;
}

// Can run again for the same object, for instance after a failover, so it works with questions
// already held and keeps an existing web access object.
void ModuleQa::OnRegisterConfirm(int result, const CSimpleResource* resources, DWORD count, IFileBlock* fileBlock) {
  ModuleBase::OnRegisterConfirm(result, resources, count, fileBlock);
  const BOOL ready = IsReady();
  LOG_THIS_INFO("ModuleQa::OnRegisterConfirm, isReady = " << ready << ", server failover = " << m_bServerFailover);
  if (ready) {
    // A settings resource already in the session wins over the local switches. Only when there is
    // none are the local values, all on at first, written as the session's settings.
    if (const CSimpleResource* settings = m_resMgr.FindKey(kSettingsResource))
      TakeSwitches(settings->m_dwValue);
    else
      SetState(m_bAutoPush, m_bAutoPublish, m_bEnable);
    // Tells the root server how far the local list reaches: 12 if that is the highest serial held,
    // 0 if no question is numbered.
    pdu_qa_report report(GetMaxQuestionSerialNumber());
    if (CDataPackage* pkg = EncodeQaPdu(report)) {
      Send2RootSvr(1, *pkg, FALSE);
      pkg->DestroyPackage();
    }
    const std::string& url = Singleton<Config>::instance()->m_strQaPushUrl;
    if (!url.empty()) {
      // Created once and reused on later confirmations, while Init runs each time with the
      // currently configured address.
      if (!m_pWebAccess) m_pWebAccess = CreateWebAccess();
      if (m_pWebAccess) m_pWebAccess->Init(url, nullptr, 0, 0, 60, 0);
    }
  }
  // Raised for failure too, so the application learns of it; the settings and questions follow
  // only when the session is ready.
  Facade()->OnQaJoinConfirm(ready);
  if (!ready) return;
  Facade()->OnQaSettingUpdate(m_bAutoPush, m_bAutoPublish, m_bEnable);
  // Held across the whole loop so that the task thread cannot add or delete records while the
  // application reads them. The mutex is recursive, so a command issued from inside the event does
  // not block.
  std::lock_guard<std::recursive_mutex> hold(m_mutex);
  for (CQaQuestion* question : m_questions) Facade()->OnQaQuestion(question, 0);
}

// Reads the switches back from m_resMgr after the base class has run, not from the updates passed
// in. The settings event is raised for any resource update once the settings exist, even if no
// switch changed.
void ModuleQa::OnUpdateResource(DWORD count, CUpdateResource* updates) {
  ModuleBase::OnUpdateResource(count, updates);
  const CSimpleResource* settings = m_resMgr.FindKey(kSettingsResource);
  if (!settings) return;
  TakeSwitches(settings->m_dwValue);
  Facade()->OnQaSettingUpdate(m_bAutoPush, m_bAutoPublish, m_bEnable);
}
