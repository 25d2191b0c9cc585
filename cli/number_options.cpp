/*
 * Checks the spelling of a command-line number with a regular expression before converting it, so
 * the conversion calls never meet trailing text, blanks or an empty string. parseInt32 does the
 * integer work, parseInt16 narrows its result and parseInt16List applies that to each item. Every
 * refusal goes through refuse, which throws.
 */
#include "cli/number_options.h"

#include <locale.h>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <regex>

namespace quarvel::cli {

namespace {

[[noreturn]] void refuse(const std::string& option, const std::string& text, const char* what) {
    throw UsageError(option + ": '" + text + "' is not " + what);
}

}  // namespace

std::int32_t parseInt32(const std::string& text, const std::string& option) {
    static const std::regex integer("^[+-]?[0-9]+$");
    if (!std::regex_match(text, integer)) {
        refuse(option, text, "an integer");
    }
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
        refuse(option, text, "an integer within 32 bits");
    }
    return static_cast<std::int32_t>(value);
}

// 40000 passes the 32-bit check and becomes 40000 - 65536 = -25536.
std::int16_t parseInt16(const std::string& text, const std::string& option) {
    // The low 16 bits, as the 16-bit members of the dialogs keep them.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(parseInt32(text, option)));
}

float parseReal(const std::string& text, const std::string& option) {
    static const std::regex real(R"(^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$)");
    if (!std::regex_match(text, real)) {
        refuse(option, text, "a decimal number");
    }
    // Made once and kept for the whole run. It fixes the decimal point as '.', whatever locale the
    // process has set.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const double wide = strtod_l(text.c_str(), nullptr, c);
    const float value = static_cast<float>(wide);
    // Both widths are tested: 1e400 is already infinite as a double, while 1e39 is a finite double
    // beyond the range of a float.
    if (!std::isfinite(wide) || !std::isfinite(value)) {
        refuse(option, text, "a finite number within the range of a float");
    }
    return value;
}

std::vector<std::int16_t> parseInt16List(const std::string& text, const std::string& option) {
    std::vector<std::int16_t> values;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // Without a further comma the length is huge and substr cuts it at the end of the text. An
        // empty item, as in "5,,3" or "5,", reaches parseInt16 and is refused.
        values.push_back(parseInt16(text.substr(start, comma - start), option));
        if (comma == std::string::npos) {
            return values;
        }
        start = comma + 1;
    }
}

}  // namespace quarvel::cli
