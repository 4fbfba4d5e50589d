// IHttpClient: one HTTP/1.1 client exchange as a transport (the request body goes out with
// SendData, response bodies arrive through ITransportSink::OnReceive); IHttpClientSink adds
// OnConnect. A client belongs to the thread that opened it: every call is made there and every
// sink call comes there. Sinks are raw pointers, never owned.
#pragma once

#include <string>

#include "engine/net/transport.h"

class CHttpUrl;
class IHttpClient;

// HTTP transport options (ITransport::SetOption and GetOption); other ids pass to the
// connection below.
enum : unsigned int {
  TP_OPT_HTTP_SYNC_OPEN = 301,           // set byte: the local file client delivers inside AsyncOpen
  TP_OPT_HTTP_NO_CONTENT_LENGTH = 311,   // byte: SendData adds no Content-Length
  TP_OPT_HTTP_IGNORE_LENGTH = 312,       // byte: a received body length is taken as 0
  TP_OPT_HTTP_PART_SEND = 313,           // byte: only the first SendData after a connection sends the head
  TP_OPT_HTTP_MAX_CONTENT_LENGTH = 314,  // 32-bit: largest Content-Length of a checked request head
  TP_OPT_HTTP_PART_CALLBACK = 315,       // byte: bodies reach the sink in pieces as they arrive
  TP_OPT_HTTP_KEEP_ALIVE = 316,          // get byte: the connection may carry the next request
  TP_OPT_HTTP_IS_FORWARDED = 317,        // get byte (server): the request came through a forwarder
};

class IHttpClientSink : public ITransportSink {
 public:
  // The connection is made (0) or failed; after a redirect or a reconnecting authorization a
  // further OnConnect(0) asks the sink to send its request again.
  virtual void OnConnect(int result, IHttpClient* client) = 0;
};

class IHttpClient : public ITransport {
 public:
  virtual int AsyncOpen(IHttpClientSink* sink) = 0;
  // The URL with one reference added for the caller.
  virtual int GetUrl(CHttpUrl*& url) = 0;
  // An empty value removes the header. Names and values with CR, LF or NUL are refused (10008).
  virtual int SetOrAddRequestHeader(const std::string& name, const std::string& value) = 0;
  virtual int SetRequestMethod(const std::string& method) = 0;
  virtual int SetPath(const std::string& path) = 0;
  virtual int GetRequestMethod(std::string& method) = 0;
  virtual int GetResponseStatus(int& status) = 0;
  virtual int GetResponseHeader(const std::string& name, std::string& value) = 0;
  // The request-URI exactly as the request line carries it (Digest signs it).
  virtual int GetRequestUri(std::string& uri) = 0;
};
