// Every tempo text the box can hold, over the characters that matter to the
// grammar, read by TextToNumber and by an independent reference: ASCII
// texts, and texts of digits of other scripts among the bytes that could be
// mistaken for them, under one separator or two.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "number_oracle.h"
#include "ravolt/core.h"

namespace {

// Each text is a string of pieces from an alphabet, up to a length.
struct Alphabet {
    std::vector<std::string_view> pieces;
    int maxLength;
};

const Alphabet& Ascii()
{
    static const Alphabet a{
        {"0", "1", "9", ".", ",", "e", "E", "+", "-", " ", "\t", "x", "i", "n", "f"}, 6};
    return a;
}

// Digits at the edges of their blocks in two-, three- and four-byte UTF-8,
// the code points just beside them, the Arabic separator, and bytes that
// make such characters only together: D9 A1 is U+0661, D9 AB the separator,
// and D9 or A1 alone is not UTF-8, nor C0 B1 (an overlong "1").
const Alphabet& Digits()
{
    static const Alphabet a{{"0", "9", "\u0660", "\u0669", "\u066A", "\u06F5", "\uFF11", "\uFF0F",
                             "\U0001D7FF", "\U0001D800", ".", "\u066B", "-", "e", " ", "\xD9",
                             "\xA1", "\xC0", "\xB1"},
                            5};
    return a;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t kStride = 101; // a spread-out sample: the full set is slow here
#else
constexpr std::uint64_t kStride = 1;
#endif

bool SameResult(const std::optional<double>& a, const std::optional<double>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || (std::memcmp(&*a, &*b, sizeof(double)) == 0); // sign of zero included
}

// The text in quotes, each byte outside printable ASCII as \xHH.
std::string Escaped(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F) {
            out += c;
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", b);
            out += buffer;
        }
    }
    return out + '"';
}

std::string Show(const std::optional<double>& v)
{
    if (!v)
        return "failure";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", *v);
    return buffer;
}

struct Run {
    const char* name;
    const Alphabet& (*alphabet)();
    const char* separator;
    const char* second = "";
};

void PrintTo(const Run& r, std::ostream* os) { *os << r.name; }

class ExhaustiveGrammar : public testing::TestWithParam<Run> {};

TEST_P(ExhaustiveGrammar, AgreesWithTheReferenceOnEveryShortText)
{
    const ravolt::NumberFormat format{GetParam().separator, GetParam().second};
    const Alphabet& alphabet = GetParam().alphabet();
    const std::uint64_t base = alphabet.pieces.size();

    // Text number i of a given length is i written in base `base`, one
    // piece a digit.
    std::vector<std::pair<int, std::uint64_t>> lengths;
    std::uint64_t total = 0;
    for (std::uint64_t length = 0, count = 1;
         length <= static_cast<std::uint64_t>(alphabet.maxLength); ++length, count *= base) {
        lengths.emplace_back(static_cast<int>(length), count);
        total += count;
    }

    std::atomic<std::uint64_t> checked{0};
    std::atomic<int> disagreements{0};
    std::mutex report;
    std::vector<std::string> examples;

    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            std::string text;
            std::uint64_t mine = 0;
            for (const auto& [length, count] : lengths) {
                for (std::uint64_t i = w * kStride; i < count; i += workers * kStride) {
                    text.clear();
                    for (std::uint64_t k = 0, rest = i; k < static_cast<std::uint64_t>(length);
                         ++k, rest /= base)
                        text.append(alphabet.pieces[rest % base]);
                    const auto got = ravolt::TextToNumber(text, format);
                    const auto want = ravolt::oracle::TextToNumber(text, format.decimalSeparator,
                                                                   format.secondSeparator);
                    ++mine;
                    if (!SameResult(got, want) && disagreements++ < 10) {
                        std::lock_guard lock(report);
                        examples.push_back(Escaped(text) + ": got " + Show(got) + ", want " +
                                           Show(want));
                    }
                }
            }
            checked += mine;
        });
    }
    for (auto& t : threads)
        t.join();

    for (const auto& e : examples)
        ADD_FAILURE() << e;
    EXPECT_EQ(disagreements.load(), 0);
    EXPECT_GE(checked.load() * kStride, total - kStride * workers * lengths.size());
    RecordProperty("texts", std::to_string(checked.load()));
}

INSTANTIATE_TEST_SUITE_P(Separators, ExhaustiveGrammar,
                         testing::Values(Run{"point", Ascii, "."}, Run{"comma", Ascii, ","},
                                         Run{"digits_point", Digits, "."},
                                         Run{"digits_comma", Digits, ","},
                                         Run{"digits_arabic", Digits, "\u066B"},
                                         // The point read as the separator too, as
                                         // where the locale's separator is not ASCII.
                                         Run{"digits_arabic_and_point", Digits, "\u066B", "."},
                                         Run{"comma_and_point", Ascii, ",", "."}),
                         [](const testing::TestParamInfo<Run>& info) { return info.param.name; });

} // namespace
