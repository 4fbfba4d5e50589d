// The authentication challenge parser and both schemes on arbitrary challenge text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/result_codes.h"
#include "engine/base/smart_pointer.h"
#include "engine/http/authenticator.h"
#include "engine/http/http_interfaces.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

class Channel : public IHttpClient {
 public:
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
    method = "GET";
    return 0;
  }
  int GetResponseStatus(int&) override { return RV_ERROR_FAILURE; }
  int GetResponseHeader(const std::string&, std::string&) override { return RV_ERROR_FAILURE; }
  int GetRequestUri(std::string& uri) override {
    uri = "/p?q";
    return 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string text(bytes.c_str());  // a header value holds no NUL
  std::string realm, nonce, opaque;
  unsigned short algorithm = 0, qop = 0;
  if (CDigestAuth::ParseChallenge(text.c_str(), realm, nonce, opaque, algorithm, qop)) {
    Check(realm.size() + nonce.size() + opaque.size() <= text.size());
  }
  IAuthenticator::GetRealmFromChallenge(text);
  Channel channel;
  for (const char* scheme : {"Basic", "Digest"}) {
    CSmartPointer<IAuthenticator> auth(IAuthenticator::GetAuthenticatorFromScheme(scheme));
    std::string answer = auth->GenerateCredentials(&channel, text.c_str(), "user", "pass");
    Check(answer.empty() || answer.rfind(scheme, 0) == 0);
    Check(auth->HaveAuthenticateComplete() && auth->GetAuthStep() == 1);
  }
  return 0;
}
