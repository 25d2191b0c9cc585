// What a command may change, taken whole, so that a check of "nothing
// changed" compares one value: the shell's codes and locks, the network's
// shape, weights and layer values, the patterns, the learning values and
// counters, the results, the names and settings, and the bytes of files.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "tests/support/temp_dir.h"

namespace quarvel::shell::testing {

struct Snapshot {
    std::vector<std::string> lines;  // one "name: value" line per item, for a readable difference
    bool operator==(const Snapshot&) const = default;
};

inline std::string floatBytes(const float* values, std::size_t n) {
    std::string text;
    for (std::size_t k = 0; k < n; ++k) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &values[k], sizeof bits);
        text += std::to_string(bits) + " ";
    }
    return text;
}

inline std::string matrices(const std::vector<Matrix>& ms) {
    std::string text;
    for (const Matrix& m : ms) {
        text += std::to_string(m.rows) + "x" + std::to_string(m.cols) + "[" +
                floatBytes(m.block.data(), m.block.size()) + "] ";
    }
    return text;
}

inline Snapshot snapshot(const Shell& shell, const std::vector<std::string>& files = {}) {
    const AppState& s = shell.state;
    Snapshot out;
    auto add = [&](const std::string& name, const std::string& value) {
        out.lines.push_back(name + ": " + value);
    };
    add("commandState", std::to_string(shell.commandState));
    std::string locks;
    for (const auto lock : shell.menuLocks) {
        locks += std::to_string(lock);
    }
    add("menuLocks", locks);
    std::string sizes;
    for (const auto size : s.network.layerSizes) {
        sizes += std::to_string(size) + " ";
    }
    add("layerSizes", sizes);
    add("weights", matrices(s.network.weights));
    add("outputs", matrices(s.network.outputs));
    add("savedOutputs", matrices(s.network.savedOutputs));
    add("patterns", std::to_string(s.patterns.patternCount) + "x" + std::to_string(s.patterns.width) + " at " +
                        std::to_string(s.patterns.cursor) + " [" +
                        floatBytes(s.patterns.values.data(), s.patterns.valueCount()) + "]");
    const float learning[] = {s.learnRate.load(),     s.errorTolerance.load(), s.toleranceStep.load(),
                              s.learnRateStep.load(), s.maxError.load(),       s.lastMaxError.load()};
    add("learning and errors", floatBytes(learning, 6));
    add("counters", std::to_string(s.cycleCount.load()) + " " + std::to_string(s.historyLength.load()) + " " +
                        std::to_string(s.virtualRunNumber.load()) + " " + std::to_string(s.virtualRuns.load()) + " " +
                        std::to_string(s.maxCycles.load()));
    const std::vector<float> predictions = s.predictions.snapshot();
    add("predictions", floatBytes(predictions.data(), predictions.size()));
    add("propagationRuns", std::to_string(s.propagationRuns));
    add("realResults", floatBytes(s.realResults.data(), s.realResults.size()) + "read " +
                           std::to_string(s.realResultsRead) + " of " + std::to_string(s.realResultCount));
    add("files", s.structureFileName + " | " + s.trainingFileName + " | " + s.propagationFileName + " | " +
                     s.resultFileName + " | " + s.virtualResultFileName.get() + " | " + s.realResultFileName);
    add("settings", std::to_string(s.languageOffset) + " " + std::to_string(s.rangeFrom) + " " +
                        std::to_string(s.rangeTo) + " " + std::to_string(s.rangeStep) + " " +
                        std::to_string(s.gridColumns) + " " + std::to_string(s.gridRows) + " " +
                        std::to_string(s.threadPriorityClass) + " " + std::to_string(s.threadPriorityDelta));
    add("forecastInputPrepared", s.forecastInputPrepared.load() ? "yes" : "no");
    for (const std::string& file : files) {
        add("file " + file, quarvel::test::readFile(file));
    }
    return out;
}

inline void PrintTo(const Snapshot& s, std::ostream* out) {
    for (const std::string& line : s.lines) {
        *out << "\n  " << line;
    }
}

}  // namespace quarvel::shell::testing
