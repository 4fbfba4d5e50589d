// CHttpParserT: turns the bytes of one connection into HTTP messages. It cuts the head into
// CRLF lines for a head manager, decides how the body is framed (Content-Length, chunked, or
// for a response neither: until the connection closes), collects the body and tells its owner
// (HandleType::OnResponseFinished) when the message is complete.
//
// Instances: <CHttpResponseHeaderMgr, CHttpClient> for the client and
// <CHttpRequestHeaderMgr, CHttpServer> for the server. A plain member of its owner, used on the
// owner's thread inside its receive callback. Heads are bounded (kMaxHeadBytes) and so is a
// collected body (kMaxCollectedBody); a body handed out in pieces is not bounded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/base/data_package.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/http/http_chunked_data_decoder.h"
#include "engine/http/http_header_mgr.h"
#include "engine/http/http_text.h"

template <class HeadType, class HandleType>
class CHttpParserT {
 public:
  static constexpr uint32_t kMaxHeadBytes = 64 * 1024;
  static constexpr size_t kMaxCollectedBody = 512u * 1024 * 1024;
  static constexpr bool kResponse = std::is_same_v<HeadType, CHttpResponseHeaderMgr>;

  CHttpParserT(HeadType& head, HandleType* handle) : m_Header(head), m_pHandle(handle) { Clear(); }
  ~CHttpParserT() = default;
  CHttpParserT(const CHttpParserT&) = delete;
  CHttpParserT& operator=(const CHttpParserT&) = delete;

  void Clear() {
    m_Header.Clear();
    m_headLine.clear();
    m_content.clear();
    m_bBodyStarted = false;
    m_finished = false;
    m_bUntilClose = false;
    m_bRestOfRead = false;
    m_contentLength = 0;
    m_contentRead = 0;
    m_headBytes = 0;
    m_pChunkedDecoder.reset();
  }

  // One read of the connection. 0: the message is complete (or, with m_bPartCallback, a piece
  // of its body is ready); RV_ERROR_WOULD_BLOCK: more bytes are needed; RV_ERROR_FAILURE: malformed. The
  // package's read position moves past the bytes taken; bytes behind a complete message stay in it.
  int Analyse(CDataPackage& pkg) {
    if (m_Header.HaveAllHeaders()) return HandleContent(pkg);
    int rv = ParseHead(pkg);
    if (rv) return rv;
    if (m_Header.HaveAllHeaders()) return HandleContent(pkg);
    return RV_ERROR_WOULD_BLOCK;
  }

  // The body collected so far, as a new package the caller destroys (null when none).
  int GetContent(CDataPackage*& out) {
    out = nullptr;
    if (!m_finished && !m_bPartCallback) {
      UC_ASSERT(m_finished || m_bPartCallback);
      return RV_ERROR_NOT_OPEN;
    }
    if (m_content.empty()) return RV_OK;
    CDataPackage block(static_cast<unsigned>(m_content.size()), m_content.data(), CDataPackage::DONT_DELETE,
                       static_cast<unsigned>(m_content.size()));
    out = block.DuplicatePackage();
    if (!out) return RV_ERROR_NO_MEMORY;
    if (m_bPartCallback) m_content.clear();
    return RV_OK;
  }

  // The collected body without a copy, for a hand-over that lasts one call; with
  // m_bPartCallback the owner empties it with TakenContent afterwards.
  std::string& Content() { return m_content; }
  void TakenContent() {
    if (m_bPartCallback) m_content.clear();
  }

  bool IsFinished() const { return m_finished; }
  // A response with neither Content-Length nor chunked coding ends with its connection.
  bool IsReadingUntilClose() const { return m_bUntilClose && !m_finished; }
  // The connection closed under a body framed by the close: the message is complete.
  void FinishAtClose() {
    if (!IsReadingUntilClose()) return;
    m_finished = true;
    m_pHandle->OnResponseFinished();
  }
  // The body is the rest of the read its head ended in (requests without length, option 312).
  bool IsReadBound() const { return m_bRestOfRead; }
  // A body expected by its framing is still incomplete.
  bool IsInBody() const { return m_Header.HaveAllHeaders() && !m_finished; }

  int ParseHead(CDataPackage& pkg) {
    UC_ASSERT(!m_Header.HaveAllHeaders());
    for (CDataPackage* block = &pkg; block; block = block->GetNext()) {
      while (block->GetTopLevelLength()) {
        const char* start = block->GetTopLevelReadPtr();
        unsigned length = block->GetTopLevelLength();
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', length));
        unsigned take = lf ? static_cast<unsigned>(lf - start) + 1 : length;
        m_headBytes += take;
        if (m_headBytes > kMaxHeadBytes) {
          LOG_ERROR("head too long, len=" << m_headBytes);
          return RV_ERROR_FAILURE;
        }
        if (std::memchr(start, '\0', take)) {
          LOG_ERROR("NUL in head, pszBuf=" << CHttpText::LogExcerpt(std::string_view(start, take)));
          return RV_ERROR_FAILURE;
        }
        m_headLine.append(start, take);
        block->AdvanceTopLevelReadPtr(take);
        if (!lf) continue;
        if (m_headLine.size() < 2 || m_headLine[m_headLine.size() - 2] != '\r') {
          LOG_ERROR("not \"\\r\\n\"!,pszBuf=" << CHttpText::LogExcerpt(m_headLine));
          return RV_ERROR_FAILURE;
        }
        if (!m_Header.ParseLine(m_headLine)) return RV_ERROR_FAILURE;
        m_headLine.clear();
        if (m_Header.HaveAllHeaders()) return RV_OK;
      }
    }
    return RV_OK;
  }

  int HandleContent(CDataPackage& pkg) {
    if (!m_bBodyStarted) {
      int rv = DecideFraming();
      if (rv) return rv;
      m_bBodyStarted = true;
    }
    // The length-0 rule of requests (and of option 312): the rest of this read is the body.
    bool restOfRead = m_bRestOfRead;
    for (CDataPackage* block = &pkg; block && (restOfRead || !Complete()); block = block->GetNext()) {
      unsigned length = block->GetTopLevelLength();
      if (!length) continue;
      const char* data = block->GetTopLevelReadPtr();
      if (m_bRestOfRead) {
        m_content.append(data, length);
        block->AdvanceTopLevelReadPtr(length);
      } else if (m_pChunkedDecoder) {
        uint32_t consumed = 0;
        if (!m_pChunkedDecoder->HandleChunkedContent(data, length, m_content, consumed))
          return RV_ERROR_FAILURE;
        block->AdvanceTopLevelReadPtr(consumed);
      } else if (m_bUntilClose) {
        m_content.append(data, length);
        block->AdvanceTopLevelReadPtr(length);
      } else {
        uint32_t want = m_contentLength - m_contentRead;
        uint32_t take = length < want ? length : want;
        if (length > want) {
          LOG_WARN("m_contentRead=" << (m_contentRead + length) << " ,m_contentLength=" << m_contentLength);
        }
        m_content.append(data, take);
        m_contentRead += take;
        block->AdvanceTopLevelReadPtr(take);
      }
      if (!m_bPartCallback && m_content.size() > kMaxCollectedBody) {
        LOG_ERROR("body too long, len=" << static_cast<unsigned long>(m_content.size()));
        return RV_ERROR_FAILURE;
      }
    }
    if (Complete()) {
      m_finished = true;
      m_pHandle->OnResponseFinished();
      return RV_OK;
    }
    return m_bPartCallback ? RV_OK : RV_ERROR_WOULD_BLOCK;
  }

  // Settings of the owner (options 312 and 315); Clear keeps them.
  bool m_bIgnoreLength = false;
  bool m_bPartCallback = false;
  // The method of the request the response answers: HEAD has no body, CONNECT's 2xx neither.
  CHttpAtom m_requestMethod;

 private:
  bool Complete() const {
    if (m_bRestOfRead) return true;
    if (m_pChunkedDecoder) return m_pChunkedDecoder->GetState() == CHttpChunkedDataDecoder::CHUNK_DONE;
    if (m_bUntilClose) return false;
    return m_contentRead == m_contentLength;
  }

  bool HasNoBody() const {
    if constexpr (kResponse) {
      int status = m_Header.m_statusCode;
      if (status >= 100 && status < 200) return true;
      if (status == 204 || status == 205 || status == 304) return true;
      if (m_requestMethod == CHttpAtomList::Head) return true;
      if (m_requestMethod == CHttpAtomList::Connect && status >= 200 && status < 300) return true;
    }
    return false;
  }

  int DecideFraming() {
    m_contentLength = 0;
    m_contentRead = 0;
    if (m_bIgnoreLength) {
      m_bRestOfRead = true;
      return RV_OK;
    }
    if (HasNoBody()) return RV_OK;
    std::string value;
    if (m_Header.GetHeader(CHttpAtomList::Transfer_Encoding, value) &&
        CHttpText::HasToken(value, "chunked")) {
      UC_ASSERT(!m_pChunkedDecoder);
      m_pChunkedDecoder = std::make_unique<CHttpChunkedDataDecoder>();
      m_contentLength = 0xffffffffu;
      return RV_OK;
    }
    if (m_Header.GetHeader(CHttpAtomList::Content_Length, value)) {
      unsigned long long length = 0;
      if (!CHttpText::ParseDecimal(value, length) || length >= 0xffffffffULL) {
        LOG_ERROR("bad Content-Length=" << CHttpText::LogExcerpt(value));
        return RV_ERROR_FAILURE;
      }
      m_contentLength = static_cast<uint32_t>(length);
      if constexpr (!kResponse) m_bRestOfRead = m_contentLength == 0;
      if (!m_bPartCallback) m_content.reserve(m_contentLength < (1u << 24) ? m_contentLength : (1u << 24));
      return RV_OK;
    }
    // Neither: a response runs until its connection closes; a request has length 0.
    if constexpr (kResponse) {
      m_bUntilClose = true;
    } else {
      m_bRestOfRead = true;
    }
    return RV_OK;
  }

  HeadType& m_Header;
  std::string m_headLine;
  std::unique_ptr<CHttpChunkedDataDecoder> m_pChunkedDecoder;
  bool m_bBodyStarted = false;
  bool m_finished = false;
  bool m_bUntilClose = false;
  bool m_bRestOfRead = false;
  std::string m_content;
  uint32_t m_contentLength = 0;
  uint32_t m_contentRead = 0;
  uint32_t m_headBytes = 0;
  HandleType* m_pHandle = nullptr;
};
