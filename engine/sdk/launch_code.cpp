#include "engine/sdk/launch_code.h"

#include "engine/base/util_api.h"

namespace {

int Nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;  // upper-case digits included: the codes are written in lower case
}

std::string HexDecode(const std::string& code) {
  std::string text;
  if (code.size() < 2) return text;
  text.reserve(code.size() / 2);
  for (size_t i = 0; i + 1 < code.size(); i += 2) {
    text += static_cast<char>(Nibble(code[i]) * 16 + Nibble(code[i + 1]));
  }
  return text;
}

bool TakeValue(const std::string& text, const char* key, std::string& out) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return false;
  const size_t start = at + std::char_traits<char>::length(key);
  const size_t lf = text.find('\n', at);
  if (lf == std::string::npos) return false;
  out.clear();
  out.assign(text, start, lf - start);
  return true;
}

std::string Escape(const std::string& text) {
  std::string out;
  CUtilAPI::XMLSCEncode(text, out);
  return out;
}

}  // namespace

bool parse_param(const std::string& code, std::string& api, std::string& evtID, std::string& userID,
                 std::string& siteID, std::string& updateRoot, std::string& productName,
                 std::string& productLang) {
  if (code.size() > kMaxLaunchCodeLength) return false;
  const std::string text = HexDecode(code);
  return TakeValue(text, "api=", api) && TakeValue(text, "evtID=", evtID) &&
         TakeValue(text, "userID=", userID) && TakeValue(text, "siteID=", siteID) &&
         TakeValue(text, "updateRoot=", updateRoot) && TakeValue(text, "productName=", productName) &&
         TakeValue(text, "productLang=", productLang);
}

bool BuildEventParamRequest(const std::string& eventId, const std::string& userId, const std::string& siteId,
                            std::string& document) {
  document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><getEventParam os=\"Mac\"><eventId>" +
             Escape(eventId) + "</eventId><userId>" + Escape(userId) + "</userId><siteId>" + Escape(siteId) +
             "</siteId></getEventParam>";
  return document.size() < kEventParamRequestBuffer;
}
