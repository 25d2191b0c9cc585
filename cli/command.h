// The subcommands of quarvel-cli.
//
// Each subcommand lives in its own file: a plain options struct with its
// defaults, a bind function that declares the options with CLI11 and, when
// the subcommand is chosen, sets `chosen` to its run function; the run
// function knows no CLI11. main() runs the chosen one and turns its Status
// into the message and exit status in one place.
#pragma once

#include <functional>

#include "engine/status.h"

namespace CLI {
class App;
}

namespace quarvel::cli {

using Runner = std::function<Status()>;

void bindNewCommand(CLI::App& app, Runner& chosen);
void bindTrainCommand(CLI::App& app, Runner& chosen);
void bindPropagateCommand(CLI::App& app, Runner& chosen);
void bindVirtualCommand(CLI::App& app, Runner& chosen);
void bindSeriesCommand(CLI::App& app, Runner& chosen);
void bindCompareCommand(CLI::App& app, Runner& chosen);

}  // namespace quarvel::cli
