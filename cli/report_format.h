// How the reports of quarvel-cli write numbers: floats as the shortest text
// that reads back to the same float, in text and in JSON, and printf-style
// lines collected into a string for the command to print.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace quarvel::cli {

// The shortest text that reads back to the same float ("0.1", "1e+30").
std::string shortest(float value);

// JSON number of a float: the shortest text that reads back to the same
// float; null for a value that is not finite (JSON has no such numbers).
nlohmann::json floatJson(float value);

// Appends printf's text of `format` and the values to `out`.
[[gnu::format(printf, 2, 3)]] void appendf(std::string& out, const char* format, ...);

}  // namespace quarvel::cli
