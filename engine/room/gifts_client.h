// Where the room gets its gifts, tips and praise client at a join. This engine has no such
// client yet: the maker in use makes nothing and says so once in the log; the room goes on
// without one.
#pragma once

#include <string>

class IHongBao;

class IGiftsClientMaker {
 public:
  // The client for the service at address (never empty), or null.
  virtual IHongBao* Make(const std::string& address) = 0;

 protected:
  ~IGiftsClientMaker() = default;
};

class NoGiftsClient : public IGiftsClientMaker {
 public:
  IHongBao* Make(const std::string& address) override;
};
