// The forecasts that the program's result files hold, in the order of the
// observed values they forecast, for quarvel-cli compare.
#pragma once

#include <string>
#include <vector>

#include "engine/status.h"

namespace quarvel::cli {

// A result file in either layout. A propagation result gives each complete
// record's m outputs in record order (a partial last record has none). A
// forecast result gives the origin's own forecast first (the last m inputs of
// step 1), then the outputs of each step. Fails with CannotOpen, and with
// NotANumber or BadShape naming the line that does not fit the layout.
Status readResultForecasts(const std::string& path, std::vector<float>& forecasts);

// The outputs of virt1a.erg, virt2a.erg, ... in `folder`, up to the first
// number that has no file. Fails when virt1a.erg is missing, and like
// readResultForecasts for a file that does not fit the layout.
Status readVirtualForecasts(const std::string& folder, std::vector<float>& forecasts, int& files);

}  // namespace quarvel::cli
