#include <gtest/gtest.h>

#include <locale.h>
#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "datafiles/number_text.h"
#include "tests/support/temp_dir.h"

namespace quarvel {
namespace {

// Runs `body` with the calling thread in the "C" locale.
template <typename Body>
void inCLocale(Body body) {
    const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    ASSERT_NE(c, locale_t(nullptr));
    const locale_t previous = uselocale(c);
    body();
    uselocale(previous);
    freelocale(c);
}

// What the C library's fscanf makes of `text` with `format` ("%f" or "%d").
struct Scanned {
    bool ok = false;
    float value = 0.0f;
    int integer = 0;
    long consumed = 0;
};

Scanned scanWithCLibrary(const std::string& text, const char* format) {
    Scanned result;
    inCLocale([&] {
        std::string buffer = text;
        // fmemopen refuses a size of 0; a lone NUL byte ends the text as well.
        if (buffer.empty()) {
            buffer.push_back('\0');
        }
        FILE* f = fmemopen(buffer.data(), text.empty() ? 1 : text.size(), "r");
        ASSERT_NE(f, nullptr);
        const int got = format[1] == 'f' ? std::fscanf(f, "%f", &result.value) : std::fscanf(f, "%d", &result.integer);
        result.ok = got == 1;
        result.consumed = std::ftell(f);
        std::fclose(f);
    });
    return result;
}

// How many characters a NumberScanner read took, told by what is left.
long consumedBy(NumberScanner& scan, std::size_t length) {
    std::size_t left = 0;
    char c = 0;
    while (scan.readChar(c)) {
        ++left;
    }
    return long(length - left);
}

TEST(NumberScanner, ReadsEveryTokenAsTheCLibrarysScanfDoes) {
    const std::vector<std::string> tokens = {
        // Plain decimal forms.
        "0",
        "1",
        "-1",
        "+1",
        "0.25",
        "-12.25",
        "3.5e-2",
        "00012",
        "1.",
        ".5",
        "-.5",
        "+.5",
        "0.1",
        "16777217",
        "-0",
        "-0.0",
        "0.e1",
        // Exponents, also broken ones: scanf takes "1e+" of "1e+ 5" and reads 1.
        "1e5",
        "1E5",
        "1e+5",
        "1e-5",
        "1e+ 5",
        "1e5x",
        "1e",
        "1e-",
        "0e",
        "0e+",
        "1e5.3",
        // Overflow and underflow.
        "3.4e39",
        "-3.4e39",
        "3.4028235e38",
        "3.4028236e38",
        "1e-50",
        "1e-40",
        "4e-45",
        "1e-46",
        // Infinities and NaNs, in any case.
        "inf",
        "INF",
        "-inf",
        "+Inf",
        "infinity",
        "Infinity",
        "-INFINITY",
        "infin",
        "infx",
        "infinityx",
        "in",
        "i",
        "nan",
        "NaN",
        "-nan",
        "+nan",
        "nan(1)",
        "nanq",
        "na",
        "n",
        // Hexadecimal forms.
        "0x1p3",
        "0X1P3",
        "0x1.8p1",
        "-0x10",
        "0x1e3",
        "0xA",
        "0xg",
        "0x",
        "0X",
        "0x.",
        "0x.p1",
        "-0x",
        "0xp3",
        "0x1p",
        "0x1p-",
        "0x1p+3",
        "0x1.fffffep127",
        "0x1.ffffffp127",
        "0x0",
        "00x1",
        // Not numbers, or a number and something else.
        ".",
        "-.",
        "+",
        "-",
        "e5",
        "E",
        "x",
        "",
        "   ",
        "  7",
        "\t\n-3",
        "1 2",
        "12abc",
        "1,5",
        "1.5.5",
        "0.0x1",
        "--1",
        "+-1",
        "\r\n2.5\r\n",
    };
    for (const std::string& token : tokens) {
        const Scanned expected = scanWithCLibrary(token, "%f");
        NumberScanner scan(token);
        float value = -99.0f;
        const bool ok = scan.readFloat(value);
        ASSERT_EQ(ok, expected.ok) << "\"" << token << "\"";
        if (!ok) {
            EXPECT_EQ(scan.valuesRead(), 0) << "\"" << token << "\"";
            continue;
        }
        EXPECT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(expected.value))
            << "\"" << token << "\": " << value << " where scanf reads " << expected.value;
        EXPECT_EQ(consumedBy(scan, token.size()), expected.consumed) << "\"" << token << "\"";
        EXPECT_EQ(scan.valuesRead(), 1) << "\"" << token << "\"";
    }
}

TEST(NumberScanner, ReadsIntegersAsTheCLibrarysScanfDoes) {
    const std::vector<std::string> tokens = {
        "12",
        "-7",
        "+3",
        "007",
        " 42",
        "2.5",
        "2147483647",
        "2147483648",
        "4294967297",
        "-2147483649",
        "99999999999999999999",
        "-99999999999999999999",
        "0x10",
        "-",
        "+",
        "x",
        "",
        "- 1",
        "1e3",
    };
    for (const std::string& token : tokens) {
        const Scanned expected = scanWithCLibrary(token, "%d");
        NumberScanner scan(token);
        std::int32_t value = -99;
        const bool ok = scan.readInt(value);
        ASSERT_EQ(ok, expected.ok) << "\"" << token << "\"";
        if (ok) {
            EXPECT_EQ(value, expected.integer) << "\"" << token << "\"";
            EXPECT_EQ(consumedBy(scan, token.size()), expected.consumed) << "\"" << token << "\"";
        }
    }
}

TEST(NumberScanner, CountsValuesAndLinesForMessages) {
    NumberScanner scan("1\n2\r\n\n  3\t4\n");
    float v = 0.0f;
    const std::int64_t lines[] = {1, 2, 4, 4};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(scan.line(), lines[k]) << "value " << k + 1;
        ASSERT_TRUE(scan.readFloat(v));
        EXPECT_EQ(v, float(k + 1));
        EXPECT_EQ(scan.valuesRead(), k + 1);
    }
    EXPECT_TRUE(scan.atEnd());
    EXPECT_FALSE(scan.readFloat(v));
}

// A token that scanf starts to read and then refuses is still the token that
// is not a number: its value number and line are what a message names, and
// the text has not ended there.
TEST(NumberScanner, ARefusedTokenKeepsItsPosition) {
    for (const std::string token :
         {".", "-", "+", "-.", "0x", "-0x", "na", "nax", "infin", "e5", "x", "#NAN", "-#INF"}) {
        const std::string text = "1\n2\n" + token + "\n";
        NumberScanner scan(text);
        float v = 0.0f;
        ASSERT_TRUE(scan.readFloat(v));
        ASSERT_TRUE(scan.readFloat(v));
        EXPECT_FALSE(scan.readFloat(v)) << "\"" << token << "\"";
        EXPECT_EQ(scan.valuesRead(), 2) << "\"" << token << "\"";
        EXPECT_FALSE(scan.atEnd()) << "\"" << token << "\"";
        EXPECT_EQ(scan.line(), 3) << "\"" << token << "\"";
    }
}

// Every step of a scan: what it returned and where the scanner then stands.
std::vector<std::string> scanSteps(NumberScanner& scan) {
    std::vector<std::string> steps;
    for (int k = 0; k < 64; ++k) {
        float f = 0.0f;
        std::int32_t i = 0;
        const ReadResult read = scan.readFiniteFloat(f);
        std::string step = std::to_string(int(read)) + ":" + std::to_string(std::bit_cast<std::uint32_t>(f));
        if (read != ReadResult::Value) {
            // Past a refused float: an integer, a float, then one character.
            const bool gotInt = scan.readInt(i);
            const bool gotFloat = !gotInt && scan.readFloat(f);
            char c = 0;
            const bool gotChar = !gotInt && !gotFloat && scan.readChar(c);
            step += gotInt     ? " int " + std::to_string(i)
                    : gotFloat ? " float"
                    : gotChar  ? std::string(" char ") + c
                               : "";
        }
        step += " @" + std::to_string(scan.offset()) + " v" + std::to_string(scan.valuesRead()) + " l" +
                std::to_string(scan.line());
        steps.push_back(step);
        if (read == ReadResult::End) {
            break;
        }
    }
    return steps;
}

// A stream is read in chunks; wherever a chunk ends, in a token or in the
// whitespace, the values, refusals, counts and lines are the text's.
TEST(NumberScanner, ReadsAStreamInChunksAsItsText) {
    const std::string text =
        "  1.5\n-2e3 0x1p4\r\n\n+.25e-1 inf -NaN 1e999 7\n12abc 1e+ 5 0x 3 infin 4 - 9 . 8 #NAN\t6\n" +
        std::string(300, '0') + "1 " + std::string(kMaxTokenLength + 1, '2') + " 5\n";
    NumberScanner whole(text);
    const std::vector<std::string> expected = scanSteps(whole);
    ASSERT_GT(expected.size(), 30u);
    ASSERT_EQ(expected.back()[0], '0' + int(ReadResult::End)) << "the text is scanned to its end";
    for (std::size_t chunk : {1, 2, 3, 7, 64, 100000}) {
        std::istringstream in(text);
        NumberScanner scan(in, chunk);
        EXPECT_EQ(scanSteps(scan), expected) << "chunks of " << chunk;
    }
}

// No file of the program holds a token of more than kMaxTokenLength
// characters; a longer one is a word, however it goes on, and a reader never
// holds more of it than that.
TEST(NumberScanner, ATokenOverTheLengthLimitIsNotANumber) {
    const std::size_t limit = kMaxTokenLength;
    const std::string fraction = "0." + std::string(limit - 3, '0') + "5";  // limit characters, about 0
    struct Case {
        std::string token;
        bool number;
    };
    const Case cases[] = {
        {fraction, true},
        {fraction + "5", false},
        {"-" + std::string(limit - 1, '0'), true},
        {"-" + std::string(limit, '0'), false},
        {"0x" + std::string(limit - 2, 'f') + "p-9999", false},
        {"1" + std::string(10'000'000, '0'), false},  // ten million digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token.size());
        const std::string text = c.token + " 1";
        for (bool stream : {false, true}) {
            std::istringstream in(text);
            NumberScanner scan = stream ? NumberScanner(in) : NumberScanner(text);
            float v = -1.0f;
            EXPECT_EQ(scan.readFloat(v), c.number);
            EXPECT_EQ(scan.offset(), c.number ? c.token.size() : 0u);
            EXPECT_EQ(scan.valuesRead(), c.number ? 1 : 0);
        }
        if (c.token.find_first_not_of("-0") == std::string::npos) {
            NumberScanner ints(text);
            std::int32_t i = -1;
            EXPECT_EQ(ints.readInt(i), c.number);
        }
    }
}

// A number that is not finite is refused where a finite one is due, as a
// word is: the value number and line stay at it, and nothing is taken.
TEST(NumberScanner, RefusesValuesThatAreNotFiniteWhereFiniteOnesAreDue) {
    for (const std::string token : {"inf", "-INF", "+Infinity", "nan", "-nan", "1e39", "-3.5e38", "1e999", "0x1p128"}) {
        const std::string text = "0.5\n" + token + "\n";
        NumberScanner scan(text);
        float v = 0.0f;
        ASSERT_EQ(scan.readFiniteFloat(v), ReadResult::Value);
        EXPECT_EQ(scan.readFiniteFloat(v), ReadResult::NotFinite) << token;
        EXPECT_EQ(v, 0.5f) << token;
        EXPECT_EQ(scan.valuesRead(), 1) << token;
        EXPECT_EQ(scan.line(), 2) << token;
        EXPECT_TRUE(scan.readFloat(v)) << token;  // still there for readFloat, as scanf reads it
        EXPECT_FALSE(std::isfinite(v)) << token;
    }
    NumberScanner edge("3.4028234e38 -1e-50 x");
    float v = 0.0f;
    EXPECT_EQ(edge.readFiniteFloat(v), ReadResult::Value);
    EXPECT_EQ(v, std::numeric_limits<float>::max());
    EXPECT_EQ(edge.readFiniteFloat(v), ReadResult::Value);
    EXPECT_EQ(edge.readFiniteFloat(v), ReadResult::NotANumber);
    NumberScanner empty(" \n ");
    EXPECT_EQ(empty.readFiniteFloat(v), ReadResult::End);
}

TEST(NumberScanner, ReadsOneCharacterWithoutSkippingWhitespace) {
    NumberScanner scan(" N\n");
    char c = 0;
    ASSERT_TRUE(scan.readChar(c));
    EXPECT_EQ(c, ' ');
    ASSERT_TRUE(scan.readChar(c));
    EXPECT_EQ(c, 'N');
    ASSERT_TRUE(scan.readChar(c));
    EXPECT_EQ(c, '\n');
    EXPECT_FALSE(scan.readChar(c));
}

TEST(AppendFixed, WritesWhatPrintfWritesInTheCLocale) {
    const float values[] = {
        0.0f,
        -0.0f,
        0.5f,
        -12.25f,
        1234.5f,
        -1234.5f,
        0.1f,
        1.0f / 3.0f,
        // Near and at ties of the sixth decimal. 0.0000005 is not a tie in
        // binary; 0.0078125 = 2^-7 and 0.0234375 = 3 * 2^-7 are, and go to even.
        0.0000005f,
        0.0000015f,
        0.0000025f,
        0.0078125f,
        0.0234375f,
        -0.0078125f,
        0.4999995f,
        // Tiny values; a tiny negative keeps its minus sign.
        1e-9f,
        -1e-9f,
        -4e-7f,
        -5e-7f,
        1.4e-45f,
        -1.4e-45f,
        1.17549435e-38f,
        // Field widths: up to 9999.999999 and down to -999.999999 fit 11 characters.
        9999.999f,
        10000.0f,
        -999.999f,
        -1000.0f,
        123456.789f,
        16777217.0f,
        1e10f,
        -1e10f,
        3.4028235e38f,
        -3.4028235e38f,
    };
    for (float v : values) {
        for (int width : {0, 11}) {
            char expected[128];
            inCLocale([&] { std::snprintf(expected, sizeof expected, width == 0 ? "%f" : "%11.6f", double(v)); });
            // appendFixed appends: what was there stays.
            std::string out = "<";
            appendFixed(out, v, width);
            EXPECT_EQ(out.front(), '<');
            EXPECT_EQ(out.substr(1), expected) << "width " << width << ", value " << v;
        }
    }
    // Spelled out: ties to even, the minus sign of a tiny negative, the field
    // that widens rather than cuts.
    std::string out;
    appendFixed(out, 0.0078125f);
    EXPECT_EQ(out, "0.007812");
    out.clear();
    appendFixed(out, -1e-9f, 11);
    EXPECT_EQ(out, "  -0.000000");
    out.clear();
    appendFixed(out, -1234.5f, 11);
    EXPECT_EQ(out, "-1234.500000");
}

TEST(AppendFixed, WritesValuesThatAreNotFiniteAsMarkers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        const char* plain;
        const char* padded;
    };
    const Case cases[] = {
        {nan, "#NAN", "       #NAN"},
        {-nan, "#NAN", "       #NAN"},
        {std::numeric_limits<float>::signaling_NaN(), "#NAN", "       #NAN"},
        {inf, "#INF", "       #INF"},
        {-inf, "-#INF", "      -#INF"},
    };
    for (const Case& c : cases) {
        std::string plain;
        std::string padded;
        appendFixed(plain, c.value);
        appendFixed(padded, c.value, 11);
        EXPECT_EQ(plain, c.plain);
        EXPECT_EQ(padded, c.padded);
    }
    std::string fields;
    appendValue(fields, 0.5f);
    appendWeight(fields, 0.5f);
    appendWeight(fields, -inf);
    EXPECT_EQ(fields, "0.500000    0.500000       -#INF ");
}

// What a dialog field's text gives: the C library's strtod and strtol, in the
// C locale whatever the process's is.
void expectLeadingNumbers() {
    const struct {
        const char* text;
        double real;
        std::int64_t integer;
    } cases[] = {
        {"", 0.0, 0},
        {"abc", 0.0, 0},
        {" \t 7", 7.0, 7},
        {"+7", 7.0, 7},
        {"-5x", -5.0, -5},
        {"3.7", 3.7, 3},
        {".5", 0.5, 0},
        {"-0.5", -0.5, 0},
        {"1e-2", 0.01, 1},
        {"0,5", 0.0, 0},
        {"0x1", 1.0, 0},  // hexadecimal for strtod, base 10 for strtol
        {"999999999999", 999999999999.0, 999999999999},
        {"99999999999999999999", 1e20, INT64_MAX},
        {"-99999999999999999999", -1e20, INT64_MIN},
        {"- 5", 0.0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(leadingReal(c.text), c.real) << '"' << c.text << '"';
        EXPECT_EQ(leadingInteger(c.text), c.integer) << '"' << c.text << '"';
    }
    EXPECT_TRUE(std::isinf(leadingReal("inf")));
    EXPECT_TRUE(std::isnan(leadingReal("nan")));
}

TEST(LeadingNumbers, ReadAsStrtodAndStrtolInTheCLocale) {
    expectLeadingNumbers();
}

TEST(LeadingNumbers, KeepTheDecimalPointInAGermanLocale) {
    test::GermanLocale german;
    if (!german.active()) {
        GTEST_SKIP() << "no German locale on this machine";
    }
    expectLeadingNumbers();
}

TEST(NumberText, KeepsTheDecimalPointInAGermanLocale) {
    test::GermanLocale german;
    if (!german.active()) {
        GTEST_SKIP() << "no German locale on this machine";
    }
    char check[32];
    std::snprintf(check, sizeof check, "%f", 0.5);
    ASSERT_STREQ(check, "0,500000") << "the locale does not use a decimal comma";

    std::string out;
    appendFixed(out, 0.5f);
    appendWeight(out, -12.25f);
    EXPECT_EQ(out, "0.500000 -12.250000 ");

    NumberScanner scan("0.5 1,5");
    float v = 0.0f;
    ASSERT_TRUE(scan.readFloat(v));
    EXPECT_EQ(v, 0.5f);
    ASSERT_TRUE(scan.readFloat(v));
    EXPECT_EQ(v, 1.0f);  // the comma ends the number
    EXPECT_FALSE(scan.readFloat(v));
}

}  // namespace
}  // namespace quarvel
