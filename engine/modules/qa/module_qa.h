// ModuleQa: the meeting module of the questions-and-answers session (type 5). Attendees ask
// questions, which go to the root server; the server numbers them and hands them to everybody;
// hosts and panelists answer, publish, withdraw, delete, push to the panelists, assign, mark for
// a voice answer and show which question is being answered; anybody can say they have the same
// question. The module keeps every question it received with its answers, reports each change
// as OnQaQuestion with a QA_STATE reason, keeps the feature's three switches in the session
// resource of type 12, replays the server's compressed history, and posts each new answer to
// the conference web service when the configuration names a push address.
//
// A process-wide singleton (Singleton<ModuleQa>) that the room makes at the session's
// announcement and deletes when it ends. It owns its question records (which own their answers),
// its task thread and its web access object.
//
// Decisions beyond the message formats, each tested:
// - Answers, publications (0x502, 0x505), "being answered" (0x507) and every command but 6 are
//   obeyed only from the server (sender 0) or a sender whose room role has bit 1, 2 or 4 (host,
//   presenter, panelist); others are dropped with a WARN naming sender and type or command.
//   Questions (0x501), "same question" (command 6) and the history stay open; the history
//   counts as the server's.
// - Who acts is the session's sender, not what the message says, whenever the sender is not
//   the server: a question's asker, an answer's answerer (with the name the room knows, when it
//   knows the user) and the user of "same question". From the server, and in the history, the
//   message's own fields stand.
// - A compressed history whose compressed length exceeds the bytes that came, or whose
//   announced length exceeds the cap (SetHistoryCap, 64 MiB by default) or cannot be allocated,
//   is dropped with a WARN; so is one that does not inflate or inflates beyond its announcement.
//   The replay stops at the first message that does not decode or that it does not read
//   (0x504, 0x506, other types), with a WARN naming type and offset.
//
// Threads: commands, session events and ReceiveData on the engine main thread; received
// messages are decoded and applied on the module's task thread, in arrival order. One recursive
// mutex guards the list and every record: OnQaQuestion is raised with it held on either thread,
// so the record the application reads does not change or go while it reads, and a command made
// from inside the event takes the mutex again without waiting.
#pragma once

#include <atomic>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/base/data_package.h"
#include "engine/http/web_service_access.h"
#include "engine/include/corvane.h"
#include "engine/include/qa_records.h"
#include "engine/modules/base/module_base.h"
#include "engine/modules/qa/qa_pdu.h"
#include "engine/thread/thread_wrapper.h"

// The switch that the export set_qa_history_off (engine/include/corvane.h) sets: 1 ignores the
// compressed question history, any other value lets it through; 0 at start. Read on the engine
// main thread.
extern int _history_off;

class ModuleQa : public ModuleBase {
 public:
  // The settings resource: its value's bits 0..2 are auto push, auto publish and enabled.
  static constexpr unsigned short kSettingsResource = 12;
  static constexpr size_t kDefaultHistoryCap = 64u * 1024 * 1024;

  ModuleQa();
  ~ModuleQa() override;

  // ---- session callbacks ----
  void OnRegisterConfirm(int result, const CSimpleResource* resources, DWORD count, IFileBlock* fileBlock) override;
  void OnUpdateResource(DWORD count, CUpdateResource* updates) override;
  void OnUnicast(DATAFLAG flag, LONGLONG senderId, const BYTE* data, DWORD length) override;
  void OnBroadcast(DATAFLAG flag, LONGLONG senderId, DWORD channel, const BYTE* data, DWORD length) override;
  // Takes no feature record.
  virtual void SetFeature(void*) {}

  // ---- commands: 1 when the message was handed to the session ----
  BOOL AddQuestion(const std::string& content);
  BOOL AddAnswer(const std::string& questionId, const std::string& content);
  BOOL Publish(const std::string& questionId, BOOL publish);
  BOOL DeleteQuestion(const std::string& questionId);
  BOOL AddSaySameQuestion(const std::string& questionId);
  BOOL AskExistQuestion(const std::string& questionId);
  BOOL Push2Panelist(const std::string& questionId);
  BOOL Assign2Panelist(const std::string& questionId, LONGLONG userId);
  BOOL VoiceReplyBegin(const std::string& questionId);
  BOOL VoiceReplyEnd(const std::string& questionId);
  BOOL SetReplyByVoice(const std::string& questionId, BOOL voice);
  BOOL NowReplyingByVoice(const std::string& questionId, BOOL nowReplying);
  BOOL NowReplyingByText(const std::string& questionId, DWORD duration);
  BOOL SetState(BOOL autoPush, BOOL autoPublish, BOOL enable);

  // The bytes of one received message (main thread): history goes to the task thread whole,
  // anything else as one message, after the sender's authority is checked.
  void ReceiveData(LONGLONG senderId, const BYTE* data, DWORD length);

  // ---- look-ups; the caller holds Lock() while it uses the record ----
  CQaQuestion* QueryQuestionById(const std::string& id);
  CQaQuestion* QueryQuestionBySerialNumber(DWORD serial);
  void DeleteQuestionById(const std::string& id);
  DWORD GetMaxQuestionSerialNumber();
  std::recursive_mutex& Lock() { return m_mutex; }
  const std::list<CQaQuestion*>& Questions() const { return m_questions; }

  // Copies of received bodies into records; 0 for a null record. The bodies are taken by value:
  // a caller that is done with one moves it in.
  static BOOL QuestionFromPdu(CQaQuestion* question, QaQuestionBody pdu);
  static BOOL AnswerFromPdu(CQaAnswer* answer, QaAnswerBody pdu);
  // Copies of records into message bodies; the meeting user ID is the local user's.
  BOOL QuestionToPdu(QaQuestionBody& pdu, const CQaQuestion* question);
  static BOOL AnswerToPdu(QaAnswerBody& pdu, const CQaAnswer* answer);

  // The largest announced history length that is inflated.
  void SetHistoryCap(size_t bytes) { m_historyCap = bytes; }
  // Blocks until the task thread has handled everything posted before (tests and shutdown).
  void WaitForTaskThread();

  BYTE AutoPush() const { return m_bAutoPush; }
  BYTE AutoPublish() const { return m_bAutoPublish; }
  BYTE Enabled() const { return m_bEnable; }

  // Who sent a message: the session's sender (0 the server) and the name the room knows for it
  // (empty when it knows none).
  struct Actor {
    LONGLONG id = 0;
    std::string name;
  };

  // On the task thread: one plain message, or the compressed history of a 0x508.
  void ProcessMessage(const std::string& bytes, const Actor& from);
  void ProcessHistory(const std::string& zipped, DWORD announced);

 private:
  class QaProcessAsync;

  // One message at the front of data, with the mutex held; the bytes it consumed, 0 when it
  // read nothing or did not decode.
  size_t ProcessData(const char* data, size_t length, const Actor& from);
  bool ProcessQuestion(CDataPackage& pkg, const Actor& from);
  bool ProcessAnswer(CDataPackage& pkg, const Actor& from);
  bool ProcessCommand(CDataPackage& pkg, const Actor& from);
  bool ProcessPublish(CDataPackage& pkg);
  bool ProcessState(CDataPackage& pkg);
  void ApplyCommand(CQaQuestion& question, const pdu_qa_command& pdu, const Actor& from);
  // Whether a received message may change the records: see the header's decisions.
  bool MaySend(LONGLONG senderId, const BYTE* data, DWORD length) const;
  void PostWork(QaProcessAsync* work);

  // Common start of the commands on a held question: the log line, the readiness and the look-up.
  CQaQuestion* CommandTarget(const char* name, const std::string& questionId);
  // Multicasts on the default channel (flag 1, last argument 1); 1 when it went.
  template <class Pdu>
  BOOL Multicast(Pdu& pdu);
  BOOL SendCommand(const CQaQuestion& question, uint8 command, DWORD serial, LONGLONG numParam,
                   const std::string& text);
  void TakeSwitches(DWORD value);
  void RaiseQuestion(CQaQuestion* question, QA_STATE state);
  // The list's work for a caller that holds the mutex.
  void AppendQuestion(CQaQuestion* question);
  CQaQuestion* FindById(const std::string& id);
  CQaQuestion* FindBySerialNumber(DWORD serial);
  void RemoveById(const std::string& id);

  std::recursive_mutex m_mutex;
  std::list<CQaQuestion*> m_questions;
  // The same records by id (ids are unique in the list: a question that comes again replaces
  // the old record), so that a replayed history of many questions costs no list walks. The key
  // is the record's own id, which stays as it is while the record is listed.
  std::unordered_map<std::string_view, CQaQuestion*> m_byId;
  CThreadWrapper* m_pThread = nullptr;
  std::atomic<BYTE> m_bReplay{1};
  BYTE m_bAutoPush = 1;
  BYTE m_bAutoPublish = 1;
  BYTE m_bEnable = 1;
  IWebServiceAccess* m_pWebAccess = nullptr;
  size_t m_historyCap = kDefaultHistoryCap;
};
