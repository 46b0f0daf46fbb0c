// Calls for callgrind to count: ComputeDisplay, or its to_chars baseline,
// over the benchmark's inputs, with callgrind counting only the calls.
//
//   valgrind --tool=callgrind --instr-atstart=no core_instruction_probe display|baseline <calls>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core_work.h"

int main(int argc, char* argv[])
{
    const bool display = argc == 3 && std::strcmp(argv[1], "display") == 0;
    if (argc != 3 || (!display && std::strcmp(argv[1], "baseline") != 0)) {
        std::fprintf(stderr, "usage: %s display|baseline <calls>\n", argv[0]);
        return 2;
    }
    const int calls = std::atoi(argv[2]);
    using ravolt::bench::kInputs;
    const auto inputs = ravolt::bench::Precompute();
    // What each call produced, so that no call can be left out.
    std::size_t produced = 0;
    const auto call = [&](std::size_t i) {
        if (display) {
            const auto& in = kInputs[i % kInputs.size()];
            const auto update = ravolt::ComputeDisplay(in.position, in.tempo);
            produced +=
                update.sliderTipText.size() + update.rateCaption.size() + update.result.text.size();
        } else {
            const auto texts = ravolt::bench::ToCharsTexts(inputs[i % inputs.size()]);
            produced += texts.tip.size() + texts.caption.size() + texts.text.size();
        }
    };
    for (std::size_t i = 0; i < kInputs.size(); ++i)
        call(i); // first calls out of the count: the locale's and the allocator's set-up
    produced = 0;
    CALLGRIND_ZERO_STATS;
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < calls; ++i)
        call(static_cast<std::size_t>(i));
    CALLGRIND_STOP_INSTRUMENTATION;
    // Both sides give the same texts, so the same number of characters.
    std::printf("%zu\n", produced);
    return 0;
}
