// Several networks of one shape used as one forecaster: for every record of a
// propagation data file the mean of their outputs, and a multi-step forecast
// that feeds that mean back as the newest inputs. The result file has the
// layout of propagation.h; with one network it is the file runPropagation
// and runForecast write, to the byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "datafiles/propagation.h"
#include "engine/network.h"
#include "engine/status.h"

namespace quarvel {

// One value of the ensemble's mean: `sum`, the members' values added in
// double in member order, over the number of members, rounded to float once.
// With one member it is that member's value. Cannot fail.
inline float ensembleMean(double sum, std::size_t members) {
    return float(sum / double(members));
}

// The checks runEnsemblePropagation makes before it reads anything: at least
// one member, all of one input and output count, inputs, and for a forecast
// (runs above 1) no more outputs than inputs. `files`, when not empty, holds
// the members' structure file names in member order: each failure then names
// the file it is about (the first member's, or for a differing shape the
// member's that differs, with the first one's in its text).
Status checkEnsembleMembers(const std::vector<Network>& members, std::int16_t runs,
                            const std::vector<std::string>& files = {});

// Propagates the records of `dataFileName`, read as they are propagated,
// through every member and writes the mean outputs to `resultFileName`; with runs above 1 a forecast of that
// many steps from the last record replaces them, as runPropagationChain does.
// A mean is summed in double in member order and rounded to float once.
// `values` receives every mean value written, in order. The members' layer
// values are overwritten. Fails with BadShape for no members, members of
// differing input or output counts, a network without inputs, and a forecast
// with more outputs than inputs (all before anything is read); with
// CannotOpen and CannotWrite naming the file. Nothing is written on failure.
Status runEnsemblePropagation(std::vector<Network>& members, const std::string& dataFileName,
                              const std::string& resultFileName, std::int16_t runs, std::vector<float>& values,
                              PropagationOutcome* outcome = nullptr);

}  // namespace quarvel
