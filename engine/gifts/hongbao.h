// IHongBao: the meeting's gifts (hongbao), tips and praise web service as the room uses it;
// IHongBaoSink: where its answers arrive. Every request operation only queues an HTTP GET and
// returns at once: 0 when queued, otherwise the refusal's code; its answer follows, exactly
// once, through the matching sink operation. Requests go out one at a time, in order.
//
// Threads: the engine main thread, for the calls and for every answer. The service is
// reference counted (unlocked); the sink is not owned and must outlive it (or release it first).
#pragma once

#include <list>
#include <string>

#include "engine/base/reference_control.h"
#include "engine/include/hongbao_records.h"

class IHongBaoSink {
 public:
  virtual void OnQueryBalance(int result, unsigned int balance) = 0;
  virtual void OnCreateHongbaoResult(int result, const std::string& id) = 0;
  virtual void OnGrabHongbao(int result, const std::string& id, unsigned int amount) = 0;
  virtual void OnQueryHongbaoList(const std::list<CHongbaoInfo>& list) = 0;
  virtual void OnQueryHongbaoGrabList(const std::string& id, const std::list<CGrabInfo>& list) = 0;
  virtual void OnQuerySelfGrabList(const std::list<CUserGrabInfo>& list) = 0;
  virtual void OnQueryTipTotalAmount(int result, unsigned int total) = 0;
  virtual void OnQueryTipTopList(int result, const std::list<CTipInfo>& list) = 0;
  virtual void OnSetPraiseInfo(int result, const std::string& praiseType, CPraiseUserInfo& info) = 0;
  virtual void OnGetPraiseInfo(int result, const std::string& praiseType, CPraiseUserInfo& info) = 0;
  virtual void OnSendPraise(int result, const std::string& praiseType, CPraiseUserInfo& info) = 0;
  virtual void OnGetPraiseTotal(int result, const std::string& praiseType, unsigned int total) = 0;
  virtual void OnGetPraiseRecvList(int result, const std::string& praiseType, const std::list<CPraiseInfo>& list) = 0;

 protected:
  ~IHongBaoSink() = default;
};

class IHongBao : public IReferenceControl {
 public:
  virtual ~IHongBao() = default;

  virtual int QueryBalance() = 0;
  // type: non-zero for the kind 1 gift; id receives the new gift's ID before the request goes out.
  virtual int CreateRandomHongbao(unsigned int sum, unsigned int count, unsigned int timeLimit, unsigned char type,
                                  const std::string& comment, std::string& id) = 0;
  virtual int CreateHongbaoForSomeBody(unsigned int sum, unsigned int timeLimit, long long toUserId,
                                       const std::string& toUserName, const std::string& comment,
                                       std::string& id) = 0;
  // 10008 for an empty gift ID.
  virtual int GrabHongbao(const std::string& id) = 0;
  virtual int QueryHongbaoGrabList(const std::string& id) = 0;
  virtual int QueryHongbaoList() = 0;
  virtual int QuerySelfGrabList() = 0;
  virtual int QueryTipTotalAmount() = 0;
  virtual int QueryTipTopList(unsigned int max) = 0;
  virtual int SetPraiseInfo(const std::string& praiseType, unsigned int total) = 0;
  virtual int GetPraiseInfo(const std::string& praiseType, long long userId) = 0;
  virtual int SendPraise(const std::string& praiseType, long long toUserId, const std::string& toUserName,
                         const std::string& comment) = 0;
  virtual int GetPraiseTotal(const std::string& praiseType) = 0;
  virtual int GetPraiseRecvList(const std::string& praiseType, unsigned int max) = 0;
};
