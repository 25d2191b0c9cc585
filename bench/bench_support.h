// What the training benchmarks share: the patterns they train on, the
// console output of the medians, and a main that adds default repetitions.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/pattern_buffer.h"

namespace quarvel::bench {

// Patterns: inputs in [0, 1), targets in [0.1, 0.9], from a fixed seed;
// pattern after pattern, its inputs before its targets.
struct Patterns {
    int count = 0;
    std::vector<float> inputs;   // count x inputs
    std::vector<float> targets;  // count x outputs
};

inline Patterns makePatterns(int count, int inputs, int outputs) {
    std::uint32_t state = 12345;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / 16777216.0f;
    };
    Patterns p;
    p.count = count;
    for (int k = 0; k < count; ++k) {
        for (int j = 0; j < inputs; ++j) {
            p.inputs.push_back(next());
        }
        for (int j = 0; j < outputs; ++j) {
            p.targets.push_back(0.1f + 0.8f * next());
        }
    }
    return p;
}

// The patterns in the buffer as a training data file puts them there; false
// when there is no memory for them.
inline bool loadPatterns(PatternBuffer& buffer, const Patterns& patterns, int inputs, int outputs) {
    buffer.width = inputs + outputs;
    buffer.patternCount = patterns.count;
    if (!buffer.values.allocate(std::size_t(patterns.count) * std::size_t(buffer.width))) {
        return false;
    }
    for (int k = 0; k < patterns.count; ++k) {
        float* v = buffer.pattern(k);
        for (int j = 0; j < inputs; ++j) {
            *v++ = patterns.inputs[std::size_t(k) * std::size_t(inputs) + std::size_t(j)];
        }
        for (int j = 0; j < outputs; ++j) {
            *v++ = patterns.targets[std::size_t(k) * std::size_t(outputs) + std::size_t(j)];
        }
    }
    return true;
}

// Of repeated runs only the medians, for the console; a single run as it is.
inline std::vector<benchmark::BenchmarkReporter::Run> medians(
    const std::vector<benchmark::BenchmarkReporter::Run>& runs) {
    using Run = benchmark::BenchmarkReporter::Run;
    std::vector<Run> shown;
    for (const Run& run : runs) {
        if (runs.size() == 1 || (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")) {
            shown.push_back(run);
        }
    }
    return shown;
}

// Runs the registered benchmarks into `reporter`, with each of `defaults`
// ("--benchmark_repetitions=3") added unless the command line gives that
// flag itself. 1 for an argument that Google Benchmark does not know.
inline int runBenchmarks(int argc, char** argv, std::initializer_list<const char*> defaults,
                         benchmark::BenchmarkReporter& reporter) {
    std::vector<char*> args(argv, argv + argc);
    std::vector<std::string> added;
    added.reserve(defaults.size());  // the pointers into it stay valid
    for (const char* flag : defaults) {
        const std::size_t name = std::strcspn(flag, "=");
        const bool given =
            std::any_of(args.begin(), args.end(), [&](const char* a) { return std::strncmp(a, flag, name) == 0; });
        if (!given) {
            added.emplace_back(flag);
            args.push_back(added.back().data());
        }
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace quarvel::bench
