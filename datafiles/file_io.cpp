#include "datafiles/file_io.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <sstream>

namespace quarvel {

namespace {

std::string folderOf(const std::string& path);

Status writeError(const std::string& path, int err) {
    return Error{
        ErrorKind::CannotWrite, path, 0, 0, std::string("cannot be written: ") + std::strerror(err), kExitFailure,
        fileProblem(path, err), err};
}

bool writeAll(int fd, const std::string& content) {
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += n;
        left -= std::size_t(n);
    }
    return true;
}

// The file a path finally names: symbolic links followed, also a dangling
// one (its target is then created).
std::string resolveLinks(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return current;
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), target, sizeof target - 1);
        if (n < 0) {
            return current;
        }
        target[n] = '\0';
        if (target[0] == '/') {
            current = target;
        } else {
            const auto slash = current.rfind('/');
            current = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + target;
        }
    }
    return current;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// ".qv-" and 8 characters from [a-z0-9], random per call and per process.
std::string temporaryName() {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != ssize_t(sizeof bits)) {
        bits = 0;
    }
    // Without random bytes the process id and a counter still differ from
    // every other writer's; O_EXCL and the retry settle the rest.
    std::uint64_t mixed = bits ^ (std::uint64_t(::getpid()) << 32) ^ counter.fetch_add(0x9E3779B97F4A7C15u);
    std::string name = ".qv-";
    for (int k = 0; k < 8; ++k) {
        name += kAlphabet[mixed % 36];
        mixed /= 36;
    }
    return name;
}

}  // namespace

FileProblem fileProblem(const std::string& path, int err) {
    switch (err) {
        case 0:
            return FileProblem::None;
        case ENOENT: {
            struct stat info {};
            const bool folderThere = ::stat(folderOf(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
            return folderThere ? FileProblem::DoesNotExist : FileProblem::FolderDoesNotExist;
        }
        case ENOTDIR:
            return FileProblem::FolderDoesNotExist;
        case EACCES:
        case EPERM:
            return FileProblem::PermissionDenied;
        case EISDIR:
            return FileProblem::IsAFolder;
        case ENAMETOOLONG:
            return FileProblem::NameTooLong;
        case ENOSPC:
        case EDQUOT:
            return FileProblem::DiskFull;
        default:
            return FileProblem::Other;
    }
}

Status openTextFile(const std::string& path, std::ifstream& in, std::optional<std::uint64_t>* regularSize) {
    errno = 0;
    in.open(path, std::ios::binary);
    const int openError = errno;
    // A folder opens as a stream but cannot be read; say so, not a stale errno.
    struct stat info {};
    const bool known = in && ::stat(path.c_str(), &info) == 0;
    const bool folder = known && S_ISDIR(info.st_mode);
    if (!in || folder) {
        in.close();
        const int err = folder ? EISDIR : openError;
        // A stream that fails without an error number has found no file.
        const int problem = err != 0 ? err : ENOENT;
        return Error{ErrorKind::CannotOpen,
                     path,
                     0,
                     0,
                     std::string("cannot be opened: ") + (err ? std::strerror(err) : "no such file"),
                     kExitFailure,
                     fileProblem(path, problem),
                     problem};
    }
    if (regularSize != nullptr) {
        *regularSize =
            known && S_ISREG(info.st_mode) ? std::optional<std::uint64_t>(std::uint64_t(info.st_size)) : std::nullopt;
    }
    return success();
}

Status readTextFile(const std::string& path, std::string& text) {
    std::ifstream in;
    if (Status s = openTextFile(path, in); !s) {
        return s;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = std::move(buffer).str();
    return success();
}

namespace {

// A file of a set being written: its content is in the temporary file, or,
// for a target that is not a regular file, still to be written in place.
struct StagedFile {
    std::string path;
    std::string target;
    std::string temporary;  // empty: written in place when committed
    const std::string* content = nullptr;
};

Status writeInPlace(const StagedFile& file) {
    const int fd = ::open(file.target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        return writeError(file.path, errno);
    }
    const bool ok = writeAll(fd, *file.content);
    const int err = errno;
    ::close(fd);
    return ok ? success() : writeError(file.path, err);
}

// Writes the content into a new temporary file beside the target and syncs
// it; on failure no temporary file is left.
Status stage(const std::string& path, const std::string& content, StagedFile& out) {
    out = StagedFile{path, resolveLinks(path), "", &content};
    const std::string& target = out.target;
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        // A device or a pipe cannot be replaced by renaming; write into it.
        return success();
    }

    // The temporary name has a fixed short length, so that every name the
    // file system allows for the target can be written beside it.
    const std::string folder = folderOf(target);
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder + "/" + temporaryName();
        // Mode 0666 is reduced by the umask as for any new file.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return writeError(path, errno);
        }
    }
    if (fd < 0) {
        return writeError(path, EEXIST);
    }
    bool ok = writeAll(fd, content);
    int err = errno;
    if (ok && exists && ::fchmod(fd, existing.st_mode & 07777) != 0) {
        // Keeping the old mode is a courtesy; a failure to do so is no reason
        // to lose the new content.
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return writeError(path, err);
    }
    out.temporary = temporary;
    return success();
}

void discard(const StagedFile& file) {
    if (!file.temporary.empty()) {
        ::unlink(file.temporary.c_str());
    }
}

// Puts the staged content in place; on failure the temporary file is removed.
Status commit(const StagedFile& file) {
    if (file.temporary.empty()) {
        return writeInPlace(file);
    }
    if (::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
        const int err = errno;
        discard(file);
        return writeError(file.path, err);
    }
    return success();
}

}  // namespace

Status writeFileAtomically(const std::string& path, const std::string& content) {
    StagedFile file;
    if (Status s = stage(path, content, file); !s) {
        return s;
    }
    return commit(file);
}

Status writeFilesAtomically(const std::vector<FileContent>& files) {
    std::vector<StagedFile> staged(files.size());
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (Status s = stage(files[k].path, files[k].content, staged[k]); !s) {
            for (std::size_t j = 0; j < k; ++j) {
                discard(staged[j]);
            }
            return s;
        }
    }
    for (std::size_t k = 0; k < staged.size(); ++k) {
        if (Status s = commit(staged[k]); !s) {
            for (std::size_t j = k + 1; j < staged.size(); ++j) {
                discard(staged[j]);
            }
            return s;
        }
    }
    return success();
}

}  // namespace quarvel
