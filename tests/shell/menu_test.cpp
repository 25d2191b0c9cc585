// The menu: template texts until the first initialisation, the texts of the
// current language at every one after, and the items the locks allow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/testing.h"
#include "resources/ids.h"
#include "shell/menu.h"
#include "tests/shell/test_program.h"

namespace quarvel::shell::testing {
namespace {

namespace test = platform::test;
using namespace resources;
using Items = std::vector<platform::test::MenuItemState>;

// The menu with the given texts for the items 1002 to 1014 and Stop, and the
// items 1005 to 1010 enabled as `unlocked` says. Stop (no worker runs) is
// disabled.
Items menuWith(const std::vector<std::string>& texts, bool unlocked) {
    Items items{{0, kDialogMenu, "~Dialog", true}};
    for (int id = kNewItem; id <= kExitItem; ++id) {
        if (id == kExitItem) {
            items.push_back({kDialogMenu, kStopItem, texts[13], false});
        }
        items.push_back(
            {kDialogMenu, id, texts[std::size_t(id - kNewItem)], unlocked || id < kPropagateItem || id > kSaveItem});
    }
    items.push_back({0, kOptionMenu, "~Option", true});
    items.push_back({kOptionMenu, kCompareDataItem, texts[10], true});
    items.push_back({kOptionMenu, kDefaultItem, texts[11], true});
    items.push_back({0, kInfoMenu, "~INFO", true});
    items.push_back({kInfoMenu, kAboutItem, texts[12], true});
    return items;
}

const std::vector<std::string> kTemplate{"~Neu",       "~Oeffnen",      "~Propag. laden", "~Propagieren",
                                         "~Virtuell",  "~VirtuellStru", "~VirtuellProp",  "~VirtuellSchleife",
                                         "~Speichern", "~Ende\tF3",     "~Zieldaten",     "~Einstellung",
                                         "Über",       "~Anhalten"};
const std::vector<std::string> kEnglish{"New",          "Open",      "Prop. Load", "Propagate", "Virtuell",
                                        "Virt.Stru",    "Virt.Prop", "Virt.Cycle", "Save",      "~Exit\tF3",
                                        "Compare Data", "Default",   "About",      "Stop"};
// "Virt.Schleife" has 13 characters; the menu's buffer holds 12.
const std::vector<std::string> kGerman{"Neu",       "Öffnen",      "Prop. Laden",  "Propagieren", "Virtuell",
                                       "Virt.Stru", "Virt.Prop",   "Virt.Schleif", "Speichern",   "~Ende\tF3",
                                       "Vergleich", "Einstellung", "Über",         "Anhalten"};

using Menu = ShellTest;

TEST_F(Menu, ShowsTheTemplateUntilItFirstOpensAndThenTheCurrentLanguage) {
    TestProgram program;
    ASSERT_TRUE(program.started());
    const Window frame = program.shell().mainFrame;
    EXPECT_EQ(test::menuItems(frame), menuWith(kTemplate, false));

    test::openMenu(frame, kDialogMenu);
    EXPECT_EQ(test::menuItems(frame), menuWith(kEnglish, false));

    // The settings dialog's language change shows at the next opening of any
    // pull-down.
    program.state().settings.languageOffset = kGermanOffset;
    EXPECT_EQ(test::menuItems(frame), menuWith(kEnglish, false));
    test::openMenu(frame, kOptionMenu);
    EXPECT_EQ(test::menuItems(frame), menuWith(kGerman, false));

    program.state().settings.languageOffset = 0;
    test::openMenu(frame, kInfoMenu);
    EXPECT_EQ(test::menuItems(frame), menuWith(kEnglish, false));
}

TEST_F(Menu, OnlyTheExitItemKeepsAMnemonicAfterTheFirstOpening) {
    for (const char* language : {"English", "Deutsch"}) {
        SCOPED_TRACE(language);
        TestProgram program({language});
        test::openMenu(program.shell().mainFrame, kDialogMenu);
        for (const auto& item : test::menuItems(program.shell().mainFrame)) {
            const bool barEntry = item.pullDown == 0;
            EXPECT_EQ(item.text.find('~') != std::string::npos, barEntry || item.id == kExitItem) << item.id;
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
    const int pullDowns[] = {kDialogMenu, kOptionMenu, kInfoMenu};
    for (int id = kPropagateItem; id <= kSaveItem; ++id) {
        SCOPED_TRACE(id);
        clearMenuLocks(shell, id, id);
        EXPECT_FALSE(enabled(id)) << "a lock cleared while no menu is open waits for the next opening";
        test::openMenu(frame, pullDowns[id % 3]);
        for (int other = kPropagateItem; other <= kSaveItem; ++other) {
            EXPECT_EQ(enabled(other), other <= id) << other;
        }
    }
    // Set again (which the program never does), the locks leave the items
    // as they are.
    shell.menuLocks.fill(1);
    test::openMenu(frame, kDialogMenu);
    for (int id = kNewItem; id <= kAboutItem; ++id) {
        EXPECT_TRUE(enabled(id)) << id;
    }
}

TEST_F(Menu, ClearingARangeOfLocksStaysWithinTheLockedItems) {
    TestProgram program;
    Shell& shell = program.shell();
    clearMenuLocks(shell, kPropagateItem, kSaveItem);
    EXPECT_EQ(shell.menuLocks, (std::array<std::int16_t, 7>{0, 0, 0, 0, 0, 0, 0}));
    setInitialMenuLocks(shell);
    clearMenuLocks(shell, 1000, kPropagateItem);  // ids outside 1004..1010 have no lock
    clearMenuLocks(shell, kSaveItem, 1020);
    EXPECT_EQ(shell.menuLocks, (std::array<std::int16_t, 7>{0, 0, 1, 1, 1, 1, 0}));
}

}  // namespace
}  // namespace quarvel::shell::testing
