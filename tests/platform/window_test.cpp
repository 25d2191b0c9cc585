/*
 * Checks how frames hand messages to their client's procedure, how closing and destroying them
 * works, how menus and accelerators become commands, and how table strings are cut to length. The
 * procedures in the fixtures record each message in received_ and then, with one exception, pass
 * it to defaultProc. Sent messages are recorded at once, posted ones only when
 * test::runUntilIdle() or the message loop runs, so the order of these calls decides what a test
 * sees. Tests that look only at later messages first run until idle and then clear the record.
 */
#include "platform/messages.h"
#include "platform/testing/testing.h"
#include "platform/windows.h"
#include "tests/platform/platform_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarvel::platform::testing {
namespace {

constexpr unsigned kOwnMessage = 1111;

class Frames : public PlatformTest {
protected:
    // The procedure captures the fixture itself, so messages of several frames end up in the same
    // list, told apart by their window.
    FrameWindows makeFrame(const FrameTemplate& frameTemplate = {}) {
        return createFrame(frameTemplate, [this](Window w, unsigned msg, long p1, long p2) -> long {
            received_.push_back({w, msg, p1, p2});
            // Answered without defaultProc, so that a test can tell the procedure's own result
            // from a default one.
            if (msg == 1114) {
                return 77;
            }
            return defaultProc(w, msg, p1, p2);
        });
    }

    // What the client received, without the repaints' messages.
    std::vector<Received> own() const {
        // Repaints come when the window system asks for them; left in, they would make comparisons
        // with exact lists depend on timing.
        std::vector<Received> out;
        for (const Received& r : received_) {
            if (r.msg != WM_PAINT && r.msg != WM_ERASEBACKGROUND) {
                out.push_back(r);
            }
        }
        return out;
    }

    // In order of arrival. A message is added before it is handled, so messages sent while
    // handling it come after it.
    std::vector<Received> received_;
};

TEST_F(Frames, MessagesToTheFrameReachTheClientsProcedure) {
    const FrameWindows w = makeFrame();
    ASSERT_NE(w.frame, 0u);
    ASSERT_NE(w.client, 0u);
    EXPECT_EQ(frameOf(w.client), w.frame);
    // 0 stands for no window: a frame has no frame above it.
    EXPECT_EQ(frameOf(w.frame), 0u);

    EXPECT_TRUE(post(w.frame, kOwnMessage, 1, 2));
    EXPECT_EQ(send(w.frame, 1114, 3, 4), 77) << "a send runs at once on the owning thread";
    test::runUntilIdle();
    // 1114 comes before kOwnMessage although it was issued later, because the send does not wait
    // for the queue. Both carry the client's handle although they were addressed to the frame.
    EXPECT_EQ(own(), (std::vector<Received>{
                         {w.client, WM_CREATE, 0, 0}, {w.client, 1114, 3, 4}, {w.client, kOwnMessage, 1, 2}}));
}

TEST_F(Frames, DestroyingTheFrameTakesItsClientAndStaleHandlesAreHarmless) {
    const FrameWindows w = makeFrame();
    test::runUntilIdle();
    received_.clear();
    destroyWindow(w.frame);
    // Compared before the loop runs again, so WM_DESTROY must have arrived during destroyWindow()
    // itself.
    EXPECT_EQ(own(), (std::vector<Received>{{w.client, WM_DESTROY, 0, 0}}));
    EXPECT_FALSE(post(w.frame, kOwnMessage));
    EXPECT_FALSE(post(w.client, kOwnMessage));
    // 0 and not 77: the procedure is no longer called for a stale handle.
    EXPECT_EQ(send(w.frame, 1114), 0);
    EXPECT_EQ(windowRect(w.client), Rect{});
    invalidate(w.frame);
    test::runUntilIdle();
    // Still only the WM_DESTROY from above, so none of the calls on stale handles left a message
    // behind.
    EXPECT_EQ(own().size(), 1u);
}

TEST_F(Frames, TheClientHasTheAskedSizeAndTheFrameAddsItsMenuBar) {
    FrameTemplate frameTemplate;
    frameTemplate.title = "QUARVEL 1.0";
    frameTemplate.clientWidth = 300;
    frameTemplate.clientHeight = 200;
    frameTemplate.menu = {{1001, "~Dialog", {{1002, "~Neu"}}}};
    frameTemplate.icon = {2, 2, {0xFF008080u, 0xFF008080u, 0xFF000080u, 0xFF000080u}};
    const FrameWindows w = makeFrame(frameTemplate);
    test::runUntilIdle();
    EXPECT_EQ(windowRect(w.client), (Rect{0, 0, 300, 200}));
    EXPECT_EQ(windowRect(w.frame).width(), 300);
    // The width is shared, so the menu bar shows only as extra height.
    EXPECT_GT(windowRect(w.frame).height(), 200);
    EXPECT_EQ(test::windowTitle(w.frame), "QUARVEL 1.0");
    EXPECT_TRUE(test::hasIcon(w.frame));
    // A frame from the default template has no icon, which proves that hasIcon() does not simply
    // say yes.
    EXPECT_FALSE(test::hasIcon(makeFrame().frame));
}

TEST_F(Frames, ClosingTheFrameEndsTheMessageLoopThroughTheDefaultProcedure) {
    const FrameWindows w = makeFrame();
    test::runUntilIdle();
    received_.clear();
    test::closeFrame(w.frame);
    // The recording procedure passes WM_CLOSE to defaultProc, which must bring about WM_QUIT;
    // otherwise this call would not return and the test would hang.
    runMessageLoop();  // returns once WM_QUIT is taken
    EXPECT_EQ(own(), (std::vector<Received>{{w.client, WM_CLOSE, 0, 0}}));
    EXPECT_FALSE(post(w.frame, kOwnMessage)) << "the main loop has ended";
}

TEST_F(Frames, PlacedOnTheScreenByTheTopLeftCornerGivenFrameOrClient) {
    const FrameWindows first = makeFrame();
    const FrameWindows second = makeFrame();
    placeFrame(first.frame, 0, 0);
    // Placed directly to the right of the first frame. The client's handle is given, yet it is the
    // frame around it that moves.
    placeFrame(second.client, windowRect(first.frame).width(), 40);
    EXPECT_EQ(test::framePlace(first.frame), (test::ScreenPlace{0, 0}));
    EXPECT_EQ(test::framePlace(second.frame), (test::ScreenPlace{windowRect(first.frame).width(), 40}));
}

TEST_F(Frames, AFrameThatIsNotClosableIgnoresTheClose) {
    FrameTemplate frameTemplate;
    frameTemplate.closable = false;
    const FrameWindows w = makeFrame(frameTemplate);
    test::runUntilIdle();
    received_.clear();
    test::closeFrame(w.frame);
    test::runUntilIdle();
    EXPECT_TRUE(own().empty());
    // The post is accepted, unlike after a real close, so the frame is still there and the loop
    // has not ended.
    EXPECT_TRUE(post(w.frame, kOwnMessage));
}

// A menu as the program has one: "~" mnemonics, an accelerator text after a
// tab, items disabled by the template.
FrameTemplate menuFrame() {
    FrameTemplate frameTemplate;
    frameTemplate.title = "menu";
    // The third field, true for 1005, makes an item start disabled. 1001 and 1051 are the
    // pull-downs that hold the items.
    frameTemplate.menu = {
        {1001, "~Dialog", {{1002, "~Neu"}, {1005, "~Propagieren", true}, {1011, "~Ende\tF3"}}},
        {1051, "~INFO", {{1014, "Über"}}},
    };
    // This entry binds the key to command 1011; the F3 after the tab belongs to the item's text.
    frameTemplate.accelerators = {{"F3", 1011}};
    return frameTemplate;
}

class Menus : public Frames {
protected:
    void SetUp() override {
        Frames::SetUp();
        static const StringEntry kStrings[] = {
            {2000, "New"}, {2003, "Propagate"}, {2009, "~Exit\tF3"}, {2012, "About"}};
        addStrings(kStrings);
        // Unlike makeFrame(), this procedure fills in the menu on demand: the template's German
        // texts stay until a WM_INITMENU replaces them with strings from the table.
        w_ = createFrame(menuFrame(), [this](Window w, unsigned msg, long p1, long p2) -> long {
            received_.push_back({w, msg, p1, p2});
            if (msg == WM_INITMENU) {
                const Window frame = frameOf(w);
                // Pairs of item id and string id. The buffer size 13 leaves room for 12
                // characters, enough for the longest text here, "Propagate" with 9.
                for (const auto& [item, string] : {std::pair{1002, 2000}, {1005, 2003}, {1011, 2009}, {1014, 2012}}) {
                    setMenuItemText(frame, item, loadString(string, 13));
                }
                if (unlocked_) {
                    setMenuItemEnabled(frame, 1005, true);
                }
            }
            return defaultProc(w, msg, p1, p2);
        });
        // Creation messages are delivered and then dropped, so each test starts with an empty
        // record.
        test::runUntilIdle();
        received_.clear();
    }

    // Choosing an item also brings a WM_INITMENU, so tests about commands look at WM_COMMAND
    // alone.
    std::vector<Received> commands() const {
        std::vector<Received> out;
        for (const Received& r : received_) {
            if (r.msg == WM_COMMAND) {
                out.push_back(r);
            }
        }
        return out;
    }

    FrameWindows w_;
    // Read at each WM_INITMENU, so a test can set it after SetUp(). It only ever enables item
    // 1005; setting it back to false would not disable the item again.
    bool unlocked_ = false;
};

TEST_F(Menus, ShowsTheTemplateUntilTheFirstMenuOpens) {
    // Each row holds the parent's id (0 for the menu bar), the own id, the text and whether it is
    // enabled.
    EXPECT_EQ(test::menuItems(w_.frame), (std::vector<test::MenuItemState>{
                                             {0, 1001, "~Dialog", true},
                                             {1001, 1002, "~Neu", true},
                                             {1001, 1005, "~Propagieren", false},
                                             {1001, 1011, "~Ende\tF3", true},
                                             {0, 1051, "~INFO", true},
                                             {1051, 1014, "Über", true},
                                         }));
}

TEST_F(Menus, OpeningAPullDownSendsInitMenuWhichSetsTextsAndStates) {
    unlocked_ = true;
    test::openMenu(w_.frame, 1051);
    // The first parameter is the id of the opened pull-down. The procedure ignores it and sets the
    // items of both pull-downs, which is why 1001's items change below although 1051 was opened.
    EXPECT_EQ(own(), (std::vector<Received>{{w_.client, WM_INITMENU, 1051, 0}}));
    EXPECT_EQ(test::menuItems(w_.frame), (std::vector<test::MenuItemState>{
                                             {0, 1001, "~Dialog", true},
                                             {1001, 1002, "New", true},
                                             {1001, 1005, "Propagate", true},
                                             {1001, 1011, "~Exit\tF3", true},
                                             {0, 1051, "~INFO", true},
                                             {1051, 1014, "About", true},
                                         }));
}

TEST_F(Menus, ADisabledItemGivesNoCommandAndAnEnabledOnePostsOne) {
    // unlocked_ is still false, so the procedure leaves 1005 disabled as the template has it.
    EXPECT_FALSE(test::chooseMenuItem(w_.frame, 1005));
    test::runUntilIdle();
    EXPECT_TRUE(commands().empty());

    unlocked_ = true;  // the next WM_INITMENU clears the disabled attribute
    EXPECT_TRUE(test::chooseMenuItem(w_.frame, 1005));
    EXPECT_TRUE(commands().empty()) << "menu commands are posted";
    test::runUntilIdle();
    EXPECT_EQ(commands(), (std::vector<Received>{{w_.client, WM_COMMAND, 1005, CMDSRC_MENU}}));
}

TEST_F(Menus, F3GivesTheExitCommandThroughTheAcceleratorTable) {
    test::pressKey(w_.frame, "F3");
    test::runUntilIdle();
    // The second parameter tells the key from a menu choice, which gives CMDSRC_MENU.
    EXPECT_EQ(commands(), (std::vector<Received>{{w_.client, WM_COMMAND, 1011, CMDSRC_ACCELERATOR}}));
}

TEST_F(Menus, ItemTextsKeepTildeAmpersandAndTabThroughTheMenu) {
    // Qt marks mnemonics with "&" and this interface with "~", so a text is only unchanged on
    // reading back if a literal "&" survives the conversion both ways.
    for (const char* text : {"R&D ~Info", "~Exit\tF3", "plain", "Über & mehr"}) {
        setMenuItemText(w_.frame, 1014, text);
        // Item 1014 is the last of the six entries, so back() is the one just set.
        EXPECT_EQ(test::menuItems(w_.frame).back().text, text);
    }
    setMenuItemText(w_.frame, 9999, "nobody");  // an unknown id changes nothing
    setMenuItemEnabled(w_.frame, 9999, false);
    EXPECT_EQ(test::menuItems(w_.frame).size(), 6u);
}

TEST(StringTables, LoadingCutsToTheBufferSizeInCharacters) {
    static const StringEntry kStrings[] = {
        {5007, "Virt.Schleife"}, {5001, "Öffnen"}, {2300, "Neuronal Net Data"}, {2999, "Über"}};
    addStrings(kStrings);
    struct Case {
        int id;
        int size;
        const char* expected;
    };
    // One place of the size goes to the terminator, so at most size - 1 characters come back: size
    // 4 cuts "Über" to "Übe". Sizes 1 and 0 both leave nothing.
    const Case cases[] = {
        {5007, 13, "Virt.Schleif"},  // 13 characters in a 13-character buffer: 12 stay
        {5007, 14, "Virt.Schleife"},
        {5001, 13, "Öffnen"},  // 7 bytes, 6 characters: fits
        {2999, 4, "Übe"},      // characters, not bytes
        {2999, 2, "Ü"},
        {2300, 20, "Neuronal Net Data"},
        {2300, 1, ""},
        {2300, 0, ""},
        {4242, 13, ""},  // unknown id
    };
    for (const Case& c : cases) {
        EXPECT_EQ(loadString(c.id, c.size), c.expected) << "id " << c.id << " size " << c.size;
    }
    // Here the count has no place for a terminator: 3 gives three characters, which are four bytes
    // in UTF-8. A count beyond the end gives the whole text.
    EXPECT_EQ(firstCharacters("Größe", 3), "Grö");
    EXPECT_EQ(firstCharacters("ab", 9), "ab");
    test::reset();
    // The reset drops the added strings, so the id that gave "Virt.Schleif" above is now unknown
    // and later tests do not see this table.
    EXPECT_EQ(loadString(5007, 13), "");
}

}  // namespace
}  // namespace quarvel::platform::testing
