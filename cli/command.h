// The subcommands of quarvel-cli.
//
// Each subcommand lives in its own file: a plain options struct with its
// defaults, a bind function that declares the options on the command line
// (command_line.h) and names its run function, which knows nothing of the
// command line. main() runs the chosen one and turns its Status into the
// message and exit status in one place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "cli/command_line.h"
#include "cli/plot_request.h"
#include "cli/training_run.h"

namespace quarvel::cli {

struct EnsembleReport;

// Declares --training, --observations, --learn-rate, --tolerance and
// --max-cycles, all but the last required, and the training modes.
void bindLearningEntries(Command& command, LearningEntries& entries);
// Declares the training modes: --weight-decay, --weight-elimination,
// --holdout, --check-every and --patience (bindLearningEntries does too).
void bindTrainingModes(Command& command, LearningEntries& entries);

// Declares --jobs J, which goes only with --seeds: the threads that `work`
// ("train", "run") the networks of an ensemble.
void bindEnsembleJobs(Command& command, std::int32_t& jobs, const std::string& work);

// The run of new and train: with --seeds (`ensemble`) runEnsemble, else
// runOne; then its report on standard output, as JSON when `json` asks.
// `saved` is the file the one network was saved to.
Status runAndReport(bool ensemble, bool json, const std::string& saved,
                    const std::function<Status(EnsembleReport&)>& runEnsemble,
                    const std::function<Status(TrainingReport&)>& runOne);

// Declares --plot FILE (what it draws: `help`) and --plot-size WxH.
void bindPlotOptions(Command& command, PlotRequest& request, const std::string& help);
// The note on standard error when --plot drew nothing in a build that
// cannot draw.
void reportSkippedPlot(const PlotRequest& request, const PlotOutcome& outcome);

void bindNewCommand(CommandLine& commandLine);
void bindTrainCommand(CommandLine& commandLine);
void bindPropagateCommand(CommandLine& commandLine);
void bindVirtualCommand(CommandLine& commandLine);
void bindSeriesCommand(CommandLine& commandLine);
void bindCompareCommand(CommandLine& commandLine);
void bindEvaluateCommand(CommandLine& commandLine);

}  // namespace quarvel::cli
