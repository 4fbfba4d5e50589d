// Gifts, tips and praise: the application's requests go to the web-service client of this
// join, and its answers go to the application. The room keeps nothing about them.
#include "engine/base/log_wrapper.h"
#include "engine/room/room_impl.h"
#include "engine/sdk/corvane_impl.h"

// The pointer still belongs to m_pHongBao, and OnJoinConfirm replaces or clears it when a later
// join brings another service or no address. Fetch it anew for each request, as ROOM_GIFTS does,
// rather than keeping it.
IHongBao* RoomImpl::Gifts(const char* operation) {
  if (!m_pHongBao) LOG_THIS_WARN("RoomImpl::" << operation << ": no gifts service in this meeting");
  // The missing service is logged but not handled here: null goes back, and the caller has to test
  // it.
  return m_pHongBao.Get();
}

// The service's answer to one request: TRUE when it queued it.
#define ROOM_GIFTS(call)                        \
  do {                                          \
    IHongBao* gifts = Gifts(__func__);          \
    return gifts && gifts->call == 0 ? TRUE : FALSE; \
  } while (0)

BOOL RoomImpl::QueryBalance() {
  // The macro holds the return statement, so nothing placed after it would run. Its argument is
  // pasted behind gifts->, which makes this a call on the service, not a recursion, and its
  // arguments are evaluated only when a service exists. __func__ yields this method's name for the
  // log record.
  ROOM_GIFTS(QueryBalance());
}
// Sum, count and time limit pass through unchecked, zero included. Without a service, id keeps the
// value the caller gave it.
BOOL RoomImpl::CreateRandomHongbao(DWORD sum, DWORD count, DWORD timeLimit, BYTE type, const std::string& comment,
                                   std::string& id) {
  ROOM_GIFTS(CreateRandomHongbao(sum, count, timeLimit, type, comment, id));
}
// The recipient's ID and name are the caller's word; neither is looked up in the user list.
BOOL RoomImpl::CreateHongbaoForSomeBody(DWORD sum, DWORD timeLimit, LONGLONG toUserId, const std::string& toUserName,
                                        const std::string& comment, std::string& id) {
  ROOM_GIFTS(CreateHongbaoForSomeBody(sum, timeLimit, toUserId, toUserName, comment, id));
}
// TRUE does not mean that anything was won: the result and the amount arrive later in
// OnGrabHongbao.
BOOL RoomImpl::GrabHongbao(const std::string& id) {
  ROOM_GIFTS(GrabHongbao(id));
}
BOOL RoomImpl::QueryHongbaoGrabList(const std::string& id) {
  ROOM_GIFTS(QueryHongbaoGrabList(id));
}
BOOL RoomImpl::QueryHongbaoList() {
  ROOM_GIFTS(QueryHongbaoList());
}
BOOL RoomImpl::QuerySelfGrabList() {
  ROOM_GIFTS(QuerySelfGrabList());
}
BOOL RoomImpl::QueryTipTotalAmount() {
  ROOM_GIFTS(QueryTipTotalAmount());
}
BOOL RoomImpl::QueryTipTopList(int max) {
  // The cast leaves 10 as 10, but -1 would reach the service as 4294967295.
  ROOM_GIFTS(QueryTipTopList(static_cast<unsigned>(max)));
}
BOOL RoomImpl::SetPraiseInfo(const std::string& praiseType, DWORD total) {
  ROOM_GIFTS(SetPraiseInfo(praiseType, total));
}
BOOL RoomImpl::GetPraiseInfo(const std::string& praiseType, LONGLONG userId) {
  ROOM_GIFTS(GetPraiseInfo(praiseType, userId));
}
BOOL RoomImpl::SendPraise(const std::string& praiseType, LONGLONG toUserId, const std::string& toUserName,
                          const std::string& comment) {
  ROOM_GIFTS(SendPraise(praiseType, toUserId, toUserName, comment));
}
BOOL RoomImpl::GetPraiseTotal(const std::string& praiseType) {
  ROOM_GIFTS(GetPraiseTotal(praiseType));
}
BOOL RoomImpl::GetPraiseRecvList(const std::string& praiseType, DWORD max) {
  ROOM_GIFTS(GetPraiseRecvList(praiseType, max));
}

void RoomImpl::OnQueryBalance(int result, unsigned int balance) {
  LOG_THIS_INFO("RoomImpl::OnQueryBalance: result=" << result << ", balance=" << balance);
  // The application gets a success flag here, not the service's code: result 0 becomes 1 and any
  // other result becomes 0. The other answers that carry a result pass it on unchanged, so 0 means
  // the opposite there. The balance is handed over even after a failure.
  m_facade.OnHongbaoQueryBalance(result == 0 ? 1 : 0, balance);
}
// Random and personal creations both end here, and the answer does not say which kind it was; it
// carries only the result and the id.
void RoomImpl::OnCreateHongbaoResult(int result, const std::string& id) {
  LOG_THIS_INFO("RoomImpl::OnCreateHongbaoResult: result=" << result << ", id=" << id);
  m_facade.OnHongbaoCreate(result, id);
}
void RoomImpl::OnGrabHongbao(int result, const std::string& id, unsigned int amount) {
  LOG_THIS_INFO("RoomImpl::OnGrabHongbao: result=" << result << ", id=" << id << ", amount=" << amount);
  m_facade.OnHongbaoGrabHongbao(result, id, amount);
}
// No result code comes with this list, so an empty one is reported like any other.
void RoomImpl::OnQueryHongbaoList(const std::list<CHongbaoInfo>& list) {
  LOG_THIS_INFO("RoomImpl::OnQueryHongbaoList: size=" << list.size());
  m_facade.OnHongbaoQueryHongbaoList(list);
}
void RoomImpl::OnQueryHongbaoGrabList(const std::string& id, const std::list<CGrabInfo>& list) {
  LOG_THIS_INFO("RoomImpl::OnQueryHongbaoGrabList: id=" << id << ", size=" << list.size());
  m_facade.OnHongbaoQueryHongbaoGrabList(id, list);
}
void RoomImpl::OnQuerySelfGrabList(const std::list<CUserGrabInfo>& list) {
  LOG_THIS_INFO("RoomImpl::OnQuerySelfGrabList: size=" << list.size());
  m_facade.OnHongbaoQuerySelfGrabList(list);
}
void RoomImpl::OnQueryTipTotalAmount(int result, unsigned int amount) {
  LOG_THIS_INFO("RoomImpl::OnQueryTipTotalAmount: result=" << result << ", amount=" << amount);
  m_facade.OnTipQueryTotalAmount(result, amount);
}
void RoomImpl::OnQueryTipTopList(int result, const std::list<CTipInfo>& list) {
  LOG_THIS_INFO("RoomImpl::OnQueryTipTopList: result=" << result << ", size=" << list.size());
  m_facade.OnTipQueryTopList(result, list);
}
// The praise answers are handed on without a log record, and info is passed along by reference
// with no copy made here.
void RoomImpl::OnSetPraiseInfo(int result, const std::string& praiseType, CPraiseUserInfo& info) {
  m_facade.OnSetPraiseInfo(result, praiseType, info);
}
void RoomImpl::OnGetPraiseInfo(int result, const std::string& praiseType, CPraiseUserInfo& info) {
  m_facade.OnGetPraiseInfo(result, praiseType, info);
}
void RoomImpl::OnSendPraise(int result, const std::string& praiseType, CPraiseUserInfo& info) {
  m_facade.OnSendPraise(result, praiseType, info);
}
void RoomImpl::OnGetPraiseTotal(int result, const std::string& praiseType, unsigned int total) {
  m_facade.OnGetPraiseTotal(result, praiseType, total);
}
void RoomImpl::OnGetPraiseRecvList(int result, const std::string& praiseType, const std::list<CPraiseInfo>& list) {
  m_facade.OnGetPraiseRecvList(result, praiseType, list);
}

// Unlike the methods above, this overrides nothing in the service's sink: it reports a broadcast
// praise, not the answer to a SendPraise. Neither user ID is compared with the local user, so
// praise between two other participants is reported too.
void RoomImpl::OnSendPraiseNotify(const std::string& praiseType, long long fromUserId, long long toUserId,
                                  unsigned int time, const CPraiseUserInfo& from, const CPraiseUserInfo& to,
                                  const std::string& comment) {
  LOG_THIS_INFO("RoomImpl::OnSendPraiseNotify: type=" << praiseType << ", from=" << fromUserId << ", to=" << toUserId
                                                      << ", time=" << time << ", comment=" << comment);
  m_facade.OnSendPraiseNotify(praiseType, fromUserId, toUserId, time, from, to, comment);
}
