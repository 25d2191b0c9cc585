/*
 * Checks whole-file reading and atomic writing against a real file system, with each test that
 * touches the disk working in a temporary folder of its own. The tests compare content, mode bits
 * and folder listings after each write, so a lost old file or a leftover temporary one shows up as
 * well as a wrong status. Failures are brought about by bad paths, a read-only folder, a tiny
 * tmpfs and a replaced fsync. The fsync switch and the umask belong to the whole process, so a
 * test that changes one must set it back before other tests write.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "datafiles/file_io.h"
#include "tests/datafiles/small_tmpfs.h"
#include "tests/support/read_only_folder.h"
#include "tests/support/temp_dir.h"

// The test program is linked with --wrap=fsync: every fsync of the program
// comes here, and a test can make it fail as a failing disk does.
namespace {
// Read by __wrap_fsync on each call. It is process-wide, so a test that leaves it true makes the
// synced writes of later tests fail too.
bool gFailFsync = false;
}  // namespace

// With --wrap=fsync the linker binds this name to the system's own fsync. C linkage is needed
// because the linker matches the plain symbol name, not a mangled C++ one.
extern "C" int __real_fsync(int fd);   // NOLINT(bugprone-reserved-identifier): named by the linker
extern "C" int __wrap_fsync(int fd) {  // NOLINT(bugprone-reserved-identifier): named by the linker
    if (gFailFsync) {
        // A failing fsync returns -1 and gives its reason in errno, so both are imitated. EIO is
        // the reason the failing-sync test later expects in the message.
        errno = EIO;
        return -1;
    }
    return __real_fsync(fd);
}

namespace quarvel {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;

// The mask 07777 drops the file type bits and keeps the permission bits with setuid, setgid and
// sticky. If stat fails, the failure is recorded and the zeroed struct gives mode 0. stat follows
// links, so a link would report the mode of its target.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Lists files, folders and dot files alike, without "." and "..", so a temporary file left under a
// hidden name is seen too. Subfolders are named but not entered.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives entries in no fixed order, and the tests compare whole vectors.
    std::sort(names.begin(), names.end());
    return names;
}

// Holds a umask for one scope. umask() returns the mask it replaces, which the destructor puts
// back, also when a failed ASSERT leaves the test early.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }

private:
    mode_t previous_;
};

TEST(ReadTextFile, ReadsEveryByteAsItIs) {
    TempDir dir;
    // The length is given because the text holds a NUL byte: built from the pointer alone, the
    // string would end after the 8 characters up to "\r\n" instead of taking all 12.
    const std::string content("N0.5 2\r\n\0x\t\n", 12);
    const std::string path = dir.write("bytes.txt", content);
    // Old text in the target shows that a read replaces it and does not append to it.
    std::string text = "old";
    ASSERT_TRUE(readTextFile(path, text).ok());
    EXPECT_EQ(text, content);
}

TEST(ReadTextFile, RefusesAMissingFileOrAFolderNamingIt) {
    TempDir dir;
    fs::create_directory(dir.path() / "folder");
    const struct {
        std::string path;
        int reason;
    } cases[] = {{dir.file("missing.dat"), ENOENT}, {dir.file("folder"), EISDIR}};
    for (const auto& c : cases) {
        // A failed read must leave the caller's text alone, which the last check of the loop
        // verifies.
        std::string text = "kept";
        const Status s = readTextFile(c.path, text);
        ASSERT_FALSE(s.ok()) << c.path;
        EXPECT_EQ(s.error().kind, ErrorKind::CannotOpen) << c.path;
        EXPECT_EQ(s.error().file, c.path);
        EXPECT_EQ(describe(s.error()), c.path + ": cannot be opened: " + std::strerror(c.reason));
        EXPECT_EQ(text, "kept");
    }
}

// The problem travels with the error, so that the desktop program can say it
// in the user's language.
TEST(FileProblems, ReadAndWriteNameWhatIsWrongWithThePath) {
    TempDir dir;
    fs::create_directory(dir.path() / "folder");
    const std::string plain = dir.write("plain.txt", "x");
    // 300 characters are more than the 255 that common Linux file systems allow for one name.
    const std::string longName = dir.file(std::string(300, 'n'));
    const struct {
        std::string path;
        FileProblem problem;
    } cases[] = {
        {dir.file("missing.dat"), FileProblem::DoesNotExist},
        {dir.file("no/such/folder/a.dat"), FileProblem::FolderDoesNotExist},
        {plain + "/a.dat", FileProblem::FolderDoesNotExist},  // a file where a folder is due
        {dir.file("folder"), FileProblem::IsAFolder},
        {longName, FileProblem::NameTooLong},
        {"", FileProblem::DoesNotExist},
    };
    for (const auto& c : cases) {
        std::string text;
        const Status read = readTextFile(c.path, text);
        ASSERT_FALSE(read.ok()) << c.path;
        EXPECT_EQ(read.error().problem, c.problem) << "read " << c.path;
        EXPECT_NE(read.error().systemError, 0) << c.path;
        // Writing to "missing.dat" would succeed, so a missing file is a problem for reading only.
        // The empty path is left out of the write check as well.
        if (c.path.empty() || c.problem == FileProblem::DoesNotExist) {
            continue;  // a missing file is simply created
        }
        const Status write = writeFileAtomically(c.path, "x");
        ASSERT_FALSE(write.ok()) << c.path;
        EXPECT_EQ(write.error().problem, c.problem) << "write " << c.path;
        EXPECT_NE(write.error().systemError, 0) << c.path;
    }
}

// Problems that a test running as root cannot cause, from their numbers.
TEST(FileProblems, FollowTheSystemsErrorNumber) {
    // Passes error numbers straight to fileProblem with one fixed path, so no such failure has to
    // happen. EACCES and EPERM share one problem, as do ENOSPC and EDQUOT; EROFS and EIO fall to
    // Other, and 0 means no problem at all.
    const struct {
        int err;
        FileProblem problem;
    } cases[] = {
        {EACCES, FileProblem::PermissionDenied},
        {EPERM, FileProblem::PermissionDenied},
        {ENOSPC, FileProblem::DiskFull},
        {EDQUOT, FileProblem::DiskFull},
        {EROFS, FileProblem::Other},
        {EIO, FileProblem::Other},
        {0, FileProblem::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileProblem("/tmp/a.dat", c.err), c.problem) << std::strerror(c.err);
    }
    // Root reads a file whatever its mode bits say, so taking all bits away makes a file
    // unreadable for an ordinary user only.
    if (::geteuid() != 0) {
        TempDir dir;
        const std::string path = dir.write("secret.dat", "1 2 3");
        ::chmod(path.c_str(), 0);
        std::string text;
        const Status s = readTextFile(path, text);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().problem, FileProblem::PermissionDenied);
        EXPECT_EQ(s.error().systemError, EACCES);
    }
}

TEST(WriteFileAtomically, GivesANewFileMode0666LessTheUmask) {
    // The expected mode is 0666 with the bits of the umask cleared: 027 takes write from the group
    // and everything from others, which gives 0640.
    const struct {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0644}, {077, 0600}, {0, 0666}, {027, 0640}};
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.file("new.str");
        {
            // The inner block ends the mask right after the write, so the checks that follow run
            // under the process's usual one.
            ScopedUmask mask(c.umask);
            ASSERT_TRUE(writeFileAtomically(path, "content\n").ok());
        }
        EXPECT_EQ(readFile(path), "content\n");
        EXPECT_EQ(modeOf(path), c.mode) << "umask " << std::oct << c.umask;
        // Nothing but the file itself is left in the folder.
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"new.str"});
    }
}

// A read-only file (0444) is replaced too: the rename needs only the folder
// to be writable.
TEST(WriteFileAtomically, KeepsTheModeOfTheFileItReplaces) {
    // Each of these modes lets the owner read, so readFile works below without root.
    for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0755), mode_t(0604), mode_t(0444), mode_t(0400)}) {
        TempDir dir;
        const std::string path = dir.write("old.str", "old content\n");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        {
            // Under this mask a newly created file could have 0600 at most. A result of 0755 or
            // 0604 therefore shows that the old mode was set explicitly and not left to file
            // creation.
            ScopedUmask mask(077);
            ASSERT_TRUE(writeFileAtomically(path, "new\n").ok());
        }
        EXPECT_EQ(readFile(path), "new\n");
        EXPECT_EQ(modeOf(path), mode) << std::oct << mode;
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"old.str"});
    }
}

TEST(WriteFileAtomically, FollowsSymbolicLinksAndReplacesTheirTarget) {
    TempDir dir;
    fs::create_directory(dir.path() / "sub");
    const std::string target = dir.write("sub/real.str", "old\n");
    // link.str -> sub/real.str (relative to the link's folder);
    // chain.str -> link.str; dangling.str -> sub/later.str, which does not exist.
    fs::create_symlink("sub/real.str", dir.path() / "link.str");
    // Unlike the other two links, this one names its target by the path from dir.file, so both
    // spellings of a target are followed.
    fs::create_symlink(dir.file("link.str"), dir.path() / "chain.str");
    fs::create_symlink("sub/later.str", dir.path() / "dangling.str");

    ASSERT_TRUE(writeFileAtomically(dir.file("link.str"), "through the link\n").ok());
    EXPECT_EQ(readFile(target), "through the link\n");
    // is_symlink looks at the link itself. A rename onto the link's own name would turn it into a
    // regular file and leave sub/real.str with its old text.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.str"));
    EXPECT_EQ(fs::read_symlink(dir.path() / "link.str"), "sub/real.str");

    ASSERT_TRUE(writeFileAtomically(dir.file("chain.str"), "through two links\n").ok());
    EXPECT_EQ(readFile(target), "through two links\n");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "chain.str"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.str"));

    ASSERT_TRUE(writeFileAtomically(dir.file("dangling.str"), "created\n").ok());
    EXPECT_EQ(readFile(dir.file("sub/later.str")), "created\n");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "dangling.str"));

    // The listing is of the folder that holds the real targets, and shows that three writes
    // through links left nothing else there.
    EXPECT_EQ(namesIn(dir.path() / "sub"), (std::vector<std::string>{"later.str", "real.str"}));
}

// A rename would put a regular file in the place of the pipe and its reader would get nothing, so
// the bytes must go into the existing target.
TEST(WriteFileAtomically, WritesIntoATargetThatIsNotARegularFile) {
    TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reading end is open first, so the writer does not wait for one.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The 14 bytes fit into the pipe's buffer, so the write can finish although nothing reads
    // until it has returned.
    const Status s = writeFileAtomically(fifo, "into the pipe\n");
    std::string received;
    char buffer[256];
    // Once the writer has closed its end, read gives 0 when the pipe is drained. Because of
    // O_NONBLOCK a pipe still open for writing gives -1 instead of waiting, and the loop ends then
    // too.
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) {
        received.append(buffer, std::size_t(n));
    }
    ::close(reader);
    // Checked after the reader is closed, since a failed ASSERT returns at once and would leave
    // the descriptor open.
    ASSERT_TRUE(s.ok()) << describe(s.error());
    EXPECT_EQ(received, "into the pipe\n");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"pipe"});
}

TEST(WriteFileAtomically, ReportsAFileThatCannotBeCreatedNamingIt) {
    TempDir dir;
    const std::string path = dir.file("no/such/folder/net.str");
    const Status s = writeFileAtomically(path, "x");
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, ErrorKind::CannotWrite);
    EXPECT_EQ(s.error().file, path);
    EXPECT_NE(describe(s.error()).find(path + ": cannot be written"), std::string::npos) << describe(s.error());
}

TEST(WriteFileAtomically, AReadOnlyFolderFailsAndKeepsTheEarlierFile) {
    TempDir dir;
    fs::create_directory(dir.path() / "ro");
    const std::string path = dir.write("ro/net.str", "earlier content\n");
    const std::string fresh = dir.file("ro/new.str");
    // The earlier file has to be written before this point. Being declared after dir, the guard is
    // destroyed before it.
    test::ReadOnlyFolder readOnly(dir.file("ro"));
    if (!readOnly.active()) {
        GTEST_SKIP() << "cannot make a folder read-only here (root without the right to mount)";
    }
    // One target exists and the other does not, so both replacing and creating are refused.
    for (const std::string& target : {path, fresh}) {
        const Status s = writeFileAtomically(target, "new content\n");
        ASSERT_FALSE(s.ok()) << target;
        EXPECT_EQ(s.error().kind, ErrorKind::CannotWrite);
        // The helper supplies the error number, so the test does not tie itself to one way of
        // making a folder read-only.
        EXPECT_EQ(s.error().systemError, readOnly.expectedError());
        EXPECT_EQ(describe(s.error()), target + ": cannot be written: " + std::strerror(readOnly.expectedError()));
    }
    EXPECT_EQ(readFile(path), "earlier content\n");
    EXPECT_EQ(namesIn(dir.path() / "ro"), std::vector<std::string>{"net.str"});
}

TEST(WriteFileAtomically, ADiskFullLeavesTheEarlierFileIntact) {
    TempDir dir;
    fs::create_directory(dir.path() / "small");
    test::SmallTmpfs disk(dir.file("small"), "16k");
    if (!disk.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    }
    const std::string path = dir.file("small/net.str");
    ASSERT_TRUE(writeFileAtomically(path, "earlier content\n").ok());
    // 64 KiB is four times the size of the disk, so the write runs out of space whatever the
    // earlier file takes up.
    const Status s = writeFileAtomically(path, std::string(std::size_t{64} * 1024, '7'));
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, ErrorKind::CannotWrite);
    EXPECT_EQ(s.error().file, path);
    EXPECT_EQ(s.error().problem, FileProblem::DiskFull);
    EXPECT_NE(describe(s.error()).find(path + ": cannot be written"), std::string::npos) << describe(s.error());
    EXPECT_EQ(readFile(path), "earlier content\n");
    EXPECT_EQ(namesIn(dir.path() / "small"), std::vector<std::string>{"net.str"});
    // The disk is usable again once the failed file is gone.
    EXPECT_TRUE(writeFileAtomically(path, "later content\n").ok());
    EXPECT_EQ(readFile(path), "later content\n");
}

// A set is written whole or not at all: when any file of it cannot be
// written, every earlier file stays and no temporary file is left.
TEST(WriteFilesAtomically, ReplacesEveryFileOfTheSetOrNone) {
    TempDir dir;
    fs::create_directory(dir.path() / "small");
    // Without the right to mount, "small" stays an ordinary folder and just the DiskFull case is
    // dropped. When mounted, the set spans two file systems, with a.dat on one and b.dat on the
    // other.
    test::SmallTmpfs disk(dir.file("small"), "16k");
    const std::string a = dir.file("a.dat"), b = dir.file("small/b.dat");
    struct Case {
        const char* name;
        std::string failing;  // the set's last file, which cannot be written
        std::string content;
    };
    std::vector<Case> cases{{"FolderMissing", dir.file("missing/c.dat"), "c\n"}};
    if (disk.mounted()) {
        cases.push_back({"DiskFull", dir.file("small/c.dat"), std::string(std::size_t{64} * 1024, '7')});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the earlier content again, so its result does not depend on the
        // case before.
        ASSERT_TRUE(writeFileAtomically(a, "earlier a\n").ok());
        ASSERT_TRUE(writeFileAtomically(b, "earlier b\n").ok());
        // The failing file comes last, after two that could be written. A writer that replaced
        // files one by one would already have changed a.dat and b.dat here.
        const Status s = writeFilesAtomically({{a, "later a\n"}, {b, "later b\n"}, {c.failing, c.content}});
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().kind, ErrorKind::CannotWrite);
        EXPECT_EQ(s.error().file, c.failing);
        EXPECT_EQ(readFile(a), "earlier a\n");
        EXPECT_EQ(readFile(b), "earlier b\n");
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"a.dat", "small"}));
        EXPECT_EQ(namesIn(dir.path() / "small"), std::vector<std::string>{"b.dat"});
    }
    // The same two files without the failing third go through, so it was the third that held them
    // back.
    ASSERT_TRUE(writeFilesAtomically({{a, "later a\n"}, {b, "later b\n"}}).ok());
    EXPECT_EQ(readFile(a), "later a\n");
    EXPECT_EQ(readFile(b), "later b\n");
    EXPECT_EQ(namesIn(dir.path() / "small"), std::vector<std::string>{"b.dat"});
}

TEST(WriteFileAtomically, WritesTheLongestNameTheFileSystemAllows) {
    TempDir dir;
    // NAME_MAX is 255: the temporary name beside it must not grow with it.
    const std::string name(255, 'n');
    const std::string path = dir.file(name);
    // Creating and replacing are both tried. A temporary name made by adding a suffix to this one
    // would pass 255 characters and be refused.
    ASSERT_TRUE(writeFileAtomically(path, "first\n").ok());
    const Status s = writeFileAtomically(path, "second\n");
    ASSERT_TRUE(s.ok()) << describe(s.error());
    EXPECT_EQ(readFile(path), "second\n");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{name});
}

TEST(WriteFileAtomically, AFailingSyncKeepsTheEarlierFileAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir.write("net.str", "earlier content\n");
    gFailFsync = true;
    const Status s = writeFileAtomically(path, "new content\n");
    // Reset before the first ASSERT, which would otherwise return from the test with the switch
    // still on.
    gFailFsync = false;
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, ErrorKind::CannotWrite);
    EXPECT_EQ(describe(s.error()), path + ": cannot be written: " + std::strerror(EIO));
    EXPECT_EQ(readFile(path), "earlier content\n");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"net.str"});
}

}  // namespace
}  // namespace quarvel
