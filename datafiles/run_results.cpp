#include "datafiles/run_results.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "datafiles/file_io.h"
#include "datafiles/text_lines.h"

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

// The blank-separated tokens of a line.
std::vector<std::string_view> tokensOf(std::string_view line) {
    std::vector<std::string_view> tokens;
    constexpr std::string_view blanks = " \t\r\v\f";
    for (std::size_t at = line.find_first_not_of(blanks); at != std::string_view::npos;
         at = line.find_first_not_of(blanks, at)) {
        const std::size_t end = std::min(line.find_first_of(blanks, at), line.size());
        tokens.push_back(line.substr(at, end - at));
        at = end;
    }
    return tokens;
}

// A token of the header read as a number: as a double, which holds every
// int exactly. False for a token that is not a number at all.
bool numberOf(std::string_view token, double& value) {
    if (!token.empty() && token.front() == '+') {
        token.remove_prefix(1);
    }
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    return error == std::errc() && end == token.data() + token.size();
}

}  // namespace

Status readResultCounts(LineReader& lines, std::int32_t& n, std::int32_t& m) {
    const std::string& file = lines.file();
    std::string line;
    if (!lines.next(line)) {
        return lines.status();
    }
    const std::vector<std::string_view> tokens = tokensOf(line);
    double values[2] = {0, 0};
    if (tokens.size() != 2 || !numberOf(tokens[0], values[0]) || !numberOf(tokens[1], values[1])) {
        return Error{ErrorKind::BadShape,
                     file,
                     0,
                     0,
                     "is not a result file: it does not begin with its counts of inputs and outputs",
                     kExitFailure};
    }
    constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
    const char* const what[2] = {"inputs", "outputs"};
    // A network has no inputs (only the bias unit) or up to one fewer than a
    // layer's largest size, and at least one output.
    const std::int64_t lowest[2] = {0, 1};
    const std::int64_t highest[2] = {most - 1, most};
    std::int32_t* const counts[2] = {&n, &m};
    for (std::size_t k = 0; k < 2; ++k) {
        const double v = values[k];
        if (!std::isfinite(v) || v != std::floor(v) || v < double(lowest[k]) || v > double(highest[k])) {
            return lineError(file, 1, ErrorKind::BadShape,
                             "the count of " + std::string(what[k]) + " '" + std::string(tokens[k]) +
                                 "' is not a whole number from " + std::to_string(lowest[k]) + " to " +
                                 std::to_string(highest[k]));
        }
        *counts[k] = std::int32_t(v);
    }
    return success();
}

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
