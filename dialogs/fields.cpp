/*
 * Converts between the values of the program and the text in dialog fields. Setters format a
 * number and put it into the field; readers fetch the text, cut it to kReadLength and take the
 * number at its start, so they return a value for whatever was typed. The round trips join both
 * directions without a dialog and give the value that would come back from a field of limited
 * length.
 */
#include "dialogs/fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "datafiles/number_text.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "resources/dialog_templates.h"

namespace quarvel::dialogs {

namespace {

// Drops the trailing zeros of a mantissa, and its point when nothing is left
// after it: "5.0000e-01" becomes "5e-01".
std::string withoutTrailingZeros(std::string_view number) {
    // Without an exponent, find gives npos and the minimum makes the whole text the mantissa, with
    // an empty rest.
    const std::size_t e = std::min(number.find('e'), number.size());
    std::string mantissa(number.substr(0, e));
    // Only zeros after a point may go: 99.9999 in five digits is written "100", which would
    // otherwise shrink to "1". The point also stops the loop.
    if (mantissa.find('.') != std::string::npos) {
        while (mantissa.back() == '0') {
            mantissa.pop_back();
        }
        if (mantissa.back() == '.') {
            mantissa.pop_back();
        }
    }
    return mantissa + std::string(number.substr(e));
}

// A double rounded to float as the hardware does, also beyond float's range
// (where a plain conversion is undefined).
float toFloat(double value) {
    // From FLT_MAX plus half a unit in the last place on, rounding gives an
    // infinity.
    constexpr double kOverflow = double(std::numeric_limits<float>::max()) + 0x1p103;
    // A NaN fails this comparison and goes through the plain conversion.
    if (std::fabs(value) >= kOverflow) {
        const float infinity = std::numeric_limits<float>::infinity();
        return std::signbit(value) ? -infinity : infinity;
    }
    return float(value);
}

}  // namespace

std::string integerText(std::int64_t value) {
    return std::to_string(value);
}

std::string realText(float value) {
    std::string text;
    appendValue(text, value);
    return text;
}

std::string seedText(float randomSeedValue) {
    if (!std::isfinite(randomSeedValue)) {
        std::string text;
        appendFixed(text, randomSeedValue);
        return text;
    }
    const double value = randomSeedValue;
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        return std::to_string(static_cast<long long>(value));  // -0 becomes 0
    }
    char digits[64];
    // Below 1 the text has an exponent and four decimals: 0.25 gives "2.5000e-01", shortened to
    // "2.5e-01". From 1 on it has five significant digits: 1234.5678 gives "1234.6".
    const auto result = std::fabs(value) < 1.0
                            ? std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific, 4)
                            : std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 5);
    return withoutTrailingZeros(std::string_view(digits, std::size_t(result.ptr - digits)));
}

std::string shownText(std::string_view text, int limit) {
    // A negative limit has to become 0 here, as the cast would make it a huge length.
    return platform::firstCharacters(text, limit > 0 ? std::size_t(limit) : 0);
}

std::int16_t integerFromText(std::string_view text) {
    const std::int64_t wide = leadingInteger(platform::firstCharacters(text, kReadLength));
    // Keeps the low 16 bits, so a larger number wraps instead of being refused: 40000 becomes
    // -25536 and 65537 becomes 1.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(wide)));
}

float realFromText(std::string_view text) {
    return toFloat(leadingReal(platform::firstCharacters(text, kReadLength)));
}

int languageFromText(std::string_view text) {
    // Only the first character counts, and only as a capital: "D " from languageText reads back as
    // German, while an empty text or "d" gives 0.
    return !text.empty() && text.front() == 'D' ? resources::kGermanOffset : 0;
}

std::string languageText(int languageOffset) {
    return languageOffset == resources::kGermanOffset ? "D " : "";
}

float realRoundTrip(float value, int limit) {
    return realFromText(shownText(realText(value), limit));
}

std::int16_t integerRoundTrip(std::int64_t value, int limit) {
    // The cut can change the number: 12345 with a limit of 3 is shown as "123" and comes back as
    // 123.
    return integerFromText(shownText(integerText(value), limit));
}

void setFieldLimits(platform::Window dialog, int dialogId) {
    for (const resources::FieldLimit& field : resources::fieldLimits(dialogId)) {
        platform::setTextLimit(dialog, field.id, field.limit);
    }
}

void setIntegerField(platform::Window dialog, int itemId, std::int64_t value) {
    platform::setDialogItemText(dialog, itemId, integerText(value));
}

void setRealField(platform::Window dialog, int itemId, float value) {
    platform::setDialogItemText(dialog, itemId, realText(value));
}

std::int16_t readIntegerField(platform::Window dialog, int itemId) {
    return integerFromText(platform::dialogItemText(dialog, itemId));
}

float readRealField(platform::Window dialog, int itemId) {
    return realFromText(platform::dialogItemText(dialog, itemId));
}

std::string readNameField(platform::Window dialog, int itemId) {
    return platform::dialogItemText(dialog, itemId);
}

}  // namespace quarvel::dialogs
