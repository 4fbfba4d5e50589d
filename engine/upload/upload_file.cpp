#include "engine/upload/upload_file.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/net/net_address.h"
#include "engine/upload/upload_pdu.h"
#include "engine/upload/upload_service.h"
#include "engine/thread/assert_as.h"
#include "engine/tp/tp_mgr.h"

namespace {

// The host of an "http://" URL (up to its port or path) at port 443; other text unchanged.
std::string NodeAddress(const std::string& svr) {
  const std::string scheme = "http://";
  const size_t at = svr.find(scheme);
  if (at == std::string::npos) return svr;
  const size_t begin = at + scheme.size();
  size_t end = svr.find(':', begin);
  if (end == std::string::npos) end = svr.find('/', begin);
  const std::string host = svr.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  return "tcp://" + host + ":443";
}

CTimeValueWrapper Milliseconds(unsigned ms) {
  return CTimeValueWrapper(static_cast<long>(ms / 1000), static_cast<long>(ms % 1000) * 1000);
}

}  // namespace

CUploadFile::CUploadFile(const std::string& svr, CUploadService* service)
    : m_svr(NodeAddress(svr)), m_pService(service), m_buffer(new unsigned char[kBlockSize]) {}

CUploadFile::~CUploadFile() {
  Close(true);
  m_reconnectTimer.Cancel();
  delete[] m_buffer;
}

void CUploadFile::SetPacing(unsigned blocksPerBurst, unsigned intervalMs) {
  m_blocksPerBurst = blocksPerBurst ? blocksPerBurst : 1;
  m_burstIntervalMs = intervalMs ? intervalMs : 1;
}

int CUploadFile::UploadFile(const std::string& file, int nUploadType, BOOL bUrgent,
                            const std::string& strDescription) {
  if (m_bUploading) {
    UC_ASSERT_AS(false, "!m_bUploading");
    return RV_ERROR_WRONG_STATE;
  }
  IUCFile* opened = CUCFileFactory::CreateUCFile(CUCFileFactory::UC_FILE_BUFFER);
  if (!opened) return RV_ERROR_NO_MEMORY;
  CSmartPointer<IUCFile> hold(opened);
  const int rv = opened->fopen(file, "rb");
  if (rv != RV_OK) {
    LOG_THIS_ERROR("CUploadFile::UploadFile,can't open the file=" << file);
    return rv;
  }
  opened->fseek(0, 2);
  const INT size = opened->ftell();
  m_fileSize = size > 0 ? static_cast<DWORD>(size) : 0;
  opened->fseek(0, 0);
  m_file = opened;
  const size_t slash = file.rfind('/');
  m_fileName = slash == std::string::npos ? file : file.substr(slash + 1);
  m_strFile = file;
  m_bResume = false;
  m_strSaveFileName.clear();
  m_uploadType = nUploadType;
  m_bUploading = true;
  m_bUrgent = bUrgent;
  m_strDescription = strDescription;
  m_lastPercent = 0;
  const int started = StartUpload();
  if (started != RV_OK) {
    // Nothing runs: the caller reports the failure and this object may be used again.
    m_bUploading = false;
    ReleaseFile();
  }
  return started;
}

int CUploadFile::StartUpload() {
  if (m_connector) m_connector->CancelConnect();
  m_connector = nullptr;
  IConnector* connector = nullptr;
  const int rv = CTPMgr::Instance()->Connect(kConnType, connector, TS_USER_THREAD);
  if (rv != RV_OK || !connector) {
    LOG_THIS_ERROR("CUploadFile::StartUpload, no connector, rv=" << rv);
    return rv != RV_OK ? rv : RV_ERROR_FAILURE;
  }
  m_connector = connector;
  connector->ReleaseReference();  // the smart pointer keeps the factory's reference
  CNetAddress address;
  address.Set(m_svr.c_str());
  m_connector->AsyncConnect(this, address, nullptr, std::string(), nullptr);
  return RV_OK;
}

int CUploadFile::Cancel(const std::string& file) {
  if (!m_bUploading || file != m_strFile) return RV_ERROR_NOT_FOUND;
  Close(true);
  m_reconnectTimer.Cancel();
  m_bUploading = false;
  return RV_OK;
}

void CUploadFile::OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId*) {
  if (result != RV_OK || !transport) {
    LOG_THIS_WARN("CUploadFile::OnConnectIndication, connect failed, result=" << result << ", svr=" << m_svr);
    m_reconnectTimer.Schedule(this, CTimeValueWrapper(kReconnectSeconds, 0), 1);
    return;
  }
  if (!m_file) {
    // The upload ended while connecting (the end request had gone out): nothing to send.
    transport->Disconnect(0);
    return;
  }
  m_transport = transport;
  m_transport->OpenWithSink(this);
  SendStartRequest();
}

const std::string& CUploadFile::AlbAddressFor() const {
  static const std::string kNone;
  return (m_uploadType & ~kUrgentBit) == 3 ? kNone : m_pService->GetAlbAddress();
}

void CUploadFile::SendStartRequest() {
  if (m_uploadType != 0 && m_bUrgent) m_uploadType |= kUrgentBit;
  const bool hasType = m_uploadType != 0;
  if (m_bResume && !m_strSaveFileName.empty()) {
    CUploadReloadRequestEx pdu(m_strSaveFileName, m_pService->GetSiteId(), m_pService->GetUserId(),
                               m_pService->GetConfId(), AlbAddressFor(), m_fileSize, hasType, m_uploadType,
                               m_strDescription, m_strDescription);
    SendPdu(pdu);
    return;
  }
  const std::string& shown = m_strDescription.empty() ? m_fileName : m_strDescription;
  CUpLoadRequestExPdu pdu(m_pService->GetSiteId(), m_pService->GetUserId(), m_pService->GetConfId(), shown,
                          m_fileSize, std::string(), AlbAddressFor(), hasType, m_uploadType, m_strDescription);
  SendPdu(pdu);
}

void CUploadFile::OnReceive(CDataPackage& data, ITransport*) {
  CSmartPointer<CUploadFile> hold(this);  // the service may let go of us in a report
  CUpLoadPduBase* pdu = CUpLoadPduBase::DecodePackage(data);
  if (!pdu) return;
  switch (pdu->GetType()) {
    case UPLOAD_RESPONSE:
      HandleUploadResponse(*static_cast<CUpLoadResponsePdu*>(pdu));
      break;
    case UPLOAD_RELOAD_RESPONSE:
      HandleReloadResponse(*static_cast<CUploadReloadResponse*>(pdu));
      break;
    case UPLOAD_END_RESPONSE:
      HandleEndResponse(*static_cast<CUploadEndResponse*>(pdu));
      break;
    default:
      UC_ASSERT_AS(false, "FALSE");
      break;
  }
  delete pdu;
}

void CUploadFile::HandleUploadResponse(CUpLoadResponsePdu& pdu) {
  // Only an answer to a start request counts: not one during or after the sending.
  if (!m_bUploading || !m_file || m_bSending) return;
  if (pdu.result != 0) {
    LOG_THIS_WARN("CUploadFile::HandleUploadResponse, refused, result=" << pdu.result);
    m_bUploading = false;
    Finish(-1, std::string());
    return;
  }
  m_strSaveFileName = pdu.savefilename;
  // From now on a reconnection asks the node to resume this upload.
  m_bResume = true;
  if (IUploadServiceSink* sink = m_pService->GetSink()) sink->OnUploadStatus(m_strFile, 1, 0);
  BeginSendFile(0);
  m_lastPercent = 0;
}

void CUploadFile::HandleReloadResponse(CUploadReloadResponse& pdu) {
  if (!m_bUploading || !m_file || m_bSending) return;
  if (pdu.result != 0 || pdu.size > m_fileSize) {
    // Refused, or the node claims more than the file holds: upload the whole file afresh.
    LOG_THIS_INFO("CUploadFile::HandleReloadResponse, fresh upload, result=" << pdu.result << ", size=" << pdu.size);
    m_bResume = false;
    SendStartRequest();
    return;
  }
  m_lastPercent = m_fileSize ? static_cast<unsigned char>(uint64_t{pdu.size} * 100 / m_fileSize) : 0;
  BeginSendFile(pdu.size);
}

void CUploadFile::HandleEndResponse(CUploadEndResponse& pdu) {
  if (!m_bReadFinished || !m_bUploading) return;
  m_bUploading = false;
  if (pdu.result != 0) {
    LOG_THIS_WARN("CUploadCli::HandleEndResponse, rv = " << pdu.result);
    Finish(-1, std::string());
    return;
  }
  Finish(2, pdu.playfile);
}

void CUploadFile::Finish(int status, const std::string& playfile) {
  if (m_pService) m_pService->OnUploadStatus(m_strFile, status, status == 2 ? 100 : 0, playfile);
}

int CUploadFile::BeginSendFile(DWORD offset) {
  if (!m_file) {
    UC_ASSERT_AS(false, "m_file.Get()");
    return RV_ERROR_WRONG_STATE;
  }
  m_file->fseek(static_cast<long>(offset), 0);
  m_bytesRead = offset;
  m_bReadFinished = false;
  m_bSending = true;
  m_paceTimer.Schedule(this, Milliseconds(m_burstIntervalMs), 0);
  SendFileData();
  return RV_OK;
}

void CUploadFile::SendFileData() {
  if (m_pending) {
    const int rv = m_transport ? m_transport->SendData(*m_pending) : RV_ERROR_NOT_OPEN;
    if (rv == RV_ERROR_WOULD_BLOCK) return;
    m_pending->DestroyPackage();
    m_pending = nullptr;
  }
  if (!m_bSending || m_bReadFinished || !m_file) return;
  unsigned fullBlocks = 0;
  for (unsigned i = 0; i < m_blocksPerBurst; ++i) {
    const size_t count = m_file->fread(m_buffer, kBlockSize);
    if (count == 0) {
      m_bReadFinished = true;
      break;
    }
    m_bytesRead += static_cast<DWORD>(count);
    CDataPackage block(static_cast<unsigned>(count), reinterpret_cast<const char*>(m_buffer),
                       CDataPackage::DONT_DELETE, static_cast<unsigned>(count));
    CUploadSendData pdu(block);
    if (SendPdu(pdu) != RV_OK) {
      ReportProgress();
      return;
    }
    if (count < kBlockSize) {
      m_bReadFinished = true;
      break;
    }
    ++fullBlocks;
  }
  ReportProgress();
  if (fullBlocks == m_blocksPerBurst && !m_bReadFinished) return;
  m_bSending = false;
  m_paceTimer.Cancel();
  ReleaseFile();
  CUploadEndRequest end(m_strSaveFileName, m_fileSize, false);
  SendPdu(end);
}

void CUploadFile::ReportProgress() {
  if (m_fileSize == 0) return;
  uint64_t percent = uint64_t{m_bytesRead} * 100 / m_fileSize;
  if (percent > 99) percent = 99;
  if (percent <= m_lastPercent) return;
  m_lastPercent = static_cast<unsigned char>(percent);
  if (IUploadServiceSink* sink = m_pService->GetSink()) sink->OnUploadStatus(m_strFile, 1, m_lastPercent);
}

int CUploadFile::SendPdu(CUpLoadPduBase& pdu) {
  if (!m_transport) return RV_ERROR_NOT_OPEN;
  CDataPackage* pkg = new CDataPackage(static_cast<unsigned>(pdu.GetEncodeLength()), nullptr, CDataPackage::DUPLICATED);
  int rv = pdu.Encode(*pkg);
  if (rv == RV_OK) rv = m_transport->SendData(*pkg);
  if (rv == RV_ERROR_WOULD_BLOCK) {
    // The link takes it later; the block's bytes are reused at the next read, so keep a copy.
    CDataPackage* copy = pkg->DuplicatePackage();
    if (m_pending) {
      UC_ASSERT_AS(false, "FALSE");
      m_pending->Append(copy);
    } else {
      m_pending = copy;
    }
  }
  pkg->DestroyPackage();
  return rv;
}

void CUploadFile::OnSend(ITransport*) {
  CSmartPointer<CUploadFile> hold(this);
  SendFileData();
}

void CUploadFile::OnDisconnect(int reason, ITransport*) {
  CSmartPointer<CUploadFile> hold(this);
  LOG_THIS_WARN("CUploadFile::OnDisconnect, reason=" << reason << ", uploading=" << m_bUploading);
  Close(false);
  if (!m_bUploading) return;
  if (!m_file) {
    // The end request had gone out and its answer was lost with the link: the node's verdict
    // is unknown and nothing is left to send, so the upload ends as failed.
    m_bUploading = false;
    Finish(-1, std::string());
    return;
  }
  m_reconnectTimer.Schedule(this, CTimeValueWrapper(kReconnectSeconds, 0), 1);
}

void CUploadFile::OnTimer(CTimerWrapper* timer) {
  CSmartPointer<CUploadFile> hold(this);
  if (timer == &m_reconnectTimer) {
    if (!m_bUploading) return;
    const int rv = StartUpload();
    if (rv != RV_OK) m_reconnectTimer.Schedule(this, CTimeValueWrapper(kReconnectSeconds, 0), 1);
    return;
  }
  if (!m_pending) SendFileData();
}

void CUploadFile::ReleaseFile() {
  if (m_file) m_file->fclose();
  m_file = nullptr;
}

void CUploadFile::Close(bool closeFile) {
  if (m_connector) m_connector->CancelConnect();
  m_connector = nullptr;
  if (m_transport) m_transport->Disconnect(0);
  m_transport = nullptr;
  if (m_pending) m_pending->DestroyPackage();
  m_pending = nullptr;
  if (closeFile) ReleaseFile();
  m_paceTimer.Cancel();
  m_bSending = false;
}
