// What the load balancer writes back, read without trusting it: the XML answer of the HTTP ping
// ("PingResult" or "pinginfo"), the list of data centres to probe and the "other" servers of a
// successful answer. Plain functions over texts; any thread.
#pragma once

#include <list>
#include <string>

#include "engine/selection/idc_ping_info.h"

// One candidate conference server of an answer.
struct CPingSvrInfo {
  std::string strSvr;     // as the load balancer wrote it (may carry a scheme and a port)
  std::string strIDCID;
  std::string strHostID;
  int nIPOwner = 0;
  // The name the data-centre probe reports it by: the data centre, then "_" and the host ID.
  std::string ProbeName() const { return strHostID.empty() ? strIDCID : strIDCID + "_" + strHostID; }
};

struct CPingAnswer {
  // A "pinginfo" element and no "PingResult": the data centres to probe, element with tags.
  bool isPingInfo = false;
  std::string pingInfo;
  // Otherwise the outcome: 0, the load balancer's reason (81 busy) or 10001 when unusable.
  int code = 10001;
  std::string connectSvr, topSvr, idcID, config, hostID, otherSvrs;
  IPOwner ipOwner = static_cast<IPOwner>(0);

  // Reads the body of a 200 answer.
  static CPingAnswer Read(const std::string& xml);
};

// A decimal attribute value: its leading number, clamped to int; 0 when there is none.
int DecimalValue(const std::string& text);

// The "ping" elements of a "pinginfo" element, appended to out in order: 0, or 10001 (out then
// unchanged) when one lacks "idc", "ipowner" or "url".
int ReadPingInfoList(const std::string& element, std::list<CIDCPingInfo>& out);

// The "other" elements of a successful answer, appended to out; returns the "filename" of the
// first element (empty: it had none and the scan stopped there).
std::string ReadOtherServers(const std::string& otherSvrs, std::list<CPingSvrInfo>& out);
