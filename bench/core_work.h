// The work both sides of the ComputeDisplay comparison do, shared by the
// timed benchmark and the instruction count: the inputs, and the least work
// that could produce the same three strings (the nine numbers formatted with
// to_chars, the texts joined).
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ravolt/core.h"

namespace ravolt::bench {

struct Input {
    std::int32_t position;
    std::string_view tempo;
};

// Tempos a musician types, at the rates the slider offers.
inline constexpr std::array<Input, 8> kInputs{{
    {10, "120"},
    {15, "120"},
    {10, "96"},
    {7, "72.5"},
    {20, "180"},
    {3, "60"},
    {12, "133.3"},
    {10, "100"},
}};

// The baseline's numbers, worked out before any measuring.
struct Precomputed {
    double rate;
    std::array<double, 7> figures;
};

inline std::array<Precomputed, kInputs.size()> Precompute()
{
    std::array<Precomputed, kInputs.size()> inputs{};
    for (std::size_t k = 0; k < kInputs.size(); ++k) {
        const double rate = kInputs[k].position / 10.0;
        const double bpm = std::strtod(std::string(kInputs[k].tempo).c_str(), nullptr);
        inputs[k].rate = rate;
        for (std::size_t r = 0; r < 7; ++r)
            inputs[k].figures[r] = rate * (bpm / 60.0 * (SubdivisionTable[r].n / 4.0));
    }
    return inputs;
}

struct Texts {
    std::string tip;
    std::string caption;
    std::string text;
};

inline void AppendGeneral(std::string& to, double value)
{
    char buffer[32];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    to.append(buffer, r.ptr);
}

inline Texts ToCharsTexts(const Precomputed& in)
{
    Texts t;
    AppendGeneral(t.tip, in.rate);
    t.tip += 'x';
    t.caption = "Rate: ";
    AppendGeneral(t.caption, in.rate);
    t.caption += 'x';
    t.text.reserve(256);
    t.text += "Ravolt:";
    for (std::size_t r = 0; r < 7; ++r) {
        t.text += '\n';
        t.text += SubdivisionTable[r].label;
        AppendGeneral(t.text, in.figures[r]);
    }
    return t;
}

} // namespace ravolt::bench
