// quarvel-cli: the program's chains for scripts and machines without a display.
#include <cstdio>

#include "cli/command.h"

// Each bind call registers its command before parse sees the arguments, since parse can choose
// only among the commands known by then.
int main(int argc, char** argv) {
    using namespace quarvel;
    cli::CommandLine commandLine{"QUARVEL batch front end: build, train and use feed-forward networks."};
    cli::bindNewCommand(commandLine);
    cli::bindTrainCommand(commandLine);
    cli::bindPropagateCommand(commandLine);
    cli::bindVirtualCommand(commandLine);
    cli::bindSeriesCommand(commandLine);
    cli::bindCompareCommand(commandLine);
    cli::bindEvaluateCommand(commandLine);
    // A status of 0 or more ends the program at once with that status; a negative one means that a
    // command was chosen and is still to be run.
    if (const int status = commandLine.parse(argc, argv); status >= 0) {
        return status;
    }
    const Status status = commandLine.chosen()();
    if (!status) {
        std::fprintf(stderr, "quarvel-cli: %s\n", describe(status.error()).c_str());
        return status.error().exitStatus;
    }
    return 0;
}
