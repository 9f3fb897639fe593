// Fixed-width texts: a field of n characters holds its text padded on the right
// with blanks; storing a longer text cuts it; only the blank (code 32) is trailing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zandovir {

// The decimal text of value into out (at least 12 bytes, not terminated); returns its length.
std::size_t integerText(std::int32_t value, char* out);
// Characters up to the last one that is not a blank (code 32); 0 for all blanks.
std::size_t trimmedLength(const char* text, std::size_t length);
// Stores text into a field of width characters: cut when longer, blank-padded when shorter.
void assignField(char* field, std::size_t width, const char* text, std::size_t length);

}  // namespace zandovir
