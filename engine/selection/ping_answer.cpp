/*
 * Turns the load balancer's XML text into plain values. CPingAnswer::Read looks for a "PingResult"
 * first and falls back to "pinginfo"; the two list readers take texts of the form it stores in
 * pingInfo and otherSvrs. Numbers in attributes go through DecimalValue. Nothing is shared between
 * calls, and an absent optional attribute leaves its field at the default.
 */
#include "engine/selection/ping_answer.h"

#include <climits>

#include "engine/base/result_codes.h"
#include "engine/base/util_api.h"

namespace {

// The text of an element's opening tag: attributes are read there, not from its children.
std::string OpeningTag(const std::string& element) {
  const size_t end = element.find('>');
  return end == std::string::npos ? element : element.substr(0, end + 1);
}

// The part of text from the first `from` up to the first `to` after it, with `to` or without;
// empty when either is missing.
std::string Span(const std::string& text, const std::string& from, const std::string& to, bool withTo) {
  // For "a<conf>x</conf>b" with "<conf" and "</conf>" this gives "<conf>x</conf>", or "<conf>x"
  // without the end.
  const size_t start = text.find(from);
  if (start == std::string::npos) return std::string();
  const size_t end = text.find(to, start);
  if (end == std::string::npos) return std::string();
  return text.substr(start, end - start + (withTo ? to.size() : 0));
}

}  // namespace

// Reads " -12ab" as -12 and "abc" as 0.
int DecimalValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Resetting to one above INT_MAX at each further digit keeps value small, so no number of
    // digits can overflow it. Negated, that same value is exactly INT_MIN.
    if (value > INT_MAX) value = static_cast<long long>(INT_MAX) + 1;  // clamped below
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

CPingAnswer CPingAnswer::Read(const std::string& xml) {
  CPingAnswer answer;
  std::string element;
  unsigned pos = 0;
  if (CUtilAPI::XMLGetElement(xml, pos, "PingResult", element, 1) != RV_OK) {
    // The first search got pos by reference, so the second one starts again from 0.
    pos = 0;
    if (CUtilAPI::XMLGetElement(xml, pos, "pinginfo", element, 1) == RV_OK) {
      answer.isPingInfo = true;
      answer.pingInfo = element;
    }
    return answer;
  }
  const std::string tag = OpeningTag(element);
  std::string result;
  // Without a "result" attribute the code stays at its initial 10001.
  if (CUtilAPI::XMLGetAttribute(tag, "result", result) != RV_OK) return answer;
  if (result == "succeeded") {
    answer.code = 0;
    // "topsvr" counts only beside a "connectsvr", and the other servers are read only when a
    // "hostid" attribute is present.
    if (CUtilAPI::XMLGetAttribute(tag, "connectsvr", answer.connectSvr) == RV_OK)
      CUtilAPI::XMLGetAttribute(tag, "topsvr", answer.topSvr);
    std::string owner;
    if (CUtilAPI::XMLGetAttribute(tag, "ipowner", owner) == RV_OK)
      answer.ipOwner = static_cast<IPOwner>(DecimalValue(owner));
    CUtilAPI::XMLGetAttribute(tag, "idcid", answer.idcID);
    if (CUtilAPI::XMLGetAttribute(tag, "hostid", answer.hostID) == RV_OK)
      answer.otherSvrs = Span(xml, "<other", "</PingResult>", false);
  } else {
    std::string reason;
    answer.code = CUtilAPI::XMLGetAttribute(tag, "reason", reason) == RV_OK ? DecimalValue(reason) : RV_ERROR_FAILURE;
  }
  // Read for success and failure alike.
  answer.config = Span(xml, "<conf", "</conf>", true);
  return answer;
}

// Collects into a local list and splices it in at the end, which is what leaves out untouched when
// a later element is bad. An attribute that is present but empty counts as missing.
int ReadPingInfoList(const std::string& element, std::list<CIDCPingInfo>& out) {
  std::list<CIDCPingInfo> found;
  unsigned pos = 10;  // just past "<pinginfo>"
  std::string ping;
  // The size test covers a text shorter than the starting position; the result is then 0 with
  // nothing added.
  while (pos <= element.size() && CUtilAPI::XMLGetElement(element, pos, "ping", ping, 1) == RV_OK) {
    const std::string tag = OpeningTag(ping);
    std::string idc, owner, url;
    if (CUtilAPI::XMLGetAttribute(tag, "idc", idc) != RV_OK || idc.empty() ||
        CUtilAPI::XMLGetAttribute(tag, "ipowner", owner) != RV_OK || owner.empty() ||
        CUtilAPI::XMLGetAttribute(tag, "url", url) != RV_OK || url.empty())
      return RV_ERROR_FAILURE;
    found.emplace_back(url, idc, static_cast<uint16_t>(DecimalValue(owner)));
  }
  out.splice(out.end(), found);
  return RV_OK;
}

// Walks a run of self-closing elements by plain text search, because the input is the tail of an
// answer and not one enclosing element. A last element without "/>" ends the scan, and the servers
// found before it are kept.
std::string ReadOtherServers(const std::string& otherSvrs, std::list<CPingSvrInfo>& out) {
  std::string fileName;
  size_t at = otherSvrs.find("<other");
  while (at != std::string::npos) {
    const size_t end = otherSvrs.find("/>", at);
    if (end == std::string::npos) break;
    const std::string element = otherSvrs.substr(at, end + 2 - at);
    if (fileName.empty()) {
      CUtilAPI::XMLGetAttribute(element, "filename", fileName);
      if (fileName.empty()) break;
    }
    CPingSvrInfo svr;
    // An element without "svr" is skipped, though the file name it gave still counts.
    if (CUtilAPI::XMLGetAttribute(element, "svr", svr.strSvr) == RV_OK && !svr.strSvr.empty()) {
      CUtilAPI::XMLGetAttribute(element, "idcid", svr.strIDCID);
      CUtilAPI::XMLGetAttribute(element, "hostid", svr.strHostID);
      std::string owner;
      if (CUtilAPI::XMLGetAttribute(element, "ipowner", owner) == RV_OK) svr.nIPOwner = DecimalValue(owner);
      out.push_back(svr);
    }
    at = otherSvrs.find("<other", end + 2);
  }
  return fileName;
}
