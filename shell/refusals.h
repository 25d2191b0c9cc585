// Why a command cannot run now. Each command asks its own check before it
// changes anything (also before commandState), and a refusal shows its
// message box; the first failing check wins.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "resources/ids.h"
#include "shell/shell.h"

namespace quarvel::shell {

struct Refusal {
    resources::MessageId message;
    int command = 0;                  // the menu item the text names first; 0 for none
    std::vector<std::string> values;  // the text's further values in order
    bool operator==(const Refusal&) const = default;
};
using Refused = std::optional<Refusal>;

// New, Open and the chains' last steps: a worker runs ("Open" is not
// possible while training is running.").
Refused refuseWhileWorkerRuns(const Shell& shell, int itemId);
// Prop. Load: a worker runs.
Refused refusePropLoad(const Shell& shell);
// Propagate and Save: a worker runs; no network.
Refused refusePropagate(const Shell& shell);
Refused refuseSave(const Shell& shell);
// Virtuell: a worker runs; no network; no training data that fit it; more
// outputs than inputs.
Refused refuseVirtuell(const Shell& shell);
// Virt.Stru: a worker runs; no network; no training data that fit it.
Refused refuseVirtStru(const Shell& shell);
// Virt.Prop: a worker runs; no network; no forecast input prepared since the
// network was built or opened.
Refused refuseVirtProp(const Shell& shell);
// Virt.Cycle: a worker runs; and only when a step remains to be done: no
// network, no fitting training data, more outputs than inputs.
Refused refuseVirtCycle(const Shell& shell);

// Shows the refusal's box, owned by `owner`, in the current language; the
// command is named by its menu text (commandName), then come all of the
// refusal's values. True when there was a refusal to show.
bool showRefused(const Shell& shell, Window owner, const Refused& refusal);

}  // namespace quarvel::shell
