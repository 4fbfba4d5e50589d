#include "engine/http/http_request_reader.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/http/http_text.h"

CHttpRequestReader::CHttpRequestReader(CHttpRequestHeaderMgr& head) : m_head(head), m_parser(head, this) {
  Reset();
}

void CHttpRequestReader::Reset() {
  m_parser.m_bIgnoreLength = m_bIgnoreLength;
  m_parser.m_bPartCallback = m_bPartCallback;
  m_parser.Clear();
  // The head manager would hold every head after a POST to the POST's rule, and refuses a
  // chunked POST outright; the check is made here per head instead.
  m_head.m_checkContentLength = false;
  m_head.m_maxContentLength = 0xFFFFFFFFu;
  m_bodyDone = false;
  m_complete = false;
  m_checkChunked = false;
  m_needChallenge = false;
  m_inProgress = false;
}

int CHttpRequestReader::CheckHead() {
  std::string value;
  const bool chunked =
      m_head.GetHeader(CHttpAtomList::Transfer_Encoding, value) && CHttpText::HasToken(value, "chunked");
  const bool hasLength = m_head.GetHeader(CHttpAtomList::Content_Length, value);
  if (m_head.m_method == CHttpAtomList::Post && !m_bIgnoreLength) {
    if (chunked) {
      m_checkChunked = !m_bPartCallback;
    } else {
      unsigned long long length = 0xFFFFFFFFull;
      if (hasLength && !CHttpText::ParseDecimal(value, length)) length = 0xFFFFFFFFull;
      if (length > m_maxContentLength) {
        LOG_WARN("content too long! length=" << static_cast<int>(static_cast<uint32_t>(length))
                                             << " max=" << m_maxContentLength);
        return RV_ERROR_FAILURE;
      }
    }
  }
  std::string key1, key2;
  if (!chunked && !hasLength && !m_bIgnoreLength && m_head.m_method == CHttpAtomList::Get &&
      m_head.GetHeaderByName("sec-websocket-key1", key1) &&
      m_head.GetHeaderByName("sec-websocket-key2", key2)) {
    m_needChallenge = true;
  }
  return RV_OK;
}

int CHttpRequestReader::Read(CDataPackage& data) {
  if (m_complete) Reset();
  if (data.GetPackageLength() == 0 && !m_inProgress) return RV_ERROR_WOULD_BLOCK;
  m_inProgress = true;

  if (m_needChallenge && m_bodyDone) {
    // The head is done; the challenge came short and the rest follows in later reads.
    std::string& body = m_parser.Content();
    const unsigned take = data.GetPackageLength();
    body += data.FlattenPackage();
    data.AdvancePackageReadPtr(take);
  } else {
    if (!m_head.HaveAllHeaders()) {
      if (m_parser.ParseHead(data) != RV_OK) return RV_ERROR_FAILURE;
      if (!m_head.HaveAllHeaders()) return RV_ERROR_WOULD_BLOCK;
      if (CheckHead() != RV_OK) return RV_ERROR_FAILURE;
    }
    int rv = m_parser.HandleContent(data);
    if (rv != RV_OK && rv != RV_ERROR_WOULD_BLOCK) return RV_ERROR_FAILURE;
    if (m_checkChunked && m_parser.Content().size() > m_maxContentLength) {
      LOG_WARN("content too long! length=" << static_cast<unsigned long>(m_parser.Content().size())
                                           << " max=" << m_maxContentLength);
      return RV_ERROR_FAILURE;
    }
    if (rv == RV_ERROR_WOULD_BLOCK) return rv;
    if (!m_bodyDone) return RV_OK;  // a piece of a body in part-callback mode
  }

  if (m_needChallenge && m_parser.Content().size() < kChallengeBytes) return RV_ERROR_WOULD_BLOCK;
  m_complete = true;
  return RV_OK;
}
