// A channel for the authentication schemes: the two things Digest reads of an HTTP client (its
// method and its request-URI); every other operation refuses.
#pragma once

#include <string>
#include <utility>

#include "engine/base/result_codes.h"
#include "engine/http/http_interfaces.h"

class CFakeHttpChannel : public IHttpClient {
 public:
  CFakeHttpChannel(std::string method, std::string uri)
      : m_method(std::move(method)), m_uri(std::move(uri)) {}
  DWORD AddReference() override { return 1; }
  DWORD ReleaseReference() override { return 1; }
  int OpenWithSink(ITransportSink*) override { return RV_ERROR_NOT_IMPLEMENTED; }
  ITransportSink* GetSink() const override { return nullptr; }
  int SendData(CDataPackage&) override { return RV_ERROR_NOT_IMPLEMENTED; }
  int SetOption(unsigned int, void*) override { return RV_ERROR_NOT_IMPLEMENTED; }
  int GetOption(unsigned int, void*) override { return RV_ERROR_NOT_IMPLEMENTED; }
  int Disconnect(int) override { return 0; }
  int AsyncOpen(IHttpClientSink*) override { return RV_ERROR_NOT_IMPLEMENTED; }
  int GetUrl(CHttpUrl*&) override { return RV_ERROR_NOT_IMPLEMENTED; }
  int SetOrAddRequestHeader(const std::string&, const std::string&) override { return 0; }
  int SetRequestMethod(const std::string&) override { return 0; }
  int SetPath(const std::string&) override { return 0; }
  int GetRequestMethod(std::string& method) override {
    method = m_method;
    return 0;
  }
  int GetResponseStatus(int&) override { return RV_ERROR_FAILURE; }
  int GetResponseHeader(const std::string&, std::string&) override { return RV_ERROR_FAILURE; }
  int GetRequestUri(std::string& uri) override {
    uri = m_uri;
    return 0;
  }

 private:
  std::string m_method;
  std::string m_uri;
};
