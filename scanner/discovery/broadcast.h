// The sync broadcast payload: lines of "key=value" separated by line feeds.
#pragma once

#include <string>
#include <string_view>

namespace scanner {

// The name shown when a broadcast carries no "LN" line.
inline constexpr std::string_view kUnknownName = "<unknown>";

// Returns the value of the first line whose key is exactly "LN" (the bytes
// after that line's first "="), or "<unknown>" when no line has that key.
// Bytes are carried through unchanged; only line feeds separate lines.
std::string parseBroadcast(std::string_view payload);

}  // namespace scanner
