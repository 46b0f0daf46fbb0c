// NumberToText on every 8-byte pattern of a double.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "number_oracle.h"
#include "ravolt/core.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < sizeof(double))
        return 0;
    double value;
    std::memcpy(&value, data, sizeof value);
    const fuzz::Separators separators = fuzz::Separator(size > 8 ? data[8] : 0);
    const std::string_view separator = separators.separator;
    const ravolt::NumberFormat format = separators.Format();

    const std::string text = ravolt::NumberToText(value, format);
    if (text != ravolt::oracle::NumberToText(value, separator))
        fuzz::Fail("differs from %.15G");
    if (!std::isfinite(value))
        return 0;
    if (!ravolt::oracle::LooksLikeNumberText(text, separator))
        fuzz::Fail("text is not in the written-number form");

    // Reading the text back gives the value rounded to 15 significant
    // digits, and writing that gives the same text again.
    char rounded_text[40];
    std::snprintf(rounded_text, sizeof rounded_text, "%.14e", value);
    const double rounded = std::strtod(rounded_text, nullptr);
    const auto back = ravolt::TextToNumber(text, format);
    if (std::isinf(rounded)) {
        // Near the largest double, rounding to 15 digits leaves the range,
        // and a text beyond the range is not a number.
        if (back)
            fuzz::Fail("read back a text beyond the range of a double");
        return 0;
    }
    if (!back || *back != rounded)
        fuzz::Fail("does not read back as the rounded value");
    if (ravolt::NumberToText(*back, format) != text)
        fuzz::Fail("rounded value writes differently");
    return 0;
}
