// Counts calls of the global operator new in the program that links
// allocation_counter.cpp. Kept in its own file so the compiler never sees
// the replaced new and delete inlined together.
#pragma once

#include <cstddef>

namespace ravolt::testing {
std::size_t AllocationCount();
} // namespace ravolt::testing
