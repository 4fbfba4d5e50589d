#include "engine/http/http_server.h"

#include <mutex>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/http/http_interfaces.h"
#include "engine/http/http_text.h"
#include "engine/http/http_upload_extractor.h"
#include "engine/net/transport_options.h"

namespace {

std::mutex g_trustedMutex;
std::vector<std::string> g_trustedProxies;

// A header value up to its first comma, blanks trimmed.
std::string FirstListItem(const std::string& value) {
  std::string first = value.substr(0, value.find(','));
  CHttpText::TrimSpaces(first);
  return first;
}

}  // namespace

void CHttpServer::SetTrustedProxies(const std::vector<std::string>& addresses) {
  std::lock_guard<std::mutex> guard(g_trustedMutex);
  g_trustedProxies = addresses;
}

CHttpServer::CHttpServer(ITransport* connection) : CHttpBase(this, 1), m_reader(m_requestHead) {
  if (!connection) UC_ASSERT(connection);
  m_transport = connection;
  if (connection) {
    connection->GetOption(TP_OPT_TRANSPORT_PEER_ADDR, &m_peerAddr);
    int noDelay = 1;
    connection->SetOption(TP_OPT_TRANSPORT_TCP_NODELAY, &noDelay);
  }
}

CHttpServer::~CHttpServer() {
  CHttpServer::Close_t(0);
  if (m_preparedBody) m_preparedBody->DestroyPackage();
  m_preparedBody = nullptr;
}

int CHttpServer::OpenWithSink(ITransportSink* sink) {
  m_sink = sink;
  if (m_opened) return 0;
  m_opened = true;
  m_responseHead.m_statusCode = 200;
  m_responseHead.m_reasonPhrase = "OK";
  m_responseHead.m_httpVersion = 11;
  if (!m_transport) return RV_ERROR_NOT_OPEN;
  return m_transport->OpenWithSink(static_cast<CHttpBase*>(this));
}

int CHttpServer::Close_t(int reason) {
  return CHttpBase::Close_t(reason);
}

int CHttpServer::Disconnect(int reason) {
  return Close_t(reason);
}

void CHttpServer::ForgetTcpTransport() {
  m_transport = nullptr;
  if (m_pendingData) m_pendingData->DestroyPackage();
  m_pendingData = nullptr;
  m_sink = nullptr;
}

int CHttpServer::SendData(CDataPackage& body) {
  if (!m_transport) {
    UC_ASSERT(m_transport);
    return RV_ERROR_NOT_OPEN;
  }
  if (!m_bSendHead) {
    if (!body.GetPackageLength()) {
      UC_ASSERT(FALSE);
      return RV_ERROR_INVALID_ARG;
    }
    return SendData_i(body);
  }
  if (!m_bNoContentLength && SetContentLength_i(m_responseHead, &body) != 0) return RV_ERROR_FAILURE;
  std::string head = m_responseHead.Flatten();
  head += CHttpHeaderMgr::s_httpHeaderNewLine;
  CDataPackage whole(static_cast<unsigned>(head.size()), head.data(), CDataPackage::DONT_DELETE,
                     static_cast<unsigned>(head.size()));
  CDataPackage* copy = body.GetPackageLength() ? body.DuplicatePackage() : nullptr;
  if (copy) whole.Append(copy);
  int rv = SendData_i(whole);
  if (copy) copy->DestroyPackage();
  if (rv) {
    LOG_THIS_ERROR("it's impossible that sending first packet failed!");
    return rv;
  }
  if (m_bPartSend) m_bSendHead = false;
  return 0;
}

int CHttpServer::SetOption(unsigned int id, void* value) {
  if (!value) return RV_ERROR_INVALID_ARG;
  switch (id) {
    case TP_OPT_HTTP_IGNORE_LENGTH:
      m_reader.SetIgnoreLength(*static_cast<unsigned char*>(value) != 0);
      return 0;
    case TP_OPT_HTTP_MAX_CONTENT_LENGTH:
      m_reader.m_maxContentLength = *static_cast<uint32_t*>(value);
      return 0;
    case TP_OPT_HTTP_PART_CALLBACK:
      m_reader.SetPartCallback(*static_cast<unsigned char*>(value) != 0);
      return 0;
    default:
      return SetOption_i(id, value);
  }
}

bool CHttpServer::IsTrustedProxy() const {
  const std::string peer = CNetAddress::IpAddr4BytesToString(m_peerAddr.GetIpAddr());
  std::lock_guard<std::mutex> guard(g_trustedMutex);
  for (const std::string& address : g_trustedProxies) {
    if (address == peer) return true;
  }
  return false;
}

int CHttpServer::GetOption(unsigned int id, void* out) {
  if (!out) return RV_ERROR_INVALID_ARG;
  switch (id) {
    case TP_OPT_HTTP_IGNORE_LENGTH:
      *static_cast<unsigned char*>(out) = m_reader.m_bIgnoreLength;
      return 0;
    case TP_OPT_HTTP_MAX_CONTENT_LENGTH:
      *static_cast<uint32_t*>(out) = m_reader.m_maxContentLength;
      return 0;
    case TP_OPT_HTTP_IS_FORWARDED:
      *static_cast<unsigned char*>(out) = m_requestHead.PeekHeader(CHttpAtomList::X_Real_IP) ||
                                                  m_requestHead.PeekHeader(CHttpAtomList::X_Forwarded_For)
                                              ? 1
                                              : 0;
      return 0;
    case TP_OPT_TRANSPORT_PEER_ADDR: {
      CNetAddress* address = static_cast<CNetAddress*>(out);
      std::string forwarded;
      if (IsTrustedProxy() && (m_requestHead.GetHeader(CHttpAtomList::X_Forwarded_For, forwarded) ||
                               m_requestHead.GetHeader(CHttpAtomList::X_Real_IP, forwarded))) {
        address->Set(FirstListItem(forwarded).c_str(), 10000);
      } else {
        *address = m_peerAddr;
      }
      return 0;
    }
    case TP_OPT_TRANSPORT_DIRECT_PEER_ADDR:
      *static_cast<CNetAddress*>(out) = m_peerAddr;
      return 0;
    default:
      return GetOption_i(id, out);
  }
}

int CHttpServer::SetOrAddResponseHeader(const std::string& name, const std::string& value) {
  if (CHttpText::HasLineBreakOrNul(name) || CHttpText::HasLineBreakOrNul(value)) return RV_ERROR_FAILURE;
  CHttpAtom atom = CHttpAtomList::Instance()->ResolveAtom(name, 1);
  if (atom.empty()) {
    UC_ASSERT(atom.get());
    return RV_ERROR_NOT_FOUND;
  }
  return m_responseHead.SetHeader(atom, value) ? 0 : RV_ERROR_FAILURE;
}

int CHttpServer::SetResponseStatus(unsigned int code, const std::string& text) {
  m_responseHead.m_statusCode = static_cast<int>(code);
  m_responseHead.m_reasonPhrase = CHttpText::HasLineBreakOrNul(text) ? std::string() : text;
  return 0;
}

int CHttpServer::GetRequestMethod(std::string& method) {
  if (m_requestHead.m_method.empty()) return RV_ERROR_FAILURE;
  method = m_requestHead.m_method.get();
  return 0;
}

int CHttpServer::GetRequestHeader(const std::string& name, std::string& value) {
  if (CHttpText::TrimmedView(name).empty()) {
    UC_ASSERT(!"atHead.get()");
    return RV_ERROR_NOT_FOUND;
  }
  return m_requestHead.GetHeaderByName(name, value) ? 0 : RV_ERROR_FAILURE;
}

int CHttpServer::GetRequestPath(std::string& path) {
  if (m_requestHead.m_requestUri.empty()) return RV_ERROR_FAILURE;
  path = m_requestHead.m_requestUri;
  return 0;
}

int CHttpServer::GetUploadFileInfo(CDataPackage& body, const std::string& fieldName, std::string& fileName,
                                   std::string& fileData) {
  std::string type;
  m_requestHead.GetHeader(CHttpAtomList::Content_Type, type);
  return CHttpUploadExtractor::GetUploadFileInfo(type, body.FlattenPackage(), fieldName, fileName, fileData);
}

int CHttpServer::PrepareResponse(CDataPackage& data) {
  if (!data.GetPackageLength()) return 0;
  CDataPackage* copy = data.DuplicatePackage();
  if (!copy) return RV_ERROR_NO_MEMORY;
  if (m_preparedBody) {
    m_preparedBody->Append(copy);
  } else {
    m_preparedBody = copy;
  }
  return 0;
}

int CHttpServer::Response() {
  CDataPackage* body = m_preparedBody;
  m_preparedBody = nullptr;
  int rv;
  if (body) {
    rv = SendData(*body);
    body->DestroyPackage();
  } else {
    CDataPackage empty(0);
    rv = SendData(empty);
  }
  return rv;
}

int CHttpServer::ParserHttpProtocol_t(CDataPackage& data) {
  // Requests that follow each other in one read are answered one after the other.
  for (;;) {
    int rv = m_reader.Read(data);
    if (rv) return rv;
    std::string& content = m_reader.Content();
    CDataPackage body(static_cast<unsigned>(content.size()), content.empty() ? nullptr : content.data(),
                      content.empty() ? 0u : static_cast<unsigned>(CDataPackage::DONT_DELETE),
                      static_cast<unsigned>(content.size()));
    const bool complete = m_reader.IsComplete();
    if (m_sink) {
      m_sink->OnReceive(body, this);
    } else {
      UC_ASSERT(m_sink);
    }
    m_reader.TakenContent();
    // The sink may have closed the connection or handed it on.
    if (!m_transport || !complete || data.GetPackageLength() == 0) return 0;
  }
}
