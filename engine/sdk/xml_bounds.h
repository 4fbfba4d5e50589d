// XmlBounds: holds an XML text from the network to its limits before the recursive XML parser
// sees it: its size, how deep its elements nest, how many there are and how many attributes one
// has. The text must be well-formed UTF-8 without the control characters XML forbids; the scan
// then reads it as the parser does (comments, CDATA, declarations and quoted values hide
// markup; in text and values a character reference or a multi-byte character is one step), and
// where the two could still differ it counts high, so a text it passes never nests deeper for
// the parser. The parser recurses once a level, some 230 bytes of stack each: the deepest limit
// in use (32) takes 8 KB of a thread's 8 MiB. Any thread; no state.
#pragma once

#include <cstddef>
#include <string>

class TiXmlDocument;

struct XmlLimits {
  size_t maxBytes;
  unsigned maxDepth;  // of elements that hold others: an empty one may lie a level below
  unsigned maxElements;
  // The parser compares each attribute with every one before it on its element, so one
  // element's attributes cost the square of their number (a megabyte of them took 19 s).
  unsigned maxAttributes = 256;
};

class XmlBounds {
 public:
  // True when text keeps to the limits; otherwise why names the limit or the rule it broke.
  static bool Check(const std::string& text, const XmlLimits& limits, std::string* why = nullptr);
  // Drops the control characters Check refuses but the zero byte (those XML forbids: below 0x20,
  // but tab, line feed and carriage return), then checks and parses what is left into doc
  // (UTF-8). A peer's text that holds them, as older clients write a form feed typed into a chat,
  // so loses them and not itself, while every text the parser reads has passed the check. False
  // with why set when the text breaks a limit or is not well-formed.
  static bool Parse(const std::string& text, const XmlLimits& limits, TiXmlDocument& doc, std::string& why);
  // text without those control characters, and without zero bytes too unless keepZero: what a
  // writer puts in a document, so that every receiver reads all of it.
  static std::string DropControls(const std::string& text, bool keepZero = false);
};
