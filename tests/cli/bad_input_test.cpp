// quarvel-cli compare and series, end to end, on the bad inputs a campaign
// against them found: each is refused with the file, the line and what is
// wrong, and nothing is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/run_cli.h"
#include "tests/support/temp_dir.h"

namespace quarvel::test {
namespace {

// Both forecast results below end with this row; the plain results have none.
const std::string kSteps = "##########################\n";

// One bad file and the command that must refuse it. The file may take the name of one of the good
// files that the test writes first, as ObservedNan does with real.dat, and so replace it.
struct BadFileCase {
    const char* name;
    const char* file;  // written into the test's folder
    std::string content;
    std::vector<std::string> args;  // "@dir/" expands to the test's folder
    std::vector<std::string> says;  // every part must be in the message
};

// GoogleTest finds this by the argument's namespace and prints the case's name. Without it, a
// failure would show the struct as raw bytes.
void PrintTo(const BadFileCase& c, std::ostream* os) {
    *os << c.name;
}

class CliBadFiles : public ::testing::TestWithParam<BadFileCase> {};

// Lays out a folder of good files, puts the case's bad one among them and runs the program on it.
// As the other files are good, the refusal can be pinned on the bad one, and the message must name
// its path.
TEST_P(CliBadFiles, AreRefusedNamingFileLineAndProblem) {
    TempDir dir;
    dir.write("real.dat", "0.5\n0.6\n0.7\n");
    dir.write("series.txt", "1\n2\n3\n4\n");
    dir.write("t.dat", "earlier training\n");
    dir.write("r.erg", "1 1\n0.1          0.5 \n");
    // Has to come before the next write, since the virtual cases put their file into this folder.
    std::filesystem::create_directory(dir.file("virt"));
    // Written last, so that a case's content wins over a good file of the same name.
    const std::string path = dir.write(GetParam().file, GetParam().content);
    std::vector<std::string> args;
    for (const std::string& a : GetParam().args) {
        // rfind with position 0 matches only at the start of the argument, and 5 is the length of
        // "@dir/". So "@dir/t.dat" becomes the path of t.dat in the test's folder, while "--real"
        // passes unchanged.
        args.push_back(a.rfind("@dir/", 0) == 0 ? dir.file(a.substr(5)) : a);
    }
    const CliRun run = runCli(args);
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    // Nothing may reach standard output, not even a partial result from the lines before the bad
    // one.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(path + ": "), std::string::npos) << run.err;
    for (const std::string& part : GetParam().says) {
        EXPECT_NE(run.err.find(part), std::string::npos) << "wanted: " << part << "\n" << run.err;
    }
    // The series cases name this file as their training output, so its old content shows that the
    // refusal came before anything was written.
    EXPECT_EQ(readFile(dir.file("t.dat")), "earlier training\n");
}

// The arguments keep the "@dir/" mark because the cases are built before a test has its folder;
// the test body puts the real path in.
std::vector<std::string> compareResult(const char* file) {
    return {"compare", "--real", "@dir/real.dat", "--result", std::string("@dir/") + file};
}
// Compares against a folder of results instead of a single one; the virtual cases place their bad
// virt1a.erg there.
const std::vector<std::string> kCompareVirtual{"compare", "--real", "@dir/real.dat", "--virtual-dir", "@dir/virt"};
// The smallest split, one input, one output and one training pattern, so that a refusal comes from
// the file's content. Options in more go to the end, such as --column 2 to read the value column
// of a csv file, or --scale none.
std::vector<std::string> series(const char* file, std::vector<std::string> more = {}) {
    std::vector<std::string> args{
        "series",     "--input",   std::string("@dir/") + file, "--inputs", "1", "--outputs", "1", "--train-count", "1",
        "--training", "@dir/t.dat"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// A forecast result whose header gives more outputs than inputs would have
// its first step's outputs copied from before its inputs.
INSTANTIATE_TEST_SUITE_P(ForecastHeaderBeyondItsInputs, CliBadFiles,
                         ::testing::Values(BadFileCase{"ThreeOutputsForOneInput",
                                                       "mn.erg",
                                                       "1 3\n0.5 \n0.1 0.2 0.3 \n" + kSteps,
                                                       compareResult("mn.erg"),
                                                       {"line 1: the header gives 3 outputs for 1 input"}},
                                           BadFileCase{"NoInputs",
                                                       "zero.erg",
                                                       "0 2\n\n0.1 0.2 \n" + kSteps,
                                                       compareResult("zero.erg"),
                                                       {"line 1: the header gives 2 outputs for 0 inputs"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts that no writer produces: beyond an int, not numbers, not whole.
INSTANTIATE_TEST_SUITE_P(
    HeaderCountsNotWholeNumbersInRange, CliBadFiles,
    ::testing::Values(
        BadFileCase{
            "Huge", "huge.erg", "1e30 1\n0.1          0.5 \n", compareResult("huge.erg"), {"line 1:", "'1e30'"}},
        BadFileCase{
            "NotANumber", "nan.erg", "nan 1\n0.1          0.5 \n", compareResult("nan.erg"), {"line 1:", "'nan'"}},
        BadFileCase{
            "Fraction", "half.erg", "1 1.5\n0.1          0.5 \n", compareResult("half.erg"), {"line 1:", "'1.5'"}},
        BadFileCase{"Negative", "neg.erg", "-3 1\n0.1          0.5 \n", compareResult("neg.erg"), {"line 1:", "'-3'"}},
        BadFileCase{
            "VirtualHuge", "virt/virt1a.erg", "1 1e30\n0.1          0.5 ", kCompareVirtual, {"line 1:", "'1e30'"}},
        BadFileCase{
            "VirtualNotANumber", "virt/virt1a.erg", "nan 1\n0.1          0.5 ", kCompareVirtual, {"line 1:", "'nan'"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Values that are not finite numbers: scanf reads them, the program may not.
INSTANTIATE_TEST_SUITE_P(NonFiniteValues, CliBadFiles,
                         ::testing::Values(BadFileCase{"SeriesColumnNan",
                                                       "s.csv",
                                                       "year,value\n2000,1\n2001,nan\n2002,3\n",
                                                       series("s.csv", {"--column", "2"}),
                                                       {"line 3, column 2: 'nan' is not a finite number"}},
                                           BadFileCase{"SeriesOverflow",
                                                       "s.txt",
                                                       "1\n2\n 1e999\n4\n",
                                                       series("s.txt"),
                                                       {"line 3, column 2: '1e999' is not a finite number"}},
                                           BadFileCase{"SeriesInfinity",
                                                       "s.txt",
                                                       "1\n-inf\n3\n",
                                                       series("s.txt", {"--scale", "none"}),
                                                       {"line 2, column 1: '-inf' is not a finite number"}},
                                           BadFileCase{"SeriesScaledPastTheLargestFloat",
                                                       "s.txt",
                                                       "0\n1\n1e10\n4\n",
                                                       series("s.txt", {"--scale", "0,1e-30"}),
                                                       {"value 3 (1e+10) lies too far outside the scale 0..1e-30"}},
                                           BadFileCase{"ObservedNan",
                                                       "real.dat",
                                                       "0.5 nan\n0.6\n",
                                                       {"compare", "--real", "@dir/real.dat", "--result", "@dir/r.erg"},
                                                       {"line 1, column 5: 'nan' is not a finite number"}},
                                           BadFileCase{"ForecastInfinity",
                                                       "r.erg",
                                                       "1 1\n0.1          inf \n",
                                                       compareResult("r.erg"),
                                                       {"line 2:", "value 2 is not a finite number"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines longer than any file of these kinds holds are refused, not collected.
INSTANTIATE_TEST_SUITE_P(LinesBeyondOneMebibyte, CliBadFiles,
                         ::testing::Values(BadFileCase{"ResultFile",
                                                       "long.erg",
                                                       "1 1\n" + std::string(1 << 21, ' ') + "0.1 0.5 \n",
                                                       compareResult("long.erg"),
                                                       {"line 2: is longer than 1 MiB"}},
                                           BadFileCase{"SeriesFile",
                                                       "long.txt",
                                                       "1\n2\n" + std::string(1 << 21, ' ') + "3\n4\n",
                                                       series("long.txt"),
                                                       {"line 3: is longer than 1 MiB"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// series writes its files as a set: when one cannot be written, none is
// replaced, and no temporary file is left behind.
TEST(CliSeries, WritesAllItsFilesOrNone) {
    // The folder starts with the input and two earlier outputs. Their contents and the list of
    // names at the end together show whether the failed run left a trace.
    TempDir dir;
    const std::string input = dir.write("s.txt", "1\n2\n3\n4\n");
    const std::string training = dir.write("t.dat", "earlier training\n");
    const std::string real = dir.write("r.dat", "earlier real\n");
    // The folder "missing" does not exist, so the propagation file cannot be written. The training
    // file is given before it and the real file after it, so the test covers an output on either
    // side of the failing one.
    const CliRun run = runCli({"series", "--input", input, "--inputs", "1", "--outputs", "1", "--train-count", "2",
                               "--training", training, "--propagation", dir.file("missing/p.dat"), "--real", real});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("missing/p.dat: cannot be written"), std::string::npos) << run.err;
    // The training file could be written on its own, yet it must keep its old content because
    // another file of the set failed.
    EXPECT_EQ(readFile(training), "earlier training\n");
    EXPECT_EQ(readFile(real), "earlier real\n");
    std::vector<std::string> names;
    // Lists every entry of the folder, so a temporary file left under any name would show up, and
    // so would a newly made "missing" folder.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives its entries in no fixed order, so they are sorted before the
    // comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"r.dat", "s.txt", "t.dat"}));
}

}  // namespace
}  // namespace quarvel::test
