// The common field routines of the dialogs. A dialog fills its fields on
// opening (limits first, then texts) and reads them back on Ok: a number
// field's first 12 characters, converted as the C library's strtol (base
// 10) or strtod does in the C locale, whatever the user's locale: leading
// blanks and a sign are accepted, the conversion stops at the first
// character that does not fit, and no digits give 0. Integers keep the low
// 16 bits of the value, reals are rounded to float. Nothing is validated
// here; the dialogs refuse what cannot work.
//
// The conversions are pure functions of the text; the set and read
// functions below only move texts between them and a dialog's fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/messages.h"

namespace quarvel::dialogs {

// Characters of a number field that reading takes.
inline constexpr std::size_t kReadLength = 12;

// An integer as "%d" writes it.
std::string integerText(std::int64_t value);

// A real as "%f " writes it in the C locale (six decimals and a blank);
// "#NAN ", "#INF " or "-#INF " for a value that is not a finite number.
std::string realText(float value);

// The random seed as the layer-size dialog shows it: an integral value as the
// integer (-0 as "0"); a value below 1 in exponent form with at most five
// significant digits, trailing zeros dropped and a two-digit exponent (0.5
// as "5e-01"); any other value with at most five significant digits.
std::string seedText(float randomSeedValue);

// What a field of `limit` characters holds of `text`: its first characters.
std::string shownText(std::string_view text, int limit);

// The integer of a field's text: strtol of its first 12 characters, of which
// the low 16 bits are kept as a signed value ("70000" gives 4464,
// "999999999999" gives 4095).
std::int16_t integerFromText(std::string_view text);

// The real of a field's text: strtod of its first 12 characters, rounded to
// float ("0,5" gives 0: the comma ends the number).
float realFromText(std::string_view text);

// The settings dialog's language field: an uppercase "D" first selects
// German (offset 3000), anything else English (0); and the text it shows.
int languageFromText(std::string_view text);
std::string languageText(int languageOffset);

// A value shown in a field of `limit` characters and read back on Ok
// without typing: 0.0125 in 5 characters shows "0.012" and gives 0.012; a
// text that is not a number ("#NAN ") gives 0.
float realRoundTrip(float value, int limit);
std::int16_t integerRoundTrip(std::int64_t value, int limit);

// Sets the text limits of the fields of dialog `dialogId` (English or
// German id) as its template lists them.
void setFieldLimits(platform::Window dialog, int dialogId);

void setIntegerField(platform::Window dialog, int itemId, std::int64_t value);
void setRealField(platform::Window dialog, int itemId, float value);

std::int16_t readIntegerField(platform::Window dialog, int itemId);
float readRealField(platform::Window dialog, int itemId);
// A name field's whole text: names are never cut (a cut name would silently
// name another file).
std::string readNameField(platform::Window dialog, int itemId);

}  // namespace quarvel::dialogs
