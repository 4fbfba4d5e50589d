#include "engine/http/http_file.h"

#include "engine/base/data_package.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/http/http_url.h"

CHttpFile::~CHttpFile() {
  Disconnect(0);
}

BOOL CHttpFile::Initialize(CHttpUrl* inUrl) {
  UC_ASSERT_RETURN(inUrl, FALSE);
  const std::string& strScheme = inUrl->GetScheme();
  UC_ASSERT_RETURN(strScheme == CHttpUrl::s_schemeFile, FALSE);
  return Initialize(inUrl->m_path);
}

BOOL CHttpFile::Initialize(const std::string& fileName) {
  UC_ASSERT_RETURN(!m_fileGet, FALSE);
  if (fileName.empty()) return FALSE;
  m_fileName = fileName;
  m_fileGet = std::fopen(fileName.c_str(), "rb");
  if (!m_fileGet) {
    LOG_THIS_ERROR("fileName=" << fileName);
    return FALSE;
  }
  std::setvbuf(m_fileGet, nullptr, _IONBF, 0);
  return TRUE;
}

int CHttpFile::OpenWithSink(ITransportSink*) {
  UC_ASSERT(!"CHttpFile::OpenWithSink");
  return RV_ERROR_NOT_IMPLEMENTED;
}
int CHttpFile::SendData(CDataPackage&) {
  UC_ASSERT(!"CHttpFile::SendData");
  return RV_ERROR_NOT_IMPLEMENTED;
}
int CHttpFile::GetOption(unsigned int, void*) {
  UC_ASSERT(!"CHttpFile::GetOption");
  return RV_ERROR_NOT_IMPLEMENTED;
}
int CHttpFile::GetUrl(CHttpUrl*&) {
  UC_ASSERT(!"CHttpFile::GetUrl");
  return RV_ERROR_NOT_IMPLEMENTED;
}
int CHttpFile::SetOrAddRequestHeader(const std::string&, const std::string&) {
  UC_ASSERT(!"CHttpFile::SetOrAddRequestHeader");
  return RV_ERROR_NOT_IMPLEMENTED;
}
int CHttpFile::SetRequestMethod(const std::string&) {
  UC_ASSERT(!"CHttpFile::SetRequestMethod");
  return RV_ERROR_NOT_IMPLEMENTED;
}
int CHttpFile::SetPath(const std::string&) {
  UC_ASSERT(!"CHttpFile::SetPath");
  return RV_ERROR_NOT_IMPLEMENTED;
}
int CHttpFile::GetRequestMethod(std::string&) {
  UC_ASSERT(!"CHttpFile::GetRequestMethod");
  return RV_ERROR_NOT_IMPLEMENTED;
}
int CHttpFile::GetResponseStatus(int&) {
  UC_ASSERT(!"CHttpFile::GetResponseStatus");
  return RV_ERROR_NOT_IMPLEMENTED;
}
int CHttpFile::GetResponseHeader(const std::string&, std::string&) {
  UC_ASSERT(!"CHttpFile::GetResponseHeader");
  return RV_ERROR_NOT_IMPLEMENTED;
}
int CHttpFile::GetRequestUri(std::string&) {
  UC_ASSERT(!"CHttpFile::GetRequestUri");
  return RV_ERROR_NOT_IMPLEMENTED;
}

int CHttpFile::SetOption(unsigned int id, void* inArg) {
  UC_ASSERT_RETURN(inArg, RV_ERROR_INVALID_ARG);
  if (id == TP_OPT_HTTP_SYNC_OPEN) {
    m_bSyncOpen = *static_cast<unsigned char*>(inArg) != 0;
    return 0;
  }
  LOG_THIS_WARN("unknow command=" << id << " arg=" << inArg);
  return RV_ERROR_INVALID_ARG;
}

int CHttpFile::Disconnect(int) {
  if (m_fileGet) {
    std::fclose(m_fileGet);
    m_fileGet = nullptr;
  }
  m_sink = nullptr;
  m_deliveryTimer.Cancel();
  return 0;
}

int CHttpFile::AsyncOpen(IHttpClientSink* inSink) {
  UC_ASSERT_RETURN(m_fileGet, RV_ERROR_NOT_OPEN);
  UC_ASSERT_RETURN(inSink, RV_ERROR_INVALID_ARG);
  UC_ASSERT(!m_sink);
  m_sink = inSink;
  if (m_bSyncOpen) {
    Deliver();
    return 0;
  }
  return m_deliveryTimer.Schedule(this, CTimeValueWrapper::s_zero, 1);
}

void CHttpFile::OnTimer(CTimerWrapper*) {
  Deliver();
}

void CHttpFile::Deliver() {
  UC_ASSERT_RETURN_VOID(m_sink);
  long size = -1;
  if (m_fileGet && std::fseek(m_fileGet, 0, SEEK_END) == 0) size = std::ftell(m_fileGet);
  if (size < 0 || size > kMaxFileSize) {
    LOG_THIS_ERROR("the file size must be less than 1M. len=" << (size < 0 ? 0L : size));
    m_sink->OnConnect(RV_ERROR_CHECK_FAILED, this);
    return;
  }
  m_sink->OnConnect(0, this);
  if (!m_sink || !m_fileGet) return;
  std::rewind(m_fileGet);
  std::string content;
  content.reserve(static_cast<size_t>(size));
  char block[8192];
  for (;;) {
    size_t n = std::fread(block, 1, sizeof(block), m_fileGet);
    content.append(block, n);
    // Never more than the size measured: a file that grows meanwhile is cut there.
    if (content.size() > static_cast<size_t>(size)) content.resize(static_cast<size_t>(size));
    if (n < sizeof(block) || content.size() >= static_cast<size_t>(size)) break;
  }
  if (std::ferror(m_fileGet)) {
    m_sink->OnDisconnect(RV_ERROR_FAILURE, this);
    return;
  }
  CDataPackage package(static_cast<unsigned>(content.size()), content.empty() ? nullptr : content.data(),
                       content.empty() ? 0u : static_cast<unsigned>(CDataPackage::DONT_DELETE),
                       static_cast<unsigned>(content.size()));
  m_sink->OnReceive(package, this);
  if (m_sink) m_sink->OnDisconnect(0, this);
}
