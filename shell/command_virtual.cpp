// The menu commands the four virtual commands.
// TODO: the commands themselves; until then each only records its code.
#include "shell/commands.h"

namespace quarvel::shell {

void commandVirtuell(Shell& shell) {
    shell.commandState = resources::kVirtuellCommand;
}

void commandVirtStru(Shell& shell) {
    shell.commandState = resources::kVirtStruCommand;
}

void commandVirtProp(Shell& shell) {
    shell.commandState = resources::kVirtPropCommand;
}

void commandVirtCycle(Shell& shell) {
    shell.commandState = resources::kVirtCycleCommand;
}

}  // namespace quarvel::shell
