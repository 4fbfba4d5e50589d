// ModuleQa: what arrives on the session. The main thread checks who may send what and hands
// the bytes to the task thread, which decodes them, changes the records and raises the events.
#include <zlib.h>

#include <memory>
#include <new>

#include "engine/base/log_wrapper.h"
#include "engine/modules/qa/module_qa.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/msg_queue.h"

// One unit of work for the task thread: a plain message (kind 0) or a compressed history
// (kind 1) with its announced length.
class ModuleQa::QaProcessAsync : public IMsg {
 public:
  // Kind 0 carries the sender in from and leaves announced at 0. Kind 1 carries the announced
  // length, and its sender stays the default Actor, which ProcessHistory does not ask for.
  QaProcessAsync(ModuleQa* module, int kind, std::string bytes, DWORD announced, Actor from = Actor())
      : m_module(module), m_kind(kind), m_bytes(std::move(bytes)), m_announced(announced), m_from(std::move(from)) {}
  // Runs on the task thread. Kind 2 matches neither branch, so handling the marker touches no
  // record.
  int OnMsgHandled() override {
    if (m_kind == 1)
      m_module->ProcessHistory(m_bytes, m_announced);
    else if (m_kind == 0)
      m_module->ProcessMessage(m_bytes, m_from);
    return 0;
  }

 private:
  // Not owned: the module has to outlive the work still queued for it.
  ModuleQa* m_module;
  int m_kind;  // 2: nothing, a marker that the queue has reached it
  std::string m_bytes;
  DWORD m_announced;
  Actor m_from;
};

namespace {

// Byte 0 is skipped and bytes 1 and 2 are joined low byte first: 01 03 05 gives 0x503, a command.
// Fewer than three bytes give 0, which matches no message type.
uint16 TypeAt(const BYTE* data, size_t length) {
  return length < 3 ? 0 : static_cast<uint16>(data[1] | (data[2] << 8));
}

// Tells which messages need a role. Questions pass, and so does the command by which a user says
// he has the same question; answers, publications, states and the other commands do not.
bool NeedsAuthority(uint16 type, const BYTE* data, DWORD length) {
  switch (type) {
    case PDU_TYPE_QA_ANSWER:
    case PDU_TYPE_QA_PUBLISH:
    case PDU_TYPE_QA_STATE:
      return true;
    case PDU_TYPE_QA_COMMAND:
      // The command byte follows the three header bytes, so it is data[3]. The length test comes
      // first and keeps that read inside the buffer; a command cut off before this byte counts as
      // needing a role.
      return length < 4 || data[3] != QA_CMD_ASKEXIST;
    default:
      return false;
  }
}

}  // namespace

void ModuleQa::OnUnicast(DATAFLAG, LONGLONG senderId, const BYTE* data, DWORD length) {
  ReceiveData(senderId, data, length);
}

void ModuleQa::OnBroadcast(DATAFLAG, LONGLONG senderId, DWORD, const BYTE* data, DWORD length) {
  ReceiveData(senderId, data, length);
}

bool ModuleQa::MaySend(LONGLONG senderId, const BYTE* data, DWORD length) const {
  const uint16 type = TypeAt(data, length);
  // Sender 0 has no user record to look up and passes here, as does a type that needs no role.
  if (!NeedsAuthority(type, data, length) || senderId == 0) return true;
  const UserInfo* user = Singleton<UserMgr>::instance()->QueryUserById(senderId);
  // One of the three low role bits is enough: role 4 or 9 passes, role 8 does not. A sender the
  // user manager does not know is refused.
  if (user && (user->dwRole & 7) != 0) return true;
  LOG_THIS_WARN("ModuleQa::ReceiveData: refused from sender=" << senderId << ", type=" << type << ", command="
                                                              << (type == PDU_TYPE_QA_COMMAND && length > 3 ? data[3] : 0)
                                                              << ": not a host, presenter or panelist");
  return false;
}

void ModuleQa::ReceiveData(LONGLONG senderId, const BYTE* data, DWORD length) {
  if (!data || length < 3) return;
  const uint16 type = TypeAt(data, length);
  const char* bytes = reinterpret_cast<const char*>(data);
  // A plain message is copied whole, header included, because ProcessData reads the type from the
  // bytes again on the task thread.
  if (type != PDU_TYPE_QA_ZIPDATA) {
    if (!MaySend(senderId, data, length)) return;
    Actor from;
    from.id = senderId;
    // The name is looked up now and travels with the work as a copy, so the task thread never has
    // to ask the user manager. An unknown sender keeps an empty name, and the name in the message
    // then stands.
    if (const UserInfo* user = senderId ? Singleton<UserMgr>::instance()->QueryUserById(senderId) : nullptr)
      from.name = user->strUserName;
    PostWork(new QaProcessAsync(this, 0, std::string(bytes, length), 0, std::move(from)));
    return;
  }
  LOG_THIS_INFO("ModuleQa::ReceiveData, zipData lenght=" << length << " , _history_off = " << _history_off);
  if (_history_off == 1) return;
  CDataPackage pkg(length, bytes, CDataPackage::DONT_DELETE, length);
  pdu_qa_zipdata pdu;
  if (!pdu.decode(pkg)) {
    LOG_THIS_WARN("ModuleQa::ReceiveData: history dropped: its compressed length " << pdu.m_zipLength
                                                                                   << " is not what came, "
                                                                                   << length << " bytes");
    return;
  }
  // The announced length sizes the buffer in ProcessHistory, so it is held against the cap before
  // anything is allocated. A length equal to the cap still passes.
  if (pdu.m_unzipLength > m_historyCap) {
    LOG_THIS_WARN("ModuleQa::ReceiveData: history dropped: it announces " << pdu.m_unzipLength
                                                                          << " bytes, above the cap of "
                                                                          << static_cast<uint64>(m_historyCap));
    return;
  }
  // Set before the work is posted: ProcessHistory tests the flag ahead of each message, and a task
  // thread that started first would find 0 and stop at once.
  m_bReplay = 1;
  PostWork(new QaProcessAsync(this, 1, std::move(pdu.m_zipData), pdu.m_unzipLength));
}

void ModuleQa::PostWork(QaProcessAsync* work) {
  IMsgQueue* queue = m_pThread ? m_pThread->GetMsgQueue() : nullptr;
  if (!queue || queue->Post(work, IMsgQueue::MP_NORMAL) != 0) {
    LOG_THIS_WARN("ModuleQa::PostWork: no task thread, message dropped");
    // With no queue nobody else will ever see the work, so it is released here.
    if (!queue) work->OnDestory();
  }
}

// Sends the kind 2 marker through the same queue as the real work. Without a task thread there is
// nothing to wait for and it returns at once.
void ModuleQa::WaitForTaskThread() {
  IMsgQueue* queue = m_pThread ? m_pThread->GetMsgQueue() : nullptr;
  if (queue) queue->Send(new QaProcessAsync(this, 2, std::string(), 0));
}

// ---- the task thread ----

void ModuleQa::ProcessMessage(const std::string& bytes, const Actor& from) {
  // Held through decoding, the record change and the event. The mutex is recursive, so code
  // reached from the event may lock it again on this thread.
  std::lock_guard<std::recursive_mutex> hold(m_mutex);
  ProcessData(bytes.data(), bytes.size(), from);
}

void ModuleQa::ProcessHistory(const std::string& zipped, DWORD announced) {
  // Not cleared first: uncompress writes what it reports, and only that is read.
  std::unique_ptr<Bytef[]> inflated(new (std::nothrow) Bytef[announced == 0 ? 1 : announced]);
  if (!inflated) {
    LOG_THIS_WARN("QaProcessAsync::OnMsgHandled: history dropped: " << announced << " bytes cannot be allocated");
    return;
  }
  // Goes in as the room in the buffer and comes back as the bytes really written. The stream may
  // inflate to less than announced, and the loop below goes by this value; one that needs more
  // room fails with a zlib error.
  uLongf size = announced;
  const int rv = uncompress(inflated.get(), &size, reinterpret_cast<const Bytef*>(zipped.data()),
                            static_cast<uLong>(zipped.size()));
  if (rv != Z_OK) {
    LOG_THIS_WARN("QaProcessAsync::OnMsgHandled: history dropped: it does not inflate into " << announced
                                                                                            << " bytes, zlib " << rv);
    return;
  }
  // The records stay locked across a few messages at a time: fewer lock round trips on a long
  // history, while a command from the main thread waits for no more than a short run.
  constexpr unsigned kMessagesPerLock = 64;
  std::unique_lock<std::recursive_mutex> hold(m_mutex);
  // Room for as many questions as the bytes can hold (a question takes at least 42), so that a
  // long history does not rehash the index again and again.
  m_byId.reserve(m_byId.size() + size / 42);
  const Actor server;
  unsigned run = 0;
  size_t offset = 0;
  while (offset < size) {
    // The count is raised before the test, so the first lock covers 63 messages and later ones 64:
    // the lock is renewed just before message 64, then before message 128.
    if (++run == kMessagesPerLock) {
      run = 0;
      hold.unlock();
      hold.lock();
    }
    // Tested under the lock and once per message, so clearing the flag ends a long replay early.
    // The messages already applied stay applied.
    if (!m_bReplay) {
      LOG_THIS_INFO("QaProcessAsync::OnMsgHandled: stop notify");
      return;
    }
    const char* at = reinterpret_cast<const char*>(inflated.get()) + offset;
    // ProcessData gets all the remaining bytes, reads one message from the front and returns its
    // size, which is the step to the next one. The default Actor keeps the owners recorded in the
    // history.
    const size_t used = ProcessData(at, size - offset, server);
    // Without a size the start of the next message is unknown, so the rest of the history is given
    // up.
    if (used == 0) {
      LOG_THIS_WARN("QaProcessAsync::OnMsgHandled: replay stopped at offset " << static_cast<uint64>(offset)
                                                                             << ", type "
                                                                             << TypeAt(reinterpret_cast<const BYTE*>(at), size - offset)
                                                                             << ": not read");
      return;
    }
    offset += used;
  }
  LOG_THIS_INFO("QaProcessAsync::OnMsgHandled: finished");
}

size_t ModuleQa::ProcessData(const char* data, size_t length, const Actor& from) {
  // The package takes a 32-bit length; a larger one would be cut down by the casts below.
  // Returning 0 means that no message was read.
  if (length < 3 || length > 0xFFFFFFFFu) return 0;
  CDataPackage pkg(static_cast<unsigned>(length), data, CDataPackage::DONT_DELETE, static_cast<unsigned>(length));
  bool read = false;
  switch (TypeAt(reinterpret_cast<const BYTE*>(data), length)) {
    case PDU_TYPE_QA_QUESTION:
      read = ProcessQuestion(pkg, from);
      break;
    case PDU_TYPE_QA_ANSWER:
      read = ProcessAnswer(pkg, from);
      break;
    case PDU_TYPE_QA_COMMAND:
      read = ProcessCommand(pkg, from);
      break;
    case PDU_TYPE_QA_PUBLISH:
      read = ProcessPublish(pkg);
      break;
    case PDU_TYPE_QA_STATE:
      read = ProcessState(pkg);
      break;
    case PDU_TYPE_QA_NOTIFY:
      LOG_THIS_INFO("ModuleQa::ProcessData, PDU_TYPE_QA_NOTIFY");
      break;
    case PDU_TYPE_QA_REPORT:
      LOG_THIS_INFO("ModuleQa::ProcessData, PDU_TYPE_QA_REPORT");
      break;
    default:
      break;
  }
  // The package length has shrunk to what decoding left over, so the difference is the size of
  // this message: 100 bytes given and 58 left means 42 used. Types that are only logged or unknown
  // leave read false and give 0.
  return read ? length - pkg.GetPackageLength() : 0;
}

// Does nothing when no facade exists. States 0, 1, 2 and 8 come from the question, answer, publish
// and state messages, the others from ApplyCommand.
void ModuleQa::RaiseQuestion(CQaQuestion* question, QA_STATE state) {
  if (CorvaneImpl* facade = Singleton<CorvaneImpl>::existing()) facade->OnQaQuestion(question, state);
}

bool ModuleQa::ProcessQuestion(CDataPackage& pkg, const Actor& from) {
  pdu_qa_question pdu;
  if (!pdu.decode(pkg)) return false;
  // For a live message the session's sender replaces the owner written in it: a question that
  // names 7 but came from 12 belongs to 12. In a history the id is 0 and the recorded owner stays.
  if (from.id != 0) {
    pdu.q.ownerId = from.id;
    if (!from.name.empty()) pdu.q.ownerName = from.name;
  }
  auto* question = new CQaQuestion;
  QuestionFromPdu(question, std::move(pdu.q));
  // Appended before the event, so that the record is already in place when the facade hears of it.
  AppendQuestion(question);
  RaiseQuestion(question, 0);
  return true;
}

bool ModuleQa::ProcessAnswer(CDataPackage& pkg, const Actor& from) {
  pdu_qa_answer pdu;
  if (!pdu.decode(pkg)) return false;
  if (from.id != 0) {
    pdu.a.ownerId = from.id;
    if (!from.name.empty()) pdu.a.ownerName = from.name;
  }
  CQaQuestion* question = FindById(pdu.q.id);
  // True means decoded, not applied. An answer to an unknown question is dropped, yet a replay can
  // still step over it; the publish, state and command handlers do the same.
  if (!question) return true;
  auto* answer = new CQaAnswer;
  AnswerFromPdu(answer, std::move(pdu.a));
  question->AddAnswer(answer->strId, answer);
  RaiseQuestion(question, 1);
  return true;
}

bool ModuleQa::ProcessPublish(CDataPackage& pkg) {
  pdu_qa_answer pdu(PDU_TYPE_QA_PUBLISH);
  // The answer part is decoded although unused; otherwise the size returned by ProcessData would
  // stop short of the next message.
  if (!pdu.decode(pkg)) return false;
  CQaQuestion* question = FindById(pdu.q.id);
  if (!question) return true;
  question->bPublished = 1;
  RaiseQuestion(question, 2);
  return true;
}

bool ModuleQa::ProcessState(CDataPackage& pkg) {
  pdu_qa_state pdu;
  if (!pdu.decode(pkg)) return false;
  // This message has a serial number and no question id, hence the other lookup. No record
  // changes; the facade is just told.
  if (CQaQuestion* question = FindBySerialNumber(pdu.m_serial)) RaiseQuestion(question, 8);
  return true;
}

bool ModuleQa::ProcessCommand(CDataPackage& pkg, const Actor& from) {
  pdu_qa_command pdu;
  if (!pdu.decode(pkg)) return false;
  if (CQaQuestion* question = FindById(pdu.m_strId)) ApplyCommand(*question, pdu, from);
  return true;
}

void ModuleQa::ApplyCommand(CQaQuestion& question, const pdu_qa_command& pdu, const Actor& from) {
  // Each case that reaches the end sets its own state, so -1 is never raised.
  QA_STATE state = -1;
  switch (pdu.m_command) {
    case QA_CMD_UNPUBLISH:
      question.bPublished = 0;
      state = 3;
      break;
    case QA_CMD_PUSH2PANELIST:
      question.bPushed = 1;
      state = 4;
      break;
    case QA_CMD_TAGAUDIO:
      // Replaces bit 0 and leaves the highlight bits alone: 4 with parameter 1 becomes 5. A
      // parameter other than 1 clears the bit.
      question.m_bTaggedAudio = static_cast<BYTE>((question.m_bTaggedAudio & ~1) | (pdu.m_numParam == 1 ? 1 : 0));
      state = 6;
      break;
    case QA_CMD_ASSIGN:
      question.llAssigneeId = pdu.m_numParam;
      question.strAssigneeName = pdu.m_strText;
      state = 5;
      break;
    case QA_CMD_HIGHLIGHT: {
      const bool ended = pdu.m_numParam == 1;
      // Bits 1 and 2 exclude each other: 4 while the spoken reply runs, 2 once it has ended. Both
      // are cleared before one is set and bit 0 survives, so 5 with parameter 1 becomes 3 and the
      // reply phase 2.
      question.m_bTaggedAudio = static_cast<BYTE>((question.m_bTaggedAudio & ~6) | (ended ? 2 : 4));
      question.dwReplyPhase = ended ? 2 : 1;
      LOG_THIS_INFO("ModuleQa::ProcessData, PDU_TYPE_QA_COMMAND == QA_CMD_HIGHLIGHT, pdu.m_numParam = "
                    << pdu.m_numParam << ", m_bTaggedAudio = " << question.m_bTaggedAudio);
      state = 7;
      break;
    }
    case QA_CMD_ASKEXIST:
      LOG_THIS_INFO("ModuleQa::ProcessData, PDU_TYPE_QA_COMMAND == QA_CMD_ASKEXIST, pdu.m_numParam = "
                    << pdu.m_numParam);
      // A live sender is taken from the session; in a history the user is the one in the numeric
      // parameter.
      question.sameQuestionUsers.push_back(from.id != 0 ? from.id : pdu.m_numParam);
      state = 9;
      break;
    case QA_CMD_DELETE:
      // The record itself is not removed here; it is unpublished and state 10 reports the
      // deletion.
      question.bPublished = 0;
      state = 10;
      break;
    case QA_CMD_REPLYING:
      question.dwReplyPhase = 1;
      state = 11;
      break;
    case QA_CMD_REPLIED:
      question.dwReplyPhase = 2;
      state = 12;
      break;
    // An unknown command changes nothing and raises no event, but ProcessCommand still counts it
    // as read.
    default:
      return;
  }
  RaiseQuestion(&question, state);
}
