// Failures of core operations, returned to the caller.
//
// The core never prints and never ends the process. Every failure is found
// where it happens and returned as an Error that names its kind, the file (if
// any), and for readers the position of the offending value. The caller decides
// how to show it: the batch front end prints describe() and exits with
// exitStatus, the desktop program shows a message box in the user's language.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace quarvel {

enum class ErrorKind {
    CannotOpen,         // file missing or unreadable
    NotANumber,         // a token that is not a number where one is due
    NotFinite,          // a number that is not finite ("inf", "nan", "1e999") where one is due
    EndedEarly,         // the file ends before all values were read
    NotAStructureFile,  // a structure file that does not begin with "N"
    BadShape,           // sizes or counts that cannot make a network or pattern set
    CannotWrite,        // output file cannot be created or written
    OutOfMemory,        // an allocation failed or its size overflows
    NotReady,           // the operation needs something that is not there yet
    TooManyWeights,     // a structure file declares more weights than it can hold
    Diverged,           // a training whose weights stopped being finite numbers
};

// Why a file could not be opened or written, for a message in the user's
// language. Other: see Error::systemError.
enum class FileProblem {
    None,
    DoesNotExist,
    FolderDoesNotExist,  // or a part of the path is not a folder
    PermissionDenied,
    IsAFolder,
    NameTooLong,
    DiskFull,
    Other,
};

// Exit statuses of the batch front end, kept from the program's history:
// the training-data and memory failures ended it with -1, a structure file
// without its "N" with -2.
inline constexpr int kExitTrainingData = 255;
inline constexpr int kExitNotAStructureFile = 254;
inline constexpr int kExitFailure = 1;

struct Error {
    ErrorKind kind;
    std::string file;        // empty when no file is involved
    std::int64_t value = 0;  // 1-based number of the value in the file, 0 if none
    std::int64_t line = 0;   // 1-based line of that value, 0 if none
    std::string detail;      // what is wrong, in words
    int exitStatus = kExitFailure;
    // CannotOpen and CannotWrite: why, and the system's error number.
    FileProblem problem = FileProblem::None;
    int systemError = 0;
    // EndedEarly of a training data file: the values it holds and the values
    // due (observations times inputs and targets); 0 for other files.
    std::int64_t valuesFound = 0;
    std::int64_t valuesNeeded = 0;
};

// One English sentence, e.g. "train.dat: value 17 (line 5) is not a number":
// the file, the value's position when known, then the detail.
std::string describe(const Error& error);

// The result of an operation that returns nothing else: success or one Error.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : error_(std::move(error)) {}  // NOLINT: implicit on purpose

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *error_; }

private:
    std::optional<Error> error_;
};

inline Status success() {
    return {};
}

}  // namespace quarvel
