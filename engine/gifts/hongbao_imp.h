// CHongbaoImp: the client of the gifts, tips and praise web service. Each operation builds one
// GET URL (the service address, the operation's name and a query carrying the meeting's
// identity; every text value percent-encoded) and queues it; one request is in flight at a
// time, sent again up to 100 times a second apart while the service cannot be reached. Each
// answer is JSON: "rc" (0 for success) and "response"; the client reads it into the records
// and reports them to the sink, then sends the next queued request. Releasing the client ends
// the request in flight, its retries included, without an answer.
//
// Threads: the engine main thread (calls, answers and the HTTP request's reports). Reference
// counted without a lock; the last release deletes. The sink is not owned.
#pragma once

#include <list>
#include <string>

#include "engine/base/engine_types.h"
#include "engine/base/smart_pointer.h"
#include "engine/http/net_http_request.h"
#include "engine/http/web_service_access.h"
#include "engine/gifts/hongbao.h"

struct cJSON;

class CHongbaoImp : public IHongBao, public IHttpRequestSink, public CReferenceControlT<CSingleThreadMutexWrapper> {
 public:
  static constexpr DWORD kRetries = 100;

  enum RequestType : DWORD {
    RT_QUERY_BALANCE = 1,
    RT_CREATE_RANDOM = 2,
    RT_CREATE_FOR_SOMEBODY = 3,
    RT_GRAB = 4,
    RT_GRAB_LIST = 5,
    RT_HONGBAO_LIST = 6,
    RT_SELF_GRAB_LIST = 7,
    RT_TIP_TOTAL = 8,
    RT_TIP_TOP_LIST = 9,
    RT_SET_PRAISE_INFO = 10,
    RT_GET_PRAISE_INFO = 11,
    RT_SEND_PRAISE = 12,
    RT_PRAISE_TOTAL = 13,
    RT_PRAISE_RECV_LIST = 14,
  };

  struct CRequestInfo {
    DWORD type = 0;
    LONGLONG value = 0;  // the user asked about (GetPraiseInfo), else 0
    std::string id;      // the gift ID (types 2 to 5) or the praise type (10 to 14)
    std::string url;
  };

  // strAddress: the service address ("/" is added when it does not end with one); without an
  // address or a sink the client keeps nothing and refuses every request (10015).
  CHongbaoImp(const std::string& strAddress, const std::string& confId, long long siteId, long long userId,
              ServiceType serviceType, const std::string& albAddress, const std::string& userName,
              IHongBaoSink* pSink);
  ~CHongbaoImp() override;

  DWORD AddReference() override { return CReferenceControlT::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT::ReleaseReference(); }

  int QueryBalance() override;
  int CreateRandomHongbao(unsigned int sum, unsigned int count, unsigned int timeLimit, unsigned char type,
                          const std::string& comment, std::string& id) override;
  int CreateHongbaoForSomeBody(unsigned int sum, unsigned int timeLimit, long long toUserId,
                               const std::string& toUserName, const std::string& comment, std::string& id) override;
  int GrabHongbao(const std::string& id) override;
  int QueryHongbaoGrabList(const std::string& id) override;
  int QueryHongbaoList() override;
  int QuerySelfGrabList() override;
  int QueryTipTotalAmount() override;
  int QueryTipTopList(unsigned int max) override;
  int SetPraiseInfo(const std::string& praiseType, unsigned int total) override;
  int GetPraiseInfo(const std::string& praiseType, long long userId) override;
  int SendPraise(const std::string& praiseType, long long toUserId, const std::string& toUserName,
                 const std::string& comment) override;
  int GetPraiseTotal(const std::string& praiseType) override;
  int GetPraiseRecvList(const std::string& praiseType, unsigned int max) override;

  void OnRequestEnd(int result, IHttpRequest* request, CDataPackage& body) override;

  // The local user's new name, for the requests built from now on.
  void UpdateUserName(const std::string& strUserName);

  // The answer to one request of the given kind (its body as received), as OnRequestEnd reads
  // it: the records go to the sink. Also what the fuzz target drives.
  void HandleAnswer(const CRequestInfo& info, const std::string& body);

  const std::string& GetAddress() const { return m_strAddress; }
  // The meeting and user the client was made for.
  const std::string& GetConfId() const { return m_strConfId; }
  long long GetSiteId() const { return m_siteId; }
  long long GetUserId() const { return m_userId; }
  size_t QueuedCount() const { return m_reqList.size(); }
  bool IsRequesting() const { return m_bRequesting; }

  static CHongbaoImp* s_instance;  // the live client, for the conference room to adopt

 private:
  // Queues one request and sends the head when nothing is in flight.
  int SendRequest(DWORD type, const std::string& id, const std::string& url, LONGLONG value);
  int SendRequest();
  // The meeting's identity after the operation's name: siteid, confid, servicetype, alb.
  std::string Identity() const;
  std::string Url(const char* operation, const std::string& query) const;
  // "userid=...&username=..." of the local user.
  std::string LocalUser() const;
  // The tick count, the site ID and the local user ID, as digits.
  std::string NewGiftId() const;

  void HandleBalanceResponse(int result, cJSON* response);
  void HandleCreateHongbaoResponse(int result, const std::string& id);
  void HandleGrabHongbaoResponse(int result, const std::string& id, cJSON* response);
  void HandleQueryHongbaoGrabListResponse(int result, const std::string& id, cJSON* response);
  void HandleQueryHongbaoListResponse(int result, cJSON* response);
  void HandleQuerySelfGrabListResponse(int result, cJSON* response);
  void HandleQueryTipTotalAmountResponse(int result, cJSON* response);
  void HandleQueryTipTopListResponse(int result, cJSON* response);
  void HandleOnSetPraiseInfo(int result, const std::string& id, cJSON* response);
  void HandleOnGetPraiseInfo(int result, const std::string& id, LONGLONG userId, cJSON* response);
  void HandleOnSendPraise(int result, const std::string& id, cJSON* response);
  void HandleOnGetPraiseTotal(int result, const std::string& id, cJSON* response);
  void HandleOnGetPraiseRecvList(int result, const std::string& id, cJSON* response);
  // Fills info from response; the result becomes 10001 at the first missing key.
  void HandleOnUserInfo(int& result, const std::string& id, cJSON* response, CPraiseUserInfo& info);

  IHongBaoSink* m_pSink = nullptr;
  std::string m_strAddress;
  CSmartPointer<IHttpRequest> m_request;
  std::string m_strConfId;
  long long m_siteId = 0;
  long long m_userId = 0;
  ServiceType m_serviceType{};
  bool m_bRequesting = false;
  std::list<CRequestInfo> m_reqList;
  std::string m_strAlbAddress;
  std::string m_strUserName;     // encoded
  std::string m_strAlbEncoded;
  bool m_bUsable = false;
};
