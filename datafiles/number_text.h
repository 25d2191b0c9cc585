// Numbers in the program's text files, read and written exactly as the C
// library's scanf and printf do in the "C" locale, whatever the process
// locale is. Nothing here fails: a scanner reports a value it cannot read
// by returning false (or what it found), a writer always writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

namespace quarvel {

// How a value could be read.
enum class ReadResult {
    Value,       // a number was taken
    End,         // only whitespace was left
    NotANumber,  // a token that is not a number (also one over kMaxTokenLength)
    NotFinite,   // a number that is not finite: "inf", "nan", "1e999"
};

// A token longer than this is not a number: no file of the program holds one,
// and a reader holds at most one token beside its values.
inline constexpr std::size_t kMaxTokenLength = 4096;

// Reads values one after another from a text or a stream, as fscanf with
// "%f " (or "%d") reads them: whitespace is skipped, and a number is the
// longest prefix that scanf would take, converted like strtof. That includes
// scanf's own leniencies: "inf", "infinity" and "nan" in any case,
// hexadecimal forms, overflow to an infinity, and a broken exponent such as
// "1e+ 5", of which "1e+" is taken as 1. One difference: a token of more than
// kMaxTokenLength characters is refused. Counts the values taken and the
// lines passed, so that messages can name the position of a value.
//
// A stream is read in chunks as the values are taken; what the scanner holds
// is the current chunk and one token, never the whole stream. A read error of
// the stream reads as its end.
class NumberScanner {
public:
    explicit NumberScanner(std::string_view text) : text_(text) {}
    // Reads `in` `chunkSize` bytes at a time (tests make it small).
    explicit NumberScanner(std::istream& in, std::size_t chunkSize = std::size_t{64} * 1024)
        : in_(&in), chunkSize_(chunkSize) {}

    // One float; false at the end of the text or at a token that is not a
    // number (valuesRead and the position then describe that token).
    bool readFloat(float& value);
    // One float that must be finite. A value that is not a number or not
    // finite is refused as readFloat refuses a word: the position, the value
    // number and the line stay at it.
    ReadResult readFiniteFloat(float& value);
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
    // Bytes taken so far: the offset of the next character in the text or
    // stream.
    std::uint64_t offset() const { return dropped_ + pos_; }

private:
    // The character `ahead` places after the position, or -1 past the end.
    int peek(std::size_t ahead) {
        return pos_ + ahead < text_.size() ? static_cast<unsigned char>(text_[pos_ + ahead]) : more(ahead);
    }
    int more(std::size_t ahead);
    void skipSpace();
    // The float at the position (not taken): its value and length; false
    // when the token there is not a number.
    bool scanFloat(float& value, std::size_t& length);
    bool scanDigits(std::size_t& p, std::string& token, bool gotSign);

    std::string_view text_;  // the text, or the bytes of the stream held now
    std::size_t pos_ = 0;    // in text_
    std::int64_t line_ = 1;
    std::int64_t values_ = 0;
    std::istream* in_ = nullptr;
    std::size_t chunkSize_ = 0;
    std::string held_;           // a stream's bytes from the position on
    std::uint64_t dropped_ = 0;  // a stream's bytes before held_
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
