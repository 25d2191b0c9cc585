/*
 * Builds the text from left to right, skipping an empty file or zero position; a line appears only
 * beside a value number.
 */
#include "engine/status.h"

namespace quarvel {

std::string describe(const Error& error) {
    std::string text;
    if (!error.file.empty()) {
        text = error.file + ": ";
    }
    if (error.value > 0) {
        text += "value " + std::to_string(error.value);
        if (error.line > 0) {
            text += " (line " + std::to_string(error.line) + ")";
        }
        text += " ";
    }
    text += error.detail;
    return text;
}

}  // namespace quarvel
