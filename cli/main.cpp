// quarvel-cli: the program's chains for scripts and machines without a display.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "cli/command.h"

int main(int argc, char** argv) {
    using namespace quarvel;
    CLI::App app{"QUARVEL batch front end: build, train and use feed-forward networks."};
    app.require_subcommand(1);
    cli::Runner chosen;
    cli::bindNewCommand(app, chosen);
    cli::bindTrainCommand(app, chosen);
    cli::bindPropagateCommand(app, chosen);
    cli::bindVirtualCommand(app, chosen);
    cli::bindSeriesCommand(app, chosen);
    cli::bindCompareCommand(app, chosen);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }
    const Status status = chosen();
    if (!status) {
        std::fprintf(stderr, "quarvel-cli: %s\n", describe(status.error()).c_str());
        return status.error().exitStatus;
    }
    return 0;
}
