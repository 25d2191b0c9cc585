/*
 * Runs data records through a network and writes their inputs and outputs as a result file,
 * carries the series on by feeding the outputs back as inputs, and reads such files back into one
 * flat list of outputs. Both kinds of run build their whole text and output list in memory, then
 * hand them to commitRunResults from inside runKeepingLayerValues. They share the layer values in
 * net.outputs: a forecast starts from the inputs and outputs it finds there, so those must be
 * filled before it runs. The parsing half relies on the exact line layout that the writing half
 * produces, so the two must change together.
 */
#include "datafiles/propagation.h"

#include <string>
#include <vector>

#include "datafiles/file_io.h"
#include "datafiles/number_text.h"
#include "datafiles/run_results.h"
#include "datafiles/text_lines.h"
#include "engine/forward_pass.h"

namespace quarvel {

namespace {

// Ends each forecast step and is also how a reader recognises the forecast layout. The length 26
// used in the comparisons below counts the signs without the line feed and must change with this
// text.
constexpr const char* kStepLine = "##########################\n";

Status noNetwork(const std::string& file, const char* what) {
    return Error{ErrorKind::NotReady, file, 0, 0, std::string(what) + ": there is no network", kExitFailure};
}

std::string header(std::int32_t n, std::int32_t m) {
    return std::to_string(n) + " " + std::to_string(m);
}

// The records of `text` through `net`, written to `resultFileName`.
Status propagate(Network& net, PredictionStore& predictions, const LayerValues& before, NumberScanner& scan,
                 const std::string& resultFileName, PropagationOutcome& result) {
    const std::int32_t n = net.inputCount();
    const std::int32_t m = net.outputCount();
    Matrix& input = net.outputs.front();
    const Matrix& output = net.outputs.back();
    // No line feed yet: each pass of the loop begins with one, the last, incomplete pass included.
    // The text therefore ends in a bare line feed or in the values of a partial record.
    std::string content = header(n, m);
    std::vector<float> values;
    for (;;) {
        content += '\n';
        // Slot 0 of the input layer is the bias unit, so the inputs sit at 1 to n, while the
        // outputs start at 0.
        input[0] = 1.0f;
        std::int32_t j = 1;
        for (; j <= n; ++j) {
            if (!readRecordValue(scan, input[j], result)) {
                break;
            }
            appendValue(content, input[j]);
        }
        // The data ended inside or just before this record. With 2 inputs and 5 data values, two
        // records are complete and the third stops at j = 2, giving partialValues 1; that value
        // stays in the text, but no pass is run and no output is stored for it.
        if (j <= n) {
            result.partialValues = j - 1;
            break;
        }
        forwardPass(net);
        content += kResultSeparator;
        for (std::int32_t i = 0; i < m; ++i) {
            appendValue(content, output[i]);
            values.push_back(output[i]);
        }
        ++result.records;
    }
    return commitRunResults(net, predictions, before, resultFileName, content, values);
}

Status forecast(Network& net, std::int16_t runs, PredictionStore& predictions, const LayerValues& before,
                const std::string& resultFileName) {
    const std::int32_t n = net.inputCount();
    const std::int32_t m = net.outputCount();
    Matrix& input = net.outputs.front();
    const Matrix& output = net.outputs.back();
    std::string content = header(n, m) + "\n";
    std::vector<float> values;
    for (std::int32_t step = 0; step < runs; ++step) {
        input[0] = 1.0f;
        // Moves the input window m places towards the start. Going upwards matters, since each
        // slot is read before it is overwritten. With n = 5 and m = 2, inputs 1 to 3 take the old
        // inputs 3 to 5; with m equal to n nothing is moved.
        for (std::int32_t j = 1; j <= n - m; ++j) {
            input[j] = input[j + m];
            appendValue(content, input[j]);
        }
        // The freed last m inputs take the latest outputs, still those of the previous pass
        // because forwardPass comes after. With n = 5 and m = 2, inputs 4 and 5 take outputs 0 and
        // 1.
        for (std::int32_t j = n - m + 1; j <= n; ++j) {
            input[j] = output[j - (n - m + 1)];
            appendValue(content, input[j]);
        }
        forwardPass(net);
        content += '\n';
        for (std::int32_t i = 0; i < m; ++i) {
            appendValue(content, output[i]);
            values.push_back(output[i]);
        }
        content += '\n';
        content += kStepLine;
    }
    return commitRunResults(net, predictions, before, resultFileName, content, values);
}

Status checkForecastShape(const Network& net, std::int16_t runs) {
    // With more outputs than inputs the window in forecast would start below slot 1: for 1 input
    // and 2 outputs its second loop would begin at j = 0 and overwrite the bias. Equal counts are
    // allowed.
    if (net.outputCount() > net.inputCount()) {
        return Error{ErrorKind::BadShape,
                     "",
                     0,
                     0,
                     "a forecast of " + std::to_string(runs) +
                         " steps feeds the outputs back as inputs, so it needs no more outputs "
                         "than inputs; the network has " +
                         std::to_string(net.inputCount()) + " inputs and " + std::to_string(net.outputCount()) +
                         " outputs",
                     kExitFailure};
    }
    return success();
}

}  // namespace

bool readRecordValue(NumberScanner& scan, float& value, PropagationOutcome& outcome) {
    // A value that is not finite ends the data as a word does.
    const ReadResult read = scan.readFiniteFloat(value);
    if (read == ReadResult::Value) {
        return true;
    }
    // At a plain end of data the bad-value fields keep what they held. Otherwise the scanner still
    // stands at the refused token, so its number is one more than the values taken: a word after
    // two good values is value 3.
    if (read != ReadResult::End) {
        outcome.badValue = scan.valuesRead() + 1;
        outcome.badLine = scan.line();
        outcome.badNotFinite = read == ReadResult::NotFinite;
    }
    return false;
}

Status runPropagation(Network& net, const std::string& dataFileName, const std::string& resultFileName,
                      PredictionStore& predictions, PropagationOutcome* outcome) {
    if (!net.exists()) {
        return noNetwork(dataFileName, "cannot be propagated");
    }
    // Without inputs a record would be complete before anything was read, so the loop in propagate
    // would never reach the end of the data.
    if (net.inputCount() < 1) {
        return Error{ErrorKind::BadShape,
                     dataFileName,
                     0,
                     0,
                     "cannot be propagated: the network has no inputs (its input layer is the "
                     "bias unit alone)",
                     kExitFailure};
    }
    // The data file is opened before the run starts, so a wrong name fails while the layer values
    // are still untouched.
    std::ifstream in;
    if (Status s = openTextFile(dataFileName, in); !s) {
        return s;
    }
    NumberScanner scan(in);
    PropagationOutcome result;
    if (Status s = runKeepingLayerValues(net, resultFileName,
                                         [&](const LayerValues& before) {
                                             return propagate(net, predictions, before, scan, resultFileName, result);
                                         });
        !s) {
        return s;
    }
    // The caller's outcome is set only after the whole run has succeeded; on a failure it stays as
    // it was.
    if (outcome != nullptr) {
        *outcome = result;
    }
    return success();
}

Status runForecast(Network& net, std::int16_t runs, const std::string& resultFileName, PredictionStore& predictions) {
    // There is no data file here, so the error names the result file.
    if (!net.exists()) {
        return noNetwork(resultFileName, "cannot hold a forecast");
    }
    if (Status s = checkForecastShape(net, runs); !s) {
        return s;
    }
    return runKeepingLayerValues(net, resultFileName, [&](const LayerValues& before) {
        return forecast(net, runs, predictions, before, resultFileName);
    });
}

Status runPropagationChain(AppState& state, PropagationOutcome* outcome) {
    // The shape is checked before the propagation, so that an impossible forecast is refused
    // before any result is written. Without a network the check is skipped and runPropagation
    // reports that instead.
    if (state.network.exists() && state.results.propagationRuns > 1) {
        if (Status s = checkForecastShape(state.network, state.results.propagationRuns); !s) {
            return s;
        }
    }
    if (Status s = runPropagation(state.network, state.files.propagationFileName, state.files.resultFileName,
                                  state.results.predictions, outcome);
        !s) {
        return s;
    }
    // A count of 1 or less means the propagation alone. The forecast gets the same result file
    // name, and its text holds only the header and its own steps. If it fails, outcome already
    // describes the completed propagation.
    if (state.results.propagationRuns > 1) {
        return runForecast(state.network, state.results.propagationRuns, state.files.resultFileName,
                           state.results.predictions);
    }
    return success();
}

namespace {

Status wrongCount(const std::string& file, std::int64_t line, std::size_t found, std::size_t wanted) {
    return lineError(file, line, ErrorKind::BadShape,
                     "holds " + std::to_string(found) + " values, " + std::to_string(wanted) + " are due");
}

// The lines after the header, of which the first three are read ahead to
// tell the layouts apart.
class ResultLines {
public:
    explicit ResultLines(LineReader& reader) : reader_(reader) {
        // The size is tested before the read; the other way round, a fourth line would be taken
        // from the reader and lost. A short file just leaves fewer lines held.
        for (std::string line; ahead_.size() < 3 && reader_.next(line);) {
            ahead_.push_back(std::move(line));
        }
    }
    // In a forecast file the third line after the header closes the first step. With fewer than
    // three lines the file counts as propagation records.
    bool forecastLayout() const { return ahead_.size() == 3 && ahead_[2] == std::string_view(kStepLine, 26); }
    bool next(std::string& line) {
        ++number_;
        if (used_ < ahead_.size()) {
            line = std::move(ahead_[used_++]);
            return true;
        }
        return reader_.next(line);
    }
    // 1-based number of the line last taken.
    std::int64_t number() const { return number_; }
    const Status& status() const { return reader_.status(); }
    const std::string& file() const { return reader_.file(); }

private:
    LineReader& reader_;
    std::vector<std::string> ahead_;
    std::size_t used_ = 0;
    std::int64_t number_ = 1;
};

// Steps of three lines: n inputs, m outputs, the line of number signs.
Status forecastSteps(ResultLines& lines, std::int32_t n, std::int32_t m, std::vector<float>& found) {
    const std::string& file = lines.file();
    std::string inputs, outputs, mark;
    std::vector<float> values;
    while (lines.next(inputs)) {
        const std::int64_t k = lines.number();
        if (!lines.next(outputs)) {
            // A read error also ends up here and is returned by the final status, not reported as
            // a malformed step.
            if (!lines.status() || inputs.empty()) {
                break;  // the nothing after the final line feed
            }
            return lineError(file, k, ErrorKind::BadShape, "is not part of a forecast step");
        }
        if (!lines.next(mark)) {
            if (!lines.status()) {
                break;
            }
            return lineError(file, k, ErrorKind::BadShape, "is not part of a forecast step");
        }
        if (Status s = valuesOfLine(inputs, file, k, values); !s) {
            return s;
        }
        if (values.size() != std::size_t(n)) {
            return wrongCount(file, k, values.size(), std::size_t(n));
        }
        // The first step's last m inputs are the outputs the forecast started from, which no
        // earlier line holds. Later steps only repeat outputs already collected. With n = 3 and m
        // = 1, steps "2 3 4" to 5 and "3 4 5" to 6 give 4, 5, 6.
        if (k == 2) {
            found.insert(found.end(), values.end() - m, values.end());
        }
        if (Status s = valuesOfLine(outputs, file, k + 1, values); !s) {
            return s;
        }
        if (values.size() != std::size_t(m)) {
            return wrongCount(file, k + 1, values.size(), std::size_t(m));
        }
        found.insert(found.end(), values.begin(), values.end());
        if (mark != std::string_view(kStepLine, 26)) {
            return lineError(file, k + 2, ErrorKind::BadShape, "is not the line that ends a forecast step");
        }
    }
    return lines.status();
}

// Records of n inputs and m outputs; only the last line may be short: a
// partial record, or the nothing after the final line feed.
Status propagationRecords(ResultLines& lines, std::int32_t n, std::int32_t m, std::vector<float>& found) {
    const std::size_t width = std::size_t(n) + std::size_t(m);
    std::string line;
    std::vector<float> values;
    std::int64_t shortLine = 0;
    std::size_t shortCount = 0;
    while (lines.next(line)) {
        // A short line is an error only once another line follows it, so it is remembered here and
        // judged one line later. Zero means none so far, as line numbers start at 2.
        if (shortLine > 0) {
            return wrongCount(lines.file(), shortLine, shortCount, width);
        }
        if (Status s = valuesOfLine(line, lines.file(), lines.number(), values); !s) {
            return s;
        }
        if (values.size() == width) {
            // Only the outputs, the last m values of the record, are kept.
            found.insert(found.end(), values.end() - m, values.end());
        } else if (values.size() > std::size_t(n)) {
            // More than n values but not a full record is wrong even on the last line, because
            // propagate writes the outputs of a record all together or not at all.
            return wrongCount(lines.file(), lines.number(), values.size(), width);
        } else {
            shortLine = lines.number();
            shortCount = values.size();
        }
    }
    return lines.status();
}

}  // namespace

Status parseResultForecasts(std::istream& in, const std::string& file, std::vector<float>& forecasts) {
    LineReader reader(in, file);
    std::int32_t n = 0, m = 0;
    if (Status s = readResultCounts(reader, n, m); !s) {
        return s;
    }
    ResultLines lines(reader);
    // Reading ahead may already have failed; stopping here keeps the layout from being judged on
    // lines cut short by that error.
    if (!lines.status()) {
        return lines.status();
    }
    std::vector<float> found;
    if (lines.forecastLayout()) {
        // forecastSteps takes the last m of n input values, which would reach before the start of
        // the list if m were larger. Propagation records hold n + m values and need no such limit.
        if (m > n) {
            return lineError(file, 1, ErrorKind::BadShape,
                             "the header gives " + std::to_string(m) + " outputs for " + std::to_string(n) +
                                 (n == 1 ? " input" : " inputs") +
                                 "; a forecast takes its outputs as its next inputs, so it has no more outputs "
                                 "than inputs");
        }
        if (Status s = forecastSteps(lines, n, m, found); !s) {
            return s;
        }
    } else if (Status s = propagationRecords(lines, n, m, found); !s) {
        return s;
    }
    // The values are gathered apart and moved over only now, so a failed parse leaves the caller's
    // list as it was.
    forecasts = std::move(found);
    return success();
}

Status readResultForecasts(const std::string& path, std::vector<float>& forecasts) {
    std::ifstream in;
    if (Status s = openTextFile(path, in); !s) {
        return s;
    }
    return parseResultForecasts(in, path, forecasts);
}

}  // namespace quarvel
