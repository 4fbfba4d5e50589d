// IGetProxyInfo: a source of proxies that the proxy settings manager asks, one source after
// the other, for the proxy to use towards a host and port. Sources are called under the
// manager's lock and may call CProxyManager::CreateProxyInfo from inside GetNextProxyInfo.
#pragma once

#include <string>

#include "engine/base/engine_types.h"
#include "engine/base/reference_control.h"

class CHttpProxyInfo;

class IGetProxyInfo : public IReferenceControl {
 public:
  enum NextReturn {
    NR_FOUND = 0,    // out holds a description with one reference for the caller
    NR_END = 1,      // no (further) proxy from this source
    NR_PENDING = 2,  // the answer follows: subscribe and ask again on "HttpProxyManager"
  };

  virtual ~IGetProxyInfo() = default;
  // 0 keeps the source in the manager's list.
  virtual int StartUp(const std::string& config) = 0;
  // After the proxies for host and port failed: true when the source has proxies again.
  virtual bool Reset(const std::string& host, uint16 port) = 0;
  virtual NextReturn GetNextProxyInfo(const std::string& host, uint16 port, CHttpProxyInfo*& out) = 0;
};
