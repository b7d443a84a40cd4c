// Long test names made of one piece of text.
#pragma once

#include <cstddef>
#include <string>

namespace scanner::text {

// `text`, `times` times over.
inline std::string repeated(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

}  // namespace scanner::text
