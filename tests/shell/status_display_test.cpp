// The status display as drawn into the main window: every text with its
// baseline point and colour, read back after a repaint.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/network.h"
#include "platform/drawing.h"
#include "platform/testing/testing.h"
#include "platform/windows.h"
#include "tests/shell/test_program.h"

namespace quarvel::shell::testing {
namespace {

namespace test = platform::test;
using platform::test::DrawnText;

// What one display shows, row by row from the top: the labels (row 9 and 10
// have their fixed labels), the values at x = 200 of rows 1 to 11, the layer
// sizes of row 11 and the two times of row 12.
struct Display {
    std::string heading;
    std::vector<std::string> labels;  // 12, as drawn (padded)
    std::vector<std::string> values;  // 11
    std::vector<std::string> sizes;
    std::vector<std::string> times;
};

// The labels as drawn: 20 characters, or the 10 of the fixed labels.
const std::vector<std::string> kEnglishLabels{
    "Training File       ", "Struct./Weight File ", "Propagation File    ", "Virt.Pr.Result File ",
    "Result File         ", "Cycle               ", "Last Error          ", "Error in Cycle      ",
    "Beta     :",           "Epsilon  :",           "Layers              ", "Start Time          ",
};
const std::vector<std::string> kGermanLabels{
    "Trainingsdatei      ", "Strukturdatei       ", "Propagationsdatei   ", "Virt-Pr.ErgDatei    ",
    "Ergebnisdatei       ", "Zyclus              ", "Letzter Fehler      ", "Fehler im Zyklus    ",
    "Beta     :",           "Epsilon  :",           "Schichten           ", "Rechenzeit          ",
};

// The texts in drawing order for a client area `height` pels high; the
// heading at `headingX`, on the top edge.
std::vector<DrawnText> drawing(const Display& d, int headingX, int height) {
    std::vector<DrawnText> out{{headingX, height - test::fontMetrics().ascent, d.heading, platform::kDarkCyan}};
    const int fromTop[] = {40, 80, 120, 140, 160, 190, 230, 270, 310, 350, 390, 430};
    for (int row = 0; row < 12; ++row) {
        const int y = height - fromTop[row];
        out.push_back({20, y, d.labels[std::size_t(row)], platform::kDarkCyan});
        if (row < 11) {
            out.push_back({200, y, d.values[std::size_t(row)], platform::kDarkCyan});
        }
        if (row == 10) {
            for (std::size_t k = 0; k < d.sizes.size(); ++k) {
                out.push_back({250 + 50 * int(k), y, d.sizes[k], platform::kDarkCyan});
            }
        }
        if (row == 11) {
            for (std::size_t k = 0; k < d.times.size(); ++k) {
                out.push_back({k == 0 ? 140 : 240, y, d.times[k], platform::kDarkCyan});
            }
        }
    }
    return out;
}

void repaint(TestProgram& program) {
    platform::invalidate(program.shell().mainFrame);
    test::runUntilIdle();
}

using StatusDisplay = ShellTest;

TEST_F(StatusDisplay, DrawsEveryRowAtItsPointWithItsFieldWidthAndFormat) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::function<void(AppState&)> prepare;
        int height;  // of the client area
        Display expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"LongNamesARunningCountAndANetwork",
         {},
         [](AppState& s) {
             s.files.trainingFileName = "/home/user/series/sunspots-training-1749-2023.dat";
             s.files.structureFileName = "/home/user/series/sunspots.str";  // 30 characters: whole
             s.files.virtualResultFileName.set("virt12a.erg");
             s.files.resultFileName = "Größenvergleich-der-Ergebnisse-für-1999.erg";  // its end, by characters
             s.progress.cycleCount = 1234;
             s.progress.maxError = 0.25f;
             s.progress.lastMaxError = 123.456f;  // "123.456001 " is 11 characters: the blank goes
             s.learning.learnRate = 0.5f;
             s.learning.errorTolerance = 0.05f;
             ASSERT_TRUE(allocateNetwork({5, 4, 1}, s.network).ok());
         },
         470,
         {"Neuronal Net Data",
          kEnglishLabels,
          {"...pots-training-1749-2023.dat", "/home/user/series/sunspots.str", "", "virt12a.erg",
           "...der-Ergebnisse-für-1999.erg", "1234      ", "0.250000  ", "123.456001", "0.500000  ", "0.050000  ",
           "3         "},
          {"5         ", "4         ", "1         "},
          {}}},
        {"NonFiniteValuesNoNetworkAndNamesNeverSet",
         {"D"},
         [&](AppState& s) {
             s.progress.cycleCount = 2147483647;  // "2147483647 " loses its blank
             s.progress.maxError = nan;
             s.progress.lastMaxError = inf;
             s.learning.learnRate = -inf;
             s.learning.errorTolerance = 1e10f;  // "10000000000.000000 "
         },
         470,
         {"Aktuelle Netzdaten",
          kGermanLabels,
          {"", "", "", "", "", "2147483647", "#NAN      ", "#INF      ", "-#INF     ", "1000000000", "0         "},
          {},
          {}}},
        {"ALowWindowKeepsTheRowsAtTheirDistanceFromTheTop",
         {},
         [](AppState&) {},
         300,  // the lower rows fall below the bottom edge
         {"Neuronal Net Data",
          kEnglishLabels,
          {"", "", "", "", "", "0         ", "0.000000  ", "0.000000  ", "0.000000  ", "0.000000  ", "0         "},
          {},
          {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestProgram program(c.args);
        ASSERT_TRUE(program.started());
        c.prepare(program.state());
        const Window client = program.shell().mainClient;
        platform::setClientSize(client, 560, c.height);
        repaint(program);
        ASSERT_EQ(platform::windowRect(client), (platform::Rect{0, 0, 560, c.height}));
        const auto texts = test::drawnTexts(client);
        ASSERT_FALSE(texts.empty());
        // Centred: its characters are a little over 7 pels each on average.
        const int characters = int(c.expected.heading.size());
        EXPECT_NEAR(2 * texts[0].x + 7 * characters, 560, characters);
        EXPECT_EQ(texts, drawing(c.expected, texts[0].x, c.height));
    }
}

TEST_F(StatusDisplay, TheTextsAreInkedInDarkCyanOnTheClearedClient) {
    TestProgram program;
    const Window client = program.shell().mainClient;
    repaint(program);
    const int height = platform::windowRect(client).height();
    // The label "Training File" of row 1 stands on the baseline H - 40.
    int inked = 0;
    int other = 0;
    for (int y = height - 40; y < height - 40 + 11; ++y) {
        for (int x = 20; x < 20 + 13 * 7; ++x) {
            const platform::Color c = test::pixel(client, x, y);
            inked += c == platform::kDarkCyan;
            other += c != platform::kDarkCyan && c != platform::kWhite;
        }
    }
    EXPECT_GT(inked, 50);
    EXPECT_EQ(other, 0);
}

TEST_F(StatusDisplay, TheTimeRowShowsTheStartAndTheTimeOfDrawingOnceATrainingHasStarted) {
    TestProgram program;
    const Window client = program.shell().mainClient;
    const int row12 = platform::windowRect(client).height() - 430;
    auto timeRow = [&] {
        std::vector<DrawnText> row;
        for (const DrawnText& t : test::drawnTexts(client)) {
            if (t.y == row12) {
                row.push_back(t);
            }
        }
        return row;
    };
    repaint(program);
    EXPECT_EQ(timeRow(), (std::vector<DrawnText>{{20, row12, kEnglishLabels[11], platform::kDarkCyan}}));

    // Today at 13:05:07 local time: hour and minute with two digits, the
    // second with four.
    std::time_t now = std::time(nullptr);
    std::tm start{};
    localtime_r(&now, &start);
    start.tm_hour = 13;
    start.tm_min = 5;
    start.tm_sec = 7;
    start.tm_isdst = -1;
    program.state().progress.startTime = std::int64_t(std::mktime(&start));
    program.state().progress.startTimeValid = 1;
    const std::time_t before = std::time(nullptr);
    repaint(program);
    const std::time_t after = std::time(nullptr);

    const std::vector<DrawnText> row = timeRow();
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[1], (DrawnText{140, row12, "13:05:0007", platform::kDarkCyan}));
    EXPECT_EQ(row[2].x, 240);
    bool drawnNow = false;
    for (std::time_t t = before; t <= after; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%04d", local.tm_hour, local.tm_min, local.tm_sec);
        drawnNow = drawnNow || row[2].text == text;
    }
    EXPECT_TRUE(drawnNow) << row[2].text;
}

}  // namespace
}  // namespace quarvel::shell::testing
