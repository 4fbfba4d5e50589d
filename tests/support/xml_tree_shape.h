// XmlTreeShape: how deep the elements of a parsed document nest and how many there are, as the
// parser built them (a document it stopped on keeps what it had read, and so shows how deep it
// went). Walks without recursion, so a tree of any depth can be measured. Header only.
#pragma once

#include <tinyxml.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace corvane_test {

struct XmlTreeShape {
  unsigned depth = 0;
  unsigned elements = 0;
  unsigned mostAttributes = 0;  // on one element
};

inline XmlTreeShape MeasureXmlTree(const TiXmlDocument& doc) {
  XmlTreeShape shape;
  std::vector<std::pair<const TiXmlNode*, unsigned>> stack;
  for (const TiXmlNode* node = doc.FirstChild(); node; node = node->NextSibling()) stack.push_back({node, 1});
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    if (const TiXmlElement* element = node->ToElement()) {
      ++shape.elements;
      shape.depth = std::max(shape.depth, depth);
      unsigned attributes = 0;
      for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) ++attributes;
      shape.mostAttributes = std::max(shape.mostAttributes, attributes);
    }
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
      stack.push_back({child, depth + 1});
  }
  return shape;
}

}  // namespace corvane_test
