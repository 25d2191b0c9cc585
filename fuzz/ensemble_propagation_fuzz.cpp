// propagate with several structure files: each read, their shapes checked
// against one another, and the mean of their outputs propagated. The first
// byte gives the forecast steps (0 to 7); the rest is split at each '|' into
// one to four structure files and, last, the propagation data (at most 256
// bytes, so that an input stays cheap).
//
// Checked: a failure writes no result file and, with several files, names
// one; a success reports every member and one value per output of each
// record and step. Without a forecast each mean is that of the members
// propagated one by one, whose data reading agrees with the ensemble's;
// members that are all the same file give the file of that one network,
// forecast included; and one network through the ensemble gives the file of
// the plain chain, to the byte.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "cli/propagate.h"
#include "datafiles/ensemble_propagation.h"
#include "datafiles/structure_file.h"
#include "engine/app_state.h"
#include "fuzz/scratch.h"

namespace {

using quarvel::cli::PropagateOptions;
using quarvel::cli::PropagateReport;

constexpr std::size_t kMaxMembers = 4;
constexpr std::size_t kMaxDataBytes = 256;

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "<missing>";
    }
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

struct Run {
    quarvel::Status status;
    PropagateReport report;
    std::string result;  // the result file's text, "<missing>" when none
};

Run propagate(const std::vector<std::string>& structures, const std::string& data, const std::string& result,
              std::int16_t runs) {
    std::filesystem::remove(result);
    PropagateOptions options;
    options.structures = structures;
    options.data = data;
    options.result = result;
    options.runs = runs;
    Run run;
    run.status = quarvel::cli::runPropagate(options, run.report);
    run.result = fileText(result);
    return run;
}

bool sameValue(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

bool sameOutcome(const quarvel::PropagationOutcome& a, const quarvel::PropagationOutcome& b) {
    return a.records == b.records && a.partialValues == b.partialValues && a.badValue == b.badValue &&
           a.badLine == b.badLine && a.badNotFinite == b.badNotFinite;
}

// Every value of the ensemble is the mean of the members' values, summed in
// double in member order; each member read the data as the ensemble did.
void checkMeans(const Run& ensemble, const std::vector<Run>& singles) {
    std::vector<double> sums(ensemble.report.values.size(), 0.0);
    for (const Run& single : singles) {
        check(single.status.ok());
        check(sameOutcome(single.report.outcome, ensemble.report.outcome));
        check(single.report.values.size() == sums.size());
        for (std::size_t i = 0; i < sums.size(); ++i) {
            sums[i] += double(single.report.values[i]);
        }
    }
    for (std::size_t i = 0; i < sums.size(); ++i) {
        check(sameValue(ensemble.report.values[i], quarvel::ensembleMean(sums[i], singles.size())));
    }
}

// One network through runEnsemblePropagation writes what the plain chain
// writes.
void checkOneMember(const std::string& structure, const std::string& data, std::int16_t runs, const Run& plain) {
    std::vector<quarvel::Network> members(1);
    quarvel::LearningValues learning;
    quarvel::Results results;
    if (!quarvel::loadStructureFile(structure, members[0], learning, results).ok()) {
        check(!plain.status.ok());
        return;
    }
    const std::string result = quarvel::fuzz::scratchFolder() + "/one.erg";
    std::filesystem::remove(result);
    std::vector<float> values;
    quarvel::PropagationOutcome outcome;
    const quarvel::Status s = quarvel::runEnsemblePropagation(members, data, result, runs, values, &outcome);
    check(s.ok() == plain.status.ok());
    if (s.ok()) {
        check(fileText(result) == plain.result);
        check(sameOutcome(outcome, plain.report.outcome));
        check(values.size() == plain.report.values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            check(sameValue(values[i], plain.report.values[i]));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return -1;
    }
    const auto runs = std::int16_t(data[0] % 8);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t bar = text.find('|', from);
        parts.push_back(text.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
        if (bar == std::string_view::npos) {
            break;
        }
        from = bar + 1;
    }
    if (parts.size() < 2 || parts.size() > kMaxMembers + 1 || parts.back().size() > kMaxDataBytes) {
        return -1;
    }
    const auto write = [](const std::string& name, std::string_view bytes) {
        return quarvel::fuzz::writeScratch(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    };
    std::vector<std::string> structures;
    for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
        structures.push_back(write("m" + std::to_string(k + 1) + ".str", parts[k]));
    }
    const std::string dataFile = write("p.dat", parts.back());
    const std::string resultFile = quarvel::fuzz::scratchFolder() + "/r.erg";

    const Run ensemble = propagate(structures, dataFile, resultFile, runs);
    if (!ensemble.status.ok()) {
        check(ensemble.result == "<missing>");
        // With several files the message must say which one it is about.
        const quarvel::Error& e = ensemble.status.error();
        check(structures.size() == 1 || (!e.file.empty() && describe(e).starts_with(e.file + ": ")));
    } else {
        const PropagateReport& r = ensemble.report;
        check(r.networks == std::int32_t(structures.size()));
        check(r.values.size() == std::size_t(r.outcome.records + (runs > 1 ? runs : 0)) * std::size_t(r.outputs));
        check(r.forecastSteps == (runs > 1 ? runs : 0));
    }

    if (structures.size() == 1) {
        checkOneMember(structures[0], dataFile, runs, ensemble);
        return 0;
    }
    bool allSame = true;
    for (std::size_t k = 1; k < structures.size(); ++k) {
        allSame = allSame && parts[k] == parts[0];
    }
    if (allSame) {
        const Run one = propagate({structures[0]}, dataFile, quarvel::fuzz::scratchFolder() + "/single.erg", runs);
        check(one.status.ok() == ensemble.status.ok());
        if (one.status.ok()) {
            check(one.result == ensemble.result);
        }
    }
    if (ensemble.status.ok() && runs <= 1) {
        std::vector<Run> singles;
        for (const std::string& s : structures) {
            singles.push_back(propagate({s}, dataFile, quarvel::fuzz::scratchFolder() + "/single.erg", runs));
        }
        checkMeans(ensemble, singles);
    }
    return 0;
}
