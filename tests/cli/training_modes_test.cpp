// quarvel-cli's training modes end to end: held-out stopping and penalties in
// the report, seed ensembles (new, train, virtual) that come out the same
// whatever --jobs, the mean of several networks in propagate, and each bad
// option refused.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/run_cli.h"
#include "tests/support/temp_dir.h"

namespace quarvel::test {
namespace {

// 12 windows of 3 inputs and 1 target from a sine, values in 0.1..0.9.
std::string sineWindows() {
    // Builds one line of text per window, three inputs and then the target, the layout that
    // newArgs describes with --inputs 3 and --outputs 1.
    std::string text;
    for (int k = 0; k < 12; ++k) {
        for (int j = 0; j < 4; ++j) {
            // Window k takes samples k to k + 3 of one series, so neighbouring windows share three
            // values and each brings one new sample as its target. Sample 0 is 0.5 and sample 2 is
            // 0.5 + 0.4 * sin(1.4), written as 0.894180.
            text += std::to_string(0.5 + 0.4 * std::sin(0.7 * (k + j))) + " ";
        }
        text += "\n";
    }
    return text;
}

// Each call also writes t.dat, and the train and virtual commands below read that file by name, so
// a test must call this before it builds their arguments. No seed is set here: the caller adds
// --seed or --seeds.
std::vector<std::string> newArgs(const TempDir& dir, const std::string& save) {
    return {"new",
            "--training",
            dir.write("t.dat", sineWindows()),
            "--observations",
            "12",
            "--inputs",
            "3",
            "--outputs",
            "1",
            "--hidden",
            "4",
            "--learn-rate",
            "0.5",
            "--tolerance",
            "0.001",
            "--max-cycles",
            "200",
            "--save",
            dir.file(save)};
}

// The base arguments come by value, so the caller's vector stays as it was and can be extended
// again. The extra options go at the end and replace nothing: an option in both lists would appear
// twice.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(CliTrainingModes, HeldOutStoppingAndThePenaltyShowInTheReport) {
    TempDir dir;
    const CliRun run =
        runCli(with(newArgs(dir, "net.str"), {"--seed", "3", "--holdout", "3", "--check-every", "5", "--patience", "4",
                                              "--weight-elimination", "0.001,1", "--json"}));
    // Stops here on failure, since parsing the output of a failed run as JSON could throw and hide
    // the message in err.
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    const nlohmann::json& h = report["holdout"];
    EXPECT_EQ(h["windows"], 3);
    // A check every 5 cycles, and one after the last cycle.
    const int best = h["bestCycle"].get<int>();
    // The last cycle need not be a multiple of 5. If training ended at cycle 43, the checks would
    // fall at 5, 10 and so on to 40, and then at 43, so the best is a multiple of 5 or the cycle
    // count itself.
    EXPECT_TRUE(best % 5 == 0 || best == report["cycles"].get<int>()) << best;
    EXPECT_GE(h["checks"].get<int>(), 1);
    EXPECT_EQ(report["penalty"]["kind"], "elimination");
    // The scale is the second number of "0.001,1"; the first is the strength.
    EXPECT_EQ(report["penalty"]["scale"], 1.0);
    // The same network again without --json, to check the sentence in the plain text report. Check
    // interval and patience are left to their defaults here.
    const CliRun text = runCli(with(newArgs(dir, "net.str"), {"--seed", "3", "--holdout", "3"}));
    EXPECT_NE(text.out.find("held out the last 3 windows: the best of"), std::string::npos) << text.out;
}

TEST(CliTrainingModes, AnEnsembleWritesTheSameFilesWhateverTheJobs) {
    TempDir dir;
    for (const char* jobs : {"1", "4"}) {
        // The range puts the seed into each file name: j1.str becomes j1.seed1.str to
        // j1.seed5.str. The prefix differs per job count, so the second run cannot overwrite what
        // the first one wrote.
        const CliRun run =
            runCli(with(newArgs(dir, std::string("j") + jobs + ".str"), {"--seeds", "1..5", "--jobs", jobs}));
        ASSERT_EQ(run.exitStatus, 0) << run.err;
    }
    const CliRun single = runCli(with(newArgs(dir, "single.str"), {"--seed", "4"}));
    ASSERT_EQ(single.exitStatus, 0) << single.err;
    for (int seed = 1; seed <= 5; ++seed) {
        const std::string name = ".seed" + std::to_string(seed) + ".str";
        EXPECT_EQ(readFile(dir.file("j1" + name)), readFile(dir.file("j4" + name))) << seed;
        // An absent file reads as "<missing>", so two absent files would pass the comparison
        // above. This check rules that out.
        EXPECT_NE(readFile(dir.file("j1" + name)), "<missing>");
    }
    // A member depends on its own seed alone: the fourth of five equals the network that a plain
    // --seed 4 gives.
    EXPECT_EQ(readFile(dir.file("j1.seed4.str")), readFile(dir.file("single.str")));

    // train --seeds goes on from each member, as train does from one.
    const std::vector<std::string> train = {
        "train", "--training",  dir.file("t.dat"), "--observations", "12", "--learn-rate",
        "0.5",   "--tolerance", "0.001",           "--max-cycles",   "50"};
    // The base names carry no ".str" here, yet they still lead to j1.seed2.str and j1.seed3.str as
    // input and to more.seed3.str as output.
    ASSERT_EQ(
        runCli(with(train, {"--structure", dir.file("j1"), "--seeds", "2..3", "--save", dir.file("more")})).exitStatus,
        0);
    // Trains the seed 3 member alone from its file, for comparison with the one trained as part of
    // the range.
    ASSERT_EQ(runCli(with(train, {"--structure", dir.file("j1.seed3.str"), "--save", dir.file("one.str")})).exitStatus,
              0);
    EXPECT_EQ(readFile(dir.file("more.seed3.str")), readFile(dir.file("one.str")));
}

TEST(CliTrainingModes, PropagateWritesTheMeanOfSeveralNetworks) {
    TempDir dir;
    ASSERT_EQ(runCli(with(newArgs(dir, "e.str"), {"--seeds", "1..2"})).exitStatus, 0);
    const std::string data = dir.write("p.dat", "0.2 0.4 0.6\n0.5 0.3 0.1\n");
    // Propagates both records through the given structure files and returns the output values from
    // the JSON report. Every call overwrites r.erg, which this test does not read.
    const auto values = [&](const std::vector<std::string>& structures) {
        std::vector<std::string> args = {"propagate", "--data", data, "--result", dir.file("r.erg"), "--json"};
        for (const std::string& s : structures) {
            // Each network needs a --structure option of its own; repeating it is what asks for
            // the mean.
            args.insert(args.end(), {"--structure", dir.file(s)});
        }
        const CliRun run = runCli(args);
        // An ASSERT would return without a value, which a lambda with a result cannot do, so a
        // failed run is only recorded here.
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        return nlohmann::json::parse(run.out)["values"].get<std::vector<float>>();
    };
    const std::vector<float> a = values({"e.seed1.str"}), b = values({"e.seed2.str"});
    const std::vector<float> mean = values({"e.seed1.str", "e.seed2.str"});
    // Two records with one output each make two values; the loop below indexes on that basis.
    ASSERT_EQ(mean.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        // Compared exactly, without a tolerance: the expected mean is summed in double and rounded
        // to float once. Outputs 0.25 and 0.5 would give 0.375.
        EXPECT_EQ(mean[k], float((double(a[k]) + double(b[k])) / 2.0));
    }
}

// virtual with the members of new --seeds, into the folder `folder`.
std::vector<std::string> virtualArgs(const TempDir& dir, const std::string& folder) {
    // The folder is made before the run, and one that already exists is left as it is. t.dat must
    // have been written by newArgs before.
    std::filesystem::create_directory(dir.file(folder));
    return {
        "virtual",     "--training", dir.file("t.dat"),  "--observations", "12",           "--learn-rate", "0.5",
        "--tolerance", "0.01",       "--tolerance-step", "0.002",          "--max-cycles", "60",           "--steps",
        "5",           "--dir",      dir.file(folder)};
}

// Step 5 of folder j1 is j1/virt5a.erg. A step without a file gives "<missing>", which the tests
// use to prove absence.
std::string stepFile(const TempDir& dir, const std::string& folder, int step) {
    return readFile(dir.file(folder + "/virt" + std::to_string(step) + "a.erg"));
}

TEST(CliTrainingModes, VirtualWithSeedsIsTheSameWhateverTheJobsAndOneSeedIsPlainVirtual) {
    TempDir dir;
    ASSERT_EQ(runCli(with(newArgs(dir, "e.str"), {"--seeds", "1..3"})).exitStatus, 0);
    for (const char* jobs : {"1", "4"}) {
        const std::string j = std::string("j") + jobs;
        // e.str with the seeds 1..3 stands for the three member files written above, e.seed1.str
        // to e.seed3.str.
        const CliRun run = runCli(with(virtualArgs(dir, j), {"--structure", dir.file("e.str"), "--seeds", "1..3",
                                                             "--jobs", jobs, "--save", dir.file(j + ".str")}));
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_NE(run.out.find("virt5a.erg: forecast"), std::string::npos) << run.out;
    }
    for (int step = 1; step <= 5; ++step) {
        // Must hold along with the next comparison, which two absent files would also pass.
        EXPECT_NE(stepFile(dir, "j1", step), "<missing>");
        EXPECT_EQ(stepFile(dir, "j1", step), stepFile(dir, "j4", step)) << step;
    }
    // Five steps were asked for, so a sixth file would mean that the run went too far.
    EXPECT_EQ(stepFile(dir, "j1", 6), "<missing>");
    for (int seed = 1; seed <= 3; ++seed) {
        const std::string name = ".seed" + std::to_string(seed) + ".str";
        EXPECT_EQ(readFile(dir.file("j1" + name)), readFile(dir.file("j4" + name))) << seed;
    }

    // A single seed is plain virtual of its member, to the byte.
    ASSERT_EQ(runCli(with(virtualArgs(dir, "one"),
                          {"--structure", dir.file("e"), "--seeds", "2..2", "--save", dir.file("one.str")}))
                  .exitStatus,
              0);
    // The same member named by its own file and without --seeds, so its trained network is saved
    // as p.str with no seed in the name.
    ASSERT_EQ(
        runCli(with(virtualArgs(dir, "plain"), {"--structure", dir.file("e.seed2.str"), "--save", dir.file("p.str")}))
            .exitStatus,
        0);
    for (int step = 1; step <= 5; ++step) {
        EXPECT_EQ(stepFile(dir, "one", step), stepFile(dir, "plain", step)) << step;
        // The run with three members must differ from the one with seed 2 alone; otherwise an
        // ensemble that used only that member would pass unnoticed.
        EXPECT_NE(stepFile(dir, "one", step), stepFile(dir, "j1", step)) << step;
    }
    // A range of one seed still puts the seed into the saved name.
    EXPECT_EQ(readFile(dir.file("one.seed2.str")), readFile(dir.file("p.str")));
}

TEST(CliTrainingModes, VirtualRefusesBadSeedsAndJobsAndWritesNothing) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // Status 2 goes with options that are wrong in themselves, status 1 with a well-formed command
    // that fails on its files. The message is a part of the error text, not the whole of it.
    const std::vector<Case> cases = {
        {{"--seeds", "3..1"}, 2, "--seeds 3..1: the first seed may not exceed the last"},
        {{"--seeds", "1-3"}, 2, "--seeds takes A..B, not 1-3"},
        {{"--seeds", "1..3", "--jobs", "0"}, 2, "--jobs must be at least 1, not 0"},
        {{"--jobs", "2"}, 2, "--jobs requires --seeds"},
        {{"--seeds", "1..3"}, 1, "e.seed3.str"},  // a member that is not there
    };
    TempDir dir;
    // Only members 1 and 2 exist, so the range 1..3 in the last case fails at its third file,
    // after two that are present.
    ASSERT_EQ(runCli(with(newArgs(dir, "e.str"), {"--seeds", "1..2"})).exitStatus, 0);
    for (const Case& c : cases) {
        // virtualArgs makes the folder anew after this, so a file found in it can only come from
        // the current case.
        std::filesystem::remove_all(dir.file("virt"));
        std::vector<std::string> args =
            with(virtualArgs(dir, "virt"), {"--structure", dir.file("e.str"), "--save", dir.file("bad.str")});
        const CliRun run = runCli(with(args, c.args));
        EXPECT_EQ(run.exitStatus, c.status) << c.message << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("virt"))) << c.message;
        // Both names are checked because a run with --seeds saves under the seed's name and one
        // without saves under the plain name.
        EXPECT_EQ(readFile(dir.file("bad.seed1.str")), "<missing>") << c.message;
        EXPECT_EQ(readFile(dir.file("bad.str")), "<missing>") << c.message;
    }
}

TEST(CliTrainingModes, BadOptionsAreRefusedNamingTheOptionAndNothingIsWritten) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // --holdout 12 is a valid number and conflicts only with the 12 windows of the training data,
    // hence status 1 where a malformed value gives 2. Where the message is just an option name or
    // "excludes", the rest of the wording is left open.
    const std::vector<Case> cases = {
        {{"--seed", "1", "--holdout", "0"}, 2, "--holdout must be at least 1, not 0"},
        {{"--seed", "1", "--holdout", "two"}, 2, "--holdout"},
        {{"--seed", "1", "--holdout", "12"}, 1, "--holdout must be at least 1 and below the 12 training windows"},
        {{"--seed", "1", "--holdout", "2", "--check-every", "0"}, 2, "--check-every must be at least 1, not 0"},
        {{"--seed", "1", "--check-every", "5"}, 2, "--check-every requires --holdout"},
        {{"--seed", "1", "--holdout", "2", "--patience", "-1"}, 2, "--patience must be at least 1, not -1"},
        {{"--seed", "1", "--weight-decay", "-0.1"}, 2, "--weight-decay: the strength L must be at least 0"},
        {{"--seed", "1", "--weight-decay", "1e-3x"}, 2, "--weight-decay"},
        {{"--seed", "1", "--weight-elimination", "0.1"}, 2, "--weight-elimination takes L,W0, not 0.1"},
        {{"--seed", "1", "--weight-elimination", "0.1,0"}, 2, "--weight-elimination: the scale W0 must be above 0"},
        {{"--seed", "1", "--weight-decay", "0.1", "--weight-elimination", "0.1,1"}, 2, "excludes"},
        {{"--seeds", "3..1"}, 2, "--seeds 3..1: the first seed may not exceed the last"},
        {{"--seeds", "1-3"}, 2, "--seeds takes A..B, not 1-3"},
        {{"--seeds", "1..3", "--jobs", "0"}, 2, "--jobs must be at least 1, not 0"},
        {{"--seed", "1", "--jobs", "2"}, 2, "--jobs requires --seeds"},
        {{"--seed", "1", "--seeds", "1..2"}, 2, "excludes"},
    };
    for (const Case& c : cases) {
        // A new folder per case keeps the count below independent of earlier cases.
        TempDir dir;
        const CliRun run = runCli(with(newArgs(dir, "net.str"), c.args));
        EXPECT_EQ(run.exitStatus, c.status) << c.message << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            ++files;
        }
        EXPECT_EQ(files, 1u) << c.message;  // the training file alone
    }
}

}  // namespace
}  // namespace quarvel::test
