// The four virtual commands: the training window slid along the series, a
// new training of the slid buffer, the next virtual forecast, and the
// virtual loop on the worker.
#include "datafiles/virtual_forecast.h"
#include "shell/command_support.h"
#include "shell/commands.h"
#include "shell/refusals.h"
#include "shell/trace.h"
#include "shell/workers.h"
#include "training/chains.h"

namespace quarvel::shell {

namespace {

using namespace resources;

// The starters check again: nothing may have started a worker since the
// command's own check, but two workers must never run.
void started(Shell& shell, bool ok, int item) {
    if (ok) {
        return;
    }
    if (!showRefused(shell, shell.mainClient, refuseWhileWorkerRuns(shell, item))) {
        showWorkerNotStarted(shell, shell.mainClient);
    }
}

}  // namespace

void commandVirtuell(Shell& shell) {
    if (showRefused(shell, shell.mainClient, refuseVirtuell(shell))) {
        return;
    }
    shell.commandState = kVirtuellCommand;
    AppState& state = shell.state;
    if (Status s = slideTrainingWindow(state.network, state.patterns, state.results, state.files.trainingFileName);
        !s) {
        showError(shell, shell.mainClient, s.error(), false);
    }
    fullRepaint(shell);
}

void commandVirtStru(Shell& shell) {
    if (showRefused(shell, shell.mainClient, refuseVirtStru(shell))) {
        return;
    }
    shell.commandState = kVirtStruCommand;
    prepareVirtualTraining(shell.state);
    started(shell, startTrainingWorker(shell), kVirtStruItem);
    fullRepaint(shell);
}

void commandVirtProp(Shell& shell) {
    if (showRefused(shell, shell.mainClient, refuseVirtProp(shell))) {
        return;
    }
    shell.commandState = kVirtPropCommand;
    AppState& state = shell.state;
    if (Status s = runNextVirtualPropagation(state.network, state.results, state.files.virtualResultFileName,
                                             shell.virtualFolder);
        !s) {
        showError(shell, shell.mainClient, s.error(), false);
    } else {
        repaint(shell, shell.chartFrame);  // the forecast shows in the grid at once
    }
    fullRepaint(shell);
}

void commandVirtCycle(Shell& shell) {
    if (showRefused(shell, shell.mainClient, refuseVirtCycle(shell))) {
        return;
    }
    shell.commandState = kVirtCycleCommand;
    started(shell, startLoopWorker(shell), kVirtCycleItem);
    fullRepaint(shell);
}

}  // namespace quarvel::shell
