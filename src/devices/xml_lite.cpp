// Bounded recursive-descent XML reading; every index is checked against the end of the text.
#include "devices/xml_lite.h"

#include <cstdint>
#include <stdexcept>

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

struct XmlFail : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Reader {
 public:
  Reader(std::string_view t, const XmlLimits& l) : t_(t), limits_(l) {}

  void Document(XmlElement& root) {
    if (t_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;  // byte order mark
    Misc();
    if (!Peek('<')) Fail("no document element");
    Element(root, 1);
    Misc();
    if (pos_ != t_.size()) Fail("text after the document element");
  }

  std::size_t Line() const {
    std::size_t line = 1;
    for (std::size_t i = 0; i < pos_ && i < t_.size(); ++i) line += t_[i] == '\n';
    return line;
  }

 private:
  [[noreturn]] void Fail(const std::string& why) { throw XmlFail(why); }
  bool Peek(char c) const { return pos_ < t_.size() && t_[pos_] == c; }
  bool StartsWith(std::string_view s) const { return t_.substr(pos_, s.size()) == s; }
  static bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  void SkipSpace() {
    while (pos_ < t_.size() && Space(t_[pos_])) ++pos_;
  }
  void SkipPast(std::string_view end, const char* what) {
    const std::size_t at = t_.find(end, pos_);
    if (at == std::string_view::npos) Fail(std::string("unterminated ") + what);
    pos_ = at + end.size();
  }

  // Declarations, comments, processing instructions and blanks between elements.
  void Misc() {
    for (;;) {
      SkipSpace();
      if (StartsWith("<?")) SkipPast("?>", "processing instruction");
      else if (StartsWith("<!--")) SkipPast("-->", "comment");
      else if (StartsWith("<!DOCTYPE")) Doctype();
      else return;
    }
  }

  // An internal subset is skipped, never interpreted: no entity it declares is expanded.
  void Doctype() {
    while (pos_ < t_.size() && t_[pos_] != '>' && t_[pos_] != '[') ++pos_;
    if (Peek('[')) SkipPast("]", "DOCTYPE subset");
    SkipPast(">", "DOCTYPE");
  }

  std::string Name() {
    const std::size_t start = pos_;
    while (pos_ < t_.size()) {
      const char c = t_[pos_];
      if (Space(c) || c == '/' || c == '>' || c == '=' || c == '<' || c == '"' || c == '\'') break;
      ++pos_;
    }
    if (pos_ == start) Fail("a name is missing");
    std::string n(t_.substr(start, pos_ - start));
    const auto colon = n.rfind(':');
    return colon == std::string::npos ? n : n.substr(colon + 1);
  }

  static void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = '?';
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | cp >> 6);
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | cp >> 12);
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | cp >> 18);
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // Character data up to `stop`, with the five predefined and numeric references.
  void CharData(std::string& out, char stop, std::size_t cap) {
    while (pos_ < t_.size() && t_[pos_] != stop) {
      if (stop != '<' && t_[pos_] == '<') Fail("'<' inside an attribute value");
      std::string piece;
      if (t_[pos_] == '&') {
        const std::size_t semi = t_.find(';', pos_);
        if (semi == std::string_view::npos || semi - pos_ > 12) Fail("a bad entity reference");
        const std::string_view ref = t_.substr(pos_ + 1, semi - pos_ - 1);
        if (ref == "lt") piece = "<";
        else if (ref == "gt") piece = ">";
        else if (ref == "amp") piece = "&";
        else if (ref == "quot") piece = "\"";
        else if (ref == "apos") piece = "'";
        else if (ref.size() > 1 && ref[0] == '#') {
          const bool hex = ref[1] == 'x' || ref[1] == 'X';
          const std::string_view digits = ref.substr(hex ? 2 : 1);
          if (digits.empty()) Fail("a bad character reference");
          std::uint32_t cp = 0;
          for (char d : digits) {
            int v;
            if (d >= '0' && d <= '9') v = d - '0';
            else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
            else Fail("a bad character reference");
            cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
            if (cp > 0x10FFFF) cp = 0x110000;  // stays out of range, no overflow
          }
          AppendUtf8(piece, cp);
        } else {
          Fail("unknown entity &" + std::string(ref) + ";");
        }
        pos_ = semi + 1;
      } else {
        piece = t_[pos_++];
      }
      if (out.size() + piece.size() <= cap) out += piece;
    }
  }

  void Element(XmlElement& e, std::size_t depth) {
    if (depth > limits_.maxDepth) Fail("elements nested too deeply");
    if (++elements_ > limits_.maxElements) Fail("too many elements");
    ++pos_;  // '<'
    e.name = Name();
    for (;;) {
      SkipSpace();
      if (pos_ >= t_.size()) Fail("unterminated start tag <" + e.name + ">");
      if (StartsWith("/>")) {
        pos_ += 2;
        return;
      }
      if (Peek('>')) {
        ++pos_;
        break;
      }
      std::string key = Name();
      SkipSpace();
      if (!Peek('=')) Fail("attribute " + key + " has no value");
      ++pos_;
      SkipSpace();
      if (!Peek('"') && !Peek('\'')) Fail("attribute " + key + " is not quoted");
      const char quote = t_[pos_++];
      std::string value;
      CharData(value, quote, limits_.maxText);
      if (!Peek(quote)) Fail("unterminated attribute " + key);
      ++pos_;
      if (e.attributes.size() >= limits_.maxAttributes) Fail("too many attributes on <" + e.name + ">");
      e.attributes.emplace_back(std::move(key), std::move(value));
    }
    for (;;) {
      CharData(e.text, '<', limits_.maxText);
      if (pos_ >= t_.size()) Fail("<" + e.name + "> is not closed");
      if (StartsWith("</")) {
        pos_ += 2;
        if (Name() != e.name) Fail("</...> does not match <" + e.name + ">");
        SkipSpace();
        if (!Peek('>')) Fail("bad end tag of <" + e.name + ">");
        ++pos_;
        return;
      }
      if (StartsWith("<!--")) {
        SkipPast("-->", "comment");
      } else if (StartsWith("<![CDATA[")) {
        pos_ += 9;
        const std::size_t end = t_.find("]]>", pos_);
        if (end == std::string_view::npos) Fail("unterminated CDATA");
        const std::string_view data = t_.substr(pos_, end - pos_);
        if (e.text.size() < limits_.maxText) e.text.append(data.substr(0, limits_.maxText - e.text.size()));
        pos_ = end + 3;
      } else if (StartsWith("<?")) {
        SkipPast("?>", "processing instruction");
      } else if (StartsWith("<!")) {
        Fail("declaration inside an element");
      } else {
        e.children.emplace_back();
        Element(e.children.back(), depth + 1);
      }
    }
  }

  std::string_view t_;
  const XmlLimits& limits_;
  std::size_t pos_ = 0;
  std::size_t elements_ = 0;
};

}  // namespace

bool ParseXml(std::string_view text, XmlElement& root, std::string& error, const XmlLimits& limits) {
  Reader r(text, limits);
  try {
    root = {};
    r.Document(root);
    return true;
  } catch (const XmlFail& f) {
    error = "line " + std::to_string(r.Line()) + ": " + f.what();
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  }
  root = {};
  return false;
}

}  // namespace vdj
