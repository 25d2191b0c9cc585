// Trains a 2-3-1 network on patterns held in memory, saves it, opens it
// again and propagates one input. Usage: embed [structure file to write]
#include <algorithm>
#include <cstdio>
#include <string>

#include "datafiles/structure_file.h"
#include "engine/create_network.h"
#include "engine/forward_pass.h"
#include "training/training_cycles.h"

using namespace quarvel;

int main(int argc, char** argv) {
    const std::string file = argc > 1 ? argv[1] : "embed.str";
    // 2 inputs, a hidden layer of 3 units (its bias unit counted), 1 output.
    const NetworkEntries entries{
        .layerCountEntry = 3, .inputCountEntry = 2, .outputCountEntry = 1, .hiddenSizes = {3}, .randomSeed = 7};
    LearningValues learning{.enteredLearnRate = 2.0f, .enteredTolerance = 0.05f};  // at most 4000 cycles
    // Four patterns: two inputs, then the target.
    const float data[] = {0.1f, 0.1f, 0.1f, 0.1f, 0.9f, 0.5f, 0.9f, 0.1f, 0.5f, 0.9f, 0.9f, 0.9f};
    Network net, opened;
    Results results;
    PatternBuffer patterns;
    TrainingProgress progress;
    float learnRate = 0.0f;
    if (patterns.values.allocate(std::size(data))) {  // if not, training refuses the empty buffer
        std::copy(std::begin(data), std::end(data), patterns.values.data());
        patterns.patternCount = 4;
        patterns.width = 3;
    }
    resetTrainingProgress(progress, patterns);
    Status s = createNetwork(entries, net, learning, results);
    if (s) {
        s = runTrainingCycles(net, patterns, learning, progress, "(patterns in memory)");
    }
    if (s) {
        s = saveStructureFile(file, net, learning.learnRate);
    }
    if (s) {
        s = readStructureFile(file, opened, learnRate);
    }
    if (!s) {
        std::fprintf(stderr, "%s\n", describe(s.error()).c_str());
        return 1;
    }
    opened.outputs[0][0] = 1.0f;  // the bias unit, then the two inputs
    opened.outputs[0][1] = 0.9f;
    opened.outputs[0][2] = 0.1f;
    forwardPass(opened);
    std::printf("%d cycles; %s gives 0.9 0.1 -> %f\n", int(progress.cycleCount), file.c_str(),
                double(opened.outputs.back()[0]));
}
