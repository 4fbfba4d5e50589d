// HTTP authentication schemes for 401 and 407 challenges: Basic (RFC 2617 section 2, RFC 7617)
// and Digest with MD5 and MD5-sess (RFC 2617 section 3). A scheme object belongs to one client
// and its thread; it answers one challenge per step and counts its steps.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/reference_control.h"

class IHttpClient;

class IAuthenticator : public CReferenceControlT<CSingleThreadMutexWrapper> {
 public:
  ~IAuthenticator() override = default;

  // The authorization header value for this challenge; empty when none can be made.
  virtual std::string GenerateCredentials(IHttpClient* channel, const char* challenge, const char* userName,
                                          const char* password) = 0;
  virtual bool AreCredentialsReusable() = 0;
  virtual bool HaveAuthenticateComplete() = 0;
  virtual bool AllowFirstTryWithoutUserName() = 0;
  virtual const char* GetAuthenticateScheme() = 0;
  virtual int GetAuthStep() = 0;

  // The text before the first space of the challenge, or the whole text.
  static std::string GetSchemeFromChallenge(const std::string& challenge);
  // A new scheme object (count 0) for "Basic" or "Digest", case ignored; null otherwise.
  static IAuthenticator* GetAuthenticatorFromScheme(const std::string& scheme);
  // The realm parameter of a challenge of either scheme; empty when it has none.
  static std::string GetRealmFromChallenge(const std::string& challenge);
};

class CAuthSteps : public IAuthenticator {
 public:
  explicit CAuthSteps(unsigned int steps) : m_stepsLeft(steps), m_stepsTotal(steps) {}

  std::string GenerateCredentials(IHttpClient* channel, const char* challenge, const char* userName,
                                  const char* password) override;
  bool HaveAuthenticateComplete() override { return m_stepsLeft == 0; }
  int GetAuthStep() override { return static_cast<int>(m_stepsTotal - m_stepsLeft); }

 protected:
  virtual std::string do_GenerateCredentials(IHttpClient* channel, const char* challenge,
                                             const char* userName, const char* password) = 0;
  // The checks both schemes make first: a channel, a challenge of this scheme, a user name.
  bool CanAnswer(IHttpClient* aChannel, const char* aChallenge, const char* userName);

 private:
  unsigned int m_stepsLeft = 0;
  unsigned int m_stepsTotal = 0;
};

class CBasicAuth : public CAuthSteps {
 public:
  static const char* const s_basicAuth;  // "Basic"

  CBasicAuth() : CAuthSteps(1) {}
  bool AreCredentialsReusable() override { return true; }
  bool AllowFirstTryWithoutUserName() override { return false; }
  const char* GetAuthenticateScheme() override { return s_basicAuth; }

 protected:
  std::string do_GenerateCredentials(IHttpClient* channel, const char* challenge, const char* userName,
                                     const char* password) override;
};

class CDigestAuth : public CAuthSteps {
 public:
  static const char* const s_digestAuth;  // "Digest"
  enum : unsigned short { ALGO_SPECIFIED = 1, ALGO_MD5 = 2, ALGO_MD5_SESS = 4 };
  enum : unsigned short { QOP_AUTH = 1, QOP_AUTH_INT = 2 };

  CDigestAuth() : CAuthSteps(1) {}
  bool AreCredentialsReusable() override { return false; }
  bool AllowFirstTryWithoutUserName() override { return false; }
  const char* GetAuthenticateScheme() override { return s_digestAuth; }

  static bool ParseChallenge(const char* challenge, std::string& realm, std::string& nonce,
                             std::string& opaque, unsigned short& algorithm, unsigned short& qop);

  // Client nonces come from getrandom; a test may fix the next ones (null to go back).
  static void SetClientNonceForTest(const char* cnonce);

 protected:
  std::string do_GenerateCredentials(IHttpClient* channel, const char* challenge, const char* userName,
                                     const char* password) override;

 private:
  static std::string MakeClientNonce();

  uint32_t m_nonceCount = 0;
};

// The 16 bytes of a digest as 32 lower-case hexadecimal digits and a terminating zero.
void CvtHex(const unsigned char* digest, char* hex);
