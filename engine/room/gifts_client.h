// The room's view of the gifts, tips and praise web service: the requests it forwards
// (IGiftsClient), the answers it takes (IGiftsClientSink, the room itself) and where it gets a
// client at a join (IGiftsClientMaker). A client queues its requests and answers each later,
// in request order, on the engine main thread; a request's result is 0 when it was queued.
//
// This engine has no such client yet: the maker in use makes nothing and says so once in the
// log; the room then answers every request with failure. A binding to the web-service client
// implements IGiftsClient over it and installs its maker with RoomImpl::SetGiftsClientMaker.
//
// Ownership: the room holds the client it was given until Release; the sink outlives it.
#pragma once

#include <list>
#include <string>

#include "engine/sdk/include/hongbao_records.h"

class IGiftsClientSink {
 public:
  virtual void OnQueryBalance(int result, unsigned int balance) = 0;
  virtual void OnCreateHongbaoResult(int result, const std::string& id) = 0;
  virtual void OnGrabHongbao(int result, const std::string& id, unsigned int amount) = 0;
  virtual void OnQueryHongbaoList(const std::list<CHongbaoInfo>& list) = 0;
  virtual void OnQueryHongbaoGrabList(const std::string& id, const std::list<CGrabInfo>& list) = 0;
  virtual void OnQuerySelfGrabList(const std::list<CUserGrabInfo>& list) = 0;
  virtual void OnQueryTipTotalAmount(int result, unsigned int amount) = 0;
  virtual void OnQueryTipTopList(int result, const std::list<CTipInfo>& list) = 0;
  virtual void OnSetPraiseInfo(int result, const std::string& praiseType, CPraiseUserInfo& info) = 0;
  virtual void OnGetPraiseInfo(int result, const std::string& praiseType, CPraiseUserInfo& info) = 0;
  virtual void OnSendPraise(int result, const std::string& praiseType, CPraiseUserInfo& info) = 0;
  virtual void OnGetPraiseTotal(int result, const std::string& praiseType, unsigned int total) = 0;
  virtual void OnGetPraiseRecvList(int result, const std::string& praiseType, const std::list<CPraiseInfo>& list) = 0;

 protected:
  ~IGiftsClientSink() = default;
};

class IGiftsClient {
 public:
  virtual int QueryBalance() = 0;
  // id receives the new envelope's ID.
  virtual int CreateRandomHongbao(unsigned int sum, unsigned int count, unsigned int timeLimit, unsigned char type,
                                  const std::string& comment, std::string& id) = 0;
  virtual int CreateHongbaoForSomeBody(unsigned int sum, unsigned int timeLimit, long long toUserId,
                                       const std::string& toUserName, const std::string& comment, std::string& id) = 0;
  // An empty id is refused (10008).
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
  // The room lets go of the client; no answer reaches the sink afterwards.
  virtual void Release() = 0;

 protected:
  ~IGiftsClient() = default;
};

class IGiftsClientMaker {
 public:
  // A client for the service at address (never empty) answering sink, or null.
  virtual IGiftsClient* Make(const std::string& address, IGiftsClientSink* sink) = 0;

 protected:
  ~IGiftsClientMaker() = default;
};

class NoGiftsClient : public IGiftsClientMaker {
 public:
  IGiftsClient* Make(const std::string& address, IGiftsClientSink* sink) override;
};
