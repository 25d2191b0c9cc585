// quarvel-cli propagate: a stored network applied to a propagation data file,
// optionally followed by a multi-step forecast, and the report of the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "datafiles/propagation.h"
#include "engine/status.h"

namespace quarvel::cli {

struct PropagateOptions {
    std::vector<std::string> structures;  // several: their mean is propagated
    std::string data;
    std::string result;
    std::int16_t runs = 1;  // forecast steps; 1 or less: none
    bool json = false;
};

struct PropagateReport {
    std::int32_t inputs = 0, outputs = 0;
    PropagationOutcome outcome;
    std::int32_t forecastSteps = 0;  // 0: no forecast
    std::vector<float> values;       // every value propagated, in order
    std::string data, result;        // the file names
    std::int32_t networks = 1;       // whose outputs were averaged
};

// Prop. Load of the structure file, then the propagation chain. With several
// structure files: each loaded, then runEnsemblePropagation of them all.
// Fails as loadStructureFile and runPropagationChain (or
// runEnsemblePropagation) do.
Status runPropagate(const PropagateOptions& options, PropagateReport& report);

// "data.txt: value 4 (line 2) is not a number; 1 records propagated\n" when
// a word ended the data ("is not a finite number" for "inf", "nan", ...),
// else empty.
std::string endedEarlyNote(const PropagateReport& report);
nlohmann::json propagateJson(const PropagateReport& report);
std::string propagateText(const PropagateReport& report);

}  // namespace quarvel::cli
