/*
 * Turns a message id, a language offset and values into finished text. formatMessage and
 * fileProblemText both add the offset to an id, fetch that string from the table with stringText
 * and let fillPlaceholders put the values in. An id the table lacks gives an empty text, not an
 * error.
 */
#include "resources/messages.h"

#include <algorithm>

#include "resources/resources.h"

namespace quarvel::resources {

std::string fillPlaceholders(std::string_view text, std::span<const std::string_view> args) {
    std::string out;
    out.reserve(text.size());
    std::size_t p = 0;
    while (p < text.size()) {
        const std::size_t open = text.find('{', p);
        if (open == std::string_view::npos) {
            break;
        }
        const std::size_t close = text.find('}', open);
        std::size_t n = 0;
        bool numbered = close != std::string_view::npos && close > open + 1;
        for (std::size_t k = open + 1; numbered && k < close; ++k) {
            numbered = text[k] >= '0' && text[k] <= '9';
            n = n * 10 + std::size_t(text[k] - '0');
        }
        // "{}", "{x}", "{0}" and a number beyond args are kept as text. Only the brace is copied,
        // so the search resumes right behind it: in "{a{1}" the inner {1} is still filled.
        if (!numbered || n < 1 || n > args.size()) {
            out.append(text, p, open + 1 - p);
            p = open + 1;
            continue;
        }
        out.append(text, p, open - p);
        // The value is not searched again, so a file name containing "{2}" stays as it is.
        out.append(args[n - 1]);
        p = close + 1;
    }
    out.append(text.substr(std::min(p, text.size())));
    return out;
}

std::string formatMessage(MessageId id, int languageOffset, std::span<const std::string_view> args) {
    return fillPlaceholders(stringText(int(id) + languageOffset), args);
}

std::string fileProblemText(FileProblem problem, int systemError, int languageOffset) {
    ReasonId reason = ReasonId::SystemError;
    switch (problem) {
        case FileProblem::DoesNotExist:
            reason = ReasonId::DoesNotExist;
            break;
        case FileProblem::FolderDoesNotExist:
            reason = ReasonId::FolderDoesNotExist;
            break;
        case FileProblem::PermissionDenied:
            reason = ReasonId::PermissionDenied;
            break;
        case FileProblem::IsAFolder:
            reason = ReasonId::IsAFolder;
            break;
        case FileProblem::NameTooLong:
            reason = ReasonId::NameTooLong;
            break;
        case FileProblem::DiskFull:
            reason = ReasonId::DiskFull;
            break;
        // These two keep SystemError, the one reason whose text shows the number: Other with 5 in
        // German reads string 5506, "Systemfehler 5".
        case FileProblem::None:
        case FileProblem::Other:
            break;
    }
    const std::string number = std::to_string(systemError);
    return fillPlaceholders(stringText(int(reason) + languageOffset), {number});
}

}  // namespace quarvel::resources
