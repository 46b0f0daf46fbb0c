#include <gtest/gtest.h>

#include <string>

#include "allocation_counter.h"
#include "ravolt/core.h"

namespace {

// A string that fits its inline buffer costs no allocation; one that does
// not costs exactly one when it was reserved to size before being filled.
std::size_t HeapStrings(const ravolt::DisplayUpdate& u)
{
    const std::size_t inline_capacity = std::string().capacity();
    std::size_t n = 0;
    for (const std::string* s : {&u.sliderTipText, &u.rateCaption, &u.result.text})
        n += s->size() > inline_capacity;
    return n;
}

struct AllocationCase {
    const char* name;
    std::int32_t position;
    const char* tempo;
    const char* separator;
};

void PrintTo(const AllocationCase& c, std::ostream* os) { *os << c.name; }

class ComputeDisplayAllocations : public testing::TestWithParam<AllocationCase> {};

TEST_P(ComputeDisplayAllocations, OnlyForTheReturnedStrings)
{
    const AllocationCase& c = GetParam();
    const ravolt::NumberFormat format{c.separator};
    const std::size_t before = ravolt::testing::AllocationCount();
    const auto update = ravolt::ComputeDisplay(c.position, c.tempo, format);
    const std::size_t made = ravolt::testing::AllocationCount() - before;
    EXPECT_EQ(made, HeapStrings(update));
}

INSTANTIATE_TEST_SUITE_P(Inputs, ComputeDisplayAllocations,
                         testing::Values(AllocationCase{"whole_figures", 10, "120", "."},
                                         AllocationCase{"long_figures", 7, "133.3", "."},
                                         AllocationCase{"comma_separator", 15, "72,5", ","},
                                         AllocationCase{"two_byte_separator", 15,
                                                        "72\xD9\xAB"
                                                        "5",
                                                        "\xD9\xAB"},
                                         AllocationCase{"exponent_figures", 20, "17e307", "."},
                                         AllocationCase{"persian_digits", 10,
                                                        "\u06F1\u06F3\u06F3\u066B\u06F3", "\u066B"},
                                         AllocationCase{"four_byte_digits", 10,
                                                        "\U0001D7F7\U0001D7F8\U0001D7F6"
                                                        "\U0001D7F7\U0001D7F8\U0001D7F6",
                                                        "."},
                                         AllocationCase{"kept_result", 10, "12a", "."},
                                         AllocationCase{"cleared_result", 10, "", "."}),
                         [](const testing::TestParamInfo<AllocationCase>& info) {
                             return info.param.name;
                         });

} // namespace
