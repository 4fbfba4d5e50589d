#include "engine/gifts/hongbao_imp.h"

#include <cjson/cJSON.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/tick_count.h"
#include "engine/base/util_api.h"
#include "engine/http/http_text.h"
#include "engine/thread/assert_as.h"

CHongbaoImp* CHongbaoImp::s_instance = nullptr;

namespace {

std::string Encoded(const std::string& text) {
  std::string out;
  CUtilAPI::URLEncode(reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()), out);
  return out;
}

std::string Unsigned(unsigned long long value) {
  return std::to_string(value);
}

// A JSON number truncated toward zero into 64 bits; beyond the range it saturates, NaN is 0.
int64_t Truncated(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775807.0) return INT64_MAX;
  if (value <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(value);
}

cJSON* Member(cJSON* object, const char* key) {
  return object ? cJSON_GetObjectItemCaseSensitive(object, key) : nullptr;
}

bool Number(cJSON* object, const char* key, int64_t& out) {
  cJSON* item = Member(object, key);
  if (!cJSON_IsNumber(item)) return false;
  out = Truncated(item->valuedouble);
  return true;
}

bool Text(cJSON* object, const char* key, std::string& out) {
  cJSON* item = Member(object, key);
  if (!cJSON_IsString(item) || !item->valuestring) return false;
  out = item->valuestring;
  return true;
}

// The low 32 bits of a truncated number, unsigned or signed.
DWORD Low32(int64_t value) {
  return static_cast<DWORD>(static_cast<uint64_t>(value));
}

int Low32Signed(int64_t value) {
  return static_cast<int>(Low32(value));
}

// Fields keep their defaults when the key is missing or of another type.
void ReadU32(cJSON* object, const char* key, DWORD& out) {
  int64_t value = 0;
  if (Number(object, key, value)) out = Low32(value);
}

void ReadI32(cJSON* object, const char* key, int& out) {
  int64_t value = 0;
  if (Number(object, key, value)) out = Low32Signed(value);
}

void ReadI64(cJSON* object, const char* key, LONGLONG& out) {
  int64_t value = 0;
  if (Number(object, key, value)) out = value;
}

void ReadText(cJSON* object, const char* key, std::string& out) {
  Text(object, key, out);
}

// A user ID sent as a string of decimal digits.
bool ReadId(cJSON* object, const char* key, LONGLONG& out) {
  std::string text;
  if (!Text(object, key, text)) return false;
  out = std::strtoll(text.c_str(), nullptr, 10);
  return true;
}

void ReadBest(cJSON* object, bool& out) {
  out = cJSON_IsTrue(Member(object, "best")) != 0;
}

// One record per element of the array, in order; nothing unless the answer succeeded.
template <class R, class F>
std::list<R> Records(int result, cJSON* response, F read) {
  std::list<R> list;
  if (result != 0 || !cJSON_IsArray(response)) return list;
  cJSON* element = nullptr;
  cJSON_ArrayForEach(element, response) {
    R record;
    if (read(element, record)) list.push_back(record);
  }
  return list;
}

}  // namespace

CHongbaoImp::CHongbaoImp(const std::string& strAddress, const std::string& confId, long long siteId,
                         long long userId, ServiceType serviceType, const std::string& albAddress,
                         const std::string& userName, IHongBaoSink* pSink) {
  if (s_instance) UC_ASSERT_AS(false, "!s_instance");
  s_instance = this;
  if (strAddress.empty() || !pSink) {
    // Nothing to reach: the client keeps nothing and refuses every request.
    UC_ASSERT_AS(false, "!strAddress.empty() && pSink");
    return;
  }
  m_bUsable = true;
  m_pSink = pSink;
  m_strAddress = strAddress;
  if (m_strAddress.back() != '/') m_strAddress += '/';
  m_strConfId = confId;
  m_siteId = siteId;
  m_userId = userId;
  m_serviceType = serviceType;
  m_strAlbAddress = albAddress;
  m_strAlbEncoded = Encoded(albAddress);
  m_strUserName = Encoded(userName);
}

CHongbaoImp::~CHongbaoImp() {
  if (s_instance == this) s_instance = nullptr;
  m_reqList.clear();
  // The request goes with its reconnect timer: no retry is made for a client that is gone.
  m_request = nullptr;
}

void CHongbaoImp::UpdateUserName(const std::string& strUserName) {
  m_strUserName = Encoded(strUserName);
}

std::string CHongbaoImp::Identity() const {
  return "siteid=" + Unsigned(static_cast<unsigned long long>(m_siteId)) + "&confid=" + Encoded(m_strConfId) +
         "&servicetype=" + Unsigned(static_cast<uint32_t>(m_serviceType)) + "&alb=" + m_strAlbEncoded;
}

std::string CHongbaoImp::NewGiftId() const {
  char made[64];
  snprintf(made, sizeof(made), "%u%llu%llu", get_tick_count(), static_cast<unsigned long long>(m_siteId),
           static_cast<unsigned long long>(m_userId));
  return made;
}

std::string CHongbaoImp::LocalUser() const {
  return "userid=" + Unsigned(static_cast<unsigned long long>(m_userId)) + "&username=" + m_strUserName;
}

std::string CHongbaoImp::Url(const char* operation, const std::string& query) const {
  return m_strAddress + operation + "?" + query;
}

int CHongbaoImp::QueryBalance() {
  return SendRequest(RT_QUERY_BALANCE, "", Url("getConfBalance", Identity()), 0);
}

int CHongbaoImp::CreateRandomHongbao(unsigned int sum, unsigned int count, unsigned int timeLimit, unsigned char type,
                                     const std::string& comment, std::string& id) {
  if (!m_bUsable) return RV_ERROR_WRONG_STATE;
  id = NewGiftId();
  std::string query = "id=" + Encoded(id) + "&" + Identity() + "&" + LocalUser() + "&sum=" + Unsigned(sum) + "&count=" + Unsigned(count) + "&type=" + (type ? "1" : "0") +
                      "&timelimit=" + Unsigned(timeLimit);
  if (!comment.empty()) query += "&comment=" + Encoded(comment);
  return SendRequest(RT_CREATE_RANDOM, id, Url("createHongbao", query), 0);
}

int CHongbaoImp::CreateHongbaoForSomeBody(unsigned int sum, unsigned int timeLimit, long long toUserId,
                                          const std::string& toUserName, const std::string& comment,
                                          std::string& id) {
  if (!m_bUsable) return RV_ERROR_WRONG_STATE;
  id = NewGiftId();
  std::string query = "id=" + Encoded(id) + "&" + Identity() + "&" + LocalUser() + "&sum=" + Unsigned(sum) + "&count=1&type=" + (timeLimit == 0 ? "3" : "2") +
                      "&timelimit=" + Unsigned(timeLimit) +
                      "&touserid=" + Unsigned(static_cast<unsigned long long>(toUserId)) +
                      "&tousername=" + (toUserName.empty() ? std::string("any") : Encoded(toUserName));
  if (!comment.empty()) query += "&comment=" + Encoded(comment);
  return SendRequest(RT_CREATE_FOR_SOMEBODY, id, Url("createHongbao", query), 0);
}

int CHongbaoImp::GrabHongbao(const std::string& id) {
  if (id.empty()) {
    UC_ASSERT_AS(false, "!strHongbaoID.empty()");
    return RV_ERROR_INVALID_ARG;
  }
  const std::string query = "hongbaoid=" + Encoded(id) + "&" + LocalUser();
  return SendRequest(RT_GRAB, id, Url("grabHongbao", query), 0);
}

int CHongbaoImp::QueryHongbaoGrabList(const std::string& id) {
  if (id.empty()) {
    UC_ASSERT_AS(false, "!strHongbaoID.empty()");
    return RV_ERROR_INVALID_ARG;
  }
  return SendRequest(RT_GRAB_LIST, id, Url("getHongbaoGrabLog", "hongbaoid=" + Encoded(id)), 0);
}

int CHongbaoImp::QueryHongbaoList() {
  return SendRequest(RT_HONGBAO_LIST, "", Url("getHongbaoList", Identity()), 0);
}

int CHongbaoImp::QuerySelfGrabList() {
  const std::string query = "userid=" + Unsigned(static_cast<unsigned long long>(m_userId)) + "&" + Identity();
  return SendRequest(RT_SELF_GRAB_LIST, "", Url("getUserGrabLog", query), 0);
}

int CHongbaoImp::QueryTipTotalAmount() {
  return SendRequest(RT_TIP_TOTAL, "", Url("getConfTipTotalAmount", Identity()), 0);
}

int CHongbaoImp::QueryTipTopList(unsigned int max) {
  return SendRequest(RT_TIP_TOP_LIST, "", Url("getConfTipTuhaoList", Identity() + "&maxnbr=" + Unsigned(max)), 0);
}

int CHongbaoImp::SetPraiseInfo(const std::string& praiseType, unsigned int total) {
  const std::string query = Identity() + "&praisetype=" + Encoded(praiseType) + "&" + LocalUser() +
                            "&total=" + Unsigned(total);
  return SendRequest(RT_SET_PRAISE_INFO, praiseType, Url("setPraiseInfo", query), 0);
}

int CHongbaoImp::GetPraiseInfo(const std::string& praiseType, long long userId) {
  const std::string query = Identity() + "&praisetype=" + Encoded(praiseType) + "&userid=" +
                            Unsigned(static_cast<unsigned long long>(userId));
  return SendRequest(RT_GET_PRAISE_INFO, praiseType, Url("getPraiseInfo", query), userId);
}

int CHongbaoImp::SendPraise(const std::string& praiseType, long long toUserId, const std::string& toUserName,
                            const std::string& comment) {
  const std::string query = Identity() + "&praisetype=" + Encoded(praiseType) + "&" + LocalUser() +
                            "&touserid=" + Unsigned(static_cast<unsigned long long>(toUserId)) + "&tousername=" +
                            (toUserName.empty() ? std::string("any") : Encoded(toUserName)) +
                            "&comment=" + Encoded(comment);
  return SendRequest(RT_SEND_PRAISE, praiseType, Url("sendPraise", query), 0);
}

int CHongbaoImp::GetPraiseTotal(const std::string& praiseType) {
  return SendRequest(RT_PRAISE_TOTAL, praiseType,
                     Url("getPraiseTotal", Identity() + "&praisetype=" + Encoded(praiseType)), 0);
}

int CHongbaoImp::GetPraiseRecvList(const std::string& praiseType, unsigned int max) {
  const std::string query = Identity() + "&praisetype=" + Encoded(praiseType) +
                            "&maxnbr=" + std::to_string(static_cast<int>(max));
  return SendRequest(RT_PRAISE_RECV_LIST, praiseType, Url("getPraiseRecvList", query), 0);
}

int CHongbaoImp::SendRequest(DWORD type, const std::string& id, const std::string& url, LONGLONG value) {
  if (!m_bUsable) return RV_ERROR_WRONG_STATE;
  CRequestInfo info;
  info.type = type;
  info.value = value;
  info.id = id;
  info.url = url;
  m_reqList.push_back(info);
  if (m_bRequesting) return RV_OK;
  const int rv = SendRequest();
  if (rv != RV_OK && !m_reqList.empty() && &m_reqList.back() == &m_reqList.front()) {
    // Refused at once: the caller has the code; the request is not left to block the queue.
    m_reqList.pop_front();
    m_bRequesting = false;
  }
  return rv;
}

int CHongbaoImp::SendRequest() {
  if (m_bRequesting || m_reqList.empty()) return RV_OK;
  if (!m_request) {
    m_request = CreateHttpRequest();
    if (!m_request) return RV_ERROR_NO_MEMORY;
  }
  m_bRequesting = true;
  const int rv = m_request->Get(m_reqList.front().url, this, kRetries, 0);
  if (rv != RV_OK)
    LOG_THIS_WARN("CHongbaoImp::SendRequest, refused, rv=" << rv << ", url="
                                                           << CHttpText::LogExcerpt(m_reqList.front().url, 200));
  return rv;
}

void CHongbaoImp::OnRequestEnd(int, IHttpRequest*, CDataPackage& body) {
  if (m_reqList.empty()) return;
  CSmartPointer<CHongbaoImp> hold(this);  // the sink may release us while it hears the answer
  m_bRequesting = false;
  const CRequestInfo info = m_reqList.front();
  m_reqList.pop_front();
  HandleAnswer(info, body.FlattenPackage());
  // The next request; one the HTTP request refuses at once is answered as unreachable, so the
  // queue never stalls behind it.
  while (!m_bRequesting && !m_reqList.empty()) {
    if (SendRequest() == RV_OK) break;
    m_bRequesting = false;
    const CRequestInfo refused = m_reqList.front();
    m_reqList.pop_front();
    HandleAnswer(refused, std::string());
  }
}

void CHongbaoImp::HandleAnswer(const CRequestInfo& info, const std::string& body) {
  cJSON* root = cJSON_ParseWithLength(body.data(), body.size());
  int result = RV_ERROR_FAILURE;
  cJSON* response = nullptr;
  if (!root) {
    LOG_THIS_WARN("CHongbaoImp::OnRequestEnd cJSON_Parse fail...");
  } else {
    response = Member(root, "response");
    int64_t rc = 0;
    if (Number(root, "rc", rc)) {
      result = Low32Signed(rc);
      if (result == 0 && !response) result = RV_ERROR_FAILURE;
    }
  }
  switch (info.type) {
    case RT_QUERY_BALANCE:
      HandleBalanceResponse(result, response);
      break;
    case RT_CREATE_RANDOM:
    case RT_CREATE_FOR_SOMEBODY:
      HandleCreateHongbaoResponse(result, info.id);
      break;
    case RT_GRAB:
      HandleGrabHongbaoResponse(result, info.id, response);
      break;
    case RT_GRAB_LIST:
      HandleQueryHongbaoGrabListResponse(result, info.id, response);
      break;
    case RT_HONGBAO_LIST:
      HandleQueryHongbaoListResponse(result, response);
      break;
    case RT_SELF_GRAB_LIST:
      HandleQuerySelfGrabListResponse(result, response);
      break;
    case RT_TIP_TOTAL:
      HandleQueryTipTotalAmountResponse(result, response);
      break;
    case RT_TIP_TOP_LIST:
      HandleQueryTipTopListResponse(result, response);
      break;
    case RT_SET_PRAISE_INFO:
      HandleOnSetPraiseInfo(result, info.id, response);
      break;
    case RT_GET_PRAISE_INFO:
      HandleOnGetPraiseInfo(result, info.id, info.value, response);
      break;
    case RT_SEND_PRAISE:
      HandleOnSendPraise(result, info.id, response);
      break;
    case RT_PRAISE_TOTAL:
      HandleOnGetPraiseTotal(result, info.id, response);
      break;
    case RT_PRAISE_RECV_LIST:
      HandleOnGetPraiseRecvList(result, info.id, response);
      break;
    default:
      UC_ASSERT_AS(false, "FALSE");
      break;
  }
  if (root) cJSON_Delete(root);
}

namespace {

// A required number of a successful answer: missing, the answer fails with 10001 and 0.
DWORD Required(int& result, cJSON* response, const char* handler, const char* key) {
  if (result != 0) return 0;
  int64_t value = 0;
  if (!Number(response, key, value)) {
    LOG_ERROR("CHongbaoImp::" << handler << " cJSON get " << key << " fail...");
    result = RV_ERROR_FAILURE;
    return 0;
  }
  return Low32(value);
}

}  // namespace

void CHongbaoImp::HandleBalanceResponse(int result, cJSON* response) {
  const DWORD balance = Required(result, response, "HandleBalanceResponse", "balance");
  if (m_pSink) m_pSink->OnQueryBalance(result, balance);
}

void CHongbaoImp::HandleCreateHongbaoResponse(int result, const std::string& id) {
  if (m_pSink) m_pSink->OnCreateHongbaoResult(result, id);
}

void CHongbaoImp::HandleGrabHongbaoResponse(int result, const std::string& id, cJSON* response) {
  const DWORD amount = Required(result, response, "HandleGrabHongbaoResponse", "amount");
  if (m_pSink) m_pSink->OnGrabHongbao(result, id, amount);
}

void CHongbaoImp::HandleQueryHongbaoGrabListResponse(int result, const std::string& id, cJSON* response) {
  const std::list<CGrabInfo> list = Records<CGrabInfo>(result, response, [](cJSON* e, CGrabInfo& r) {
    ReadId(e, "userid", r.llUserId);
    ReadText(e, "username", r.strUserName);
    ReadI64(e, "time", r.llTime);
    ReadU32(e, "amount", r.dwAmount);
    ReadBest(e, r.bBest);
    return true;
  });
  if (m_pSink) m_pSink->OnQueryHongbaoGrabList(id, list);
}

void CHongbaoImp::HandleQueryHongbaoListResponse(int result, cJSON* response) {
  const std::list<CHongbaoInfo> list = Records<CHongbaoInfo>(result, response, [](cJSON* e, CHongbaoInfo& r) {
    ReadText(e, "id", r.strId);
    ReadId(e, "userid", r.llCreatorId);
    ReadText(e, "username", r.strCreatorName);
    ReadU32(e, "sum", r.dwSum);
    ReadU32(e, "count", r.dwCount);
    ReadU32(e, "timelimit", r.dwTimeLimit);
    ReadI32(e, "type", r.nType);
    ReadI64(e, "ctime", r.llCreateTime);
    ReadText(e, "comment", r.strComment);
    ReadI32(e, "state", r.nState);
    ReadI32(e, "countleft", r.nCountLeft);
    ReadU32(e, "balance", r.dwBalance);
    if (r.nType == 2) {
      ReadId(e, "touserid", r.llTargetId);
      ReadText(e, "tousername", r.strTargetName);
    }
    return true;
  });
  if (m_pSink) m_pSink->OnQueryHongbaoList(list);
}

void CHongbaoImp::HandleQuerySelfGrabListResponse(int result, cJSON* response) {
  const std::list<CUserGrabInfo> list = Records<CUserGrabInfo>(result, response, [](cJSON* e, CUserGrabInfo& r) {
    ReadText(e, "hongbaoid", r.strHongbaoId);
    ReadI64(e, "time", r.llTime);
    ReadU32(e, "amount", r.dwAmount);
    ReadId(e, "suserid", r.llSenderId);
    ReadText(e, "susername", r.strSenderName);
    ReadBest(e, r.bBest);
    return !r.strHongbaoId.empty();
  });
  if (m_pSink) m_pSink->OnQuerySelfGrabList(list);
}

void CHongbaoImp::HandleQueryTipTotalAmountResponse(int result, cJSON* response) {
  const DWORD total = Required(result, response, "HandleQueryTipTotalAmountResponse", "total");
  if (m_pSink) m_pSink->OnQueryTipTotalAmount(result, total);
}

namespace {

template <class R>
bool ReadUserTotal(cJSON* e, R& r) {
  ReadId(e, "userid", r.llUserId);
  ReadText(e, "username", r.strUserName);
  ReadU32(e, "total", r.dwTotal);
  return true;
}

}  // namespace

void CHongbaoImp::HandleQueryTipTopListResponse(int result, cJSON* response) {
  const std::list<CTipInfo> list = Records<CTipInfo>(result, response, ReadUserTotal<CTipInfo>);
  if (m_pSink) m_pSink->OnQueryTipTopList(result, list);
}

void CHongbaoImp::HandleOnUserInfo(int& result, const std::string&, cJSON* response, CPraiseUserInfo& info) {
  if (result != 0) return;
  // In this order, up to the first key that is missing: the fields read so far stay.
  const char* failed = nullptr;
  int64_t value = 0;
  if (!ReadId(response, "userid", info.llUserId)) {
    failed = "userid";
  } else if (!Text(response, "username", info.strUserName)) {
    failed = "username";
  } else {
    struct Count {
      const char* key;
      DWORD* field;
    };
    for (const Count& c : {Count{"remain", &info.dwRemain}, Count{"send", &info.dwSent}, Count{"recv", &info.dwReceived}}) {
      if (!Number(response, c.key, value)) {
        failed = c.key;
        break;
      }
      *c.field = Low32(value);
    }
  }
  if (failed) {
    LOG_THIS_ERROR("CHongbaoImp::HandleOnUserInfo cJSON get " << failed << " fail...");
    result = RV_ERROR_FAILURE;
  }
}

void CHongbaoImp::HandleOnSetPraiseInfo(int result, const std::string& id, cJSON* response) {
  CPraiseUserInfo info;
  HandleOnUserInfo(result, id, response, info);
  if (m_pSink) m_pSink->OnSetPraiseInfo(result, id, info);
}

void CHongbaoImp::HandleOnGetPraiseInfo(int result, const std::string& id, LONGLONG userId, cJSON* response) {
  CPraiseUserInfo info;
  HandleOnUserInfo(result, id, response, info);
  if (result != 0) info.llUserId = userId;
  if (m_pSink) m_pSink->OnGetPraiseInfo(result, id, info);
}

void CHongbaoImp::HandleOnSendPraise(int result, const std::string& id, cJSON* response) {
  CPraiseUserInfo info;
  HandleOnUserInfo(result, id, response, info);
  if (m_pSink) m_pSink->OnSendPraise(result, id, info);
}

void CHongbaoImp::HandleOnGetPraiseTotal(int result, const std::string& id, cJSON* response) {
  const DWORD total = Required(result, response, "HandleOnGetPraiseTotal", "total");
  if (m_pSink) m_pSink->OnGetPraiseTotal(result, id, total);
}

void CHongbaoImp::HandleOnGetPraiseRecvList(int result, const std::string& id, cJSON* response) {
  const std::list<CPraiseInfo> list = Records<CPraiseInfo>(result, response, ReadUserTotal<CPraiseInfo>);
  if (m_pSink) m_pSink->OnGetPraiseRecvList(result, id, list);
}
