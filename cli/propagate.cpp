#include "cli/propagate.h"

#include <algorithm>

#include "cli/report_format.h"
#include "datafiles/structure_file.h"
#include "engine/app_state.h"

namespace quarvel::cli {

Status runPropagate(const PropagateOptions& options, PropagateReport& report) {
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
    const std::vector<float> stored = state.results.predictions.snapshot();
    report = PropagateReport{
        state.network.inputCount(),
        state.network.outputCount(),
        outcome,
        options.runs > 1 ? options.runs : 0,
        std::vector<float>(stored.begin() + std::min<std::ptrdiff_t>(1, std::ptrdiff_t(stored.size())), stored.end()),
        options.data,
        options.result};
    return success();
}

std::string endedEarlyNote(const PropagateReport& r) {
    std::string out;
    if (r.outcome.badValue > 0) {
        appendf(out, "%s: value %lld (line %lld) is not a %snumber; %lld records propagated\n", r.data.c_str(),
                static_cast<long long>(r.outcome.badValue), static_cast<long long>(r.outcome.badLine),
                r.outcome.badNotFinite ? "finite " : "", static_cast<long long>(r.outcome.records));
    }
    return out;
}

nlohmann::json propagateJson(const PropagateReport& r) {
    nlohmann::json values = nlohmann::json::array();
    for (float v : r.values) {
        values.push_back(floatJson(v));
    }
    const PropagationOutcome& o = r.outcome;
    return {
        {"inputs", r.inputs},
        {"outputs", r.outputs},
        {"records", o.records},
        {"partialValues", o.partialValues},
        {"notANumber",
         o.badValue > 0 ? nlohmann::json{{"value", o.badValue}, {"line", o.badLine}} : nlohmann::json(nullptr)},
        {"forecastSteps", r.forecastSteps},
        {"values", values},
        {"result", r.result},
    };
}

std::string propagateText(const PropagateReport& r) {
    std::string out;
    appendf(out, "records propagated: %lld (inputs per record: %d, outputs: %d)\n",
            static_cast<long long>(r.outcome.records), int(r.inputs), int(r.outputs));
    if (r.outcome.partialValues > 0) {
        appendf(out, "the last record is partial: its values (%d) are echoed without outputs\n",
                int(r.outcome.partialValues));
    }
    if (r.forecastSteps > 0) {
        appendf(out, "forecast steps from the last record: %d; they replace the records in the result file\n",
                int(r.forecastSteps));
    }
    appendf(out, "results written to %s\n", r.result.c_str());
    return out;
}

}  // namespace quarvel::cli
