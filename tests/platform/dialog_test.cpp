#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/testing/testing.h"
#include "platform/windows.h"
#include "tests/platform/platform_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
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

DialogTemplate parametersTemplate() {
    DialogTemplate t;
    t.id = 1504;
    t.title = "Parameter Training";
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
    void SetUp() override {
        PlatformTest::SetUp();
        main_ = createFrame({}, [this](Window w, unsigned msg, long p1, long p2) -> long {
            if (msg == kNextStep) {
                nextStepWhileOpen_.push_back(dialogOpen_);
            }
            return defaultProc(w, msg, p1, p2);
        });
        test::runUntilIdle();
    }

    int open() {
        return dialogBox(main_.frame, parametersTemplate(), [this](Window d, unsigned msg, long p1, long p2) -> long {
            switch (msg) {
                case WM_INITDLG:
                    dialogOpen_ = true;
                    setTextLimit(d, kStep, 5);
                    setDialogItemText(d, kStep, "0.0100");
                    setDialogItemText(d, kName, "train.dat");
                    return 0;
                case WM_COMMAND:
                    commands_.push_back(p1);
                    if (p1 == kOk) {
                        step_ = dialogItemText(d, kStep);
                        name_ = dialogItemText(d, kName);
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
            if (msg == WM_COMMAND) {
                dialogOpen_ = false;
            }
            return defaultDialogProc(d, msg, p1, p2);
        });
    }

    FrameWindows main_;
    bool dialogOpen_ = false;
    std::vector<bool> nextStepWhileOpen_;
    std::vector<long> commands_;
    std::string step_ = "<unread>";
    std::string name_ = "<unread>";
};

TEST_F(Dialogs, FilledAndConfirmedThroughTheSeam) {
    test::answerNextDialog({{{kStep, "12abcdef"}, {kName, "other.dat"}}, kOk, {}});
    EXPECT_EQ(open(), kOk);
    EXPECT_EQ(step_, "12abc") << "typing stops at the limit of 5";
    EXPECT_EQ(name_, "other.dat");
    EXPECT_EQ(commands_, std::vector<long>{kOk});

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
    for (const Case& c : cases) {
        commands_.clear();
        test::answerNextDialog({{{kName, "typed"}}, 0, c.action});
        EXPECT_EQ(open(), c.result) << c.how;
        EXPECT_EQ(commands_, std::vector<long>{c.result}) << c.how;
        EXPECT_EQ(name_, "<unread>") << c.how;
    }
    test::runUntilIdle();
    EXPECT_TRUE(nextStepWhileOpen_.empty());
}

TEST_F(Dialogs, AnEntryFieldHoldsThirtyTwoCharactersUntilItsLimitIsSet) {
    std::string kept;
    test::answerNextDialog({{{kName, std::string(40, 'x')}}, 0, [&](Window d) {
                                kept = dialogItemText(d, kName);
                                dismissDialog(d, 5);
                            }});
    EXPECT_EQ(open(), 5);
    EXPECT_EQ(kept, std::string(kDefaultTextLimit, 'x'));
}

TEST_F(Dialogs, ADialogClosedInItsInitialisationNeverShows) {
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

    test::answerNextFileBox(std::nullopt);
    EXPECT_EQ(fileBox(main_.frame, "Training Data File"), std::nullopt);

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
    ASSERT_TRUE(post(object, kNextStep));
    test::answerNextDialog({{}, 0, [&](Window d) {
                                test::runUntil([&] { return !handledInsideBox.empty(); });
                                test::pressButton(d, DID_CANCEL);
                            }});
    EXPECT_EQ(open(), DID_CANCEL);
    EXPECT_EQ(handledInsideBox, std::vector<bool>{true});
    destroyWindow(object);
}

}  // namespace
}  // namespace quarvel::platform::testing
