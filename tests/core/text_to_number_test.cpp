#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>

#include "ravolt/core.h"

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
        RejectCase{"arabic_indic_digit", "\xD9\xA1", "."},
        RejectCase{"fullwidth_digit", "\xEF\xBC\x91", "."},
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

} // namespace
