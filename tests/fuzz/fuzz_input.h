// How the fuzzers read their bytes. A leading selector byte picks the
// decimal separator: ',' a comma, 'a' the two-byte Arabic separator U+066B,
// anything else a point.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

inline std::string_view Separator(std::uint8_t selector)
{
    switch (selector) {
    case ',':
        return ",";
    case 'a':
        return "\xD9\xAB";
    default:
        return ".";
    }
}

// A disagreement with the reference is a finding: say what and stop.
[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "oracle disagrees: %s\n", what);
    std::abort();
}

} // namespace fuzz
