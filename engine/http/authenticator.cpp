#include "engine/http/authenticator.h"

#include <strings.h>
#include <sys/random.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/base/util_api.h"
#include "engine/http/http_interfaces.h"

const char* const CBasicAuth::s_basicAuth = "Basic";
const char* const CDigestAuth::s_digestAuth = "Digest";

namespace {

std::atomic<const char*> g_testClientNonce{nullptr};

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Walks the "name=value" parameters of a challenge from its first parameter on, calling
// visit(name, value) for each. False for a name or a quoted value that the text cuts off.
template <class Visit>
bool ForEachParameter(const char* p, Visit visit) {
  for (;;) {
    while (*p == ',' || IsBlank(*p)) ++p;
    if (!*p) return true;
    const char* name = p;
    while (*p && !IsBlank(*p) && *p != '=') ++p;
    if (!*p) return false;
    std::string_view nameText(name, p - name);
    while (IsBlank(*p) || *p == '=') ++p;
    if (!*p) return false;
    std::string_view value;
    if (*p == '"') {
      const char* close = std::strchr(p + 1, '"');
      if (!close) return false;
      value = std::string_view(p + 1, close - p - 1);
      p = close + 1;
    } else {
      const char* start = p;
      while (*p && !IsBlank(*p) && *p != ',') ++p;
      value = std::string_view(start, p - start);
    }
    visit(nameText, value);
  }
}

bool NameIs(std::string_view name, const char* text) {
  return name.size() == std::strlen(text) && strncasecmp(name.data(), text, name.size()) == 0;
}

std::string HexMd5(const std::string& text) {
  unsigned char digest[16];
  CUtilAPI::MD5(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(text.size()),
                digest);
  char hex[33];
  CvtHex(digest, hex);
  return hex;
}

}  // namespace

void CvtHex(const unsigned char* digest, char* hex) {
  static const char kDigits[] = "0123456789abcdef";
  for (int i = 0; i < 16; ++i) {
    hex[2 * i] = kDigits[digest[i] >> 4];
    hex[2 * i + 1] = kDigits[digest[i] & 15];
  }
  hex[32] = '\0';
}

std::string IAuthenticator::GetSchemeFromChallenge(const std::string& challenge) {
  size_t space = challenge.find(' ');
  return space == std::string::npos ? challenge : challenge.substr(0, space);
}

IAuthenticator* IAuthenticator::GetAuthenticatorFromScheme(const std::string& scheme) {
  if (strcasecmp(scheme.c_str(), CBasicAuth::s_basicAuth) == 0) {
    LOG_INFO("new Basic authenticator");
    return new CBasicAuth();
  }
  if (strcasecmp(scheme.c_str(), CDigestAuth::s_digestAuth) == 0) {
    LOG_INFO("new Digest authenticator");
    return new CDigestAuth();
  }
  return nullptr;
}

std::string IAuthenticator::GetRealmFromChallenge(const std::string& challenge) {
  size_t space = challenge.find(' ');
  if (space == std::string::npos) return std::string();
  std::string realm;
  ForEachParameter(challenge.c_str() + space + 1, [&](std::string_view name, std::string_view value) {
    if (NameIs(name, "realm") && realm.empty()) realm.assign(value);
  });
  return realm;
}

std::string CAuthSteps::GenerateCredentials(IHttpClient* channel, const char* challenge, const char* userName,
                                            const char* password) {
  if (HaveAuthenticateComplete()) {
    UC_ASSERT(!HaveAuthenticateComplete());
    return std::string();
  }
  std::string credentials = do_GenerateCredentials(channel, challenge, userName, password);
  --m_stepsLeft;
  return credentials;
}

bool CAuthSteps::CanAnswer(IHttpClient* aChannel, const char* aChallenge, const char* userName) {
  if (!aChannel || !aChallenge) {
    UC_ASSERT(aChannel && aChallenge);
    return false;
  }
  LOG_THIS_INFO("Username=" << (userName ? userName : ""));
  const char* scheme = GetAuthenticateScheme();
  return userName && *userName && strncasecmp(aChallenge, scheme, std::strlen(scheme)) == 0;
}

std::string CBasicAuth::do_GenerateCredentials(IHttpClient* aChannel, const char* aChallenge,
                                               const char* userName, const char* password) {
  if (!CanAnswer(aChannel, aChallenge, userName)) return std::string();
  std::string plain = std::string(userName) + ":" + (password ? password : "");
  std::string encoded;
  CUtilAPI::Base64Encoder(reinterpret_cast<const BYTE*>(plain.data()), static_cast<DWORD>(plain.size()),
                          encoded);
  return std::string(s_basicAuth) + " " + encoded;
}

bool CDigestAuth::ParseChallenge(const char* challenge, std::string& realm, std::string& nonce,
                                 std::string& opaque, unsigned short& algorithm, unsigned short& qop) {
  algorithm = ALGO_MD5;
  qop = 0;
  if (!challenge || std::strlen(challenge) < 6) return false;
  const char* p = challenge + 6;
  if (!*p) return true;
  ++p;  // the separator after the scheme name
  return ForEachParameter(p, [&](std::string_view name, std::string_view value) {
    if (NameIs(name, "realm")) {
      realm.append(value);
    } else if (NameIs(name, "nonce")) {
      nonce.append(value);
    } else if (NameIs(name, "opaque")) {
      opaque.append(value);
    } else if (NameIs(name, "qop")) {
      while (!value.empty()) {
        while (!value.empty() && (IsBlank(value.front()) || value.front() == ',')) value.remove_prefix(1);
        size_t n = 0;
        while (n < value.size() && !IsBlank(value[n]) && value[n] != ',') ++n;
        std::string_view token = value.substr(0, n);
        if (NameIs(token, "auth")) qop |= QOP_AUTH;
        if (NameIs(token, "auth-int")) qop |= QOP_AUTH_INT;
        value.remove_prefix(n);
      }
    } else if (NameIs(name, "algorithm")) {
      algorithm = ALGO_SPECIFIED;
      if (NameIs(value, "MD5-sess")) algorithm |= ALGO_MD5_SESS;
      if (NameIs(value, "MD5")) algorithm |= ALGO_MD5;
    }
  });
}

void CDigestAuth::SetClientNonceForTest(const char* cnonce) {
  g_testClientNonce.store(cnonce);
}

std::string CDigestAuth::MakeClientNonce() {
  if (const char* fixed = g_testClientNonce.load()) return fixed;
  unsigned char bytes[8];
  size_t got = 0;
  while (got < sizeof(bytes)) {
    ssize_t n = getrandom(bytes + got, sizeof(bytes) - got, 0);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return std::string();
    }
    got += static_cast<size_t>(n);
  }
  static const char kDigits[] = "0123456789abcdef";
  std::string cnonce;
  for (unsigned char b : bytes) {
    cnonce += kDigits[b >> 4];
    cnonce += kDigits[b & 15];
  }
  return cnonce;
}

std::string CDigestAuth::do_GenerateCredentials(IHttpClient* aChannel, const char* aChallenge,
                                                const char* userName, const char* password) {
  if (!CanAnswer(aChannel, aChallenge, userName)) return std::string();

  std::string method;
  std::string uri;
  if (aChannel->GetRequestMethod(method) != 0 || aChannel->GetRequestUri(uri) != 0) return std::string();

  std::string realm, nonce, opaque;
  unsigned short algorithm = 0;
  unsigned short qop = 0;
  if (!ParseChallenge(aChallenge, realm, nonce, opaque, algorithm, qop)) {
    LOG_THIS_ERROR("ParseChallenge() failed!");
    return std::string();
  }
  qop &= ~QOP_AUTH_INT;
  if (!(algorithm & (ALGO_MD5 | ALGO_MD5_SESS))) {
    LOG_THIS_ERROR("unsupported algorithm requested by Digest authentication");
    return std::string();
  }

  ++m_nonceCount;
  char nc[9];
  snprintf(nc, sizeof(nc), "%08x", m_nonceCount);
  std::string cnonce = MakeClientNonce();
  if (cnonce.empty()) {
    LOG_THIS_ERROR("no random client nonce");
    return std::string();
  }

  std::string a1 = std::string(userName) + ":" + realm + ":" + (password ? password : "");
  unsigned char ha1Raw[16];
  CUtilAPI::MD5(reinterpret_cast<const unsigned char*>(a1.data()), static_cast<unsigned>(a1.size()), ha1Raw);
  if (algorithm & ALGO_MD5_SESS) {
    std::string sess(reinterpret_cast<const char*>(ha1Raw), 16);
    sess += ":" + nonce + ":" + cnonce;
    CUtilAPI::MD5(reinterpret_cast<const unsigned char*>(sess.data()), static_cast<unsigned>(sess.size()),
                  ha1Raw);
  }
  char ha1[33];
  CvtHex(ha1Raw, ha1);
  std::string ha2 = HexMd5(method + ":" + uri);
  std::string response = std::string(ha1) + ":" + nonce + ":";
  if (qop) response += std::string(nc) + ":" + cnonce + ":auth:";
  response = HexMd5(response + ha2);

  std::string out;
  out.reserve(256);
  out += s_digestAuth;
  out += " username=\"" + std::string(userName) + "\", realm=\"" + realm + "\", nonce=\"" + nonce +
         "\", uri=\"" + uri + "\"";
  if (algorithm & ALGO_SPECIFIED)
    out += (algorithm & ALGO_MD5_SESS) ? ", algorithm=MD5-sess" : ", algorithm=MD5";
  out += ", response=\"" + response + "\"";
  if (!opaque.empty()) out += ", opaque=\"" + opaque + "\"";
  if (qop) out += ", qop=auth, nc=" + std::string(nc) + ", cnonce=\"" + cnonce + "\"";
  return out;
}
