// CHttpRequestReader: the server side's reading of requests from one connection, over the
// request parser: one request after another, each head checked on its own (a POST must announce
// a Content-Length within the limit, or come chunked and stay within it as it is decoded), and
// the older WebSocket handshake held until its 8 challenge bytes are there.
//
// A plain member of the HTTP server connection, used on its thread; it reads and fills the
// request head manager it is given (which the server exposes to its sink).
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/data_package.h"
#include "engine/http/http_header_mgr.h"
#include "engine/http/http_parser.h"

class CHttpRequestReader {
 public:
  static constexpr uint32_t kDefaultMaxContentLength = CHttpHeaderMgr::kDefaultMaxContentLength;
  // Bytes after a head with Sec-WebSocket-Key1 and Key2 and no length (the older handshake).
  static constexpr size_t kChallengeBytes = 8;

  explicit CHttpRequestReader(CHttpRequestHeaderMgr& head);
  CHttpRequestReader(const CHttpRequestReader&) = delete;
  CHttpRequestReader& operator=(const CHttpRequestReader&) = delete;

  // Reads from data, consuming what it takes. 0: a request is complete (or, with part
  // callback, a piece of its body is ready): the body is in Content() until the next Read;
  // RV_ERROR_WOULD_BLOCK: more bytes are needed; RV_ERROR_FAILURE: the request is refused (the connection
  // must close). Bytes behind a complete request stay in data for the next Read.
  int Read(CDataPackage& data);

  // The body read for the request (or piece) last reported.
  std::string& Content() { return m_parser.Content(); }
  // Called after the body of a piece was handed on (part callback mode).
  void TakenContent() { m_parser.TakenContent(); }
  // The last reported request is complete (not just a piece of it).
  bool IsComplete() const { return m_complete; }
  // Forgets the request under way; the next bytes start a new one.
  void Reset();
  // Options 312 and 315, in force from the next bytes read.
  void SetIgnoreLength(bool on) { m_bIgnoreLength = m_parser.m_bIgnoreLength = on; }
  void SetPartCallback(bool on) { m_bPartCallback = m_parser.m_bPartCallback = on; }

  // The parser's completion callback.
  void OnResponseFinished() { m_bodyDone = true; }

  uint32_t m_maxContentLength = kDefaultMaxContentLength;  // option 314
  bool m_bIgnoreLength = false;                            // option 312
  bool m_bPartCallback = false;                            // option 315

 private:
  int CheckHead();

  CHttpRequestHeaderMgr& m_head;
  CHttpParserT<CHttpRequestHeaderMgr, CHttpRequestReader> m_parser;
  bool m_bodyDone = false;
  bool m_complete = false;
  bool m_checkChunked = false;   // a chunked POST: its decoded body is held to the limit
  bool m_needChallenge = false;  // the body must reach kChallengeBytes
  bool m_inProgress = false;     // bytes of the current request have been read
};
