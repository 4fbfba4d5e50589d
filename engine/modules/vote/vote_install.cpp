// Puts the vote module behind the room (session type 6) and behind the facade's vote, answer
// card and first-to-answer operations: every program that links the module has both.
#include "engine/modules/base/module_registration.h"
#include "engine/modules/vote/module_vote.h"
#include "engine/sdk/vote_port.h"

namespace {

// The facade's way to the module, which it makes on first use; the application's commands
// always send.
class VotePort final : public IVotePort {
 public:
  static IVotePort* Get() {
    static VotePort port;
    Singleton<ModuleVote>::instance();
    return &port;
  }
  BOOL AddGroup(CVoteGroup* group) override { return M()->AddGroup(group, 1); }
  BOOL DelGroup(const std::string& id) override { return M()->DelGroup(id, 1); }
  BOOL PublishGroup(const std::string& id, BYTE force) override { return M()->PublishGroup(id, 1, force); }
  BOOL PublishResultGroup(const std::string& id) override { return M()->PublishResultGroup(id, 1); }
  BOOL SubmitGroup(const std::string& id, const std::list<CVoteResultItem>& results) override {
    return M()->SubmitGroup(id, results);
  }
  BOOL DeadlineGroup(const std::string& id) override { return M()->DeadlineGroup(id, 1); }
  BOOL AddThirdURL(const std::string& url) override { return M()->AddThirdURL(url); }
  BOOL VoteImport(const std::string& xml) override { return M()->VoteImport(xml); }
  BOOL VoteImportData(std::list<CVoteGroup>& groups) override { return M()->VoteImportData(groups); }
  BOOL VoteExport(std::string& out) override { return M()->VoteExport(out); }
  BOOL CardPublish(int type, const std::list<std::pair<int, std::string>>& items, int timeout) override {
    return M()->CardPublish(type, items, timeout);
  }
  BOOL CardPublishResult(const std::list<int>& ids) override { return M()->CardPublishResult(ids); }
  BOOL CardSubmit(const std::list<int>& ids) override { return M()->CardSubmit(ids); }
  BOOL CardEnd() override { return M()->CardEnd(); }
  BOOL VieToAnswerFirstStart(int duration, int delay) override { return M()->VieToAnswerFirstStart(duration, delay); }
  BOOL VieToAnswerFirstEnd() override { return M()->VieToAnswerFirstEnd(); }
  BOOL VieToAnswerFirstSubmit() override { return M()->VieToAnswerFirstSubmit(); }

 private:
  static ModuleVote* M() { return Singleton<ModuleVote>::instance(); }
};

const RoomModuleRegistration<ModuleVote> g_registration(6);

struct Install {
  Install() { SetVotePortAccessor(&VotePort::Get); }
  ~Install() {
    if (GetVotePortAccessor() == &VotePort::Get) SetVotePortAccessor(nullptr);
  }
} g_install;

}  // namespace
