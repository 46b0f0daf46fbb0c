// Independent references for the two number conversions, built from the C
// library rather than from the code under test: its UTF-8 decoder for the
// characters, a POSIX regular expression for the accepted syntax, strtod for
// the value and printf's "%.15G" for the text. Which code points are digits
// comes from the same generated table as the core's, which
// scripts/decimal-digits checks against the Unicode data. Shared by the
// exhaustive test and the fuzzers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ravolt::oracle {

// What TextToNumber must return for `text` under `separator`, and `second`
// read as that separator when it is not empty: the grammar over ASCII
// digits, once each decimal digit of any script has become its ASCII digit;
// text that is not UTF-8 fails.
std::optional<double> TextToNumber(std::string_view text, std::string_view separator,
                                   std::string_view second = {});

// What NumberToText must return: "%.15G" with the separator swapped in,
// and a zero of either sign written "0".
std::string NumberToText(double value, std::string_view separator);

// Whether `text` has the shape of a written number: an optional "-", an
// integer part without leading zeros, at most one separator followed by
// digits that do not end in 0, and an optional exponent of "E", a sign and at
// least two digits. Never "-0".
bool LooksLikeNumberText(std::string_view text, std::string_view separator);

} // namespace ravolt::oracle
