// The bounds held on every XML document from the network, against the parser they guard: the
// first four bytes give the limits (depth 1 to 40, elements 1 to 65536, attributes on one
// element 1 to 300, and whether the size limit is half the text), the rest is the text. A text
// the check passes must parse, whole or as far as the parser gets, to a tree within those
// limits (the depth counts elements that hold others, so a leaf may lie one level below); one
// it refuses must say why and never reach the parser. Parse drops the control characters the
// check refuses (but the zero byte) first, so these hold of the text without them.
#include <cstddef>
#include <cstdint>
#include <string>

#include <tinyxml.h>

#include "engine/sdk/xml_bounds.h"
#include "tests/support/xml_tree_shape.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 1024 * 1024) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
  XmlLimits limits{text.size(), 1 + data[0] % 40u, 1u + (data[1] | (data[2] << 8u)), 1 + data[3] % 300u};
  if (data[3] & 0x80) limits.maxBytes = text.size() / 2;

  const std::string kept = XmlBounds::DropControls(text, true);
  Check(!XmlBounds::Check(text, limits) || kept == text);
  std::string checkWhy = "too large";
  const bool passes = text.size() <= limits.maxBytes && XmlBounds::Check(kept, limits, &checkWhy);
  TiXmlDocument doc;
  std::string why;
  const bool parsed = XmlBounds::Parse(text, limits, doc, why);
  Check(!parsed || passes);
  if (!passes) {
    Check(!checkWhy.empty() && why == checkWhy && doc.FirstChild() == nullptr);
    return 0;
  }
  const corvane_test::XmlTreeShape shape = corvane_test::MeasureXmlTree(doc);
  Check(shape.depth <= limits.maxDepth + 1);
  Check(shape.elements <= limits.maxElements);
  Check(shape.mostAttributes <= limits.maxAttributes);
  return 0;
}
