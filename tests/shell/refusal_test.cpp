// The ways out of the chains: Cancel, Help and Escape in each dialog, the
// cancelled file boxes, the refusals of shapes that cannot work (the dialog
// stays open and can be corrected), the failures of loading (a box, and
// nothing the user had is lost), the refusals while a worker runs, and the
// menu locks each event clears.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/testing/testing.h"
#include "resources/ids.h"
#include "resources/program_messages.h"
#include "shell/command_support.h"
#include "shell/commands.h"
#include "shell/refusals.h"
#include "shell/workers.h"
#include "tests/shell/chain_support.h"
#include "tests/shell/state_snapshot.h"
#include "tests/shell/test_program.h"

namespace quarvel::shell::testing {
namespace {

namespace test = platform::test;
using namespace resources;
using Locks = std::array<std::int16_t, 7>;  // items 1004 to 1010

// A nonzero entry keeps its menu item disabled and a zero lets it be chosen; the last test here
// checks that mapping. The index is the item's id less kPropLoadItem, so entry 0 is the one item
// free at the start and entry 6 is kSaveItem.
constexpr Locks kLocksAtStart{0, 1, 1, 1, 1, 1, 1};
// The first step of unlocking: entries 1 and 6 go to zero and the four between them stay locked.
// Open reaches it once both files are chosen, before it reads them; New reaches it when 1035 is
// closed by Cancel.
constexpr Locks kPropagateAndSaveCleared{0, 0, 1, 1, 1, 1, 0};
// The empty braces zero all seven entries. Both chains reach this state when they start a
// training, and the close of 1031 brings it about as well, even after a training that was refused.
constexpr Locks kAllCleared{};

// How a user leaves a dialog without its Ok: a button, or the Escape key
// and the frame's close, which the procedure sees as Cancel from no button.
enum class Leave { Cancel, Help, Escape, Close };

const char* nameOf(Leave how) {
    switch (how) {
        case Leave::Cancel:
            return "Cancel";
        case Leave::Help:
            return "Help";
        case Leave::Escape:
            return "Escape";
        case Leave::Close:
            return "the frame's close";
    }
    // Reached only by a value outside the enumerators, since the cases above cover all four. It
    // keeps control from running off the end of a function that must return a pointer.
    return "";
}

// Call this from inside a dialog's action, while the dialog is open. Cancel and Help go through
// the buttons, while Escape and Close take the paths that involve no button, so a dialog procedure
// that handles only button presses would not pass all four.
void leave(Window dialog, Leave how) {
    switch (how) {
        case Leave::Cancel:
            test::pressButton(dialog, kCancelButton);
            break;
        case Leave::Help:
            test::pressButton(dialog, kHelpButton);
            break;
        case Leave::Escape:
            test::pressEscape(dialog);
            break;
        case Leave::Close:
            test::closeBox(dialog);
            break;
    }
}

// Help ends a dialog with its own id as the result. The other three ways share kCancelButton, so a
// caller cannot tell Escape or the frame's close from the Cancel button.
int resultOf(Leave how) {
    return how == Leave::Help ? kHelpButton : kCancelButton;
}

// The program's command line for a case's language: "D" or nothing.
std::vector<std::string> languageArgs(const char* language) {
    // An empty string gives an empty list, not a list holding one empty argument, so the program
    // starts as it would with nothing on its command line.
    return language[0] ? std::vector<std::string>{language} : std::vector<std::string>{};
}

// The New chain's Ok answers: 1504, 1503, the first 1035; with 3 layers
// that 1035 is the only one.
std::vector<test::DialogAnswer> newChainAnswers(const std::string& file, const std::string& layers = "4") {
    // The order of the elements is the order of the dialogs, and the tests rely on it: index 0 is
    // 1504, 1 is 1503 and 2 is the first 1035. There they replace a button by 0 and add an action.
    // The count of layers includes input and output, so 4 layers ask for two hidden sizes, 4 - 2 =
    // 2, and 3 layers for one.
    return {
        {{{kTrainingParamsFile, file},
          {kTrainingParamsObservations, "4"},
          {kTrainingParamsLayers, layers},
          {kTrainingParamsInputs, "2"},
          {kTrainingParamsOutputs, "1"},
          {kTrainingParamsSeed, "3"}},
         kTrainingParamsOk,
         {}},
        {{{kLearnParamsLearnRate, "0.5"}, {kLearnParamsTolerance, "0.05"}, {kLearnParamsObservations, "4"}},
         kLearnParamsOk,
         {}},
        {{{kLayerSizesSize, "6"}}, kOkButton, {}},
    };
}

using Cancels = ChainTest;

// Runs twelve cases, three dialogs times four ways out, each in a program of its own so that
// nothing stored by one case can hide a change in the next. 4 layers are used because the last
// stage needs a second 1035.
TEST_F(Cancels, EveryDialogClosesWithoutStoringAndTheChainEnds) {
    const struct {
        const char* name;
        int dialog;            // the dialog left
        std::size_t okBefore;  // dialogs confirmed before it
        int typedField;        // typed into before leaving
        Locks locksAfter;
    } stages[] = {
        {"TrainingParams", kTrainingParamsDialog, 0, kTrainingParamsLayers, kLocksAtStart},
        {"LearnParams", kLearnParamsDialog, 1, kLearnParamsObservations, kLocksAtStart},
        {"SecondLayerSizes", kLayerSizesDialog, 3, kLayerSizesSize, kPropagateAndSaveCleared},
    };
    for (const auto& stage : stages) {
        for (const Leave how : {Leave::Cancel, Leave::Help, Leave::Escape, Leave::Close}) {
            SCOPED_TRACE(std::string(stage.name) + " left by " + nameOf(how));
            TestProgram program;
            test::runUntilIdle();
            test::takeBoxes();
            const auto answers = newChainAnswers(xorFile());
            // Queues the Ok answers for the dialogs before the one under test. For
            // SecondLayerSizes that is all three, 1504, 1503 and the first 1035, which makes the
            // next dialog to open the second 1035.
            for (std::size_t k = 0; k < stage.okBefore; ++k) {
                test::answerNextDialog(answers[k]);
            }
            StateSnapshot before;
            bool openAfterReturn = false;
            // Button 0 leaves the closing to the action. The snapshot is taken in there, not
            // before the menu command, because the dialogs confirmed earlier have stored their
            // values by then and would otherwise count as changes.
            test::answerNextDialog({{}, 0, [&](Window d) {
                                        before = snapshot(program.shell());
                                        // Puts a value into the dialog that Ok would have stored.
                                        // If leaving read the fields, the 9 would turn up in the
                                        // comparison of the snapshots below.
                                        test::typeText(d, stage.typedField, "9");
                                        // No default button: Return in a field presses nothing.
                                        test::pressReturn(d);
                                        // Must be read before the dialog is left. The template id
                                        // is nonzero only while the window is still a dialog, so a
                                        // Return that had closed it would give false here.
                                        openAfterReturn = test::dialogTemplateId(d) != 0;
                                        leave(d, how);
                                    }});
            ASSERT_TRUE(test::chooseMenuItem(program.shell().mainFrame, kNewItem));
            test::runUntilIdle();

            EXPECT_TRUE(openAfterReturn);
            const auto boxes = test::takeBoxes();
            // The boxes recorded are the confirmed dialogs plus the one left: 3 + 1 = 4 for the
            // second 1035, 0 + 1 = 1 for TrainingParams. One more would mean that the chain went
            // on after the cancel.
            ASSERT_EQ(boxes.size(), stage.okBefore + 1) << "no further dialog";
            EXPECT_EQ(boxes.back().dialogId, stage.dialog);
            EXPECT_EQ(boxes.back().result, resultOf(how));
            // Nothing read or stored; only 1035's close clears its two locks.
            StateSnapshot after = snapshot(program.shell());
            EXPECT_EQ(program.shell().menuLocks, stage.locksAfter);
            // The locks have just been checked against the stage's own expectation, so their entry
            // is made equal here and the comparison covers everything else in the snapshot.
            after.values["menuLocks"] = before.values.at("menuLocks");
            EXPECT_EQ(before, after) << differences(before, after);
            EXPECT_FALSE(program.state().network.exists());
            if (stage.dialog == kLayerSizesDialog) {
                // The 6 comes from the first 1035, which was confirmed. Cancelling the second does
                // not take back what earlier dialogs of the chain stored.
                EXPECT_EQ(program.state().entries.hiddenSizes[0], 6) << "the first layer's size stays";
            }
        }
    }
}

// Uses a refused training to reach 1031 without a network: the worker still starts and still
// finishes, and 1031 opens after the refusal's box. This isolates what closing 1031 does from what
// a real training changes.
TEST_F(Cancels, TheResultsDialogClosesByEveryButtonAndClearsTheLocks) {
    // The buttons by their ids; Escape and the frame's close.
    for (const int button : {kResultsOk, kCancelButton, kHelpButton, -1, -2}) {
        SCOPED_TRACE(button);
        TestProgram program;
        test::runUntilIdle();
        test::answerNextMessageBox(platform::MBID_OK);  // the training refused: no network
        Locks inside{};
        bool openAfterReturn = false;
        // Types 77 into the cycles field, which no way of closing, Ok included, may carry into the
        // program's state. The locks are recorded while the dialog is still open, to show that the
        // clearing belongs to its close and not to its opening.
        test::answerNextDialog({{{kResultsCycles, "77"}}, 0, [&](Window d) {
                                    inside = program.shell().menuLocks;
                                    test::pressReturn(d);
                                    openAfterReturn = test::dialogTemplateId(d) != 0;
                                    if (button < 0) {
                                        leave(d, button == -1 ? Leave::Escape : Leave::Close);
                                    } else {
                                        test::pressButton(d, button);
                                    }
                                }});
        // Taken before the worker starts, so the comparison at the end spans the start, the
        // refused training and the dialog. Only the locks may differ across all of that.
        const StateSnapshot before = snapshot(program.shell());
        ASSERT_TRUE(startTrainingWorker(program.shell()));
        ASSERT_TRUE(program.waitForWorkerDone());
        EXPECT_TRUE(openAfterReturn);
        EXPECT_EQ(inside, kLocksAtStart);
        EXPECT_EQ(program.shell().menuLocks, kAllCleared);
        StateSnapshot after = snapshot(program.shell());
        after.values["menuLocks"] = before.values.at("menuLocks");
        EXPECT_EQ(before, after) << differences(before, after);
    }
}

// Open asks for the structure file first and the training data file second. Cancelling either ends
// the command before anything is read, with no lock cleared, since the locks stay part of the
// final comparison here.
TEST_F(Cancels, OpenCancelledInEitherBoxLoadsNothing) {
    for (const bool inTrainingBox : {false, true}) {
        SCOPED_TRACE(inTrainingBox ? "training box" : "structure box");
        TestProgram program;
        test::runUntilIdle();
        test::takeBoxes();
        const std::string structure = xorStructureFile(5);
        // A value other than kOpenCommand, so that the check after the command proves that Open
        // itself set the state, even when its first box is cancelled.
        program.shell().commandState = kSaveCommand;
        const StateSnapshot before = snapshot(program.shell(), {structure});
        // Box answers are used in the order they are queued. Accepting the structure box first
        // moves the cancel on to the training box.
        if (inTrainingBox) {
            test::answerNextFileBox(structure);
        }
        test::answerNextFileBox(std::nullopt);
        ASSERT_TRUE(test::chooseMenuItem(program.shell().mainFrame, kOpenItem));
        test::runUntilIdle();
        EXPECT_EQ(test::takeBoxes().size(), inTrainingBox ? 2u : 1u) << "no dialog follows";
        EXPECT_EQ(program.shell().commandState, kOpenCommand) << "set before the first box";
        StateSnapshot after = snapshot(program.shell(), {structure});
        // The structure file's name is stored as soon as its box is accepted and is not taken back
        // when the training box is cancelled. With the first box cancelled it stays empty, as it
        // was at the start.
        EXPECT_EQ(after.values["structureFileName"], inTrainingBox ? structure : "");
        after.values["structureFileName"] = before.values.at("structureFileName");
        after.values["commandState"] = before.values.at("commandState");
        EXPECT_EQ(before, after) << differences(before, after);
    }
}

// A refusal in a dialog: its box owned by the dialog, the dialog open with
// what was typed and nothing stored; then corrected, it goes on.
TEST_F(ChainTest, ShapesThatCannotWorkAreRefusedAndCanBeCorrected) {
    // The cases sit on the edges of the rules: 1 and 23 are just outside 2 to 22, and 0 is just
    // below the minimum of 1 for outputs, observations and units. Text without a number, \"x\" or
    // nothing at all, is read as 0 and refused by the same range check. Inputs may be 0, so their
    // case needs a negative number.
    const struct {
        const char* language;
        int dialog;
        int field;
        const char* typed;
        const char* corrected;
        const char* text;
    } cases[] = {
        {"", kTrainingParamsDialog, kTrainingParamsLayers, "1", "3",
         "The number of layers must be between 2 and 22; 1 was entered."},
        {"", kTrainingParamsDialog, kTrainingParamsLayers, "23", "3",
         "The number of layers must be between 2 and 22; 23 was entered."},
        {"D", kTrainingParamsDialog, kTrainingParamsLayers, "x", "3",
         "Die Anzahl der Schichten muss zwischen 2 und 22 liegen; eingegeben wurde 0."},
        {"", kTrainingParamsDialog, kTrainingParamsInputs, "-1", "2",
         "The number of inputs must not be negative; -1 was entered."},
        {"", kTrainingParamsDialog, kTrainingParamsOutputs, "0", "1",
         "The number of outputs must be at least 1; 0 was entered."},
        {"D", kTrainingParamsDialog, kTrainingParamsOutputs, "-3", "1",
         "Die Anzahl der Ausgabeneuronen muss mindestens 1 sein; eingegeben wurde -3."},
        {"", kLearnParamsDialog, kLearnParamsObservations, "0", "4",
         "The number of observations must be at least 1; 0 was entered."},
        {"D", kLearnParamsDialog, kLearnParamsObservations, "", "4",
         "Die Anzahl der Beobachtungen muss mindestens 1 sein; eingegeben wurde 0."},
        {"", kLayerSizesDialog, kLayerSizesSize, "0", "3", "Layer 1 needs at least 1 unit; 0 was entered."},
        {"D", kLayerSizesDialog, kLayerSizesSize, "-70000", "3",
         "Schicht 1 braucht mindestens 1 Neuron; eingegeben wurde -4464."},  // -70000 + 65536
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TestProgram program(languageArgs(c.language));
        test::runUntilIdle();
        test::takeBoxes();
        const std::string file = xorFile();
        // With 3 layers the chain has a single 1035, whose Ok starts the training. The cases for
        // that dialog therefore end in 1031.
        auto answers = newChainAnswers(file, "3");
        // The dialog's place in the chain. It serves as index into the answers, into the recorded
        // boxes and into the table of following dialogs, so all of them must keep the same order.
        const std::size_t at = c.dialog == kTrainingParamsDialog ? 0 : c.dialog == kLearnParamsDialog ? 1 : 2;
        bool stayedOpen = false;
        std::string kept;
        int focusAfter = 0;
        StateSnapshot before;
        StateSnapshot whileOpen;
        // Kept before the answer's button is set to 0, because the action presses Ok twice, first
        // with the bad value and then with the corrected one. The action captures this id by
        // value.
        const int ok = answers[at].button;
        answers[at].button = 0;
        answers[at].action = [&, ok](Window d) {
            // Replaces the valid text that the answer has already put into this field; the other
            // fields keep their valid values, so only one thing can be refused.
            test::typeText(d, c.field, c.typed);
            before = snapshot(program.shell());
            // The box's answer has to be queued before Ok is pressed, because the box opens and
            // closes within that press. Message boxes and dialogs have separate queues, so the
            // dialog answers still waiting are not used up by it.
            test::answerNextMessageBox(platform::MBID_OK);
            // Ok with the keyboard, so that the focus is on it when the box shows.
            platform::setDialogItemFocus(d, ok);
            test::pressSpace(d);
            whileOpen = snapshot(program.shell());
            kept = platform::dialogItemText(d, c.field);
            focusAfter = test::focusedItem(d);
            // A text read back from the field shows that the dialog is still there. The case that
            // types nothing expects an empty text, so for it an empty text is accepted as well.
            stayedOpen = !kept.empty() || std::string(c.typed).empty();
            test::typeText(d, c.field, c.corrected);
            test::pressButton(d, ok);
        };
        for (std::size_t k = 0; k <= at; ++k) {
            test::answerNextDialog(answers[k]);
        }
        test::answerNextDialog({{}, kCancelButton, {}});  // the next dialog, or 1031 after training
        ASSERT_TRUE(test::chooseMenuItem(program.shell().mainFrame, kNewItem));
        // The corrected 1035 starts the worker, and 1031 comes only after the training. Without
        // the wait, the checks could run before that dialog was recorded.
        if (at == 2) {
            ASSERT_TRUE(program.waitForWorkerDone());
        }
        test::runUntilIdle();

        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(kept, c.typed);
        EXPECT_EQ(focusAfter, c.field) << "the focus back in the field concerned";
        EXPECT_EQ(before, whileOpen) << differences(before, whileOpen);
        const auto boxes = test::takeBoxes();
        // The record holds the dialogs before the case's own, then that dialog at index at, the
        // refusal at at + 1 and the next dialog at at + 2. For 1503, at is 1: 1504, 1503, the box,
        // 1035, which is four entries.
        ASSERT_GE(boxes.size(), at + 3);
        const auto& box = boxes[at + 1];
        EXPECT_EQ(box.kind, test::BoxKind::MessageBox);
        EXPECT_EQ(box.title, "QUARVEL 1.0");
        EXPECT_EQ(box.text, c.text);
        EXPECT_FALSE(box.icon);
        EXPECT_EQ(box.buttons, std::vector<std::string>{"Ok"});
        EXPECT_EQ(box.owner, boxes[at].window) << "owned by the dialog";
        // The dialog that follows each place in the chain. In German the template ids are shifted
        // by kGermanOffset, so the comparison adds it when the case has a language.
        const int next[] = {kLearnParamsDialog, kLayerSizesDialog, kResultsDialog};
        EXPECT_EQ(boxes[at + 2].dialogId, next[at] + (c.language[0] ? kGermanOffset : 0)) << "the chain goes on";
        if (at == 2) {
            EXPECT_TRUE(program.state().network.exists()) << "corrected, the training ran";
        }
    }
}

// A load that fails: its box, the dialog (New) left open, and the network,
// buffer, values, names, locks and files as they were. After it, a second
// New with a good file trains.
TEST_F(ChainTest, ATrainingDataFileThatCannotBeReadLeavesEverythingAsItWas) {
    const struct {
        const char* language;
        const char* content;  // nullptr: the file does not exist; "/": a folder; "": no name
        const char* title;
        const char* text;  // {f}: the file
        bool cancelButton;
    } cases[] = {
        {"", nullptr, "no file/keine Datei", "The file \"{f}\" cannot be opened: it does not exist.", true},
        {"D", nullptr, "no file/keine Datei", "Die Datei „{f}“ kann nicht geöffnet werden: sie existiert nicht.", true},
        {"", "/", "no file/keine Datei", "The file \"{f}\" cannot be opened: it is a folder.", true},
        {"D", "", "no file/keine Datei", "Es wurde kein Dateiname eingegeben.", true},
        {"", "0 0 0\n0 1\n", "QUARVEL 1.0", "The training data file \"{f}\" ends early: it holds 5 of 12 values.",
         false},
        {"D", "0 0 0\n0 1\n", "QUARVEL 1.0", "Die Trainingsdatei „{f}“ endet zu früh: sie enthält 5 von 12 Werten.",
         false},
        {"", "0 0 0\n0 x 1\n1 0 1\n1 1 0\n", "QUARVEL 1.0", "In the file \"{f}\", value 5 (line 2) is not a number.",
         false},
        {"D", "0 0 0\n0 1 1\n1 inf 1\n1 1 0\n", "QUARVEL 1.0",
         "In der Datei „{f}“ ist Wert 8 (Zeile 3) keine endliche Zahl.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TestProgram program(languageArgs(c.language));
        test::runUntilIdle();
        // A network and patterns from an earlier New, which must survive.
        const auto first = newChainAnswers(xorFile(), "3");
        test::answerNextDialog(first[0]);
        test::answerNextDialog(first[1]);
        test::answerNextDialog(first[2]);
        // Closes 1031 of the first training. That close clears all the locks, which is why they
        // are put back by hand below.
        test::answerNextDialog({{}, kResultsOk, {}});
        ASSERT_TRUE(test::chooseMenuItem(program.shell().mainFrame, kNewItem));
        ASSERT_TRUE(program.waitForWorkerDone());
        ASSERT_TRUE(program.state().network.exists());
        test::takeBoxes();
        program.shell().menuLocks = kLocksAtStart;  // to see that none is cleared

        // The null pointer has to be tested first, since building a std::string from it is
        // undefined. The folder is the one holding the good training file, so it surely exists and
        // the box must tell a folder from a missing file.
        const std::string bad = c.content == nullptr ? file("missing.dat")
                                : std::string(c.content) == "/"
                                    ? std::filesystem::path(xorFile()).parent_path().string()
                                : c.content[0] == '\0' ? std::string()
                                                       : write("bad.dat", c.content);
        auto answers = newChainAnswers(bad, "3");
        StateSnapshot before;
        StateSnapshot whileOpen;
        int focusAfter = 0;
        // The training file is read only at the Ok of the last 1035, not when its name is entered
        // in 1504. So the first two dialogs are confirmed as usual and the failure is provoked in
        // the third.
        answers[2].button = 0;
        answers[2].action = [&](Window d) {
            // Taken after 1504 and 1503 have stored their entries, the bad file name among them.
            // What the comparison measures is the failed load alone.
            before = snapshot(program.shell(), {xorFile()});
            // The answer has to match the button the box offers: a file that cannot be opened or
            // was not named gives a box with Cancel, a file with unusable content one with Ok.
            test::answerNextMessageBox(c.cancelButton ? platform::MBID_CANCEL : platform::MBID_OK);
            platform::setDialogItemFocus(d, kOkButton);
            test::pressSpace(d);
            whileOpen = snapshot(program.shell(), {xorFile()});
            focusAfter = test::focusedItem(d);
            // Leaves the chain with the failed load uncorrected, so no worker may be running
            // afterwards.
            test::pressButton(d, kCancelButton);
        };
        for (auto& a : answers) {
            test::answerNextDialog(a);
        }
        ASSERT_TRUE(test::chooseMenuItem(program.shell().mainFrame, kNewItem));
        test::runUntilIdle();
        EXPECT_FALSE(isWorkerRunning(program.shell()));
        // The entries typed stay stored; the network, buffer, learning
        // values, counters and locks do not move.
        before.values.erase("menuLocks");
        whileOpen.values.erase("menuLocks");
        EXPECT_EQ(before, whileOpen) << differences(before, whileOpen);
        const auto boxes = test::takeBoxes();
        // The dialogs 1504, 1503 and 1035, then the failure's box at index 3. A fifth entry would
        // be a further dialog or a second message.
        ASSERT_EQ(boxes.size(), 4u);
        EXPECT_EQ(boxes[3].kind, test::BoxKind::MessageBox);
        EXPECT_EQ(boxes[3].title, c.title);
        std::string text = c.text;
        // The text for an empty file name has no placeholder, so the replacement is made only when
        // one is found. The 3 is the length of \"{f}\".
        if (const auto at = text.find("{f}"); at != std::string::npos) {
            text.replace(at, 3, bad);
        }
        EXPECT_EQ(boxes[3].text, text);
        EXPECT_FALSE(boxes[3].icon);
        const char* button = !c.cancelButton ? "Ok" : c.language[0] ? "Abbruch" : "Cancel";
        EXPECT_EQ(boxes[3].buttons, std::vector<std::string>{button});
        EXPECT_EQ(focusAfter, kLayerSizesSize);
        EXPECT_EQ(program.shell().menuLocks, kPropagateAndSaveCleared) << "only 1035's close clears";

        // Then a New with the good file trains.
        auto again = newChainAnswers(xorFile(), "3");
        for (auto& a : again) {
            test::answerNextDialog(a);
        }
        test::answerNextDialog({{}, kResultsOk, {}});
        // Still the count of the first training, as the failed load left it alone. It is then set
        // to -1 so that the equality below can hold only if the new training counted its own
        // cycles; equal data, shape and seed must give an equal count.
        const std::int32_t cycles = program.state().progress.cycleCount.load();
        program.state().progress.cycleCount = -1;
        ASSERT_TRUE(test::chooseMenuItem(program.shell().mainFrame, kNewItem));
        ASSERT_TRUE(program.waitForWorkerDone());
        EXPECT_EQ(program.state().progress.cycleCount.load(), cycles) << "the same training as the first";
        EXPECT_EQ(program.state().files.trainingFileName, xorFile());
    }
}

TEST_F(ChainTest, OpenWithAFileThatCannotBeReadKeepsTheNetworkValuesAndNames) {
    const struct {
        const char* name;
        const char* language;
        const char* structure;  // the structure file's content; nullptr: a good one
        const char* text;       // {s}: the structure file, {t}: the training data file
        const char* title;
        const char* button;
    } cases[] = {
        {"structure file without N", "", "0.5 3\n3 3 1\n",
         "The file \"{s}\" is not a structure file: it does not begin with \"N\".", "QUARVEL 1.0", "Ok"},
        {"structure file declaring more weights than it holds", "D", "N0.5 2\n1 100000000\n\n 0.1\n",
         "Die Strukturdatei „{s}“ gibt mehr Gewichte an, als sie enthalten kann.", "QUARVEL 1.0", "Ok"},
        {"structure file with a weight that is not finite", "", "N0.5 3\n3 3 1\n0.1 0.2 nan 0 0 0 0 0 0 0 0 0\n",
         "In the file \"{s}\", value 8 (line 3) is not a finite number.", "QUARVEL 1.0", "Ok"},
        {"training data missing", "", nullptr, "The file \"{t}\" cannot be opened: it does not exist.",
         "no file/keine Datei", "Cancel"},
        {"training data missing, German", "D", nullptr,
         "Die Datei „{t}“ kann nicht geöffnet werden: sie existiert nicht.", "no file/keine Datei", "Abbruch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestProgram program(languageArgs(c.language));
        test::runUntilIdle();
        // The network of an earlier Open, which must survive.
        const std::string earlier = xorStructureFile(3);
        ASSERT_TRUE(
            loadStructureFile(earlier, program.state().network, program.state().learning, program.state().results)
                .ok());
        // Values that none of the files or answers below contain, so an overwritten name or
        // learning value shows in the comparison. They are set after the load, which is itself
        // given the learning values.
        program.state().files.structureFileName = "old.str";
        program.state().files.trainingFileName = "old.dat";
        program.state().learning.learnRate = 0.125f;
        // Selects which of the two files fails. The other one is good in each case, so the box can
        // only concern the file meant.
        const bool badStructure = c.structure != nullptr;
        const std::string structure = badStructure ? write("bad.str", c.structure) : xorStructureFile(9);
        const std::string training = badStructure ? xorFile() : file("missing.dat");
        test::takeBoxes();
        StateSnapshot before = snapshot(program.shell(), {structure, earlier});
        StateSnapshot afterLoad;
        test::answerNextFileBox(structure);
        test::answerNextFileBox(training);
        // Queued ahead of the 1503 answer although, with missing training data, the box comes
        // after that dialog. This works because the order counts only among answers of the same
        // kind.
        test::answerNextMessageBox(badStructure ? platform::MBID_OK : platform::MBID_CANCEL);
        if (!badStructure) {
            test::answerNextDialog(
                {{{kLearnParamsLearnRate, "0.5"}, {kLearnParamsObservations, "4"}}, 0, [&](Window d) {
                     // By now the structure file has been loaded and the training data not yet
                     // looked for. This snapshot, not the one from before the command, is what the
                     // failed training load must leave unchanged.
                     afterLoad = snapshot(program.shell(), {structure, earlier});
                     test::pressButton(d, kLearnParamsOk);
                 }});
        }
        ASSERT_TRUE(test::chooseMenuItem(program.shell().mainFrame, kOpenItem));
        test::runUntilIdle();
        EXPECT_FALSE(isWorkerRunning(program.shell()));
        const auto boxes = test::takeBoxes();
        // The failure's box is the last thing shown in both groups, after two file boxes in one
        // and after two file boxes and 1503 in the other.
        const auto& box = boxes.back();
        EXPECT_EQ(box.kind, test::BoxKind::MessageBox);
        EXPECT_EQ(box.title, c.title);
        std::string text = c.text;
        // Each text has exactly one placeholder, \"{s}\" or \"{t}\", and both are three characters
        // long. The brace alone is enough to find it, and the group decides which file name goes
        // in.
        const auto at = text.find('{');
        text.replace(at, 3, badStructure ? structure : training);
        EXPECT_EQ(box.text, text);
        EXPECT_FALSE(box.icon);
        EXPECT_EQ(box.buttons, std::vector<std::string>{c.button});
        EXPECT_EQ(program.shell().menuLocks, kPropagateAndSaveCleared) << "cleared before the load";
        StateSnapshot after = snapshot(program.shell(), {structure, earlier});
        if (badStructure) {
            // Two file boxes and the message. The structure file is read only after both files
            // were chosen, so even a bad one lets the training box appear first.
            EXPECT_EQ(boxes.size(), 3u) << "no 1503";
            // The locks and the command state are the two things Open may change before the load
            // fails. The file names stay in the comparison, so old.str and old.dat must still be
            // stored although two other files were chosen.
            after.values["menuLocks"] = before.values.at("menuLocks");
            after.values["commandState"] = before.values.at("commandState");
            EXPECT_EQ(before, after) << differences(before, after);
        } else {
            // The opened network stays; the entered values are stored, the
            // buffer, the learning values in use and the counters are not.
            afterLoad.values["enteredLearnRate"] = after.values["enteredLearnRate"];
            afterLoad.values["enteredTolerance"] = after.values["enteredTolerance"];
            afterLoad.values["observationCount"] = after.values["observationCount"];
            EXPECT_EQ(afterLoad, after) << differences(afterLoad, after);
            // The structure file was good, so its network stays in place even though the command
            // failed later on.
            EXPECT_EQ(program.state().network.layerSizes, (std::vector<std::int32_t>{3, 3, 1}));
        }

        // Then a New with a good file trains.
        auto again = newChainAnswers(xorFile(), "3");
        for (auto& a : again) {
            test::answerNextDialog(a);
        }
        test::answerNextDialog({{}, kResultsOk, {}});
        ASSERT_TRUE(test::chooseMenuItem(program.shell().mainFrame, kNewItem));
        ASSERT_TRUE(program.waitForWorkerDone());
        EXPECT_GT(program.state().progress.cycleCount.load(), 0);
        EXPECT_EQ(program.state().files.trainingFileName, xorFile());
        test::takeBoxes();
    }
}

// A worker held at its ready message, before it runs: New and Open are
// refused with nothing changed, and so are the starters of both chains.
TEST_F(ChainTest, NewAndOpenAreRefusedWhileAWorkerRuns) {
    // commandNew and commandOpen start with kSaveCommand in the state, which a refusal must not
    // replace by their own. onLayerSizes is shared by both chains and takes the name for its text
    // from the state, so kOpenCommand makes it speak of Open.
    const struct {
        const char* language;
        std::function<void(Shell&)> act;
        std::int16_t commandState;  // before
        const char* text;
    } cases[] = {
        {"", commandNew, kSaveCommand, "\"New\" is not possible while training is running."},
        {"D", commandNew, kSaveCommand, "„Neu“ ist nicht möglich, solange das Training läuft."},
        {"", commandOpen, kSaveCommand, "\"Open\" is not possible while training is running."},
        {"D", commandOpen, kSaveCommand, "„Öffnen“ ist nicht möglich, solange das Training läuft."},
        {"", onLayerSizes, kOpenCommand, "\"Open\" is not possible while training is running."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TestProgram program(languageArgs(c.language));
        test::runUntilIdle();
        test::takeBoxes();
        Shell& shell = program.shell();
        // Must exist before the worker is started, since it is what stops the worker at its ready
        // message. A worker that ran on could finish before the command is tried.
        HeldWorker held(shell);
        shell.commandState = c.commandState;
        const StateSnapshot before = snapshot(shell);
        ASSERT_TRUE(startTrainingWorker(shell));
        test::answerNextMessageBox(platform::MBID_OK);
        c.act(shell);
        // Taken before the worker is released, because from then on the worker may change the
        // state itself and the comparison would no longer be about the refusal.
        const StateSnapshot after = snapshot(shell);
        held.release();
        program.end();

        EXPECT_EQ(before, after) << differences(before, after);
        const auto boxes = test::takeBoxes();
        ASSERT_EQ(boxes.size(), 1u) << "the box and nothing else";
        EXPECT_EQ(boxes[0].title, "QUARVEL 1.0");
        EXPECT_EQ(boxes[0].text, c.text);
    }
}

// A refusal's box gets all its values: the command's name first, then each
// of the refusal's own, however many the text takes.
TEST_F(ChainTest, ARefusalsBoxShowsAllItsValues) {
    // The middle member is a menu item's id or 0. With an id, the command's name becomes the first
    // value and the listed ones follow: Save, 17, 5. With 0 the list alone fills the text, so it
    // has to bring all three: a.dat, 17, 5.
    const struct {
        const char* language;
        Refusal refusal;
        const char* text;
    } cases[] = {
        {"",
         {MessageId::NotANumber, kSaveItem, {"17", "5"}},
         "In the file \"Save\", value 17 (line 5) is not a number."},
        {"D",
         {MessageId::NotANumber, kSaveItem, {"17", "5"}},
         "In der Datei „Speichern“ ist Wert 17 (Zeile 5) keine Zahl."},
        {"",
         {MessageId::NotANumber, 0, {"a.dat", "17", "5"}},
         "In the file \"a.dat\", value 17 (line 5) is not a number."},
        {"",
         {MessageId::MoreOutputsThanInputs, 0, {"1", "2"}},
         "A forecast needs at least as many inputs as outputs; this network has 1 inputs and 2 outputs."},
        {"D", {MessageId::WorkerRuns, kOpenItem, {}}, "„Öffnen“ ist nicht möglich, solange das Training läuft."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TestProgram program(languageArgs(c.language));
        test::runUntilIdle();
        test::takeBoxes();
        Shell& shell = program.shell();
        test::answerNextMessageBox(platform::MBID_OK);
        // The result says whether there was something to refuse, so a caller can show the box and
        // stop in one step. The window passed in becomes the box's owner.
        EXPECT_TRUE(showRefused(shell, shell.mainClient, c.refusal));
        const auto boxes = test::takeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].owner, shell.mainClient);
        EXPECT_EQ(boxes[0].text, c.text);
    }
    TestProgram program;
    test::runUntilIdle();
    test::takeBoxes();
    // An empty optional means that nothing was refused: the function returns false and no answer
    // is queued, as no box may appear.
    EXPECT_FALSE(showRefused(program.shell(), program.shell().mainClient, std::nullopt));
    EXPECT_TRUE(test::takeBoxes().empty()) << "no refusal, no box";
}

// A dialog whose template the resources lack (a fault of the program's own
// tables) is not silent: a box names the template, and the command goes on
// as after Cancel.
TEST_F(ChainTest, ADialogMissingFromTheResourcesIsNamedAndEndsAsACancel) {
    const struct {
        const char* language;
        const char* text;
    } cases[] = {
        {"", "Dialog 1234 is missing from the program's resources."},
        {"D", "Der Dialog 4234 fehlt in den Ressourcen des Programms."},  // 1234 + the German offset
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TestProgram program(languageArgs(c.language));
        test::runUntilIdle();
        test::takeBoxes();
        Shell& shell = program.shell();
        const StateSnapshot before = snapshot(shell);
        // Counts the calls of the dialog procedure. It must stay 0, because without a template no
        // window is created that could send it a message.
        int procCalls = 0;
        test::answerNextMessageBox(platform::MBID_OK);
        // The caller passes the id without a language. The German offset is added inside, and the
        // box names the id that was looked up: 1234 in English, 1234 + 3000 = 4234 in German.
        const int result = openDialog(shell, 1234, shell.mainFrame, [&procCalls](Window, unsigned, long, long) {
            ++procCalls;
            return 0L;
        });
        test::runUntilIdle();

        EXPECT_EQ(result, kCancelButton);
        EXPECT_EQ(procCalls, 0);
        const StateSnapshot after = snapshot(shell);
        EXPECT_EQ(before, after) << differences(before, after);
        const auto boxes = test::takeBoxes();
        ASSERT_EQ(boxes.size(), 1u) << "the box and no dialog";
        EXPECT_EQ(boxes[0].kind, test::BoxKind::MessageBox);
        EXPECT_EQ(boxes[0].owner, shell.mainFrame);
        EXPECT_EQ(boxes[0].title, "QUARVEL 1.0");
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].buttons, std::vector<std::string>{"Ok"});
    }
}

// Here the refusal meets a dialog that is already open. With kNewCommand, onLayerSizes shows 1035
// first and tries to start the training only at its Ok; with kOpenCommand, as in the earlier test,
// it is refused straight away.
TEST_F(ChainTest, TheLastUnitsDialogRefusesToStartASecondWorker) {
    TestProgram program;
    test::runUntilIdle();
    Shell& shell = program.shell();
    HeldWorker held(shell);
    enterXorEntries(shell.state);  // the hidden size not 3: a 3 kept from the Ok would show
    ASSERT_TRUE(startTrainingWorker(shell));
    test::takeBoxes();
    bool stayedOpen = false;
    StateSnapshot before;
    StateSnapshot whileOpen;
    test::answerNextMessageBox(platform::MBID_OK);
    // Ok is refused and must not store the size, so the two snapshots around it have to agree and
    // the 3 must still stand in the field. As the worker stays held, no correction could succeed,
    // and the action leaves by Cancel.
    test::answerNextDialog({{{kLayerSizesSize, "3"}}, 0, [&](Window d) {
                                before = snapshot(shell);
                                test::pressButton(d, kOkButton);
                                whileOpen = snapshot(shell);
                                stayedOpen = platform::dialogItemText(d, kLayerSizesSize) == "3";
                                test::pressButton(d, kCancelButton);
                            }});
    shell.commandState = kNewCommand;
    onLayerSizes(shell);
    // The worker is let go before the program is ended, and only after onLayerSizes has returned,
    // so both snapshots were taken with it still held.
    held.release();
    program.end();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(before, whileOpen) << differences(before, whileOpen);
    const auto boxes = test::takeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "\"New\" is not possible while training is running.");
}

// Which locks each event clears, and the items the next menu
// initialisation then enables.
TEST_F(ChainTest, EachEventClearsItsLocksAndTheMenuFollows) {
    // Each case plays one event through the menu, as a user would. A case that ends in a training
    // stores the locks in seen while 1031 is open; the others leave seen empty.
    const struct {
        const char* event;
        std::function<void(ChainTest&, TestProgram&, std::optional<Locks>& seen)> run;
        Locks expected;
    } cases[] = {
        {"Open: the training file chosen",
         [](ChainTest& t, TestProgram& p, std::optional<Locks>&) {
             // The content is no structure file, so Open stops right after clearing its two locks
             // and no later event can clear more.
             test::answerNextFileBox(t.write("bad.str", "x"));
             test::answerNextFileBox(t.xorFile());
             test::answerNextMessageBox(platform::MBID_OK);
             test::chooseMenuItem(p.shell().mainFrame, kOpenItem);
         },
         kPropagateAndSaveCleared},
        {"Open: cancelled in the structure box",
         [](ChainTest&, TestProgram& p, std::optional<Locks>&) {
             test::answerNextFileBox(std::nullopt);
             test::chooseMenuItem(p.shell().mainFrame, kOpenItem);
         },
         kLocksAtStart},
        {"Open: cancelled in the training box",
         [](ChainTest& t, TestProgram& p, std::optional<Locks>&) {
             test::answerNextFileBox(t.xorStructureFile(1));
             test::answerNextFileBox(std::nullopt);
             test::chooseMenuItem(p.shell().mainFrame, kOpenItem);
         },
         kLocksAtStart},
        {"Open: resources::msgLayerSizes starts the training",
         [](ChainTest& t, TestProgram& p, std::optional<Locks>& seen) {
             test::answerNextFileBox(t.xorStructureFile(1));
             test::answerNextFileBox(t.xorFile());
             answerLearnParams("0.5", "0.05", "4");
             test::answerNextDialog({{}, 0, [&](Window d) {
                                         // Read inside 1031, before its close can clear anything.
                                         // The locks found cleared here were therefore cleared by
                                         // the start of the training and not by this dialog.
                                         seen = p.shell().menuLocks;
                                         test::pressButton(d, kResultsOk);
                                     }});
             test::chooseMenuItem(p.shell().mainFrame, kOpenItem);
             // The command returns while the worker is still busy. Waiting lets 1031 open and the
             // action fill seen before the caller looks at it.
             p.waitForWorkerDone();
         },
         kAllCleared},
        {"1035 closed by Cancel",
         [](ChainTest& t, TestProgram& p, std::optional<Locks>&) {
             // 3 layers make the first 1035 the last one too. Cancelling it clears two locks,
             // while confirming it, as in the next case, starts the training and clears them all.
             answerTrainingParams(t.xorFile(), "4", "3", "2", "1", "");
             answerLearnParams("0.5", "0.05", "4");
             test::answerNextDialog({{}, kCancelButton, {}});
             test::chooseMenuItem(p.shell().mainFrame, kNewItem);
         },
         kPropagateAndSaveCleared},
        {"the last 1035 Ok starts the training",
         [](ChainTest& t, TestProgram& p, std::optional<Locks>& seen) {
             answerTrainingParams(t.xorFile(), "4", "3", "2", "1", "");
             answerLearnParams("0.5", "0.05", "4");
             test::answerNextDialog({{{kLayerSizesSize, "2"}}, kOkButton, {}});
             test::answerNextDialog({{}, 0, [&](Window d) {
                                         seen = p.shell().menuLocks;
                                         test::pressButton(d, kResultsOk);
                                     }});
             test::chooseMenuItem(p.shell().mainFrame, kNewItem);
             p.waitForWorkerDone();
         },
         kAllCleared},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        TestProgram program;
        test::runUntilIdle();
        std::optional<Locks> seen;
        c.run(*this, program, seen);
        test::runUntilIdle();
        // A training's own event, seen before 1031 clears them all again.
        EXPECT_EQ(seen.value_or(program.shell().menuLocks), c.expected);
        EXPECT_EQ(program.shell().menuLocks, c.expected);
        // Opening the menu is what carries the locks over to the items, so it has to come before
        // they are read. A lock cleared while the menu is closed does not show until then.
        test::openMenu(program.shell().mainFrame, kDialogMenu);
        for (const auto& item : test::menuItems(program.shell().mainFrame)) {
            // Items outside this range have no lock and are skipped; their ids would also index
            // outside the seven entries. Inside it, kSaveItem gives 1010 - 1004 = 6, the last
            // entry, and a lock of 0 means that the item is enabled.
            if (item.id >= kPropLoadItem && item.id <= kSaveItem) {
                EXPECT_EQ(item.enabled, c.expected[std::size_t(item.id - kPropLoadItem)] == 0) << item.id;
            }
        }
        test::takeBoxes();
    }
}
}  // namespace
}  // namespace quarvel::shell::testing
