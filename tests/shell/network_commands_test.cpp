// The commands that use, move and save a trained network, and the options:
// each chain to its end through the menu with the files it writes compared
// with quarvel-cli's for the same steps, the refusals in both languages with
// what they leave unchanged, the failures with earlier files intact, the
// settings' round trip and the language switch, and Stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "datafiles/structure_file.h"
#include "engine/create_network.h"
#include "platform/windows.h"
#include "resources/program_messages.h"
#include "shell/workers.h"
#include "tests/datafiles/small_tmpfs.h"
#include "tests/shell/command_fixture.h"
#include "tests/shell/state_snapshot.h"
#include "tests/support/series_fixture.h"

namespace quarvel::shell::testing {
namespace {

using Commands = ShellTest;

// --- Chains to their end -------------------------------------------------

TEST_F(Commands, PropLoadAndPropagateWriteWhatTheCliWrites) {
    // One network trained by the CLI serves all three run counts, and nothing in the loop writes
    // to it. Each round gets its own program, so the locks, the command code and the empty dialog
    // fields start afresh while the input files stay the same.
    const Files files;
    // 0 and 1 must leave only the propagation, 3 adds a forecast of three steps. With the two
    // records and the single output, the predictions counted below are 2, 2 and 2 + 3 = 5.
    for (const int runs : {0, 1, 3}) {
        SCOPED_TRACE(runs);
        TestProgram program;
        Shell& shell = program.shell();
        const std::string cliResult = files.dir.file("cli" + std::to_string(runs) + ".erg");
        // The CLI runs first and its file is the reference for both commands below. It must have
        // succeeded, because two files that are both missing would also compare equal: `readFile`
        // returns the same "<missing>" for each.
        const auto cli = runCli({"propagate", "--structure", files.network, "--data", files.records, "--result",
                                 cliResult, "--runs", std::to_string(runs)});
        ASSERT_EQ(cli.exitStatus, 0) << cli.err;

        // Prop. Load: structure box, propagation box, 1033.
        const std::string first = files.dir.file("first" + std::to_string(runs) + ".erg");
        // All answers are queued before the menu item is chosen, since the boxes open and close
        // inside `choose`. File boxes take their answers in the order queued: the structure file
        // first, then the propagation file.
        test::answerNextFileBox(files.network);
        test::answerNextFileBox(files.records);
        answerDialog({{kPropagationResultFile, first}, {kPropagationRuns, std::to_string(runs)}}, kOkButton);
        // The trace keeps growing for the whole life of the program, painting at the start
        // included, so only a count higher than this one proves that the command itself
        // invalidated the chart.
        const int chartBefore = invalidations(program, shell.chartFrame);
        ASSERT_TRUE(choose(program, kPropLoadItem));
        EXPECT_EQ(readFile(first), readFile(cliResult));
        EXPECT_EQ(shell.commandState, kPropLoadCommand);
        EXPECT_EQ(shell.state.files.structureFileName, files.network);
        EXPECT_EQ(shell.state.files.propagationFileName, files.records);
        EXPECT_EQ(shell.state.files.resultFileName, first);
        EXPECT_EQ(shell.state.results.propagationRuns, runs);
        // The seven locks belong to the items from Prop. Load to Save, in that order, and 0 means
        // unlocked. A finished propagation clears them all; before it only the first one is 0.
        EXPECT_EQ(shell.menuLocks, (std::array<std::int16_t, 7>{0, 0, 0, 0, 0, 0, 0}));
        EXPECT_GT(invalidations(program, shell.chartFrame), chartBefore) << "the new crosses show at once";
        // Two records, then the forecast's steps: one value each.
        EXPECT_EQ(shell.state.results.predictions.count(), 2 + (runs > 1 ? runs : 0));
        // Taking the boxes also empties the record, which is why the count after Propagate is 2
        // and not 5. They come in the order in which they opened.
        auto boxes = test::takeBoxes();
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_EQ(boxes[0].title, "Structure/Weight File");
        EXPECT_EQ(boxes[1].title, "Propagation Data File");
        EXPECT_EQ(boxes[2].dialogId, kPropagationDialog);
        // The record holds the fields as they were when the dialog opened, not what the answer
        // typed into them afterwards. So an empty text here is compatible with the file name and
        // the run count that the answer supplied.
        EXPECT_EQ(boxes[2].items.at(kPropagationResultFile), "") << "both fields start empty";
        EXPECT_EQ(boxes[2].items.at(kPropagationRuns), "");

        // Propagate: the propagation box and 1033 again, into another file.
        const std::string second = files.dir.file("second" + std::to_string(runs) + ".erg");
        // Propagate works on the network already in memory, so no structure box is answered.
        // Equality with the same CLI file also shows that the first propagation, and its forecast
        // with 3 runs, left nothing behind that alters a second one.
        test::answerNextFileBox(files.records);
        answerDialog({{kPropagationResultFile, second}, {kPropagationRuns, std::to_string(runs)}}, kOkButton);
        ASSERT_TRUE(choose(program, kPropagateItem));
        EXPECT_EQ(readFile(second), readFile(cliResult));
        EXPECT_EQ(shell.commandState, kPropagateCommand);
        EXPECT_EQ(shell.state.files.resultFileName, second);
        boxes = test::takeBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].dialogId, kPropagationDialog);
    }
}

// The two commands are cancelled at different depths. The checks tell apart what a box has already
// put into the state by the time the next one opens from what only the Ok of 1033 may change.
TEST_F(Commands, CancelEndsPropLoadAndPropagateWhereItIsPressed) {
    const Files files;
    TestProgram program;
    Shell& shell = program.shell();
    // Cancel in the propagation box: the network is loaded all the same.
    test::answerNextFileBox(files.network);
    // `std::nullopt` answers a file box with Cancel. The structure box before it was accepted, so
    // the network is expected in memory although the command goes no further.
    test::answerNextFileBox(std::nullopt);
    ASSERT_TRUE(choose(program, kPropLoadItem));
    // The sizes count the bias units: 3 inputs and the bias make 4, the hidden layer's 4 include
    // its own, and the output layer has 1 unit without a bias.
    EXPECT_EQ(shell.state.network.layerSizes, (std::vector<std::int32_t>{4, 4, 1}));
    EXPECT_EQ(test::takeBoxes().size(), 2u);

    // Cancel and Help in 1033: the propagation file stays set, nothing runs,
    // no lock is cleared.
    clearMenuLocks(shell, kPropagateItem, kPropagateItem);
    // Help must end the dialog just as Cancel does. The network loaded above stays for both
    // rounds, so Propagate is not refused and really reaches 1033.
    for (const int button : {kCancelButton, kHelpButton}) {
        SCOPED_TRACE(button);
        // The button's number makes the name different in each round. With one fixed name, the
        // second round would find the file name left by the first and pass even if the propagation
        // box had stored nothing.
        const std::string other = files.dir.write("other" + std::to_string(button) + ".dat", kRecords);
        const std::string result = files.dir.file("never.erg");
        test::answerNextFileBox(other);
        answerDialog({{kPropagationResultFile, result}, {kPropagationRuns, "1"}}, button);
        const std::string resultBefore = shell.state.files.resultFileName;
        ASSERT_TRUE(choose(program, kPropagateItem));
        EXPECT_EQ(shell.state.files.propagationFileName, other);
        EXPECT_EQ(shell.state.files.resultFileName, resultBefore);
        // `readFile` gives "<missing>" for a file that does not exist, so this checks that the
        // typed name was never created, not merely that the file is empty.
        EXPECT_EQ(readFile(result), "<missing>");
        // The second 0 is the lock the test cleared itself to be able to choose Propagate. A
        // dialog closed with Ok would have cleared the other five as well.
        EXPECT_EQ(shell.menuLocks, (std::array<std::int16_t, 7>{0, 0, 1, 1, 1, 1, 1}));
        EXPECT_EQ(shell.state.results.predictions.count(), 0);
        EXPECT_EQ(test::takeBoxes().size(), 2u);
    }
}

// What 1033's Ok refuses, in either language: a box over the dialog, which
// stays open with nothing run, written or changed.
TEST_F(Commands, ThePropagationDialogRefusesWhatCannotRunAndStaysOpen) {
    // `sizes` are layer sizes with the bias counted in the input layer, and `runs` is the text
    // typed into the field. The two texts are compared whole, numbers included.
    struct Case {
        const char* name;
        std::vector<std::int32_t> sizes;  // of the network Prop. Load opens
        const char* resultFile;           // relative to the folder; "" for none typed
        const char* runs;
        const char* english;
        const char* german;
    };
    // Each row breaks one rule. {4, 1} has 3 inputs and 1 output and could propagate, so only the
    // empty name is at fault. {1, 2} has nothing but the bias in its first layer, which leaves 0
    // inputs. {2, 2} has 1 input and 2 outputs, and its 2 runs ask for a forecast.
    const Case cases[] = {
        {"EmptyName", {4, 1}, "", "1", "No file name was entered.", "Es wurde kein Dateiname eingegeben."},
        {"NoInputs",
         {1, 2},
         "r.erg",
         "0",
         "This network has no inputs; there is nothing to propagate.",
         "Dieses Netz hat keine Eingaben; es gibt nichts zu propagieren."},
        {"MoreOutputsThanInputsForAForecast",
         {2, 2},
         "r.erg",
         "2",
         "A forecast needs at least as many inputs as outputs; this network has 1 inputs and 2 outputs.",
         "Eine Vorhersage braucht mindestens so viele Eingaben wie Ausgaben; dieses Netz hat 1 Eingaben und 2 "
         "Ausgaben."},
    };
    for (const bool german : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (german ? " in German" : " in English"));
            const TempDir dir;
            Network net;
            // Only the shape of the network matters for a refusal, so it is allocated and
            // formatted directly instead of being trained by the CLI, which lets each row have the
            // shape it needs.
            ASSERT_TRUE(allocateNetwork(c.sizes, net).ok());
            const std::string structure = dir.write("net.str", formatStructureFile(net, 0.5f));
            const std::string records = dir.write("records.dat", "0.2 0.4 0.6\n");
            // Two of the rows type exactly this name. The file exists beforehand and goes into
            // both snapshots, so a propagation that wrote before it refused would be noticed.
            const std::string earlier = dir.write("r.erg", "earlier");
            TestProgram program({german ? "D" : "E"});
            Shell& shell = program.shell();
            // It is filled from within the dialog and so has to outlive the callback. A snapshot
            // from before `choose` would be too early: by the time 1033 opens, Prop. Load has
            // already put the network and the file names into the state.
            StateSnapshot before;
            test::answerNextFileBox(structure);
            test::answerNextFileBox(records);
            test::answerNextMessageBox(platform::MBID_OK);
            // An empty entry must stay empty. Joined to the folder, it would become the folder's
            // path and meet a different refusal from the one the row expects.
            const std::string typed = *c.resultFile != 0 ? dir.file(c.resultFile) : "";
            // The button 0 leaves the closing to the callback, which runs with the fields already
            // filled in. Ok brings up the refusal, and Cancel then has a dialog to close only
            // because the refusal left it open.
            test::answerNextDialog({{{kPropagationResultFile, typed}, {kPropagationRuns, c.runs}}, 0, [&](Window d) {
                                        before = snapshot(shell, {earlier});
                                        test::pressButton(d, kOkButton);
                                        test::pressButton(d, kCancelButton);
                                    }});
            ASSERT_TRUE(choose(program, kPropLoadItem));
            const auto boxes = test::takeBoxes();
            // The structure box, the propagation box, 1033 and the message over it. Even the row
            // without inputs gets as far as 1033, since the network's shape is checked at its Ok
            // and not when the structure file is opened.
            ASSERT_EQ(boxes.size(), 4u);
            EXPECT_EQ(boxes[2].dialogId, kPropagationDialog + (german ? kGermanOffset : 0));
            // The recorded result is that of the press that closed the dialog. Had the first press
            // been accepted, `kOkButton` would stand here.
            EXPECT_EQ(boxes[2].result, kCancelButton) << "the dialog stays open after the refusal";
            EXPECT_EQ(boxes[3].kind, test::BoxKind::MessageBox);
            EXPECT_EQ(boxes[3].owner, boxes[2].window) << "the box stands over the dialog";
            EXPECT_EQ(boxes[3].text, german ? c.german : c.english);
            EXPECT_EQ(snapshot(shell, {earlier}), before) << differences(before, snapshot(shell, {earlier}));
            EXPECT_EQ(shell.menuLocks[std::size_t(kPropagateItem - kPropLoadItem)], 1) << "no lock cleared";
        }
    }
    // One step is no forecast: a network of more outputs than inputs
    // propagates.
    const TempDir dir;
    // The same shape and almost the same entries as the last refused row, but with 1 run in place
    // of 2. This marks the boundary of the rule: it applies from two steps on.
    Network net;
    ASSERT_TRUE(allocateNetwork({2, 2}, net).ok());
    TestProgram program;
    test::answerNextFileBox(dir.write("net.str", formatStructureFile(net, 0.5f)));
    test::answerNextFileBox(dir.write("records.dat", "0.2\n"));
    answerDialog({{kPropagationResultFile, dir.file("r.erg")}, {kPropagationRuns, "1"}}, kOkButton);
    ASSERT_TRUE(choose(program, kPropLoadItem));
    // Three boxes and not four: no message was shown.
    EXPECT_EQ(test::takeBoxes().size(), 3u);
    // The result file begins with the numbers of inputs and outputs, here 1 and 2. The single
    // record then gives one value for each output, which makes the 2 predictions checked next.
    EXPECT_EQ(readFile(dir.file("r.erg")).substr(0, 4), "1 2\n");
    EXPECT_EQ(program.shell().state.results.predictions.count(), 2);
}

// --- Refusals -----------------------------------------------------------

// The states a refusal is tried in.
enum class Given { Nothing, NetworkOnly, OtherShape, MoreOutputs, Series };

// A failed `ASSERT_TRUE` in a helper leaves only the helper; the calling test goes on with
// whatever state was reached. Such assertions also require the function to return void.
void prepare(AppState& state, Given setup) {
    switch (setup) {
        case Given::Nothing:
            return;
        case Given::NetworkOnly:
            // 3 inputs, a hidden layer of 3 units with its bias, and 1 output, with no patterns at
            // all. The command then gets past its check for a network and stops at the one for
            // training data.
            ASSERT_TRUE(allocateNetwork({4, 3, 1}, state.network).ok());
            return;
        case Given::OtherShape:
            // As after a Prop. Load of a 3-input network over patterns of 2
            // inputs and 1 target.
            quarvel::test::prepareTwoPatternSeries(state);
            // This replaces the network of the series but leaves its patterns. The network needs 3
            // + 1 = 4 values for a pattern, the patterns have 2 + 1 = 3, so training data exist
            // but do not fit.
            ASSERT_TRUE(allocateNetwork({4, 3, 1}, state.network).ok());
            return;
        case Given::MoreOutputs: {
            quarvel::test::prepareTwoPatternSeries(state);  // patterns of 3 values fit 1 input and 2 outputs
            // 1 input and 2 outputs need 3 values, just as many as the patterns hold. The check of
            // the training data therefore passes, and the refusal can only come from the rule that
            // a forecast needs as many inputs as outputs.
            ASSERT_TRUE(allocateNetwork({2, 2}, state.network).ok());
            return;
        }
        case Given::Series:
            // Network and patterns fit each other here. What Virt.Prop still lacks is the forecast
            // input, which Virtuell would prepare.
            quarvel::test::prepareTwoPatternSeries(state);
            return;
    }
}

// One value for each kind of refusal. The last has its numbers written into the text, because
// every row that uses it works with the same network of 1 input and 2 outputs.
enum class Text { NeedsNetwork, NeedsTrainingData, NeedsForecastInput, OneInputTwoOutputs };

// The command's name goes into the text in the language of the box, so the caller passes the menu
// text that belongs to `german`. The last kind names no command and ignores it, which is why its
// rows carry empty names.
std::string expectedText(Text text, bool german, const std::string& command) {
    switch (text) {
        case Text::NeedsNetwork:
            return german
                       ? "„" + command +
                             "“ braucht ein Netz; legen Sie zuerst mit „Neu“ eines an oder laden Sie "
                             "eines mit „Öffnen“."
                       : "\"" + command + "\" needs a network; build one with \"New\" or open one with \"Open\" first.";
        case Text::NeedsTrainingData:
            return german ? "„" + command +
                                "“ braucht Trainingsdaten, die zum aktuellen Netz passen; trainieren Sie es zuerst "
                                "mit „Neu“ oder „Öffnen“."
                          : "\"" + command +
                                "\" needs training data that fit the current network; train it with \"New\" or "
                                "\"Open\" first.";
        case Text::NeedsForecastInput:
            return german
                       ? "„" + command + "“ braucht eine Eingabe für die Vorhersage; führen Sie zuerst „Virtuell“ aus."
                       : "\"" + command + "\" needs a forecast input; run \"Virtuell\" first.";
        case Text::OneInputTwoOutputs:
            return german ? "Eine Vorhersage braucht mindestens so viele Eingaben wie Ausgaben; dieses Netz hat 1 "
                            "Eingaben und 2 Ausgaben."
                          : "A forecast needs at least as many inputs as outputs; this network has 1 inputs and 2 "
                            "outputs.";
    }
    // Each enumerator returns inside the switch. This line serves a value outside them, since
    // running off the end of a function that returns a string would be undefined.
    return {};
}

TEST_F(Commands, RefusalsShowTheirBoxInEitherLanguageAndChangeNothing) {
    struct Case {
        const char* name;
        int item;
        Given setup;
        Text text;
        const char* english;  // the command's menu text
        const char* german;
    };
    // The rows follow the order of the checks: a network first, then patterns that fit it, then
    // the input for a forecast or the ratio of inputs to outputs. In each row the earlier checks
    // are met, so the text shows which check refused.
    const Case cases[] = {
        {"PropagateWithoutNetwork", kPropagateItem, Given::Nothing, Text::NeedsNetwork, "Propagate", "Propagieren"},
        {"SaveWithoutNetwork", kSaveItem, Given::Nothing, Text::NeedsNetwork, "Save", "Speichern"},
        {"VirtuellWithoutNetwork", kVirtuellItem, Given::Nothing, Text::NeedsNetwork, "Virtuell", "Virtuell"},
        {"VirtuellWithoutPatterns", kVirtuellItem, Given::NetworkOnly, Text::NeedsTrainingData, "Virtuell", "Virtuell"},
        {"VirtuellOverPatternsOfAnotherShape", kVirtuellItem, Given::OtherShape, Text::NeedsTrainingData, "Virtuell",
         "Virtuell"},
        {"VirtuellWithMoreOutputsThanInputs", kVirtuellItem, Given::MoreOutputs, Text::OneInputTwoOutputs, "", ""},
        {"VirtStruWithoutNetwork", kVirtStruItem, Given::Nothing, Text::NeedsNetwork, "Virt.Stru", "Virt.Stru"},
        {"VirtStruOverPatternsOfAnotherShape", kVirtStruItem, Given::OtherShape, Text::NeedsTrainingData, "Virt.Stru",
         "Virt.Stru"},
        {"VirtPropWithoutNetwork", kVirtPropItem, Given::Nothing, Text::NeedsNetwork, "Virt.Prop", "Virt.Prop"},
        {"VirtPropWithoutSlide", kVirtPropItem, Given::Series, Text::NeedsForecastInput, "Virt.Prop", "Virt.Prop"},
        {"VirtCycleWithoutNetwork", kVirtCycleItem, Given::Nothing, Text::NeedsNetwork, "Virt.Cycle", "Virt.Schleife"},
        {"VirtCycleOverPatternsOfAnotherShape", kVirtCycleItem, Given::OtherShape, Text::NeedsTrainingData,
         "Virt.Cycle", "Virt.Schleife"},
        {"VirtCycleWithMoreOutputsThanInputs", kVirtCycleItem, Given::MoreOutputs, Text::OneInputTwoOutputs, "", ""},
    };
    for (const bool german : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (german ? " in German" : " in English"));
            TestProgram program({german ? "D" : "E"});
            Shell& shell = program.shell();
            prepare(shell.state, c.setup);
            // Without this most of the items would be disabled by their locks and `choose` would
            // return false. The refusal has to come from the command itself.
            unlockAll(shell);
            // A marker that a refused command must leave alone. The snapshot contains
            // `commandState` and is compared here without any exception, unlike in the failure
            // tests further down, where the command did run and set its code.
            shell.commandState = 9;
            shell.state.learning.toleranceStep = 0.25f;  // Virt.Stru refused does no step reduction
            // With the step of 0.25, a reduction made before the refusal would leave 0.5 - 0.25 =
            // 0.25 here, and the comparison of the snapshots would show it.
            shell.state.learning.errorTolerance = 0.5f;
            const StateSnapshot before = snapshot(shell);
            ASSERT_TRUE(choose(program, c.item));
            const auto boxes = test::takeBoxes();
            // Exactly one box: the refusal comes before any file box or dialog of the command, so
            // there is nothing to fill in for something that cannot run.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].kind, test::BoxKind::MessageBox);
            EXPECT_EQ(boxes[0].title, "QUARVEL 1.0");
            EXPECT_EQ(boxes[0].text, expectedText(c.text, german, german ? c.german : c.english));
            EXPECT_EQ(snapshot(shell), before) << differences(before, snapshot(shell));
            EXPECT_FALSE(isWorkerRunning(shell));
        }
    }
}

TEST_F(Commands, CommandsThatChangeWhatAWorkerUsesAreRefusedWhileItRuns) {
    TestProgram program;
    Shell& shell = program.shell();
    quarvel::test::prepareTwoPatternSeries(shell.state);
    // Everything the commands need is present: a network, fitting patterns and, with this flag,
    // the input for Virt.Prop. The running worker is then the only reason left for a refusal.
    shell.state.results.forecastInputPrepared = true;
    unlockAll(shell);
    // The gate puts itself into the shell's trace hook, so it has to be in place before the worker
    // starts. `WorkBegin` holds the worker ahead of its training, and it stays there through all
    // the choices below.
    Gate gate(shell, [](const TraceEvent& e) { return e.kind == TraceKind::WorkBegin; });
    ASSERT_TRUE(startTrainingWorker(shell));
    // The main thread keeps handling messages while it waits. Only once the gate is reached is it
    // certain that the worker is running and standing still.
    ASSERT_TRUE(test::runUntil([&] { return gate.reached(); }));

    struct Case {
        int item;
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {kPropLoadItem, "Prop. Load", "Prop. Laden"},
        {kPropagateItem, "Propagate", "Propagieren"},
        {kVirtuellItem, "Virtuell", "Virtuell"},
        {kVirtStruItem, "Virt.Stru", "Virt.Stru"},
        {kVirtPropItem, "Virt.Prop", "Virt.Prop"},
        {kVirtCycleItem, "Virt.Cycle", "Virt.Schleife"},
        {kSaveItem, "Save", "Speichern"},
    };
    // The language is changed directly in the settings, without the dialog, so one held worker
    // serves both rounds. The second round leaves the program in German, which the checks after
    // the loop rely on.
    for (const std::int16_t language : {std::int16_t(0), std::int16_t(kGermanOffset)}) {
        shell.state.settings.languageOffset = language;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.english);
            // Comparing snapshots beside a living worker works only because the gate holds it:
            // otherwise its cycle count and weights could change between the two.
            const StateSnapshot before = snapshot(shell);
            ASSERT_TRUE(choose(program, c.item));
            const auto boxes = test::takeBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text,
                      language == 0 ? "\"" + std::string(c.english) + "\" is not possible while training is running."
                                    : "„" + std::string(c.german) + "“ ist nicht möglich, solange das Training läuft.");
            EXPECT_EQ(snapshot(shell), before) << differences(before, snapshot(shell));
        }
    }
    // The options and About are never refused.
    shell.commandState = 9;
    // About may be closed with Ok because it changes nothing. The settings and the file box are
    // cancelled, so the held training still ends under the conditions it started with.
    test::answerNextDialog({{}, kOkButton, {}});
    ASSERT_TRUE(choose(program, kAboutItem));
    EXPECT_EQ(shell.commandState, kAboutCommand);
    EXPECT_EQ(test::takeBoxes().at(0).dialogId, kAboutDialog);
    test::answerNextDialog({{}, kCancelButton, {}});
    ASSERT_TRUE(choose(program, kDefaultItem));
    EXPECT_EQ(shell.commandState, kDefaultCommand);
    // The German dialog, as the loop's last round set the language. About, just before, came up
    // under the same id as in English, without the offset.
    EXPECT_EQ(test::takeBoxes().at(0).dialogId, kSettingsDialog + kGermanOffset);
    test::answerNextFileBox(std::nullopt);
    ASSERT_TRUE(choose(program, kCompareDataItem));
    EXPECT_EQ(shell.commandState, kCompareDataCommand);
    EXPECT_EQ(test::takeBoxes().at(0).kind, test::BoxKind::FileBox);

    // The results dialog opens when the worker ends, so its answer has to be queued before the
    // gate opens. Queued earlier, it would have been used up by About or the settings.
    test::answerNextDialog({{}, kResultsOk, {}});
    gate.open();
    ASSERT_TRUE(program.waitForWorkerDone());
}

// --- Failures ------------------------------------------------------------

// Presses Ok (whose failure box the test has answered), then Cancel: a
// dialog that stays open after a failure is closed by the second press.
void answerOkThenCancel(std::vector<std::pair<int, std::string>> fields) {
    // Message boxes and dialogs take their answers separately. The message's answer can therefore
    // be queued first although the dialog is the one to open first.
    test::answerNextMessageBox(platform::MBID_OK);
    test::answerNextDialog({std::move(fields), 0, [](Window d) {
                                test::pressButton(d, kOkButton);
                                test::pressButton(d, kCancelButton);
                            }});
}

// First a propagation and a save succeed, so that the state holds file names, predictions and a
// run count worth losing. Each failure is then compared with that state and with the files already
// written.
TEST_F(Commands, AResultOrStructureFileThatCannotBeWrittenLeavesEverythingAsItWas) {
    const Files files;
    TestProgram program;
    Shell& shell = program.shell();
    const std::string earlierResult = files.dir.file("earlier.erg");
    test::answerNextFileBox(files.network);
    test::answerNextFileBox(files.records);
    answerDialog({{kPropagationResultFile, earlierResult}, {kPropagationRuns, "1"}}, kOkButton);
    ASSERT_TRUE(choose(program, kPropLoadItem));
    const std::string earlierStructure = files.dir.file("earlier.str");
    answerDialog({{kSaveStructureFile, earlierStructure}}, kOkButton);
    ASSERT_TRUE(choose(program, kSaveItem));
    // Save makes the name it wrote the current structure file. The failing saves below must keep
    // this name and not put theirs in its place.
    ASSERT_EQ(shell.state.files.structureFileName, earlierStructure);
    test::takeBoxes();

    struct Case {
        const char* name;
        std::string file;
        const char* reason;
    };
    // The folder has to exist before the second case tries to write to its name. In the first case
    // it is the parent, "missing", that does not exist.
    std::filesystem::create_directory(files.dir.file("folder"));
    const Case cases[] = {
        {"FolderDoesNotExist", files.dir.file("missing/out"), "its folder does not exist"},
        {"NameIsAFolder", files.dir.file("folder"), "it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> kept{earlierResult, earlierStructure, files.network};
        const StateSnapshot before = snapshot(shell, kept);
        const std::string expected = "The file \"" + c.file + "\" cannot be written: " + c.reason + ".";

        // The same records as before, on purpose: the propagation box stores its choice even when
        // nothing runs afterwards. Another file would change `propagationFileName` and make the
        // snapshots differ for a reason that is not the failure.
        test::answerNextFileBox(files.records);
        // 3 runs against the earlier 1. If the run count or a forecast were stored in spite of the
        // failure, the state would hold 3 runs or 2 + 3 = 5 predictions in place of 1 and 2.
        answerOkThenCancel({{kPropagationResultFile, c.file}, {kPropagationRuns, "3"}});
        ASSERT_TRUE(choose(program, kPropagateItem));
        auto boxes = test::takeBoxes();
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_EQ(boxes[1].dialogId, kPropagationDialog);
        EXPECT_EQ(boxes[1].result, kCancelButton) << "the dialog stays open after the failure";
        EXPECT_EQ(boxes[2].text, expected);
        StateSnapshot after = snapshot(shell, kept);
        after.values["commandState"] = before.values.at("commandState");  // commandState: Propagate ran
        EXPECT_EQ(after, before) << differences(before, after);

        // Save asks for its name in its own dialog without a file box. So one box fewer is
        // expected than for Propagate, and the message is the second one.
        answerOkThenCancel({{kSaveStructureFile, c.file}});
        ASSERT_TRUE(choose(program, kSaveItem));
        boxes = test::takeBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].result, kCancelButton);
        EXPECT_EQ(boxes[1].text, expected);
        after = snapshot(shell, kept);
        after.values["commandState"] = before.values.at("commandState");
        EXPECT_EQ(after, before) << differences(before, after);
    }
}

// A full disk: the result, structure and virtual files of the same names
// that were written before stay as they were, and each box names its file.
TEST_F(Commands, OnAFullDiskTheEarlierFilesOfTheSameNamesStay) {
    const Files files;
    std::filesystem::create_directory(files.dir.file("small"));
    // A file system of its own with 16 kilobytes can be filled without touching the real disk.
    // Mounting needs rights that not every machine grants, hence the skip. It is declared after
    // `files` and so destroyed before the folder it is mounted in.
    quarvel::test::SmallTmpfs disk(files.dir.file("small"), "16k");
    if (!disk.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    }
    TestProgram program;
    Shell& shell = program.shell();
    // A trained network together with its patterns, which Prop. Load would not supply: Virtuell
    // further down needs both.
    trainLikeTheCli(shell.state, files);
    unlockAll(shell);
    shell.virtualFolder = files.dir.file("small");
    const std::string result = files.dir.file("small/result.erg");
    const std::string structure = files.dir.file("small/net.str");
    const std::string virtualFile = files.dir.file("small/virt1a.erg");
    test::answerNextFileBox(files.records);
    answerDialog({{kPropagationResultFile, result}, {kPropagationRuns, "0"}}, kOkButton);
    ASSERT_TRUE(choose(program, kPropagateItem));
    answerDialog({{kSaveStructureFile, structure}}, kOkButton);
    ASSERT_TRUE(choose(program, kSaveItem));
    // Virtuell has to come before Virt.Prop, which refuses to run without the input that the slide
    // prepares.
    ASSERT_TRUE(choose(program, kVirtuellItem));
    ASSERT_TRUE(choose(program, kVirtPropItem));
    shell.state.results.virtualRunNumber = 0;  // so that the next Virt.Prop writes virt1a.erg again
    // The propagation box, 1033 and the save dialog. The two virtual commands open nothing when
    // they succeed, so a fourth box would mean that one of them failed before the disk was even
    // full.
    ASSERT_EQ(test::takeBoxes().size(), 3u);
    {
        std::ofstream filler(files.dir.file("small/filler"), std::ios::binary);
        const std::string block(1024, '#');
        // Up to 64 blocks of 1024 bytes are 65536 bytes, four times what the disk holds, so it is
        // full before the count runs out. The flush after each block brings the error to the
        // stream at once; without it the data would wait in the buffer and the loop could end
        // later than the disk was full.
        for (int k = 0; k < 64 && filler.write(block.data(), std::streamsize(block.size())); ++k) {
            filler.flush();
        }
    }
    const std::vector<std::string> kept{result, structure, virtualFile};
    // Taken after the run number was set back and the disk filled, so the three failures are
    // measured against exactly the state in which they begin.
    const StateSnapshot before = snapshot(shell, kept);
    const auto expected = [](const std::string& file) {
        return "The file \"" + file + "\" cannot be written: the disk is full.";
    };

    test::answerNextFileBox(files.records);
    // 3 runs where the file was written with 0, so the new contents would differ from the old. An
    // earlier file that had been replaced or cut short could not compare equal by chance.
    answerOkThenCancel({{kPropagationResultFile, result}, {kPropagationRuns, "3"}});
    ASSERT_TRUE(choose(program, kPropagateItem));
    answerOkThenCancel({{kSaveStructureFile, structure}});
    ASSERT_TRUE(choose(program, kSaveItem));
    test::answerNextMessageBox(platform::MBID_OK);
    ASSERT_TRUE(choose(program, kVirtPropItem));
    const auto boxes = test::takeBoxes();
    // In order: propagation box, 1033, its message, save dialog, its message, and last the message
    // of Virt.Prop, which has no dialog of its own. Hence the indexes 2, 4 and 5 below.
    ASSERT_EQ(boxes.size(), 6u);
    EXPECT_EQ(boxes[2].text, expected(result));
    EXPECT_EQ(boxes[4].text, expected(structure));
    EXPECT_EQ(boxes[5].text, expected(virtualFile));
    StateSnapshot after = snapshot(shell, kept);
    after.values["commandState"] = before.values.at("commandState");
    EXPECT_EQ(after, before) << differences(before, after);
}

// A forecast that fails after its propagation (its larger file does not fit
// on the disk): the propagation's file and values stay, the box names the
// file, and 1033 closes as after a success, unlocking and repainting.
TEST_F(Commands, AForecastThatFailsAloneKeepsThePropagationAndClosesTheDialog) {
    const Files files;
    std::filesystem::create_directory(files.dir.file("small"));
    quarvel::test::SmallTmpfs disk(files.dir.file("small"), "16k");
    if (!disk.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    }
    // Half the disk taken: room for the propagation's file of two records,
    // not for the forecast's 1000 lines beside it.
    {
        std::ofstream filler(files.dir.file("small/filler"), std::ios::binary);
        // 8192 of the 16384 bytes are taken. In the other half, 1000 lines could fit only if they
        // averaged 8 bytes or less and nothing else needed room.
        filler << std::string(8192, '#');
    }
    // The reference is made with 0 runs although the dialog asks for 1000: after the failed
    // forecast the file should contain the propagation alone, so this is what it has to match.
    const std::string cliResult = files.dir.file("cli.erg");
    const auto cli = runCli(
        {"propagate", "--structure", files.network, "--data", files.records, "--result", cliResult, "--runs", "0"});
    ASSERT_EQ(cli.exitStatus, 0) << cli.err;
    TestProgram program;
    Shell& shell = program.shell();
    const std::string result = files.dir.file("small/result.erg");
    test::answerNextFileBox(files.network);
    test::answerNextFileBox(files.records);
    // Only one press of Ok follows, without the Cancel of `answerOkThenCancel`. Here the message
    // must not keep the dialog open, since the propagation it asked for did succeed.
    test::answerNextMessageBox(platform::MBID_OK);
    answerDialog({{kPropagationResultFile, result}, {kPropagationRuns, "1000"}}, kOkButton);
    const int chartBefore = invalidations(program, shell.chartFrame);
    ASSERT_TRUE(choose(program, kPropLoadItem));
    const auto boxes = test::takeBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[2].dialogId, kPropagationDialog);
    EXPECT_EQ(boxes[2].result, kOkButton) << "closed as after a success";
    EXPECT_EQ(boxes[3].owner, boxes[2].window);
    EXPECT_EQ(boxes[3].text, "The file \"" + result + "\" cannot be written: the disk is full.");
    EXPECT_EQ(readFile(result), readFile(cliResult)) << "the propagation's file stays";
    // Two records with one output each. A complete forecast would have made it 1002, and a part of
    // one would show as any number in between.
    EXPECT_EQ(shell.state.results.predictions.count(), 2) << "the propagation's values stay, no forecast's";
    EXPECT_EQ(shell.state.files.resultFileName, result);
    EXPECT_EQ(shell.menuLocks, (std::array<std::int16_t, 7>{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_GT(invalidations(program, shell.chartFrame), chartBefore);
}

TEST_F(Commands, LoadFailuresShowTheirBoxAndKeepTheStateAndNoFurtherBoxOpens) {
    const Files files;
    TestProgram program;
    Shell& shell = program.shell();
    // A structure file has to begin with "N"; this one is turned down at its first character,
    // before any size or weight is read.
    const std::string notStructure = files.dir.write("bad.str", "X0.5 2\n");
    const StateSnapshot before = snapshot(shell);
    test::answerNextFileBox(notStructure);
    test::answerNextMessageBox(platform::MBID_OK);
    // No answer is queued for a propagation box. The command has to stop at the failed structure
    // file and not go on to ask for data for a network it does not have.
    ASSERT_TRUE(choose(program, kPropLoadItem));
    auto boxes = test::takeBoxes();
    ASSERT_EQ(boxes.size(), 2u) << "no propagation box follows";
    EXPECT_EQ(boxes[1].text,
              "The file \"" + notStructure + "\" is not a structure file: it does not begin with \"N\".");
    StateSnapshot after = snapshot(shell);
    // The command was carried out, even if it failed, and so left its code. This value is put back
    // before the comparison so that everything else has to be equal.
    after.values["commandState"] = before.values.at("commandState");
    EXPECT_EQ(after, before) << differences(before, after);

    // A propagation file that cannot be opened: 1033 stays open.
    test::answerNextFileBox(files.network);
    const std::string missing = files.dir.file("gone.dat");
    test::answerNextFileBox(missing);
    // The missing file is accepted by the propagation box and fails only at the Ok of 1033. So the
    // message is the fourth box, after the dialog, and the runs field can stay empty.
    answerOkThenCancel({{kPropagationResultFile, files.dir.file("r.erg")}});
    ASSERT_TRUE(choose(program, kPropLoadItem));
    boxes = test::takeBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[2].result, kCancelButton);
    EXPECT_EQ(boxes[3].text, "The file \"" + missing + "\" cannot be opened: it does not exist.");
    EXPECT_EQ(readFile(files.dir.file("r.erg")), "<missing>");
    EXPECT_EQ(shell.state.files.resultFileName, "");
    EXPECT_EQ(shell.menuLocks[1], 1) << "nothing propagated, Propagate stays locked";

    // Compare Data with a file that is missing.
    const StateSnapshot beforeCompare = snapshot(shell);
    test::answerNextFileBox(missing);
    test::answerNextMessageBox(platform::MBID_OK);
    ASSERT_TRUE(choose(program, kCompareDataItem));
    boxes = test::takeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "The file \"" + missing + "\" cannot be opened: it does not exist.");
    // Compared with a snapshot of its own and not with the first one: Prop. Load has meanwhile
    // loaded a network and set file names, and those are meant to stay.
    after = snapshot(shell);
    after.values["commandState"] = beforeCompare.values.at("commandState");
    EXPECT_EQ(after, beforeCompare);
}

// --- The virtual commands -------------------------------------------------

TEST_F(Commands, VirtCycleWritesTheFilesOfTheCliAndEndsWithTheResults) {
    const Files files;
    // Both programs write the same names, virt1a.erg and so on, so each gets its own folder. In a
    // shared one the second would overwrite the first and every file would be compared with
    // itself.
    const std::string cliFolder = files.dir.file("cli");
    const std::string guiFolder = files.dir.file("gui");
    std::filesystem::create_directory(cliFolder);
    std::filesystem::create_directory(guiFolder);
    // The CLI opens the structure file, trains it and then runs its loop. `trainLikeTheCli`
    // repeats the first two with the same entries, and the three settings after it correspond to
    // --steps, --tolerance-step and --learn-rate-step.
    const auto cli =
        runCli({"virtual", "--structure",  files.network, "--training",       files.training, "--observations",
                "9",       "--learn-rate", "0.5",         "--tolerance",      "0.05",         "--max-cycles",
                "300",     "--steps",      "3",           "--tolerance-step", "0.01",         "--learn-rate-step",
                "0.1",     "--dir",        cliFolder});
    ASSERT_EQ(cli.exitStatus, 0) << cli.err;

    TestProgram program;
    Shell& shell = program.shell();
    trainLikeTheCli(shell.state, files);
    shell.state.settings.virtualRuns = 3;
    shell.state.learning.toleranceStep = 0.01f;
    shell.state.learning.learnRateStep = 0.1f;
    shell.virtualFolder = guiFolder;
    unlockAll(shell);
    // The dialog comes only at the end of the worker, but messages are already handled inside
    // `choose`. The answer therefore has to be ready before the command starts.
    test::answerNextDialog({{}, kResultsOk, {}});
    ASSERT_TRUE(choose(program, kVirtCycleItem));
    EXPECT_EQ(shell.commandState, kVirtCycleCommand);
    ASSERT_TRUE(program.waitForWorkerDone());
    for (const char* name : {"virt1a.erg", "virt2a.erg", "virt3a.erg"}) {
        SCOPED_TRACE(name);
        // This has to be checked as well as the equality below: if neither program had written the
        // file, both sides would read "<missing>" and be equal.
        EXPECT_NE(readFile(guiFolder + "/" + name), "<missing>");
        EXPECT_EQ(readFile(guiFolder + "/" + name), readFile(cliFolder + "/" + name));
    }
    EXPECT_EQ(shell.state.results.virtualRunNumber.load(), 3);
    EXPECT_GE(invalidations(program, shell.chartFrame), 3) << "each step repaints the grid";
    const auto boxes = test::takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].dialogId, kResultsDialog);

    // Nothing left to do: the worker starts and ends at once, 1031 follows.
    test::answerNextDialog({{}, kResultsOk, {}});
    // The run number already stands at 3, the number of runs wanted, so the loop has no step to
    // make. It counts from the number reached so far and does not start again at 1 when the
    // command is chosen anew.
    ASSERT_TRUE(choose(program, kVirtCycleItem));
    ASSERT_TRUE(program.waitForWorkerDone());
    EXPECT_EQ(shell.state.results.virtualRunNumber.load(), 3);
    EXPECT_EQ(readFile(guiFolder + "/virt4a.erg"), "<missing>");
    EXPECT_EQ(test::takeBoxes().size(), 1u);
}

TEST_F(Commands, VirtuellVirtStruAndVirtPropMoveTheNetworkAlongTheSeries) {
    const Files files;
    TestProgram program;
    Shell& shell = program.shell();
    trainLikeTheCli(shell.state, files);
    shell.virtualFolder = files.dir.path().string();
    unlockAll(shell);

    // Virtuell: the last pattern becomes what the network saw last.
    const Network& net = shell.state.network;
    // Layer 0 holds the bias at index 0 and the three inputs at 1 to 3; layer 2 is the output
    // layer, whose only unit has index 0. The values are copied before the command runs, as they
    // are what the slide has to store.
    const std::vector<float> last{net.outputs[0][1], net.outputs[0][2], net.outputs[0][3], net.outputs[2][0]};
    const float secondPattern = shell.state.patterns.pattern(1)[0];
    ASSERT_TRUE(choose(program, kVirtuellItem));
    EXPECT_EQ(shell.commandState, kVirtuellCommand);
    // With 9 patterns the last has index 8. Its four values are the 3 inputs and the target, so
    // the network's own output becomes a target here.
    const float* slid = shell.state.patterns.pattern(8);
    EXPECT_EQ(std::vector<float>(slid, slid + 4), last);
    // The first pattern has dropped out and the others have moved up one place: what began pattern
    // 1 now begins pattern 0, and the place at the end is free for the new one.
    EXPECT_EQ(shell.state.patterns.pattern(0)[0], secondPattern);
    EXPECT_TRUE(shell.state.results.forecastInputPrepared.load());

    // Virt.Stru: a step larger than the value leaves it, one that fits is
    // taken off; then the training worker runs.
    struct Reduction {
        float tolerance, toleranceStep, rate, rateStep, toleranceAfter, rateAfter;
    };
    // In the first row 0.1 is larger than 0.05 and leaves it, while 0.5 - 0.25 gives 0.25. In the
    // second, a rate step equal to the rate still fits and brings it to 0. These rates are exact
    // in binary, so they can be compared without a tolerance.
    const Reduction reductions[] = {
        {0.05f, 0.1f, 0.5f, 0.25f, 0.05f, 0.25f},
        {0.0f, 0.1f, 0.5f, 0.5f, 0.0f, 0.0f},
    };
    for (const Reduction& r : reductions) {
        shell.state.learning.errorTolerance = r.tolerance;
        shell.state.learning.toleranceStep = r.toleranceStep;
        shell.state.learning.learnRate = r.rate;
        shell.state.learning.learnRateStep = r.rateStep;
        // A leftover count, so that a training that went on counting from it would be caught. A
        // training runs at most one cycle beyond its limit: with a limit of 5 that makes the 6
        // allowed below.
        shell.state.progress.cycleCount = 99;
        shell.state.learning.maxCycles = 5;
        test::answerNextDialog({{}, kResultsOk, {}});
        ASSERT_TRUE(choose(program, kVirtStruItem));
        EXPECT_EQ(shell.commandState, kVirtStruCommand);
        EXPECT_EQ(shell.state.learning.errorTolerance.load(), r.toleranceAfter);
        EXPECT_EQ(shell.state.learning.learnRate.load(), r.rateAfter);
        ASSERT_TRUE(program.waitForWorkerDone());
        EXPECT_LE(shell.state.progress.cycleCount.load(), 6) << "a new training from cycle 0";
        EXPECT_EQ(test::takeBoxes().at(0).dialogId, kResultsDialog);
    }

    // Virt.Prop: the first number of a run is 1.
    const int chartBefore = invalidations(program, shell.chartFrame);
    // No training comes before this forecast in the same step, yet it is allowed: the input
    // prepared by Virtuell is still valid after the two trainings of Virt.Stru.
    ASSERT_TRUE(choose(program, kVirtPropItem));
    EXPECT_EQ(shell.commandState, kVirtPropCommand);
    EXPECT_EQ(shell.state.results.virtualRunNumber.load(), 1);
    EXPECT_EQ(shell.state.files.virtualResultFileName.get(), "virt1a.erg");
    // The virtual file begins like a propagation's result file, with the numbers of inputs and
    // outputs: 3 and 1 for this network.
    EXPECT_EQ(readFile(files.dir.file("virt1a.erg")).substr(0, 4), "3 1\n");
    EXPECT_GT(invalidations(program, shell.chartFrame), chartBefore);
    EXPECT_TRUE(test::takeBoxes().empty());

    // A virtual file that cannot be written: number, name, values as before.
    std::filesystem::create_directory(files.dir.file("virt2a.erg"));
    const StateSnapshot before = snapshot(shell);
    // A folder now stands where the second forecast would write its file, since the next number is
    // 2. The number, the name and the predictions may therefore be taken over only once the file
    // is written.
    test::answerNextMessageBox(platform::MBID_OK);
    ASSERT_TRUE(choose(program, kVirtPropItem));
    const auto boxes = test::takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("virt2a.erg\" cannot be written: it is a folder."), std::string::npos)
        << boxes[0].text;
    // No exception for `commandState` is needed here: the successful Virt.Prop before the snapshot
    // had already set the same code.
    EXPECT_EQ(snapshot(shell), before) << differences(before, snapshot(shell));
}

TEST_F(Commands, AVirtualFileThatCannotBeWrittenInTheLoopGetsItsBoxBeforeTheResults) {
    const TempDir dir;
    TestProgram program;
    Shell& shell = program.shell();
    quarvel::test::prepareTwoPatternSeries(shell.state);
    // A low limit keeps the trainings of the loop short. This test is about the order of the files
    // and boxes, not about how well the network learns.
    shell.state.learning.maxCycles = 3;
    shell.state.settings.virtualRuns = 3;
    shell.virtualFolder = dir.path().string();
    // The obstacle is the second of three files, so there is a step before it that succeeds and
    // one after it that must no longer take place.
    std::filesystem::create_directory(dir.file("virt2a.erg"));
    unlockAll(shell);
    test::answerNextMessageBox(platform::MBID_OK);
    test::answerNextDialog({{}, kResultsOk, {}});
    ASSERT_TRUE(choose(program, kVirtCycleItem));
    ASSERT_TRUE(program.waitForWorkerDone());
    const auto boxes = test::takeBoxes();
    // The message about the file comes first and the results second. The failure ends the loop but
    // not the usual ending of a worker, which still shows its dialog.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].kind, test::BoxKind::MessageBox);
    EXPECT_NE(boxes[0].text.find("virt2a.erg\" cannot be written: it is a folder."), std::string::npos)
        << boxes[0].text;
    EXPECT_EQ(boxes[1].dialogId, kResultsDialog);
    EXPECT_NE(readFile(dir.file("virt1a.erg")), "<missing>");
    EXPECT_EQ(readFile(dir.file("virt3a.erg")), "<missing>") << "no later file is written";
    // The number of the last step whose file was written. The failed step does not count, so it
    // stays at 1 and not at 2.
    EXPECT_EQ(shell.state.results.virtualRunNumber.load(), 1);
}

// --- Save, Compare Data, About, Exit --------------------------------------

TEST_F(Commands, SaveWritesTheFileQuarvelCliNewWritesForTheSameEntries) {
    const Files files;
    TestProgram program;
    Shell& shell = program.shell();
    AppState& state = shell.state;
    // These entries repeat the arguments with which `Files` calls the CLI: 3 layers, 3 inputs, 1
    // output, a hidden size of 4, seed 3 and 9 observations. The same seed is essential, because
    // the files are compared character for character and so have to start from the same weights.
    state.entries.layerCountEntry = 3;
    state.entries.inputCountEntry = 3;
    state.entries.outputCountEntry = 1;
    state.entries.hiddenSizes[0] = 4;
    state.entries.randomSeed = 3;
    state.entries.observationCount = 9;
    state.learning.enteredLearnRate = 0.5f;
    state.learning.enteredTolerance = 0.05f;
    state.learning.maxCycles = 300;
    state.files.trainingFileName = files.training;
    // The preparation builds the network and reads the patterns from the entries, so all of them,
    // and the training file's name, have to be set before it. The cycles then run on this thread,
    // without a worker.
    ASSERT_TRUE(prepareNewNetwork(state).ok());
    ASSERT_TRUE(
        runTrainingCycles(state.network, state.patterns, state.learning, state.progress, state.files.trainingFileName)
            .ok());
    // Some known name, set only so that the save dialog has one it could offer. The check of the
    // empty field at the end would prove nothing if there were none.
    state.files.structureFileName = "known.str";
    unlockAll(shell);
    const auto locks = shell.menuLocks;

    // An empty name is refused and the dialog stays open; the next Ok saves.
    const std::string name = files.dir.file("a name of more than twelve characters.str");
    test::answerNextMessageBox(platform::MBID_OK);
    // The first Ok meets the empty field, the second the typed name, both in one and the same
    // dialog. Closing with `kOkButton` at the end therefore shows that the refusal left it open
    // and usable.
    test::answerNextDialog({{}, 0, [&name](Window d) {
                                test::pressButton(d, kOkButton);
                                test::typeText(d, kSaveStructureFile, name);
                                test::pressButton(d, kOkButton);
                            }});
    ASSERT_TRUE(choose(program, kSaveItem));
    EXPECT_EQ(shell.commandState, kSaveCommand);
    // Sizes, weights and number format all have to agree, since the whole text is compared with
    // the file that the CLI saved after its own training.
    EXPECT_EQ(readFile(name), readFile(files.network));
    EXPECT_EQ(state.files.structureFileName, name);
    EXPECT_EQ(shell.menuLocks, locks);
    const auto boxes = test::takeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].dialogId, kSaveStructureDialog);
    EXPECT_EQ(boxes[0].items.at(kSaveStructureFile), "") << "empty, also when a structure file is known";
    EXPECT_EQ(boxes[0].result, kOkButton);
    EXPECT_EQ(boxes[1].text, "No file name was entered.");
}

TEST_F(Commands, CompareDataLoadsTheRealResultsUpToTheirCapacity) {
    const TempDir dir;
    // Reading ends at the first word that is not a number. Of this text 0.5, 0.25 and 0.125 are
    // taken; the 7 behind "word" is never reached.
    const std::string file = dir.write("real.dat", "0.5 0.25\n0.125 word 7\n");
    struct Case {
        std::int16_t capacity;
        std::int16_t read;
        std::size_t size;
    };
    // The capacity sets the size of the array, the file how much of it is filled. With 10, three
    // values are read and ten places exist; with 2, reading stops before 0.125; with 0, nothing is
    // read and the command still succeeds.
    for (const Case c : {Case{10, 3, 10}, Case{2, 2, 2}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.capacity);
        TestProgram program;
        Shell& shell = program.shell();
        shell.state.results.realResultCount = c.capacity;
        const int chartBefore = invalidations(program, shell.chartFrame);
        test::answerNextFileBox(file);
        ASSERT_TRUE(choose(program, kCompareDataItem));
        EXPECT_EQ(shell.commandState, kCompareDataCommand);
        EXPECT_EQ(shell.state.files.realResultFileName, file);
        EXPECT_EQ(shell.state.results.realResultsRead, c.read);
        EXPECT_EQ(shell.state.results.realResults.size(), c.size);
        EXPECT_GT(invalidations(program, shell.chartFrame), chartBefore);
        EXPECT_EQ(shell.menuLocks, (std::array<std::int16_t, 7>{0, 1, 1, 1, 1, 1, 1})) << "no lock cleared";
        const auto boxes = test::takeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Real Result File");
    }
    // A negative capacity is refused as the core refuses it.
    TestProgram program({"D"});
    Shell& shell = program.shell();
    // The capacity is checked only after the file box has been answered, so two boxes are
    // expected. The file itself is fine; the text has to name the setting and its value of -1.
    shell.state.results.realResultCount = -1;
    const StateSnapshot before = snapshot(shell);
    test::answerNextFileBox(file);
    test::answerNextMessageBox(platform::MBID_OK);
    ASSERT_TRUE(choose(program, kCompareDataItem));
    const auto boxes = test::takeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Datei mit realen Ergebnissen");
    EXPECT_EQ(boxes[1].text,
              "Die realen Ergebnisse können nicht geladen werden: ihre Menge unter „Einstellung“ ist -1, sie darf "
              "nicht negativ sein.");
    StateSnapshot after = snapshot(shell);
    after.values["commandState"] = before.values.at("commandState");
    EXPECT_EQ(after, before) << differences(before, after);
}

TEST_F(Commands, AboutShowsTheSameDialogInBothLanguagesAndExitClosesTheMainWindow) {
    for (const char* language : {"E", "D"}) {
        SCOPED_TRACE(language);
        TestProgram program({language});
        Shell& shell = program.shell();
        // Another command's code, so that the one About sets is seen as a change and not as
        // something already there.
        shell.commandState = kSaveCommand;
        test::answerNextDialog({{}, kOkButton, {}});
        ASSERT_TRUE(choose(program, kAboutItem));
        EXPECT_EQ(shell.commandState, kAboutCommand);
        const auto boxes = test::takeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].dialogId, kAboutDialog);
        EXPECT_EQ(boxes[0].title, "Information");
        EXPECT_EQ(shell.menuLocks, (std::array<std::int16_t, 7>{0, 1, 1, 1, 1, 1, 1})) << "no lock cleared";

        // Exit goes through the main window: it receives one WM_CLOSE and a single WM_QUIT is
        // posted. A count of 2 would mean that the window was closed twice.
        ASSERT_TRUE(choose(program, kExitItem));
        EXPECT_EQ(shell.commandState, kAboutCommand) << "Exit leaves the code";
        EXPECT_EQ(program.count(TraceKind::Receive, platform::WM_CLOSE), 1);
        EXPECT_EQ(program.count(TraceKind::Post, platform::WM_QUIT), 1);
    }
}

// --- Settings ---------------------------------------------------------------

TEST_F(Commands, SettingsComeBackAsTheirShownTextsWithoutTyping) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // `step` is put into the state, `shown` is what the field displays and `stored` what an Ok
    // without typing makes of that text. Where the last differs from the first, just opening and
    // confirming the dialog changes the setting.
    struct Case {
        float step;
        const char* shown;
        float stored;
    };
    // The texts match a number written with six decimals and then cut to five characters. 0.0009
    // becomes 0.000900 and is cut to "0.000", but 0.0009996 rounds to 0.001000 first and gives
    // "0.001". A sign takes up one place, so -0.0125 keeps only "-0.01". The texts for NaN and
    // infinity are not numbers and come back as 0.
    const Case cases[] = {
        {0.0125f, "0.012", 0.012f}, {0.0009f, "0.000", 0.0f},      {0.0009996f, "0.001", 0.001f},
        {0.0019f, "0.001", 0.001f}, {0.0129999f, "0.013", 0.013f}, {-0.0125f, "-0.01", -0.01f},
        {12.5f, "12.50", 12.5f},    {123.456f, "123.4", 123.4f},   {12345.6f, "12345", 12345.0f},
        {nan, "#NAN ", 0.0f},       {inf, "#INF ", 0.0f},
    };
    TestProgram program;
    Shell& shell = program.shell();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        shell.state.learning.toleranceStep = c.step;
        shell.state.learning.learnRateStep = c.step;
        // The field for the cycles holds five characters too: "-25536" is cut to "-2553", and Ok
        // stores this shortened number as the new limit.
        shell.state.learning.maxCycles = std::int16_t(40000 - 65536);  // 40000 typed: -25536
        const int chartBefore = invalidations(program, shell.chartFrame);
        // No field is filled in, only Ok is pressed. What reaches the state is thus exactly what
        // the dialog had put into its fields.
        answerDialog({}, kOkButton);
        ASSERT_TRUE(choose(program, kDefaultItem));
        const auto boxes = test::takeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].dialogId, kSettingsDialog);
        EXPECT_EQ(boxes[0].items.at(kSettingsToleranceStep), c.shown);
        EXPECT_EQ(boxes[0].items.at(kSettingsLearnRateStep), c.shown);
        EXPECT_EQ(boxes[0].items.at(kSettingsMaxCycles), "-2553");
        EXPECT_EQ(shell.state.learning.toleranceStep.load(), c.stored);
        EXPECT_EQ(shell.state.learning.learnRateStep.load(), c.stored);
        EXPECT_EQ(shell.state.learning.maxCycles.load(), -2553);
        EXPECT_EQ(shell.commandState, kDefaultCommand);
        EXPECT_GT(invalidations(program, shell.chartFrame), chartBefore);
    }
    // The defaults all fit their fields and come back as they were.
    TestProgram fresh;
    const StateSnapshot before = snapshot(fresh.shell());
    answerDialog({}, kOkButton);
    ASSERT_TRUE(choose(fresh, kDefaultItem));
    const auto boxes = test::takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The values of a freshly started program. None of them is longer than its field, and the
    // steps of 0 survive as "0.000", so Ok gives back the same state, in contrast to the cases
    // above.
    const std::map<int, std::string> shown{
        {kSettingsLanguage, ""},         {kSettingsRangeFrom, "0"},         {kSettingsRangeTo, "0"},
        {kSettingsRangeStep, "1"},       {kSettingsGridColumns, "0"},       {kSettingsGridRows, "0"},
        {kSettingsMaxCycles, "4000"},    {kSettingsToleranceStep, "0.000"}, {kSettingsLearnRateStep, "0.000"},
        {kSettingsVirtualRuns, "25"},    {kSettingsRealResultCount, "10"},  {kSettingsPriorityClass, "1"},
        {kSettingsPriorityDelta, "-30"},
    };
    std::map<int, std::string> fields;
    for (const auto& [id, text] : boxes[0].items) {
        // Items with lower ids are left out of the comparison. The rest must match the 13 entries
        // exactly, so a setting added to the dialog makes this test fail until it is listed.
        if (id >= kSettingsRangeFrom) {
            fields[id] = text;
        }
    }
    EXPECT_EQ(fields, shown);
    StateSnapshot after = snapshot(fresh.shell());
    after.values["commandState"] = before.values.at("commandState");
    EXPECT_EQ(after, before) << differences(before, after);
}

TEST_F(Commands, TheLanguageFieldSwitchesEveryTextOnlyForAnUppercaseD) {
    struct Case {
        const char* typed;
        bool german;
    };
    // Only the first character counts, and only in upper case: "Dx" is German, "d" is not. An
    // empty field means English, so clearing it is enough to leave German.
    for (const Case c : {Case{"D", true}, Case{"Dx", true}, Case{"d", false}, Case{"x", false}, Case{"", false}}) {
        SCOPED_TRACE(c.typed);
        TestProgram program({c.german ? "E" : "D"});  // always a switch, or staying English from German
        Shell& shell = program.shell();
        // The start's painting is finished first, so that the heading found below is the one drawn
        // after the switch.
        test::runUntilIdle();
        answerDialog({{kSettingsLanguage, c.typed}}, kOkButton);
        ASSERT_TRUE(choose(program, kDefaultItem));
        EXPECT_EQ(shell.state.settings.languageOffset, c.german ? kGermanOffset : 0);
        EXPECT_EQ(program.count(TraceKind::Post, resources::msgSettingsChanged), 1);
        auto boxes = test::takeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        // The field shows the language in force when the dialog opened, so it is the opposite of
        // the one chosen: empty in English, "D " in German. Left alone, that text begins with D
        // and keeps the program in German.
        EXPECT_EQ(boxes[0].items.at(kSettingsLanguage), c.german ? "" : "D ");

        // The status display at once, the heading first.
        const auto texts = test::drawnTexts(shell.mainClient);
        const std::string heading = c.german ? "Aktuelle Netzdaten" : "Neuronal Net Data";
        bool headed = false;
        for (const auto& t : texts) {
            headed = headed || t.text == heading;
        }
        EXPECT_TRUE(headed);
        // The dialogs, the file boxes, the menus and the message boxes at
        // their next opening.
        answerDialog({}, kCancelButton);
        ASSERT_TRUE(choose(program, kDefaultItem));
        test::answerNextFileBox(std::nullopt);
        ASSERT_TRUE(choose(program, kCompareDataItem));
        // Save is unlocked without there being a network, in order to provoke a refusal: this is
        // the quickest way to a message box whose text can be checked in both languages.
        clearMenuLocks(shell, kSaveItem, kSaveItem);
        ASSERT_TRUE(choose(program, kSaveItem));
        boxes = test::takeBoxes();
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_EQ(boxes[0].dialogId, kSettingsDialog + (c.german ? kGermanOffset : 0));
        EXPECT_EQ(boxes[0].title, c.german ? "Werte für ErgDarstellung" : "Parameter for presentation");
        EXPECT_EQ(boxes[0].items.at(kSettingsLanguage), c.german ? "D " : "");
        EXPECT_EQ(boxes[1].title, c.german ? "Datei mit realen Ergebnissen" : "Real Result File");
        std::vector<std::string> buttons = boxes[1].buttons;
        for (std::string& text : buttons) {
            std::erase(text, '~');  // the file box sets its mnemonic only at times
        }
        // Sorting makes the comparison independent of the order in which the file box arranges its
        // buttons. The expected lists are already sorted: the first byte of "Ö" in UTF-8 is
        // greater than that of "A".
        std::sort(buttons.begin(), buttons.end());
        const std::vector<std::string> expectedButtons =
            c.german ? std::vector<std::string>{"Abbrechen", "Öffnen"} : std::vector<std::string>{"Cancel", "Open"};
        EXPECT_EQ(buttons, expectedButtons) << "Qt's own texts follow the language too";
        EXPECT_EQ(boxes[2].text, c.german ? "„Speichern“ braucht ein Netz; legen Sie zuerst mit „Neu“ eines an oder "
                                            "laden Sie eines mit „Öffnen“."
                                          : "\"Save\" needs a network; build one with \"New\" or open one with "
                                            "\"Open\" first.");
        // One item whose texts differ in the two languages is enough. The menu takes over the
        // language when a pull-down opens, which has happened through the choices made since the
        // switch.
        bool menuGerman = false;
        for (const auto& item : test::menuItems(shell.mainFrame)) {
            menuGerman = menuGerman || (item.id == kCompareDataItem && item.text == "Vergleich");
        }
        EXPECT_EQ(menuGerman, c.german);
    }
}

TEST_F(Commands, CancelHelpAndEscapeInTheSettingsChangeNothing) {
    // 0: Escape pressed in the language field, where the focus starts.
    for (const int button : {kCancelButton, kHelpButton, 0}) {
        SCOPED_TRACE(button);
        TestProgram program;
        Shell& shell = program.shell();
        const StateSnapshot before = snapshot(shell);
        // Both fields are given values that Ok would turn into a visible change, German and a
        // limit of 7. Unchanged settings would otherwise not show that the button discarded them.
        // Escape is a key and not a button, so the callback presses it.
        test::answerNextDialog({{{kSettingsLanguage, "D"}, {kSettingsMaxCycles, "7"}}, button, [button](Window d) {
                                    if (button == 0) {
                                        test::pressEscape(d);
                                    }
                                }});
        const int chartBefore = invalidations(program, shell.chartFrame);
        ASSERT_TRUE(choose(program, kDefaultItem));
        StateSnapshot after = snapshot(shell);
        after.values["commandState"] = before.values.at("commandState");
        EXPECT_EQ(after, before) << differences(before, after);
        EXPECT_EQ(program.count(TraceKind::Post, resources::msgSettingsChanged), 0);
        EXPECT_EQ(invalidations(program, shell.chartFrame), chartBefore) << "the chart has nothing new to show";
        const auto boxes = test::takeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].focus, kSettingsLanguage);
        // Escape ends the dialog with the result of Cancel, while Help keeps its own number and
        // still changes nothing.
        EXPECT_EQ(boxes[0].result, button == 0 ? kCancelButton : button);
    }
}

// 1220 while a virtual loop runs: the cycle limit, the virtual runs and the
// steps reach it at once; the priority waits for the next worker.
TEST_F(Commands, SettingsChangedWhileALoopRunsReachItLiveAndThePriorityTheNextWorker) {
    const Files files;
    TestProgram program;
    Shell& shell = program.shell();
    trainLikeTheCli(shell.state, files);
    shell.state.learning.errorTolerance = 0.0f;  // never met: every training runs to the limit
    // Set to a definite value, from which the later 0.375 can be worked out: 0.5 - 0 in the first
    // step and 0.5 - 0.125 in the second.
    shell.state.learning.learnRate = 0.5f;
    shell.virtualFolder = files.dir.path().string();
    unlockAll(shell);
    // The first chart sample is a point within the first step's training at which the limit, the
    // number of runs and the rate step can be changed while the loop certainly still has work
    // ahead.
    Gate gate(shell, [](const TraceEvent& e) { return e.kind == TraceKind::Post && e.msg == resources::msgDrawChart; });
    ASSERT_TRUE(choose(program, kVirtCycleItem));
    ASSERT_TRUE(test::runUntil([&] { return gate.reached(); }));  // in step 1, after its cycle 6

    // The new limit of 7 lies just above the cycle at which the worker is held, so the training
    // that is already running has to take notice of it to end at 8 and not at 12 or 300.
    answerDialog({{kSettingsMaxCycles, "7"},
                  {kSettingsVirtualRuns, "2"},
                  {kSettingsLearnRateStep, "0.125"},
                  {kSettingsPriorityClass, "2"},
                  {kSettingsPriorityDelta, "-10"}},
                 kOkButton);
    ASSERT_TRUE(choose(program, kDefaultItem));
    // Queued only now, because the next dialog to open takes the answer. Before the settings were
    // chosen, it would have gone to 1220 and not to the results.
    test::answerNextDialog({{}, kResultsOk, {}});
    gate.open();
    ASSERT_TRUE(program.waitForWorkerDone());
    EXPECT_EQ(shell.state.results.virtualRunNumber.load(), 2) << "two runs, not 25";
    // Limit 7: each training ends after its cycle 8 (one more than the limit).
    EXPECT_EQ(shell.state.progress.cycleCount.load(), 8);
    // Step 1 had taken its step of 0 before the change; step 2 takes 0.125.
    EXPECT_EQ(shell.state.learning.learnRate.load(), 0.375f);
    // The loop reads the number of runs again at each step. Had it kept the 25 it started with, a
    // third file would exist.
    EXPECT_EQ(readFile(files.dir.file("virt3a.erg")), "<missing>");

    // The loop kept the priority it started with; the next worker takes the
    // new one: class 2, delta -10 is nice 10 * 19 / 31 = 6.
    test::answerNextDialog({{}, kResultsOk, {}});
    ASSERT_TRUE(choose(program, kVirtStruItem));
    ASSERT_TRUE(program.waitForWorkerDone());
    // Each worker traces one `WorkBegin` together with its nice value at that moment, so the list
    // has one entry for the loop and one for Virt.Stru, in this order. The division 190 / 31 drops
    // its remainder and gives the 6.
    std::vector<int> nices;
    for (const Traced& t : program.trace()) {
        if (t.event.kind == TraceKind::WorkBegin) {
            nices.push_back(t.nice);
        }
    }
    EXPECT_EQ(nices, (std::vector<int>{19, 6}));
    test::takeBoxes();
}

// --- Stop -------------------------------------------------------------------

TEST_F(Commands, StopEndsATrainingHeldAtItsFirstChartSample) {
    TestProgram program;
    Shell& shell = program.shell();
    quarvel::test::prepareTwoPatternSeries(shell.state);
    shell.state.learning.errorTolerance = 0.0f;  // never met
    // Together with the tolerance that is never met, a limit this high keeps the training from
    // ending by itself. Its end below can then only be the work of Stop.
    shell.state.learning.maxCycles = 30000;
    unlockAll(shell);
    Gate gate(shell, [](const TraceEvent& e) { return e.kind == TraceKind::Post && e.msg == resources::msgDrawChart; });
    test::answerNextDialog({{}, kResultsOk, {}});
    // Called directly and not through `choose`, since the return value is what matters: a disabled
    // item is not chosen. Stop is enabled only for as long as a worker runs.
    EXPECT_FALSE(test::chooseMenuItem(shell.mainFrame, kStopItem)) << "disabled while no worker runs";
    ASSERT_TRUE(choose(program, kVirtStruItem));
    ASSERT_TRUE(test::runUntil([&] { return gate.reached(); }));
    // Stop is chosen while the worker stands still at the gate. It only leaves a request; the
    // training notices it after the gate opens, so the order of these two lines decides at which
    // cycle it ends.
    ASSERT_TRUE(choose(program, kStopItem));
    gate.open();
    ASSERT_TRUE(program.waitForWorkerDone());
    // The sample follows cycle 6; the stop is seen before the next pattern.
    EXPECT_EQ(shell.state.progress.cycleCount.load(), 6);
    // The one sample that held the worker. A second would mean that the training had carried on
    // past the request.
    EXPECT_EQ(shell.state.progress.historyLength.load(), 1);
    const auto boxes = test::takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].dialogId, kResultsDialog);
    EXPECT_EQ(boxes[0].title, "Training Results (stopped)");
    const int height = platform::windowRect(shell.mainClient).height();
    const auto texts = test::drawnTexts(shell.mainClient);
    // Position, text and colour are compared together. The vertical place is counted from the
    // bottom edge, so it is worked out from the window's actual height and not fixed.
    const test::DrawnText mark{300, height - 190, "stopped", platform::kDarkCyan};
    EXPECT_NE(std::find(texts.begin(), texts.end(), mark), texts.end()) << "the cycle row says it was stopped";
    EXPECT_FALSE(test::chooseMenuItem(shell.mainFrame, kStopItem));
}

TEST_F(Commands, StopEndsAVirtualLoopWithoutAFileForTheStepItStoppedIn) {
    const TempDir dir;
    TestProgram program;
    Shell& shell = program.shell();
    // Three patterns: the first two steps each keep a pattern whose target
    // the constant output 0.5 misses, so each trains 11 cycles with one chart
    // sample (a slid-in pattern's target is the output itself).
    quarvel::test::prepareTwoPatternSeries(shell.state);
    // 3 patterns of 2 inputs and 1 target take 9 values. The array is allocated anew because the
    // prepared series has room for two patterns only, and `patternCount` has to follow it.
    ASSERT_TRUE(shell.state.patterns.values.allocate(9));
    // Read in threes: 0.1, 0.2 with the target 0.3, then 0.2, 0.3 with 0.4, then 0.3, 0.4 with
    // 0.2. None of the targets is 0.5.
    const float values[] = {0.1f, 0.2f, 0.3f, 0.2f, 0.3f, 0.4f, 0.3f, 0.4f, 0.2f};
    std::copy(values, values + 9, shell.state.patterns.values.data());
    shell.state.patterns.patternCount = 3;
    shell.state.learning.errorTolerance = 0.0f;
    shell.state.learning.maxCycles = 10;
    shell.state.settings.virtualRuns = 5;
    shell.virtualFolder = dir.path().string();
    unlockAll(shell);
    // The counter rises only for chart posts, since `&&` stops at the first part that is false.
    // With one sample in each step, the second belongs to step 2. Once the gate is reached it no
    // longer asks this function, so the condition cannot become true again.
    int samples = 0;
    Gate gate(shell, [&samples](const TraceEvent& e) {
        return e.kind == TraceKind::Post && e.msg == resources::msgDrawChart && ++samples == 2;  // in step 2
    });
    test::answerNextDialog({{}, kResultsOk, {}});
    ASSERT_TRUE(choose(program, kVirtCycleItem));
    ASSERT_TRUE(test::runUntil([&] { return gate.reached(); }));
    ASSERT_TRUE(choose(program, kStopItem));
    gate.open();
    ASSERT_TRUE(program.waitForWorkerDone());
    // The stopped step is not counted and writes no file, although its training had begun. Only
    // the first step, complete before the stop, leaves its number and its file.
    EXPECT_EQ(shell.state.results.virtualRunNumber.load(), 1);
    EXPECT_NE(readFile(dir.file("virt1a.erg")), "<missing>");
    EXPECT_EQ(readFile(dir.file("virt2a.erg")), "<missing>");
    EXPECT_EQ(test::takeBoxes().at(0).title, "Training Results (stopped)");
}

}  // namespace
}  // namespace quarvel::shell::testing
