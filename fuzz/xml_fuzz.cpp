// The XML finders and the entity decoder on arbitrary text. The first byte gives the length
// of the element or attribute name that follows it; the rest is the XML.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/util_api.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 8192) return 0;
  size_t nameLen = data[0] % 16;
  if (nameLen > size - 1) nameLen = size - 1;
  const std::string name(reinterpret_cast<const char*>(data + 1), nameLen);
  const std::string xml(reinterpret_cast<const char*>(data + 1 + nameLen), size - 1 - nameLen);

  // Successive elements: the position only moves forward and stays within the text.
  unsigned pos = 0;
  std::string element;
  for (int rounds = 0; rounds <= static_cast<int>(xml.size()); ++rounds) {
    unsigned before = pos;
    if (CUtilAPI::XMLGetElement(xml, pos, name, element, TRUE) != 0) {
      Check(pos == before);
      break;
    }
    Check(pos > before && pos <= xml.size());
    Check(element.size() <= pos - before && xml.compare(pos - element.size(), element.size(), element) == 0);
    std::string value;
    if (CUtilAPI::XMLGetAttribute(element, name, value) == 0) Check(value.size() < element.size());
    std::string inner;
    unsigned innerPos = 0;
    if (CUtilAPI::XMLGetElement(element, innerPos, name, inner, FALSE) == 0)
      Check(inner.size() <= element.size());
  }
  std::string value;
  if (CUtilAPI::XMLGetAttribute(xml, name, value) == 0) Check(value.size() < xml.size());

  std::string decoded;
  int rv = CUtilAPI::XMLSCDecode(xml, decoded);
  Check(decoded.size() <= xml.size());
  if (rv == 0) {
    std::string encoded, again;
    CUtilAPI::XMLSCEncode(decoded, encoded);
    Check(CUtilAPI::XMLSCDecode(encoded, again) == 0 && again == decoded);
  }
  std::string cname(name.c_str()), cxml(xml.c_str());
  const char* last = CUtilAPI::GetLastSubStrNoCase(cxml.c_str(), cname.c_str());
  if (last != nullptr) Check(last >= cxml.c_str() && last + cname.size() <= cxml.c_str() + cxml.size());
  return 0;
}
