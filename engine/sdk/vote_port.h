// IVotePort: the vote module's operations as the facade forwards the application's vote, answer
// card and first-to-answer commands to them (IRoutine slots 117 to 133). The module lives in a
// higher layer: it installs an accessor here (from its *_install.cpp unit), which makes the
// module on first use and returns its port; until then the facade's vote operations answer
// failure.
//
// Threads: engine main thread only. The port and the records it hands out are the module's.
#pragma once

#include <list>
#include <string>
#include <utility>

#include "engine/include/corvane_types.h"
#include "engine/include/vote_records.h"

class IVotePort {
 public:
  virtual BOOL AddGroup(CVoteGroup* group) = 0;
  virtual BOOL DelGroup(const std::string& id) = 0;
  virtual BOOL PublishGroup(const std::string& id, BYTE bForceAnswer) = 0;
  virtual BOOL PublishResultGroup(const std::string& id) = 0;
  virtual BOOL SubmitGroup(const std::string& id, const std::list<CVoteResultItem>& results) = 0;
  virtual BOOL DeadlineGroup(const std::string& id) = 0;
  virtual BOOL AddThirdURL(const std::string& url) = 0;
  virtual BOOL VoteImport(const std::string& xml) = 0;
  virtual BOOL VoteImportData(std::list<CVoteGroup>& groups) = 0;
  virtual BOOL VoteExport(std::string& out) = 0;
  virtual BOOL CardPublish(int type, const std::list<std::pair<int, std::string>>& items, int timeout) = 0;
  virtual BOOL CardPublishResult(const std::list<int>& rightItemIds) = 0;
  virtual BOOL CardSubmit(const std::list<int>& itemIds) = 0;
  virtual BOOL CardEnd() = 0;
  virtual BOOL VieToAnswerFirstStart(int durationSec, int delaySec) = 0;
  virtual BOOL VieToAnswerFirstEnd() = 0;
  virtual BOOL VieToAnswerFirstSubmit() = 0;

 protected:
  ~IVotePort() = default;
};

// The module's accessor: makes the module when it does not exist and returns its port. Null
// withdraws it.
using VotePortAccessor = IVotePort* (*)();
void SetVotePortAccessor(VotePortAccessor accessor);
VotePortAccessor GetVotePortAccessor();
