// Plots of forecasts: the files are real PNG and SVG pictures of the asked
// size that show the series where they belong; bad requests write nothing.
#include "plot/forecast_plot.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "tests/support/temp_dir.h"

#if QUARVEL_TEST_PLOTS_DRAWN
#include <QColor>
#include <QImage>
#endif

namespace quarvel {
namespace {

// 100 values of a sine over x = 1900 ... 1999, one test span over the last
// 30 values; the network's forecast lies a little above the observed values.
ForecastPlot samplePlot() {
    ForecastPlot plot;
    plot.title = "sine";
    plot.xLabel = "year";
    for (int k = 0; k < 100; ++k) {
        plot.x.push_back(1900 + k);
        plot.observed.push_back(std::sin(k * 0.2));
    }
    PlotSpan span;
    span.name = "1970:1999";
    span.begin = 70;
    span.end = 100;
    for (std::size_t t = 70; t < 100; ++t) {
        span.network.push_back(plot.observed[t] + 0.1);
        span.persistence.push_back(plot.observed[t - 1]);
    }
    span.arv = 0.0861234;
    plot.spans.push_back(span);
    return plot;
}

TEST(PlotTitle, GivesEachSpansArvToThreeDigits) {
    ForecastPlot plot = samplePlot();
    PlotSpan constant = plot.spans[0];
    constant.name = "flat";
    constant.arv.reset();
    plot.spans.push_back(constant);
    EXPECT_EQ(plotTitle(plot), "sine: 1970:1999 ARV 0.0861, flat ARV not defined");
}

// The one check of a plot file's name: the batch front end refuses --plot
// by it, and drawing refuses by it.
TEST(PlotFileName, EndsInPngOrSvgInEitherCaseAfterSomething) {
    const std::pair<const char*, bool> rows[] = {
        {"a.png", true}, {"a.svg", true}, {"out/A.PNG", true}, {"a.Svg", true}, {"a.jpg", false}, {"a.png.gz", false},
        {".png", false}, {"png", false},  {"", false},         {"a.pn", false}, {"a_png", false}, {"dir.svg/x", false},
    };
    for (const auto& [name, fits] : rows) {
        EXPECT_EQ(isPlotFileName(name), fits) << name;
    }
}

#if QUARVEL_TEST_PLOTS_DRAWN

bool near(QColor c, QColor want) {
    return std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) + std::abs(c.blue() - want.blue()) < 60;
}

// Pixels of `colour` in the columns [x0, x1) and rows [y0, y1), as
// fractions of the picture.
int count(const QImage& image, QColor colour, double x0, double x1, double y0, double y1) {
    int n = 0;
    for (int x = int(x0 * image.width()); x < int(x1 * image.width()); ++x) {
        for (int y = int(y0 * image.height()); y < int(y1 * image.height()); ++y) {
            n += near(image.pixelColor(x, y), colour) ? 1 : 0;
        }
    }
    return n;
}

const QColor kBlue(0x1f, 0x77, 0xb4);
const QColor kRed(0xd6, 0x27, 0x28);
const QColor kOrange(0xff, 0x7f, 0x0e);

TEST(ForecastPlot, PngHasTheAskedSizeAndShowsTheSeriesWhereTheyBelong) {
    test::TempDir dir;
    for (const auto& [width, height] : {std::pair{640, 360}, std::pair{kDefaultPlotWidth, kDefaultPlotHeight}}) {
        const std::string file = dir.file("plot.PNG");
        const Status s = drawForecastPlot(samplePlot(), file, width, height);
        ASSERT_TRUE(s.ok()) << describe(s.error());
        QImage image;
        ASSERT_TRUE(image.load(QString::fromStdString(file), "PNG"));
        EXPECT_EQ(image.width(), width);
        EXPECT_EQ(image.height(), height);
        // Between the title and the legend: the observed line everywhere,
        // the forecasts only over the test span (the last 30 % of the axis).
        EXPECT_GT(count(image, kBlue, 0.15, 0.55, 0.12, 0.8), 100);
        EXPECT_EQ(count(image, kRed, 0.15, 0.55, 0.12, 0.8), 0);
        EXPECT_EQ(count(image, kOrange, 0.15, 0.55, 0.12, 0.8), 0);
        EXPECT_GT(count(image, kRed, 0.8, 0.95, 0.12, 0.8), 20);
        EXPECT_GT(count(image, kOrange, 0.8, 0.95, 0.12, 0.8), 10);
        // The sine goes up and down: its line is not one flat row.
        int top = image.height();
        int bottom = 0;
        for (int x = int(0.15 * width); x < int(0.55 * width); ++x) {
            for (int y = int(0.12 * height); y < int(0.8 * height); ++y) {
                if (near(image.pixelColor(x, y), kBlue)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        EXPECT_GT(bottom - top, height / 3);
    }
}

// A forecast that is not a number (a diverged network) is left out, and the
// line stops there instead of running off the picture.
TEST(ForecastPlot, ValuesThatAreNotFiniteAreLeftOut) {
    test::TempDir dir;
    ForecastPlot plot = samplePlot();
    for (std::size_t t = 85; t < 100; ++t) {
        plot.spans[0].network[t - 70] = t % 2 == 0 ? std::nan("") : INFINITY;
    }
    const std::string file = dir.file("gap.png");
    const Status s = drawForecastPlot(plot, file, 800, 400);
    ASSERT_TRUE(s.ok()) << describe(s.error());
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(file), "PNG"));
    // Years 1973..1980 lie near 0.72..0.79 of the width, 1990..1997 near
    // 0.88..0.95 (the axis runs from 1900 to 2000).
    EXPECT_GT(count(image, kRed, 0.72, 0.79, 0.12, 0.8), 10);
    EXPECT_EQ(count(image, kRed, 0.88, 0.95, 0.12, 0.8), 0);
    EXPECT_GT(count(image, kOrange, 0.88, 0.95, 0.12, 0.8), 10);
}

TEST(ForecastPlot, SvgHasTheAskedSizeAndDrawsTheSeries) {
    test::TempDir dir;
    const std::string file = dir.file("plot.svg");
    const Status s = drawForecastPlot(samplePlot(), file, 800, 400);
    ASSERT_TRUE(s.ok()) << describe(s.error());
    const std::string svg = test::readFile(file);
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("viewBox=\"0 0 800 400\""), std::string::npos);
    for (const char* colour : {"#1f77b4", "#d62728", "#ff7f0e"}) {
        EXPECT_NE(svg.find(std::string("stroke=\"") + colour + "\""), std::string::npos) << colour;
    }
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

// Qt sets the process locale from the environment when it starts; the
// program writes numbers in the C locale and must find it so afterwards.
TEST(ForecastPlot, LeavesTheProcessLocaleAsItWas) {
    test::TempDir dir;
    const char* before = std::getenv("LC_ALL");
    const std::string saved = before != nullptr ? before : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    std::setlocale(LC_ALL, "C");
    const Status s = drawForecastPlot(samplePlot(), dir.file("plot.png"), 200, 200);
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    before != nullptr ? setenv("LC_ALL", saved.c_str(), 1) : unsetenv("LC_ALL");
    ASSERT_TRUE(s.ok()) << describe(s.error());
}

TEST(ForecastPlot, BadRequestsWriteNothing) {
    test::TempDir dir;
    ForecastPlot shortForecast = samplePlot();
    shortForecast.spans[0].network.pop_back();
    ForecastPlot outside = samplePlot();
    outside.spans[0].end = 101;
    struct Row {
        const char* what;
        ForecastPlot plot;
        std::string file;
        int width;
        int height;
        ErrorKind kind;
    };
    const Row rows[] = {
        {"another extension", samplePlot(), dir.file("plot.jpg"), 400, 300, ErrorKind::BadShape},
        {"no extension", samplePlot(), dir.file("png"), 400, 300, ErrorKind::BadShape},
        {"too narrow", samplePlot(), dir.file("a.png"), 99, 300, ErrorKind::BadShape},
        {"too low", samplePlot(), dir.file("b.svg"), 400, 99, ErrorKind::BadShape},
        {"too large", samplePlot(), dir.file("c.png"), 100000, 300, ErrorKind::BadShape},
        {"forecasts missing", shortForecast, dir.file("d.png"), 400, 300, ErrorKind::BadShape},
        {"span outside", outside, dir.file("e.png"), 400, 300, ErrorKind::BadShape},
        {"folder missing", samplePlot(), dir.file("none/f.png"), 400, 300, ErrorKind::CannotWrite},
    };
    for (const Row& row : rows) {
        const Status s = drawForecastPlot(row.plot, row.file, row.width, row.height);
        ASSERT_FALSE(s.ok()) << row.what;
        EXPECT_EQ(s.error().kind, row.kind) << row.what << ": " << describe(s.error());
        // Every message names the plot file, whatever the problem.
        EXPECT_EQ(s.error().file, row.file) << row.what;
        EXPECT_EQ(describe(s.error()).rfind(row.file + ": ", 0), 0u) << row.what << ": " << describe(s.error());
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    // An extension or folder is named in the message.
    EXPECT_NE(describe(drawForecastPlot(samplePlot(), dir.file("plot.jpg")).error()).find("plot.jpg"),
              std::string::npos);
    EXPECT_NE(describe(drawForecastPlot(samplePlot(), dir.file("none/f.png")).error()).find("f.png"),
              std::string::npos);
}

#else

TEST(ForecastPlot, ThisBuildSaysItCannotDrawPlots) {
    test::TempDir dir;
    EXPECT_FALSE(canDrawPlots());
    const Status s = drawForecastPlot(samplePlot(), dir.file("plot.png"));
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(describe(s.error()), "this build cannot draw plots");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

#endif

}  // namespace
}  // namespace quarvel
