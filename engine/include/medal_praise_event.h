// IMedalPraiseEvent: answers and notices of the praise service, raised by the room on the
// heartbeat thread. The slot order is part of the interface.
#pragma once

#include <list>
#include <string>

#include "hongbao_records.h"

class IMedalPraiseEvent {
 public:
  virtual void OnSetPraiseInfo(int result, const std::string& praiseType, CPraiseUserInfo& info) = 0;
  virtual void OnGetPraiseInfo(int result, const std::string& praiseType, CPraiseUserInfo& info) = 0;
  virtual void OnSendPraise(int result, const std::string& praiseType, CPraiseUserInfo& info) = 0;
  virtual void OnGetPraiseTotal(int result, const std::string& praiseType, unsigned int total) = 0;
  virtual void OnGetPraiseRecvList(int result, const std::string& praiseType,
                                   const std::list<CPraiseInfo>& list) = 0;
  virtual void OnSendPraiseNotify(const std::string& praiseType, long long fromUser, long long toUser,
                                  unsigned int count, const CPraiseUserInfo& from, const CPraiseUserInfo& to,
                                  const std::string& comment) = 0;

 protected:
  ~IMedalPraiseEvent() = default;
};
