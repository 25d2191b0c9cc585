// Whole-file reading and safe replacement of output files.
#pragma once

#include <string>

#include "engine/status.h"

namespace quarvel {

// Reads the whole file into `text`. Fails with CannotOpen naming the file.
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
// in place.
Status writeFileAtomically(const std::string& path, const std::string& content);

}  // namespace quarvel
