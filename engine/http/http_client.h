// CHttpClient: the engine's HTTP/1.1 client over one connection (TCP, or TLS for an https URL
// reached directly), straight to the server or through an HTTP proxy. It builds the request
// head, parses responses, follows redirects (at most kMaxRedirects, http and https only),
// answers 401 and 407 itself with Basic or Digest credentials and hands the final response's
// body to its sink. Keep-alive connections carry the sink's next request.
//
// Credentials: a proxy's live in its description (m_proxyInfo) and go only to that proxy; a
// server's live in a description the client keeps for the origin (scheme, host, port) and realm
// they were given for, and are dropped with Authorization and Cookie on a redirect elsewhere.
//
// Threads: the client belongs to the thread that calls AsyncOpen; its connection's events and
// every sink call come there (CTPMgr's thread-proxy connector). Reference counted: the creator
// holds one reference; the last release deletes it from a timer of the releasing thread.
#pragma once

#include <string>

#include "engine/base/smart_pointer.h"
#include "engine/http/authenticator.h"
#include "engine/http/http_base.h"
#include "engine/http/http_interfaces.h"
#include "engine/http/http_parser.h"
#include "engine/net/proxy/http_proxy_info.h"
#include "engine/http/http_url.h"
#include "engine/net/connector.h"
#include "engine/net/observer.h"

class CNetAddress;

class CHttpClient : public IHttpClient, public CHttpBase, public IAcceptorConnectorSink, public IObserver {
 public:
  static const char* const s_userAgent;
  static constexpr int kMaxRedirects = 10;
  static constexpr int kConnectTimeoutSeconds = 60;

  CHttpClient(CHttpUrl* url, CHttpProxyInfo* proxy);
  CHttpClient(CHttpUrl* url, unsigned int flags);
  ~CHttpClient() override;

  DWORD AddReference() override { return CHttpBase::AddReference(); }
  DWORD ReleaseReference() override { return CHttpBase::ReleaseReference(); }

  // ITransport.
  int OpenWithSink(ITransportSink* sink) override;
  ITransportSink* GetSink() const override { return m_sink; }
  int SendData(CDataPackage& data) override;
  int SetOption(unsigned int id, void* value) override;
  int GetOption(unsigned int id, void* value) override;
  // Forgets the sink (it hears nothing more) and closes the connection.
  int Disconnect(int reason) override;

  // IHttpClient.
  int AsyncOpen(IHttpClientSink* sink) override;
  int GetUrl(CHttpUrl*& url) override;
  int SetOrAddRequestHeader(const std::string& name, const std::string& value) override;
  int SetRequestMethod(const std::string& method) override;
  int SetPath(const std::string& path) override;
  int GetRequestMethod(std::string& method) override;
  int GetResponseStatus(int& status) override;
  int GetResponseHeader(const std::string& name, std::string& value) override;
  int GetRequestUri(std::string& uri) override;

  // The connection's and the connector's events, and the credentials answer.
  void OnDisconnect(int reason, ITransport* transport) override;
  void OnConnectIndication(int reason, ITransport* transport, IAcceptorConnectorId* inRequestId) override;
  void OnObserve(const char* topic, void* data) override;
  int ParserHttpProtocol_t(CDataPackage& data) override;
  int Close_t(int reason) override;

  int SetRequestMethod_i(const CHttpAtom& method);
  // Gives the caller the connected lower transport with one reference; the client neither
  // reads from it nor closes it any more. forgetSink also drops the sink and the parser.
  int TransferTransport(ITransport*& out, unsigned char forgetSink);
  int GetSPN(std::string& out);
  bool IsTransportAlive();
  // The response last delivered is complete (and not just a piece of its body).
  bool IsResponseComplete() const { return m_parserResponse.IsFinished(); }

  // Used by the parser.
  void OnResponseFinished() override { CHttpBase::OnResponseFinished(); }

  // A redirect Location, absolute or relative, as an absolute URL text against base.
  static std::string ResolveLocation(CHttpUrl& base, const std::string& location);
  // A URL as the log shows it: its first 200 characters.
  static std::string UrlText(CHttpUrl* url);

 protected:
  IHttpClientSink* HttpSink() const { return static_cast<IHttpClientSink*>(m_sink); }
  void SetDefaultHeaders();
  int Connect_i(const CNetAddress& address);
  // Drops the connector and the connection without telling anyone.
  void DropConnection();
  int Deliver(CDataPackage& data);
  // A complete response (or the head of one read in pieces): deliver it or act on it.
  int HandleResponse(CDataPackage& data, bool complete);
  int Redirect();
  int AuthorizationStep(bool www, bool complete);
  // One challenge answered, in four steps: the credentials' holder (server or proxy), the count
  // of attempts, the challenge line of a scheme we speak, the answer (held credentials, a first
  // try without them, or the credentials source).
  int ProcessAuthorization(bool www);
  CHttpProxyInfo* TakeAuthHolder(bool www);
  int CountAuthAttempt(bool www, CHttpProxyInfo* holder);
  int ChooseChallenge(bool www, std::string& challenge);
  int AnswerChallenge(bool www, CHttpProxyInfo* holder, const std::string& challenge);
  int AddAuthInfo(const std::string& text, bool www);
  int DoAuthorizationOpen_i(bool mayReuse);
  bool ResponseAllowsReuse();
  bool IsTunnelResponse() const;
  std::string RequestUriFor(bool connect, bool cutFragment);

  CSmartPointer<CHttpProxyInfo> m_proxyInfo;  // a real proxy only
  CSmartPointer<CHttpUrl> m_url;
  CSmartPointer<IConnector> m_connector;
  CHttpParserT<CHttpResponseHeaderMgr, CHttpClient> m_parserResponse;
  CSmartPointer<IAuthenticator> m_authenticator;
  int m_authRetries = 3;
  bool m_isAuthing = false;
  std::string m_requestBody;
  std::string m_authScheme;
  bool m_firstTryPending = true;
  bool m_isWWWAuth = false;

  // The server's credentials, tied to the origin they were asked for.
  CSmartPointer<CHttpProxyInfo> m_serverAuthInfo;
  std::string m_authChallenge;  // the challenge line being answered
  std::string m_authRealm;      // the realm the held credentials were given for
  bool m_authMayReuse = false;  // the challenged connection may carry the repeated request
  int m_redirectCount = 0;
  bool m_bStreamBroken = false;  // bytes the client could not frame followed a response
};
