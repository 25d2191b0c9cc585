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

int NumberScanner::more(std::size_t ahead) {
    if (in_ == nullptr || in_->rdbuf() == nullptr) {
        return -1;
    }
    while (pos_ + ahead >= text_.size()) {
        // Only the bytes from the position on are kept: at most one token
        // and the chunk it ends in.
        held_.erase(0, pos_);
        dropped_ += pos_;
        pos_ = 0;
        const std::size_t kept = held_.size();
        held_.resize(kept + chunkSize_);
        const std::streamsize got = in_->rdbuf()->sgetn(held_.data() + kept, std::streamsize(chunkSize_));
        held_.resize(kept + std::size_t(got > 0 ? got : 0));
        text_ = held_;
        if (got <= 0) {
            in_ = nullptr;  // the stream has ended; it is not asked again
            return -1;
        }
    }
    return static_cast<unsigned char>(text_[pos_ + ahead]);
}

void NumberScanner::skipSpace() {
    for (int c = peek(0); c >= 0 && isSpace(char(c)); c = peek(0)) {
        if (c == '\n') {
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
    return peek(0) < 0;
}

bool NumberScanner::readChar(char& c) {
    const int next = peek(0);
    if (next < 0) {
        return false;
    }
    c = char(next);
    ++pos_;
    if (c == '\n') {
        ++line_;
    }
    return true;
}

// The digits, point and exponent of a decimal or hexadecimal number, from
// `p` characters after the position on, appended to `token` (which holds the
// sign, if any); false when they make no number.
bool NumberScanner::scanDigits(std::size_t& p, std::string& token, bool gotSign) {
    auto next = [&]() -> int {
        return peek(p);
    };
    auto take = [&](char c) {
        token += c;
        ++p;
    };
    bool hex = false;
    bool gotDigit = false;
    bool gotDot = false;
    bool gotExponent = false;
    char exponentChar = 'e';
    if (next() == '0') {
        take('0');
        if (next() >= 0 && lower(char(next())) == 'x') {
            take(char(next()));
            hex = true;
            exponentChar = 'p';
        } else {
            gotDigit = true;
        }
    }
    for (int c = next(); c >= 0; c = next()) {
        // Held whole until it ends, a token must stay short.
        if (token.size() > kMaxTokenLength) {
            return false;
        }
        const char ch = char(c);
        if (isDigit(ch) || (!gotExponent && hex && isHexDigit(ch))) {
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
    return !(token.size() > kMaxTokenLength || token.size() == signLength || (hex && token.size() == 2 + signLength));
}

// Follows the C library's scanf for "%f" character by character: what it
// collects, where it stops, and when it fails, so that every file reads as it
// always has. Takes nothing: the caller moves on by `length`.
bool NumberScanner::scanFloat(float& value, std::size_t& length) {
    skipSpace();
    std::size_t p = 0;  // characters looked at, from the position
    auto next = [&]() -> int {
        return peek(p);
    };
    std::string token;
    auto take = [&](char c) {
        token += c;
        ++p;
    };
    // A refused token stays where it is: the next token, and a message's
    // value number and line, are still that token's, and the text has not
    // ended there (scanf drops what it read, but reading stops at a failure).
    if (next() < 0) {
        return false;
    }
    bool gotSign = false;
    if (next() == '-' || next() == '+') {
        take(char(next()));
        gotSign = true;
        if (next() < 0) {
            return false;
        }
    }
    const auto matchWord = [&](std::string_view word) {
        for (char w : word) {
            if (next() < 0 || lower(char(next())) != w) {
                return false;
            }
            take(char(next()));
        }
        return true;
    };
    if (lower(char(next())) == 'n') {
        if (!matchWord("nan")) {
            return false;
        }
    } else if (lower(char(next())) == 'i') {
        if (!matchWord("inf")) {
            return false;
        }
        if (next() >= 0 && lower(char(next())) == 'i' && !matchWord("inity")) {
            return false;
        }
    } else if (!scanDigits(p, token, gotSign)) {
        return false;
    }
    if (!convert(token, value)) {
        return false;
    }
    length = p;
    return true;
}

bool NumberScanner::readFloat(float& value) {
    float v = 0.0f;
    std::size_t length = 0;
    if (!scanFloat(v, length)) {
        return false;
    }
    pos_ += length;
    value = v;
    ++values_;
    return true;
}

ReadResult NumberScanner::readFiniteFloat(float& value) {
    float v = 0.0f;
    std::size_t length = 0;
    if (!scanFloat(v, length)) {
        return peek(0) < 0 ? ReadResult::End : ReadResult::NotANumber;
    }
    if (!std::isfinite(v)) {
        return ReadResult::NotFinite;
    }
    pos_ += length;
    value = v;
    ++values_;
    return ReadResult::Value;
}

bool NumberScanner::readInt(std::int32_t& value) {
    skipSpace();
    std::size_t p = 0;
    bool negative = false;
    if (peek(p) == '-' || peek(p) == '+') {
        negative = peek(p) == '-';
        ++p;
    }
    const std::size_t digitsStart = p;
    std::uint64_t magnitude = 0;
    bool saturated = false;
    for (int c = peek(p); c >= 0 && isDigit(char(c)); c = peek(p)) {
        if (p >= kMaxTokenLength) {
            return false;  // the position stays at the refused token
        }
        const std::uint64_t d = std::uint64_t(c - '0');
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
    pos_ += p;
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
