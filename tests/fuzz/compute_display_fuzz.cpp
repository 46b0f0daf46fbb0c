// ComputeDisplay on any position and tempo text, against a reference built
// from the oracle's own reading and writing of numbers and the contract's
// formula: the tip, the caption, the kind of result and every figure.
#include <cmath>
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

// What ComputeDisplay must return, from the contract in ravolt/core.h.
ravolt::DisplayUpdate Expected(std::int32_t position, std::string_view tempo,
                               const fuzz::Separators& separators)
{
    const std::string_view separator = separators.separator;
    const double rate = position / 10.0;
    ravolt::DisplayUpdate update{{}, {}, {ravolt::ResultKind::Keep, {}}};
    update.sliderTipText =
        ravolt::oracle::NumberToText(rate, separator) + std::string(ravolt::RateSuffix);
    update.rateCaption = std::string(ravolt::RateCaptionPrefix) + update.sliderTipText;
    if (tempo.empty()) {
        update.result.kind = ravolt::ResultKind::Clear;
        return update;
    }
    const auto bpm = ravolt::oracle::TextToNumber(tempo, separator, separators.second);
    if (!bpm)
        return update;
    std::string text(ravolt::ResultHeading);
    for (const auto& row : ravolt::SubdivisionTable) {
        const double figure = rate * ((*bpm / 60) * (row.n / 4));
        if (!std::isfinite(figure) || !std::isfinite((*bpm / 60) * (row.n / 4)))
            return update;
        text.append("\n").append(row.label).append(ravolt::oracle::NumberToText(figure, separator));
    }
    update.result = {ravolt::ResultKind::Replace, std::move(text)};
    return update;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5)
        return 0;
    std::int32_t position;
    std::memcpy(&position, data, sizeof position);
    const fuzz::Separators separators = fuzz::Separator(data[4]);
    const std::string_view separator = separators.separator;
    const std::string_view tempo(reinterpret_cast<const char*>(data + 5), size - 5);

    const auto update = ravolt::ComputeDisplay(position, tempo, separators.Format());
    const auto expected = Expected(position, tempo, separators);
    if (update.sliderTipText != expected.sliderTipText)
        fuzz::Fail("tip text differs from the rate written by the reference");
    if (update.rateCaption != expected.rateCaption)
        fuzz::Fail("caption differs from the reference");
    if (update.result.kind != expected.result.kind)
        fuzz::Fail("kind of result differs from the reference");
    if (update.result.text != expected.result.text)
        fuzz::Fail("result text differs from the reference");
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
