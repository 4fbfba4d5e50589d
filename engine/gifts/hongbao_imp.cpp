// CHongbaoImp: the gifts, tips and praise client of the web service; its making, the requests of
// each operation, queued and sent one at a time (hongbao_imp_answers.cpp reads the answers).
#include "engine/gifts/hongbao_imp.h"

#include <cstdio>
#include <cstdlib>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/tick_count.h"
#include "engine/base/util_api.h"
#include "engine/http/http_text.h"
#include "engine/thread/assert_as.h"

// Turns each call into a complete URL, puts it at the back of a list, and keeps the entry at the
// front while the HTTP request works on it. The typed SendRequest adds an entry and starts the
// front one if nothing runs; OnRequestEnd takes the front entry off, passes it with the body to
// HandleAnswer, then starts the next. The flag m_bRequesting and the list's front must stay in
// step, since a report is matched to its request by position alone. The constructor decides once,
// in m_bUsable, whether requests are accepted.
CHongbaoImp* CHongbaoImp::s_instance = nullptr;

namespace {

// The length is passed along with the bytes, so the text is encoded by its size and not up to a
// terminator.
std::string Encoded(const std::string& text) {
  std::string out;
  CUtilAPI::URLEncode(reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()), out);
  return out;
}

std::string Unsigned(unsigned long long value) {
  return std::to_string(value);
}

}  // namespace

CHongbaoImp::CHongbaoImp(const std::string& strAddress, const std::string& confId, long long siteId,
                         long long userId, ServiceType serviceType, const std::string& albAddress,
                         const std::string& userName, IHongBaoSink* pSink) {
  // The constructor goes on after this check, and the newest client becomes s_instance even if an
  // older one is still alive.
  if (s_instance) UC_ASSERT_AS(false, "!s_instance");
  s_instance = this;
  if (strAddress.empty() || !pSink) {
    // Nothing to reach: the client keeps nothing and refuses every request.
    UC_ASSERT_AS(false, "!strAddress.empty() && pSink");
    return;
  }
  // Set only past the check above. SendRequest tests this flag, so a client that returned early
  // answers RV_ERROR_WRONG_STATE to a balance query instead of using its null sink.
  m_bUsable = true;
  m_pSink = pSink;
  m_strAddress = strAddress;
  // back() needs a non-empty string, which the check above guarantees. Url() joins without a
  // separator and counts on this slash: "/gifts" becomes "/gifts/", then
  // "/gifts/getConfBalance?...".
  if (m_strAddress.back() != '/') m_strAddress += '/';
  m_strConfId = confId;
  m_siteId = siteId;
  m_userId = userId;
  m_serviceType = serviceType;
  m_strAlbAddress = albAddress;
  // Encoded once here and stored. Identity() and LocalUser() must insert the stored forms as they
  // are; encoding them again would turn each "%" into "%25".
  m_strAlbEncoded = Encoded(albAddress);
  m_strUserName = Encoded(userName);
}

CHongbaoImp::~CHongbaoImp() {
  // A newer client may already have taken s_instance over, as when a holder replaces one client by
  // another; clearing it without the test would lose the newer one.
  if (s_instance == this) s_instance = nullptr;
  m_reqList.clear();
  // The request goes with its reconnect timer: no retry is made for a client that is gone.
  m_request = nullptr;
}

// URLs already in the list are finished text and keep the name they were built with.
void CHongbaoImp::UpdateUserName(const std::string& strUserName) {
  m_strUserName = Encoded(strUserName);
}

std::string CHongbaoImp::Identity() const {
  return "siteid=" + Unsigned(static_cast<unsigned long long>(m_siteId)) + "&confid=" + Encoded(m_strConfId) +
         "&servicetype=" + Unsigned(static_cast<uint32_t>(m_serviceType)) + "&alb=" + m_strAlbEncoded;
}

// The buffer fits the longest ID: 10 digits for the tick count and up to 20 for each 64-bit number
// make 50, plus the terminator. A tick count of 5000 with site 7 and user 9 gives "500079".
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

// The type is reduced to a yes or no: 2 is sent as "type=1", and only 0 as "type=0". The sink
// later hears the same ID again, so the caller can match the answer to this call.
int CHongbaoImp::CreateRandomHongbao(unsigned int sum, unsigned int count, unsigned int timeLimit, unsigned char type,
                                     const std::string& comment, std::string& id) {
  // Checked here as well as in SendRequest so that a refused call leaves the caller's id
  // untouched. Past this point id is filled even if sending fails, so the return code decides
  // whether it means anything.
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
  // The count is fixed at 1, and the time limit picks the type: 0 gives type 3, while 30 gives
  // type 2. A negative toUserId is sent as its unsigned 64-bit value, and an empty name as the
  // word "any".
  std::string query = "id=" + Encoded(id) + "&" + Identity() + "&" + LocalUser() + "&sum=" + Unsigned(sum) + "&count=1&type=" + (timeLimit == 0 ? "3" : "2") +
                      "&timelimit=" + Unsigned(timeLimit) +
                      "&touserid=" + Unsigned(static_cast<unsigned long long>(toUserId)) +
                      "&tousername=" + (toUserName.empty() ? std::string("any") : Encoded(toUserName));
  if (!comment.empty()) query += "&comment=" + Encoded(comment);
  return SendRequest(RT_CREATE_FOR_SOMEBODY, id, Url("createHongbao", query), 0);
}

int CHongbaoImp::GrabHongbao(const std::string& id) {
  // Tested before the client's usability, so an empty ID gives RV_ERROR_INVALID_ARG even from a
  // client that refuses everything else.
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

// The user asked about also travels as the request's value, so that a failed answer, which may
// name nobody, can still be reported for that user.
int CHongbaoImp::GetPraiseInfo(const std::string& praiseType, long long userId) {
  const std::string query = Identity() + "&praisetype=" + Encoded(praiseType) + "&userid=" +
                            Unsigned(static_cast<unsigned long long>(userId));
  return SendRequest(RT_GET_PRAISE_INFO, praiseType, Url("getPraiseInfo", query), userId);
}

// The comment key is sent even when the text is empty, unlike in the gift requests, which leave it
// out.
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
  // Added before the check for a running request, so RV_OK can mean no more than "queued"; the
  // outcome then arrives through the sink.
  m_reqList.push_back(info);
  if (m_bRequesting) return RV_OK;
  const int rv = SendRequest();
  // Equal addresses of back and front mean the list holds one entry, the one just added, so the
  // refusal belongs to this caller. No sink call is made for it.
  if (rv != RV_OK && !m_reqList.empty() && &m_reqList.back() == &m_reqList.front()) {
    // Refused at once: the caller has the code; the request is not left to block the queue.
    m_reqList.pop_front();
    m_bRequesting = false;
  }
  return rv;
}

// The front entry is not removed when sent, because OnRequestEnd still needs its type, ID and
// value. QueuedCount() therefore includes the request in flight.
int CHongbaoImp::SendRequest() {
  if (m_bRequesting || m_reqList.empty()) return RV_OK;
  // Made on first use and then reused for each later request, which works because no two run at
  // once.
  if (!m_request) {
    m_request = CreateHttpRequest();
    if (!m_request) return RV_ERROR_NO_MEMORY;
  }
  // A refusal by Get leaves this flag set and the entry in place; clearing and removing are left
  // to the callers.
  m_bRequesting = true;
  const int rv = m_request->Get(m_reqList.front().url, this, kRetries, 0);
  if (rv != RV_OK)
    LOG_THIS_WARN("CHongbaoImp::SendRequest, refused, rv=" << rv << ", url="
                                                           << CHttpText::LogExcerpt(m_reqList.front().url, 200));
  return rv;
}

// The result code is ignored: success or failure is judged from the body alone, and an empty body
// ends as RV_ERROR_FAILURE in HandleAnswer.
void CHongbaoImp::OnRequestEnd(int, IHttpRequest*, CDataPackage& body) {
  if (m_reqList.empty()) return;
  CSmartPointer<CHongbaoImp> hold(this);  // the sink may release us while it hears the answer
  m_bRequesting = false;
  // A copy, because pop_front destroys the entry. Both the removal and the cleared flag must come
  // before HandleAnswer: a request made inside the sink call sends the front at once, and would
  // otherwise repeat the one just answered or wait.
  const CRequestInfo info = m_reqList.front();
  m_reqList.pop_front();
  HandleAnswer(info, body.FlattenPackage());
  // The next request; one the HTTP request refuses at once is answered as unreachable, so the
  // queue never stalls behind it.
  while (!m_bRequesting && !m_reqList.empty()) {
    // The sink may already have started a request during HandleAnswer; the loop's condition then
    // ends it without a second send.
    if (SendRequest() == RV_OK) break;
    m_bRequesting = false;
    const CRequestInfo refused = m_reqList.front();
    m_reqList.pop_front();
    // The empty body cannot be parsed, so the handler reports RV_ERROR_FAILURE with the request's
    // own ID. Each turn removes one entry before its sink call, as above.
    HandleAnswer(refused, std::string());
  }
}
