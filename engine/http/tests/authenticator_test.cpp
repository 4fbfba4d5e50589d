#include "engine/http/authenticator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/result_codes.h"
#include "engine/base/smart_pointer.h"
#include "engine/base/util_api.h"
#include "engine/http/tests/fake_http_channel.h"
#include "tests/support/log_capture.h"

using corvane_test::LogCapture;

namespace {

using FakeChannel = CFakeHttpChannel;

std::string Generate(const std::string& scheme, IHttpClient* channel, const std::string& challenge,
                     const char* user, const char* password) {
  CSmartPointer<IAuthenticator> auth(IAuthenticator::GetAuthenticatorFromScheme(scheme));
  if (!auth) return "<no scheme>";
  return auth->GenerateCredentials(channel, challenge.c_str(), user, password);
}

struct NonceFix {
  explicit NonceFix(const char* cnonce) { CDigestAuth::SetClientNonceForTest(cnonce); }
  ~NonceFix() { CDigestAuth::SetClientNonceForTest(nullptr); }
};

const char kRfcChallenge[] =
    "Digest realm=\"testrealm@host.com\", qop=\"auth,auth-int\", "
    "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"";

}  // namespace

TEST(Authenticator, SchemesByName) {
  EXPECT_EQ(IAuthenticator::GetSchemeFromChallenge("Basic realm=\"x\""), "Basic");
  EXPECT_EQ(IAuthenticator::GetSchemeFromChallenge("Negotiate"), "Negotiate");
  CSmartPointer<IAuthenticator> basic(IAuthenticator::GetAuthenticatorFromScheme("basic"));
  ASSERT_TRUE(basic);
  EXPECT_STREQ(basic->GetAuthenticateScheme(), "Basic");
  EXPECT_TRUE(basic->AreCredentialsReusable());
  CSmartPointer<IAuthenticator> digest(IAuthenticator::GetAuthenticatorFromScheme("DIGEST"));
  ASSERT_TRUE(digest);
  EXPECT_FALSE(digest->AreCredentialsReusable());
  EXPECT_FALSE(digest->AllowFirstTryWithoutUserName());
  EXPECT_EQ(IAuthenticator::GetAuthenticatorFromScheme("NTLM"), nullptr);
  EXPECT_EQ(IAuthenticator::GetRealmFromChallenge(kRfcChallenge), "testrealm@host.com");
  EXPECT_EQ(IAuthenticator::GetRealmFromChallenge("Basic realm=\"a b\""), "a b");
}

TEST(Authenticator, BasicOneStepAndNeverLogsThePassword) {
  FakeChannel channel("GET", "/");
  LogCapture capture;
  CSmartPointer<IAuthenticator> basic(IAuthenticator::GetAuthenticatorFromScheme("Basic"));
  EXPECT_EQ(basic->GenerateCredentials(&channel, "Basic realm=\"r\"", "u", "p"), "Basic dTpw");
  EXPECT_EQ(basic->GetAuthStep(), 1);
  EXPECT_TRUE(basic->HaveAuthenticateComplete());
  EXPECT_EQ(basic->GenerateCredentials(&channel, "Basic realm=\"r\"", "u", "p"), "");
  EXPECT_EQ(capture.Count("!HaveAuthenticateComplete()"), 1u);
  // RFC 7617 section 2's example.
  EXPECT_EQ(Generate("Basic", &channel, "Basic realm=\"WallyWorld\"", "Aladdin", "open sesame"),
            "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
  EXPECT_EQ(Generate("Basic", &channel, "Basic realm=\"r\"", "", "p"), "");
  EXPECT_EQ(Generate("Basic", &channel, "Digest realm=\"r\"", "u", "p"), "");
  EXPECT_EQ(capture.Text().find("open sesame"), std::string::npos);
  EXPECT_GE(capture.Count("Username=Aladdin"), 1u);
}

TEST(Authenticator, DigestRfc2617Example) {
  NonceFix fix("0a4f113b");
  FakeChannel channel("GET", "/dir/index.html");
  LogCapture capture;
  std::string answer = Generate("Digest", &channel, kRfcChallenge, "Mufasa", "Circle Of Life");
  EXPECT_EQ(answer,
            "Digest username=\"Mufasa\", realm=\"testrealm@host.com\", "
            "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
            "uri=\"/dir/index.html\", response=\"6629fae49393a05397450978507c4ef1\", "
            "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\", qop=auth, nc=00000001, cnonce=\"0a4f113b\"");
  EXPECT_EQ(capture.Text().find("Circle Of Life"), std::string::npos);
}

TEST(Authenticator, DigestSignsTheRequestUriAsSent) {
  NonceFix fix("0a4f113b");
  for (const char* uri : {"/p?q=1", "http://origin.example:8080/p?q=1", "origin.example:443"}) {
    FakeChannel channel("GET", uri);
    std::string answer = Generate("Digest", &channel, "Digest realm=\"r\", nonce=\"n\"", "u", "p");
    EXPECT_NE(answer.find(std::string("uri=\"") + uri + "\""), std::string::npos) << answer;
    // RFC 2069 form: without qop the response is MD5(HA1:nonce:HA2).
    std::string ha1, ha2, expected;
    CUtilAPI::HexMD5(reinterpret_cast<const BYTE*>("u:r:p"), 5, ha1);
    std::string a2 = std::string("GET:") + uri;
    CUtilAPI::HexMD5(reinterpret_cast<const BYTE*>(a2.data()), static_cast<DWORD>(a2.size()), ha2);
    std::string whole = ha1 + ":n:" + ha2;
    CUtilAPI::HexMD5(reinterpret_cast<const BYTE*>(whole.data()), static_cast<DWORD>(whole.size()), expected);
    EXPECT_NE(answer.find("response=\"" + expected + "\""), std::string::npos) << answer;
    EXPECT_EQ(answer.find("qop"), std::string::npos);
  }
}

TEST(Authenticator, DigestChallengeVariants) {
  FakeChannel channel("GET", "/");
  LogCapture capture;
  std::string onlyAuthInt =
      Generate("Digest", &channel, "Digest realm=\"r\", nonce=\"n\", qop=\"auth-int\"", "u", "p");
  EXPECT_EQ(onlyAuthInt.find("qop"), std::string::npos);
  EXPECT_EQ(onlyAuthInt.find("cnonce"), std::string::npos);
  std::string sess =
      Generate("Digest", &channel, "Digest realm=\"r\", nonce=\"n\", algorithm=MD5-sess, qop=auth", "u", "p");
  EXPECT_NE(sess.find("algorithm=MD5-sess"), std::string::npos);
  EXPECT_NE(sess.find("nc=00000001"), std::string::npos);
  std::string noAlgo = Generate("Digest", &channel, "Digest realm=\"r\", nonce=\"n\"", "u", "p");
  EXPECT_EQ(noAlgo.find("algorithm"), std::string::npos);
  EXPECT_EQ(Generate("Digest", &channel, "Digest realm=\"r\", nonce=\"n\", algorithm=SHA-256", "u", "p"), "");
  EXPECT_EQ(capture.Count("unsupported algorithm requested by Digest authentication"), 1u);
  EXPECT_EQ(Generate("Digest", &channel, "Digest realm=\"r, nonce=\"n", "u", "p"), "");
  EXPECT_EQ(Generate("Digest", &channel, "Digest realm=\"unterminated", "u", "p"), "");
  EXPECT_EQ(capture.Count("ParseChallenge() failed!"), 2u);
}

TEST(Authenticator, DigestClientNoncesAreRandomHex) {
  FakeChannel channel("GET", "/");
  std::string a = Generate("Digest", &channel, "Digest realm=\"r\", nonce=\"n\", qop=auth", "u", "p");
  std::string b = Generate("Digest", &channel, "Digest realm=\"r\", nonce=\"n\", qop=auth", "u", "p");
  auto cnonce = [](const std::string& s) {
    size_t at = s.find("cnonce=\"");
    return at == std::string::npos ? std::string() : s.substr(at + 8, 16);
  };
  ASSERT_EQ(cnonce(a).size(), 16u);
  EXPECT_EQ(cnonce(a).find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(cnonce(a), cnonce(b));
  EXPECT_NE(a.find("nc=00000001"), std::string::npos);  // fresh objects both start at 1
  EXPECT_NE(b.find("nc=00000001"), std::string::npos);
}

TEST(Authenticator, ParseChallengeEdges) {
  std::string realm, nonce, opaque;
  unsigned short algorithm = 0, qop = 0;
  EXPECT_TRUE(CDigestAuth::ParseChallenge("Digest", realm, nonce, opaque, algorithm, qop));
  EXPECT_EQ(algorithm, CDigestAuth::ALGO_MD5);
  EXPECT_TRUE(realm.empty());
  EXPECT_FALSE(CDigestAuth::ParseChallenge("Digest stale", realm, nonce, opaque, algorithm, qop));
  EXPECT_FALSE(CDigestAuth::ParseChallenge("Digest realm=", realm, nonce, opaque, algorithm, qop));
  EXPECT_TRUE(CDigestAuth::ParseChallenge("Digest domain=\"/a /b\",  qop=auth , algorithm=md5", realm, nonce,
                                          opaque, algorithm, qop));
  EXPECT_EQ(qop, CDigestAuth::QOP_AUTH);
  EXPECT_EQ(algorithm, CDigestAuth::ALGO_SPECIFIED | CDigestAuth::ALGO_MD5);
}
