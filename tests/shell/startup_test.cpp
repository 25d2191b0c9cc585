// Start-up in both languages, the windows it makes, and the three ways the
// program ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/testing/testing.h"
#include "platform/windows.h"
#include "resources/ids.h"
#include "resources/program_messages.h"
#include "tests/shell/test_program.h"

namespace quarvel::shell::testing {
namespace {

namespace test = platform::test;

using Startup = ShellTest;

// Each case starts a program of its own with the given arguments and follows the choice from the
// stored offset to three places where it shows: the first drawn text, a menu item and a button of
// the file box. The arguments {"x", "D"} must give offset 0, since the D stands second.
TEST_F(Startup, TheFirstCharacterOfTheFirstArgumentChoosesTheLanguage) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int offset;
        const char* heading;
        const char* firstItem;
    };
    const Case cases[] = {
        {"NoArgument", {}, 0, "Neuronal Net Data", "New"},
        {"EmptyArgument", {""}, 0, "Neuronal Net Data", "New"},
        {"OtherLetter", {"x"}, 0, "Neuronal Net Data", "New"},
        {"LowerCaseEnglishWord", {"english"}, 0, "Neuronal Net Data", "New"},
        {"CapitalD", {"D"}, resources::kGermanOffset, "Aktuelle Netzdaten", "Neu"},
        {"SmallD", {"d"}, resources::kGermanOffset, "Aktuelle Netzdaten", "Neu"},
        {"AWordBeginningWithD", {"Deutsch"}, resources::kGermanOffset, "Aktuelle Netzdaten", "Neu"},
        {"DOnlyAsSecondArgument", {"x", "D"}, 0, "Neuronal Net Data", "New"},
        {"DFirstAndMoreArguments", {"d", "english"}, resources::kGermanOffset, "Aktuelle Netzdaten", "Neu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestProgram program(c.args);
        ASSERT_TRUE(program.started());
        EXPECT_EQ(program.state().settings.languageOffset, c.offset);
        // The heading is read back from what was drawn, so the waiting events have to run before
        // drawnTexts() is asked.
        test::runUntilIdle();
        const auto texts = test::drawnTexts(program.shell().mainClient);
        // Stops the test here on an empty list, because front() on an empty vector is undefined.
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front().text, c.heading);
        // The menu is opened before its items are read; the text compared is the entry at index 1,
        // the second of the list.
        test::openMenu(program.shell().mainFrame, resources::kDialogMenu);
        EXPECT_EQ(test::menuItems(program.shell().mainFrame)[1].text, c.firstItem);
        // Qt's own texts follow: the file box's Cancel button.
        test::answerNextFileBox(std::nullopt);
        // The answer, no file name, has to be set before this call opens the box. The buttons are
        // then read from the last box recorded.
        platform::fileBox(program.shell().mainFrame, "file");
        const auto buttons = test::takeBoxes().back().buttons;
        EXPECT_NE(std::find(buttons.begin(), buttons.end(), c.offset != 0 ? "Abbrechen" : "Cancel"), buttons.end());
    }
}

// The values are read straight after the start, without running the event loop first, so they show
// what starting alone has set up.
TEST_F(Startup, MakesBothWindowsAsksTheChartForItsGridAndStartsFromTheInitialState) {
    TestProgram program;
    ASSERT_TRUE(program.started());
    const Shell& shell = program.shell();
    EXPECT_EQ(test::windowTitle(shell.mainFrame), "QUARVEL 1.0");
    EXPECT_EQ(test::windowTitle(shell.chartFrame), "QUARVEL 1.0 Chart");
    EXPECT_TRUE(test::hasIcon(shell.mainFrame));
    EXPECT_FALSE(test::hasIcon(shell.chartFrame));
    EXPECT_EQ(platform::frameOf(shell.mainClient), shell.mainFrame);
    EXPECT_TRUE(test::menuItems(shell.chartFrame).empty()) << "the chart has no menu";

    EXPECT_EQ(shell.commandState, 1);
    EXPECT_EQ(program.state().network.layerCount, 0);
    // Only the first entry starts at 0; the other six are 1.
    EXPECT_EQ(shell.menuLocks, (std::array<std::int16_t, 7>{0, 1, 1, 1, 1, 1, 1}));
    for (const auto& entry : program.state().progress.errorHistory) {
        EXPECT_EQ(entry.load(), 0);
    }

    // The grid request is sent, so the chart has handled it before the
    // message loop begins.
    const std::vector<std::string> expected{
        "main: WM_CREATE @ mainClient",
        "main: WM_CREATE @ chart",
        "main: send resources::msgDrawGrid -> chart",
        "main: resources::msgDrawGrid @ chart",
    };
    // The whole list is compared, order included, so an additional hand-off during the start fails
    // as surely as a missing one.
    EXPECT_EQ(program.handOffs(), expected);

    // The chart window has no close button: closing it is ignored.
    test::closeFrame(shell.chartFrame);
    // Lets anything the close request left waiting be handled, so that the count of zero below
    // does not merely come from looking too early.
    test::runUntilIdle();
    EXPECT_EQ(program.count(TraceKind::Receive, platform::WM_CLOSE), 0);
    // A post that succeeds is the sign of a running program; the next test expects the same post
    // to fail once the loop has ended.
    EXPECT_TRUE(platform::post(shell.mainFrame, resources::msgSettingsChanged)) << "the program still runs";
}

// The three ways differ only in how they begin. F3 and the Exit item go through WM_COMMAND, which
// sends WM_CLOSE, while the close button brings WM_CLOSE directly.
TEST_F(Startup, F3TheExitItemAndTheCloseButtonEndTheProgramAlike) {
    struct Case {
        const char* name;
        std::function<void(Window frame)> act;
        std::vector<std::string> handOffs;
    };
    const std::vector<std::string> closing{
        "main: WM_CLOSE @ mainClient",
        "main: post WM_QUIT -> mainClient",
    };
    std::vector<std::string> throughExit{"main: WM_COMMAND @ mainClient", "main: send WM_CLOSE -> mainClient"};
    // Appends the two shared closing steps, so the expected list for F3 and the Exit item has four
    // entries and the one for the close button two.
    throughExit.insert(throughExit.end(), closing.begin(), closing.end());
    const Case cases[] = {
        {"F3", [](Window frame) { test::pressKey(frame, "F3"); }, throughExit},
        {"ExitItem", [](Window frame) { EXPECT_TRUE(test::chooseMenuItem(frame, resources::kExitItem)); }, throughExit},
        {"CloseButton", [](Window frame) { test::closeFrame(frame); }, closing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestProgram program;
        ASSERT_TRUE(program.started());
        test::runUntilIdle();
        // Taken after the start has settled and before the action, so it counts exactly the
        // entries that do not belong to the action.
        const std::size_t before = program.handOffs().size();
        c.act(program.shell().mainFrame);
        platform::runMessageLoop();  // returns once WM_QUIT is taken
        std::vector<std::string> after = program.handOffs();
        // Cuts off the entries logged before the action: with six logged by then, the first six go
        // and the seventh becomes the first one compared.
        after.erase(after.begin(), after.begin() + long(before));
        // Opening the menu for the Exit item initialises it first.
        std::erase(after, "main: WM_INITMENU @ mainClient");
        EXPECT_EQ(after, c.handOffs);
        EXPECT_FALSE(platform::post(program.shell().mainFrame, resources::msgSettingsChanged)) << "the loop has ended";
        EXPECT_EQ(program.shell().commandState, 1) << "Exit leaves the last command as it was";
        program.end();
    }
}

}  // namespace
}  // namespace quarvel::shell::testing
