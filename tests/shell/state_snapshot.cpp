/*
 * Turns the values of a shell and its state into text under fixed names, and adds the contents of
 * chosen files, so that two moments can be compared entry by entry. snapshot() fills the maps,
 * using small helpers that write floats and number lists as text. differences() then walks the
 * earlier snapshot, looks up each entry in the later one and writes a line for each that changed.
 */
#include "tests/shell/state_snapshot.h"

#include <cstring>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace quarvel::shell::testing {

namespace {

// Floats by their bits, so that -0, NaN and the last bit count.
std::string bits(float v) {
    std::uint32_t u = 0;
    // Copying the bytes is the well-defined way to see a float's bits; reading it through an
    // integer pointer would break the aliasing rules.
    std::memcpy(&u, &v, sizeof u);
    std::ostringstream out;
    // The stream prints six significant digits by default, so neighbouring floats can look alike
    // in decimal; the hex part still tells them apart. For example, 0.5 gives "0.5 (0x3f000000)"
    // and -0 gives "-0 (0x80000000)".
    out << v << " (0x" << std::hex << u << ")";
    return out.str();
}

// A count of 0 gives an empty text and never touches the pointer, so data() of an empty vector may
// be passed.
std::string floats(const float* values, std::size_t count) {
    std::string text;
    for (std::size_t k = 0; k < count; ++k) {
        text += bits(values[k]) + " ";
    }
    return text;
}

// Works for any range whose elements std::to_string accepts; 0, 1, 1 becomes "0 1 1 ".
template <typename Range>
std::string list(const Range& range) {
    std::string text;
    for (const auto& v : range) {
        text += std::to_string(v) + " ";
    }
    return text;
}

}  // namespace

// The atomic members are loaded one after another, so the result describes a single moment only
// while no other thread is changing the state.
StateSnapshot snapshot(const Shell& shell, const std::vector<std::string>& files) {
    const AppState& s = shell.state;
    StateSnapshot snap;
    // Each name must be used once: assigning to a name again would silently replace the earlier
    // value and drop it from the comparison.
    auto& v = snap.values;
    v["commandState"] = std::to_string(shell.commandState);
    v["menuLocks"] = list(shell.menuLocks);
    v["layerIndex"] = std::to_string(shell.layerIndex);

    v["structureFileName"] = s.files.structureFileName;
    v["trainingFileName"] = s.files.trainingFileName;
    v["propagationFileName"] = s.files.propagationFileName;
    v["resultFileName"] = s.files.resultFileName;
    v["realResultFileName"] = s.files.realResultFileName;
    v["virtualResultFileName"] = s.files.virtualResultFileName.get();

    v["layerCountEntry"] = std::to_string(s.entries.layerCountEntry);
    v["inputCountEntry"] = std::to_string(s.entries.inputCountEntry);
    v["outputCountEntry"] = std::to_string(s.entries.outputCountEntry);
    v["hiddenSizes"] = list(s.entries.hiddenSizes);
    v["randomSeed"] = std::to_string(s.entries.randomSeed);
    v["randomSeedValue"] = bits(s.entries.randomSeedValue);
    v["observationCount"] = std::to_string(s.entries.observationCount);

    v["learnRate"] = bits(s.learning.learnRate.load());
    v["errorTolerance"] = bits(s.learning.errorTolerance.load());
    v["enteredLearnRate"] = bits(s.learning.enteredLearnRate);
    v["enteredTolerance"] = bits(s.learning.enteredTolerance);
    v["toleranceStep"] = bits(s.learning.toleranceStep.load());
    v["learnRateStep"] = bits(s.learning.learnRateStep.load());
    v["maxCycles"] = std::to_string(s.learning.maxCycles.load());

    v["cycleCount"] = std::to_string(s.progress.cycleCount.load());
    v["historyLength"] = std::to_string(s.progress.historyLength.load());
    v["maxError"] = bits(s.progress.maxError.load());
    v["lastMaxError"] = bits(s.progress.lastMaxError.load());

    v["layerCount"] = std::to_string(s.network.layerCount);
    v["layerSizes"] = list(s.network.layerSizes);
    std::string weights;
    for (const Matrix& m : s.network.weights) {
        // The bar ends each matrix, so the same numbers split differently do not look equal: {1,
        // 2} {3} and {1} {2, 3} place it differently. An empty matrix still leaves its bar.
        weights += floats(m.block.data(), m.block.size()) + "| ";
    }
    v["weights"] = weights;
    // The layers' values: a failed run must put them back.
    std::string outputs;
    for (const Matrix& m : s.network.outputs) {
        outputs += floats(m.block.data(), m.block.size()) + "| ";
    }
    v["outputs"] = outputs;
    std::string saved;
    for (const Matrix& m : s.network.savedOutputs) {
        saved += floats(m.block.data(), m.block.size()) + "| ";
    }
    v["savedOutputs"] = saved;

    // Held in a local vector so that the pointer and the size passed on belong to the same copy.
    const std::vector<float> predictions = s.results.predictions.snapshot();
    v["predictions"] = floats(predictions.data(), predictions.size());
    v["propagationRuns"] = std::to_string(s.results.propagationRuns);
    v["realResults"] = floats(s.results.realResults.data(), s.results.realResults.size());
    v["realResultsRead"] = std::to_string(s.results.realResultsRead);
    v["realResultCount"] = std::to_string(s.results.realResultCount);
    v["virtualRunNumber"] = std::to_string(s.results.virtualRunNumber.load());
    v["forecastInputPrepared"] = s.results.forecastInputPrepared.load() ? "yes" : "no";

    const Settings& settings = s.settings;
    // Nine settings share one entry, so a difference shows both whole rows and the position tells
    // which setting changed; the first number is languageOffset. The array's size has to grow with
    // the list.
    v["settings"] = list(std::array<int, 9>{
        settings.languageOffset, settings.rangeFrom, settings.rangeTo, settings.rangeStep, settings.gridColumns,
        settings.gridRows, settings.threadPriorityClass, settings.threadPriorityDelta, settings.virtualRuns.load()});

    v["patternCount"] = std::to_string(s.patterns.patternCount);
    v["patternWidth"] = std::to_string(s.patterns.width);
    v["patternCursor"] = std::to_string(s.patterns.cursor);
    v["patterns"] = floats(s.patterns.values.data(), s.patterns.values.size());

    // A path given twice is read twice but kept once, with the later contents.
    for (const std::string& file : files) {
        snap.files[file] = quarvel::test::readFile(file);
    }
    return snap;
}

// Returns an empty text when nothing differs. Only names and paths in the earlier snapshot are
// looked up, so both snapshots should be taken with the same list of files.
std::string differences(const StateSnapshot& before, const StateSnapshot& after) {
    std::string text;
    for (const auto& [name, value] : before.values) {
        const auto it = after.values.find(name);
        const std::string now = it == after.values.end() ? "<none>" : it->second;
        if (now != value) {
            text.append(name).append(": ").append(value).append(" -> ").append(now).append("\n");
        }
    }
    for (const auto& [path, bytes] : before.files) {
        const auto it = after.files.find(path);
        // The missing-path test comes first, since the end iterator must not be dereferenced. Only
        // the path is reported, which keeps file contents out of the failure message.
        if (it == after.files.end() || it->second != bytes) {
            text += "file " + path + " changed\n";
        }
    }
    return text;
}

}  // namespace quarvel::shell::testing
