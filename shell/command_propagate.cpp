// The menu commands Prop. Load and Propagate.
// TODO: the commands themselves; until then each only records its code.
#include "shell/commands.h"

namespace quarvel::shell {

void commandPropLoad(Shell& shell) {
    shell.commandState = resources::kPropLoadCommand;
}

void commandPropagate(Shell& shell) {
    shell.commandState = resources::kPropagateCommand;
}

}  // namespace quarvel::shell
