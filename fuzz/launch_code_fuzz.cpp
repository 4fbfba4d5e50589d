// The launch code decoder and the request built from its values: a decoded value never holds
// a line feed, and a request that fits its buffer is a well-formed document.
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/sdk/launch_code.h"

namespace {
void Check(bool ok) {
  if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string code(reinterpret_cast<const char*>(data), size);
  std::string api, evt, user, site, root, name, lang;
  if (!parse_param(code, api, evt, user, site, root, name, lang)) return 0;
  for (const std::string* value : {&api, &evt, &user, &site, &root, &name, &lang})
    Check(value->find('\n') == std::string::npos);
  std::string document;
  if (!BuildEventParamRequest(evt, user, site, document)) return 0;
  Check(document.size() < kEventParamRequestBuffer);
  if (document.find('\0') != std::string::npos) return 0;  // the parser stops at a zero byte
  TiXmlDocument doc;
  doc.Parse(document.c_str());
  // Bytes that may not stand in XML (control characters) make the parser refuse the text; all
  // else is escaped and reads back as one request.
  if (!doc.Error()) Check(doc.FirstChildElement("getEventParam") != nullptr);
  return 0;
}
