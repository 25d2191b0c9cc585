// The texts of the program's message boxes in the current language, with
// their values put in. A text's placeholders {1}, {2}, ... are numbered, so
// that a language may place the values in its own order. Needs no window
// system: the texts come straight from the string table.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "engine/status.h"
#include "resources/ids.h"

namespace quarvel::resources {

// `text` with each {n} replaced by args[n - 1], however many there are; a
// placeholder without a value stays as it is.
std::string fillPlaceholders(std::string_view text, std::span<const std::string_view> args);
inline std::string fillPlaceholders(std::string_view text, std::initializer_list<std::string_view> args) {
    return fillPlaceholders(text, std::span(args.begin(), args.size()));
}

// String `id` + languageOffset, whole, with its placeholders filled.
std::string formatMessage(MessageId id, int languageOffset, std::span<const std::string_view> args);
inline std::string formatMessage(MessageId id, int languageOffset, std::initializer_list<std::string_view> args = {}) {
    return formatMessage(id, languageOffset, std::span(args.begin(), args.size()));
}

// Why a file cannot be opened or written, in the language: "it does not
// exist", "the disk is full", ... or "system error N" for a problem without
// words of its own (N the system's error number).
std::string fileProblemText(FileProblem problem, int systemError, int languageOffset);

}  // namespace quarvel::resources
