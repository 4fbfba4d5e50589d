// Puts the questions-and-answers module behind the room (session type 5) and behind the
// facade's question commands: every program that links the module has both.
#include "engine/modules/base/module_registration.h"
#include "engine/modules/qa/module_qa.h"
#include "engine/sdk/qa_port.h"

namespace {

// The facade's way to the module, which it makes on first use.
class QaPort final : public IQaPort {
 public:
  // The address of this function also serves as the mark by which Install knows its own accessor.
  static IQaPort* Get() {
    // The port has no fields, so one shared object is enough; callers get a plain pointer and must
    // not delete it.
    static QaPort port;
    // Called for its effect alone: the module exists before the caller holds the port.
    Singleton<ModuleQa>::instance();
    return &port;
  }
  // This and the commands below pass their arguments and result through unchanged; checks and
  // locking are the module's affair.
  BOOL AddQuestion(const std::string& content) override { return M()->AddQuestion(content); }
  BOOL DeleteQuestion(const std::string& id) override { return M()->DeleteQuestion(id); }
  BOOL AddSaySameQuestion(const std::string& id) override { return M()->AddSaySameQuestion(id); }
  BOOL VoiceReplyBegin(const std::string& id) override { return M()->VoiceReplyBegin(id); }
  BOOL VoiceReplyEnd(const std::string& id) override { return M()->VoiceReplyEnd(id); }
  BOOL AddAnswer(const std::string& id, const std::string& content) override { return M()->AddAnswer(id, content); }
  BOOL Publish(const std::string& id, BOOL publish) override { return M()->Publish(id, publish); }
  BOOL Push2Panelist(const std::string& id) override { return M()->Push2Panelist(id); }
  BOOL Assign2Panelist(const std::string& id, LONGLONG userId) override { return M()->Assign2Panelist(id, userId); }
  BOOL SetReplyByVoice(const std::string& id, BOOL voice) override { return M()->SetReplyByVoice(id, voice); }
  BOOL NowReplyingByVoice(const std::string& id, BOOL now) override { return M()->NowReplyingByVoice(id, now); }
  BOOL NowReplyingByText(const std::string& id, DWORD duration) override {
    return M()->NowReplyingByText(id, duration);
  }
  BOOL SetState(BOOL autoPush, BOOL autoPublish, BOOL enable) override {
    return M()->SetState(autoPush, autoPublish, enable);
  }
  BOOL AskExistQuestion(const std::string& id) override { return M()->AskExistQuestion(id); }

 private:
  // Asks the singleton on each call instead of keeping a pointer in the port.
  static ModuleQa* M() { return Singleton<ModuleQa>::instance(); }
};

// Registered by its constructor during static initialization, before g_install because it is
// defined first.
const RoomModuleRegistration<ModuleQa> g_registration(5);

struct Install {
  Install() { SetQaPortAccessor(&QaPort::Get); }
  ~Install() {
    // Cleared only while it is still this file's accessor, so one that somebody else has set since
    // then stays in place.
    if (GetQaPortAccessor() == &QaPort::Get) SetQaPortAccessor(nullptr);
  }
} g_install;

}  // namespace
