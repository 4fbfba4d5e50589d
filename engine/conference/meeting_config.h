// The meeting configuration that the load balancer hands over with its answer (XML, root
// "conf"): the handful of settings the conference reads from it. The parse works on a copy of
// the current settings and the caller takes the copy only when the parse succeeds, so a refused
// configuration changes nothing.
//
// Plain functions over values; any thread.
#pragma once

#include <string>

#include "engine/base/engine_types.h"
#include "engine/pdu/pdu_types.h"

struct CMeetingConfig {
  uint8 bNotifyUser = 1;
  std::string strErrReport;    // base URL of the reconnect report, ends with "/" when set
  std::string strKeyWordUrl;   // URL of the sensitive-word list; empty when none was named
  uint16 wAudioCodec = 0;      // 0 until a configuration names one; then fixed
  uint32 dwSiteLicense = 0;
  uint32 dwConfLicense = 0;
  uint32 dwPanelist = 0;
  uint32 dwEndTime = 0;
  uint32 dwConfFlag = 0;
};

// Reads xml into io (which holds the settings in force). False only when the configuration
// names an audio codec other than the one already recorded; io may then be part-written, so
// the caller parses into a copy.
bool ParseMeetingConfig(const std::string& xml, ServiceType service, CMeetingConfig& io);

// A decimal attribute value as the configuration writes it: leading blanks and a sign allowed,
// reading stops at the first non-digit, no digits give 0; the low 32 bits of the value.
uint32 ConfigDecimal(const std::string& text);
