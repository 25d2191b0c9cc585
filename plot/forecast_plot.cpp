/*
 * Checks a plot request, has the renderer build the whole picture in memory and only then writes
 * it out. drawForecastPlot() takes its steps in a fixed order: whether the build can draw, the
 * file name, the size, then the shape of the data. The renderer indexes the series and forecasts
 * without testing them, so checkPlot() has to pass first. No state is kept between calls, and a
 * failed step returns before the file is written.
 */
#include "plot/forecast_plot.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

#include "datafiles/file_io.h"
#include "plot/render.h"

namespace quarvel {

namespace {

Error badShape(const std::string& fileName, std::string detail) {
    return Error{ErrorKind::BadShape, fileName, 0, 0, std::move(detail)};
}

// Only the characters of the name are lowered, so the suffix must be given in lower case: "A.PNG"
// matches ".png". A name no longer than the suffix is refused, which rules out a bare ".png" and
// keeps the iterator subtraction inside the name.
bool endsWith(const std::string& name, const char* suffix) {
    const std::string s = suffix;
    if (name.size() <= s.size()) {
        return false;
    }
    return std::equal(s.begin(), s.end(), name.end() - std::ptrdiff_t(s.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// Three significant digits, whatever the process locale says.
std::string number(double v) {
    char text[32];
    // to_chars writes no terminating zero, so the text is cut at `end`. 0.08612 gives "0.0861",
    // and 1234.5 gives "1.23e+03".
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 3);
    return ec == std::errc{} ? std::string(text, end) : std::string("?");
}

Status checkPlot(const ForecastPlot& plot, const std::string& fileName) {
    if (plot.observed.empty() || plot.x.size() != plot.observed.size()) {
        return badShape(fileName, "a plot needs as many positions as observed values, at least one (" +
                                      std::to_string(plot.x.size()) + " and " + std::to_string(plot.observed.size()) +
                                      ")");
    }
    for (const PlotSpan& span : plot.spans) {
        // Sizes are unsigned: a span from 5 to 3 would wrap to a huge count, so a reversed span
        // counts as 0 and is refused as empty.
        const std::size_t n = span.end > span.begin ? span.end - span.begin : 0;
        if (n == 0 || span.end > plot.observed.size()) {
            return badShape(fileName, "the plotted span " + span.name + " is empty or outside the series");
        }
        // The renderer reads the forecast for position t at index t - begin, so both vectors need
        // one entry for each target.
        if (span.network.size() != n || span.persistence.size() != n) {
            return badShape(fileName, "the plotted span " + span.name + " has " + std::to_string(n) + " targets but " +
                                          std::to_string(span.network.size()) + " network and " +
                                          std::to_string(span.persistence.size()) + " persistence forecasts");
        }
    }
    return success();
}

}  // namespace

bool canDrawPlots() {
    return plot_detail::available();
}

bool isPlotFileName(const std::string& fileName) {
    return endsWith(fileName, ".png") || endsWith(fileName, ".svg");
}

std::string plotTitle(const ForecastPlot& plot) {
    std::string title = plot.title;
    for (std::size_t k = 0; k < plot.spans.size(); ++k) {
        const PlotSpan& span = plot.spans[k];
        // With the title "Series" and two spans this gives "Series: 1921:1955 ARV 0.0861,
        // 1956:1979 ARV not defined". An empty title drops the ": " as well, so the text starts
        // with the first span's name.
        title += (k == 0 ? (title.empty() ? "" : ": ") : ", ") + span.name + " ARV " +
                 (span.arv ? number(*span.arv) : std::string("not defined"));
    }
    return title;
}

Status drawForecastPlot(const ForecastPlot& plot, const std::string& fileName, int width, int height) {
    if (!canDrawPlots()) {
        return Error{ErrorKind::NotReady, "", 0, 0, kCannotDrawPlots};
    }
    if (!isPlotFileName(fileName)) {
        return badShape(fileName, "a plot file's name must end in .png or .svg");
    }
    // The name has passed isPlotFileName(), so whatever is not PNG here is SVG.
    const plot_detail::Format format = endsWith(fileName, ".png") ? plot_detail::Format::Png : plot_detail::Format::Svg;
    if (width < kMinPlotSide || height < kMinPlotSide || width > kMaxPlotSide || height > kMaxPlotSide) {
        return badShape(fileName, "a plot of " + std::to_string(width) + "x" + std::to_string(height) +
                                      " pixels: each side must be from " + std::to_string(kMinPlotSide) + " to " +
                                      std::to_string(kMaxPlotSide));
    }
    if (Status s = checkPlot(plot, fileName); !s) {
        return s;
    }
    std::string bytes;
    if (Status s = plot_detail::render(plot, plotTitle(plot), format, width, height, bytes); !s) {
        Error e = s.error();
        // The renderer is not told the file name and leaves it blank in its errors, so it is
        // filled in here.
        e.file = fileName;
        return e;
    }
    return writeFileAtomically(fileName, bytes);
}

}  // namespace quarvel
