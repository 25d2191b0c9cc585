#include "datafiles/run_results.h"

#include <algorithm>

#include "datafiles/file_io.h"

namespace quarvel {

namespace {

void copyOut(const std::vector<Matrix>& vectors, std::vector<std::vector<float>>& out) {
    out.reserve(vectors.size());
    for (const Matrix& v : vectors) {
        out.emplace_back(v.block.data(), v.block.data() + v.block.size());
    }
}

void copyIn(const std::vector<std::vector<float>>& saved, std::vector<Matrix>& vectors) {
    for (std::size_t l = 0; l < saved.size() && l < vectors.size(); ++l) {
        std::copy(saved[l].begin(), saved[l].end(), vectors[l].block.data());
    }
}

}  // namespace

LayerValues::LayerValues(const Network& net) {
    copyOut(net.netInputs, netInputs_);
    copyOut(net.outputs, outputs_);
}

void LayerValues::restore(Network& net) const {
    copyIn(netInputs_, net.netInputs);
    copyIn(outputs_, net.outputs);
}

Status commitRunResults(Network& net, PredictionStore& predictions, const LayerValues& before, const std::string& path,
                        const std::string& content, const std::vector<float>& values) {
    // Room first: once the file is written, storing the values cannot fail.
    Status s = predictions.reserve(values.size());
    if (s) {
        s = writeFileAtomically(path, content);
    }
    if (!s) {
        before.restore(net);
        return s;
    }
    return predictions.append(values);
}

}  // namespace quarvel
