#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "ravolt/core.h"
#include "ravolt/decimal_digits.h"

namespace {

const ravolt::NumberFormat kPoint{"."};
const ravolt::NumberFormat kComma{","};

struct AcceptCase {
    const char* name;
    const char* text;
    double value;
};

// Name the case in failure messages instead of dumping its bytes.
void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.name; }

class TextToNumberAccepts : public testing::TestWithParam<std::tuple<AcceptCase, bool>> {};

// Each accepted text is written with "." and tried under both separators.
TEST_P(TextToNumberAccepts, ReadsTheValue)
{
    const auto& [c, comma] = GetParam();
    std::string text = c.text;
    if (comma)
        std::replace(text.begin(), text.end(), '.', ',');
    const auto got = ravolt::TextToNumber(text, comma ? kComma : kPoint);
    ASSERT_TRUE(got.has_value()) << '"' << text << '"';
    EXPECT_EQ(*got, c.value);
    EXPECT_EQ(std::signbit(*got), std::signbit(c.value));
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, TextToNumberAccepts,
    testing::Combine(
        testing::Values(
            AcceptCase{"integer", "120", 120}, AcceptCase{"fraction", "1.5", 1.5},
            AcceptCase{"trailing_separator", "1.", 1}, AcceptCase{"leading_separator", ".5", 0.5},
            AcceptCase{"plus_sign", "+60", 60}, AcceptCase{"minus_sign", "-60", -60},
            AcceptCase{"minus_zero", "-0", -0.0}, AcceptCase{"exponent", "2e2", 200},
            AcceptCase{"capital_exponent", "2E2", 200}, AcceptCase{"signed_exponent", "25e-1", 2.5},
            AcceptCase{"plus_exponent", "1e+2", 100},
            AcceptCase{"separator_then_exponent", "1.e1", 10},
            AcceptCase{"leading_zeros", "007", 7}, AcceptCase{"blanks_around", " \t120\t ", 120},
            AcceptCase{"largest_double", "1.7976931348623157e308", 1.7976931348623157e308},
            AcceptCase{"subnormal", "5e-324", 4.9406564584124654e-324},
            AcceptCase{"underflow_is_zero", "1e-400", 0.0},
            AcceptCase{"negative_underflow_keeps_sign", "-1e-400", -0.0},
            AcceptCase{"underflow_from_fraction", "0.0001e-999", 0.0},
            AcceptCase{"zero_with_huge_exponent", "0e99999", 0.0}),
        testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "_comma" : "_point");
    });

struct RejectCase {
    const char* name;
    const char* text;
    const char* separator;
};

// Name the case in failure messages instead of dumping its bytes.
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class TextToNumberRejects : public testing::TestWithParam<RejectCase> {};

TEST_P(TextToNumberRejects, Fails)
{
    const RejectCase& c = GetParam();
    EXPECT_EQ(ravolt::TextToNumber(c.text, {c.separator}), std::nullopt) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, TextToNumberRejects,
    testing::Values(
        RejectCase{"empty", "", "."}, RejectCase{"one_blank", " ", "."},
        RejectCase{"only_blanks", " \t ", "."}, RejectCase{"lone_minus", "-", "."},
        RejectCase{"lone_plus", "+", "."}, RejectCase{"lone_point", ".", "."},
        RejectCase{"lone_comma", ",", ","}, RejectCase{"sign_and_point", "-.", "."},
        RejectCase{"letters", "abc", "."}, RejectCase{"number_then_letter", "12a", "."},
        RejectCase{"exponent_without_digits", "1e", "."},
        RejectCase{"exponent_sign_without_digits", "1e+", "."},
        RejectCase{"exponent_without_mantissa", "e5", "."},
        RejectCase{"separator_then_exponent_only", ".e5", "."}, RejectCase{"two_signs", "+-1", "."},
        RejectCase{"double_minus", "--1", "."}, RejectCase{"inner_blank", "1 2", "."},
        RejectCase{"two_separators", "1.2.3", "."}, RejectCase{"fraction_exponent", "1e2.5", "."},
        RejectCase{"hex", "0x10", "."}, RejectCase{"inf", "inf", "."},
        RejectCase{"infinity_capitals", "INFINITY", "."}, RejectCase{"nan", "nan", "."},
        RejectCase{"nan_mixed_case", "NaN", "."}, RejectCase{"comma_under_point", "1,5", "."},
        RejectCase{"point_under_comma", "1.5", ","}, RejectCase{"grouping", "1,000", "."},
        RejectCase{"no_break_space",
                   "\xC2\xA0"
                   "1",
                   "."},
        RejectCase{"newline_around", "\n1", "."}, RejectCase{"overflow", "1e309", "."},
        RejectCase{"negative_overflow", "-1e309", "."},
        RejectCase{"overflow_from_digits", "99999999999999999999e300", "."},
        RejectCase{"separator_when_none", "1.5", ""}),
    [](const testing::TestParamInfo<RejectCase>& info) { return info.param.name; });

TEST(TextToNumberSeparator, MultiByteSeparator)
{
    const ravolt::NumberFormat arabic{"\xD9\xAB"};
    EXPECT_EQ(ravolt::TextToNumber("1\xD9\xAB"
                                   "5",
                                   arabic),
              1.5);
    // Only the whole separator counts; its first byte alone is not one.
    EXPECT_EQ(ravolt::TextToNumber("1\xD9"
                                   "5",
                                   arabic),
              std::nullopt);
    EXPECT_EQ(ravolt::TextToNumber("1.5", arabic), std::nullopt);
}

// A format with a second separator reads it as the separator, once.
const ravolt::NumberFormat kArabicAndPoint{"\u066B", "."};

struct SecondCase {
    const char* name;
    const char* text;
    std::optional<double> value;
};

void PrintTo(const SecondCase& c, std::ostream* os) { *os << c.name; }

class TextToNumberSecondSeparator : public testing::TestWithParam<SecondCase> {};

TEST_P(TextToNumberSecondSeparator, ReadsEitherSeparatorOnce)
{
    const SecondCase& c = GetParam();
    EXPECT_EQ(ravolt::TextToNumber(c.text, kArabicAndPoint), c.value) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, TextToNumberSecondSeparator,
    testing::Values(SecondCase{"own_separator", "1\u066B5", 1.5}, SecondCase{"point", "1.5", 1.5},
                    SecondCase{"point_among_persian_digits", "\u06F1.\u06F5", 1.5},
                    SecondCase{"point_among_arabic_digits", "\u0661.\u0665", 1.5},
                    SecondCase{"leading_point", ".5", 0.5}, SecondCase{"trailing_point", "1.", 1.0},
                    SecondCase{"point_then_exponent", "-.5e1", -5.0},
                    SecondCase{"point_then_other_exponent", "\u0662.\u0665E-\u0661", 0.25},
                    SecondCase{"lone_point", ".", std::nullopt},
                    SecondCase{"lone_own_separator", "\u066B", std::nullopt},
                    SecondCase{"point_then_own", "1.5\u066B5", std::nullopt},
                    SecondCase{"own_then_point", "1\u066B5.5", std::nullopt},
                    SecondCase{"two_points", "1..5", std::nullopt},
                    SecondCase{"point_beside_own", "1.\u066B5", std::nullopt},
                    SecondCase{"own_beside_point", "1\u066B.5", std::nullopt},
                    SecondCase{"comma", "1,5", std::nullopt},
                    SecondCase{"grouped", "1\u066C500", std::nullopt},
                    SecondCase{"point_in_exponent", "1e1.5", std::nullopt}),
    [](const testing::TestParamInfo<SecondCase>& info) { return info.param.name; });

// The format a locale's separator and grouping character make, read as a
// user of it would type a tempo: with the locale's separator, a point or a
// comma.
struct LocaleCase {
    const char* name;
    const char* decimalPoint;
    const char* groupSeparator;
    std::optional<double> point; // "1.5"
    std::optional<double> comma; // "1,5"
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class LocaleFormat : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleFormat, ReadsTheSeparatorsAUserTypes)
{
    const LocaleCase& c = GetParam();
    const ravolt::NumberFormat format =
        ravolt::LocaleNumberFormat(c.decimalPoint, c.groupSeparator);
    EXPECT_EQ(format.decimalSeparator, c.decimalPoint);
    EXPECT_EQ(ravolt::TextToNumber(std::string("1") + c.decimalPoint + "5", format), 1.5);
    EXPECT_EQ(ravolt::TextToNumber("1.5", format), c.point);
    EXPECT_EQ(ravolt::TextToNumber("1,5", format), c.comma);
    // The grouping character is never read, whatever it is.
    EXPECT_EQ(ravolt::TextToNumber(std::string("1") + c.groupSeparator + "500", format),
              std::nullopt);
    // Only the locale's own separator is written.
    EXPECT_EQ(ravolt::NumberToText(1.5, format), std::string("1") + c.decimalPoint + "5");
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleFormat,
    testing::Values(
        // Persian, Egyptian Arabic and Pashto as Qt has them: U+066B and
        // U+066C, which no one takes for a point.
        LocaleCase{"arabic_separator", "\u066B", "\u066C", 1.5, std::nullopt},
        // Grouping that would make "1.500" a thousand and a half.
        LocaleCase{"groups_with_point", "\u066B", ".", std::nullopt, std::nullopt},
        LocaleCase{"groups_with_arabic_full_stop", "\u066B", "\u06D4", std::nullopt, std::nullopt},
        LocaleCase{"groups_with_middle_dot", "\u066B", "\u00B7", std::nullopt, std::nullopt},
        LocaleCase{"groups_with_one_dot_leader", "\u066B", "\u2024", std::nullopt, std::nullopt},
        LocaleCase{"groups_with_small_full_stop", "\u066B", "\uFE52", std::nullopt, std::nullopt},
        LocaleCase{"groups_with_fullwidth_full_stop", "\u066B", "\uFF0E", std::nullopt,
                   std::nullopt},
        // Grouping that no one takes for a point leaves the point free.
        LocaleCase{"groups_with_comma", "\u066B", ",", 1.5, std::nullopt},
        LocaleCase{"groups_with_no_break_space", "\u066B", "\u00A0", 1.5, std::nullopt},
        LocaleCase{"other_separator", "\u2396", "\u066C", 1.5, std::nullopt},
        // Point and comma locales read their own separator alone, even
        // where the other could not be mistaken.
        LocaleCase{"point", ".", ",", 1.5, std::nullopt},
        LocaleCase{"point_groups_with_apostrophe", ".", "'", 1.5, std::nullopt},
        LocaleCase{"comma", ",", ".", std::nullopt, 1.5},
        LocaleCase{"comma_groups_with_no_break_space", ",", "\u00A0", std::nullopt, 1.5},
        LocaleCase{"comma_groups_with_narrow_space", ",", "\u202F", std::nullopt, 1.5}),
    [](const testing::TestParamInfo<LocaleCase>& info) { return info.param.name; });

// Tempo texts as keyboards and input methods of other scripts type them.
struct ScriptCase {
    const char* name;
    const char* text;
    const char* separator;
    double value;
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class TextToNumberScripts : public testing::TestWithParam<ScriptCase> {};

TEST_P(TextToNumberScripts, ReadsEachDigitAsItsValue)
{
    const ScriptCase& c = GetParam();
    const auto got = ravolt::TextToNumber(c.text, {c.separator});
    ASSERT_TRUE(got.has_value()) << '"' << c.text << '"';
    EXPECT_EQ(*got, c.value);
    EXPECT_EQ(std::signbit(*got), std::signbit(c.value));
}

INSTANTIATE_TEST_SUITE_P(
    Digits, TextToNumberScripts,
    testing::Values(
        // The number rows of a Persian and an Arabic keyboard, a full-width
        // input method, and scripts of two, three and four bytes a digit.
        ScriptCase{"extended_arabic_indic", "\u06F1\u06F2\u06F0", ".", 120},
        ScriptCase{"arabic_indic", "\u0661\u0662\u0660", ".", 120},
        ScriptCase{"fullwidth", "\uFF11\uFF12\uFF10", ".", 120},
        ScriptCase{"devanagari", "\u0967\u0968\u0966", ".", 120},
        ScriptCase{"bengali", "\u09E7\u09E8\u09E6", ".", 120},
        ScriptCase{"thai", "\u0E51\u0E52\u0E50", ".", 120},
        ScriptCase{"nko", "\u07C1\u07C2\u07C0", ".", 120},
        ScriptCase{"mathematical_monospace", "\U0001D7F7\U0001D7F8\U0001D7F6", ".", 120},
        ScriptCase{"adlam", "\U0001E951\U0001E952\U0001E950", ".", 120},
        ScriptCase{"segmented", "\U0001FBF1\U0001FBF2\U0001FBF0", ".", 120},
        ScriptCase{"every_digit_in_order",
                   "\u06F0\u06F1\u06F2\u06F3\u06F4\u06F5\u06F6\u06F7\u06F8\u06F9", ".", 123456789},
        // The rest of the grammar around them, with each locale's separator.
        ScriptCase{"fraction_arabic_separator", "\u06F7\u06F2\u066B\u06F5", "\u066B", 72.5},
        ScriptCase{"fraction_point", "\u0667\u0662.\u0665", ".", 72.5},
        ScriptCase{"fraction_comma", "\uFF17\uFF12,\uFF15", ",", 72.5},
        ScriptCase{"leading_separator", ".\u0665", ".", 0.5},
        ScriptCase{"minus_sign", "-\u06F6\u06F0", ".", -60},
        ScriptCase{"plus_sign", "+\u0966", ".", 0}, ScriptCase{"minus_zero", "-\u0660", ".", -0.0},
        ScriptCase{"exponent", "\u0662e\u0662", ".", 200},
        ScriptCase{"negative_exponent", "\u0662\u0665E-\u0661", ".", 2.5},
        ScriptCase{"blanks_around", " \t\u06F1\u06F2\u06F0 ", ".", 120},
        ScriptCase{"underflow_is_zero", "\u0661e-\u0664\u0660\u0660", ".", 0.0},
        ScriptCase{"largest_double",
                   "\uFF11.\uFF17\uFF19\uFF17\uFF16\uFF19\uFF13\uFF11\uFF13\uFF14\uFF18"
                   "\uFF16\uFF12\uFF13\uFF11\uFF15\uFF17e\uFF13\uFF10\uFF18",
                   ".", 1.7976931348623157e308},
        // Scripts mix: U+0660-0669 and U+06F0-06F9 look alike but for 4, 5
        // and 6, and both come into Persian text; a layout switched halfway
        // leaves ASCII before the rest.
        ScriptCase{"arabic_indic_among_extended", "\u06F1\u0662\u06F0", ".", 120},
        ScriptCase{"ascii_then_extended", "1\u06F2\u06F0", ".", 120},
        ScriptCase{"other_script_exponent", "\u0968e\uFF12", ".", 200}),
    [](const testing::TestParamInfo<ScriptCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    NotDigits, TextToNumberRejects,
    testing::Values(
        // Numeric, but not decimal digits.
        RejectCase{"superscript", "1\u00B2", "."}, RejectCase{"circled", "\u2460", "."},
        RejectCase{"roman_numeral", "\u216B", "."}, RejectCase{"vulgar_fraction", "\u00BC", "."},
        RejectCase{"ideographic_zero", "1\u3007", "."},
        // Next to a block of digits.
        RejectCase{"before_arabic_indic", "\u065F", "."},
        RejectCase{"after_arabic_indic", "\u066A", "."},
        RejectCase{"before_fullwidth", "\uFF0F", "."}, RejectCase{"after_fullwidth", "\uFF1A", "."},
        RejectCase{"after_mathematical", "\U0001D800", "."},
        // Only the digits are of any script; the rest stays ASCII.
        RejectCase{"fullwidth_minus", "\uFF0D\uFF11", "."},
        RejectCase{"minus_sign_character", "\u2212\uFF11", "."},
        RejectCase{"fullwidth_full_stop", "\uFF11\uFF0E\uFF15", "."},
        RejectCase{"fullwidth_exponent", "\uFF12\uFF25\uFF12", "."},
        RejectCase{"ideographic_space", "\u3000\uFF11", "."},
        RejectCase{"arabic_separator_under_point", "\u0661\u066B\u0665", "."},
        RejectCase{"arabic_thousands", "\u0661\u066C\u0660\u0660\u0660", "."},
        RejectCase{"inner_blank", "\u06F1 \u06F2", "."},
        RejectCase{"exponent_without_digits", "\u0661e", "."}),
    [](const testing::TestParamInfo<RejectCase>& info) { return info.param.name; });

// Bytes that are not UTF-8 fail, above all where a lax decoder would find a
// digit, a sign or the separator in them.
INSTANTIATE_TEST_SUITE_P(
    NotUtf8, TextToNumberRejects,
    testing::Values(RejectCase{"stray_continuation", "1\xA1", "."},
                    RejectCase{"lead_at_the_end", "12\xD9", "."},
                    RejectCase{"lead_before_ascii",
                               "1\xD9"
                               "2",
                               "."},
                    RejectCase{"three_bytes_cut_short", "1\xE0\xA5", "."},
                    RejectCase{"four_bytes_cut_short", "\xF0\x9D\x9F", "."},
                    RejectCase{"overlong_ascii_digit", "1\xC0\xB1", "."},
                    RejectCase{"overlong_ascii_digit_c1", "\xC1\xB1", "."},
                    RejectCase{"overlong_separator",
                               "1\xC0\xAE"
                               "5",
                               "."},
                    RejectCase{"overlong_minus",
                               "\xC0\xAD"
                               "1",
                               "."},
                    RejectCase{"overlong_arabic_indic_digit", "\xE0\x99\xA1", "."},
                    RejectCase{"overlong_four_bytes", "\xF0\x80\x99\xA1", "."},
                    RejectCase{"surrogate", "1\xED\xA0\x80", "."},
                    RejectCase{"beyond_unicode", "1\xF4\x90\x80\x80", "."},
                    RejectCase{"five_byte_form", "1\xF8\x88\x80\x80\x80", "."},
                    RejectCase{"byte_ff",
                               "\xFF"
                               "1",
                               "."},
                    RejectCase{"separator_cut_short",
                               "1\xD9"
                               "5",
                               "\xD9\xAB"}),
    [](const testing::TestParamInfo<RejectCase>& info) { return info.param.name; });

// The end of the view is the end of the text, though the bytes after it
// would finish a digit there.
TEST(TextToNumberUtf8, SequenceCutByTheEndOfTheView)
{
    for (const std::string whole : {"\u0661", "1\u0968", "1\U0001D7F8"}) {
        // Every cut that falls inside the last character.
        for (std::size_t cut = whole.size() - 1;
             cut > 0 && (static_cast<unsigned char>(whole[cut]) & 0xC0) == 0x80; --cut) {
            // A copy of exactly the cut length, so reading past it shows
            // under AddressSanitizer.
            const std::string part = whole.substr(0, cut);
            const auto exact = std::make_unique<char[]>(part.size());
            std::copy(part.begin(), part.end(), exact.get());
            EXPECT_EQ(ravolt::TextToNumber(std::string_view(exact.get(), part.size())),
                      std::nullopt)
                << cut << " bytes of " << whole.size();
        }
    }
}

std::string Utf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string Hex(char32_t c)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

// The zeros start blocks of ten that never overlap, from ASCII's on, as the
// table's shape promises and TextToNumber's lookup needs.
TEST(DecimalDigitTable, AscendingBlocksOfTen)
{
    const auto& zeros = ravolt::DecimalDigitZeros;
    EXPECT_EQ(zeros.front(), U'0');
    for (std::size_t i = 1; i < zeros.size(); ++i)
        EXPECT_GE(zeros[i], zeros[i - 1] + 10) << Hex(zeros[i]);
    EXPECT_LE(zeros.back() + 9, char32_t{0x10FFFF});
}

// Every block's ten digits, written in order, read as 123456789, and the
// code points just outside a run of blocks are not digits.
TEST(DecimalDigitTable, EveryBlockReadsAsItsValues)
{
    const auto& zeros = ravolt::DecimalDigitZeros;
    for (std::size_t i = 0; i < zeros.size(); ++i) {
        std::string all;
        for (char32_t k = 0; k < 10; ++k)
            all += Utf8(zeros[i] + k);
        EXPECT_EQ(ravolt::TextToNumber(all), 123456789) << Hex(zeros[i]);
        if (i == 0 || zeros[i - 1] + 10 != zeros[i]) {
            EXPECT_EQ(ravolt::TextToNumber(Utf8(zeros[i] - 1)), std::nullopt) << Hex(zeros[i] - 1);
        }
        if (i + 1 == zeros.size() || zeros[i] + 10 != zeros[i + 1]) {
            EXPECT_EQ(ravolt::TextToNumber(Utf8(zeros[i] + 10)), std::nullopt)
                << Hex(zeros[i] + 10);
        }
    }
}

struct BecomeCase {
    const char* name;
    const char* text;
    bool comma;
    bool mayBecome;
};

void PrintTo(const BecomeCase& c, std::ostream* os) { *os << c.name; }

class MayBecomeNumber : public testing::TestWithParam<BecomeCase> {};

TEST_P(MayBecomeNumber, TellsTextOnItsWayToANumber)
{
    const BecomeCase& c = GetParam();
    EXPECT_EQ(ravolt::MayBecomeNumber(c.text, c.comma ? kComma : kPoint), c.mayBecome);
}

INSTANTIATE_TEST_SUITE_P(Texts, MayBecomeNumber,
                         testing::Values(BecomeCase{"exponent_letter", "1e", false, true},
                                         BecomeCase{"exponent_sign", "1e-", false, true},
                                         BecomeCase{"lone_minus", "-", false, true},
                                         BecomeCase{"lone_separator", ".", false, true},
                                         BecomeCase{"sign_and_separator", "-.", false, true},
                                         BecomeCase{"lone_blank", " ", false, true},
                                         BecomeCase{"comma_locale_separator", ",", true, true},
                                         BecomeCase{"letter_after_number", "12a", false, false},
                                         BecomeCase{"beyond_a_double", "1e999", false, false},
                                         BecomeCase{"point_in_comma_locale", "99.5", true, false},
                                         BecomeCase{"second_separator", "1.2.", false, false},
                                         BecomeCase{"blank_inside", "1 ", false, false},
                                         BecomeCase{"two_signs", "--", false, false},
                                         BecomeCase{"empty", "", false, true},
                                         BecomeCase{"a_number_already", "120", false, false},
                                         BecomeCase{"trailing_separator_is_a_number", "1.", false,
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Over every short text of the characters a tempo is typed with: text on
// its way to a number is exactly the rejected text that some typing at its
// end makes a number.
TEST(MayBecomeNumberExhaustive, AgreesWithTypingMore)
{
    static constexpr std::string_view kKeys = "10.e-+ a";
    const auto all = [](std::size_t length) {
        std::vector<std::string> texts{""};
        for (std::size_t i = 0; i < length; ++i) {
            std::vector<std::string> longer;
            for (const std::string& t : texts)
                for (const char k : kKeys)
                    longer.push_back(t + k);
            texts.insert(texts.end(), longer.begin(), longer.end());
            texts.erase(texts.begin(), texts.end() - static_cast<std::ptrdiff_t>(longer.size()));
        }
        return texts;
    };
    std::vector<std::string> endings;
    for (std::size_t n = 1; n <= 3; ++n) {
        const auto some = all(n);
        endings.insert(endings.end(), some.begin(), some.end());
    }
    for (std::size_t n = 1; n <= 4; ++n) {
        for (const std::string& text : all(n)) {
            bool mended = false;
            if (!ravolt::TextToNumber(text)) {
                for (const std::string& more : endings) {
                    if (ravolt::TextToNumber(text + more)) {
                        mended = true;
                        break;
                    }
                }
            }
            EXPECT_EQ(ravolt::MayBecomeNumber(text), mended) << '"' << text << '"';
        }
    }
}

} // namespace
