// What new, train, propagate and virtual compute, called directly: the order
// in which a run tells the front end what happens, and the reports.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cli/propagate.h"
#include "cli/training_run.h"
#include "cli/virtual_run.h"
#include "tests/support/temp_dir.h"

namespace quarvel::cli {
namespace {

using test::readFile;
using test::TempDir;

// 2 inputs, 1 output, no hidden layer.
const std::string kStructure = "N0.500000 2\n3 1 \n\n   0.250000    0.500000   -0.750000 \n";

// The fields are given by position, so a change to the order in LearningEntries must be followed
// here. The data files used with it hold two patterns of two inputs and one target.
LearningEntries frozen(const std::string& training) {
    // Learning rate 0: the weights stay as stored.
    return LearningEntries{training, 2, 0.0f, 0.5f, 0, {}, {}};
}

TEST(RunTrain, TrainsThroughTheGivenTrainerAndSaves) {
    TempDir dir;
    TrainOptions o{dir.write("net.str", kStructure),
                   frozen(dir.write("t.dat", "0.1 0.2 0.3\n0.2 0.3 0.4\n")),
                   dir.file("after.str"),
                   false,
                   {},
                   1};
    int trainings = 0;
    // Counts the call and then passes it on to the real training, so the test shows both that
    // runTrain uses the trainer it is given and that the saved file comes from a complete run.
    const Trainer counting = [&](AppState& state, const HoldoutOptions& holdout, TrainingOutcome& outcome) {
        ++trainings;
        return trainQuietly(state, holdout, outcome);
    };
    TrainingReport report;
    ASSERT_TRUE(runTrain(o, counting, report).ok());
    EXPECT_EQ(trainings, 1);
    EXPECT_EQ(report.maxCycles, 0);
    // The weights are unchanged, but the entered rate 0 has replaced the 0.5 of the file.
    EXPECT_EQ(readFile(o.save), "N0.000000 2\n3 1 \n\n   0.250000    0.500000   -0.750000 \n");
    const std::string text = trainingReportText(report, o.save, false);
    EXPECT_NE(text.find("network written to " + o.save + "\n"), std::string::npos) << text;
    // An empty path stands for a network that was not saved, and becomes null in the JSON report.
    EXPECT_EQ(nlohmann::json::parse(trainingReportText(report, "", true))["saved"], nullptr);

    NewOptions tooDeep;
    // 21 hidden layers plus input and output make 23.
    tooDeep.hidden.assign(21, 3);
    EXPECT_EQ(describe(runNew(tooDeep, trainQuietly, report).error()), "a network has 2 to 22 layers, not 23");
}

TEST(RunPropagate, ReportsTheRecordsAndWhereAWordEndedThem) {
    TempDir dir;
    // The stored network takes two inputs. The first line is a complete record; the second breaks
    // off at its word, so the 0.3 before it is not propagated. The run still succeeds, and the
    // report says where it stopped.
    PropagateOptions o{
        {dir.write("net.str", kStructure)}, dir.write("p.dat", "0.1 0.2\n0.3 high\n"), dir.file("r.erg"), 1, false};
    PropagateReport report;
    ASSERT_TRUE(runPropagate(o, report).ok());
    EXPECT_EQ(report.outcome.records, 1);
    EXPECT_EQ(report.values.size(), 1u);
    EXPECT_EQ(endedEarlyNote(report), o.data + ": value 4 (line 2) is not a number; 1 records propagated\n");
    EXPECT_EQ(propagateJson(report)["notANumber"], (nlohmann::json{{"value", 4}, {"line", 2}}));
}

TEST(RunVirtual, TellsTheTrainingThenEachStepInsideTheLoop) {
    TempDir dir;
    VirtualOptions o;
    o.structure = dir.write("net.str", kStructure);
    o.learning = frozen(dir.write("t.dat", "0.1 0.2 0.3\n0.2 0.3 0.4\n"));
    o.steps = 2;
    o.dir = dir.path().string();
    std::vector<std::string> events;
    bool inLoop = false;
    VirtualHooks hooks;
    hooks.trained = [&](const TrainingReport&) {
        events.push_back("trained");
    };
    // The hook receives the loop as a function and has to call it and pass on its status. The flag
    // is set only during that call, which lets stepDone check that it runs inside.
    hooks.aroundLoop = [&](const AppState&, const std::function<Status()>& loop) {
        inLoop = true;
        Status s = loop();
        inLoop = false;
        return s;
    };
    std::size_t lastForecastSize = 0;
    hooks.stepDone = [&](const VirtualStepReport& step) {
        EXPECT_TRUE(inLoop);
        events.push_back(step.file);
        // Only the size is kept, as the step is passed by reference for the duration of the call.
        lastForecastSize = step.forecast.size();
    };
    VirtualReport report;
    ASSERT_TRUE(runVirtual(o, hooks, report).ok());
    EXPECT_EQ(events, (std::vector<std::string>{"trained", "virt1a.erg", "virt2a.erg"}));
    EXPECT_EQ(lastForecastSize, 1u);
    // The steps went to the hook; a long loop keeps none of them.
    EXPECT_EQ(report.stepCount, 2u);
    EXPECT_TRUE(report.steps.empty());
    EXPECT_EQ(virtualText(report), "2 virtual result files written to " + o.dir + "\n");
    EXPECT_EQ(virtualJson(report)["virtualRunNumber"], 2);
}

TEST(VirtualStepText, GivesEachForecastWithSixDecimalsAndNanAsSuch) {
    // NaN has its own spelling in the text, and JSON has no such number, so null takes its place
    // there. The 0.1 in the JSON comparison is a double, which 0.1f widened to double would not
    // equal: the report must give the shortest decimal of the float.
    const VirtualStepReport step{3, "virt3a.erg", 12, false, 0, 0, 0, {std::nanf(""), 0.5f, 0.1f}};
    EXPECT_EQ(virtualStepText(step),
              "virt3a.erg: forecast #NAN 0.500000 0.100000 (12 cycles, stopped at the cycle limit)\n");
    EXPECT_EQ(virtualStepJson(step)["forecast"], (nlohmann::json{nullptr, 0.5, 0.1}));
}

}  // namespace
}  // namespace quarvel::cli
