// The module session's file-block relays to the conference's cache, the cache messages from the
// server, and the session's calls into the conference beside its links.
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/conference/arm_conf.h"
#include "engine/conference/arm_session.h"
#include "engine/thread/assert_as.h"
#include "engine/pdu/session_cache_pdu.h"

void CArmSession::SharingChannel(uint32 channel, uint8 bAdd) {
  if (CArmConf* conf = Conf()) conf->ASChannel(channel, bAdd);
}

void CArmSession::BufferAV(uint8 bBuffer) {
  if (CArmConf* conf = Conf()) conf->BufferAV(bBuffer);
}

CArmCacheMgr* CArmSession::CacheMgr() const {
  CArmConf* conf = Conf();
  return conf ? conf->GetCacheMgr() : nullptr;
}

void CArmSession::CacheSessionFailover() {
  if (CArmCacheMgr* mgr = CacheMgr()) mgr->SessionFailover(nSessionType, m_dwUserID, IsFailover());
}

int CArmSession::SendCacheData(DWORD fileHandle, DWORD blockId, CDataPackage& data, BOOL flag) {
  CArmCacheMgr* mgr = CacheMgr();
  return mgr ? mgr->SendCacheData(m_dwUserID, fileHandle, blockId, data, nSessionType, flag) : RV_ERROR_WRONG_STATE;
}

int CArmSession::SetFirstCacheData(DWORD fileHandle, DWORD blockId) {
  CArmCacheMgr* mgr = CacheMgr();
  return mgr ? mgr->SetFirstCacheData(fileHandle, blockId) : RV_ERROR_WRONG_STATE;
}

int CArmSession::CancelCacheData(DWORD fileHandle) {
  CArmCacheMgr* mgr = CacheMgr();
  return mgr ? mgr->CancelCacheData(fileHandle) : RV_ERROR_WRONG_STATE;
}

int CArmSession::RequestCacheData(DWORD fileHandle, DWORD blockId, CRPriority priority, BOOL direct) {
  CArmCacheMgr* mgr = CacheMgr();
  if (!mgr) return 0;
  CSmartPointer<CArmSession> self(this);
  if (mgr->RequestCacheData(m_dwUserID, fileHandle, blockId, priority, nSessionType, direct) == 0 && m_pSink)
    DeliverBlock(fileHandle, blockId);
  return 0;
}

int CArmSession::CancelRequestCacheData(DWORD fileHandle) {
  CArmCacheMgr* mgr = CacheMgr();
  return mgr ? mgr->CancelRequestCacheData(fileHandle) : RV_ERROR_WRONG_STATE;
}

int CArmSession::ResetFileHandleOwner(DWORD fileHandle, BOOL bOwner, DWORD) {
  CArmCacheMgr* mgr = CacheMgr();
  return mgr ? mgr->ResetFileHandleOwner(fileHandle, m_dwUserID, bOwner, IsFailover()) : RV_ERROR_WRONG_STATE;
}

void CArmSession::DeliverBlock(DWORD fileHandle, DWORD blockId) {
  CArmCacheMgr* mgr = CacheMgr();
  CDataPackage* data = mgr ? mgr->GetCacheData(fileHandle, blockId) : nullptr;
  if (!data) {
    UC_ASSERT_AS(false, "data");
    return;
  }
  m_pSink->OnRequestCacheData(fileHandle, blockId, *data);
}

void CArmSession::HandleCacheSendConfirm(CUcPduBase& pdu) {
  auto& rspn = static_cast<CUcSvrSessSendCacheDataRspn&>(pdu);
  if (rspn.GetResult() != 0) return;
  if (CArmCacheMgr* mgr = CacheMgr()) mgr->HandleCacheDataSendConfirm(rspn.GetFileHandle(), rspn.GetBlockId());
  if (m_pSink) m_pSink->OnSendCacheData(rspn.GetFileHandle(), rspn.GetBlockId(), 0);
}

int CArmSession::HandleCacheData(CUcPduBase& pdu) {
  auto& rspn = static_cast<CUcSvrRequestCacheDataRspn&>(pdu);
  CArmCacheMgr* mgr = CacheMgr();
  if (!mgr) return RV_ERROR_WRONG_STATE;
  CDataPackage empty(0);
  const int rv = mgr->HandleCacheDataReveive(rspn.GetFileHandle(), rspn.GetBlockId(), rspn.GetBlockLength(),
                                             rspn.GetOffset(), rspn.GetData() ? *rspn.GetData() : empty);
  if (rv == 0 && m_pSink) DeliverBlock(rspn.GetFileHandle(), rspn.GetBlockId());
  return rv;
}

void CArmSession::HandleCacheURL(CUcPduBase& pdu) {
  auto& rspn = static_cast<CUcSvrRequestCacheDataRspnEx&>(pdu);
  if (CArmCacheMgr* mgr = CacheMgr()) mgr->HandleCacheURL(rspn.GetFileHandle(), rspn.GetBlockId(), rspn.GetUrl(), rspn.GetDstId());
}
