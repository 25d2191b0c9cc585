// evaluate: the networks trained on the windows, their mean forecasts, and
// the grid that --select scores inside the training span.
#include <algorithm>
#include <cmath>
#include <memory>

#include "cli/evaluate.h"
#include "cli/training_run.h"
#include "datafiles/number_text.h"
#include "datafiles/structure_file.h"
#include "engine/forward_pass.h"
#include "forecasting/ensemble.h"
#include "training/chains.h"

namespace quarvel::cli {

namespace {

// Trains networks on window text, turns their outputs into one mean forecast, and scores a grid of
// settings with the same two steps. trainModel prepares one state, trains a network for each seed
// from it and passes the results through structure file text; forecastSpan then runs these members
// over observed inputs. scoreCandidates splits the grid into one task per candidate and block, and
// scoreBlock trains and forecasts within a task. Forecasting overwrites the layer outputs held in
// the networks, so one set of members must not be used by two threads at once; each task trains
// its own.
Error badShape(const std::string& detail) {
    return Error{ErrorKind::BadShape, "", 0, 0, detail};
}

// The layer count adds the input and output layers to the hidden ones: one hidden size gives 3
// layers. The hidden sizes are copied and the window count narrowed to 16 bits without a check, so
// trainModel must test both limits before it calls this.
void enterSettings(const ModelSettings& m, std::int16_t inputs, std::size_t windows, AppState& state) {
    state.entries.layerCountEntry = std::int16_t(m.hidden.size() + 2);
    state.entries.inputCountEntry = inputs;
    state.entries.outputCountEntry = 1;
    std::copy(m.hidden.begin(), m.hidden.end(), state.entries.hiddenSizes.begin());
    state.entries.randomSeed = m.firstSeed;
    state.entries.observationCount = std::int16_t(windows);
    state.learning.enteredLearnRate = m.learnRate;
    state.learning.enteredTolerance = m.tolerance;
    state.learning.maxCycles = m.maxCycles;
    state.learning.penalty = m.penalty;
    state.files.trainingFileName = "the training windows";
}

// One block of the rolling origin: trained on the windows before it, the
// MSE of its one-step forecasts.
Status scoreBlock(const ModelSettings& m, const std::vector<float>& values, std::size_t inputs, std::size_t before,
                  std::size_t block, double& mse) {
    std::vector<Network> members;
    // One thread is enough here because scoreCandidates already spreads the blocks over the jobs.
    // The training text ends with the target of window before - 1, so no target of the block is
    // learned from.
    if (Status s = trainModel(m, std::int16_t(inputs), trainingText(values, inputs, before), before, 1, members); !s) {
        return s;
    }
    // The target of window i lies at inputs + i. With 12 inputs, 70 windows before and a block of
    // 10, the targets are indices 82 to 91.
    const Span span{inputs + before, inputs + before + block};
    const std::vector<float> f = forecastSpan(members, values, inputs, span);
    double squares = 0.0;
    for (std::size_t k = 0; k < f.size(); ++k) {
        const double e = double(f[k]) - double(values[span.begin + k]);
        squares += e * e;
    }
    mse = squares / double(f.size());
    return success();
}

}  // namespace

Status trainModel(const ModelSettings& settings, std::int16_t inputs, const std::string& text, std::size_t windows,
                  std::int32_t jobs, std::vector<Network>& members, std::vector<TrainingReport>* reports) {
    if (settings.hidden.size() > std::size_t(kMaxHiddenLayers)) {
        return badShape("a network has 2 to " + std::to_string(kMaxLayers) + " layers, not " +
                        std::to_string(settings.hidden.size() + 2));
    }
    if (windows > 32767) {
        return badShape("at most 32767 training windows, not " + std::to_string(windows));
    }
    AppState prepared;
    enterSettings(settings, inputs, windows, prepared);
    if (Status s = prepareNewNetworkFromText(prepared, text, prepared.files.trainingFileName); !s) {
        return s;
    }
    std::vector<std::unique_ptr<AppState>> states;
    std::vector<MemberRun> runs;
    if (Status s =
            trainSeedEnsemble(prepared, settings.firstSeed, settings.lastSeed, jobs, states, settings.holdout, &runs);
        !s) {
        return s;
    }
    if (reports != nullptr) {
        reports->clear();
        for (std::size_t k = 0; k < states.size(); ++k) {
            reports->push_back(trainingReportOf(*states[k], settings.holdout, {runs[k].end, runs[k].holdout}));
        }
    }
    // The weights as a structure file holds them, so that the forecasts are
    // those that propagate makes from the file that new writes.
    std::vector<Network> stored(states.size());
    for (std::size_t k = 0; k < states.size(); ++k) {
        const AppState& state = *states[k];
        float learnRate = 0.0f;
        if (Status s = parseStructureFile(formatStructureFile(state.network, state.learning.learnRate.load()),
                                          "the trained network", stored[k], learnRate);
            !s) {
            return s;
        }
    }
    // The members are replaced only once every network has been read back. The reports, when asked
    // for, have been replaced by then, so they can change even when this last step fails.
    members = std::move(stored);
    return success();
}

std::vector<float> forecastSpan(std::vector<Network>& members, const std::vector<float>& scaled, std::size_t inputs,
                                Span span) {
    std::string text;
    // The span must begin at or after index inputs, or t - inputs would wrap. Inputs are observed
    // values throughout, not earlier forecasts, which keeps each forecast one step ahead.
    for (std::size_t t = span.begin; t < span.end; ++t) {
        double sum = 0.0;
        for (Network& net : members) {
            Matrix& layer = net.outputs.front();
            // Slot 0 of the input layer is the bias unit, held at 1, so the inputs start at slot
            // 1, oldest first: for t = 10 and 3 inputs, slots 1 to 3 take values 7, 8 and 9. The
            // output is read from slot 0.
            layer[0] = 1.0f;
            for (std::size_t j = 0; j < inputs; ++j) {
                layer[std::int32_t(j) + 1] = scaled[t - inputs + j];
            }
            forwardPass(net);
            sum += double(net.outputs.back()[0]);
        }
        // As a result file holds the mean, and compare reads it back.
        appendValue(text, float(sum / double(members.size())));
    }
    std::vector<float> out(span.size());
    NumberScanner scan(text);
    for (float& v : out) {
        scan.readFloat(v);
    }
    return out;
}

std::vector<ModelSettings> selectionGrid(const ModelSettings& given) {
    std::vector<ModelSettings> grid;
    // Gives 3 × 3 × 2 = 18 settings. The order matters because a tie goes to the earlier
    // candidate: the smaller hidden layer first, then the weaker penalty, then the single network.
    for (const std::int16_t hidden : {std::int16_t{3}, std::int16_t{5}, std::int16_t{9}}) {
        for (const float strength : {0.0f, 1e-4f, 1e-3f}) {
            for (const std::int16_t seeds : {std::int16_t{1}, std::int16_t{8}}) {
                ModelSettings m = given;
                m.hidden = {hidden};
                // The given penalty is replaced in every candidate, also where the strength is 0.
                m.penalty =
                    strength == 0.0f ? WeightPenalty{} : WeightPenalty{PenaltyKind::Elimination, strength, 1.0f};
                // The last seed is included: 8 networks from seed 5 run to seed 12.
                m.lastSeed = std::int16_t(m.firstSeed + seeds - 1);
                grid.push_back(m);
            }
        }
    }
    return grid;
}

Status scoreCandidates(const std::vector<ModelSettings>& grid, const std::vector<float>& trainingValues,
                       std::size_t inputs, std::int32_t jobs, std::vector<Candidate>& scored) {
    const std::size_t windows = trainingValues.size() - inputs;
    const std::size_t block = std::max<std::size_t>(1, std::size_t(std::lround(double(windows) * 0.1)));
    // The earliest block needs at least 2 windows to train on. The smallest span that passes has 5
    // windows: blocks of 1, the earliest trained on 2.
    if (windows < 3 * block + 2) {
        return badShape("--select needs more training windows than " + std::to_string(windows) +
                        ": three blocks of 10 % and the windows before them");
    }
    constexpr std::size_t kBlocks = 3;
    std::vector<double> mse(grid.size() * kBlocks);
    // Consecutive tasks share a candidate: task 7 is candidate 2, fold 2. With 100 windows and
    // blocks of 10 it trains on windows 0 to 79 and forecasts 80 to 89. Each task writes only its
    // own slot of mse, so no lock is needed and the order in which tasks finish does not affect
    // the scores.
    Status s = runInParallel(mse.size(), jobs, [&](std::size_t task) {
        const std::size_t fold = task % kBlocks + 1;  // 1: the last block
        return scoreBlock(grid[task / kBlocks], trainingValues, inputs, windows - fold * block, block, mse[task]);
    });
    if (!s) {
        return s;
    }
    std::vector<Candidate> out;
    for (std::size_t c = 0; c < grid.size(); ++c) {
        double sum = 0.0;
        for (std::size_t f = 0; f < kBlocks; ++f) {
            sum += mse[c * kBlocks + f];
        }
        out.push_back({grid[c], sum / double(kBlocks)});
    }
    scored = std::move(out);
    return success();
}

}  // namespace quarvel::cli
