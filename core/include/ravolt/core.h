// The calculation core: turns a slider position and a tempo text into every
// text the window shows as a result. Pure functions over the standard library;
// nothing here keeps state, throws, or reads the process locale.
//
// Contract
// --------
// Texts are UTF-8. The decimal separator comes from the caller's NumberFormat
// and may be longer than one byte (an empty one allows no fraction at all).
// The format may name a second separator, which is read as the first one and
// never written.
//
// LocaleNumberFormat(decimalPoint, groupSeparator)
//   The format of a locale with this separator and this digit grouping
//   character. The separator is the locale's. Where it is not ASCII (U+066B
//   in the Arabic-script locales), keyboards still have a point, so "." is
//   the second separator, unless the locale groups with a character a reader
//   could take for a point: ".", U+00B7, U+06D4, U+2024, U+FE52 or U+FF0E.
//   A point or comma locale reads its own separator alone, as "1,000" and
//   "1.000" mean a thousand in one or the other.
//
// NumberToText(value)
//   Exactly C's "%.15G" in the "C" locale, with the separator swapped in:
//   at most 15 significant digits, rounded to nearest; trailing fractional
//   zeros and a bare separator dropped; a leading "0" before the separator
//   below 1; "-" for negatives, never "+", never digit grouping. The
//   exponent form "<mantissa>E<sign><at least two digits>" is used when the
//   decimal exponent after rounding is below -4 or at least 15:
//   999999999999999.5 -> "1E+15", 0.00001 -> "1E-05". Zero of either sign
//   is "0". Infinities and NaNs read "INF", "-INF", "NAN", "-NAN".
//
// TextToNumber(text)
//   Accepts, after dropping spaces and tabs at either end,
//     [+|-] digits [sep [digits]] [(e|E) [+|-] digits]
//   or [+|-] sep digits [exponent], where sep is the format's separator or
//   its second one: at least one mantissa digit is required ("1." and ".5"
//   are numbers, "." is not), and there is at most one separator. A digit is
//   any decimal digit of Unicode (general category Nd, listed in
//   ravolt/decimal_digits.h) read as its value: ASCII, Arabic-Indic,
//   Extended Arabic-Indic, full-width, Devanagari and the rest, in any
//   locale, and scripts may mix within one number (1, U+0662, U+06F0 is
//   120). Signs, the exponent letter and the blanks are ASCII alone.
//   Everything else fails: inner blanks, a second sign, a separator the
//   format does not name, hex prefixes, "inf", "nan", grouping characters,
//   and text that is not UTF-8 (overlong forms and surrogates included). A
//   value beyond the range of a double fails; one too small for it reads as
//   the nearest double (a subnormal, or zero with the text's sign) and does
//   not fail.
//
// ComputeDisplay(position, tempoText)
//   rate = position / 10. The tip text is NumberToText(rate) + "x" and the
//   caption "Rate: " + that; both are always produced. An empty tempo text
//   gives Clear; one that TextToNumber rejects gives Keep. Otherwise each
//   row's figure is rate * ((bpm / 60) * (n / 4)) in double precision, and the
//   result is Replace with "Ravolt:" followed by one line per row,
//   "<label><NumberToText(figure)>", joined by single line feeds with none at
//   the end. A figure that is not finite gives Keep instead.
//   The call allocates only the storage of the three strings it returns.
//
// MayBecomeNumber(text)
//   Whether TextToNumber rejects text, yet accepts it with a digit added at
//   its end: text that a user may still be typing a number in ("1e", "-",
//   "1."), as against text no more typing at the end mends ("12a", "1e999").
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ravolt {

struct NumberFormat {
    std::string decimalSeparator = "."; // the locale's separator, UTF-8
    std::string secondSeparator = {};   // read as the separator, never written; may be empty
};

enum class ResultKind { Clear, Replace, Keep };

struct ResultOutcome {
    ResultKind kind;
    std::string text; // set for Replace only
};

struct DisplayUpdate {
    std::string sliderTipText;
    std::string rateCaption;
    ResultOutcome result;
};

struct NoteDivision {
    double n;
    std::string_view label;
};

// The rows of the result, in display order. "32th" is the program's own
// wording and stays as it is.
inline constexpr std::array<NoteDivision, 7> SubdivisionTable{{
    {4, "4th notes: "},
    {8, "8th notes: "},
    {12, "12th notes: "},
    {16, "16th notes: "},
    {24, "24th notes: "},
    {32, "32th notes: "},
    {64, "64th notes: "},
}};

inline constexpr std::string_view ResultHeading = "Ravolt:";
inline constexpr std::string_view RateCaptionPrefix = "Rate: ";
inline constexpr std::string_view RateSuffix = "x";

// The slider's positions: from the lowest to the highest rate, and the one
// of rate 1, where it starts and where Reset puts it back.
inline constexpr std::int32_t kSliderMinimum = 1;
inline constexpr std::int32_t kSliderMaximum = 20;
inline constexpr std::int32_t kSliderRateOne = 10;

// The rate a slider position stands for (the "rate" of ComputeDisplay), and
// the position nearest to a rate, for whoever reports or sets the slider as a
// rate rather than as a position (a screen reader). A rate's step is
// RateAt(step).
constexpr double RateAt(std::int32_t position) { return position / 10.0; }
inline std::int32_t PositionForRate(double rate)
{
    return static_cast<std::int32_t>(std::lround(rate * 10.0));
}

NumberFormat LocaleNumberFormat(std::string_view decimalPoint, std::string_view groupSeparator);
std::string NumberToText(double value, const NumberFormat& format = {});
std::optional<double> TextToNumber(std::string_view text, const NumberFormat& format = {});
DisplayUpdate ComputeDisplay(std::int32_t position, std::string_view tempoText,
                             const NumberFormat& format = {});
bool MayBecomeNumber(std::string_view text, const NumberFormat& format = {});

} // namespace ravolt
