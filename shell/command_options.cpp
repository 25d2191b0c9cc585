// The menu commands Default, About and Stop.
// TODO: the commands themselves; until then each only records its code.
#include "shell/commands.h"

namespace quarvel::shell {

void commandDefault(Shell& shell) {
    shell.commandState = resources::kDefaultCommand;
}

void commandAbout(Shell& shell) {
    shell.commandState = resources::kAboutCommand;
}

void commandStop(Shell& shell) {
    (void)shell;
}

}  // namespace quarvel::shell
