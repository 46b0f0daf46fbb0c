#include "number_oracle.h"

#include <regex.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <locale.h>
#include <map>
#include <memory>
#include <stdexcept>

// The references link nothing of the core: they share only its table of
// digits, which is data.
#include "ravolt/decimal_digits.h"

namespace ravolt::oracle {
namespace {

std::string EscapeForRegex(std::string_view literal)
{
    std::string out;
    for (char c : literal) {
        if (std::strchr(".[]()*+?{}|^$\\", c))
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// One compiled expression per pattern and thread: glibc's regexec locks the
// expression it runs, so sharing one across threads serialises them.
const regex_t& Compiled(const char* shape, std::string_view separator, std::string_view second)
{
    struct Free {
        void operator()(regex_t* re) const
        {
            regfree(re);
            delete re;
        }
    };
    thread_local std::map<std::string, std::unique_ptr<regex_t, Free>> cache;
    // '@' is either separator that is not empty.
    std::string sep(1, '(');
    for (const std::string_view one : {separator, second}) {
        if (one.empty())
            continue;
        if (sep.size() > 1)
            sep.push_back('|');
        sep.append(EscapeForRegex(one));
    }
    sep.push_back(')');
    std::string pattern;
    for (const char* p = shape; *p; ++p) {
        if (*p == '@')
            pattern += sep;
        else
            pattern.push_back(*p);
    }
    auto& slot = cache[pattern];
    if (!slot) {
        auto re = std::make_unique<regex_t>();
        if (regcomp(re.get(), pattern.c_str(), REG_EXTENDED | REG_NOSUB) != 0)
            throw std::runtime_error("bad pattern " + pattern);
        slot.reset(re.release());
    }
    return *slot;
}

bool Matches(const char* shape, std::string_view text, std::string_view separator,
             std::string_view second = {})
{
    if (std::memchr(text.data(), '\0', text.size()))
        return false; // the pattern cannot see past a NUL
    const std::string copy(text);
    return regexec(&Compiled(shape, separator, second), copy.c_str(), 0, nullptr, 0) == 0;
}

locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

std::string Replace(std::string_view text, std::string_view from, std::string_view to)
{
    std::string out;
    while (!from.empty()) {
        const auto at = text.find(from);
        if (at == std::string_view::npos)
            break;
        out.append(text.substr(0, at)).append(to);
        text.remove_prefix(at + from.size());
    }
    return out.append(text);
}

locale_t Utf8Locale()
{
    static const locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
    return utf8;
}

// The text with every decimal digit of another script written as its ASCII
// digit, each other character as it was; none for text that is not UTF-8.
// The C library decodes; the digits are the generated table's, read by a
// plain scan rather than the core's search.
std::optional<std::string> AsciiDigits(std::string_view text)
{
    const locale_t previous = uselocale(Utf8Locale());
    std::string out;
    std::mbstate_t state{};
    bool valid = true;
    while (!text.empty()) {
        wchar_t c = 0;
        const std::size_t n = std::mbrtowc(&c, text.data(), text.size(), &state);
        // glibc still takes the 4-byte forms past U+10FFFF and the old 5- and
        // 6-byte ones, which are not UTF-8.
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) ||
            static_cast<std::uint32_t>(c) > 0x10FFFF) {
            valid = false;
            break;
        }
        const std::size_t length = n == 0 ? 1 : n; // a NUL is a character too
        char digit = 0;
        for (const char32_t zero : DecimalDigitZeros) {
            if (zero > static_cast<char32_t>(c))
                break;
            if (static_cast<char32_t>(c) - zero < 10)
                digit = static_cast<char>('0' + (static_cast<char32_t>(c) - zero));
        }
        if (digit)
            out.push_back(digit);
        else
            out.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    uselocale(previous);
    if (!valid)
        return std::nullopt;
    return out;
}

} // namespace

std::optional<double> TextToNumber(std::string_view original, std::string_view separator,
                                   std::string_view second)
{
    const auto ascii = AsciiDigits(original);
    if (!ascii)
        return std::nullopt;
    const std::string_view text = *ascii;
    // '@' stands for the separators. With none there is no fraction.
    const char* shape = separator.empty() && second.empty()
                            ? "^[ \t]*[+-]?[0-9]+([eE][+-]?[0-9]+)?[ \t]*$"
                            : "^[ \t]*[+-]?([0-9]+(@[0-9]*)?|@[0-9]+)([eE][+-]?[0-9]+)?[ \t]*$";
    if (!Matches(shape, text, separator, second))
        return std::nullopt;
    const std::string normal = Replace(Replace(text, separator, "."), second, ".");
    char* end = nullptr;
    errno = 0;
    const double value = strtod_l(normal.c_str(), &end, CLocale());
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0')
        throw std::logic_error("strtod stopped early on " + normal);
    if (errno == ERANGE && std::isinf(value))
        return std::nullopt; // overflow fails; underflow keeps strtod's nearest double
    return value;
}

std::string NumberToText(double value, std::string_view separator)
{
    if (value == 0)
        return "0";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    return Replace(buffer, ".", separator);
}

bool LooksLikeNumberText(std::string_view text, std::string_view separator)
{
    return Matches("^-?(0|[1-9][0-9]*)(@[0-9]*[1-9])?(E[+-][0-9]{2,})?$", text, separator) &&
           !Matches("^-0(E.*)?$", text, separator);
}

} // namespace ravolt::oracle
