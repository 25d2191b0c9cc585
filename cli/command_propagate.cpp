// quarvel-cli propagate: a stored network applied to a propagation data file,
// optionally followed by a multi-step forecast.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/number_options.h"
#include "cli/training_run.h"
#include "datafiles/propagation.h"
#include "datafiles/structure_file.h"

namespace quarvel::cli {

namespace {

struct PropagateOptions {
    std::string structure;
    std::string data;
    std::string result;
    std::int16_t runs = 1;
    bool json = false;
};

Status runPropagate(const PropagateOptions& options) {
    AppState state;
    state.files.structureFileName = options.structure;
    state.files.propagationFileName = options.data;
    state.files.resultFileName = options.result;
    state.results.propagationRuns = options.runs;

    // Prop. Load: the network and the learning rate of the file.
    if (Status s = loadStructureFile(state.files.structureFileName, state.network, state.learning, state.results); !s) {
        return s;
    }
    PropagationOutcome outcome;
    if (Status s = runPropagationChain(state, &outcome); !s) {
        return s;
    }
    if (outcome.badValue > 0) {
        std::fprintf(stderr, "%s: value %lld (line %lld) is not a number; %lld records propagated\n",
                     options.data.c_str(), static_cast<long long>(outcome.badValue),
                     static_cast<long long>(outcome.badLine), static_cast<long long>(outcome.records));
    }
    const std::int32_t m = state.network.outputCount();
    const std::int32_t steps = options.runs > 1 ? options.runs : 0;
    const std::vector<float> stored = state.results.predictions.snapshot();
    if (options.json) {
        nlohmann::json values = nlohmann::json::array();
        for (std::size_t k = 1; k < stored.size(); ++k) {
            values.push_back(floatJson(stored[k]));
        }
        nlohmann::json report = {
            {"inputs", state.network.inputCount()},
            {"outputs", m},
            {"records", outcome.records},
            {"partialValues", outcome.partialValues},
            {"notANumber", outcome.badValue > 0 ? nlohmann::json{{"value", outcome.badValue}, {"line", outcome.badLine}}
                                                : nlohmann::json(nullptr)},
            {"forecastSteps", steps},
            {"values", values},
            {"result", options.result},
        };
        std::printf("%s\n", report.dump().c_str());
        return success();
    }
    std::printf("records propagated: %lld (inputs per record: %d, outputs: %d)\n",
                static_cast<long long>(outcome.records), int(state.network.inputCount()), int(m));
    if (outcome.partialValues > 0) {
        std::printf("the last record is partial: its values (%d) are echoed without outputs\n",
                    int(outcome.partialValues));
    }
    if (steps > 0) {
        std::printf("forecast steps from the last record: %d; they replace the records in the result file\n",
                    int(steps));
    }
    std::printf("results written to %s\n", options.result.c_str());
    return success();
}

}  // namespace

void bindPropagateCommand(CommandLine& commandLine) {
    auto options = std::make_shared<PropagateOptions>();
    PropagateOptions& o = *options;
    commandLine
        .add("propagate",
             "Open a structure/weight file and run every record of a propagation data file through the "
             "network into a result file. With --runs above 1, a forecast of that many steps follows "
             "from the last record (each step feeds the outputs back as the newest inputs) and "
             "replaces the result file. A value that is not a number ends the data file there.")
        .text("--structure", o.structure, "structure/weight file to open", kRequired)
        .text("--data", o.data, "propagation data file: records of as many values as the network has inputs", kRequired)
        .text("--result", o.result, "result file to write", kRequired)
        .int16("--runs", o.runs, "forecast steps after the propagation; 1 or less: none (default 1)")
        .flag("--json", o.json, "print the report as one JSON object")
        .runs([options] { return runPropagate(*options); });
}

}  // namespace quarvel::cli
