// CHttpServer: the server end of one accepted HTTP/1.1 connection. It reads one request after
// another, hands each body to its sink with itself as the transport (the sink reads the request
// head through it while handling OnReceive), lets the sink set the answer's status and headers,
// sends answers with a computed Content-Length and takes an uploaded file out of a
// multipart/form-data body.
//
// Made unopened by the HTTP acceptor; nothing is read until OpenWithSink. Reference counted:
// the last release deletes it from a zero-delay timer of the releasing thread. Used on the
// thread that owns its connection; its sink is called there.
#pragma once

#include <string>
#include <vector>

#include "engine/http/http_base.h"
#include "engine/http/http_request_reader.h"
#include "engine/net/net_address.h"
#include "engine/net/transport.h"

class IHttpServer : public ITransport {
 public:
  virtual int SetOrAddResponseHeader(const std::string& name, const std::string& value) = 0;
  virtual int SetResponseStatus(unsigned int code, const std::string& text) = 0;
  virtual int GetRequestMethod(std::string& method) = 0;
  virtual int GetRequestHeader(const std::string& name, std::string& value) = 0;
  virtual int GetRequestPath(std::string& path) = 0;
  virtual int GetUploadFileInfo(CDataPackage& body, const std::string& fieldName, std::string& fileName,
                                std::string& fileData) = 0;
  // The connection itself, without a reference added.
  virtual ITransport* GetTcpTransport() = 0;
  virtual int PrepareResponse(CDataPackage& data) = 0;
  virtual int Response() = 0;
};

class CHttpServer : public IHttpServer, public CHttpBase {
 public:
  // Get CNetAddress: the connection's own peer, whatever the forwarding headers say.
  static constexpr unsigned int TP_OPT_TRANSPORT_DIRECT_PEER_ADDR = 1029;

  explicit CHttpServer(ITransport* connection);
  ~CHttpServer() override;

  DWORD AddReference() override { return CHttpBase::AddReference(); }
  DWORD ReleaseReference() override { return CHttpBase::ReleaseReference(); }

  // ITransport.
  int OpenWithSink(ITransportSink* sink) override;
  ITransportSink* GetSink() const override { return m_sink; }
  int SendData(CDataPackage& body) override;
  int SetOption(unsigned int id, void* value) override;
  int GetOption(unsigned int id, void* out) override;
  int Disconnect(int reason) override;

  // IHttpServer.
  int SetOrAddResponseHeader(const std::string& name, const std::string& value) override;
  int SetResponseStatus(unsigned int code, const std::string& text) override;
  int GetRequestMethod(std::string& method) override;
  int GetRequestHeader(const std::string& name, std::string& value) override;
  int GetRequestPath(std::string& path) override;
  int GetUploadFileInfo(CDataPackage& body, const std::string& fieldName, std::string& fileName,
                        std::string& fileData) override;
  ITransport* GetTcpTransport() override { return m_transport.Get(); }
  int PrepareResponse(CDataPackage& data) override;
  int Response() override;

  // The connection's new owner (a WebSocket upgrade) keeps it: the server lets go of it
  // without closing it.
  void ForgetTcpTransport();

  int ParserHttpProtocol_t(CDataPackage& data) override;
  int Close_t(int reason) override;

  // Peers whose X-Forwarded-For or X-Real-IP header names the client (dotted IPv4 addresses);
  // none by default. Process-wide; any thread.
  static void SetTrustedProxies(const std::vector<std::string>& addresses);

 private:
  bool IsTrustedProxy() const;

  CHttpRequestReader m_reader;
  CDataPackage* m_preparedBody = nullptr;
  bool m_opened = false;
  CNetAddress m_peerAddr;
};
