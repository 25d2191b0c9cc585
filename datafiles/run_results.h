// What the operations that run the network and write a file (propagation,
// forecast, virtual propagation) share: the results take effect together or
// not at all, and the header line that result and virtual result files share.
// On a failure the network's layer values, the predictions and
// an earlier file of the name are as they were.
#pragma once

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "engine/network.h"
#include "engine/prediction_store.h"
#include "engine/status.h"

namespace quarvel {

class LineReader;

// Between the last input and the first output of a result line: the input's
// own blank and these nine make ten.
inline constexpr const char* kResultSeparator = "         ";

// The first line of a result or virtual result file, "n m": its counts of
// inputs and outputs, read from `lines`. They must be whole numbers within
// what a network has: 0 to 2147483646 inputs (the input layer also holds the
// bias unit) and 1 to 2147483647 outputs. Fails with BadShape naming the file
// and line 1 (and the value, when the line holds two numbers of which one is
// not such a count).
Status readResultCounts(LineReader& lines, std::int32_t& n, std::int32_t& m);

// The values of every layer's net inputs and outputs, kept so that an
// operation that runs the network can put them back when it fails.
class LayerValues {
public:
    explicit LayerValues(const Network& net);
    void restore(Network& net) const;

private:
    std::vector<std::vector<float>> netInputs_;
    std::vector<std::vector<float>> outputs_;
};

// Writes `content` as `path` (atomically) and appends `values` to
// `predictions`; when either cannot be done, neither is, and `net` gets the
// values of `before` back. Fails with CannotWrite or OutOfMemory.
Status commitRunResults(Network& net, PredictionStore& predictions, const LayerValues& before, const std::string& path,
                        const std::string& content, const std::vector<float>& values);

// Runs `work(before)` with the network's values kept in `before`; when memory
// runs out on the way they are put back and OutOfMemory names `file`.
template <typename Work>
Status runKeepingLayerValues(Network& net, const std::string& file, Work work) {
    std::optional<LayerValues> before;
    try {
        before.emplace(net);
        return work(*before);
    } catch (const std::bad_alloc&) {
        if (before) {
            before->restore(net);
        }
        return Error{ErrorKind::OutOfMemory, file, 0, 0, "not enough memory for the results", kExitTrainingData};
    }
}

}  // namespace quarvel
