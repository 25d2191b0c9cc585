/*
 * Moves a network's training window along a series by one pattern and turns the next forecast into
 * a numbered file or into stored predictions alone. The slide reads the layer values left by the
 * network's last pass, writes the next input to savedOutputs and sets forecastInputPrepared; both
 * kinds of propagation refuse while that flag is not set. They copy the prepared input into the
 * input layer, run the network and keep its outputs, with the run number in results counting the
 * forecasts. Reading goes the other way and collects the outputs from such files.
 */
#include "datafiles/virtual_forecast.h"

#include <filesystem>
#include <span>
#include <vector>

#include "datafiles/file_io.h"
#include "datafiles/number_text.h"
#include "datafiles/run_results.h"
#include "datafiles/text_lines.h"
#include "engine/forward_pass.h"

namespace quarvel {

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

Status checkSlide(const Network& net, const PatternBuffer& patterns, const std::string& trainingFileName) {
    const auto notReady = [&](const std::string& why) {
        return Error{ErrorKind::NotReady, trainingFileName, 0, 0, "cannot slide the training window: " + why,
                     kExitFailure};
    };
    if (!net.exists()) {
        return notReady("there is no network");
    }
    // n - m must not be negative: with 2 inputs and 3 outputs the slide would write its first
    // output to entry 2 - 3 + 1 = 0, the bias.
    if (net.outputCount() > net.inputCount()) {
        return Error{ErrorKind::BadShape,
                     "",
                     0,
                     0,
                     "the training window cannot slide: the next forecast input takes the " +
                         std::to_string(net.outputCount()) + " outputs as its newest values, but " +
                         "the network has only " + std::to_string(net.inputCount()) + " inputs",
                     kExitFailure};
    }
    if (!patterns.loaded()) {
        return notReady("no training patterns are loaded");
    }
    const std::int64_t width = std::int64_t(net.inputCount()) + net.outputCount();
    // The slide frees one buffer width at the end but appends n + m values, so a different width
    // would leave a gap or run past the end.
    if (patterns.width != width) {
        return notReady("the patterns hold " + std::to_string(patterns.width) + " values each, the network needs " +
                        std::to_string(width));
    }
    return success();
}

// Puts the prepared forecast input into the input layer and runs the network.
void propagatePrepared(Network& net) {
    Matrix& input = net.outputs.front();
    const Matrix& prepared = net.savedOutputs.front();
    for (std::int32_t j = 0; j <= net.inputCount(); ++j) {
        input[j] = prepared[j];
    }
    input[0] = 1.0f;
    forwardPass(net);
}

// A view into the input layer behind the bias in entry 0, not a copy: it shows whatever input the
// layer holds at the time.
std::span<const float> inputsOf(const Network& net) {
    return {net.outputs.front().block.data() + 1, std::size_t(net.inputCount())};
}

std::vector<float> forecastOf(const Network& net) {
    const float* output = net.outputs.back().block.data();
    return {output, output + net.outputCount()};
}

// `refused` begins the message: what cannot be done.
Status checkPrepared(const Network& net, const Results& results, const std::string& path, const std::string& refused) {
    if (!net.exists()) {
        return Error{ErrorKind::NotReady, path, 0, 0, refused + ": there is no network", kExitFailure};
    }
    if (!results.forecastInputPrepared) {
        return Error{ErrorKind::NotReady,
                     path,
                     0,
                     0,
                     refused +
                         ": no forecast input has been prepared; the training "
                         "window must slide first (since the network was created or opened)",
                     kExitFailure};
    }
    return success();
}

}  // namespace

std::string virtualFileName(std::int16_t runNumber) {
    return "virt" + std::to_string(runNumber) + "a.erg";
}

std::string virtualResultPath(const std::string& folder, std::int16_t runNumber) {
    const std::string name = virtualFileName(runNumber);
    return folder.empty() ? name : (std::filesystem::path(folder) / name).string();
}

std::string virtualResultText(std::span<const float> inputs, std::span<const float> forecast) {
    std::string content = std::to_string(inputs.size()) + " " + std::to_string(forecast.size()) + "\n";
    for (float v : inputs) {
        appendValue(content, v);
    }
    content += kResultSeparator;
    for (float v : forecast) {
        appendValue(content, v);
    }
    return content;
}

Status slideTrainingWindow(Network& net, PatternBuffer& patterns, Results& results,
                           const std::string& trainingFileName) {
    if (Status s = checkSlide(net, patterns, trainingFileName); !s) {
        return s;
    }
    const std::int32_t n = net.inputCount();
    const std::int32_t m = net.outputCount();
    const std::size_t width = std::size_t(patterns.width);
    float* buffer = patterns.values.data();
    const std::size_t kept = patterns.valueCount() - width;
    // Copying upwards suits the overlap, as each value is read before its place is overwritten.
    // With 3 patterns of 5 values, entries 5 to 14 move to 0 to 9; with a single pattern nothing
    // moves.
    for (std::size_t k = 0; k < kept; ++k) {
        buffer[k] = buffer[k + width];
    }
    // The appended pattern has the network's own outputs in the place of its targets, so training
    // on the window then takes the forecast as a target.
    const Matrix& input = net.outputs.front();
    const Matrix& output = net.outputs.back();
    float* last = buffer + kept;
    for (std::int32_t j = 1; j <= n; ++j) {
        *last++ = input[j];
    }
    for (std::int32_t i = 0; i < m; ++i) {
        *last++ = output[i];
    }
    Matrix& next = net.savedOutputs.front();
    // With n = 4, m = 1, inputs 0.1 0.2 0.3 0.4 and output 0.5, this loop puts 0.2 0.3 0.4 into
    // entries 1 to 3 and the next one puts 0.5 into entry 4. When m equals n it does not run and
    // the outputs form the whole input.
    for (std::int32_t j = 1; j <= n - m; ++j) {
        next[j] = input[j + m];
    }
    for (std::int32_t i = 0; i < m; ++i) {
        next[n - m + 1 + i] = output[i];
    }
    next[0] = input[0];
    patterns.cursor = 0;
    results.forecastInputPrepared = true;
    return success();
}

Status runVirtualPropagation(Network& net, Results& results, SharedText& virtualResultFileName,
                             const std::string& folder) {
    const std::string name = virtualFileName(results.virtualRunNumber.load(relaxed));
    const std::string path = virtualResultPath(folder, results.virtualRunNumber.load(relaxed));
    if (Status s = checkPrepared(net, results, path, "cannot be written"); !s) {
        return s;
    }
    // The pass overwrites the layers before its results are stored, so the earlier layer values
    // are handed on to the commit.
    Status s = runKeepingLayerValues(net, path, [&](const LayerValues& before) {
        propagatePrepared(net);
        const std::vector<float> values = forecastOf(net);
        return commitRunResults(net, results.predictions, before, path, virtualResultText(inputsOf(net), values),
                                values);
    });
    if (s) {
        virtualResultFileName.set(name);
    }
    return s;
}

Status runNextVirtualPropagation(Network& net, Results& results, SharedText& virtualResultFileName,
                                 const std::string& folder) {
    const std::int16_t previous = results.virtualRunNumber.load(relaxed);
    // Raised before the run because the file name is made from it. It wraps in 16 bits: 32767 is
    // followed by -32768.
    results.virtualRunNumber.store(std::int16_t(std::uint16_t(previous) + 1u), relaxed);
    Status s = runVirtualPropagation(net, results, virtualResultFileName, folder);
    if (!s) {
        // The next try then uses the same file name and leaves no gap, at which
        // readVirtualForecasts would stop.
        results.virtualRunNumber.store(previous, relaxed);
    }
    return s;
}

Status propagateNextVirtualForecast(Network& net, Results& results) {
    if (Status s = checkPrepared(net, results, "", "the virtual forecast cannot be made"); !s) {
        return s;
    }
    Status s = runKeepingLayerValues(net, "", [&](const LayerValues& before) {
        propagatePrepared(net);
        const std::vector<float> values = forecastOf(net);
        Status stored = results.predictions.append(values);
        // The layers already hold the new pass here, so a failed append has to undo it.
        if (!stored) {
            before.restore(net);
        }
        return stored;
    });
    // No file name depends on the number here, so it is raised only after success and needs no
    // putting back.
    if (s) {
        const std::int16_t previous = results.virtualRunNumber.load(relaxed);
        results.virtualRunNumber.store(std::int16_t(std::uint16_t(previous) + 1u), relaxed);
    }
    return s;
}

Status parseVirtualForecast(std::istream& in, const std::string& file, std::vector<float>& forecasts) {
    LineReader lines(in, file);
    std::int32_t n = 0, m = 0;
    if (Status s = readResultCounts(lines, n, m); !s) {
        return s;
    }
    std::string record, rest;
    // Starts at 1 for the header line; lines after the second are read only to be counted. A line
    // feed at the end of the file makes an empty third line, and the file is refused.
    std::int64_t count = 1;
    if (lines.next(record)) {
        ++count;
        while (lines.next(rest)) {
            ++count;
        }
    }
    // next() also returns false at an overlong line, so this is tested before the count, which
    // would be too low then.
    if (!lines.status()) {
        return lines.status();
    }
    if (count != 2) {
        return Error{ErrorKind::BadShape,
                     file,
                     0,
                     0,
                     "is not a virtual result file: it holds " + std::to_string(count) + " lines, 2 are due",
                     kExitFailure};
    }
    std::vector<float> values;
    if (Status s = valuesOfLine(record, file, 2, values); !s) {
        return s;
    }
    const std::size_t width = std::size_t(n) + std::size_t(m);
    if (values.size() != width) {
        return lineError(file, 2, ErrorKind::BadShape,
                         "holds " + std::to_string(values.size()) + " values, " + std::to_string(width) + " are due");
    }
    // The outputs are the last m values: with n = 4 and m = 1, the fifth of 5.
    forecasts.insert(forecasts.end(), values.end() - m, values.end());
    return success();
}

Status readVirtualForecasts(const std::string& folder, std::vector<float>& forecasts, int& files) {
    std::vector<float> found;
    int k = 1;
    // As an int, k can reach 32768 after the highest 16-bit number, so k - 1 is the number of
    // files read however the loop ends.
    for (; k <= 32767; ++k) {
        const std::string path = (std::filesystem::path(folder) / virtualFileName(std::int16_t(k))).string();
        std::error_code ignored;
        // An error during the test counts as no file and ends the series. So does a gap: without
        // virt3a.erg, virt4a.erg is not reached.
        if (!std::filesystem::exists(path, ignored)) {
            break;
        }
        std::ifstream in;
        if (Status s = openTextFile(path, in); !s) {
            return s;
        }
        if (Status s = parseVirtualForecast(in, path, found); !s) {
            return s;
        }
    }
    if (k == 1) {
        return Error{ErrorKind::CannotOpen,
                     (std::filesystem::path(folder) / virtualFileName(1)).string(),
                     0,
                     0,
                     "cannot be opened: the folder holds no virtual result files",
                     kExitFailure};
    }
    // Replaces the caller's list, where parseVirtualForecast appends to it.
    forecasts = std::move(found);
    files = k - 1;
    return success();
}

}  // namespace quarvel
