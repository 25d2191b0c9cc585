// What the dialogs' fields show and what Ok stores from them, without
// windows: the same answers in the C locale and under a German one.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "dialogs/fields.h"
#include "tests/support/temp_dir.h"

namespace quarvel::dialogs {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A text typed into a field of `limit` characters: the field holds what
// fits, and Ok converts the first 12 characters of that.
void expectTypedFields() {
    const struct {
        int limit;
        const char* typed;
        const char* shown;
        std::int16_t integer;
    } integers[] = {
        {3, "12abc", "12a", 12},
        {3, "abc", "abc", 0},
        {3, "", "", 0},
        {3, " 7", " 7", 7},
        {3, "+7", "+7", 7},
        {3, "-5", "-5", -5},
        {3, "0x1", "0x1", 0},
        {3, "3.7", "3.7", 3},
        {5, "70000", "70000", 4464},    // 70000 - 65536
        {5, "40000", "40000", -25536},  // 40000 - 65536
        {5, "65536", "65536", 0},
        {32, "1234567890123", "1234567890123", 6676},  // 123456789012 = 0x1CBE991A14; 0x1A14 = 6676
        {32, "999999999999", "999999999999", 4095},    // 0xE8D4A50FFF
        {32, "  -12", "  -12", -12},
        {32, "- 5", "- 5", 0},
    };
    for (const auto& c : integers) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(shownText(c.typed, c.limit), c.shown);
        EXPECT_EQ(integerFromText(shownText(c.typed, c.limit)), c.integer);
    }
    const struct {
        int limit;
        const char* typed;
        float real;
    } reals[] = {
        {32, ".5", 0.5f},
        {32, "-0.5", -0.5f},
        {32, "1e-2", 0.01f},
        {32, "0,5", 0.0f},
        {32, "12abc", 12.0f},
        {32, "", 0.0f},
        {32, " +3.25x", 3.25f},
        {4, "0.12345", 0.12f},
        {32, "0.00000000019", 1e-10f},  // the 13th character, 9, is not read
        {32, "1e39", kInf},
        {32, "-1e39", -kInf},
        {32, "3.4028235e38", std::numeric_limits<float>::max()},
    };
    for (const auto& c : reals) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(realFromText(shownText(c.typed, c.limit)), c.real);
    }
    EXPECT_TRUE(std::isinf(realFromText("inf")) && realFromText("inf") > 0);
    EXPECT_TRUE(std::isnan(realFromText("nan")));
}

TEST(FieldConversions, TypedTextsGiveWhatTheCLibraryGives) {
    expectTypedFields();
}

TEST(FieldConversions, TypedTextsGiveTheSameUnderAGermanLocale) {
    test::GermanLocale german;
    if (!german.active()) {
        GTEST_SKIP() << "no German locale on this machine";
    }
    expectTypedFields();
    EXPECT_EQ(realText(0.5f), "0.500000 ");
}

TEST(FieldConversions, ShowIntegersAndRealsAsPrintfDoes) {
    EXPECT_EQ(integerText(0), "0");
    EXPECT_EQ(integerText(-30), "-30");
    EXPECT_EQ(integerText(2147483647), "2147483647");
    EXPECT_EQ(realText(0.25f), "0.250000 ");
    EXPECT_EQ(realText(-0.0f), "-0.000000 ");
    EXPECT_EQ(realText(kNaN), "#NAN ");
    EXPECT_EQ(realText(kInf), "#INF ");
    EXPECT_EQ(realText(-kInf), "-#INF ");
    // Limits count characters, not bytes.
    EXPECT_EQ(shownText("Übung.dat", 3), "Übu");
    EXPECT_EQ(shownText("abc", 0), "");
}

// The seed field holds 2 characters, so these are all the values it can give.
TEST(SeedText, ShowsEveryReachableSeed) {
    for (int k = -9; k <= 99; ++k) {
        const std::string typed = std::to_string(k);
        EXPECT_EQ(seedText(realFromText(typed)), typed);
    }
    for (int d = 1; d <= 9; ++d) {
        const std::string typed = "." + std::to_string(d);
        EXPECT_EQ(seedText(realFromText(typed)), std::to_string(d) + "e-01") << typed;
    }
    const struct {
        const char* typed;
        const char* shown;
    } others[] = {{"-0", "0"}, {"", "0"}, {"x", "0"}, {"1.", "1"}, {"1e", "1"}, {"0x", "0"}, {"-.", "0"}};
    for (const auto& c : others) {
        EXPECT_EQ(seedText(realFromText(c.typed)), c.shown) << c.typed;
    }
}

TEST(SeedText, KeepsFiveSignificantDigitsForAnyOtherValue) {
    const struct {
        float value;
        const char* shown;
    } cases[] = {
        {0.123456f, "1.2346e-01"}, {-0.5f, "-5e-01"}, {0.001f, "1e-03"}, {12.5f, "12.5"},
        {123456.7f, "1.2346e+05"}, {1e20f, "1e+20"},  {kNaN, "#NAN"},    {-kInf, "-#INF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(seedText(c.value), c.shown) << c.value;
    }
}

// The settings dialog shows each value cut to its field and, confirmed
// without typing, reads that text back: cut, not rounded.
TEST(SettingsRoundTrip, ShowsTheCutTextAndReadsItBack) {
    const struct {
        float value;
        const char* shown;
        float stored;
    } reals[] = {
        {0.0125f, "0.012", 0.012f},    {0.0009f, "0.000", 0.0f},
        {0.0009996f, "0.001", 0.001f},  // "%f" rounds to 0.001000
        {0.0019f, "0.001", 0.001f},    {0.0129999f, "0.013", 0.013f},
        {-0.0125f, "-0.01", -0.01f},   {12.5f, "12.50", 12.5f},
        {123.456f, "123.4", 123.4f},   {12345.6f, "12345", 12345.0f},
        {kNaN, "#NAN ", 0.0f},         {kInf, "#INF ", 0.0f},
    };
    for (const auto& c : reals) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(shownText(realText(c.value), 5), c.shown);
        EXPECT_EQ(realRoundTrip(c.value, 5), c.stored);
    }
    // A cycle limit of 40000 is stored as -25536 and shows as "-2553".
    const std::int16_t cycles = integerFromText("40000");
    EXPECT_EQ(cycles, -25536);
    EXPECT_EQ(shownText(integerText(cycles), 5), "-2553");
    EXPECT_EQ(integerRoundTrip(cycles, 5), -2553);
    EXPECT_EQ(integerRoundTrip(4000, 5), 4000);
    EXPECT_EQ(integerRoundTrip(-30, 3), -30);
}

TEST(SettingsRoundTrip, OnlyAnUppercaseDSelectsGerman) {
    const struct {
        const char* typed;
        int offset;
    } cases[] = {{"D ", 3000}, {"D", 3000}, {"Dx", 3000}, {"d", 0}, {"x", 0}, {"", 0}, {" D", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(languageFromText(c.typed), c.offset) << c.typed;
    }
    EXPECT_EQ(languageText(3000), "D ");
    EXPECT_EQ(languageText(0), "");
    for (const int offset : {0, 3000}) {
        EXPECT_EQ(languageFromText(shownText(languageText(offset), 2)), offset);
    }
}

}  // namespace
}  // namespace quarvel::dialogs
