// ComputeDisplay on any position and tempo text: the shape of what it returns.
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "number_oracle.h"
#include "ravolt/core.h"

namespace {

// "Ravolt:" then one line per row, each its label and a written number.
bool IsResultText(std::string_view text, std::string_view separator)
{
    if (!text.starts_with(ravolt::ResultHeading))
        return false;
    text.remove_prefix(ravolt::ResultHeading.size());
    for (const auto& row : ravolt::SubdivisionTable) {
        if (!text.starts_with('\n'))
            return false;
        text.remove_prefix(1);
        if (!text.starts_with(row.label))
            return false;
        text.remove_prefix(row.label.size());
        const auto end = std::min(text.find('\n'), text.size());
        if (!ravolt::oracle::LooksLikeNumberText(text.substr(0, end), separator))
            return false;
        text.remove_prefix(end);
    }
    return text.empty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5)
        return 0;
    std::int32_t position;
    std::memcpy(&position, data, sizeof position);
    const std::string_view separator = fuzz::Separator(data[4]);
    const std::string_view tempo(reinterpret_cast<const char*>(data + 5), size - 5);

    const auto update = ravolt::ComputeDisplay(position, tempo, {std::string(separator)});
    if (update.rateCaption != std::string(ravolt::RateCaptionPrefix) + update.sliderTipText)
        fuzz::Fail("caption and tip text disagree");
    switch (update.result.kind) {
    case ravolt::ResultKind::Clear:
        if (!tempo.empty())
            fuzz::Fail("cleared for a tempo text that is not empty");
        break;
    case ravolt::ResultKind::Replace:
        if (!IsResultText(update.result.text, separator))
            fuzz::Fail("result text is not eight lines of heading and rows");
        break;
    case ravolt::ResultKind::Keep:
        if (tempo.empty())
            fuzz::Fail("kept the result for an empty tempo text");
        if (!update.result.text.empty())
            fuzz::Fail("a kept result carries text");
        break;
    }
    return 0;
}
