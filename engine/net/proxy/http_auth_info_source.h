// IHttpAuthInfoSource: where the HTTP client asks for a user name and password when a proxy
// (407) or a server (401) wants credentials it does not hold. The proxy settings manager
// installs itself here; with nothing installed every request fails (GR_FAILED) and the
// client gives up with the challenge's response.
//
// Answers: GR_OK with the user name and password stored in holder (the proxy's description,
// or for a server the description the client keeps for that origin, never a proxy); GR_PENDING
// when the answer follows through observer->OnObserve("AuthInfoGetter", CAuthInfoAnswer*),
// on the client's thread. The prompt names the holder's host and port and the realm.
#pragma once

#include <atomic>
#include <string>

class CHttpProxyInfo;
class IObserver;

// The data of the "AuthInfoGetter" notice.
struct CAuthInfoAnswer {
  int result = 0;  // a GETTER_RESULT
  std::string userName;
  std::string password;
};

class IHttpAuthInfoSource {
 public:
  enum GETTER_RESULT { GR_OK = 1, GR_CANCELLED = 2, GR_INTERRUPTED = 3, GR_FAILED = 4, GR_PENDING = 5 };

  virtual int GetAuthInfo(const std::string& challenge, CHttpProxyInfo* holder, bool forServer,
                          IObserver* observer) = 0;
  // Ends a request that blocks a thread at the moment, whoever asked.
  virtual void InterruptGetAuthInfo(IObserver* observer) = 0;
  virtual ~IHttpAuthInfoSource() = default;

  // The installed source (not owned; it outlives every client), or null.
  static IHttpAuthInfoSource* Instance() { return s_instance.load(std::memory_order_acquire); }
  static void SetInstance(IHttpAuthInfoSource* source) {
    s_instance.store(source, std::memory_order_release);
  }

 private:
  static inline std::atomic<IHttpAuthInfoSource*> s_instance{nullptr};
};
