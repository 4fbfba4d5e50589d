#include "engine/conference/simple_session.h"

#include <vector>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/conference/simple_conf_wrapper.h"
#include "engine/thread/assert_as.h"

namespace {

// A window onto the caller's bytes; nothing is copied (the session copies what it keeps).
CDataPackage Wrap(const BYTE* data, DWORD len) {
  return CDataPackage(len, reinterpret_cast<const char*>(data), CDataPackage::DONT_DELETE, len);
}

}  // namespace

CSimpleSession::CSimpleSession(uint16 sessType, IUCSession* session, CSimpleConfWrapper* wrapper)
    : m_sessType(sessType), m_session(session), m_pWrapper(wrapper) {
  if (m_session) m_session->Init(this);
}

CSimpleSession::~CSimpleSession() {
  Detach();
}

void CSimpleSession::Detach() {
  if (!m_session) return;
  CSmartPointer<IUCSession> session = m_session;
  m_session = nullptr;
  session->Init(nullptr);
}

void CSimpleSession::Clear() {
  // The facade goes: a module that keeps this object must not reach it any more.
  m_pWrapper = nullptr;
  if (!m_session) return;
  m_session->Unregister(0);
  Detach();
}

int CSimpleSession::Register(IMeetingSessionSink* pSink, BOOL, IFileBlockSink* pFileSink) {
  if (!m_session) {
    UC_ASSERT_AS(false, "m_session.Get()");
    return RV_ERROR_NOT_OPEN;
  }
  m_pSink = pSink;
  m_pFileSink = pFileSink;
  return m_session->Register();
}

void CSimpleSession::QueryUserID(DWORD id, DWORD& out) {
  if (m_session) m_session->QueryUserID(id, out);
}

int CSimpleSession::UpdateResource(DWORD count, CUpdateResource* list) {
  if (!m_session) {
    UC_ASSERT_AS(false, "m_session.Get()");
    return RV_ERROR_NOT_OPEN;
  }
  if (count == 0) return 0;
  if (!list || !m_pWrapper) return RV_ERROR_INVALID_ARG;
  std::vector<CUCUpdateResource> entries(count);
  for (CUCUpdateResource& e : entries) {
    e.m_resource.m_wType = 255;
    e.m_resource.m_dwId = 0xFFFFFFFF;
  }
  m_pWrapper->ResourceUpdate2Platform(list, count, entries.data());
  // Owners travel as this session's IDs; an owner the facade does not know stays as it was set.
  for (DWORD i = 0; i < count; ++i) {
    const DWORD node = m_pWrapper->GetUserIDByGlobalID(list[i].m_resource.m_llId);
    if (node) QueryUserID(node, entries[i].m_resource.m_dwId);
  }
  return m_session->UpdateResource(count, entries.data());
}

int CSimpleSession::Send(DWORD destId, DATAFLAG flag, const BYTE* data, DWORD len, BOOL mark) {
  CDataPackage pkg = Wrap(data, len);
  return m_session->SendData(destId, flag, pkg, mark);
}

int CSimpleSession::Unicast(int64 llGlobalUserID, DATAFLAG flag, const BYTE* data, DWORD len) {
  if (!m_session) {
    UC_ASSERT_AS(false, "m_session.Get()");
    return RV_ERROR_NOT_OPEN;
  }
  const DWORD node = m_pWrapper ? m_pWrapper->GetUserIDByGlobalID(llGlobalUserID) : 0;
  LOG_THIS_INFO("CSimpleSession::Unicast,llGlobalUserID=" << llGlobalUserID << ", dwUserID=" << node);
  if (node == 0) return RV_ERROR_FAILURE;
  DWORD inSession = 0;
  m_session->QueryUserID(node, inSession);
  LOG_THIS_INFO(", dwInSession=" << inSession);
  return Send(inSession, flag, data, len, 0);
}

int CSimpleSession::Multicast(DWORD destId, DATAFLAG flag, const BYTE* data, DWORD len, BOOL mark) {
  if (!m_session) {
    UC_ASSERT_AS(false, "m_session.Get()");
    return RV_ERROR_NOT_OPEN;
  }
  return Send(destId, flag, data, len, mark);
}

int CSimpleSession::Send2Svr(BOOL bRoot, DATAFLAG flag, const BYTE* data, DWORD len, BOOL mark) {
  if (!m_session) {
    UC_ASSERT_AS(false, "m_session.Get()");
    return RV_ERROR_NOT_OPEN;
  }
  return Send(bRoot ? m_dwRootSvrID : m_dwSvrID, flag, data, len, mark);
}

int CSimpleSession::SetUserData(const std::string& key, const std::string& value) {
  if (!m_session) {
    UC_ASSERT_AS(false, "m_session");
    return RV_ERROR_WRONG_STATE;
  }
  return m_session->SetUserData(key, value);
}

int CSimpleSession::SetUserData(const std::string& key, int64 value) {
  if (!m_session) {
    UC_ASSERT_AS(false, "m_session");
    return RV_ERROR_WRONG_STATE;
  }
  return m_session->SetUserData(key, static_cast<long long>(value));
}

int CSimpleSession::SetToken(const std::string& name, BOOL bSetOrRemove, const std::string& desc, BOOL bClientOwner) {
  if (!m_session) {
    UC_ASSERT_AS(false, "m_session");
    return RV_ERROR_WRONG_STATE;
  }
  return m_session->SetToken(name, bSetOrRemove, desc, bClientOwner);
}

int64 CSimpleSession::GetGlobalUserID(DWORD id) {
  return m_pWrapper ? m_pWrapper->GetGlobalIDByUserID(CSimpleConfWrapper::UserNode(id)) : 0;
}

int CSimpleSession::AllocFileHandle(DWORD value) {
  if (!m_session) {
    UC_ASSERT_AS(false, "m_session");
    return RV_ERROR_WRONG_STATE;
  }
  return m_session->AllocFileHandle(value);
}

int CSimpleSession::SendCacheData(DWORD dwFileHandle, DWORD dwBlockID, const std::string& data, BOOL flag) {
  if (!m_session) {
    UC_ASSERT_AS(false, "m_session");
    return RV_ERROR_WRONG_STATE;
  }
  CDataPackage pkg = Wrap(reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
  return m_session->SendCacheData(dwFileHandle, dwBlockID, pkg, flag);
}

int CSimpleSession::SetFirstCacheData(DWORD dwFileHandle, DWORD dwBlockID) {
  return m_session ? m_session->SetFirstCacheData(dwFileHandle, dwBlockID) : RV_ERROR_FAILURE;
}

int CSimpleSession::CancelCacheData(DWORD dwFileHandle) {
  return m_session ? m_session->CancelCacheData(dwFileHandle) : RV_ERROR_FAILURE;
}

int CSimpleSession::RequestCacheData(DWORD dwFileHandle, DWORD dwBlockID, CRPriority priority, BOOL direct) {
  return m_session ? m_session->RequestCacheData(dwFileHandle, dwBlockID, priority, direct) : RV_ERROR_FAILURE;
}

int CSimpleSession::CancelRequestCacheData(DWORD dwFileHandle) {
  return m_session ? m_session->CancelRequestCacheData(dwFileHandle) : RV_ERROR_FAILURE;
}

int CSimpleSession::ResetFileHandleOwner(DWORD dwFileHandle, BOOL bOwner, DWORD value) {
  return m_session ? m_session->ResetFileHandleOwner(dwFileHandle, bOwner, value) : RV_ERROR_FAILURE;
}

void CSimpleSession::OnRegisterConfirm(int result, DWORD userId, DWORD svrId, const CUCResource* resources,
                                       DWORD count) {
  CSmartPointer<CSimpleSession> self(this);
  LOG_THIS_INFO("CSimpleSession::OnRegisterConfirm,nResult=" << result << ", userid=" << userId
                                                             << ", type=" << m_sessType);
  if (result == 0 || result == 0x1000) {
    m_dwUserMeetingID = userId;
    m_dwSvrID = svrId;
    if (m_session) m_session->GetOpt(SESS_OPT_ROOT_SVR_ID, &m_dwRootSvrID);
  }
  if (!m_pSink) return;
  std::vector<CSimpleResource> entries(resources ? count : 0);
  for (CSimpleResource& e : entries) {
    e.m_wType = 0;
    e.m_llId = 0;
    e.m_dwValue = 0xFFFFFFFF;
  }
  if (m_pWrapper && !entries.empty()) m_pWrapper->Resource2Simple(resources, count, entries.data());
  m_pSink->OnRegisterConfirm(result, entries.empty() ? nullptr : entries.data(), static_cast<DWORD>(entries.size()),
                             m_pFileSink ? static_cast<IFileBlock*>(this) : nullptr);
}

void CSimpleSession::OnUnRegister(int reason) {
  CSmartPointer<CSimpleSession> self(this);
  Detach();
  if (m_pSink) m_pSink->OnUnRegister(reason);
}

void CSimpleSession::OnUpdateResource(DWORD count, CUCUpdateResource* list) {
  if (count == 0 || !m_pSink || !list || !m_pWrapper) return;
  std::vector<CUpdateResource> entries(count);
  m_pWrapper->ResourceUpdate2Simple(list, count, entries.data());
  m_pSink->OnUpdateResource(count, entries.data());
}

void CSimpleSession::OnReceiveData(DWORD destId, DWORD srcId, WORD flag, CDataPackage& data) {
  if (!m_pSink) return;
  const std::string bytes = data.FlattenPackage();
  const int64 sender = m_pWrapper ? m_pWrapper->GetGlobalIDByUserID(srcId) : 0;
  const auto* p = reinterpret_cast<const BYTE*>(bytes.data());
  const auto len = static_cast<DWORD>(bytes.size());
  if (destId <= 1022)
    m_pSink->OnBroadcast(flag, sender, destId, p, len);
  else
    m_pSink->OnUnicast(flag, sender, p, len);
}

void CSimpleSession::OnAllocFileHandle(DWORD first, DWORD second) {
  if (m_pFileSink) m_pFileSink->OnAllocFileHandle(first, second);
}

void CSimpleSession::OnSendCacheData(DWORD fileHandle, DWORD blockId, int result) {
  if (m_pFileSink) m_pFileSink->OnSendCacheData(fileHandle, blockId, result);
}

void CSimpleSession::OnRequestCacheData(DWORD fileHandle, DWORD blockId, CDataPackage& data) {
  LOG_THIS_INFO("CSimpleSession::OnRequestCacheData, dwFileHandle=" << fileHandle << ", dwBlockID=" << blockId
                                                                   << ",m_pFileSink=" << m_pFileSink);
  const std::string bytes = data.FlattenPackage();
  if (m_pFileSink)
    m_pFileSink->OnRequestCacheData(fileHandle, blockId, reinterpret_cast<const BYTE*>(bytes.data()),
                                    static_cast<DWORD>(bytes.size()));
}

void CSimpleSession::OnSessionNotify(DWORD kind, void* data) {
  if (m_pSink) m_pSink->OnSessionNotify(kind, data);
}

void CSimpleSession::OnSetUserData(const std::string& key, const std::string& value) {
  LOG_THIS_INFO("CSimpleSession::OnSetUserData,strKey" << key << ",strValue=" << value);
  if (m_pSink) m_pSink->OnSetUserData(key, value);
}

void CSimpleSession::OnSetUserData(const std::string& key, long long value) {
  LOG_THIS_INFO("CSimpleSession::OnSetUserData,strKey" << key << ",llValue=" << value);
  if (m_pSink) m_pSink->OnSetUserData(key, static_cast<int64>(value));
}

void CSimpleSession::OnTokenSetConfirm(int result, const std::string& name, const std::string& desc, BOOL set) {
  if (m_pSink) m_pSink->OnTokenSetConfirm(result, name, desc, set);
}

void CSimpleSession::OnTokenSetIndication(DWORD owner, const std::string& name, const std::string& desc, BOOL set) {
  if (!m_pSink) return;
  // Every participant's session ID lies as far from its room ID as this participant's own.
  const uint32 roomNode = owner - m_dwUserMeetingID + (m_pWrapper ? m_pWrapper->GetRoomUserID() : 0);
  m_pSink->OnTokenSetIndication(m_pWrapper ? m_pWrapper->GetGlobalIDByUserID(roomNode) : 0, name, desc, set);
}

void CSimpleSession::OnSendResult(DWORD ticket, DWORD, DATAFLAG, int result) {
  if (m_pSink) m_pSink->OnSendResult(ticket, result);
}
