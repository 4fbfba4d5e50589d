#include "engine/http/http_base.h"

#include "engine/base/log_wrapper.h"
#include "engine/http/http_interfaces.h"
#include "engine/net/transport_options.h"

CHttpBase::CHttpBase(ITransport* transportId, unsigned char isServerSide)
    : m_isServerSide(isServerSide), m_transportId(transportId) {
  UC_ASSERT(m_transportId);
}

CHttpBase::~CHttpBase() {
  if (m_pendingData) m_pendingData->DestroyPackage();
  m_pendingData = nullptr;
}

int CHttpBase::Close_t(int reason) {
  int rv = 0;
  if (m_transport) {
    rv = m_transport->Disconnect(reason);
    m_transport = nullptr;
  }
  if (m_pendingData) {
    m_pendingData->DestroyPackage();
    m_pendingData = nullptr;
  }
  m_bSendBlocked = false;
  m_sink = nullptr;
  return rv;
}

int CHttpBase::SetContentLength_i(CHttpHeaderMgr& head, CDataPackage* data) {
  unsigned length = data ? data->GetPackageLength() : 0;
  head.SetHeader(CHttpAtomList::Content_Length, std::to_string(length));
  return 0;
}

int CHttpBase::SendData_i(CDataPackage& data) {
  if (!m_transport) {
    UC_ASSERT(m_transport);
    return RV_ERROR_NOT_OPEN;
  }
  if (m_bSendBlocked) return RV_ERROR_WOULD_BLOCK;
  if (m_pendingData) {
    if (static_cast<int>(m_pendingData->GetPackageLength()) >= m_sendBufferLimit) {
      m_bSendBlocked = true;
      return RV_ERROR_WOULD_BLOCK;
    }
    CDataPackage* copy = data.DuplicatePackage();
    if (!copy) return RV_ERROR_NO_MEMORY;
    m_pendingData->Append(copy);
    return 0;
  }
  int rv = m_transport->SendData(data);
  if (rv != 0 && data.GetPackageLength()) {
    m_pendingData = data.DuplicatePackage();
    LOG_THIS_INFO("part data, len=" << (m_pendingData ? m_pendingData->GetPackageLength() : 0u));
  }
  return 0;
}

void CHttpBase::OnSend(ITransport* transport) {
  UC_ASSERT(m_transport.Get() == transport);
  if (m_pendingData && m_transport) {
    int rv = m_transport->SendData(*m_pendingData);
    LOG_THIS_INFO("rv=" << rv << ", leave len=" << m_pendingData->GetPackageLength());
    if (rv != 0 && m_pendingData->GetPackageLength()) {
      m_pendingData = m_pendingData->ReclaimGarbage();
    } else {
      m_pendingData->DestroyPackage();
      m_pendingData = nullptr;
    }
  }
  if (!m_sink) {
    UC_ASSERT(m_sink);
    return;
  }
  if (m_bSendBlocked &&
      (!m_pendingData || static_cast<int>(m_pendingData->GetPackageLength()) < m_sendBufferLimit)) {
    m_bSendBlocked = false;
    m_sink->OnSend(m_transportId);
  }
}

void CHttpBase::OnReceive(CDataPackage& data, ITransport* transport) {
  UC_ASSERT(m_transport.Get() == transport);
  int rv = ParserHttpProtocol_t(data);
  if (rv == RV_ERROR_WOULD_BLOCK) return;
  if (rv != 0) {
    ITransportSink* sink = m_sink;
    Close_t(rv);
    if (sink) {
      sink->OnDisconnect(RV_ERROR_HTTP_MESSAGE_REFUSED, m_transportId);
    } else {
      LOG_THIS_ERROR("parse failed without a sink, rv=" << rv);
    }
    return;
  }
  // The parsing step has delivered the message itself; what it left in data is for the user
  // unparsed (a tunnel's or an upgraded protocol's first bytes).
  if (m_sink && data.GetPackageLength()) m_sink->OnReceive(data, m_transportId);
}

void CHttpBase::OnDisconnect(int reason, ITransport* transport) {
  UC_ASSERT(m_transport.Get() == transport);
  ITransportSink* sink = m_sink;
  Close_t(reason);
  if (sink) {
    sink->OnDisconnect(reason, m_transportId);
  } else {
    LOG_THIS_INFO("disconnect without a sink, reason=" << reason);
  }
}

int CHttpBase::SetOption_i(unsigned int id, void* value) {
  switch (id) {
    case TP_OPT_HTTP_NO_CONTENT_LENGTH:
      m_bNoContentLength = *static_cast<unsigned char*>(value) != 0;
      return 0;
    case TP_OPT_HTTP_PART_SEND:
      m_bPartSend = *static_cast<unsigned char*>(value) != 0;
      m_bSendHead = true;
      return 0;
    case TP_OPT_TRANSPORT_SND_BUF_LEN:
      m_sendBufferLimit = *static_cast<int*>(value);
      return 0;
    default:
      return m_transport ? m_transport->SetOption(id, value) : RV_ERROR_NULL_OBJECT;
  }
}

int CHttpBase::GetOption_i(unsigned int id, void* value) {
  switch (id) {
    case TP_OPT_HTTP_NO_CONTENT_LENGTH:
      *static_cast<unsigned char*>(value) = m_bNoContentLength;
      return 0;
    case TP_OPT_HTTP_PART_SEND:
      *static_cast<unsigned char*>(value) = m_bPartSend;
      return 0;
    case TP_OPT_TRANSPORT_TRAN_TYPE:
      *static_cast<int*>(value) = TRANSPORT_TYPE_HTTP;
      return 0;
    case TP_OPT_TRANSPORT_SND_BUF_LEN:
      *static_cast<int*>(value) = m_sendBufferLimit;
      return 0;
    default:
      return m_transport ? m_transport->GetOption(id, value) : RV_ERROR_NULL_OBJECT;
  }
}
