// XmlBounds: holds an XML text from the network to its limits before the recursive XML parser
// sees it: its size, how deep its elements nest and how many there are. The scan counts as
// the parser reads (comments, CDATA, declarations and quoted attribute values hide markup),
// and where the two could differ it counts high, so a text it passes never nests deeper for
// the parser. Any thread; no state.
#pragma once

#include <cstddef>
#include <string>

class TiXmlDocument;

struct XmlLimits {
  size_t maxBytes;
  unsigned maxDepth;
  unsigned maxElements;
};

class XmlBounds {
 public:
  // True when text keeps to the limits; otherwise why names the limit it broke.
  static bool Check(const std::string& text, const XmlLimits& limits, std::string* why = nullptr);
  // Checks, then parses text into doc (UTF-8). False with why set when the text breaks a limit
  // or is not well-formed.
  static bool Parse(const std::string& text, const XmlLimits& limits, TiXmlDocument& doc, std::string& why);
};
