#pragma once
// Base64 with the standard alphabet (A-Z a-z 0-9 + /) and '=' padding.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace platform {

std::string Base64Encode(std::span<const uint8_t> data);
std::string Base64Encode(std::string_view text);

// Strict: accepts exactly what Base64Encode produces and nothing else. Refused: a length that is not
// a multiple of 4, any character outside the alphabet (whitespace and line breaks included), the
// URL-safe '-' and '_', '=' anywhere but the last one or two places, and unused bits in the last
// group that are not zero (so each byte string has one encoding). The empty text decodes to no bytes.
Result<std::vector<uint8_t>> Base64Decode(std::string_view text);
// The same, the bytes held in a text (for callers that go on to read them as text).
Result<std::string> Base64DecodeToText(std::string_view text);

}  // namespace platform
