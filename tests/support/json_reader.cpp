#include "support/json_reader.h"

#include <cstdlib>
#include <fstream>

#include "text/utf8.h"

namespace scanner::test_support {

namespace {

const std::string kNoText;
const Json::Items kNoItems;
const Json kNull;

// A recursive-descent reader over `text`; each routine leaves `at` after
// what it read, or returns nothing.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<Json> whole() {
    auto value = next();
    skipSpace();
    if (!value || at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void skipSpace() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' ||
                                  text_[at_] == '\r')) {
      ++at_;
    }
  }
  bool take(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  std::optional<Json> next() {
    skipSpace();
    if (at_ >= text_.size()) return std::nullopt;
    switch (text_[at_]) {
      case '{': return object();
      case '[': return array();
      case '"': {
        auto s = string();
        if (!s) return std::nullopt;
        return Json(std::move(*s));
      }
      default: break;
    }
    if (take("null")) return Json(nullptr);
    if (take("true")) return Json(true);
    if (take("false")) return Json(false);
    return number();
  }

  std::optional<Json> number() {
    const std::string digits(text_.substr(at_, text_.find_first_of(",]} \t\r\n", at_) - at_));
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    if (digits.empty() || end != digits.c_str() + digits.size()) return std::nullopt;
    at_ += digits.size();
    return Json(value);
  }

  std::optional<Json> array() {
    ++at_;
    Json::Items items;
    skipSpace();
    if (take("]")) return Json(std::move(items));
    for (;;) {
      auto item = next();
      if (!item) return std::nullopt;
      items.push_back(std::move(*item));
      skipSpace();
      if (take("]")) return Json(std::move(items));
      if (!take(",")) return std::nullopt;
    }
  }

  std::optional<Json> object() {
    ++at_;
    Json::Members members;
    skipSpace();
    if (take("}")) return Json(std::move(members));
    for (;;) {
      skipSpace();
      if (at_ >= text_.size() || text_[at_] != '"') return std::nullopt;
      auto key = string();
      skipSpace();
      if (!key || !take(":")) return std::nullopt;
      auto value = next();
      if (!value) return std::nullopt;
      members.emplace_back(std::move(*key), std::move(*value));
      skipSpace();
      if (take("}")) return Json(std::move(members));
      if (!take(",")) return std::nullopt;
    }
  }

  std::optional<char32_t> hex4() {
    if (at_ + 4 > text_.size()) return std::nullopt;
    char32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      value <<= 4;
      if (c >= '0' && c <= '9') value |= static_cast<char32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') value |= static_cast<char32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') value |= static_cast<char32_t>(c - 'A' + 10);
      else return std::nullopt;
    }
    return value;
  }

  std::optional<std::string> string() {
    ++at_;  // the opening quote
    std::string out;
    while (at_ < text_.size() && text_[at_] != '"') {
      if (text_[at_] != '\\') {
        out += text_[at_++];
        continue;
      }
      if (++at_ >= text_.size()) return std::nullopt;
      const char escape = text_[at_++];
      switch (escape) {
        case '"': case '\\': case '/': out += escape; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          auto c = hex4();
          if (!c) return std::nullopt;
          if (*c >= 0xD800 && *c < 0xDC00 && take("\\u")) {
            auto low = hex4();
            if (!low || *low < 0xDC00 || *low >= 0xE000) return std::nullopt;
            *c = 0x10000 + ((*c - 0xD800) << 10) + (*low - 0xDC00);
          }
          text::appendUtf8(out, *c);
          break;
        }
        default: return std::nullopt;
      }
    }
    if (at_ >= text_.size()) return std::nullopt;
    ++at_;  // the closing quote
    return out;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

bool Json::flag() const {
  const bool* value = std::get_if<bool>(&value_);
  return value != nullptr && *value;
}

double Json::number() const {
  const double* value = std::get_if<double>(&value_);
  return value != nullptr ? *value : 0;
}

const std::string& Json::text() const {
  const std::string* value = std::get_if<std::string>(&value_);
  return value != nullptr ? *value : kNoText;
}

const Json::Items& Json::items() const {
  const Items* value = std::get_if<Items>(&value_);
  return value != nullptr ? *value : kNoItems;
}

bool Json::has(std::string_view key) const { return &(*this)[key] != &kNull; }

const Json& Json::operator[](std::string_view key) const {
  if (const Members* members = std::get_if<Members>(&value_)) {
    for (const auto& [name, value] : *members) {
      if (name == key) return value;
    }
  }
  return kNull;
}

std::optional<Json> parseJson(std::string_view text) { return Reader(text).whole(); }

std::vector<Json> readJsonLines(const std::string& path) {
  std::vector<Json> values;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    if (auto value = parseJson(line)) values.push_back(std::move(*value));
  }
  return values;
}

}  // namespace scanner::test_support
