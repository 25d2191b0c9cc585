// Training throughput of QUARVEL against FANN: one cycle of online
// back-propagation over 1000 patterns per iteration, the same initial weights
// and patterns for both, reported as connection updates per second (cups).
//
//   quarvel-bench                          every case and the summary table
//   quarvel-bench --benchmark_filter=200   the cases of one shape
// Each case runs five times (--benchmark_repetitions); the console shows the
// medians, the summary table the best repetition.
#include <benchmark/benchmark.h>
#include <fann.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "datafiles/training_set.h"
#include "engine/app_state.h"
#include "engine/create_network.h"
#include "engine/forward_pass.h"
#include "engine/kernels.h"
#include "training/error_history.h"
#include "training/training_cycles.h"

namespace {

using namespace quarvel;
using bench::Patterns;

struct Shape {
    int inputs;
    int hidden;  // logistic hidden units, the bias unit not counted
    int outputs;

    std::string name() const {
        return std::to_string(inputs) + "-" + std::to_string(hidden) + "-" + std::to_string(outputs);
    }
    // The connections that influence an output: our hidden bias unit's own
    // weights do not, and FANN has no such unit.
    double connections() const { return double(inputs + 1) * hidden + double(hidden + 1) * outputs; }
};

constexpr Shape kShapes[] = {{5, 8, 1}, {12, 8, 1}, {10, 20, 1}, {50, 100, 10}, {200, 400, 50}};
constexpr int kPatterns = 1000;
constexpr float kLearnRate = 0.2f;
constexpr std::int16_t kWeightSeed = 1;

// Our network as the New chain builds it (hidden size counts its bias unit),
// with the patterns in its buffer.
std::unique_ptr<AppState> makeQuarvel(const Shape& shape, const Patterns& patterns) {
    auto state = std::make_unique<AppState>();
    state->entries.layerCountEntry = 3;
    state->entries.inputCountEntry = std::int16_t(shape.inputs);
    state->entries.hiddenSizes[0] = std::int16_t(shape.hidden + 1);
    state->entries.outputCountEntry = std::int16_t(shape.outputs);
    state->entries.randomSeed = kWeightSeed;
    state->learning.enteredLearnRate = kLearnRate;
    state->learning.enteredTolerance = 0.0f;  // every pattern is learned
    if (!createNetwork(state->entries, state->network, state->learning, state->results).ok()) {
        return nullptr;
    }
    if (!bench::loadPatterns(state->patterns, patterns, shape.inputs, shape.outputs)) {
        return nullptr;
    }
    state->learning.maxCycles.store(0);  // one cycle per run
    return state;
}

// FANN's neurons are numbered through all layers, each layer's bias neuron
// last; ours is unit 0 of its layer. Copies our weights into FANN connection
// by connection.
void copyWeights(const Network& net, const Shape& shape, fann* ann) {
    const unsigned count = fann_get_total_connections(ann);
    std::vector<fann_connection> connections(count);
    fann_get_connection_array(ann, connections.data());
    const unsigned firstHidden = unsigned(shape.inputs) + 1;
    const unsigned firstOutput = firstHidden + unsigned(shape.hidden) + 1;
    for (fann_connection& c : connections) {
        if (c.to_neuron < firstOutput) {
            const unsigned to = c.to_neuron - firstHidden + 1;  // our hidden unit 1..H
            const unsigned from = c.from_neuron == unsigned(shape.inputs) ? 0 : c.from_neuron + 1;
            c.weight = net.weights[0].at(std::int32_t(to), std::int32_t(from));
        } else {
            const unsigned to = c.to_neuron - firstOutput;
            const unsigned from =
                c.from_neuron == firstHidden + unsigned(shape.hidden) ? 0 : c.from_neuron - firstHidden + 1;
            c.weight = net.weights[1].at(std::int32_t(to), std::int32_t(from));
        }
    }
    if (count <= 20000) {
        fann_set_weight_array(ann, connections.data(), count);
    } else {
        // fann_set_weight_array searches the whole network for every
        // connection; fann_get_connection_array lists the weight array in its
        // own order, so the large networks are written in that order.
        for (unsigned k = 0; k < count; ++k) {
            ann->weights[k] = connections[k].weight;
        }
    }
}

fann* makeFann(const Shape& shape, const Network& net) {
    fann* ann = fann_create_standard(3, unsigned(shape.inputs), unsigned(shape.hidden), unsigned(shape.outputs));
    if (ann == nullptr) {
        return nullptr;
    }
    // FANN_SIGMOID is 1 / (1 + exp(-2 s x)): steepness 0.5 is the logistic.
    fann_set_activation_function_hidden(ann, FANN_SIGMOID);
    fann_set_activation_function_output(ann, FANN_SIGMOID);
    fann_set_activation_steepness_hidden(ann, 0.5f);
    fann_set_activation_steepness_output(ann, 0.5f);
    fann_set_train_error_function(ann, FANN_ERRORFUNC_LINEAR);
    fann_set_training_algorithm(ann, FANN_TRAIN_INCREMENTAL);
    fann_set_learning_momentum(ann, 0.0f);
    fann_set_learning_rate(ann, kLearnRate);
    copyWeights(net, shape, ann);
    return ann;
}

// Both start from the same function: the outputs of the first pattern agree
// to float rounding. Anything else means the weights were not copied right.
bool sameStart(AppState& state, const Shape& shape, const Patterns& patterns, fann* ann) {
    state.patterns.cursor = 0;
    feedNextPattern(state.network, state.patterns);
    forwardPass(state.network);
    state.patterns.cursor = 0;
    std::vector<fann_type> input(patterns.inputs.begin(), patterns.inputs.begin() + shape.inputs);
    const fann_type* out = fann_run(ann, input.data());
    for (int k = 0; k < shape.outputs; ++k) {
        if (std::fabs(out[k] - state.network.outputs[2][k]) > 1e-4f) {
            return false;
        }
    }
    return true;
}

struct Case {
    Shape shape;
    Patterns patterns;
    std::unique_ptr<AppState> quarvel;
    fann* ann = nullptr;
    bool ready = false;
};

// One set-up per shape for the whole run: FANN's weight copy is slow for
// the large networks.
Case& caseFor(const Shape& shape) {
    static std::map<std::string, std::unique_ptr<Case>> cases;
    auto& slot = cases[shape.name()];
    if (!slot) {
        slot = std::make_unique<Case>();
        slot->shape = shape;
        slot->patterns = bench::makePatterns(kPatterns, shape.inputs, shape.outputs);
        slot->quarvel = makeQuarvel(shape, slot->patterns);
        if (slot->quarvel) {
            slot->ann = makeFann(shape, slot->quarvel->network);
        }
        slot->ready = slot->ann != nullptr && sameStart(*slot->quarvel, shape, slot->patterns, slot->ann);
    }
    return *slot;
}

void setCounters(benchmark::State& st, const Shape& shape) {
    st.counters["cups"] =
        benchmark::Counter(shape.connections() * kPatterns, benchmark::Counter::kIsIterationInvariantRate);
}

void trainQuarvel(benchmark::State& st, Shape shape, Kernels kernels) {
    Case& c = caseFor(shape);
    if (!c.ready) {
        st.SkipWithError("the networks could not be set up alike");
        return;
    }
    setKernelChoice(kernels);
    AppState& state = *c.quarvel;
    for (auto _ : st) {
        resetTrainingProgress(state.progress, state.patterns);
        resetErrorHistory(state.progress);
        if (!runTrainingCycles(state.network, state.patterns, state.learning, state.progress,
                               state.files.trainingFileName)
                 .ok()) {
            st.SkipWithError("training refused");
            break;
        }
        benchmark::DoNotOptimize(state.network.weights[1].block.data());
    }
    setKernelChoice(avx2Supported() ? Kernels::Avx2 : Kernels::Scalar);
    setCounters(st, shape);
}

void trainFann(benchmark::State& st, Shape shape) {
    Case& c = caseFor(shape);
    if (!c.ready) {
        st.SkipWithError("the networks could not be set up alike");
        return;
    }
    std::vector<fann_type> inputs(c.patterns.inputs.begin(), c.patterns.inputs.end());
    std::vector<fann_type> targets(c.patterns.targets.begin(), c.patterns.targets.end());
    for (auto _ : st) {
        for (int k = 0; k < kPatterns; ++k) {
            fann_train(c.ann, inputs.data() + std::size_t(k) * shape.inputs,
                       targets.data() + std::size_t(k) * shape.outputs);
        }
        benchmark::DoNotOptimize(c.ann->weights);
    }
    setCounters(st, shape);
}

// The console output plus, at the end, one line per shape with both
// throughputs and their ratio.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The console shows the medians; the summary takes the best
        // repetition.
        ConsoleReporter::ReportRuns(bench::medians(runs));
        for (const Run& run : runs) {
            const auto cups = run.counters.find("cups");
            if (run.error_occurred || cups == run.counters.end() || run.run_type != Run::RT_Iteration) {
                continue;
            }
            const std::string name = run.benchmark_name();
            const auto first = name.find('/');
            const auto second = name.find('/', first + 1);
            if (first == std::string::npos || second == std::string::npos) {
                continue;
            }
            // The best of the repetitions: other work on the machine only
            // ever slows a run down.
            double& best = results_[name.substr(second + 1, name.find('/', second + 1) - second - 1)]
                                   [name.substr(first + 1, second - first - 1)];
            best = std::max(best, double(cups->second.value));
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nBest repetition of each case; ratio = quarvel / fann.\n");
        std::printf("%-12s %16s %16s %16s %8s\n", "shape", "quarvel cups", "scalar cups", "fann cups", "ratio");
        for (const Shape& shape : kShapes) {
            auto& r = results_[shape.name()];
            const double ours = r["quarvel"];
            const double fann = r["fann"];
            std::printf("%-12s %16.4g %16.4g %16.4g %8.2f\n", shape.name().c_str(), ours, r["quarvel-scalar"], fann,
                        fann > 0 ? ours / fann : 0.0);
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> results_;
};

}  // namespace

int main(int argc, char** argv) {
    for (const Shape& shape : kShapes) {
        const std::string name = shape.name();
        // quarvel: the kernels the program picks on this CPU.
        const Kernels fastest = avx2Supported() ? Kernels::Avx2 : Kernels::Scalar;
        benchmark::RegisterBenchmark(("Train/quarvel/" + name).c_str(), trainQuarvel, shape, fastest)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Train/quarvel-scalar/" + name).c_str(), trainQuarvel, shape, Kernels::Scalar)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Train/fann/" + name).c_str(), trainFann, shape)->Unit(benchmark::kMillisecond);
    }
    // Five repetitions of at least 0.2 s each unless the command line says
    // otherwise: a shared machine slows single runs down by chance.
    SummaryReporter reporter;
    return bench::runBenchmarks(argc, argv, {"--benchmark_repetitions=5", "--benchmark_min_time=0.2"}, reporter);
}
