// Fixture XML through expat: the encoding a file declares is honoured, entity declarations are
// refused and our limits stop the parser as soon as a document goes beyond them.
#include "devices/xml_lite.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <new>
#include <type_traits>

#include "storage/text_1252.h"

namespace vdj {

const std::string* XmlElement::Attribute(std::string_view key) const {
  for (const auto& [k, v] : attributes)
    if (k == key) return &v;
  return nullptr;
}

std::vector<const XmlElement*> XmlElement::Children(std::string_view childName) const {
  std::vector<const XmlElement*> out;
  for (const auto& c : children)
    if (c.name == childName) out.push_back(&c);
  return out;
}

const XmlElement* XmlElement::Child(std::string_view childName) const {
  for (const auto& c : children)
    if (c.name == childName) return &c;
  return nullptr;
}

namespace {

struct Parse {
  XML_Parser parser = nullptr;
  const XmlLimits& limits;
  XmlElement& root;
  std::vector<XmlElement*> open;  // the element being filled is open.back()
  std::size_t elements = 0;
  std::string stopped;  // why we stopped the parser; empty when expat found the fault

  Parse(const XmlLimits& l, XmlElement& r) : limits(l), root(r) {}

  void Stop(std::string why) {
    if (stopped.empty()) stopped = std::move(why);
    XML_StopParser(parser, XML_FALSE);
  }
};

std::string LocalName(const XML_Char* name) {
  std::string n(name);
  const auto colon = n.rfind(':');
  return colon == std::string::npos ? n : n.substr(colon + 1);
}

// Appends at most up to `cap` bytes in all, never splitting a UTF-8 sequence.
void AppendCapped(std::string& out, const char* s, std::size_t len, std::size_t cap) {
  if (out.size() >= cap) return;
  if (len > cap - out.size()) {
    len = cap - out.size();
    while (len > 0 && (static_cast<unsigned char>(s[len]) & 0xC0) == 0x80) --len;
  }
  out.append(s, len);
}

void AddElement(Parse& p, const XML_Char* name, const XML_Char** atts) {
  if (p.open.size() + 1 > p.limits.maxDepth) return p.Stop("elements nested too deeply");
  if (++p.elements > p.limits.maxElements) return p.Stop("too many elements");
  XmlElement* e;
  if (p.open.empty()) {
    e = &p.root;
  } else {
    p.open.back()->children.emplace_back();
    e = &p.open.back()->children.back();
  }
  e->name = LocalName(name);
  for (std::size_t i = 0; atts[i] != nullptr; i += 2) {
    if (e->attributes.size() >= p.limits.maxAttributes) return p.Stop("too many attributes on <" + e->name + ">");
    std::string value;
    AppendCapped(value, atts[i + 1], std::char_traits<char>::length(atts[i + 1]), p.limits.maxText);
    e->attributes.emplace_back(LocalName(atts[i]), std::move(value));
  }
  p.open.push_back(e);
}

// No exception may cross expat's C frames.
void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** atts) {
  auto& p = *static_cast<Parse*>(data);
  if (!p.stopped.empty()) return;
  try {
    AddElement(p, name, atts);
  } catch (const std::bad_alloc&) {
    p.Stop("out of memory");
  }
}

void XMLCALL EndElement(void* data, const XML_Char*) {
  auto& p = *static_cast<Parse*>(data);
  if (!p.open.empty()) p.open.pop_back();
}

void XMLCALL CharacterData(void* data, const XML_Char* s, int len) {
  auto& p = *static_cast<Parse*>(data);
  if (p.open.empty() || len <= 0) return;
  try {
    AppendCapped(p.open.back()->text, s, static_cast<std::size_t>(len), p.limits.maxText);
  } catch (const std::bad_alloc&) {
    p.Stop("out of memory");
  }
}

// A fixture file has no use for entities of its own; refusing every declaration closes the
// door to expansion bombs whatever expat's own limits are.
void XMLCALL EntityDecl(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                        const XML_Char*, const XML_Char*, const XML_Char*) {
  static_cast<Parse*>(data)->Stop("the document declares entities, which are not read");
}

// An entity that an external DTD might declare: never fetched, so the document cannot be read right.
void XMLCALL SkippedEntity(void* data, const XML_Char*, int) {
  static_cast<Parse*>(data)->Stop("an entity that only an external DTD declares");
}

// Windows-1252 is not one of expat's own encodings, but fixture files written on Windows declare it.
int XMLCALL UnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
  std::string n(name);
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (n != "windows-1252" && n != "cp1252" && n != "x-cp1252") return XML_STATUS_ERROR;
  for (int b = 0; b < 256; ++b) {
    const std::string u = Cp1252ToUtf8(std::string(1, static_cast<char>(b)));
    int cp = static_cast<unsigned char>(u[0]);
    if (u.size() == 2) cp = (cp & 0x1F) << 6 | (u[1] & 0x3F);
    if (u.size() == 3) cp = (cp & 0x0F) << 12 | (u[1] & 0x3F) << 6 | (u[2] & 0x3F);
    info->map[b] = cp;
  }
  info->data = nullptr;
  info->convert = nullptr;
  info->release = nullptr;
  return XML_STATUS_OK;
}

// UTF-16 text holds NUL bytes of its own; any other text may lose stray ones.
bool Utf16(std::string_view t) {
  return t.starts_with("\xFE\xFF") || t.starts_with("\xFF\xFE") || t.starts_with(std::string_view("\0<", 2)) ||
         t.starts_with(std::string_view("<\0", 2));
}

struct ParserFree {
  void operator()(XML_Parser p) const { XML_ParserFree(p); }
};

}  // namespace

bool ParseXml(std::string_view text, XmlElement& root, std::string& error, const XmlLimits& limits) {
  root = {};
  // A NUL byte is never part of a document; dropping it keeps it out of names and texts.
  std::string withoutNul;
  if (!Utf16(text) && text.find('\0') != std::string_view::npos) {
    withoutNul.reserve(text.size());
    for (char c : text)
      if (c != '\0') withoutNul += c;
    text = withoutNul;
  }

  Parse p(limits, root);
  std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserFree> parser(XML_ParserCreate(nullptr));
  if (!parser) {
    error = "out of memory";
    return false;
  }
  p.parser = parser.get();
  XML_SetUserData(p.parser, &p);
  XML_SetElementHandler(p.parser, StartElement, EndElement);
  XML_SetCharacterDataHandler(p.parser, CharacterData);
  XML_SetEntityDeclHandler(p.parser, EntityDecl);
  XML_SetSkippedEntityHandler(p.parser, SkippedEntity);
  XML_SetUnknownEncodingHandler(p.parser, UnknownEncoding, nullptr);
  XML_SetParamEntityParsing(p.parser, XML_PARAM_ENTITY_PARSING_NEVER);

  bool ok = true;
  constexpr std::size_t kChunk = 1u << 20;
  std::size_t at = 0;
  do {
    const std::size_t n = std::min(kChunk, text.size() - at);
    const bool last = at + n == text.size();
    if (XML_Parse(p.parser, text.data() + at, static_cast<int>(n), last) != XML_STATUS_OK) {
      ok = false;
      break;
    }
    at += n;
  } while (at < text.size());
  if (ok) return true;
  const std::string why = !p.stopped.empty() ? p.stopped : XML_ErrorString(XML_GetErrorCode(p.parser));
  error = "line " + std::to_string(XML_GetCurrentLineNumber(p.parser)) + ": " + why;
  root = {};
  return false;
}

}  // namespace vdj
