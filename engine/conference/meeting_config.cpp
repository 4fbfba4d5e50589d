/*
 * Picks settings out of an XML text by searching for elements and then for attributes or text
 * inside them. ParseMeetingConfig goes through the conf element first, then licence, time and
 * audio, and returns early with true when one of the last three is missing. Numbers whose element
 * or attribute is absent keep the value they came in with. The codec comparison comes last and
 * alone can give false, so by then the other settings are already written to io.
 */
#include "engine/conference/meeting_config.h"

#include <cctype>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/util_api.h"
#include "engine/thread/assert_as.h"

namespace {

bool Element(const std::string& xml, unsigned& pos, const char* name, std::string& out) {
  return CUtilAPI::XMLGetElement(xml, pos, name, out, 1) == RV_OK;
}

// An attribute that is there and not empty.
bool Attribute(const std::string& element, const char* name, std::string& value) {
  // Cleared first, so a failed lookup leaves an empty string and not the caller's earlier text.
  value.clear();
  return CUtilAPI::XMLGetAttribute(element, name, value) == RV_OK && !value.empty();
}

// A missing or empty attribute leaves field as it was; one with text but no digits sets it to 0.
void ReadNumber(const std::string& element, const char* name, uint32& field) {
  std::string value;
  if (Attribute(element, name, value)) field = ConfigDecimal(value);
}

// The text between two markers of an element, or to its end when the closing one is missing.
std::string Between(const std::string& element, size_t from, const char* closing) {
  const size_t end = element.find(closing, from);
  if (end == std::string::npos) {
    UC_ASSERT_AS(false, "npos2 != CStringWrapper::npos");
    return element.substr(from);
  }
  return element.substr(from, end - from);
}

}  // namespace

uint32 ConfigDecimal(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint64_t value = 0;
  // The cast keeps isdigit defined for bytes above 127. "4294967297" ends as 1 once the low 32
  // bits are taken.
  for (; i < text.size() && isdigit(static_cast<unsigned char>(text[i])); ++i)
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');  // wraps like the low bits it keeps
  const uint32 low = static_cast<uint32>(value);
  // Unsigned negation, so "-1" gives 4294967295.
  return negative ? 0u - low : low;
}

bool ParseMeetingConfig(const std::string& xml, ServiceType service, CMeetingConfig& io) {
  unsigned pos = 0;
  std::string conf;
  // Set on every parse, so an earlier "false" does not outlive a configuration that no longer says
  // it.
  io.bNotifyUser = 1;
  if (Element(xml, pos, "conf", conf)) {
    std::string notify;
    if (Attribute(conf, "usernotify", notify) && notify == "false") io.bNotifyUser = 0;

    unsigned inner = 0;
    std::string chat, word;
    if (Element(conf, inner, "chat", chat)) {
      unsigned at = 0;
      if (Element(chat, at, "sensitiveWord", word)) {
        const std::string open = "<sensitiveWord>";
        // Only the exact opening tag matches; one with attributes ends in the warning and the
        // earlier URL stays.
        const size_t start = word.find(open);
        if (start == std::string::npos) {
          LOG_WARN("somethingwrong,strKeyURLXML=" << word);
        } else {
          const size_t from = start + open.size();
          const size_t end = word.find("</sensitiveWord>", from);
          io.strKeyWordUrl = word.substr(from, end == std::string::npos ? std::string::npos : end - from);
        }
      }
    }

    inner = 0;
    std::string broadcast;
    if (Element(conf, inner, "broadcast", broadcast)) {
      unsigned at = 0;
      std::string report, url;
      if (Element(broadcast, at, "errReportUrl", report)) {
        const size_t cdata = report.find("CDATA[");
        if (cdata != std::string::npos) {
          url = Between(report, cdata + 6, "]]>");
        } else {
          // Finds the tail of the errReportUrl opening tag; the content starts 4 characters on.
          const size_t open = report.find("Url>");
          // A self-closed element has no content.
          if (open != std::string::npos) url = Between(report, open + 4, "</");
        }
      }
      if (!url.empty() && url.back() != '/') url += '/';
      // Assigned even when empty: a broadcast element without a report URL clears the old one,
      // while no broadcast element keeps it.
      io.strErrReport = url;
      LOG_INFO("m_strErrReport=" << io.strErrReport);
    }
  }

  pos = 0;
  std::string license;
  if (!Element(xml, pos, "license", license)) return true;
  ReadNumber(license, "site", io.dwSiteLicense);
  ReadNumber(license, "conf", io.dwConfLicense);
  ReadNumber(license, "panelist", io.dwPanelist);
  const uint32 type = static_cast<uint32>(service);
  if (type == 3 || type == 7 || type == 8) io.dwConfFlag |= 0x20;

  std::string time;
  if (!Element(xml, pos, "time", time)) return true;  // searched on after the licence
  ReadNumber(time, "end", io.dwEndTime);

  // Back to the start, because audio may stand before the licence.
  pos = 0;
  std::string audio, codec;
  if (!Element(xml, pos, "audio", audio) || !Attribute(audio, "codec", codec)) return true;
  // Cut to 16 bits before comparing, so "65537" counts as codec 1.
  const uint16 number = static_cast<uint16>(ConfigDecimal(codec));
  if (io.wAudioCodec == 0) {
    io.wAudioCodec = number;
    return true;
  }
  return number == io.wAudioCodec;
}
