// The menu: template texts until the first initialisation, the texts of the
// current language at every one after, and the items the locks allow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/testing.h"
#include "shell/menu.h"
#include "tests/shell/test_program.h"

namespace quarvel::shell::testing {
namespace {

namespace test = platform::test;
using Items = std::vector<platform::test::MenuItemState>;

// The menu with the given texts for the items 1002 to 1014 and the items
// 1005 to 1010 enabled as `unlocked` says.
Items menuWith(const std::vector<std::string>& texts, bool unlocked) {
    Items items{{0, 1001, "~Dialog", true}};
    for (int k = 0; k < 10; ++k) {
        const int id = 1002 + k;
        items.push_back({1001, id, texts[std::size_t(k)], unlocked || id < 1005 || id > 1010});
    }
    items.push_back({0, 1200, "~Option", true});
    items.push_back({1200, 1012, texts[10], true});
    items.push_back({1200, 1013, texts[11], true});
    items.push_back({0, 1051, "~INFO", true});
    items.push_back({1051, 1014, texts[12], true});
    return items;
}

const std::vector<std::string> kTemplate{"~Neu",       "~Oeffnen",      "~Propag. laden", "~Propagieren",
                                         "~Virtuell",  "~VirtuellStru", "~VirtuellProp",  "~VirtuellSchleife",
                                         "~Speichern", "~Ende\tF3",     "~Zieldaten",     "~Einstellung",
                                         "Über"};
const std::vector<std::string> kEnglish{"New",          "Open",      "Prop. Load", "Propagate", "Virtuell",
                                        "Virt.Stru",    "Virt.Prop", "Virt.Cycle", "Save",      "~Exit\tF3",
                                        "Compare Data", "Default",   "About"};
// "Virt.Schleife" has 13 characters; the menu's buffer holds 12.
const std::vector<std::string> kGerman{"Neu",       "Öffnen",      "Prop. Laden",  "Propagieren", "Virtuell",
                                       "Virt.Stru", "Virt.Prop",   "Virt.Schleif", "Speichern",   "~Ende\tF3",
                                       "Vergleich", "Einstellung", "Über"};

using Menu = ShellTest;

TEST_F(Menu, ShowsTheTemplateUntilItFirstOpensAndThenTheCurrentLanguage) {
    TestProgram program;
    ASSERT_TRUE(program.started());
    const Window frame = program.shell().mainFrame;
    EXPECT_EQ(test::menuItems(frame), menuWith(kTemplate, false));

    test::openMenu(frame, 1001);
    EXPECT_EQ(test::menuItems(frame), menuWith(kEnglish, false));

    // The settings dialog's language change shows at the next opening of any
    // pull-down.
    program.state().languageOffset = 3000;
    EXPECT_EQ(test::menuItems(frame), menuWith(kEnglish, false));
    test::openMenu(frame, 1200);
    EXPECT_EQ(test::menuItems(frame), menuWith(kGerman, false));

    program.state().languageOffset = 0;
    test::openMenu(frame, 1051);
    EXPECT_EQ(test::menuItems(frame), menuWith(kEnglish, false));
}

TEST_F(Menu, OnlyTheExitItemKeepsAMnemonicAfterTheFirstOpening) {
    for (const char* language : {"English", "Deutsch"}) {
        SCOPED_TRACE(language);
        TestProgram program({language});
        test::openMenu(program.shell().mainFrame, 1001);
        for (const auto& item : test::menuItems(program.shell().mainFrame)) {
            const bool barEntry = item.pullDown == 0;
            EXPECT_EQ(item.text.find('~') != std::string::npos, barEntry || item.id == 1011) << item.id;
        }
    }
}

TEST_F(Menu, AClearedLockEnablesItsItemAtTheNextOpeningAndNothingDisablesIt) {
    TestProgram program;
    Shell& shell = program.shell();
    const Window frame = shell.mainFrame;
    auto enabled = [&](int id) {
        for (const auto& item : test::menuItems(frame)) {
            if (item.id == id) {
                return item.enabled;
            }
        }
        ADD_FAILURE() << "no item " << id;
        return false;
    };
    // Item by item, in order, each through its own lock; openings of every
    // pull-down, not only the one that holds the item, apply the locks.
    const int pullDowns[] = {1001, 1200, 1051};
    for (int id = 1005; id <= 1010; ++id) {
        SCOPED_TRACE(id);
        clearMenuLocks(shell, id, id);
        EXPECT_FALSE(enabled(id)) << "a lock cleared while no menu is open waits for the next opening";
        test::openMenu(frame, pullDowns[id % 3]);
        for (int other = 1005; other <= 1010; ++other) {
            EXPECT_EQ(enabled(other), other <= id) << other;
        }
    }
    // Set again (which the program never does), the locks leave the items
    // as they are.
    shell.menuLocks.fill(1);
    test::openMenu(frame, 1001);
    for (int id = 1002; id <= 1014; ++id) {
        EXPECT_TRUE(enabled(id)) << id;
    }
}

TEST_F(Menu, ClearingARangeOfLocksStaysWithinTheLockedItems) {
    TestProgram program;
    Shell& shell = program.shell();
    clearMenuLocks(shell, 1005, 1010);
    EXPECT_EQ(shell.menuLocks, (std::array<std::int16_t, 7>{0, 0, 0, 0, 0, 0, 0}));
    setInitialMenuLocks(shell);
    clearMenuLocks(shell, 1000, 1005);  // ids outside 1004..1010 have no lock
    clearMenuLocks(shell, 1010, 1020);
    EXPECT_EQ(shell.menuLocks, (std::array<std::int16_t, 7>{0, 0, 1, 1, 1, 1, 0}));
}

}  // namespace
}  // namespace quarvel::shell::testing
