// EventParamReply: the web portal's "getEventParamResponse", read from the reply body. The
// body is bounded before it is parsed; "param" is standard Base64 of the launch parameters.
// A value of the caller's thread.
#pragma once

#include <string>

#include "engine/sdk/xml_bounds.h"

struct EventParamReply {
  static constexpr XmlLimits kLimits{256 * 1024, 16, 1024};

  // Reads body; a body that is not a bounded, well-formed document with the root and a "result"
  // leaves usable false.
  static EventParamReply Decode(const std::string& body);

  bool usable = false;
  bool ok = false;  // "result" is exactly "ok"
  bool hasReason = false;
  std::string reason;
  bool hasParam = false;
  std::string param;  // decoded
  bool hasIniUrl = false;
  std::string iniUrl;
};
