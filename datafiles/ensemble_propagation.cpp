/*
 * Feeds the same inputs to several networks and writes the mean of their outputs, for each record
 * of a data file or for a forecast of several steps. runEnsemblePropagation checks the members,
 * lets propagateRecords go through the file and, for more than one run, lets forecastSteps go on
 * from the input and mean that the last record left. Both build the result as text in memory, and
 * the file is written in one go at the end. The networks serve as working space: propagateMean
 * overwrites their layers on each call.
 */
#include "datafiles/ensemble_propagation.h"

#include "datafiles/file_io.h"
#include "datafiles/number_text.h"
#include "datafiles/run_results.h"
#include "engine/forward_pass.h"

namespace quarvel {

namespace {

Error badShape(const std::string& detail, const std::string& file = "") {
    return Error{ErrorKind::BadShape, file, 0, 0, detail};
}

std::string shape(const Network& net) {
    return std::to_string(net.inputCount()) + " inputs and " + std::to_string(net.outputCount()) + " outputs";
}

}  // namespace

// The order of the checks matters: the empty case comes before members[0] is touched, and the
// shapes are compared before the first member is taken to stand for all in the last two checks.
Status checkEnsembleMembers(const std::vector<Network>& members, std::int16_t runs,
                            const std::vector<std::string>& files) {
    if (members.empty()) {
        return badShape("an ensemble needs at least one network");
    }
    // File names are used only when there is one for each member; with any other number the
    // messages speak of the networks in general, and files[k] is not indexed.
    const bool named = files.size() == members.size();
    const Network& first = members[0];
    const std::int32_t n = first.inputCount(), m = first.outputCount();
    for (std::size_t k = 1; k < members.size(); ++k) {
        const Network& net = members[k];
        if (net.inputCount() == n && net.outputCount() == m) {
            continue;
        }
        if (named) {
            return badShape("holds a network of " + shape(net) + ", unlike " + files[0] + " (" + shape(first) +
                                "): the networks of an ensemble must have the same inputs and outputs",
                            files[k]);
        }
        return badShape("the networks of an ensemble must have the same inputs and outputs: " + std::to_string(n) +
                        " and " + std::to_string(m) + " against " + std::to_string(net.inputCount()) + " and " +
                        std::to_string(net.outputCount()));
    }
    // propagateRecords relies on this: with no inputs it would never try to read, and so would
    // never find the end of the data.
    if (n < 1) {
        return named ? badShape(
                           "cannot be propagated: the network has no inputs (its input layer is the bias unit "
                           "alone)",
                           files[0])
                     : badShape("cannot propagate: the networks have no inputs");
    }
    // Also guards the unsigned n - m in forecastSteps, which would wrap with more outputs than
    // inputs. A network of 2 inputs and 3 outputs is refused for 2 runs but accepted for 1.
    if (runs > 1 && m > n) {
        const std::string why = "a forecast feeds the outputs back as inputs, so it needs no more outputs than inputs";
        return named ? badShape("holds a network of " + shape(first) + "; " + why, files[0])
                     : badShape(why + "; the networks have " + std::to_string(n) + " inputs and " + std::to_string(m) +
                                " outputs");
    }
    return success();
}

namespace {

// Runs every member on `input` (n values) and puts their mean into `mean`.
void propagateMean(std::vector<Network>& members, const std::vector<float>& input, std::vector<float>& mean) {
    std::vector<double> sums(mean.size(), 0.0);
    for (Network& net : members) {
        Matrix& layer = net.outputs.front();
        // Element 0 is the bias unit and is set to 1, so input j belongs in element j + 1. The
        // output layer has no such shift.
        layer[0] = 1.0f;
        for (std::size_t j = 0; j < input.size(); ++j) {
            layer[std::int32_t(j) + 1] = input[j];
        }
        forwardPass(net);
        for (std::size_t i = 0; i < mean.size(); ++i) {
            sums[i] += double(net.outputs.back()[std::int32_t(i)]);
        }
    }
    for (std::size_t i = 0; i < mean.size(); ++i) {
        mean[i] = ensembleMean(sums[i], members.size());
    }
}

std::string header(std::size_t n, std::size_t m) {
    return std::to_string(n) + " " + std::to_string(m);
}

// The records that `scan` reads; `input` and `mean` end as the last record
// leaves them.
std::string propagateRecords(std::vector<Network>& members, NumberScanner& scan, std::vector<float>& input,
                             std::vector<float>& mean, std::vector<float>& values, PropagationOutcome& result) {
    std::string content = header(input.size(), mean.size());
    for (;;) {
        // The line is begun before it is known whether another record follows, so data ending on a
        // whole record leaves the text with a closing line break.
        content += '\n';
        std::size_t j = 0;
        for (; j < input.size(); ++j) {
            if (!readRecordValue(scan, input[j], result)) {
                break;
            }
            appendValue(content, input[j]);
        }
        if (j < input.size()) {
            result.partialValues = std::int32_t(j);
            return content;
        }
        propagateMean(members, input, mean);
        content += kResultSeparator;
        for (float v : mean) {
            appendValue(content, v);
            values.push_back(v);
        }
        ++result.records;
    }
}

// Needs `input` and `mean` from the last record, and replaces both at each step, so that each mean
// enters the next step's input.
std::string forecastSteps(std::vector<Network>& members, std::int16_t runs, std::vector<float>& input,
                          std::vector<float>& mean, std::vector<float>& values) {
    const std::size_t n = input.size(), m = mean.size();
    std::string content = header(n, m) + "\n";
    for (std::int32_t step = 0; step < runs; ++step) {
        for (std::size_t j = 0; j < n; ++j) {
            // Shifts the inputs down by m and puts the last mean in the m places freed at the end.
            // With n = 3 and m = 1, inputs 5 6 7 and mean 8 become 6 7 8. Going upwards allows
            // this in place, since input[j + m] is read before it is overwritten.
            input[j] = j < n - m ? input[j + m] : mean[j - (n - m)];
            appendValue(content, input[j]);
        }
        propagateMean(members, input, mean);
        content += '\n';
        for (float v : mean) {
            appendValue(content, v);
            values.push_back(v);
        }
        content += "\n##########################\n";
    }
    return content;
}

}  // namespace

Status runEnsemblePropagation(std::vector<Network>& members, const std::string& dataFileName,
                              const std::string& resultFileName, std::int16_t runs, std::vector<float>& values,
                              PropagationOutcome* outcome) {
    if (Status s = checkEnsembleMembers(members, runs); !s) {
        return s;
    }
    std::ifstream in;
    if (Status s = openTextFile(dataFileName, in); !s) {
        return s;
    }
    NumberScanner scan(in);
    const Network& first = members.front();
    // The input and mean start from the layer values the networks already hold, so a forecast has
    // a starting point even when the data file holds no record.
    std::vector<float> input(std::size_t(first.inputCount()));
    for (std::size_t j = 0; j < input.size(); ++j) {
        input[j] = first.outputs.front()[std::int32_t(j) + 1];
    }
    std::vector<float> mean(std::size_t(first.outputCount()));
    std::vector<double> sums(mean.size(), 0.0);
    for (const Network& net : members) {
        for (std::size_t i = 0; i < mean.size(); ++i) {
            sums[i] += double(net.outputs.back()[std::int32_t(i)]);
        }
    }
    for (std::size_t i = 0; i < mean.size(); ++i) {
        mean[i] = ensembleMean(sums[i], members.size());
    }
    PropagationOutcome result;
    std::vector<float> written;
    // Runs for a forecast too, as it moves `input` and `mean` on to the last record; only its text
    // is then replaced.
    std::string content = propagateRecords(members, scan, input, mean, written, result);
    if (runs > 1) {
        content = forecastSteps(members, runs, input, mean, written);
    }
    if (Status s = writeFileAtomically(resultFileName, content); !s) {
        return s;
    }
    // The caller's `values` and `outcome` are set only after the file is written, so a failure
    // leaves both as they were.
    values = std::move(written);
    if (outcome != nullptr) {
        *outcome = result;
    }
    return success();
}

}  // namespace quarvel
