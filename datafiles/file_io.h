// Opening and whole-file reading of input files; safe replacement of output
// files, one at a time or as a set. A failed read leaves the text it was given
// as it was; a failed write leaves an earlier file intact.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/status.h"

namespace quarvel {

// The problem that the system's error number `err` means for an operation
// on `path`; a missing file is told apart from a missing folder by looking.
FileProblem fileProblem(const std::string& path, int err);

// Opens the file `path` for reading into `in`. Fails with CannotOpen naming
// the file and its problem (a folder too). `regularSize`, when given, is set
// to the file's size when it is a regular file and left empty otherwise (a
// pipe, a device), for readers that check what a file can hold.
Status openTextFile(const std::string& path, std::ifstream& in, std::optional<std::uint64_t>* regularSize = nullptr);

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

// One file of a set to write.
struct FileContent {
    std::string path;
    std::string content;
};

// Writes the files of a set that belong together, each as
// writeFileAtomically does, so that a failure leaves no mixed set of old and
// new files: every file goes to its temporary file first, and only when all
// are complete are they renamed into place. A failure before that (cannot
// create, disk full) leaves every earlier file as it was and no temporary
// file. Only a rename refused after others were done (the folder was made
// read-only meanwhile) can leave a mixed set; renames within a folder do not
// fail otherwise.
Status writeFilesAtomically(const std::vector<FileContent>& files);

}  // namespace quarvel
