// The module session's file-block relays and the session's calls into the conference beside
// its links. The conference's file-block cache is not part of this build yet: the relays answer
// RV_ERROR_NOT_IMPLEMENTED and the cache messages from the server are logged and dropped.
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/conference/arm_session.h"
#include "engine/pdu/session_cache_pdu.h"

void CArmSession::SharingChannel(uint32 channel, uint8 bAdd) {
  LOG_THIS_INFO("CArmSession::SharingChannel, channel=" << channel << ", add=" << static_cast<int>(bAdd));
}

void CArmSession::BufferAV(uint8 bBuffer) {
  LOG_THIS_INFO("CArmSession::BufferAV, buffer=" << static_cast<int>(bBuffer));
}

void CArmSession::CacheSessionFailover() {}

int CArmSession::SendCacheData(DWORD, DWORD, CDataPackage&, BOOL) {
  return RV_ERROR_NOT_IMPLEMENTED;
}

int CArmSession::SetFirstCacheData(DWORD, DWORD) {
  return RV_ERROR_NOT_IMPLEMENTED;
}

int CArmSession::CancelCacheData(DWORD) {
  return RV_ERROR_NOT_IMPLEMENTED;
}

int CArmSession::RequestCacheData(DWORD, DWORD, CRPriority, BOOL) {
  return RV_ERROR_NOT_IMPLEMENTED;
}

int CArmSession::CancelRequestCacheData(DWORD) {
  return RV_ERROR_NOT_IMPLEMENTED;
}

int CArmSession::ResetFileHandleOwner(DWORD, BOOL, DWORD) {
  return RV_ERROR_NOT_IMPLEMENTED;
}

void CArmSession::HandleCacheSendConfirm(CUcPduBase& pdu) {
  LOG_THIS_WARN("CArmSession::HandleCacheSendConfirm, no file-block cache, dst=" << pdu.GetDstId());
}

int CArmSession::HandleCacheData(CUcPduBase& pdu) {
  LOG_THIS_WARN("CArmSession::HandleCacheData, no file-block cache, dst=" << pdu.GetDstId());
  return RV_ERROR_NOT_FOUND;
}

void CArmSession::HandleCacheURL(CUcPduBase& pdu) {
  LOG_THIS_WARN("CArmSession::HandleCacheURL, no file-block cache, dst=" << pdu.GetDstId());
}
