// ComputeDisplay against the least work that could produce the same three
// strings: formatting the nine numbers with to_chars and joining the texts.
// Both report heap allocations per call next to the time.
#include <benchmark/benchmark.h>

#include "allocation_counter.h"
#include "core_work.h"

namespace {

using ravolt::bench::kInputs;

void BM_ComputeDisplay(benchmark::State& state)
{
    std::size_t i = 0;
    const std::size_t before = ravolt::testing::AllocationCount();
    for (auto _ : state) {
        const auto& in = kInputs[i++ % kInputs.size()];
        auto update = ravolt::ComputeDisplay(in.position, in.tempo);
        benchmark::DoNotOptimize(update);
    }
    state.counters["allocs/call"] =
        benchmark::Counter(static_cast<double>(ravolt::testing::AllocationCount() - before) /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ComputeDisplay);

void BM_ToCharsBaseline(benchmark::State& state)
{
    const auto inputs = ravolt::bench::Precompute();
    std::size_t i = 0;
    const std::size_t before = ravolt::testing::AllocationCount();
    for (auto _ : state) {
        auto texts = ravolt::bench::ToCharsTexts(inputs[i++ % inputs.size()]);
        benchmark::DoNotOptimize(texts);
    }
    state.counters["allocs/call"] =
        benchmark::Counter(static_cast<double>(ravolt::testing::AllocationCount() - before) /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ToCharsBaseline);

} // namespace

BENCHMARK_MAIN();
