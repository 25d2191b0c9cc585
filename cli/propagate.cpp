/*
 * Runs a propagation with one network or with the mean of several, and renders the resulting
 * report as JSON, as text and as a note on data that ended early. runPropagate picks the path by
 * the number of structure files: one goes through an AppState and runPropagationChain, any other
 * number through propagateMean. Both paths fill the same PropagateReport, so the rendering
 * functions need not know which one ran, apart from the networks count. The caller's report is
 * assigned after the last step that can fail.
 */
#include "cli/propagate.h"

#include <algorithm>

#include "cli/report_format.h"
#include "datafiles/ensemble_propagation.h"
#include "datafiles/structure_file.h"
#include "engine/app_state.h"

namespace quarvel::cli {

namespace {

// Loads every member before anything is propagated, so an unreadable structure file stops the run
// before runEnsemblePropagation is given the result file.
Status propagateMean(const PropagateOptions& options, PropagateReport& report) {
    std::vector<Network> members(options.structures.size());
    for (std::size_t k = 0; k < members.size(); ++k) {
        // Needed by the loader but dropped after each file: only the networks go into the mean.
        LearningValues learning;
        Results results;
        if (Status s = loadStructureFile(options.structures[k], members[k], learning, results); !s) {
            return s;
        }
    }
    // Checked here, where the files' names are known, so that a failure
    // names the file it is about.
    if (Status s = checkEnsembleMembers(members, options.runs, options.structures); !s) {
        return s;
    }
    PropagateReport r;
    if (Status s = runEnsemblePropagation(members, options.data, options.result, options.runs, r.values, &r.outcome);
        !s) {
        return s;
    }
    // The first member's counts are reported for the whole ensemble, which is why this comes after
    // checkEnsembleMembers has accepted the members.
    r.inputs = members[0].inputCount();
    r.outputs = members[0].outputCount();
    // A single run is plain propagation and is reported as 0 steps; 5 runs are reported as 5.
    r.forecastSteps = options.runs > 1 ? options.runs : 0;
    r.data = options.data;
    r.result = options.result;
    r.networks = std::int32_t(members.size());
    report = std::move(r);
    return success();
}

}  // namespace

Status runPropagate(const PropagateOptions& options, PropagateReport& report) {
    if (options.structures.size() != 1) {
        return propagateMean(options, report);
    }
    AppState state;
    // The chain receives no options of its own, just the state, so the file names and the number
    // of runs have to be in place before it is called.
    state.files.structureFileName = options.structures[0];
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
    // The element at index 0 is left out of the report: a stored 0, 0.4, 0.6 gives 0.4, 0.6. The
    // std::min below makes the offset 0 for an empty snapshot, where begin() + 1 would lie past
    // the end.
    const std::vector<float> stored = state.results.predictions.snapshot();
    report = PropagateReport{
        state.network.inputCount(),
        state.network.outputCount(),
        outcome,
        options.runs > 1 ? options.runs : 0,
        std::vector<float>(stored.begin() + std::min<std::ptrdiff_t>(1, std::ptrdiff_t(stored.size())), stored.end()),
        options.data,
        options.result,
        1};
    return success();
}

std::string endedEarlyNote(const PropagateReport& r) {
    std::string out;
    // badValue above 0 marks data that ended at a bad word; otherwise the note stays empty and
    // there is nothing to print.
    if (r.outcome.badValue > 0) {
        appendf(out, "%s: value %lld (line %lld) is not a %snumber; %lld records propagated\n", r.data.c_str(),
                static_cast<long long>(r.outcome.badValue), static_cast<long long>(r.outcome.badLine),
                r.outcome.badNotFinite ? "finite " : "", static_cast<long long>(r.outcome.records));
    }
    return out;
}

nlohmann::json propagateJson(const PropagateReport& r) {
    nlohmann::json values = nlohmann::json::array();
    // Goes through floatJson so that each float keeps its shortest text and a value that is not
    // finite becomes null; the array keeps its length and order either way.
    for (float v : r.values) {
        values.push_back(floatJson(v));
    }
    const PropagationOutcome& o = r.outcome;
    nlohmann::json out = {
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
    // The key appears for a mean only, so a reader of the JSON has to take its absence as one
    // network.
    if (r.networks > 1) {
        out["networks"] = r.networks;
    }
    return out;
}

std::string propagateText(const PropagateReport& r) {
    std::string out;
    appendf(out, "records propagated: %lld (inputs per record: %d, outputs: %d)\n",
            static_cast<long long>(r.outcome.records), int(r.inputs), int(r.outputs));
    // The partial record, the forecast and the mean each get a line only when they occurred; the
    // first and last lines are always written.
    if (r.outcome.partialValues > 0) {
        appendf(out, "the last record is partial: its values (%d) are echoed without outputs\n",
                int(r.outcome.partialValues));
    }
    if (r.forecastSteps > 0) {
        appendf(out, "forecast steps from the last record: %d; they replace the records in the result file\n",
                int(r.forecastSteps));
    }
    if (r.networks > 1) {
        appendf(out, "the values are the mean of the outputs of %d networks\n", int(r.networks));
    }
    appendf(out, "results written to %s\n", r.result.c_str());
    return out;
}

}  // namespace quarvel::cli
