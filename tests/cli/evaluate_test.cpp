// quarvel-cli evaluate end to end: its figures are those of the chain series →
// new → propagate → compare, --select chooses without the test spans, --plot
// writes a picture of the asked size, and every bad input is refused naming
// the option or file, with nothing written.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/cli/run_cli.h"
#include "tests/support/temp_dir.h"

namespace quarvel::test {
namespace {

// 60 years, 1901..1960, of two sines: a series with some structure for a
// small network, values from about 5 to 95.
double seriesValue(int k) {
    return 50.0 + 35.0 * std::sin(0.6 * k) + 10.0 * std::sin(1.7 * k);
}

// The CSV file of the series; `change` may replace the value of a year.
std::string seriesCsv(const std::function<double(int year, double value)>& change = {}) {
    std::string text = "year,value\n";
    for (int k = 0; k < 60; ++k) {
        const int year = 1901 + k;
        const double v = change ? change(year, seriesValue(k)) : seriesValue(k);
        char line[64];
        std::snprintf(line, sizeof line, "%d,%.3f\n", year, v);
        text += line;
    }
    return text;
}

// 4 years in, one out; the training targets 1905..1944 (40 windows, the
// first needing 1901..1904), two test spans after them.
std::vector<std::string> evaluateArgs(const std::string& input) {
    return {"evaluate",  "--input",      input,       "--column",    "2",         "--year-column",
            "1",         "--inputs",     "4",         "--train",     "1905:1944", "--test",
            "1945:1952", "--test",       "1953:1960", "--hidden",    "4",         "--seed",
            "2",         "--learn-rate", "0.3",       "--tolerance", "0.01",      "--max-cycles",
            "300"};
}

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Replaces the value of `option` (its first occurrence).
std::vector<std::string> replaced(std::vector<std::string> args, const std::string& option, const std::string& value) {
    for (std::size_t k = 0; k + 1 < args.size(); ++k) {
        if (args[k] == option) {
            args[k + 1] = value;
            return args;
        }
    }
    ADD_FAILURE() << option << " is not among the arguments";
    return args;
}

// Both test spans given as one, 1945..1960: then the evaluation's test
// targets are exactly the records that series puts after the training
// windows.
std::vector<std::string> oneTestSpan(const std::string& input) {
    std::vector<std::string> args = evaluateArgs(input);
    args = replaced(args, "--test", "1945:1960");
    for (std::size_t k = 0; k + 1 < args.size(); ++k) {
        if (args[k] == "--test" && args[k + 1] == "1953:1960") {
            args.erase(args.begin() + std::ptrdiff_t(k), args.begin() + std::ptrdiff_t(k) + 2);
            break;
        }
    }
    return args;
}

std::size_t filesIn(const std::filesystem::path& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) {
        ++n;
    }
    return n;
}

#if QUARVEL_TEST_PLOTS_DRAWN
// Width and height from a PNG file's header chunk; 0x0 when it is no PNG.
std::pair<int, int> pngSize(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0) {
        return {0, 0};
    }
    const auto at = [&](std::size_t k) {
        return (int((unsigned char)bytes[k]) << 24) | (int((unsigned char)bytes[k + 1]) << 16) |
               (int((unsigned char)bytes[k + 2]) << 8) | int((unsigned char)bytes[k + 3]);
    };
    return {at(16), at(20)};
}
#endif

TEST(CliEvaluate, FiguresEqualThoseOfSeriesNewPropagateAndCompare) {
    TempDir dir;
    const std::string input = dir.write("s.csv", seriesCsv());
    const CliRun evaluated = runCli(with(oneTestSpan(input), {"--json"}));
    ASSERT_EQ(evaluated.exitStatus, 0) << evaluated.err;
    const nlohmann::json e = nlohmann::json::parse(evaluated.out);

    // The run uses every value of the file, so series scales it alike.
    const CliRun series = runCli({"series", "--input", input, "--column", "2", "--inputs", "4", "--outputs", "1",
                                  "--train-count", "40", "--training", dir.file("t.dat"), "--propagation",
                                  dir.file("p.dat"), "--real", dir.file("r.dat"), "--json"});
    ASSERT_EQ(series.exitStatus, 0) << series.err;
    const nlohmann::json scale = nlohmann::json::parse(series.out)["scale"];
    ASSERT_EQ(runCli({"new",
                      "--training",
                      dir.file("t.dat"),
                      "--observations",
                      "40",
                      "--inputs",
                      "4",
                      "--outputs",
                      "1",
                      "--hidden",
                      "4",
                      "--seed",
                      "2",
                      "--learn-rate",
                      "0.3",
                      "--tolerance",
                      "0.01",
                      "--max-cycles",
                      "300",
                      "--save",
                      dir.file("n.str")})
                  .exitStatus,
              0);
    ASSERT_EQ(runCli({"propagate", "--structure", dir.file("n.str"), "--data", dir.file("p.dat"), "--result",
                      dir.file("p.erg")})
                  .exitStatus,
              0);
    const std::string scaleText = scale["min"].dump() + "," + scale["max"].dump();
    const CliRun compared =
        runCli({"compare", "--real", dir.file("r.dat"), "--result", dir.file("p.erg"), "--scale", scaleText, "--json"});
    ASSERT_EQ(compared.exitStatus, 0) << compared.err;
    const nlohmann::json c = nlohmann::json::parse(compared.out)["original"]["network"];

    ASSERT_EQ(e["spans"].size(), 2u);
    EXPECT_EQ(e["spans"][0]["name"], "train");
    EXPECT_EQ(e["spans"][0]["n"], 40);
    const nlohmann::json& test = e["spans"][1];
    EXPECT_EQ(test["name"], "1945:1960");
    EXPECT_EQ(test["n"], 16);
    EXPECT_EQ(c["count"], 16);
    // Equal, not near: the same values read back from the same text.
    EXPECT_EQ(test["network"]["mse"].get<double>(), c["mse"].get<double>());
    EXPECT_EQ(test["network"]["mae"].get<double>(), c["mae"].get<double>());
    EXPECT_EQ(test["network"]["arvSpan"].get<double>(), c["nmse"].get<double>());
    for (const char* forecast : {"network", "persistence", "ar"}) {
        for (const char* figure : {"mse", "arvWhole", "arvSpan", "mae"}) {
            EXPECT_TRUE(test[forecast][figure].is_number()) << forecast << " " << figure;
        }
    }
    // The same series as one value a line, its spans by position.
    std::string lines;
    for (int k = 0; k < 60; ++k) {
        char line[32];
        std::snprintf(line, sizeof line, "%.3f\n", seriesValue(k));
        lines += line;
    }
    std::vector<std::string> byPosition = oneTestSpan(dir.write("s.txt", lines));
    byPosition.erase(byPosition.begin() + 3, byPosition.begin() + 7);  // --column 2 --year-column 1
    byPosition = replaced(replaced(byPosition, "--train", "5:44"), "--test", "45:60");
    const CliRun positions = runCli(with(byPosition, {"--json"}));
    ASSERT_EQ(positions.exitStatus, 0) << positions.err;
    const nlohmann::json p = nlohmann::json::parse(positions.out);
    EXPECT_EQ(p["spans"][1]["name"], "45:60");
    EXPECT_EQ(p["spans"][1]["network"], test["network"]);
    EXPECT_EQ(p["spans"][0]["ar"], e["spans"][0]["ar"]);
    EXPECT_EQ(e["chosen"]["hidden"], nlohmann::json::array({4}));
    EXPECT_EQ(e["chosen"]["scale"], "all");
    EXPECT_TRUE(e["plot"].is_null());
}

TEST(CliEvaluate, ReportsHowEachMemberTrainedWithHeldOutStopping) {
    TempDir dir;
    std::vector<std::string> args = evaluateArgs(dir.write("s.csv", seriesCsv()));
    args = replaced(args, "--seed", "1..2");
    for (std::string& a : args) {
        a = a == "--seed" ? "--seeds" : a;
    }
    const CliRun run = runCli(with(args, {"--holdout", "5", "--check-every", "5", "--patience", "3", "--json"}));
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const nlohmann::json r = nlohmann::json::parse(run.out);
    EXPECT_EQ(r["chosen"]["holdout"]["windows"], 5);
    ASSERT_EQ(r["training"].size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        const nlohmann::json& t = r["training"][k];
        EXPECT_EQ(t["seed"], int(k) + 1);
        // A check every 5 cycles, and one after the last cycle.
        const int best = t["holdout"]["bestCycle"].get<int>();
        EXPECT_TRUE(best % 5 == 0 || best == t["cycles"].get<int>()) << best;
        EXPECT_LE(best, t["cycles"].get<int>());
    }
}

TEST(CliEvaluate, PlotsAreFilesOfTheAskedSizeOrSayThisBuildCannotDraw) {
    TempDir dir;
    const std::string input = dir.write("s.csv", seriesCsv());
    const CliRun png = runCli(with(
        evaluateArgs(input), {"--plot", dir.file("e.png"), "--plot-size", "300x200", "--plot-from", "1930", "--json"}));
    ASSERT_EQ(png.exitStatus, 0) << png.err;
    const CliRun svg = runCli(with(evaluateArgs(input), {"--plot", dir.file("e.SVG")}));
    ASSERT_EQ(svg.exitStatus, 0) << svg.err;
    // compare draws its own picture of a result file.
    const std::string real = dir.write("real.dat", "0.5 0.6\n0.4\n0.7\n");
    const std::string result = dir.write("r.erg",
                                         "2 1\n0.1 0.2          0.550000 \n0.2 0.3          0.500000 \n"
                                         "0.3 0.4          0.500000 \n");
    const CliRun compared =
        runCli({"compare", "--real", real, "--result", result, "--plot", dir.file("c.png"), "--plot-size", "400x250"});
    ASSERT_EQ(compared.exitStatus, 0) << compared.err;
#if QUARVEL_TEST_PLOTS_DRAWN
    EXPECT_EQ(nlohmann::json::parse(png.out)["plot"], dir.file("e.png"));
    EXPECT_EQ(pngSize(readFile(dir.file("e.png"))), std::make_pair(300, 200));
    EXPECT_EQ(pngSize(readFile(dir.file("c.png"))), std::make_pair(400, 250));
    const std::string picture = readFile(dir.file("e.SVG"));
    EXPECT_NE(picture.find("viewBox=\"0 0 1200 600\""), std::string::npos);
    EXPECT_NE(picture.find("1945:1952 ARV"), std::string::npos);
    EXPECT_NE(svg.out.find("plot written to " + dir.file("e.SVG")), std::string::npos) << svg.out;
#else
    // Everything else is done; the picture is not.
    EXPECT_NE(png.err.find("this build cannot draw plots"), std::string::npos) << png.err;
    EXPECT_NE(compared.err.find("this build cannot draw plots"), std::string::npos) << compared.err;
    EXPECT_EQ(nlohmann::json::parse(png.out)["spans"].size(), 3u);
    EXPECT_EQ(filesIn(dir.path()), 3u);  // the series, real.dat and r.erg
#endif
}

// The choice of --select sees the training windows alone: test spans of
// other values, even of another range under --scale train, leave every score
// of the grid as it was, while the test figures change.
TEST(CliEvaluate, SelectChoosesWithoutLookingAtTheTestSpans) {
    TempDir dir;
    const std::string plain = dir.write("plain.csv", seriesCsv());
    // Other test years within the training range, so that the default
    // scaling stays the same: those of 40 years before; and test years far
    // above it.
    const std::string other = dir.write(
        "other.csv", seriesCsv([](int year, double v) { return year >= 1945 ? seriesValue(year - 1901 - 40) : v; }));
    const std::string higher =
        dir.write("higher.csv", seriesCsv([](int year, double v) { return year >= 1945 ? 3.0 * v + 200.0 : v; }));
    const auto selected = [&](const std::string& input, const std::vector<std::string>& more) {
        const CliRun run =
            runCli(with(with(replaced(evaluateArgs(input), "--max-cycles", "60"), more), {"--select", "--json"}));
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        return run.exitStatus == 0 ? nlohmann::json::parse(run.out) : nlohmann::json{};
    };
    const nlohmann::json a = selected(plain, {"--jobs", "1"});
    ASSERT_EQ(a["grid"].size(), 18u);  // hidden 3, 5, 9 x L 0, 1e-4, 1e-3 x 1 or 8 seeds
    EXPECT_EQ(a["grid"][1]["seeds"], nlohmann::json::array({2, 9}));
    EXPECT_EQ(a["grid"][17]["hidden"], nlohmann::json::array({9}));
    EXPECT_EQ(a["grid"][17]["penalty"]["strength"], 0.001);
    // The same whatever the number of threads.
    EXPECT_EQ(selected(plain, {"--jobs", "4"}), a);

    const nlohmann::json b = selected(other, {});
    EXPECT_EQ(b["grid"], a["grid"]);
    EXPECT_EQ(b["chosen"], a["chosen"]);
    EXPECT_NE(b["spans"][1]["network"]["mse"], a["spans"][1]["network"]["mse"]);

    const nlohmann::json trainA = selected(plain, {"--scale", "train"});
    const nlohmann::json trainC = selected(higher, {"--scale", "train"});
    EXPECT_EQ(trainC["grid"], trainA["grid"]);
    EXPECT_EQ(trainC["chosen"], trainA["chosen"]);
    EXPECT_NE(trainC["spans"][2]["network"]["mse"], trainA["spans"][2]["network"]["mse"]);
    // The winner is the first candidate of the lowest score.
    std::size_t best = 0;
    for (std::size_t k = 1; k < a["grid"].size(); ++k) {
        best = a["grid"][k]["score"] < a["grid"][best]["score"] ? k : best;
    }
    nlohmann::json winner = a["grid"][best];
    winner.erase("score");
    for (const auto& [key, value] : winner.items()) {
        EXPECT_EQ(a["chosen"][key], value) << key;
    }
}

// A test span of one value repeated has no variance of its own: its ARV is
// said to be not defined; under --scale train the report counts the test
// targets that a logistic output cannot reach.
TEST(CliEvaluate, ConstantSpansAndTargetsBeyondTheTrainingRangeAreReported) {
    TempDir dir;
    const std::string input =
        dir.write("s.csv", seriesCsv([](int year, double v) { return year >= 1953 ? 160.0 : v; }));
    const CliRun run = runCli(with(evaluateArgs(input), {"--scale", "train", "--json"}));
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const nlohmann::json r = nlohmann::json::parse(run.out);
    const nlohmann::json& flat = r["spans"][2];
    for (const char* forecast : {"network", "persistence", "ar"}) {
        EXPECT_TRUE(flat[forecast]["arvSpan"].is_null()) << forecast;
        EXPECT_TRUE(flat[forecast]["arvWhole"].is_number()) << forecast;
    }
    // The training windows' values lie between about 5 and 95: 160 scales
    // to about 0.1 + 0.8 * 155 / 90 = 1.48, beyond what a logistic output
    // reaches, in the 8 years 1953..1960; the two sines of 1945..1952 stay
    // within 0..1.
    EXPECT_EQ(r["testTargetsBeyondRange"], 8);
    const CliRun text = runCli(with(evaluateArgs(input), {"--scale", "train"}));
    ASSERT_EQ(text.exitStatus, 0) << text.err;
    EXPECT_NE(text.out.find("8 test targets lie outside what a logistic output reaches"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("n/d: ARV not defined (the values do not vary)"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("nan"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("inf"), std::string::npos) << text.out;
}

TEST(CliEvaluate, BadInputIsRefusedNamingTheOptionOrFileAndNothingIsWritten) {
    struct Case {
        const char* what;
        std::function<std::vector<std::string>(std::vector<std::string>)> args;
        int status;
        std::string message;
    };
    const auto set = [](const std::string& option, const std::string& value) {
        return [=](std::vector<std::string> a) {
            return replaced(std::move(a), option, value);
        };
    };
    const auto add = [](const std::vector<std::string>& more) {
        return [=](std::vector<std::string> a) {
            return with(std::move(a), more);
        };
    };
    std::vector<Case> cases = {
        {"training span without room for the inputs", set("--train", "1902:1944"), 1,
         "--train 1902:1944: its first target needs the 4 values before it, and the series has 1"},
        {"training span outside", set("--train", "1890:1944"), 1,
         "--train 1890:1944: 1890 lies outside the series (it runs from 1901 to 1960)"},
        {"test span outside", set("--test", "1945:1970"), 1, "--test 1945:1970: 1970 lies outside the series"},
        {"empty span", set("--test", "1950:1945"), 1, "--test 1950:1945 is empty"},
        {"overlapping spans", set("--test", "1945:1955"), 1, "--test 1953:1960 overlaps --test 1945:1955"},
        {"test before training", set("--test", "1940:1952"), 1,
         "--test 1940:1952 begins before the training span ends"},
        {"span not A:B", set("--train", "1905-1944"), 2, "--train takes FIRST:LAST, not 1905-1944"},
        {"span not numbers", set("--train", "1905:end"), 2, "--train"},
        {"years that do not increase", set("--input", "@down.csv"), 1,
         "down.csv: --year-column 1: the years do not increase at line 13"},
        {"constant series", set("--input", "@flat.csv"), 1,
         "flat.csv: the values the run uses do not vary: they cannot be scaled, and ARV is not defined"},
        // The training windows' values span 0.005 to 0.095: 3e38 in 1955
        // would scale to about 2.7e39.
        {"test value that scales beyond a float",
         [](std::vector<std::string> a) {
             return with(replaced(std::move(a), "--input", "@far.csv"), {"--scale", "train"});
         },
         1, "far.csv: the value of year 1955 (3e+38) lies too far outside the training windows' range"},
        {"missing series", set("--input", "@none.csv"), 1, "none.csv"},
        {"no training span",
         [](std::vector<std::string> a) {
             a.erase(a.begin() + 9, a.begin() + 11);  // --train 1905:1944
             return a;
         },
         2, "--train is required"},
        {"more than one output", add({"--outputs", "2"}), 1, "--outputs must be 1, not 2"},
        {"plot file of another kind", add({"--plot", "@p.jpg"}), 2, "the name must end in .png or .svg"},
        {"plot too small", add({"--plot", "@p.png", "--plot-size", "99x300"}), 2,
         "--plot-size 99x300: each side must be from 100"},
        {"plot size not WxH", add({"--plot", "@p.png", "--plot-size", "300"}), 2,
         "--plot-size takes WIDTHxHEIGHT, not 300"},
        {"plot size not integers", add({"--plot", "@p.png", "--plot-size", "3e2x300"}), 2, "--plot-size"},
        {"plot size without plot", add({"--plot-size", "300x300"}), 2, "--plot-size requires --plot"},
        {"plot from after the tests", add({"--plot", "@p.png", "--plot-from", "1946"}), 1,
         "--plot-from 1946 comes after the first target of the first test span"},
        {"plot from outside", add({"--plot", "@p.png", "--plot-from", "1800"}), 1,
         "--plot-from 1800 lies outside the values the run uses (from 1901 to 1960)"},
        {"holdout 0", add({"--holdout", "0"}), 2, "--holdout must be at least 1, not 0"},
        {"holdout of every window", add({"--holdout", "40"}), 1,
         "--holdout must be at least 1 and below the 40 training windows, not 40"},
        {"check every 0", add({"--holdout", "5", "--check-every", "0"}), 2, "--check-every must be at least 1, not 0"},
        {"patience 0", add({"--holdout", "5", "--patience", "0"}), 2, "--patience must be at least 1, not 0"},
        {"negative decay", add({"--weight-decay", "-1"}), 2, "--weight-decay: the strength L must be at least 0"},
        {"elimination scale 0", add({"--weight-elimination", "0.1,0"}), 2,
         "--weight-elimination: the scale W0 must be above 0"},
        {"seed range backwards",
         [](std::vector<std::string> a) {
             a = replaced(std::move(a), "--seed", "3..1");
             for (std::string& s : a) {
                 s = s == "--seed" ? "--seeds" : s;
             }
             return a;
         },
         2, "--seeds 3..1: the first seed may not exceed the last"},
        {"no jobs", add({"--jobs", "0"}), 2, "--jobs must be at least 1, not 0"},
        {"scale neither all nor train", add({"--scale", "half"}), 2, "--scale takes all or train, not half"},
        {"select with too few windows",
         [](std::vector<std::string> a) { return with(replaced(std::move(a), "--train", "1905:1908"), {"--select"}); },
         1, "--select needs more training windows than 4"},
    };
#if QUARVEL_TEST_PLOTS_DRAWN
    // A build that cannot draw does not try to write the file.
    cases.push_back({"plot file in a missing folder", add({"--plot", "@missing/p.png"}), 1, "missing/p.png"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("s.csv", seriesCsv());
        // The year 1912 (line 13 of the file, after the header) is given as
        // 1910 again.
        std::string down = seriesCsv();
        down.replace(down.find("\n1912,"), 6, "\n1910,");
        dir.write("down.csv", down);
        dir.write("flat.csv", seriesCsv([](int, double) { return 7.0; }));
        dir.write("far.csv", seriesCsv([](int year, double v) { return year == 1955 ? 3e38 : v / 1000.0; }));
        std::vector<std::string> args = c.args(evaluateArgs(dir.file("s.csv")));
        for (std::string& a : args) {
            if (a.rfind('@', 0) == 0) {
                a = dir.file(a.substr(1));
            }
        }
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitStatus, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_EQ(filesIn(dir.path()), 4u);  // the four series alone
    }
}

}  // namespace
}  // namespace quarvel::test
