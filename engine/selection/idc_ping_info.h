// The records and the result interface shared by the data-centre probe and the load-balancer
// ping: one probe target (CIDCPingInfo), the ISP owner code (IPOwner) and the probe's sink.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/engine_types.h"
#include "engine/pdu/pdu_types.h"  // IPOwner: the ISP owner code, 0 none given, else 1, 2, 4 or 128

// One target of the data-centre probe; a plain value.
struct CIDCPingInfo {
  CIDCPingInfo() = default;
  CIDCPingInfo(std::string aUrl, std::string aName, uint16_t aOwner)
      : url(std::move(aUrl)), name(std::move(aName)), ipOwner(aOwner) {}
  bool operator==(const CIDCPingInfo&) const = default;

  std::string url;       // the address probed
  std::string name;      // the data-centre ID, maybe followed by "_" and a host ID
  uint16_t ipOwner = 0;  // ISP owner bits
};

// Where the data-centre probe reports, exactly once; called on the probe's thread.
class IIDCCheckResult {
 public:
  // idc: the chosen name (empty when nothing answered and no main data centre was named);
  // spendTime: the winning race time in ms, 0 when no measurement decided.
  virtual void OnIDCResult(const std::string& idc, IPOwner owner, DWORD spendTime) = 0;

 protected:
  ~IIDCCheckResult() = default;
};
