// CHttpChunkedDataDecoder: the chunked transfer coding (RFC 9112 section 7.1) of one message
// body, decoded incrementally. Chunk data go to the output as they arrive; size and trailer
// lines are bounded, so a hostile peer cannot make it hold more than a line.
// Used on the thread of the parser that owns it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/http/http_header_mgr.h"

class CHttpChunkedDataDecoder {
 public:
  enum State { CHUNK_SIZE = 0, CHUNK_DATA = 1, CHUNK_TRAILER = 2, CHUNK_DONE = 4 };

  static constexpr size_t kMaxLineBytes = 4096;      // one size or trailer line
  static constexpr size_t kMaxTrailerBytes = 65536;  // the whole trailer section
  static constexpr unsigned kMaxSizeDigits = 15;     // significant hex digits of a chunk size

  CHttpChunkedDataDecoder();

  // Decodes up to len bytes of coded body, appending chunk data to out. consumed tells how
  // many bytes belong to the body: all of them until the body ends, fewer when bytes follow
  // its end. False on malformed coding.
  bool HandleChunkedContent(const char* in, uint32_t len, std::string& out, uint32_t& consumed);

  State GetState() const { return m_state; }
  const CHttpHeaderMgr& GetTrailers() const { return m_trailers; }

 private:
  // Takes bytes of a line up to its LF; true when the line is complete in m_line.
  bool TakeLine(const char*& in, const char* end, bool& failed);
  bool ParseSizeLine();

  State m_state = CHUNK_SIZE;
  std::string m_line;
  uint64_t m_chunkSize = 0;
  bool m_bCrSeen = false;
  bool m_bLineCr = false;  // the line so far ends with a CR whose LF has not been seen
  size_t m_trailerBytes = 0;
  CHttpHeaderMgr m_trailers;
};
