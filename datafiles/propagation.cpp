#include "datafiles/propagation.h"

#include <string>
#include <vector>

#include "datafiles/file_io.h"
#include "datafiles/number_text.h"
#include "datafiles/run_results.h"
#include "engine/forward_pass.h"

namespace quarvel {

namespace {

constexpr const char* kStepLine = "##########################\n";

Status noNetwork(const std::string& file, const char* what) {
    return Error{ErrorKind::NotReady, file, 0, 0, std::string(what) + ": there is no network", kExitFailure};
}

std::string header(std::int32_t n, std::int32_t m) {
    return std::to_string(n) + " " + std::to_string(m);
}

// The records of `text` through `net`, written to `resultFileName`.
Status propagate(Network& net, PredictionStore& predictions, const LayerValues& before, const std::string& text,
                 const std::string& resultFileName, PropagationOutcome& result) {
    const std::int32_t n = net.inputCount();
    const std::int32_t m = net.outputCount();
    Matrix& input = net.outputs.front();
    const Matrix& output = net.outputs.back();
    std::string content = header(n, m);
    std::vector<float> values;
    NumberScanner scan(text);
    for (;;) {
        content += '\n';
        input[0] = 1.0f;
        std::int32_t j = 1;
        for (; j <= n; ++j) {
            const std::int64_t line = scan.line();
            const bool more = !scan.atEnd();
            if (!scan.readFloat(input[j])) {
                if (more) {
                    result.badValue = scan.valuesRead() + 1;
                    result.badLine = line;
                }
                break;
            }
            appendValue(content, input[j]);
        }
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
        for (std::int32_t j = 1; j <= n - m; ++j) {
            input[j] = input[j + m];
            appendValue(content, input[j]);
        }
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

Status runPropagation(Network& net, const std::string& dataFileName, const std::string& resultFileName,
                      PredictionStore& predictions, PropagationOutcome* outcome) {
    if (!net.exists()) {
        return noNetwork(dataFileName, "cannot be propagated");
    }
    if (net.inputCount() < 1) {
        return Error{ErrorKind::BadShape,
                     dataFileName,
                     0,
                     0,
                     "cannot be propagated: the network has no inputs (its input layer is the "
                     "bias unit alone)",
                     kExitFailure};
    }
    std::string text;
    if (Status s = readTextFile(dataFileName, text); !s) {
        return s;
    }
    PropagationOutcome result;
    if (Status s = runKeepingLayerValues(net, resultFileName,
                                         [&](const LayerValues& before) {
                                             return propagate(net, predictions, before, text, resultFileName, result);
                                         });
        !s) {
        return s;
    }
    if (outcome != nullptr) {
        *outcome = result;
    }
    return success();
}

Status runForecast(Network& net, std::int16_t runs, const std::string& resultFileName, PredictionStore& predictions) {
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
    if (state.results.propagationRuns > 1) {
        return runForecast(state.network, state.results.propagationRuns, state.files.resultFileName,
                           state.results.predictions);
    }
    return success();
}

}  // namespace quarvel
