#include "engine/http/http_chunked_data_decoder.h"

#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/http/http_text.h"

CHttpChunkedDataDecoder::CHttpChunkedDataDecoder() {
  m_line.reserve(256);
}

bool CHttpChunkedDataDecoder::TakeLine(const char*& in, const char* end, bool& failed) {
  const char* lf = static_cast<const char*>(std::memchr(in, '\n', end - in));
  const char* stop = lf ? lf : end;
  if (m_bLineCr && stop > in) {
    // The CR that ended the last input was part of the line after all.
    m_line += '\r';
    m_bLineCr = false;
  }
  size_t take = stop - in;
  if (!lf && take > 0 && stop[-1] == '\r') {
    m_bLineCr = true;  // may be the CR of a CRLF split across inputs
    --take;
  } else if (lf && take > 0 && stop[-1] == '\r') {
    --take;
  }
  if (m_line.size() + take > kMaxLineBytes) {
    LOG_ERROR("chunk line too long, len=" << static_cast<unsigned>(m_line.size() + take));
    failed = true;
    return false;
  }
  m_line.append(in, take);
  if (m_state == CHUNK_TRAILER) m_trailerBytes += (stop - in) + (lf ? 1 : 0);
  in = lf ? lf + 1 : end;
  if (!lf) return false;
  m_bLineCr = false;
  CHttpText::LTrimSpaces(m_line);
  return true;
}

bool CHttpChunkedDataDecoder::ParseSizeLine() {
  std::string_view text(m_line);
  size_t semicolon = text.find(';');
  if (semicolon != std::string_view::npos) text = text.substr(0, semicolon);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) {
    m_chunkSize = 0;  // an empty size line reads as the last chunk
    return true;
  }
  size_t zeros = 0;
  while (zeros < text.size() && text[zeros] == '0') ++zeros;
  bool ok = text.size() - zeros <= kMaxSizeDigits;
  uint64_t size = 0;
  for (size_t i = zeros; ok && i < text.size(); ++i) {
    char c = text[i];
    unsigned value = 0;
    if (c >= '0' && c <= '9') {
      value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      value = c - 'A' + 10;
    } else {
      ok = false;
    }
    size = (size << 4) | value;
  }
  if (!ok) {
    LOG_ERROR("CHttpChunkedDataDecoder::HandleChunkedContent, sscanf() failed! str="
              << CHttpText::LogExcerpt(m_line));
    return false;
  }
  m_chunkSize = size;
  return true;
}

bool CHttpChunkedDataDecoder::HandleChunkedContent(const char* inBuf, uint32_t len, std::string& out,
                                                   uint32_t& consumed) {
  consumed = 0;
  if (len == 0) return true;
  if (!inBuf) {
    UC_ASSERT(inBuf);
    return false;
  }
  const char* in = inBuf;
  const char* end = inBuf + len;
  while (in < end && m_state != CHUNK_DONE) {
    switch (m_state) {
      case CHUNK_SIZE: {
        bool failed = false;
        if (!TakeLine(in, end, failed)) {
          if (failed) return false;
          break;
        }
        if (!ParseSizeLine()) return false;
        m_state = m_chunkSize ? CHUNK_DATA : CHUNK_TRAILER;
        m_line.clear();
        m_bCrSeen = false;
        break;
      }
      case CHUNK_DATA: {
        if (m_chunkSize) {
          size_t take = static_cast<size_t>(end - in);
          if (take > m_chunkSize) take = static_cast<size_t>(m_chunkSize);
          out.append(in, take);
          in += take;
          m_chunkSize -= take;
          break;
        }
        if (!m_bCrSeen) {
          if (*in != '\r') {
            LOG_ERROR("*inBuf != '\r', inBuf=" << CHttpText::LogExcerpt(std::string_view(in, end - in)));
            return false;
          }
          ++in;
          m_bCrSeen = true;
          break;
        }
        if (*in != '\n') {
          LOG_ERROR("*inBuf != '\n', inBuf=" << CHttpText::LogExcerpt(std::string_view(in, end - in)));
          return false;
        }
        ++in;
        m_state = CHUNK_SIZE;
        break;
      }
      case CHUNK_TRAILER: {
        bool failed = false;
        if (!TakeLine(in, end, failed)) {
          if (failed) return false;
        } else if (m_line.empty()) {
          m_state = CHUNK_DONE;
        } else {
          int rv = m_trailers.ParseHeaderLine(m_line.c_str(), nullptr, nullptr);
          UC_ASSERT(rv);
          m_line.clear();
        }
        if (m_trailerBytes > kMaxTrailerBytes) {
          LOG_ERROR("chunk trailer too long, len=" << static_cast<unsigned>(m_trailerBytes));
          return false;
        }
        break;
      }
      case CHUNK_DONE:
        break;
    }
  }
  consumed = static_cast<uint32_t>(in - inBuf);
  return true;
}
