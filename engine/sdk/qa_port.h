// IQaPort: the questions-and-answers module's commands as the facade forwards the
// application's question commands to them (IRoutine slots 157 to 170). The module lives in a
// higher layer: it installs an accessor here (from its *_install.cpp unit), which makes the
// module on first use and returns its port; until then the question commands answer failure.
//
// Threads: engine main thread only. The port is the module's.
#pragma once

#include <string>

#include "engine/include/corvane_types.h"

class IQaPort {
 public:
  virtual BOOL AddQuestion(const std::string& content) = 0;
  virtual BOOL DeleteQuestion(const std::string& id) = 0;
  virtual BOOL AddSaySameQuestion(const std::string& id) = 0;
  virtual BOOL VoiceReplyBegin(const std::string& id) = 0;
  virtual BOOL VoiceReplyEnd(const std::string& id) = 0;
  virtual BOOL AddAnswer(const std::string& id, const std::string& content) = 0;
  virtual BOOL Publish(const std::string& id, BOOL publish) = 0;
  virtual BOOL Push2Panelist(const std::string& id) = 0;
  virtual BOOL Assign2Panelist(const std::string& id, LONGLONG userId) = 0;
  virtual BOOL SetReplyByVoice(const std::string& id, BOOL voice) = 0;
  virtual BOOL NowReplyingByVoice(const std::string& id, BOOL nowReplying) = 0;
  virtual BOOL NowReplyingByText(const std::string& id, DWORD duration) = 0;
  virtual BOOL SetState(BOOL autoPush, BOOL autoPublish, BOOL enable) = 0;
  virtual BOOL AskExistQuestion(const std::string& id) = 0;

 protected:
  ~IQaPort() = default;
};

// The module's accessor: makes the module when it does not exist and returns its port. Null
// withdraws it.
using QaPortAccessor = IQaPort* (*)();
void SetQaPortAccessor(QaPortAccessor accessor);
QaPortAccessor GetQaPortAccessor();
