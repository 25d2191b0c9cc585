/*
 * Runs the platform layer's modal dialogs, message boxes and file boxes against scripted answers
 * and checks the values they return and the records they leave. The box calls block until the box
 * has gone, so a test queues its answer before it opens one, and whatever needs the live window
 * runs as an action inside that answer. The fixture's dialog procedure logs commands and read
 * texts into members which the tests inspect after open() returns. takeBoxes() then hands over the
 * records in the order the boxes were opened.
 */
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/testing/testing.h"
#include "platform/windows.h"
#include "tests/platform/platform_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::platform::testing {
namespace {

constexpr int kOk = 1111;
constexpr int kHelp = 3;
constexpr int kStep = 1040;  // an entry field limited to 5 characters
constexpr int kName = 1041;  // an entry field with the default limit
constexpr int kLabel = 1;
constexpr unsigned kNextStep = 1112;

// The order of the items is part of what is tested: it is the tab order, and the first entry
// field, kStep, gets the focus when the dialog opens. Moving an item breaks the keyboard test;
// changing x or y breaks the placement test.
DialogTemplate parametersTemplate() {
    DialogTemplate t;
    t.id = 1504;
    t.title = "Parameter Training";
    t.x = 23;
    t.y = 41;
    t.width = 313;
    t.height = 141;
    t.items = {
        {ItemKind::Static, kLabel, "Step ", 12, 132, 154, 8},
        {ItemKind::Entry, kStep, "", 90, 132, 100, 8},
        {ItemKind::Entry, kName, "", 90, 118, 100, 8},
        {ItemKind::Button, kOk, "Ok", 6, 4, 40, 14},
        {ItemKind::Button, DID_CANCEL, "~Cancel", 49, 4, 40, 14},
        {ItemKind::Button, kHelp, "Help", 92, 4, 40, 14},
    };
    return t;
}

// A dialog procedure as the program writes them: fill on WM_INITDLG, read,
// post the next step and close on Ok, leave the rest to the default.
class Dialogs : public PlatformTest {
protected:
    // The base fixture is set up before the first window is created. The final run handles the
    // events of the frame's creation, so a test starts with an idle queue.
    void SetUp() override {
        PlatformTest::SetUp();
        // Notes whether the dialog was still open when the next step arrived, then passes the
        // message on to the default like any other.
        main_ = createFrame({}, [this](Window w, unsigned msg, long p1, long p2) -> long {
            if (msg == kNextStep) {
                nextStepWhileOpen_.push_back(dialogOpen_);
            }
            return defaultProc(w, msg, p1, p2);
        });
        test::runUntilIdle();
    }

    // Runs the parameter dialog until it closes and returns the value given to dismissDialog, or
    // the seam's own result if the seam closes it. An owner of 0 stands for the main frame.
    int open(Window owner = 0) {
        owner = owner != 0 ? owner : main_.frame;
        return dialogBox(owner, parametersTemplate(), [this](Window d, unsigned msg, long p1, long p2) -> long {
            switch (msg) {
                case WM_INITDLG:
                    // Set here and cleared only by a WM_COMMAND. A dialog dismissed directly from
                    // an answer's action, or closed by the seam, leaves the flag as it was.
                    dialogOpen_ = true;
                    // The limit must come before the text. The six characters of 0.0100 are then
                    // cut to 0.010; set afterwards, the limit would meet a text already too long.
                    setTextLimit(d, kStep, 5);
                    setDialogItemText(d, kStep, "0.0100");
                    setDialogItemText(d, kName, "train.dat");
                    return 0;
                case WM_COMMAND:
                    // Logged before any branch, so commands left to the default, such as Help, are
                    // counted as well. p1 is the item's id and p2 tells what caused the command.
                    commands_.push_back(p1);
                    sources_.push_back(p2);
                    if (p1 == kOk) {
                        // Both fields are read while the dialog is still open. Only this branch
                        // reads them, which is how the tests tell Ok from every other way out.
                        step_ = dialogItemText(d, kStep);
                        name_ = dialogItemText(d, kName);
                        // Posting only queues the message. The dismissal and the cleared flag
                        // follow within the same call, so the main frame finds dialogOpen_ false
                        // when it handles the next step.
                        post(main_.frame, kNextStep);
                        dismissDialog(d, kOk);
                        dialogOpen_ = false;
                        return 0;
                    }
                    if (p1 == DID_CANCEL) {
                        dismissDialog(d, DID_CANCEL);
                        dialogOpen_ = false;
                        return 0;
                    }
                    break;
                default:
                    break;
            }
            // Reached by commands other than Ok and Cancel. The default closes the dialog with the
            // command's id, so the flag has to be cleared before the call below.
            if (msg == WM_COMMAND) {
                dialogOpen_ = false;
            }
            return defaultDialogProc(d, msg, p1, p2);
        });
    }

    FrameWindows main_;
    bool dialogOpen_ = false;
    // One entry for each kNextStep the main frame received, holding dialogOpen_ at that moment.
    std::vector<bool> nextStepWhileOpen_;
    std::vector<long> commands_;
    std::vector<long> sources_;  // each command's CMDSRC_
    // A marker no test types, so a field that was never read differs from one that was read as
    // empty.
    std::string step_ = "<unread>";
    std::string name_ = "<unread>";
};

TEST_F(Dialogs, FilledAndConfirmedThroughTheSeam) {
    // An answer holds the texts to type, the button to press (0 for none) and an action to run
    // inside the dialog. Typing replaces what the field held: 12abcdef over 0.010 gives 12abc, not
    // a mixture.
    test::answerNextDialog({{{kStep, "12abcdef"}, {kName, "other.dat"}}, kOk, {}});
    EXPECT_EQ(open(), kOk);
    EXPECT_EQ(step_, "12abc") << "typing stops at the limit of 5";
    EXPECT_EQ(name_, "other.dat");
    EXPECT_EQ(commands_, std::vector<long>{kOk});

    // The recorded items are those from before the typing: kName still shows train.dat although
    // other.dat was entered and read.
    const auto boxes = test::takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, test::BoxKind::Dialog);
    EXPECT_EQ(boxes[0].dialogId, 1504);
    EXPECT_EQ(boxes[0].title, "Parameter Training");
    EXPECT_TRUE(boxes[0].answered);
    EXPECT_EQ(boxes[0].result, kOk);
    // What WM_INITDLG left in the fields: the limit, set first, cuts the text.
    EXPECT_EQ(boxes[0].items, (std::map<int, std::string>{{kLabel, "Step "},
                                                          {kStep, "0.010"},
                                                          {kName, "train.dat"},
                                                          {kOk, "Ok"},
                                                          {DID_CANCEL, "~Cancel"},
                                                          {kHelp, "Help"}}));

    // The posted next step is taken once the dialog has closed.
    EXPECT_TRUE(nextStepWhileOpen_.empty());
    test::runUntilIdle();
    EXPECT_EQ(nextStepWhileOpen_, std::vector<bool>{false});
}

TEST_F(Dialogs, EveryOtherWayOutClosesWithoutReadingAnything) {
    struct Case {
        const char* how;
        std::function<void(Window)> action;
        int result;
    };
    const Case cases[] = {
        {"Cancel", [](Window d) { test::pressButton(d, DID_CANCEL); }, DID_CANCEL},
        {"Help (default handling: its id)", [](Window d) { test::pressButton(d, kHelp); }, kHelp},
        {"Escape", [](Window d) { test::pressKey(d, "Escape"); }, DID_CANCEL},
    };
    // Each way out must send exactly one command, whose id is also the dialog's result. Escape
    // therefore counts as a Cancel command.
    for (const Case& c : cases) {
        commands_.clear();
        // Text is typed first so that a procedure which read the fields on the way out would leave
        // "typed" in name_.
        test::answerNextDialog({{{kName, "typed"}}, 0, c.action});
        EXPECT_EQ(open(), c.result) << c.how;
        EXPECT_EQ(commands_, std::vector<long>{c.result}) << c.how;
        EXPECT_EQ(name_, "<unread>") << c.how;
    }
    test::runUntilIdle();
    // Only Ok posts the next step, so the main frame has received none, even with its queue run
    // dry.
    EXPECT_TRUE(nextStepWhileOpen_.empty());
}

TEST_F(Dialogs, AnEntryFieldHoldsThirtyTwoCharactersUntilItsLimitIsSet) {
    std::string kept;
    // 40 characters are typed into the field whose limit was never set, and 32 stay. The action
    // closes the dialog directly with 5, so no command is involved and 5 is the result.
    test::answerNextDialog({{{kName, std::string(40, 'x')}}, 0, [&](Window d) {
                                kept = dialogItemText(d, kName);
                                dismissDialog(d, 5);
                            }});
    EXPECT_EQ(open(), 5);
    EXPECT_EQ(kept, std::string(kDefaultTextLimit, 'x'));
}

TEST_F(Dialogs, ADialogClosedInItsInitialisationNeverShows) {
    // Uses a procedure of its own because the fixture's never dismisses on WM_INITDLG. No answer
    // is queued: the dialog has to end by itself with 9, and is still recorded.
    const int result =
        dialogBox(main_.frame, parametersTemplate(), [](Window d, unsigned msg, long p1, long p2) -> long {
            if (msg == WM_INITDLG) {
                dismissDialog(d, 9);
                return 0;
            }
            return defaultDialogProc(d, msg, p1, p2);
        });
    EXPECT_EQ(result, 9);
    EXPECT_FALSE(test::takeBoxes().at(0).answered) << "no seam answer was taken";
}

TEST_F(Dialogs, AnUnansweredBoxIsCancelledAndRecorded) {
    // With no answer queued the call still returns, with DID_CANCEL, instead of waiting for a
    // user.
    EXPECT_EQ(open(), DID_CANCEL);
    EXPECT_TRUE(commands_.empty()) << "the seam closes it without the procedure";
    const auto boxes = test::takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].answered);
    EXPECT_EQ(boxes[0].result, DID_CANCEL);
}

TEST_F(Dialogs, MessageBoxesReturnTheButtonPressed) {
    struct Case {
        unsigned style;
        int answer;
        int result;
    };
    const Case cases[] = {
        {MB_OK | MB_ERROR, MBID_OK, MBID_OK},
        {MB_OKCANCEL | MB_WARNING, MBID_CANCEL, MBID_CANCEL},
        {MB_YESNO | MB_INFORMATION, MBID_YES, MBID_YES},
        {MB_YESNO | MB_INFORMATION, MBID_NO, MBID_NO},
    };
    for (const Case& c : cases) {
        test::answerNextMessageBox(c.answer);
        EXPECT_EQ(messageBox(main_.frame, "train.dat: the file cannot be opened", "no file", c.style), c.result)
            << "style " << c.style << " answer " << c.answer;
    }
    // One record per call in calling order, so index 0 belongs to the first case and index 3 to
    // the last.
    const auto boxes = test::takeBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].kind, test::BoxKind::MessageBox);
    EXPECT_EQ(boxes[0].title, "no file");
    EXPECT_EQ(boxes[0].text, "train.dat: the file cannot be opened");
    EXPECT_TRUE(boxes[3].answered);
    EXPECT_EQ(boxes[3].result, MBID_NO);
}

TEST_F(Dialogs, TheFileBoxGivesAFullPathOrNothing) {
    const quarvel::test::TempDir dir;
    const std::string file = dir.write("train.dat", "1 2 3\n");
    test::answerNextFileBox(file);
    EXPECT_EQ(fileBox(main_.frame, "Training Data File"), file);

    // A relative answer comes back completed from the current folder.
    test::answerNextFileBox("train.dat");
    EXPECT_EQ(fileBox(main_.frame, "Training Data File"), (std::filesystem::current_path() / "train.dat").string());

    // An empty optional is an answer too: the user cancels the box. Its record has an empty path
    // and DID_CANCEL.
    test::answerNextFileBox(std::nullopt);
    EXPECT_EQ(fileBox(main_.frame, "Training Data File"), std::nullopt);

    // Nothing is queued here. The caller gets the same empty result as from a cancelled box; the
    // record tells them apart by its answered flag.
    EXPECT_EQ(fileBox(main_.frame, "unanswered"), std::nullopt);

    const auto boxes = test::takeBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].kind, test::BoxKind::FileBox);
    EXPECT_EQ(boxes[0].title, "Training Data File");
    EXPECT_EQ(boxes[0].path, file);
    EXPECT_EQ(boxes[0].result, DID_OK);
    EXPECT_EQ(boxes[2].path, "");
    EXPECT_EQ(boxes[2].result, DID_CANCEL);
    EXPECT_FALSE(boxes[3].answered);
}

TEST_F(Dialogs, TheMainQueueIsServedWhileABoxIsOpen) {
    // A message posted before a box opens is handled inside the box's loop,
    // as the program relies on for chart samples during a dialog.
    std::vector<bool> handledInsideBox;
    const Window object = createObjectWindow([&](Window w, unsigned msg, long p1, long p2) -> long {
        if (msg == kNextStep) {
            handledInsideBox.push_back(dialogOpen_);
        }
        return defaultProc(w, msg, p1, p2);
    });
    // Posted while dialogOpen_ is still false. The value true expected below can therefore only
    // come from a delivery after the dialog's WM_INITDLG.
    ASSERT_TRUE(post(object, kNextStep));
    test::answerNextDialog({{}, 0, [&](Window d) {
                                // Holds the dialog open until the message has been handled; Cancel
                                // comes after it because its command clears dialogOpen_.
                                test::runUntil([&] { return !handledInsideBox.empty(); });
                                test::pressButton(d, DID_CANCEL);
                            }});
    EXPECT_EQ(open(), DID_CANCEL);
    EXPECT_EQ(handledInsideBox, std::vector<bool>{true});
    // The window's procedure refers to handledInsideBox, a local, so the window must go before the
    // test returns.
    destroyWindow(object);
}

TEST_F(Dialogs, TheFocusStartsInTheFirstEntryFieldInTemplateOrderOrWhereTheProcedurePutsIt) {
    // The entries come in the template with the higher id first.
    DialogTemplate t;
    t.id = 1035;
    t.width = 200;
    t.height = 60;
    t.items = {
        {ItemKind::Static, kLabel, "Size ", 4, 40, 40, 8},
        {ItemKind::Entry, 1043, "", 50, 40, 60, 8},
        {ItemKind::Entry, 1041, "", 50, 26, 60, 8},
        {ItemKind::Button, kOk, "Ok", 4, 4, 40, 14},
    };
    struct Case {
        const char* how;
        int chosen;  // given to setDialogItemFocus in WM_INITDLG; 0: none
        int focus;
    };
    const Case cases[] = {
        {"first entry in template order, not the lowest id", 0, 1043},
        {"the field the procedure chose", 1041, 1041},
        {"a button the procedure chose", kOk, kOk},
    };
    for (const Case& c : cases) {
        test::answerNextDialog({{}, kOk, {}});
        dialogBox(main_.frame, t, [&c](Window d, unsigned msg, long p1, long p2) -> long {
            // With 0 the procedure leaves the focus alone and the platform's choice shows. In all
            // cases WM_INITDLG still goes to the default.
            if (msg == WM_INITDLG && c.chosen != 0) {
                setDialogItemFocus(d, c.chosen);
            }
            return defaultDialogProc(d, msg, p1, p2);
        });
        EXPECT_EQ(test::takeBoxes().at(0).focus, c.focus) << c.how;
    }
}

TEST_F(Dialogs, KeysActAsAUserPressesThemAndNoButtonIsTheDefault) {
    std::vector<int> focus;
    std::vector<long> commandsBeforeSpace;
    // Walks from kStep over kName to kOk with two Tabs and presses Return at each stop. None of
    // the three may send a command; only Space on Ok closes the dialog.
    test::answerNextDialog({{}, 0, [&](Window d) {
                                focus.push_back(test::focusedItem(d));
                                test::pressReturn(d);  // in the entry field: nothing
                                test::pressTab(d);
                                focus.push_back(test::focusedItem(d));
                                test::pressReturn(d);
                                test::pressTab(d);
                                focus.push_back(test::focusedItem(d));
                                test::pressReturn(d);  // on the Ok button: nothing either
                                // Copied before Space is pressed, so a command sent by one of the
                                // Returns is not confused with the one Space sends.
                                commandsBeforeSpace = commands_;
                                test::pressSpace(d);
                            }});
    EXPECT_EQ(open(), kOk);
    EXPECT_EQ(focus, (std::vector<int>{kStep, kName, kOk})) << "tab order: the template's";
    EXPECT_TRUE(commandsBeforeSpace.empty()) << "Return pressed a button";
    EXPECT_EQ(commands_, std::vector<long>{kOk}) << "Space presses the focused button";
    EXPECT_EQ(sources_, std::vector<long>{CMDSRC_PUSHBUTTON});
}

TEST_F(Dialogs, EscapeAndTheFramesCloseActAsCancel) {
    const std::function<void(Window)> ways[] = {test::pressEscape, test::closeBox};
    for (const auto& way : ways) {
        commands_.clear();
        sources_.clear();
        test::answerNextDialog({{{kName, "typed"}}, 0, way});
        EXPECT_EQ(open(), DID_CANCEL);
        EXPECT_EQ(commands_, std::vector<long>{DID_CANCEL});
        // Both ways arrive with the same id as the Cancel button, so only the source tells that no
        // button was pressed.
        EXPECT_EQ(sources_, std::vector<long>{CMDSRC_OTHER});
        EXPECT_EQ(name_, "<unread>");
    }
}

TEST_F(Dialogs, TheSeamsReadLimitsTemplateIdTitleAndOwner) {
    struct Seen {
        std::vector<int> limits;
        int templateId = 0;
        std::string title;
        Window owner = 0;
    };
    // The client lies in the frame, yet it must be reported as the owner itself and not be
    // replaced by its frame.
    for (const Window owner : {main_.frame, main_.client}) {
        Seen seen;
        test::answerNextDialog({{}, DID_CANCEL, [&](Window d) {
                                    // These reads need the live dialog, so they run in the action,
                                    // before DID_CANCEL closes it. A static text and an id that is
                                    // not in the template both give -1 as their limit.
                                    seen.limits = {test::textLimit(d, kStep), test::textLimit(d, kName),
                                                   test::textLimit(d, kLabel), test::textLimit(d, 999)};
                                    seen.templateId = test::dialogTemplateId(d);
                                    seen.title = test::windowTitle(d);
                                    seen.owner = test::ownerOf(d);
                                }});
        open(owner);
        EXPECT_EQ(seen.limits, (std::vector<int>{5, kDefaultTextLimit, -1, -1}));
        EXPECT_EQ(seen.templateId, 1504);
        EXPECT_EQ(seen.title, "Parameter Training");
        EXPECT_EQ(seen.owner, owner) << "the frame and its client are told apart";
        EXPECT_EQ(test::takeBoxes().at(0).owner, owner);
    }
}

TEST_F(Dialogs, ADialogStandsWhereItsTemplatePlacesItFromTheDesktopsBottomLeft) {
    test::ScreenPlace place;
    test::answerNextDialog({{}, DID_CANCEL, [&](Window d) {
                                place = test::dialogPlace(d);
                            }});
    open();
    // 23 and 41 dialog units of 7/4 pel; the frame's lower border lies
    // between the client and the place.
    EXPECT_EQ(place.left, 40);
    EXPECT_LE(place.top, 71);
    EXPECT_GE(place.top, 71 - 12);
}

TEST_F(Dialogs, AOneButtonMessageBoxHasNoIconAndTheButtonInTheLanguage) {
    struct Case {
        BoxButton button;
        bool german;
        std::optional<int> answer;  // nothing: Escape, as an unanswered box gets
        const char* shown;
        int result;
    };
    const Case cases[] = {
        {BoxButton::Ok, false, MBID_OK, "Ok", MBID_OK},
        {BoxButton::Ok, true, std::nullopt, "Ok", MBID_OK},
        {BoxButton::Cancel, false, MBID_CANCEL, "Cancel", MBID_CANCEL},
        {BoxButton::Cancel, true, std::nullopt, "Abbruch", MBID_CANCEL},
    };
    for (const Case& c : cases) {
        // The German rows queue nothing. Such a box returns the id of its only button, so an
        // unanswered Ok box gives MBID_OK, unlike an unanswered dialog, which gives DID_CANCEL.
        if (c.answer) {
            test::answerNextMessageBox(*c.answer);
        }
        EXPECT_EQ(
            messageBox(main_.client, "\"train.dat\": it does not exist", "no file/keine Datei", c.button, c.german),
            c.result)
            << c.shown;
        // Taking the records also empties the list, which is why each round finds exactly one.
        const auto boxes = test::takeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].buttons, std::vector<std::string>{c.shown});
        EXPECT_FALSE(boxes[0].icon) << c.shown;
        EXPECT_EQ(boxes[0].title, "no file/keine Datei");
        EXPECT_EQ(boxes[0].text, "\"train.dat\": it does not exist");
        EXPECT_EQ(boxes[0].owner, main_.client);
    }
    // The styled box keeps its icon.
    test::answerNextMessageBox(MBID_OK);
    messageBox(main_.frame, "text", "title");
    EXPECT_TRUE(test::takeBoxes().at(0).icon);
}

// Without a window manager nobody else hands the keyboard back: after a box
// or dialog, its owner's window is active again, so the user's next key goes
// where it went before.
TEST_F(Dialogs, TheOwnersWindowIsActiveAgainOnceABoxOrDialogHasGone) {
    setFocus(main_.frame);
    // Activation arrives as an event, so the queue is run before the starting state is checked.
    test::runUntilIdle();
    ASSERT_TRUE(test::isActive(main_.frame));
    bool dialogActiveAfterBox = false;
    bool dialogActiveAfterFileBox = false;
    test::answerNextDialog({{}, 0, [&](Window d) {
                                // Queued from inside the running dialog, whose own answer is
                                // already in use, so this one goes to the message box it owns.
                                test::answerNextMessageBox(MBID_OK);
                                messageBox(d, "Layer 1 needs at least 1 unit", "QUARVEL 1.0", BoxButton::Ok, false);
                                test::runUntilIdle();  // activation arrives as an event
                                dialogActiveAfterBox = test::isActive(d);
                                test::answerNextFileBox(std::nullopt);
                                fileBox(d, "Training Data File");
                                test::runUntilIdle();
                                dialogActiveAfterFileBox = test::isActive(d);
                                dismissDialog(d, DID_CANCEL);
                            }});
    // Owned by the client this time: the window expected to be active afterwards is the frame that
    // contains it.
    open(main_.client);
    test::runUntilIdle();
    EXPECT_TRUE(dialogActiveAfterBox);
    EXPECT_TRUE(dialogActiveAfterFileBox);
    EXPECT_TRUE(test::isActive(main_.frame));

    // A dialog owned by the main window that opened over another one: the
    // one beneath gets the keyboard, not the main window it blocks.
    bool beneathActive = false;
    test::answerNextDialog({{}, 0, [&](Window beneath) {
                                // The second dialog opens from within the first one's action and
                                // has the same owner. Going by the owner alone would activate the
                                // main frame, which the first dialog still blocks.
                                test::answerNextDialog({{}, DID_CANCEL, {}});
                                open(main_.frame);
                                test::runUntilIdle();
                                beneathActive = test::isActive(beneath);
                                dismissDialog(beneath, DID_CANCEL);
                            }});
    open(main_.frame);
    test::runUntilIdle();
    EXPECT_TRUE(beneathActive);
    EXPECT_TRUE(test::isActive(main_.frame));
    test::takeBoxes();
}

TEST_F(Dialogs, QtsOwnTextsFollowTheLanguage) {
    // Opens a file box and a Yes/No box and returns their button texts, sorted so that the
    // comparison does not depend on the order of the buttons.
    const auto shownButtons = [&] {
        test::answerNextFileBox(std::nullopt);
        fileBox(main_.frame, "Training Data File");
        test::answerNextMessageBox(MBID_NO);
        messageBox(main_.frame, "text", "title", MB_YESNO | MB_INFORMATION);
        std::vector<std::string> buttons;
        for (const auto& box : test::takeBoxes()) {
            for (std::string text : box.buttons) {
                std::erase(text, '~');  // the file box sets its mnemonic only at times
                buttons.push_back(text);
            }
        }
        std::sort(buttons.begin(), buttons.end());
        return buttons;
    };
    // Taken before any switch, so the last checks also show that going to German and back restores
    // the same texts.
    const std::vector<std::string> english = shownButtons();
    ASSERT_TRUE(setLanguage(true)) << "Qt's German translations are not installed";
    // Qt's own word is Abbrechen, while the one-button box shows Abbruch. Öffnen sorts last
    // because its first UTF-8 byte is above all ASCII letters. A mismatch here does not end the
    // test, so the switch back to English still runs.
    EXPECT_EQ(shownButtons(), (std::vector<std::string>{"Abbrechen", "Ja", "Nein", "Öffnen"}));
    ASSERT_TRUE(setLanguage(false));
    EXPECT_EQ(shownButtons(), english);
    EXPECT_EQ(english, (std::vector<std::string>{"Cancel", "No", "Open", "Yes"}));
}

}  // namespace
}  // namespace quarvel::platform::testing
