#include "cli/report_format.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace quarvel::cli {

std::string shortest(float value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

nlohmann::json floatJson(float value) {
    if (!std::isfinite(value)) {
        return nullptr;
    }
    // The shortest float text read as a double is the double that prints as
    // that same text, so the JSON writer reproduces it.
    return std::strtod(shortest(value).c_str(), nullptr);
}

void appendf(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length > 0) {
        const std::size_t at = out.size();
        out.resize(at + std::size_t(length) + 1);
        std::vsnprintf(out.data() + at, std::size_t(length) + 1, format, again);
        out.resize(at + std::size_t(length));
    }
    va_end(again);
}

}  // namespace quarvel::cli
