// The HTTP client of the targets of the engine's HTTP users: a fake that this header's
// MakeHttpClient hands out in place of the engine's, so each connection opens at once and the
// target plays its answer (status, headers, body pieces, losses) from the input. Include it in
// one file of a program only: it defines MakeHttpClient, which replaces the library's.
#pragma once

#include <map>
#include <string>

#include "engine/base/result_codes.h"
#include "engine/http/http_client_maker.h"

namespace fuzz_http {

class FakeClient;
inline FakeClient* g_opened = nullptr;  // the client whose connection waits for its answer
inline int g_opens = 0;                 // connections opened so far

class FakeClient : public IHttpClient {
 public:
  DWORD AddReference() override { return ++m_refs; }
  DWORD ReleaseReference() override {
    const DWORD left = --m_refs;
    if (left == 0) {
      if (g_opened == this) g_opened = nullptr;
      delete this;
    }
    return left;
  }
  int OpenWithSink(ITransportSink*) override { return RV_ERROR_NOT_IMPLEMENTED; }
  ITransportSink* GetSink() const override { return m_sink; }
  int SendData(CDataPackage&) override {
    ++m_sends;
    return 0;
  }
  int SetOption(unsigned int, void*) override { return 0; }
  int GetOption(unsigned int id, void* value) override {
    if (id != TP_OPT_HTTP_KEEP_ALIVE || !value) return RV_ERROR_NOT_IMPLEMENTED;
    *static_cast<unsigned char*>(value) = m_keepAlive ? 1 : 0;
    return 0;
  }
  int Disconnect(int) override {
    m_sink = nullptr;
    if (g_opened == this) g_opened = nullptr;
    return 0;
  }
  int AsyncOpen(IHttpClientSink* sink) override {
    m_sink = sink;
    g_opened = this;
    ++g_opens;
    return 0;
  }
  int GetUrl(CHttpUrl*&) override { return RV_ERROR_NOT_IMPLEMENTED; }
  int SetOrAddRequestHeader(const std::string& name, const std::string& value) override {
    m_request[name] = value;
    return 0;
  }
  int SetRequestMethod(const std::string&) override { return 0; }
  int SetPath(const std::string&) override { return 0; }
  int GetRequestMethod(std::string& method) override {
    method = "GET";
    return 0;
  }
  int GetResponseStatus(int& status) override {
    status = m_status;
    return 0;
  }
  int GetResponseHeader(const std::string& name, std::string& value) override {
    auto it = m_answer.find(name);
    if (it == m_answer.end()) return RV_ERROR_FAILURE;
    value = it->second;
    return 0;
  }
  int GetRequestUri(std::string& uri) override {
    uri = "/file";
    return 0;
  }

  IHttpClientSink* m_sink = nullptr;
  std::map<std::string, std::string> m_request;
  std::map<std::string, std::string> m_answer;
  int m_status = 0;
  bool m_keepAlive = false;  // what TP_OPT_HTTP_KEEP_ALIVE answers
  int m_sends = 0;

 private:
  DWORD m_refs = 0;
};

}  // namespace fuzz_http

// Every client asked for: a new fake, already connecting.
int MakeHttpClient(IHttpClient*& out, CHttpUrl*, CHttpManager::HTTP_FLAG) {
  out = new fuzz_http::FakeClient();
  out->AddReference();
  return 0;
}
