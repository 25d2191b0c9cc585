#include "datafiles/number_text.h"

#include <locale.h>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace quarvel {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

// strtof in the C locale on the collected token; false when it takes nothing.
bool convert(const std::string& token, float& value) {
    char* end = nullptr;
    const float v = strtof_l(token.c_str(), &end, cLocale());
    if (end == token.c_str()) {
        return false;
    }
    value = v;
    return true;
}

}  // namespace

void NumberScanner::skipSpace() {
    while (pos_ < text_.size() && isSpace(text_[pos_])) {
        if (text_[pos_] == '\n') {
            ++line_;
        }
        ++pos_;
    }
}

std::int64_t NumberScanner::line() {
    skipSpace();
    return line_;
}

bool NumberScanner::atEnd() {
    skipSpace();
    return pos_ >= text_.size();
}

bool NumberScanner::readChar(char& c) {
    if (pos_ >= text_.size()) {
        return false;
    }
    c = text_[pos_++];
    if (c == '\n') {
        ++line_;
    }
    return true;
}

// Follows the C library's scanf for "%f" character by character: what it
// collects, where it stops, and when it fails, so that every file reads as it
// always has.
bool NumberScanner::readFloat(float& value) {
    skipSpace();
    const std::size_t n = text_.size();
    std::size_t p = pos_;
    auto peek = [&]() -> int {
        return p < n ? static_cast<unsigned char>(text_[p]) : -1;
    };
    std::string token;
    auto take = [&](char c) {
        token += c;
        ++p;
    };
    // A refused token stays where it is: the next token, and a message's
    // value number and line, are still that token's, and the text has not
    // ended there (scanf drops what it read, but reading stops at a failure).
    auto fail = [] {
        return false;
    };
    if (peek() < 0) {
        return false;
    }
    bool gotSign = false;
    if (peek() == '-' || peek() == '+') {
        take(char(peek()));
        gotSign = true;
        if (peek() < 0) {
            return fail();
        }
    }
    const auto matchWord = [&](std::string_view word) {
        for (char w : word) {
            if (peek() < 0 || lower(char(peek())) != w) {
                return false;
            }
            take(char(peek()));
        }
        return true;
    };
    if (lower(char(peek())) == 'n') {
        if (!matchWord("nan")) {
            return fail();
        }
    } else if (lower(char(peek())) == 'i') {
        if (!matchWord("inf")) {
            return fail();
        }
        if (peek() >= 0 && lower(char(peek())) == 'i' && !matchWord("inity")) {
            return fail();
        }
    } else {
        bool hex = false;
        bool gotDigit = false;
        bool gotDot = false;
        bool gotExponent = false;
        char exponentChar = 'e';
        if (peek() == '0') {
            take('0');
            if (peek() >= 0 && lower(char(peek())) == 'x') {
                take(char(peek()));
                hex = true;
                exponentChar = 'p';
            } else {
                gotDigit = true;
            }
        }
        for (int c = peek(); c >= 0; c = peek()) {
            const char ch = char(c);
            if (isDigit(ch)) {
                take(ch);
                gotDigit = true;
            } else if (!gotExponent && hex && isHexDigit(ch)) {
                take(ch);
                gotDigit = true;
            } else if (gotExponent && token.back() == exponentChar && (ch == '-' || ch == '+')) {
                take(ch);
            } else if (gotDigit && !gotExponent && lower(ch) == exponentChar) {
                token += exponentChar;
                ++p;
                gotExponent = gotDot = true;
            } else if (!gotDot && ch == '.') {
                take(ch);
                gotDot = true;
            } else {
                break;
            }
        }
        const std::size_t signLength = gotSign ? 1 : 0;
        if (token.size() == signLength || (hex && token.size() == 2 + signLength)) {
            return fail();
        }
    }
    float v = 0.0f;
    if (!convert(token, v)) {
        return fail();
    }
    pos_ = p;
    value = v;
    ++values_;
    return true;
}

bool NumberScanner::readInt(std::int32_t& value) {
    skipSpace();
    const std::size_t n = text_.size();
    std::size_t p = pos_;
    bool negative = false;
    if (p < n && (text_[p] == '-' || text_[p] == '+')) {
        negative = text_[p] == '-';
        ++p;
    }
    const std::size_t digitsStart = p;
    std::uint64_t magnitude = 0;
    bool saturated = false;
    while (p < n && isDigit(text_[p])) {
        const std::uint64_t d = std::uint64_t(text_[p] - '0');
        if (magnitude > (std::uint64_t(INT64_MAX) - d) / 10) {
            saturated = true;
        } else {
            magnitude = magnitude * 10 + d;
        }
        ++p;
    }
    if (p == digitsStart) {
        return false;  // the position stays at the refused token
    }
    // Like strtol into a 64-bit long, then stored into an int.
    std::int64_t wide = saturated ? (negative ? INT64_MIN : INT64_MAX)
                                  : (negative ? -std::int64_t(magnitude) : std::int64_t(magnitude));
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
    pos_ = p;
    ++values_;
    return true;
}

double leadingReal(std::string_view text) {
    const std::string terminated(text);
    return strtod_l(terminated.c_str(), nullptr, cLocale());
}

std::int64_t leadingInteger(std::string_view text) {
    std::size_t p = 0;
    while (p < text.size() && isSpace(text[p])) {
        ++p;
    }
    bool negative = false;
    if (p < text.size() && (text[p] == '-' || text[p] == '+')) {
        negative = text[p] == '-';
        ++p;
    }
    std::uint64_t magnitude = 0;
    const std::uint64_t limit = negative ? std::uint64_t(INT64_MAX) + 1 : std::uint64_t(INT64_MAX);
    for (; p < text.size() && isDigit(text[p]); ++p) {
        const std::uint64_t d = std::uint64_t(text[p] - '0');
        magnitude = magnitude > (limit - d) / 10 ? limit : magnitude * 10 + d;
    }
    return negative ? std::int64_t(0 - magnitude) : std::int64_t(magnitude);
}

void appendFixed(std::string& out, float value, int width) {
    char digits[64];
    std::size_t length = 0;
    if (std::isnan(value)) {
        length = 4;
        std::char_traits<char>::copy(digits, "#NAN", length);
    } else if (std::isinf(value)) {
        const char* text = value > 0 ? "#INF" : "-#INF";
        length = std::char_traits<char>::length(text);
        std::char_traits<char>::copy(digits, text, length);
    } else {
        // to_chars with a precision writes exactly what printf("%.6f") does in
        // the C locale; the largest float needs 46 characters.
        const auto result = std::to_chars(digits, digits + sizeof digits, double(value), std::chars_format::fixed, 6);
        length = std::size_t(result.ptr - digits);
    }
    if (int(length) < width) {
        out.append(std::size_t(width) - length, ' ');
    }
    out.append(digits, length);
}

}  // namespace quarvel
