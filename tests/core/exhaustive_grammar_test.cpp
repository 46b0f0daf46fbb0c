// Every tempo text the box can hold, over the characters that matter to the
// grammar, read by TextToNumber and by an independent reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "number_oracle.h"
#include "ravolt/core.h"

namespace {

constexpr std::string_view kAlphabet = "019.,eE+- \txinf";
constexpr int kMaxLength = 6;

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

std::string Show(const std::optional<double>& v)
{
    if (!v)
        return "failure";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", *v);
    return buffer;
}

class ExhaustiveGrammar : public testing::TestWithParam<const char*> {};

TEST_P(ExhaustiveGrammar, AgreesWithTheReferenceOnEveryShortText)
{
    const ravolt::NumberFormat format{GetParam()};
    const std::uint64_t base = kAlphabet.size();

    // Text number i of a given length is i written in base 15 over the alphabet.
    std::vector<std::pair<int, std::uint64_t>> lengths;
    std::uint64_t total = 0;
    for (int length = 0, count = 1; length <= kMaxLength;
         ++length, count *= static_cast<int>(base)) {
        lengths.emplace_back(length, count);
        total += static_cast<std::uint64_t>(count);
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
                    text.resize(static_cast<std::size_t>(length));
                    for (std::uint64_t k = 0, rest = i; k < static_cast<std::uint64_t>(length);
                         ++k, rest /= base)
                        text[k] = kAlphabet[rest % base];
                    const auto got = ravolt::TextToNumber(text, format);
                    const auto want = ravolt::oracle::TextToNumber(text, format.decimalSeparator);
                    ++mine;
                    if (!SameResult(got, want) && disagreements++ < 10) {
                        std::lock_guard lock(report);
                        examples.push_back('"' + text + "\": got " + Show(got) + ", want " +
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

INSTANTIATE_TEST_SUITE_P(Separators, ExhaustiveGrammar, testing::Values(".", ","),
                         [](const auto& info) {
                             return std::string(info.param) == "." ? "point" : "comma";
                         });

} // namespace
