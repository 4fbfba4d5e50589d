// The questions-and-answers session's messages: little-endian, strings as a 16-bit byte count
// and the bytes, each behind the module record header (version 1, the 16-bit type).
//
// 0x501 a question; 0x502 an answer (the question, then the answer); 0x503 a command on a
// question; 0x505 a publication (shaped as an answer, whose answer part nobody reads); 0x507
// "being answered in text"; 0x508 the server's compressed history (a zlib stream of whole
// messages of these types); 0x509 the highest serial number the client holds. 0x504 and 0x506
// carry nothing this client reads.
//
// encode and decode return 1 when the byte stream reported no error; a failed decode leaves
// the fields behind the failure as they were. Threads: any; the messages are plain values.
#pragma once

#include <string>

#include "engine/base/data_package.h"
#include "engine/include/corvane_types.h"
#include "engine/room/pdu_base.h"

enum : uint16 {
  PDU_TYPE_QA_QUESTION = 0x501,
  PDU_TYPE_QA_ANSWER = 0x502,
  PDU_TYPE_QA_COMMAND = 0x503,
  PDU_TYPE_QA_NOTIFY = 0x504,
  PDU_TYPE_QA_PUBLISH = 0x505,
  PDU_TYPE_QA_REPORT = 0x506,
  PDU_TYPE_QA_STATE = 0x507,
  PDU_TYPE_QA_ZIPDATA = 0x508,
  PDU_TYPE_QA_MAXSERIAL = 0x509,
};

// The command byte of 0x503.
enum : uint8 {
  QA_CMD_UNPUBLISH = 1,
  QA_CMD_PUSH2PANELIST = 2,
  QA_CMD_TAGAUDIO = 3,
  QA_CMD_ASSIGN = 4,
  QA_CMD_HIGHLIGHT = 5,
  QA_CMD_ASKEXIST = 6,
  QA_CMD_DELETE = 7,
  QA_CMD_REPLYING = 8,  // received only
  QA_CMD_REPLIED = 9,   // received only
};

// A serial number the server has not given yet.
constexpr DWORD kQaNoSerial = 0xFFFFFFFF;

// The question part of 0x501, 0x502 and 0x505.
struct QaQuestionBody {
  DWORD serial = kQaNoSerial;
  std::string id;
  std::string content;
  LONGLONG ownerId = 0;
  DWORD meetingUserId = 0;  // the sender's user ID in the meeting; read, not kept
  uint8 pushed = 0;
  std::string ownerName;
  DWORD time = 0;
  uint8 published = 0;
  uint8 taggedAudio = 0;
  LONGLONG assigneeId = 0;
  std::string assigneeName;
};

// The answer part of 0x502 and 0x505.
struct QaAnswerBody {
  std::string id;
  LONGLONG ownerId = 0;
  std::string ownerName;
  std::string content;
  DWORD time = 0;
};

// 0x501.
struct pdu_qa_question : pdu_base {
  pdu_qa_question() : pdu_base(PDU_TYPE_QA_QUESTION) {}
  // A new question: not numbered yet, nothing published, pushed, tagged or assigned.
  pdu_qa_question(const std::string& id, const std::string& content, LONGLONG ownerId, DWORD meetingUserId,
                  const std::string& ownerName, DWORD time);
  BOOL encode(CDataPackage& pkg);
  BOOL decode(CDataPackage& pkg);
  // Enough bytes for encode.
  DWORD GetLength() const;

  QaQuestionBody q;
};

// 0x502, and 0x505 built with that type.
struct pdu_qa_answer : pdu_base {
  explicit pdu_qa_answer(uint16 recordType = PDU_TYPE_QA_ANSWER) : pdu_base(recordType) {}
  BOOL encode(CDataPackage& pkg);
  BOOL decode(CDataPackage& pkg);
  DWORD GetLength() const;

  QaQuestionBody q;
  QaAnswerBody a;
};

// 0x503.
struct pdu_qa_command : pdu_base {
  pdu_qa_command() : pdu_base(PDU_TYPE_QA_COMMAND) {}
  pdu_qa_command(uint8 command, DWORD serial, const std::string& questionId, LONGLONG numParam,
                 const std::string& text);
  BOOL encode(CDataPackage& pkg);
  BOOL decode(CDataPackage& pkg);
  DWORD GetLength() const { return static_cast<DWORD>(m_strId.size() + m_strText.size() + 32); }

  uint8 m_command = 0;
  DWORD m_serial = 0;
  std::string m_strId;
  LONGLONG m_numParam = 0;
  std::string m_strText;
};

// 0x507.
struct pdu_qa_state : pdu_base {
  pdu_qa_state(DWORD serial = 0, DWORD duration = 0)
      : pdu_base(PDU_TYPE_QA_STATE), m_serial(serial), m_duration(duration) {}
  BOOL encode(CDataPackage& pkg);
  BOOL decode(CDataPackage& pkg);
  static constexpr DWORD GetLength() { return 11; }

  DWORD m_serial;
  DWORD m_duration;
};

// 0x508. decode refuses a compressed length beyond the bytes present before it reads them.
struct pdu_qa_zipdata : pdu_base {
  pdu_qa_zipdata() : pdu_base(PDU_TYPE_QA_ZIPDATA) {}
  BOOL encode(CDataPackage& pkg);
  BOOL decode(CDataPackage& pkg);

  DWORD m_unzipLength = 0;
  DWORD m_zipLength = 0;
  std::string m_zipData;
};

// 0x509.
struct pdu_qa_report : pdu_base {
  explicit pdu_qa_report(DWORD maxSerial = 0) : pdu_base(PDU_TYPE_QA_MAXSERIAL), m_maxSerial(maxSerial) {}
  BOOL encode(CDataPackage& pkg);
  BOOL decode(CDataPackage& pkg);
  static constexpr DWORD GetLength() { return 7; }

  DWORD m_maxSerial;
};

// Encodes a message into a package of its own length; null when it does not encode. The
// caller frees the package with DestroyPackage.
template <class Pdu>
CDataPackage* EncodeQaPdu(Pdu& pdu) {
  auto* pkg = new CDataPackage(pdu.GetLength(), nullptr, CDataPackage::DUPLICATED);
  if (pdu.encode(*pkg)) return pkg;
  pkg->DestroyPackage();
  return nullptr;
}
