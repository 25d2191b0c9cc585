// The menu commands Save and Compare Data.
// TODO: the commands themselves; until then each only records its code.
#include "shell/commands.h"

namespace quarvel::shell {

void commandSave(Shell& shell) {
    shell.commandState = resources::kSaveCommand;
}

void commandCompareData(Shell& shell) {
    shell.commandState = resources::kCompareDataCommand;
}

}  // namespace quarvel::shell
