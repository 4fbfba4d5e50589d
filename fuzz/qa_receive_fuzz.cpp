// The questions-and-answers session's input from the server or another attendee: the first
// byte chooses the form of the rest, 0 one plain message, 1 the inflated bytes of a history
// (compressed here and sent as 0x508), 2 the bytes of a 0x508 message as they came. A question,
// answer or command that decodes whole must encode again to the same bytes; whatever the
// bytes, the module that receives them (holding one question) must neither
// fault nor leak, and its records must stay within what the input could have made.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/modules/qa/module_qa.h"
#include "engine/modules/qa/qa_pdu.h"
#include "engine/room/tests/recording_session.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/thread_manager.h"
#include "fuzz/fuzz_clock.h"

namespace {

using fuzz_clock::Check;

CDataPackage Window(const std::string& bytes) {
  return CDataPackage(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                      static_cast<unsigned>(bytes.size()));
}

template <class Pdu>
void RoundTrip(const std::string& bytes, Pdu pdu) {
  CDataPackage in = Window(bytes);
  if (!pdu.decode(in)) return;
  const size_t used = bytes.size() - in.GetPackageLength();
  CDataPackage* out = EncodeQaPdu(pdu);
  Check(out != nullptr);
  Check(out->FlattenPackage() == bytes.substr(0, used));
  out->DestroyPackage();
}

void RoundTrips(const std::string& bytes) {
  if (bytes.size() < 3) return;
  switch (static_cast<uint8_t>(bytes[1]) | (static_cast<uint8_t>(bytes[2]) << 8)) {
    case PDU_TYPE_QA_QUESTION:
      RoundTrip(bytes, pdu_qa_question());
      break;
    case PDU_TYPE_QA_ANSWER:
    case PDU_TYPE_QA_PUBLISH:
      RoundTrip(bytes, pdu_qa_answer());
      break;
    case PDU_TYPE_QA_COMMAND:
      RoundTrip(bytes, pdu_qa_command());
      break;
    default:
      break;
  }
}

void Hear(ModuleQa& qa, const std::string& bytes) {
  qa.OnBroadcast(1, 0, 0x505, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
}

std::string Zipped(const std::string& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string out(size, '\0');
  Check(compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                 static_cast<uLong>(raw.size())) == Z_OK);
  out.resize(size);
  const uint32_t length = static_cast<uint32_t>(raw.size());
  const uint32_t zlength = static_cast<uint32_t>(size);
  std::string message("\x01\x08\x05", 3);
  for (uint32_t v : {length, zlength})
    for (int k = 0; k < 4; ++k) message += static_cast<char>((v >> (8 * k)) & 0xFF);
  return message + out;
}

ModuleQa& Module(corvane_test::RecordingSession& session) {
  CThreadManager::Instance();
  Singleton<CorvaneImpl>::instance();
  Singleton<UserMgr>::instance()->m_myInfo.llUserID = 5;
  ModuleQa* qa = Singleton<ModuleQa>::instance();
  qa->Init(&session, nullptr, nullptr);
  CSimpleResource channel;
  channel.m_wType = 0;
  channel.m_strDesc = "GEN_SESS_DEF_CHANN_A";
  channel.m_dwValue = 0x505;
  qa->OnRegisterConfirm(0, &channel, 1, nullptr);
  return *qa;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (fuzz_clock::UseFakeClock(), true);
  (void)quiet;
  if (size == 0 || size > 4096) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  corvane_test::RecordingSession session;
  ModuleQa& qa = Module(session);
  // One question, as the server numbered it.
  const std::string question = std::string("\x01\x01\x05\x11\x00\x00\x00\x03\x00q-1\x01\x00?", 15) +
                               std::string(13, '\0') + std::string("\x00\x00", 2) + std::string(14, '\0') +
                               std::string("\x00\x00", 2);
  Hear(qa, question);
  switch (data[0] % 3) {
    case 0:
      RoundTrips(rest);
      Hear(qa, rest);
      break;
    case 1:
      Hear(qa, Zipped(rest));
      break;
    default:
      Hear(qa, rest);
      break;
  }
  qa.WaitForTaskThread();
  {
    std::lock_guard<std::recursive_mutex> hold(qa.Lock());
    // Every record came from a whole question message: its 3-byte header and a body of at
    // least 39 bytes, all four strings empty.
    constexpr size_t kShortestQuestion = 42;
    Check(qa.Questions().size() <= 1 + size / kShortestQuestion);
  }
  Singleton<ModuleQa>::release();
  Singleton<UserMgr>::release();
  Singleton<CorvaneImpl>::release();
  return 0;
}
