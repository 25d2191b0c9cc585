// The New and Open chains through the menu, as a user goes through them:
// each dialog answered as the user would, the training to its end, the
// results dialog; the order and owners of the dialogs; the trained network
// against what the core makes from the same entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "datafiles/structure_file.h"
#include "engine/create_network.h"
#include "platform/dialogs.h"
#include "platform/testing/testing.h"
#include "resources/ids.h"
#include "resources/program_messages.h"
#include "shell/workers.h"
#include "tests/shell/chain_support.h"
#include "tests/shell/state_snapshot.h"
#include "tests/shell/test_program.h"
#include "training/chains.h"
#include "training/training_cycles.h"

namespace quarvel::shell::testing {
namespace {

namespace test = platform::test;
using namespace resources;
using Lines = std::vector<std::string>;

using NewChain = ChainTest;
using OpenChain = ChainTest;

// The weights and counters of a training by the core alone.
void trainAsTheCoreDoes(AppState& state) {
    // The cycles below run on the network and patterns of this same state, so it has to be
    // prepared first. A failed ASSERT leaves just this helper; the caller carries on with its
    // comparisons.
    ASSERT_TRUE(prepareNewNetwork(state).ok());
    ASSERT_TRUE(
        runTrainingCycles(state.network, state.patterns, state.learning, state.progress, state.files.trainingFileName)
            .ok());
}

TEST_F(NewChain, TrainsToTheEndWithOneUnitsDialogPerHiddenLayer) {
    // A network of n layers asks for n - 2 sizes, but with 2 layers the units dialog still comes
    // once. The stored first layer is one larger than the 2 inputs entered: 5 layers with 4, 3 and
    // 2 typed give {3, 4, 3, 2, 1}.
    const struct {
        int layers;
        std::vector<std::string> sizes;  // typed into each 1035
        std::vector<std::int32_t> layerSizes;
    } cases[] = {
        {2, {"5"}, {3, 1}},  // shown once; its number is not used
        {3, {"3"}, {3, 3, 1}},
        {5, {"4", "3", "2"}, {3, 4, 3, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layers);
        TestProgram program;
        ASSERT_TRUE(program.started());
        test::runUntilIdle();
        // Discards what starting the program may have recorded, so that the boxes counted later
        // belong to this chain.
        test::takeBoxes();
        const std::string file = xorFile();
        // All answers are queued before the menu item is chosen, in the order in which the dialogs
        // will open; a swapped pair would put values into the wrong dialog.
        answerTrainingParams(file, "4", std::to_string(c.layers), "2", "1", "7");
        answerLearnParams("0.5", "0.05", "4");
        for (const std::string& size : c.sizes) {
            test::answerNextDialog({{{kLayerSizesSize, size}}, kOkButton, {}});
        }
        test::answerNextDialog({{}, kResultsOk, {}});
        ASSERT_TRUE(test::chooseMenuItem(program.shell().mainFrame, kNewItem));
        // The training runs on a worker, so the results and the state are looked at after its end
        // has come through.
        ASSERT_TRUE(program.waitForWorkerDone());

        const auto boxes = test::takeBoxes();
        std::vector<int> ids;
        for (const auto& b : boxes) {
            EXPECT_TRUE(b.answered) << b.dialogId;
            ids.push_back(b.dialogId);
        }
        std::vector<int> expectedIds{kTrainingParamsDialog, kLearnParamsDialog};
        expectedIds.insert(expectedIds.end(), c.sizes.size(), kLayerSizesDialog);
        expectedIds.push_back(kResultsDialog);
        // The boxes are read by position below, so a wrong number or order ends the test here.
        ASSERT_EQ(ids, expectedIds);
        // Each starts with the focus in its first field.
        EXPECT_EQ(boxes[0].focus, kTrainingParamsFile);
        EXPECT_EQ(boxes[1].focus, kLearnParamsLearnRate);
        EXPECT_EQ(boxes[2].focus, kLayerSizesSize);
        EXPECT_EQ(boxes.back().focus, kResultsCycles);
        // Boxes 0 and 1 are 1504 and 1503, so the k-th units dialog is box 2 + k. The texts
        // recorded are those before the answer is typed: the size shows 1 again even after a 4 was
        // entered in the dialog before, and the index counts from 0.
        for (std::size_t k = 0; k < c.sizes.size(); ++k) {
            const auto& items = boxes[2 + k].items;
            EXPECT_EQ(items.at(kLayerSizesSize), "1");
            EXPECT_EQ(items.at(kLayerSizesIndex), std::to_string(k));
            EXPECT_EQ(items.at(kLayerSizesLayers), std::to_string(c.layers));
            EXPECT_EQ(items.at(kLayerSizesSeed), "7");
        }

        // Each dialog closed before the next opened, and who owned it.
        Lines order{"open 1504 @ mainFrame", "close 1504", "open 1503 @ mainClient", "close 1503"};
        for (std::size_t k = 0; k < c.sizes.size(); ++k) {
            order.insert(order.end(), {"open 1035 @ mainFrame", "close 1035"});
        }
        order.insert(order.end(), {"open 1031 @ mainFrame", "close 1031"});
        EXPECT_EQ(program.boxes(), order);

        const AppState& state = program.state();
        EXPECT_EQ(program.shell().commandState, kNewCommand);
        // All seven locks must be back at zero once the chain has ended.
        EXPECT_EQ(program.shell().menuLocks, (std::array<std::int16_t, 7>{}));
        EXPECT_EQ(state.network.layerSizes, c.layerSizes);
        // Exact comparison works for 0.05 below as well, though it has no exact binary form: the
        // typed text and the literal must round to the same float.
        EXPECT_EQ(state.learning.learnRate.load(), 0.5f);
        EXPECT_EQ(state.learning.errorTolerance.load(), 0.05f);

        // A second, independent state gets the entries the dialogs stored, seed and layer sizes
        // included, so it starts from the same weights and must end with the same ones.
        AppState core;
        core.entries = state.entries;
        core.files.trainingFileName = file;
        // The entered values are set, not the ones in use, so that preparing the network derives
        // those by itself as it does in the program.
        core.learning.enteredLearnRate = 0.5f;
        core.learning.enteredTolerance = 0.05f;
        trainAsTheCoreDoes(core);
        // Compared without a tolerance: the same seed, patterns and order of steps must give
        // identical floats, so the worker may not change the arithmetic in the least.
        EXPECT_EQ(weightsOf(state.network), weightsOf(core.network));
        EXPECT_EQ(state.progress.cycleCount.load(), core.progress.cycleCount.load());
        // Two trainings that ran no cycle would also agree, so at least one is required.
        EXPECT_GT(state.progress.cycleCount.load(), 0);
    }
}

TEST_F(OpenChain, TrainsTheOpenedNetworkWithTheEnteredValues) {
    TestProgram program;
    ASSERT_TRUE(program.started());
    test::runUntilIdle();
    test::takeBoxes();
    // The file carries learning rate 0.25, while 0.5 is expected at the end, so the entered value
    // has to replace the one from the file.
    const std::string structure = xorStructureFile(11);
    const std::string training = xorFile();
    // The structure file is asked for first and the training data second; the answers are handed
    // out in that order.
    test::answerNextFileBox(structure);
    test::answerNextFileBox(training);
    answerLearnParams("-0.5", "0.05", "4");  // a negative step size works as its absolute value
    test::answerNextDialog({{}, kResultsOk, {}});
    // Marks where this chain begins in the trace, so that drawing done while the program started
    // is not taken for the one looked for below.
    const std::size_t start = program.trace().size();
    ASSERT_TRUE(test::chooseMenuItem(program.shell().mainFrame, kOpenItem));
    ASSERT_TRUE(program.waitForWorkerDone());

    const auto boxes = test::takeBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].title, "Structure/Weight File");
    EXPECT_EQ(boxes[1].title, "Training Data File");
    EXPECT_EQ(boxes[2].dialogId, kLearnParamsDialog);
    EXPECT_EQ(boxes[3].dialogId, kResultsDialog);
    EXPECT_EQ(program.boxes(), (Lines{"open box @ mainClient", "close box", "open box @ mainClient", "close box",
                                      "open 1503 @ mainClient", "close 1503", "open 1031 @ mainFrame", "close 1031"}));

    // The status display is drawn (sent, not posted) before 1503 opens.
    const auto trace = program.trace();
    // Zero stands for "not found" in both positions.
    std::size_t paintSent = 0;
    std::size_t learnOpens = 0;
    for (std::size_t k = start; k < trace.size(); ++k) {
        const TraceEvent& e = trace[k].event;
        // Keeps the first sent drawing and ignores later ones. A posted message has another kind
        // and does not count.
        if (paintSent == 0 && e.kind == TraceKind::Send && e.msg == resources::msgPaintStatus) {
            paintSent = k;
        }
        // For an opening box the event's msg holds the dialog id; the cast keeps the comparison
        // unsigned on both sides.
        if (e.kind == TraceKind::BoxOpens && e.msg == unsigned(kLearnParamsDialog)) {
            learnOpens = k;
        }
    }
    // If no drawing had been sent, the position would still be 0 and would pass the comparison
    // that follows.
    EXPECT_GT(paintSent, 0u);
    EXPECT_LT(paintSent, learnOpens);

    const AppState& state = program.state();
    EXPECT_EQ(program.shell().commandState, kOpenCommand);
    EXPECT_EQ(state.files.structureFileName, structure);
    EXPECT_EQ(state.files.trainingFileName, training);
    EXPECT_EQ(program.shell().menuLocks, (std::array<std::int16_t, 7>{}));
    EXPECT_EQ(state.learning.learnRate.load(), 0.5f);

    // The layers and weights come from the structure file here, so the observation count is the
    // one entry that has to be set. The step size is given as the negative number typed, which
    // leaves taking its absolute value to the core.
    AppState core;
    core.files.structureFileName = structure;
    core.files.trainingFileName = training;
    core.entries.observationCount = 4;
    core.learning.enteredLearnRate = -0.5f;
    core.learning.enteredTolerance = 0.05f;
    ASSERT_TRUE(prepareOpenedNetwork(core).ok());
    ASSERT_TRUE(runTrainingCycles(core.network, core.patterns, core.learning, core.progress, training).ok());
    EXPECT_EQ(weightsOf(state.network), weightsOf(core.network));
    EXPECT_EQ(state.progress.cycleCount.load(), core.progress.cycleCount.load());
}

// An infinite step size ("inf" in the "Error " field) with tolerance 0: the
// first pattern's update makes the weights infinite, the next ones NaN.
TEST_F(ChainTest, ATrainingThatDivergesShowsItsBoxThenTheResultsAndKeepsTheWeightsOfBefore) {
    // The two chains also cover the two languages: Open runs in English, New in German through the
    // argument "D".
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "Open" : "New");
        TestProgram program(open ? std::vector<std::string>{} : std::vector<std::string>{"D"});
        test::runUntilIdle();
        test::takeBoxes();
        const std::string training = xorFile();
        std::vector<float> weightsBefore;
        if (open) {
            const std::string structure = xorStructureFile(11);
            // Read back from the file into a state of its own, so the expected weights are those
            // the program itself gets from the file's text.
            AppState loaded;
            ASSERT_TRUE(loadStructureFile(structure, loaded.network, loaded.learning, loaded.results).ok());
            weightsBefore = weightsOf(loaded.network);
            test::answerNextFileBox(structure);
            test::answerNextFileBox(training);
        } else {
            // These numbers must match the answers typed below (3 layers, 2 inputs, 1 output, seed
            // 7, hidden size 3), or the weights built here would not be those the program starts
            // from.
            NetworkEntries entries;
            entries.layerCountEntry = 3;
            entries.inputCountEntry = 2;
            entries.outputCountEntry = 1;
            entries.hiddenSizes[0] = 3;
            entries.randomSeed = 7;
            Network built;
            ASSERT_TRUE(buildNetwork(entries, built).ok());
            weightsBefore = weightsOf(built);
            answerTrainingParams(training, "4", "3", "2", "1", "7");
        }
        answerLearnParams("inf", "0", "4");
        // The units dialog belongs to the New chain alone; an answer queued for it in the Open
        // chain would be left for the wrong dialog.
        if (!open) {
            test::answerNextDialog({{{kLayerSizesSize, "3"}}, kOkButton, {}});
        }
        test::answerNextMessageBox(platform::MBID_OK);
        test::answerNextDialog({{}, kResultsOk, {}});
        ASSERT_TRUE(test::chooseMenuItem(program.shell().mainFrame, open ? kOpenItem : kNewItem));
        ASSERT_TRUE(program.waitForWorkerDone());

        const auto boxes = test::takeBoxes();
        ASSERT_GE(boxes.size(), 2u);
        // Counted from the end, because the chains differ in what comes before. The check for two
        // boxes above keeps the subtraction from wrapping around.
        const auto& box = boxes[boxes.size() - 2];
        EXPECT_EQ(box.kind, test::BoxKind::MessageBox);
        EXPECT_EQ(box.owner, program.shell().mainFrame);
        EXPECT_EQ(box.title, "QUARVEL 1.0");
        EXPECT_EQ(box.text, open ? "The training on the file \"" + training +
                                       "\" diverged: the weights are no longer finite numbers. The network is as it "
                                       "was before the run."
                                 : "Das Training mit der Datei „" + training +
                                       "“ ist divergiert: die Gewichte sind keine endlichen Zahlen mehr. Das Netz "
                                       "ist so wie vor dem Lauf.");
        EXPECT_FALSE(box.icon);
        EXPECT_EQ(boxes.back().dialogId, kResultsDialog + (open ? 0 : kGermanOffset)) << "then the results";
        // NaN is unequal even to itself, so this comparison also fails if a single diverged weight
        // had been left in the network.
        EXPECT_EQ(weightsOf(program.state().network), weightsBefore);
        EXPECT_EQ(program.shell().menuLocks, (std::array<std::int16_t, 7>{}));
    }
}

// Qt's own words in the file selection box (its buttons) follow the
// program's language: from the start, and after the settings dialog has
// switched it.
TEST_F(OpenChain, FileBoxesShowQtsTextsInTheProgramsLanguage) {
    for (const bool germanAtStart : {true, false}) {
        SCOPED_TRACE(germanAtStart ? "German at start" : "English at start");
        TestProgram program(germanAtStart ? std::vector<std::string>{"D"} : std::vector<std::string>{});
        test::runUntilIdle();
        // Opens the first file box through the menu, cancels it and tells whether a button had the
        // given text. Cancelling ends the chain, so exactly one box is expected. Taking the boxes
        // first drops those of earlier steps, such as the settings dialog.
        const auto cancelShown = [&](const std::string& cancel) {
            test::takeBoxes();
            test::answerNextFileBox(std::nullopt);
            EXPECT_TRUE(test::chooseMenuItem(program.shell().mainFrame, kOpenItem));
            test::runUntilIdle();
            const auto boxes = test::takeBoxes();
            EXPECT_EQ(boxes.size(), 1u);
            // Without a box there is no boxes[0]; an empty list then lets the search fail in the
            // ordinary way.
            std::vector<std::string> buttons = boxes.empty() ? std::vector<std::string>{} : boxes[0].buttons;
            return std::find(buttons.begin(), buttons.end(), cancel) != buttons.end();
        };
        EXPECT_TRUE(cancelShown(germanAtStart ? "Abbrechen" : "Cancel"));
        // The settings take "D" for German and an empty text for English, so each round switches
        // to the language it did not start in.
        test::answerNextDialog({{{kSettingsLanguage, germanAtStart ? "" : "D"}}, kOkButton, {}});
        ASSERT_TRUE(test::chooseMenuItem(program.shell().mainFrame, kDefaultItem));
        test::runUntilIdle();
        EXPECT_TRUE(cancelShown(germanAtStart ? "Cancel" : "Abbrechen")) << "switched";
    }
}

// The end of a training reaches the user at once, also while another dialog
// is open: the results open on top of it, and the dialog below goes on.
TEST_F(ChainTest, TheResultsOpenOnTopOfADialogThatIsOpenWhenTheTrainingEnds) {
    TestProgram program;
    test::runUntilIdle();
    Shell& shell = program.shell();
    // Set up before the worker is started, so that its hook is in place when the worker reports
    // that it is ready.
    HeldWorker held(shell);
    enterXorEntries(shell.state);
    // enterXorEntries leaves the hidden layer's size alone, so a 3-layer network needs it set
    // here.
    shell.state.entries.hiddenSizes[0] = 3;
    shell.state.learning.enteredLearnRate = 0.5f;
    shell.state.learning.enteredTolerance = 0.05f;
    ASSERT_TRUE(prepareNewNetwork(shell.state).ok());
    ASSERT_TRUE(startTrainingWorker(shell));
    test::takeBoxes();
    bool doneInside = false;
    // The information dialog stays open while this runs. It lets the worker go, waits for its end,
    // during which the results open and close on top, and then presses Ok itself. Pressing Ok
    // first would close the dialog before the training had ended.
    test::answerNextDialog({{}, 0, [&](Window d) {
                                held.release();
                                doneInside = program.waitForWorkerDone();
                                test::pressButton(d, kOkButton);
                            }});
    // Queued second because the results open second, from within the callback above.
    test::answerNextDialog({{}, kResultsOk, {}});
    // The program's list is not emptied in between, so its length now is where this test's part
    // begins.
    const auto boxesBefore = program.boxes().size();
    ASSERT_TRUE(test::chooseMenuItem(shell.mainFrame, kAboutItem));
    test::runUntilIdle();

    EXPECT_TRUE(doneInside);
    // The nesting shows in the order: 1031 opens and closes between the opening and the closing of
    // 1053.
    const auto all = program.boxes();
    EXPECT_EQ(Lines(all.begin() + std::ptrdiff_t(boxesBefore), all.end()),
              (Lines{"open 1053 @ mainFrame", "open 1031 @ mainFrame", "close 1031", "close 1053"}));
    EXPECT_GT(shell.state.progress.cycleCount.load(), 0);
    EXPECT_EQ(shell.menuLocks, (std::array<std::int16_t, 7>{}));
}

TEST_F(NewChain, TakesTypedNamesWholeAndShowsThemAtTheNextOpening) {
    // The two built names have 65 and 300 characters, well beyond the platform's 32 but within the
    // 4095 the field allows. The others have blanks inside or in front, which must not be trimmed,
    // and a letter outside ASCII.
    const std::string names[] = {
        "abcdefghi.dat",  // 13 characters
        "/tmp/" + std::string(56, 'n') + ".dat",
        "/tmp/" + std::string(291, 'l') + ".dat",
        "my training data.dat",
        " leading blank.dat",
        "Übung.dat",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        TestProgram program;
        test::runUntilIdle();
        answerTrainingParams(name, "4", "3", "2", "1", "");
        // Cancelling 1503 ends the chain there, yet the name accepted in 1504 must already be
        // stored.
        test::answerNextDialog({{}, kCancelButton, {}});  // 1503
        ASSERT_TRUE(test::chooseMenuItem(program.shell().mainFrame, kNewItem));
        test::runUntilIdle();
        EXPECT_EQ(program.state().files.trainingFileName, name);
        test::answerNextDialog({{}, kCancelButton, {}});
        ASSERT_TRUE(test::chooseMenuItem(program.shell().mainFrame, kNewItem));
        test::runUntilIdle();
        const auto boxes = test::takeBoxes();
        // The three are 1504, 1503 and 1504 again, so the last one shows what the field holds at
        // the next opening.
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_EQ(boxes[2].items.at(kTrainingParamsFile), name);
    }
}

// Typed into the number fields of 1504 and 1503 with their limits, shown as
// the field holds it and stored as Ok reads it; the same under a German
// locale, where the decimal point stays a point.
void expectTypedNumbersStored() {
    // Typing stops at the field's limit and reading stops at the first character that does not
    // fit: "12abc" is held as "12a" and stored as 12, "0.12345" as "0.12" and 0.12. Likewise "0x1"
    // gives 0, as decimal reading ends at the x, "3.7" gives 3 in a whole-number field and "0,5"
    // gives 0 because the comma ends the number. Text without a number gives 0.
    const struct {
        int dialog;
        int field;
        const char* typed;
        const char* shown;
        float stored;
    } cases[] = {
        {kTrainingParamsDialog, kTrainingParamsObservations, "12abc", "12a", 12},
        {kTrainingParamsDialog, kTrainingParamsObservations, "abc", "abc", 0},
        {kTrainingParamsDialog, kTrainingParamsObservations, "", "", 0},
        {kTrainingParamsDialog, kTrainingParamsObservations, " 7", " 7", 7},
        {kTrainingParamsDialog, kTrainingParamsObservations, "+7", "+7", 7},
        {kTrainingParamsDialog, kTrainingParamsObservations, "-5", "-5", -5},
        {kTrainingParamsDialog, kTrainingParamsObservations, "0x1", "0x1", 0},
        {kTrainingParamsDialog, kTrainingParamsObservations, "3.7", "3.7", 3},
        {kTrainingParamsDialog, kTrainingParamsSeed, "-9", "-9", -9},
        {kLearnParamsDialog, kLearnParamsLearnRate, ".5", ".5", 0.5f},
        {kLearnParamsDialog, kLearnParamsLearnRate, "-0.5", "-0.5", -0.5f},
        {kLearnParamsDialog, kLearnParamsLearnRate, "1e-2", "1e-2", 0.01f},
        {kLearnParamsDialog, kLearnParamsLearnRate, "0,5", "0,5", 0.0f},
        {kLearnParamsDialog, kLearnParamsTolerance, "0.12345", "0.12", 0.12f},
        {kLearnParamsDialog, kLearnParamsTolerance, "inf", "inf", std::numeric_limits<float>::infinity()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " \"" + c.typed + "\"");
        TestProgram program;
        test::runUntilIdle();
        std::string shown;
        // Reads the field while the dialog is still open; its text could not be asked for once Ok
        // has closed it.
        const auto keep = [&shown, field = c.field](Window d) {
            shown = platform::dialogItemText(d, field);
        };
        if (c.dialog == kTrainingParamsDialog) {
            test::answerNextDialog({{{kTrainingParamsLayers, "3"},
                                     {kTrainingParamsInputs, "2"},
                                     {kTrainingParamsOutputs, "1"},
                                     {c.field, c.typed}},
                                    kTrainingParamsOk,
                                    keep});
            // Ends the chain at the dialog after the one tested, so no training is started.
            test::answerNextDialog({{}, kCancelButton, {}});
        } else {
            // 1503 is reached by way of 1504, which therefore gets a set of plain values first.
            answerTrainingParams("x.dat", "4", "3", "2", "1", "");
            test::answerNextDialog({{{kLearnParamsObservations, "4"}, {c.field, c.typed}}, kLearnParamsOk, keep});
            test::answerNextDialog({{}, kCancelButton, {}});  // 1035
        }
        ASSERT_TRUE(test::chooseMenuItem(program.shell().mainFrame, kNewItem));
        test::runUntilIdle();
        EXPECT_EQ(shown, c.shown);
        const AppState& s = program.state();
        // The dialog has to be looked at along with the field, since 1504 and 1503 use some of the
        // same field ids. The whole numbers are turned into float to share one column with the
        // others; values this small convert exactly.
        const float stored = c.field == kTrainingParamsSeed && c.dialog == kTrainingParamsDialog
                                 ? float(s.entries.randomSeed)
                             : c.dialog == kTrainingParamsDialog ? float(s.entries.observationCount)
                             : c.field == kLearnParamsLearnRate  ? s.learning.enteredLearnRate
                                                                 : s.learning.enteredTolerance;
        EXPECT_EQ(stored, c.stored);
        if (c.field == kTrainingParamsSeed) {
            // The seed is kept in a second place too, and both must hold the number typed.
            EXPECT_EQ(s.entries.randomSeedValue, c.stored);
        }
        // Boxes are recorded outside the program object, so they are cleared here before the next
        // row starts a new one.
        test::takeBoxes();
    }
}

TEST_F(NewChain, StoresTypedNumbersAsTheCLibraryReadsThem) {
    expectTypedNumbersStored();
}

TEST_F(NewChain, StoresTypedNumbersTheSameUnderAGermanLocale) {
    // Held in a named object so that the locale is in force for the whole call below.
    quarvel::test::GermanLocale german;
    if (!german.active()) {
        // Without the locale this would merely repeat the test before it, so it is reported as
        // skipped instead of passed.
        GTEST_SKIP() << "no German locale on this machine";
    }
    expectTypedNumbersStored();
}

}  // namespace
}  // namespace quarvel::shell::testing
