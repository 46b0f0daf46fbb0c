// How the fuzzers read their bytes. A leading selector byte picks the
// decimal separators: ',' a comma, 'a' the two-byte Arabic separator U+066B,
// 'p' that one with the point read as it too, anything else a point.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ravolt/core.h"

namespace fuzz {

struct Separators {
    std::string_view separator; // read and written
    std::string_view second;    // read only; may be empty

    ravolt::NumberFormat Format() const { return {std::string(separator), std::string(second)}; }
};

inline Separators Separator(std::uint8_t selector)
{
    switch (selector) {
    case ',':
        return {",", {}};
    case 'a':
        return {"\xD9\xAB", {}};
    case 'p':
        return {"\xD9\xAB", "."};
    default:
        return {".", {}};
    }
}

// A disagreement with the reference is a finding: say what and stop.
[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "oracle disagrees: %s\n", what);
    std::abort();
}

} // namespace fuzz
