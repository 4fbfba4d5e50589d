#include "engine/http/http_manager.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/http/http_client.h"
#include "engine/http/http_client_via_proxy.h"
#include "engine/http/http_url.h"
#include "engine/http/websocket_hook.h"

CHttpManager CHttpManager::s_httpManagerSingleton;

int CHttpManager::Client(IHttpClient*& outClient, CHttpUrl* inURL, HTTP_FLAG flag) {
  if (!inURL) {
    UC_ASSERT(inURL);
    return RV_ERROR_INVALID_ARG;
  }
  UC_ASSERT(!outClient);
  CHttpClient* client = nullptr;
  if ((flag & FLAG_VIA_PROXY) && inURL->GetScheme() == CHttpUrl::s_schemeHttp) {
    client = new CHttpClientViaProxy(inURL, flag);
  } else {
    client = new CHttpClient(inURL, flag);
  }
  client->AddReference();
  outClient = client;
  return 0;
}

int CHttpManager::CreateHttpClientViaProxy(IHttpClient*& outClient, CHttpUrl* inURL, CHttpProxyInfo* proxy) {
  UC_ASSERT(!outClient);
  CHttpClient* client = new CHttpClient(inURL, proxy);
  client->AddReference();
  outClient = client;
  return 0;
}

int CHttpManager::WSClient(ITransport*& outTransport, const std::string& url, unsigned int /*flag*/) {
  IWebSocketMaker* maker = IWebSocketMaker::Instance();
  if (!maker) {
    LOG_ERROR("no WebSocket layer in this program");
    return RV_ERROR_NOT_IMPLEMENTED;
  }
  return maker->Client(outTransport, url);
}

int CHttpManager::Url(CHttpUrl*& outUrl, const std::string& spec) {
  UC_ASSERT(!outUrl);
  CHttpUrl* url = new CHttpUrl();
  if (!url->Initialize(spec)) {
    delete url;
    return RV_ERROR_FAILURE;
  }
  url->AddReference();
  outUrl = url;
  return 0;
}
