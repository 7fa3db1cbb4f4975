// A bounded XML reader for fixture definitions: elements, attributes and text only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vdj {

struct XmlElement {
  std::string name;  // without a namespace prefix
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;  // character data directly inside, entities resolved (UTF-8)
  std::vector<XmlElement> children;

  const std::string* Attribute(std::string_view key) const;
  // Children with this name, in document order.
  std::vector<const XmlElement*> Children(std::string_view childName) const;
  const XmlElement* Child(std::string_view childName) const;
};

// Limits that keep hostile input from costing more than a few megabytes.
struct XmlLimits {
  std::size_t maxDepth = 32;
  std::size_t maxElements = 50'000;
  std::size_t maxAttributes = 32;  // per element
  std::size_t maxText = 4096;      // per element; longer text is cut
};

// Parses a whole document into `root` (the document element); texts come out as UTF-8
// whatever encoding the document declares. False with `error` ("line N: reason") for
// malformed input or input beyond the limits. A document that declares entities is
// refused and external entities are never fetched. Stray NUL bytes are dropped.
bool ParseXml(std::string_view text, XmlElement& root, std::string& error, const XmlLimits& limits = {});

}  // namespace vdj
