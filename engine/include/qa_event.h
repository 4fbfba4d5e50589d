// IQaEvent: question-and-answer events, raised by the questions module; questions stay owned
// by the module. The slot order is part of the interface.
#pragma once

#include "qa_records.h"

class IQaEvent {
 public:
  virtual void OnQaJoinConfirm(int result) = 0;
  virtual void OnQaSettingUpdate(unsigned char autoPush, unsigned char autoPublishQuestion,
                                 unsigned char qaEnable) = 0;
  virtual void OnQaQuestion(CQaQuestion* question, QA_STATE state) = 0;

 protected:
  ~IQaEvent() = default;
};
