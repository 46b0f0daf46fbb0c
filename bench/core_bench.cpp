// ComputeDisplay against the least work that could produce the same three
// strings: formatting the nine numbers with to_chars and joining the texts.
// Both report heap allocations per call next to the time.
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>

#include "allocation_counter.h"
#include "ravolt/core.h"

namespace {

struct Input {
    std::int32_t position;
    std::string_view tempo;
};

// Tempos a musician types, at the rates the slider offers.
constexpr std::array<Input, 8> kInputs{{
    {10, "120"},
    {15, "120"},
    {10, "96"},
    {7, "72.5"},
    {20, "180"},
    {3, "60"},
    {12, "133.3"},
    {10, "100"},
}};

void BM_ComputeDisplay(benchmark::State& state)
{
    std::size_t i = 0;
    const std::size_t before = ravolt::testing::AllocationCount();
    for (auto _ : state) {
        const Input& in = kInputs[i++ % kInputs.size()];
        auto update = ravolt::ComputeDisplay(in.position, in.tempo);
        benchmark::DoNotOptimize(update);
    }
    state.counters["allocs/call"] =
        benchmark::Counter(static_cast<double>(ravolt::testing::AllocationCount() - before) /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ComputeDisplay);

struct Precomputed {
    double rate;
    std::array<double, 7> figures;
};

void AppendGeneral(std::string& to, double value)
{
    char buffer[32];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    to.append(buffer, r.ptr);
}

void BM_ToCharsBaseline(benchmark::State& state)
{
    std::array<Precomputed, kInputs.size()> inputs{};
    for (std::size_t k = 0; k < kInputs.size(); ++k) {
        const double rate = kInputs[k].position / 10.0;
        const double bpm = std::strtod(std::string(kInputs[k].tempo).c_str(), nullptr);
        inputs[k].rate = rate;
        for (std::size_t r = 0; r < 7; ++r)
            inputs[k].figures[r] = rate * (bpm / 60.0 * (ravolt::SubdivisionTable[r].n / 4.0));
    }
    std::size_t i = 0;
    const std::size_t before = ravolt::testing::AllocationCount();
    for (auto _ : state) {
        const Precomputed& in = inputs[i++ % inputs.size()];
        std::string tip;
        AppendGeneral(tip, in.rate);
        tip += 'x';
        std::string caption = "Rate: ";
        AppendGeneral(caption, in.rate);
        caption += 'x';
        std::string text;
        text.reserve(256);
        text += "Ravolt:";
        for (std::size_t r = 0; r < 7; ++r) {
            text += '\n';
            text += ravolt::SubdivisionTable[r].label;
            AppendGeneral(text, in.figures[r]);
        }
        benchmark::DoNotOptimize(tip);
        benchmark::DoNotOptimize(caption);
        benchmark::DoNotOptimize(text);
    }
    state.counters["allocs/call"] =
        benchmark::Counter(static_cast<double>(ravolt::testing::AllocationCount() - before) /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ToCharsBaseline);

} // namespace

BENCHMARK_MAIN();
