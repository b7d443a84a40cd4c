// Failures as values: every operation that can fail returns an Expected<T>
// (or a std::optional<Failure>) that its caller tests at once.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace scanner {

// What went wrong, as a text fit to be shown to the user.
struct Failure {
  std::string text;
};

// Either a value of T or the Failure that prevented it.
template <class T>
class Expected {
 public:
  Expected(T value) : state_(std::move(value)) {}
  Expected(Failure failure) : state_(std::move(failure)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  // Only valid when ok().
  T& value() {
    assert(ok());
    return std::get<T>(state_);
  }
  const T& value() const {
    assert(ok());
    return std::get<T>(state_);
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // Only valid when !ok().
  const Failure& failure() const {
    assert(!ok());
    return std::get<Failure>(state_);
  }

 private:
  std::variant<T, Failure> state_;
};

// The system's text for the error number `err`, in the locale's language, as UTF-8.
std::string errorText(int err);

}  // namespace scanner
