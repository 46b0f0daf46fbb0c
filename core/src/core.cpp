#include "ravolt/core.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "ravolt/decimal_digits.h"

namespace ravolt {
namespace {

// Longest "%.15G" text: "-1.23456789012345E-308" is 22 bytes.
struct PlainNumber {
    std::array<char, 32> bytes;
    std::size_t size;
    std::size_t point; // index of '.', or size when there is none

    std::size_t widthWith(std::string_view separator) const
    {
        return point == size ? size : size - 1 + separator.size();
    }
};

PlainNumber FormatPlain(double value)
{
    PlainNumber out{};
    if (value == 0) {
        // Covers -0 as well: a signed zero is never shown.
        out.bytes[0] = '0';
        out.size = out.point = 1;
        return out;
    }
    // to_chars with general format and a precision is specified as printf's
    // "%.*g", so only the case of the letters differs from "%.15G".
    const auto r = std::to_chars(out.bytes.data(), out.bytes.data() + out.bytes.size(), value,
                                 std::chars_format::general, 15);
    out.size = static_cast<std::size_t>(r.ptr - out.bytes.data());
    out.point = out.size;
    for (std::size_t i = 0; i < out.size; ++i) {
        char& c = out.bytes[i];
        if (c == '.')
            out.point = i;
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

void AppendNumber(std::string& to, const PlainNumber& number, std::string_view separator)
{
    const std::string_view text(number.bytes.data(), number.size);
    if (number.point == number.size) {
        to.append(text);
        return;
    }
    to.append(text.substr(0, number.point));
    to.append(separator);
    to.append(text.substr(number.point + 1));
}

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The pieces of a text that matched the grammar, as views into it.
struct NumberSyntax {
    bool negative = false;
    std::string_view integerDigits;
    std::string_view fractionDigits;
    bool exponentNegative = false;
    std::string_view exponentDigits;
};

std::string_view TakeDigits(std::string_view& rest)
{
    const auto n = static_cast<std::size_t>(std::find_if_not(rest.begin(), rest.end(), IsDigit) -
                                            rest.begin());
    const auto digits = rest.substr(0, n);
    rest.remove_prefix(n);
    return digits;
}

void TakeSign(std::string_view& rest, bool& negative)
{
    if (rest.empty() || (rest.front() != '+' && rest.front() != '-'))
        return;
    negative = rest.front() == '-';
    rest.remove_prefix(1);
}

bool TakeSeparator(std::string_view& rest, const NumberFormat& format)
{
    const std::array<std::string_view, 2> separators{format.decimalSeparator,
                                                     format.secondSeparator};
    for (const std::string_view separator : separators) {
        if (!separator.empty() && rest.starts_with(separator)) {
            rest.remove_prefix(separator.size());
            return true;
        }
    }
    return false;
}

std::optional<NumberSyntax> ParseSyntax(std::string_view text, const NumberFormat& format)
{
    NumberSyntax s;
    std::string_view rest = TrimBlanks(text);
    TakeSign(rest, s.negative);
    s.integerDigits = TakeDigits(rest);
    if (TakeSeparator(rest, format))
        s.fractionDigits = TakeDigits(rest);
    if (s.integerDigits.empty() && s.fractionDigits.empty())
        return std::nullopt;
    if (!rest.empty() && (rest.front() == 'e' || rest.front() == 'E')) {
        rest.remove_prefix(1);
        TakeSign(rest, s.exponentNegative);
        s.exponentDigits = TakeDigits(rest);
        if (s.exponentDigits.empty())
            return std::nullopt;
    }
    if (!rest.empty())
        return std::nullopt;
    return s;
}

// from_chars reports overflow and underflow alike, so decide which it was
// from the decimal exponent of the leading significant digit. Out-of-range
// only happens hundreds of decades away from 0, so its sign is enough.
bool IsUnderflow(const NumberSyntax& s)
{
    long exponent = 0;
    for (char c : s.exponentDigits) {
        exponent = std::min(exponent * 10 + (c - '0'), 1'000'000L);
    }
    if (s.exponentNegative)
        exponent = -exponent;
    const auto firstSignificant = s.integerDigits.find_first_not_of('0');
    if (firstSignificant != std::string_view::npos)
        return exponent + static_cast<long>(s.integerDigits.size() - firstSignificant) <= 0;
    const auto zeros = s.fractionDigits.find_first_not_of('0');
    return zeros == std::string_view::npos || exponent - static_cast<long>(zeros) <= 0;
}

// The value of the decimal digit `c` in whatever script, or -1 for any other
// code point.
int DigitValue(char32_t c)
{
    const auto after = std::upper_bound(DecimalDigitZeros.begin(), DecimalDigitZeros.end(), c);
    if (after == DecimalDigitZeros.begin())
        return -1;
    const char32_t offset = c - *(after - 1);
    return offset < 10 ? static_cast<int>(offset) : -1;
}

constexpr bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes the code point at the front of `rest`, whose first byte is not
// ASCII, and drops it from `rest`. Fails on anything that is not UTF-8: a
// stray continuation byte, a sequence cut short, an overlong form (which
// would let other bytes spell a digit, a sign or a separator), a surrogate,
// or a value past U+10FFFF.
bool TakeCodePoint(std::string_view& rest, char32_t& c)
{
    const auto lead = static_cast<unsigned char>(rest.front());
    std::size_t length;
    // The range the second byte must fall in is what rules out the overlong
    // forms, the surrogates and the values past U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return false;
    }
    if (rest.size() < length)
        return false;
    const auto second = static_cast<unsigned char>(rest[1]);
    if (second < low || second > high)
        return false;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(rest[i]);
        if (!IsContinuation(b))
            return false;
        c = (c << 6) | (b & 0x3F);
    }
    rest.remove_prefix(length);
    return true;
}

// Reads a text whose digits are all ASCII.
std::optional<double> ReadAsciiDigits(std::string_view text, const NumberFormat& format)
{
    const auto syntax = ParseSyntax(text, format);
    if (!syntax)
        return std::nullopt;

    // from_chars wants '.' and no sign; rebuild that from the checked pieces.
    // Tempo texts are short, so this fits on the stack; a long text from
    // another caller takes the slow path through the heap.
    const std::size_t needed = syntax->integerDigits.size() + 1 + syntax->fractionDigits.size() +
                               2 + syntax->exponentDigits.size();
    std::array<char, 64> small;
    std::string large;
    char* begin = small.data();
    if (needed > small.size()) {
        large.resize(needed);
        begin = large.data();
    }
    char* end = begin;
    auto put = [&end](std::string_view piece) { end = std::copy(piece.begin(), piece.end(), end); };
    put(syntax->integerDigits);
    *end++ = '.';
    put(syntax->fractionDigits);
    if (!syntax->exponentDigits.empty()) {
        *end++ = 'e';
        *end++ = syntax->exponentNegative ? '-' : '+';
        put(syntax->exponentDigits);
    }

    double magnitude = 0;
    const auto r = std::from_chars(begin, end, magnitude);
    if (r.ec == std::errc::result_out_of_range) {
        if (!IsUnderflow(*syntax))
            return std::nullopt;
        magnitude = 0;
    } else if (r.ec != std::errc{} || r.ptr != end) {
        return std::nullopt; // unreachable for text that matched the grammar
    }
    return syntax->negative ? -magnitude : magnitude;
}

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char b) { return static_cast<unsigned char>(b) < 0x80; });
}

} // namespace

NumberFormat LocaleNumberFormat(std::string_view decimalPoint, std::string_view groupSeparator)
{
    // Grouping characters that look like a point: with one of them, "1.500"
    // could be a thousand and a half as well as one and a half.
    constexpr std::array<std::string_view, 6> pointLike{".",      "\u00B7", "\u06D4",
                                                        "\u2024", "\uFE52", "\uFF0E"};
    const bool point = !IsAscii(decimalPoint) && std::find(pointLike.begin(), pointLike.end(),
                                                           groupSeparator) == pointLike.end();
    return {std::string(decimalPoint), point ? std::string(".") : std::string()};
}

std::string NumberToText(double value, const NumberFormat& format)
{
    const PlainNumber number = FormatPlain(value);
    std::string text;
    text.reserve(number.widthWith(format.decimalSeparator));
    AppendNumber(text, number, format.decimalSeparator);
    return text;
}

std::optional<double> TextToNumber(std::string_view text, const NumberFormat& format)
{
    // Text that is all ASCII, as most tempo texts are, goes to the grammar
    // untouched.
    if (IsAscii(text))
        return ReadAsciiDigits(text, format);

    // Otherwise every digit of another script becomes its ASCII digit, and
    // every other character stays as it was for the grammar to judge: a
    // digit's UTF-8 is at least as long as its ASCII, so the copy never grows.
    // The tempo box's six characters fit on the stack.
    std::array<char, 64> small;
    std::string large;
    char* begin = small.data();
    if (text.size() > small.size()) {
        large.resize(text.size());
        begin = large.data();
    }
    char* end = begin;
    std::string_view rest = text;
    while (!rest.empty()) {
        if (static_cast<unsigned char>(rest.front()) < 0x80) {
            *end++ = rest.front();
            rest.remove_prefix(1);
            continue;
        }
        const char* const from = rest.data();
        char32_t c;
        if (!TakeCodePoint(rest, c))
            return std::nullopt;
        if (const int digit = DigitValue(c); digit >= 0)
            *end++ = static_cast<char>('0' + digit);
        else
            end = std::copy(from, rest.data(), end);
    }
    return ReadAsciiDigits(std::string_view(begin, static_cast<std::size_t>(end - begin)), format);
}

DisplayUpdate ComputeDisplay(std::int32_t position, std::string_view tempoText,
                             const NumberFormat& format)
{
    const std::string_view separator = format.decimalSeparator;
    const double rate = RateAt(position);
    const PlainNumber rateNumber = FormatPlain(rate);

    DisplayUpdate update{{}, {}, {ResultKind::Keep, {}}};
    const std::size_t rateWidth = rateNumber.widthWith(separator) + RateSuffix.size();
    update.sliderTipText.reserve(rateWidth);
    AppendNumber(update.sliderTipText, rateNumber, separator);
    update.sliderTipText.append(RateSuffix);
    update.rateCaption.reserve(RateCaptionPrefix.size() + rateWidth);
    update.rateCaption.append(RateCaptionPrefix);
    update.rateCaption.append(update.sliderTipText);

    if (tempoText.empty()) {
        update.result.kind = ResultKind::Clear;
        return update;
    }
    const auto bpm = TextToNumber(tempoText, format);
    if (!bpm)
        return update;

    // n / 4 is exact, so multiplying by it cannot overflow where bpm * n would.
    const double beatsPerSecond = *bpm / 60.0;
    std::array<PlainNumber, SubdivisionTable.size()> figures;
    std::size_t width = ResultHeading.size();
    for (std::size_t i = 0; i < SubdivisionTable.size(); ++i) {
        const double value = beatsPerSecond * (SubdivisionTable[i].n / 4.0);
        const double product = rate * value;
        if (!std::isfinite(value) || !std::isfinite(product))
            return update;
        figures[i] = FormatPlain(product);
        width += 1 + SubdivisionTable[i].label.size() + figures[i].widthWith(separator);
    }

    std::string& text = update.result.text;
    text.reserve(width);
    text.append(ResultHeading);
    for (std::size_t i = 0; i < SubdivisionTable.size(); ++i) {
        text.push_back('\n');
        text.append(SubdivisionTable[i].label);
        AppendNumber(text, figures[i], separator);
    }
    update.result.kind = ResultKind::Replace;
    return update;
}

// Every proper prefix of the grammar's texts is cut after a sign, a
// separator, an exponent letter or its sign, or leading blanks, and each
// of these takes a digit next; a digit at the end never brings a value back
// into range.
bool MayBecomeNumber(std::string_view text, const NumberFormat& format)
{
    if (TextToNumber(text, format))
        return false;
    std::string longer(text);
    longer.push_back('0');
    return TextToNumber(longer, format).has_value();
}

} // namespace ravolt
