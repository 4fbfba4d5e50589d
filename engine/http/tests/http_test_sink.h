// Helpers of the HTTP client tests: a sink that records what a client reports (and sends the
// request on each OnConnect(0)), a credentials source with fixed answers, and client making.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/base/smart_pointer.h"
#include "engine/net/proxy/http_auth_info_source.h"
#include "engine/http/http_client.h"
#include "engine/http/http_manager.h"
#include "engine/net/proxy/http_proxy_info.h"
#include "engine/net/tests/net_test_util.h"
#include "engine/thread/thread_manager.h"

namespace corvane_test {

class RecordingHttpSink : public IHttpClientSink {
 public:
  void OnConnect(int result, IHttpClient* client) override {
    connects.push_back(result);
    if (result == 0 && onConnect) onConnect(client);
  }
  void OnReceive(CDataPackage& data, ITransport* transport) override {
    IHttpClient* client = dynamic_cast<IHttpClient*>(transport);
    int status = -1;
    if (client) client->GetResponseStatus(status);
    statuses.push_back(status);
    std::string piece = data.FlattenPackage();
    pieces.push_back(piece);
    body += piece;
    if (onReceive) onReceive(client, data);
  }
  void OnSend(ITransport*) override { ++sends; }
  void OnDisconnect(int reason, ITransport*) override { disconnects.push_back(reason); }

  // Sends an empty request (head only) on every OnConnect(0) unless replaced.
  std::function<void(IHttpClient*)> onConnect = [](IHttpClient* client) {
    CDataPackage empty(0);
    EXPECT_EQ(client->SendData(empty), 0);
  };
  std::function<void(IHttpClient*, CDataPackage&)> onReceive;
  std::vector<int> connects;
  std::vector<int> disconnects;
  std::vector<int> statuses;
  std::vector<std::string> pieces;
  std::string body;
  int sends = 0;
};

// Answers every credentials request with the same user name and password (or another answer);
// installed as the credentials source for its lifetime.
class FixedCredentials : public IHttpAuthInfoSource {
 public:
  struct Prompt {
    std::string challenge;
    std::string holder;  // host:port of the description asked for
    bool forServer;
  };
  FixedCredentials(std::string userName = std::string(), std::string pass = std::string())
      : user(std::move(userName)), password(std::move(pass)) {
    IHttpAuthInfoSource::SetInstance(this);
  }
  ~FixedCredentials() override { IHttpAuthInfoSource::SetInstance(nullptr); }

  int GetAuthInfo(const std::string& challenge, CHttpProxyInfo* holder, bool forServer,
                  IObserver* observer) override {
    prompts.push_back(
        {challenge, holder->m_proxyHost + ":" + std::to_string(holder->m_proxyPort), forServer});
    pendingObserver = observer;
    if (answer == GR_OK) {
      holder->m_userName = user;
      holder->m_password = password;
    }
    return answer;
  }
  void InterruptGetAuthInfo(IObserver*) override {}

  std::string user;
  std::string password;
  int answer = GR_OK;
  std::vector<Prompt> prompts;
  IObserver* pendingObserver = nullptr;
};

inline CSmartPointer<IHttpClient> MakeClient(const std::string& text, CHttpProxyInfo* proxy = nullptr) {
  CHttpUrl* url = nullptr;
  EXPECT_EQ(CHttpManager::Instance()->Url(url, text), 0) << text;
  if (!url) return CSmartPointer<IHttpClient>();
  IHttpClient* client = nullptr;
  if (proxy) {
    CHttpManager::Instance()->CreateHttpClientViaProxy(client, url, proxy);
  } else {
    EXPECT_EQ(CHttpManager::Instance()->Client(client, url, 0), 0);
  }
  url->ReleaseReference();
  CSmartPointer<IHttpClient> held(client);
  if (client) client->ReleaseReference();  // the smart pointer keeps the factory's reference
  return held;
}

// Opens the client and pumps the main thread until done() (PumpUntil).
template <class Done>
bool OpenAndWait(IHttpClient* client, RecordingHttpSink& sink, Done done) {
  if (client->AsyncOpen(&sink) != 0) return false;
  return PumpUntil(done);
}

// Lets the main thread run its zero-delay timers, so that released objects are deleted.
// The network threads get their turn too: connections are deleted there.
inline void Settle() {
  Drain();
}

// Pumps until the sink has a complete answer or a failure.
inline bool FetchDone(RecordingHttpSink& sink, size_t responses = 1) {
  return sink.pieces.size() >= responses || !sink.disconnects.empty() ||
         (!sink.connects.empty() && sink.connects.back() != 0);
}

}  // namespace corvane_test
