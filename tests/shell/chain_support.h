// What the tests of the command chains share: a temporary folder with small
// data files, the answers a user gives in the parameter dialogs, and a
// training worker held before it runs.
#pragma once

#include <latch>
#include <memory>
#include <string>
#include <vector>

#include "datafiles/structure_file.h"
#include "engine/create_network.h"
#include "platform/testing/testing.h"
#include "resources/ids.h"
#include "resources/program_messages.h"
#include "tests/shell/test_program.h"
#include "tests/support/temp_dir.h"

namespace quarvel::shell::testing {

class ChainTest : public ShellTest {
public:
    // Four patterns of 2 inputs and 1 target.
    std::string xorFile() { return dir_.write("xor.dat", "0 0 0\n0 1 1\n1 0 1\n1 1 0\n"); }

    // A 2-3-1 network with seeded weights and learning rate 0.25, written
    // as a structure file.
    std::string xorStructureFile(std::int16_t seed) {
        NetworkEntries entries;
        entries.layerCountEntry = 3;
        entries.inputCountEntry = 2;
        entries.outputCountEntry = 1;
        entries.hiddenSizes[0] = 3;
        entries.randomSeed = seed;
        Network net;
        EXPECT_TRUE(buildNetwork(entries, net).ok());
        return dir_.write("xor.str", formatStructureFile(net, 0.25f));
    }

    // The entries 1504 stores for xor.dat: 3 layers, 2 inputs, 1 output, 4
    // observations; the hidden layer's size is left as it is.
    void enterXorEntries(AppState& state) {
        state.entries.layerCountEntry = 3;
        state.entries.inputCountEntry = 2;
        state.entries.outputCountEntry = 1;
        state.entries.observationCount = 4;
        state.files.trainingFileName = xorFile();
    }

    std::string write(const std::string& name, const std::string& content) { return dir_.write(name, content); }
    std::string file(const std::string& name) const { return dir_.file(name); }

private:
    quarvel::test::TempDir dir_;
};

inline void answerTrainingParams(const std::string& file, const std::string& observations, const std::string& layers,
                                 const std::string& inputs, const std::string& outputs, const std::string& seed) {
    using namespace resources;
    platform::test::answerNextDialog({{{kTrainingParamsFile, file},
                                       {kTrainingParamsObservations, observations},
                                       {kTrainingParamsLayers, layers},
                                       {kTrainingParamsInputs, inputs},
                                       {kTrainingParamsOutputs, outputs},
                                       {kTrainingParamsSeed, seed}},
                                      kTrainingParamsOk,
                                      {}});
}

inline void answerLearnParams(const std::string& learnRate, const std::string& tolerance,
                              const std::string& observations) {
    using namespace resources;
    platform::test::answerNextDialog({{{kLearnParamsLearnRate, learnRate},
                                       {kLearnParamsTolerance, tolerance},
                                       {kLearnParamsObservations, observations}},
                                      kLearnParamsOk,
                                      {}});
}

// Holds the next training worker at its msgTrainWorkerReady, before it
// runs, until release(): meanwhile the program has a worker that runs.
// Released at the latest when it goes, so that a test that fails early does
// not leave the worker waiting; declare it after the TestProgram.
class HeldWorker {
public:
    explicit HeldWorker(Shell& shell) {
        shell.trace = [gate = gate_, traced = shell.trace](const TraceEvent& e) {
            if (e.kind == TraceKind::Send && e.msg == resources::msgTrainWorkerReady) {
                gate->wait();
            }
            traced(e);
        };
    }
    HeldWorker(const HeldWorker&) = delete;
    HeldWorker& operator=(const HeldWorker&) = delete;
    ~HeldWorker() { release(); }

    void release() {
        if (!released_) {
            released_ = true;
            gate_->count_down();
        }
    }

private:
    std::shared_ptr<std::latch> gate_ = std::make_shared<std::latch>(1);
    bool released_ = false;
};

// Every weight, matrix after matrix.
inline std::vector<float> weightsOf(const Network& net) {
    std::vector<float> all;
    for (const Matrix& m : net.weights) {
        all.insert(all.end(), m.block.data(), m.block.data() + m.block.size());
    }
    return all;
}

}  // namespace quarvel::shell::testing
