// JSON as the tests read it: the shared tables of cases and the stand-in
// helpers' records.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace scanner::test_support {

// One JSON value. Its accessors give an empty value of the asked type where
// the value is of another type or the key is missing, so that a test that
// reads what is not there fails on its comparison, not on a crash.
class Json {
 public:
  using Items = std::vector<Json>;
  using Members = std::vector<std::pair<std::string, Json>>;
  using Value = std::variant<std::nullptr_t, bool, double, std::string, Items, Members>;

  Json() = default;
  explicit Json(Value value) : value_(std::move(value)) {}

  bool isNull() const { return std::holds_alternative<std::nullptr_t>(value_); }
  bool flag() const;                 // a boolean's value, else false
  double number() const;             // a number's value, else 0
  const std::string& text() const;   // a string's text in UTF-8, else ""
  const Items& items() const;        // an array's items, else none
  bool has(std::string_view key) const;
  const Json& operator[](std::string_view key) const;  // an object's member, else null

 private:
  Value value_;
};

// `text` read as one JSON value (RFC 8259; \u escapes, surrogate pairs
// included, become UTF-8); nothing when it is not.
std::optional<Json> parseJson(std::string_view text);

// Each non-empty line of the file at `path` read as one JSON value; a line
// that is not one is left out (the last may still be being written).
std::vector<Json> readJsonLines(const std::string& path);

}  // namespace scanner::test_support
