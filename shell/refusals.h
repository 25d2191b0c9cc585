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

// The refusal's text in the language; the command's menu text stands whole.
std::string refusalText(const Refusal& refusal, int languageOffset);

// The menu text of item `itemId` (1002 to 1015) in the language, whole: the
// refusals name the command with it.
std::string commandName(int itemId, int languageOffset);

}  // namespace quarvel::shell
