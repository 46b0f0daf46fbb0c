#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ravolt/core.h"

namespace {

using ravolt::ComputeDisplay;
using ravolt::ResultKind;

// The result text written out in full, so a wrong label, order or line break
// shows up as a plain difference.
std::string Result(const char* f4, const char* f8, const char* f12, const char* f16,
                   const char* f24, const char* f32, const char* f64)
{
    return std::string("Ravolt:\n") + "4th notes: " + f4 + "\n8th notes: " + f8 +
           "\n12th notes: " + f12 + "\n16th notes: " + f16 + "\n24th notes: " + f24 +
           "\n32th notes: " + f32 + "\n64th notes: " + f64;
}

struct DisplayCase {
    const char* name;
    std::int32_t position;
    const char* tempo;
    const char* separator;
    const char* tip;
    ResultKind kind;
    std::string text; // for Replace
};

// Name the case in failure messages instead of dumping its bytes.
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

class ComputeDisplayTest : public testing::TestWithParam<DisplayCase> {};

TEST_P(ComputeDisplayTest, ProducesTheTexts)
{
    const DisplayCase& c = GetParam();
    const auto update = ComputeDisplay(c.position, c.tempo, {c.separator});
    EXPECT_EQ(update.sliderTipText, c.tip);
    EXPECT_EQ(update.rateCaption, std::string("Rate: ") + c.tip);
    EXPECT_EQ(update.result.kind, c.kind);
    EXPECT_EQ(update.result.text, c.kind == ResultKind::Replace ? c.text : "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComputeDisplayTest,
    testing::Values(
        DisplayCase{"tempo_120_rate_1", 10, "120", ".", "1x", ResultKind::Replace,
                    Result("2", "4", "6", "8", "12", "16", "32")},
        DisplayCase{"tempo_120_rate_1_5", 15, "120", ".", "1.5x", ResultKind::Replace,
                    Result("3", "6", "9", "12", "18", "24", "48")},
        DisplayCase{"tempo_60", 10, "60", ".", "1x", ResultKind::Replace,
                    Result("1", "2", "3", "4", "6", "8", "16")},
        DisplayCase{"tempo_100_thirds", 10, "100", ".", "1x", ResultKind::Replace,
                    Result("1.66666666666667", "3.33333333333333", "5", "6.66666666666667", "10",
                           "13.3333333333333", "26.6666666666667")},
        DisplayCase{"slowest_rate", 1, "120", ".", "0.1x", ResultKind::Replace,
                    Result("0.2", "0.4", "0.6", "0.8", "1.2", "1.6", "3.2")},
        DisplayCase{"fastest_rate", 20, "120", ".", "2x", ResultKind::Replace,
                    Result("4", "8", "12", "16", "24", "32", "64")},
        DisplayCase{"rate_0_3_short_products", 3, "120", ".", "0.3x", ResultKind::Replace,
                    Result("0.6", "1.2", "1.8", "2.4", "3.6", "4.8", "9.6")},
        DisplayCase{"tempo_zero", 10, "0", ".", "1x", ResultKind::Replace,
                    Result("0", "0", "0", "0", "0", "0", "0")},
        DisplayCase{"negative_tempo", 10, "-60", ".", "1x", ResultKind::Replace,
                    Result("-1", "-2", "-3", "-4", "-6", "-8", "-16")},
        DisplayCase{"negative_zero_tempo", 10, "-0", ".", "1x", ResultKind::Replace,
                    Result("0", "0", "0", "0", "0", "0", "0")},
        DisplayCase{"negative_tempo_at_rate_0", 0, "-60", ".", "0x", ResultKind::Replace,
                    Result("0", "0", "0", "0", "0", "0", "0")},
        DisplayCase{"exponent_tempo", 10, "2e2", ".", "1x", ResultKind::Replace,
                    Result("3.33333333333333", "6.66666666666667", "10", "13.3333333333333", "20",
                           "26.6666666666667", "53.3333333333333")},
        DisplayCase{"comma_locale", 10, "1,5", ",", "1x", ResultKind::Replace,
                    Result("0,025", "0,05", "0,075", "0,1", "0,15", "0,2", "0,4")},
        DisplayCase{"comma_locale_rate", 15, "120", ",", "1,5x", ResultKind::Replace,
                    Result("3", "6", "9", "12", "18", "24", "48")},
        // Digits typed in another script; the figures are written in ASCII.
        DisplayCase{"persian_digits", 10, "\u06F1\u06F2\u06F0", ".", "1x", ResultKind::Replace,
                    Result("2", "4", "6", "8", "12", "16", "32")},
        DisplayCase{"arabic_digits_and_separator", 15, "\u0661\u066B\u0665", "\u066B", "1\u066B5x",
                    ResultKind::Replace,
                    Result("0\u066B0375", "0\u066B075", "0\u066B1125", "0\u066B15", "0\u066B225",
                           "0\u066B3", "0\u066B6")},
        DisplayCase{"huge_tempo_stays_finite", 20, "17e307", ".", "2x", ResultKind::Replace,
                    Result("5.66666666666667E+306", "1.13333333333333E+307", "1.7E+307",
                           "2.26666666666667E+307", "3.4E+307", "4.53333333333333E+307",
                           "9.06666666666667E+307")},
        DisplayCase{"product_overflow_keeps", 100, "1e308", ".", "10x", ResultKind::Keep, ""},
        DisplayCase{"empty_clears", 10, "", ".", "1x", ResultKind::Clear, ""},
        DisplayCase{"empty_clears_at_any_rate", 7, "", ".", "0.7x", ResultKind::Clear, ""},
        DisplayCase{"blank_keeps", 10, " ", ".", "1x", ResultKind::Keep, ""},
        DisplayCase{"letters_keep", 10, "abc", ".", "1x", ResultKind::Keep, ""},
        DisplayCase{"lone_minus_keeps", 10, "-", ".", "1x", ResultKind::Keep, ""},
        DisplayCase{"lone_separator_keeps", 10, ".", ".", "1x", ResultKind::Keep, ""},
        DisplayCase{"number_then_letter_keeps", 13, "12a", ".", "1.3x", ResultKind::Keep, ""},
        DisplayCase{"other_separator_keeps", 10, "1.5", ",", "1x", ResultKind::Keep, ""}),
    [](const testing::TestParamInfo<DisplayCase>& info) { return info.param.name; });

TEST(ComputeDisplayText, HasEightLinesAndNoCarriageReturn)
{
    const auto text = ComputeDisplay(17, "97.3").result.text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_NE(text.back(), '\n');
}

// A tempo typed with the point a locale also reads gives the figures of the
// same tempo typed with the locale's own separator, written with that one.
TEST(ComputeDisplaySecondSeparator, WritesOnlyTheLocalesSeparator)
{
    const auto typed = ComputeDisplay(15, "\u06F7\u06F2.\u06F5", {"\u066B", "."});
    const auto own = ComputeDisplay(15, "72\u066B5", {"\u066B"});
    EXPECT_EQ(typed.sliderTipText, "1\u066B5x");
    ASSERT_EQ(typed.result.kind, ResultKind::Replace);
    EXPECT_EQ(typed.result.text, own.result.text);
    EXPECT_EQ(typed.result.text.find('.'), std::string::npos);
    EXPECT_NE(typed.result.text.find("1\u066B8125"), std::string::npos);
}

} // namespace

// A screen reader reads and sets the slider as a rate: every position comes
// back from its rate, and a rate between two steps goes to the nearer one.
TEST(RatePosition, EveryPositionComesBackFromItsRate)
{
    for (std::int32_t position = 1; position <= 20; ++position)
        EXPECT_EQ(ravolt::PositionForRate(ravolt::RateAt(position)), position) << position;
    EXPECT_DOUBLE_EQ(ravolt::RateAt(15), 1.5);
    EXPECT_EQ(ravolt::PositionForRate(1.54), 15);
    EXPECT_EQ(ravolt::PositionForRate(1.56), 16);
    EXPECT_EQ(ravolt::PositionForRate(1.4999999), 15);
}
