// IGetAuthInfo: a source of user names and passwords for proxies that demand authentication.
// A request may block its caller until the answer is there; a blocked request can be ended
// from another thread with InterruptGetAuthInfoBlocked.
#pragma once

#include <string>

class IObserver;

class IGetAuthInfo {
 public:
  enum GETTER_RESULT {
    GR_OK = 1,           // user and password are in the out-arguments
    GR_CANCELLED = 2,    // the user gave no name
    GR_INTERRUPTED = 3,  // the request was interrupted
    GR_FAILED = 4,       // the request cannot be made
    GR_PENDING = 5,      // the answer follows, to the observer under "AuthInfoGetter"
  };

  // prompt: the proxy's host, ":", port, a line feed and the realm. Mode -1 asks nobody.
  // observer names the asker, so that an interruption ends its request only.
  virtual GETTER_RESULT GetAuthInfoBlocked(const std::string& prompt, int mode, std::string& user,
                                           std::string& password, IObserver* observer) = 0;
  // Ends the request of observer that blocks a thread now (null: every blocked request).
  virtual void InterruptGetAuthInfoBlocked(IObserver* observer) = 0;
  virtual ~IGetAuthInfo() = default;
};
