// CHongbaoImp, the service's answers: each JSON answer read into its result code and records and
// handed to the sink.
#include "engine/gifts/hongbao_imp.h"

#include <cjson/cJSON.h>

#include <cmath>
#include <cstdlib>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/http/http_text.h"
#include "engine/thread/assert_as.h"

namespace {

// A JSON number truncated toward zero into 64 bits; beyond the range it saturates, NaN is 0.
int64_t Truncated(double value) {
  // Tested first because every comparison with NaN is false, so it would reach the cast, where
  // converting it is undefined behaviour.
  if (std::isnan(value)) return 0;
  // As a double this constant rounds up to 2^63, one past the largest int64_t, so ">=" stops
  // exactly the values the cast could not hold. Below it the cast drops the fraction: 12.9 becomes
  // 12.
  if (value >= 9223372036854775807.0) return INT64_MAX;
  if (value <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(value);
}

// Keys match by exact case. A null object gives null, so lookups can be chained onto a missing
// "response" without a test at each step.
cJSON* Member(cJSON* object, const char* key) {
  return object ? cJSON_GetObjectItemCaseSensitive(object, key) : nullptr;
}

// Out is written only on success, which is what lets the readers below keep a field's default. A
// number in quotes does not count: "7" fails.
bool Number(cJSON* object, const char* key, int64_t& out) {
  cJSON* item = Member(object, key);
  if (!cJSON_IsNumber(item)) return false;
  out = Truncated(item->valuedouble);
  return true;
}

// Copies the text out of the tree, so records stay valid after HandleAnswer deletes it.
bool Text(cJSON* object, const char* key, std::string& out) {
  cJSON* item = Member(object, key);
  if (!cJSON_IsString(item) || !item->valuestring) return false;
  out = item->valuestring;
  return true;
}

// The low 32 bits of a truncated number, unsigned or signed.
DWORD Low32(int64_t value) {
  // Works on the bit pattern, so -1 gives 4294967295. So does 1e30, which first saturates to
  // INT64_MAX, whose low 32 bits are all ones.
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

// The value has passed through a double, which holds every whole number exactly only up to 2^53; a
// time such as 1700000000123 is well inside that.
void ReadI64(cJSON* object, const char* key, LONGLONG& out) {
  int64_t value = 0;
  if (Number(object, key, value)) out = value;
}

// The return value is dropped on purpose: in list records a missing text is no error.
void ReadText(cJSON* object, const char* key, std::string& out) {
  Text(object, key, out);
}

// A user ID sent as a string of decimal digits.
bool ReadId(cJSON* object, const char* key, LONGLONG& out) {
  std::string text;
  if (!Text(object, key, text)) return false;
  // Parsing skips leading spaces and stops at the first character that is no digit: "  -12abc"
  // gives -12, and text without digits gives 0. Any string counts as read; a bare JSON number such
  // as 9 does not.
  out = std::strtoll(text.c_str(), nullptr, 10);
  return true;
}

void ReadBest(cJSON* object, bool& out) {
  // Unlike the readers above this one writes in every case: a missing key, or 1 instead of true,
  // gives false.
  out = cJSON_IsTrue(Member(object, "best")) != 0;
}

// One record per element of the array, in order; nothing unless the answer succeeded.
template <class R, class F>
std::list<R> Records(int result, cJSON* response, F read) {
  // A failed answer and a response that is no array both give an empty list, so callers without a
  // result code in their sink call cannot tell these apart from an empty one.
  std::list<R> list;
  if (result != 0 || !cJSON_IsArray(response)) return list;
  cJSON* element = nullptr;
  cJSON_ArrayForEach(element, response) {
    // A fresh record for each element, so nothing carries over from the one before. An element
    // that is no object still yields a record of defaults unless read rejects it.
    R record;
    if (read(element, record)) list.push_back(record);
  }
  return list;
}
}  // namespace

void CHongbaoImp::HandleAnswer(const CRequestInfo& info, const std::string& body) {
  cJSON* root = cJSON_ParseWithLength(body.data(), body.size());
  // Failure is the starting value, so a body that is no JSON, or whose "rc" is missing or not a
  // number, is reported as failed without further tests.
  int result = RV_ERROR_FAILURE;
  cJSON* response = nullptr;
  if (!root) {
    LOG_THIS_WARN("CHongbaoImp::OnRequestEnd cJSON_Parse fail...");
  } else {
    response = Member(root, "response");
    int64_t rc = 0;
    if (Number(root, "rc", rc)) {
      result = Low32Signed(rc);
      // After this a result of 0 guarantees a non-null response, though not its type. With another
      // code the response may be null, and handlers must look at the result first.
      if (result == 0 && !response) result = RV_ERROR_FAILURE;
    }
  }
  // The handler is chosen by the request's type, as the answer itself does not say what it
  // answers. ID and value also come from the request.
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
  // The response points into this tree, so it is deleted only after the handler and its sink call
  // have returned.
  if (root) cJSON_Delete(root);
}

namespace {

// A required number of a successful answer: missing, the answer fails with 10001 and 0.
DWORD Required(int& result, cJSON* response, const char* handler, const char* key) {
  // A code from the service passes through unchanged, and the value is 0 even if the answer
  // carries one: rc 3 with balance 5 reports 3 and 0.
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
  // Read in a statement of its own because Required may change result. Inside the sink call's
  // argument list the order of evaluation is not fixed, and the old code could be passed.
  const DWORD balance = Required(result, response, "HandleBalanceResponse", "balance");
  if (m_pSink) m_pSink->OnQueryBalance(result, balance);
}

// The ID is the one made for the request; nothing in the response is read, though a success
// without one was already turned into a failure.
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
  // This sink call carries no result code, so a failed query arrives as the gift's ID with an
  // empty list.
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
    // Relies on "type" having been read above. For other types the target fields keep their
    // defaults even if the answer has them.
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
    // An entry without a gift ID is dropped here, while the other lists keep incomplete entries.
    return !r.strHongbaoId.empty();
  });
  if (m_pSink) m_pSink->OnQuerySelfGrabList(list);
}

void CHongbaoImp::HandleQueryTipTotalAmountResponse(int result, cJSON* response) {
  const DWORD total = Required(result, response, "HandleQueryTipTotalAmountResponse", "total");
  if (m_pSink) m_pSink->OnQueryTipTotalAmount(result, total);
}

namespace {

// Serves tips and praise alike, since both record types use the same three field names; each
// element is kept.
template <class R>
bool ReadUserTotal(cJSON* e, R& r) {
  ReadId(e, "userid", r.llUserId);
  ReadText(e, "username", r.strUserName);
  ReadU32(e, "total", r.dwTotal);
  return true;
}

}  // namespace

void CHongbaoImp::HandleQueryTipTopListResponse(int result, cJSON* response) {
  // The result is passed on unchanged: a successful answer whose response is an object, not an
  // array, reports 0 with an empty list.
  const std::list<CTipInfo> list = Records<CTipInfo>(result, response, ReadUserTotal<CTipInfo>);
  if (m_pSink) m_pSink->OnQueryTipTopList(result, list);
}

// Result is changed in place, so callers must run this before they use their code. On an error
// code info keeps its defaults.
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
    // The order of this table decides what survives a gap: with "send" missing, remain is filled
    // and received stays 0 even if "recv" is there.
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
  // Overwrites even an ID that was read before a later key was missing, so a failure always names
  // the user that was asked about.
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
  // An entry with only a user ID stays in the list with an empty name and a total of 0.
  const std::list<CPraiseInfo> list = Records<CPraiseInfo>(result, response, ReadUserTotal<CPraiseInfo>);
  if (m_pSink) m_pSink->OnGetPraiseRecvList(result, id, list);
}
