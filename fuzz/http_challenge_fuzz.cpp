// The authentication challenge parser and both schemes on arbitrary challenge text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/result_codes.h"
#include "engine/base/smart_pointer.h"
#include "engine/http/authenticator.h"
#include "engine/http/tests/fake_http_channel.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string text(bytes.c_str());  // a header value holds no NUL
  std::string realm, nonce, opaque;
  unsigned short algorithm = 0, qop = 0;
  if (CDigestAuth::ParseChallenge(text.c_str(), realm, nonce, opaque, algorithm, qop)) {
    // The three values come out of the text without overlap, so together they cannot be longer
    // than it.
    Check(realm.size() + nonce.size() + opaque.size() <= text.size());
  }
  // The result is dropped: this call only has to survive the text.
  IAuthenticator::GetRealmFromChallenge(text);
  CFakeHttpChannel channel("GET", "/p?q");
  // Both schemes get the same text, even when it names the other one.
  for (const char* scheme : {"Basic", "Digest"}) {
    CSmartPointer<IAuthenticator> auth(IAuthenticator::GetAuthenticatorFromScheme(scheme));
    std::string answer = auth->GenerateCredentials(&channel, text.c_str(), "user", "pass");
    // Empty means no credentials; otherwise rfind from position 0 tests that the answer begins
    // with the scheme's name.
    Check(answer.empty() || answer.rfind(scheme, 0) == 0);
    // One call completes the exchange at step 1, even when the answer is empty.
    Check(auth->HaveAuthenticateComplete() && auth->GetAuthStep() == 1);
  }
  return 0;
}
