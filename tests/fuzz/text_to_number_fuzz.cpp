// TextToNumber on arbitrary bytes against the syntax-plus-strtod reference.
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "number_oracle.h"
#include "ravolt/core.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const fuzz::Separators separators = fuzz::Separator(data[0]);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto got = ravolt::TextToNumber(text, separators.Format());
    const auto want = ravolt::oracle::TextToNumber(text, separators.separator, separators.second);
    if (got.has_value() != want.has_value())
        fuzz::Fail(got ? "accepted a text the grammar rejects" : "rejected a number");
    if (got && std::memcmp(&*got, &*want, sizeof(double)) != 0)
        fuzz::Fail("read a different value");
    return 0;
}
