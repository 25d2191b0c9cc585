// Whole-file reading and safe replacement of output files. A failed read
// leaves the text it was given as it was; a failed write leaves an earlier
// file intact.
#pragma once

#include <string>

#include "engine/status.h"

namespace quarvel {

// The problem that the system's error number `err` means for an operation
// on `path`; a missing file is told apart from a missing folder by looking.
FileProblem fileProblem(const std::string& path, int err);

// Reads the whole file into `text`. Fails with CannotOpen naming the file and
// its problem.
Status readTextFile(const std::string& path, std::string& text);

// Writes `content` as the file `path` without ever leaving a half-written
// file: the bytes go to a temporary file in the same folder (".qv-" and 8
// random characters, so that a target name of any length the file system
// allows can be written), which is synced and renamed over the target only
// when complete. A failure (cannot create,
// disk full) is returned naming the file, and an earlier file of that name is
// left as it was. The new file gets mode 0666 less the umask, or the mode of
// the file it replaces; a symbolic link is followed and its target replaced;
// an existing target that is not a regular file (a device, a pipe) is written
// in place. A failure carries its problem (the disk full, the folder missing,
// ...) beside the words.
Status writeFileAtomically(const std::string& path, const std::string& content);

}  // namespace quarvel
