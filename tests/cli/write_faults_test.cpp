// quarvel-cli's output files under faults from outside the program: killed
// while it writes, several processes writing the same file, a read-only file
// or folder, symbolic links, a set of files of which one cannot be written.
// Whatever happens, a target is the earlier file or the complete new one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/run_cli.h"
#include "tests/support/read_only_folder.h"
#include "tests/support/temp_dir.h"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kEarlier = "the earlier file\n";

std::string repeated(const std::string& value, int count, const std::string& separator) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        text += value + separator;
    }
    return text;
}

// `new` for a network of `inputs` inputs and as many outputs, trained one
// cycle on one pattern: a structure file of about 12 bytes per weight.
std::vector<std::string> newArgs(const TempDir& dir, int units, int seed, const std::string& save) {
    const std::string training = dir.file("training.dat");
    if (!fs::exists(training)) {
        dir.write("training.dat", repeated("0.5", 2 * units, " ") + "\n");
    }
    const std::string n = std::to_string(units);
    return {"new",
            "--training",
            training,
            "--observations",
            "1",
            "--inputs",
            n,
            "--outputs",
            n,
            "--seed",
            std::to_string(seed),
            "--learn-rate",
            "0.5",
            "--tolerance",
            "0",
            "--max-cycles",
            "0",
            "--save",
            save};
}

// `propagate` of 50 000 records through an 11-11 network: a result file of
// about 10 MB.
std::vector<std::string> propagateArgs(const TempDir& dir, const std::string& result) {
    const std::string structure = dir.file("small.str");
    if (!fs::exists(structure)) {
        EXPECT_EQ(runCli(newArgs(dir, 11, 5, structure)).exitStatus, 0);
        std::string data;
        for (int k = 0; k < 50000; ++k) {
            data += repeated("0.5", 11, " ") + "\n";
        }
        dir.write("records.dat", data);
    }
    return {"propagate", "--structure", structure, "--data", dir.file("records.dat"), "--result", result};
}

// The names in `folder` that begin with ".qv-": the temporary files.
std::vector<std::string> temporaryFiles(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".qv-", 0) == 0) {
            names.push_back(name);
        }
    }
    return names;
}

// The bytes written so far: the largest temporary file, or the target when
// it is no longer the earlier file (a writer that wrote in place would show
// here).
std::uintmax_t bytesWritten(const fs::path& folder, const fs::path& target) {
    std::uintmax_t largest = 0;
    std::vector<fs::path> files{target};
    for (const std::string& name : temporaryFiles(folder)) {
        files.push_back(folder / name);
    }
    for (const fs::path& file : files) {
        std::error_code gone;  // renamed meanwhile
        const std::uintmax_t size = fs::file_size(file, gone);
        if (!gone && !(file == target && size == kEarlier.size())) {
            largest = std::max(largest, size);
        }
    }
    return largest;
}

// When the writer is killed: after a share of the time an uninterrupted run
// takes, or as soon as a share of the new file's bytes is written (0: as
// soon as there is a temporary file).
struct Moment {
    double shareOfRun = -1;
    double shareOfFile = -1;
};

// Waits for the moment; for one of the file, at most three runs' time.
void waitFor(const Moment& moment, const fs::path& target, Clock::duration run, std::uintmax_t size) {
    const auto start = Clock::now();
    if (moment.shareOfRun >= 0) {
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(run * moment.shareOfRun));
        return;
    }
    const auto bytes = std::uintmax_t(double(size) * moment.shareOfFile);
    const fs::path folder = target.parent_path();
    while (Clock::now() - start < 3 * run + std::chrono::seconds(1)) {
        if ((bytes == 0 && !temporaryFiles(folder).empty()) || (bytes > 0 && bytesWritten(folder, target) >= bytes)) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

struct KillCase {
    const char* name;
    bool result;  // a result file by propagate, else a structure file by new
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

class CliKilledWhileWriting : public ::testing::TestWithParam<KillCase> {};

// kill -9 at moments from the start to after the rename: the target is the
// earlier file to the byte or the complete new one. A kill before the rename
// leaves its temporary file (".qv-" and 8 characters), and only that: no
// process is left to remove it.
TEST_P(CliKilledWhileWriting, LeavesTheEarlierOrTheCompleteNewFile) {
    TempDir dir;
    fs::create_directory(dir.path() / "out");
    const std::string target = dir.file("out/target");
    const std::string reference = dir.file("reference");
    auto args = [&](const std::string& save) {
        return GetParam().result ? propagateArgs(dir, save) : newArgs(dir, 1000, 3, save);
    };
    args(reference);  // writes the inputs
    const auto start = Clock::now();
    ASSERT_EQ(runCli(args(reference)).exitStatus, 0);
    const Clock::duration run = Clock::now() - start;
    const std::string complete = readFile(reference);
    ASSERT_GT(complete.size(), 5'000'000u);

    const Moment moments[] = {{0.0, -1}, {0.25, -1}, {0.5, -1}, {0.75, -1}, {1.0, -1}, {-1, 0.0}, {-1, 0.5}, {-1, 0.9}};
    int earlier = 0, renewed = 0;
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.shareOfRun >= 0 ? "after " + std::to_string(moment.shareOfRun) + " of a run"
                                            : "at " + std::to_string(moment.shareOfFile) + " of the file");
        for (const std::string& name : temporaryFiles(dir.path() / "out")) {
            fs::remove(dir.path() / "out" / name);
        }
        dir.write("out/target", kEarlier);
        const pid_t pid = startCli(args(target));
        ASSERT_GT(pid, 0);
        waitFor(moment, target, run, complete.size());
        ::kill(pid, SIGKILL);
        const int status = waitCli(pid);
        EXPECT_TRUE(status == 0 || status == 128 + SIGKILL) << status;

        const std::string now = readFile(target);
        const std::vector<std::string> left = temporaryFiles(dir.path() / "out");
        std::size_t names = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path() / "out")) {
            ++names;
        }
        EXPECT_EQ(names, 1 + left.size()) << "only the target and temporary files";
        if (now == complete) {
            ++renewed;
            EXPECT_TRUE(left.empty()) << left.front();
        } else {
            ++earlier;
            EXPECT_EQ(now, kEarlier) << "neither the earlier nor the new file (" << now.size() << " bytes)";
            EXPECT_LE(left.size(), 1u);
        }
    }
    RecordProperty("earlier", earlier);
    RecordProperty("new", renewed);
}

INSTANTIATE_TEST_SUITE_P(LargeFiles, CliKilledWhileWriting,
                         ::testing::Values(KillCase{"StructureFile", false}, KillCase{"ResultFile", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Six processes write the same structure file at once, each with its own
// seed: the file is afterwards one of theirs, whole, and no temporary file
// is left. The same runs into files of their own give the candidates.
TEST(CliConcurrentWriters, LeaveOneCompleteFile) {
    TempDir dir;
    const std::string shared = dir.file("shared.str");
    constexpr int kWriters = 6;
    std::vector<pid_t> pids;
    for (int seed = 1; seed <= kWriters; ++seed) {
        pids.push_back(startCli(newArgs(dir, 400, seed, shared)));
        pids.push_back(startCli(newArgs(dir, 400, seed, dir.file("own" + std::to_string(seed) + ".str"))));
    }
    for (pid_t pid : pids) {
        EXPECT_EQ(waitCli(pid), 0);
    }
    std::set<std::string> candidates;
    for (int seed = 1; seed <= kWriters; ++seed) {
        candidates.insert(readFile(dir.file("own" + std::to_string(seed) + ".str")));
    }
    ASSERT_EQ(candidates.size(), std::size_t(kWriters)) << "the seeds give different files";
    EXPECT_EQ(candidates.count(readFile(shared)), 1u) << "the shared file is none of the writers' files whole";
    EXPECT_TRUE(temporaryFiles(dir.path()).empty());
}

mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(CliOutputTargets, AReadOnlyFileIsReplacedAndKeepsItsMode) {
    TempDir dir;
    const std::string path = dir.write("net.str", kEarlier);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const CliRun run = runCli(newArgs(dir, 2, 7, path));
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(readFile(path).substr(0, 1), "N");
    EXPECT_EQ(modeOf(path), mode_t(0444));
    EXPECT_TRUE(temporaryFiles(dir.path()).empty());
}

// Each command that writes, into a folder that cannot be written: the
// message names the file and the reason, the earlier file stays.
TEST(CliOutputTargets, AReadOnlyFolderFailsNamingTheFileAndKeepsTheEarlierOne) {
    TempDir dir;
    fs::create_directory(dir.path() / "ro");
    const std::string structure = dir.file("net.str");
    ASSERT_EQ(runCli(newArgs(dir, 2, 7, structure)).exitStatus, 0);
    dir.write("records.dat", "0.5 0.5\n");
    dir.write("series.txt", "1\n2\n3\n4\n");
    const std::string target = dir.write("ro/target", kEarlier);
    const struct {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"new", newArgs(dir, 2, 7, target)},
        {"train",
         {"train", "--structure", structure, "--training", dir.file("training.dat"), "--observations", "1",
          "--learn-rate", "0.5", "--tolerance", "0", "--max-cycles", "0", "--save", target}},
        {"propagate", {"propagate", "--structure", structure, "--data", dir.file("records.dat"), "--result", target}},
        {"series",
         {"series", "--input", dir.file("series.txt"), "--inputs", "1", "--outputs", "1", "--train-count", "1",
          "--training", target}},
    };
    ReadOnlyFolder readOnly(dir.file("ro"));
    if (!readOnly.active()) {
        GTEST_SKIP() << "cannot make a folder read-only here (root without the right to mount)";
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitStatus, 1) << run.err;
        EXPECT_NE(run.err.find(target + ": cannot be written: " + std::strerror(readOnly.expectedError())),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(readFile(target), kEarlier);
    }
}

// A structure file saved through a link, a chain of links and a dangling
// link: the file at the end is replaced (or created), every link stays.
TEST(CliOutputTargets, ASymbolicLinkIsWrittenThroughAndKept) {
    TempDir dir;
    fs::create_directory(dir.path() / "real");
    const std::string direct = dir.file("direct.str");
    ASSERT_EQ(runCli(newArgs(dir, 2, 7, direct)).exitStatus, 0);
    dir.write("real/net.str", kEarlier);
    fs::create_symlink("real/net.str", dir.path() / "link.str");
    fs::create_symlink(dir.file("link.str"), dir.path() / "chain.str");
    fs::create_symlink("real/later.str", dir.path() / "dangling.str");
    const struct {
        const char* link;
        const char* file;
    } cases[] = {{"link.str", "real/net.str"}, {"chain.str", "real/net.str"}, {"dangling.str", "real/later.str"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        dir.write("real/net.str", kEarlier);
        const CliRun run = runCli(newArgs(dir, 2, 7, dir.file(c.link)));
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(readFile(dir.file(c.file)), readFile(direct));
        EXPECT_TRUE(fs::is_symlink(dir.path() / c.link));
    }
    EXPECT_EQ(fs::read_symlink(dir.path() / "link.str"), "real/net.str");
    EXPECT_TRUE(temporaryFiles(dir.path()).empty());
    EXPECT_TRUE(temporaryFiles(dir.path() / "real").empty());
}

// series writes its files as a set: when the last cannot be written, the
// earlier ones are the files that were there before, and none is left half.
TEST(CliOutputTargets, SeriesReplacesAllItsFilesOrNone) {
    TempDir dir;
    dir.write("series.txt", "1\n2\n3\n4\n5\n6\n");
    const std::string training = dir.write("t.dat", "earlier training\n");
    const std::string propagation = dir.write("p.dat", "earlier propagation\n");
    const std::string real = dir.file("missing/r.dat");
    const CliRun run =
        runCli({"series", "--input", dir.file("series.txt"), "--inputs", "1", "--outputs", "1", "--train-count", "2",
                "--training", training, "--propagation", propagation, "--real", real});
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_NE(run.err.find(real + ": cannot be written"), std::string::npos) << run.err;
    EXPECT_EQ(readFile(training), "earlier training\n");
    EXPECT_EQ(readFile(propagation), "earlier propagation\n");
    EXPECT_TRUE(temporaryFiles(dir.path()).empty());
}

}  // namespace
}  // namespace quarvel::test
