#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ravolt/core.h"

namespace {

struct FormatCase {
    const char* name;
    double value;
    const char* point; // text with "." as the separator
    const char* comma; // text with "," as the separator
};

// Name the case in failure messages instead of dumping its bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class NumberToTextTest : public testing::TestWithParam<FormatCase> {};

TEST_P(NumberToTextTest, WritesTheValue)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(ravolt::NumberToText(c.value), c.point);
    EXPECT_EQ(ravolt::NumberToText(c.value, {","}), c.comma);
}

constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberToTextTest,
    testing::Values(FormatCase{"whole", 2, "2", "2"},
                    FormatCase{"whole_two_digits", 32, "32", "32"},
                    FormatCase{"half_has_leading_zero", 0.5, "0.5", "0,5"},
                    FormatCase{"tenth_is_short", 0.1, "0.1", "0,1"},
                    FormatCase{"sum_rounds_to_short_form", 0.1 + 0.2, "0.3", "0,3"},
                    FormatCase{"product_rounds_to_short_form", 0.3 * 2, "0.6", "0,6"},
                    FormatCase{"five_thirds_fifteen_digits", 100.0 / 60.0, "1.66666666666667",
                               "1,66666666666667"},
                    FormatCase{"negative", -16, "-16", "-16"},
                    FormatCase{"negative_fraction", -0.25, "-0.25", "-0,25"},
                    FormatCase{"zero", 0.0, "0", "0"},
                    FormatCase{"negative_zero_shows_plain", -0.0, "0", "0"},
                    FormatCase{"smallest_plain", 1e-4, "0.0001", "0,0001"},
                    FormatCase{"below_smallest_plain", 1e-5, "1E-05", "1E-05"},
                    FormatCase{"fifteen_integer_digits", 999999999999999.0, "999999999999999",
                               "999999999999999"},
                    FormatCase{"rounds_up_into_exponent", 999999999999999.5, "1E+15", "1E+15"},
                    FormatCase{"large_mantissa", 1.5e20, "1.5E+20", "1,5E+20"},
                    FormatCase{"three_digit_exponent", 1e300, "1E+300", "1E+300"},
                    FormatCase{"smallest_subnormal", 4.9406564584124654e-324,
                               "4.94065645841247E-324", "4,94065645841247E-324"},
                    FormatCase{"infinity", kInf, "INF", "INF"},
                    FormatCase{"negative_infinity", -kInf, "-INF", "-INF"}),
    [](const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

TEST(NumberToTextSeparator, MultiByteSeparatorReplacesThePoint)
{
    // U+066B ARABIC DECIMAL SEPARATOR, two bytes in UTF-8.
    EXPECT_EQ(ravolt::NumberToText(1.5, {"\xD9\xAB"}), "1\xD9\xAB"
                                                       "5");
    EXPECT_EQ(ravolt::NumberToText(1.5e20, {"\xD9\xAB"}), "1\xD9\xAB"
                                                          "5E+20");
}

} // namespace
