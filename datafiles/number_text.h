// Numbers in the program's text files, read and written exactly as the C
// library's scanf and printf do in the "C" locale, whatever the process
// locale is. Nothing here fails: a scanner reports a value it cannot read
// by returning false, a writer always writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel {

// Reads values one after another from a text, as fscanf with "%f " (or "%d")
// reads them: whitespace is skipped, and a number is the longest prefix that
// scanf would take, converted like strtof. That includes scanf's own
// leniencies: "inf", "infinity" and "nan" in any case, hexadecimal forms,
// overflow to an infinity, and a broken exponent such as "1e+ 5", of which
// "1e+" is taken as 1. Counts the values taken and the lines passed, so that
// messages can name the position of a value.
class NumberScanner {
public:
    explicit NumberScanner(std::string_view text) : text_(text) {}

    // One float; false at the end of the text or at a token that is not a
    // number (valuesRead and the position then describe that token).
    bool readFloat(float& value);
    // One decimal integer as "%d" reads it; a value beyond 32 bits keeps its
    // low 32 bits.
    bool readInt(std::int32_t& value);
    // Exactly one character, whitespace included ("%c").
    bool readChar(char& c);

    // Values taken so far; the next value is number valuesRead() + 1.
    std::int64_t valuesRead() const { return values_; }
    // 1-based line of the next token (after skipping whitespace).
    std::int64_t line();
    // True when only whitespace is left.
    bool atEnd();

private:
    void skipSpace();
    std::string_view text_;
    std::size_t pos_ = 0;
    std::int64_t line_ = 1;
    std::int64_t values_ = 0;
};

// The number at the start of `text` as strtod reads it in the C locale:
// leading whitespace and a sign accepted, a decimal point only, "inf", "nan"
// and hexadecimal forms as strtod takes them; the conversion stops at the
// first character that does not fit, and a text without a number gives 0.
double leadingReal(std::string_view text);

// The decimal integer at the start of `text` as strtol with base 10 reads it
// in the C locale into a 64-bit long: leading whitespace and a sign
// accepted, no digits give 0, a value beyond 64 bits is clamped.
std::int64_t leadingInteger(std::string_view text);

// Appends `value` as printf's "%W.6f" writes it in the C locale (W = width, 0
// for none): six decimals, ties to even, "-0.000000" for a tiny negative. A
// value that is not finite is written "#NAN", "#INF" or "-#INF", padded to the
// width like a number.
void appendFixed(std::string& out, float value, int width = 0);

// "%f " and "%11.6f ": the value, then one blank.
inline void appendValue(std::string& out, float value) {
    appendFixed(out, value, 0);
    out += ' ';
}
inline void appendWeight(std::string& out, float value) {
    appendFixed(out, value, 11);
    out += ' ';
}

}  // namespace quarvel
