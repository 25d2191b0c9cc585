// The menu commands and the handlers of the program's own messages that
// mainWindowProc dispatches to, one function each. A command that may run
// sets commandState as it starts (before its first box); a command refused
// while a worker runs leaves everything, commandState included, unchanged.
//
// Where each lives:
//   command_new_open.cpp   New, Open
//   chain_messages.cpp     msgLearnParams, msgLayerSizes, msgWorkerDone,
//                          msgSettingsChanged, msgVirtualStepDone
//   command_propagate.cpp  Prop. Load, Propagate
//   command_virtual.cpp    Virtuell, Virt.Stru, Virt.Prop, Virt.Cycle
//   command_files.cpp      Save, Compare Data
//   command_options.cpp    Default, About, Stop
// The helpers they share (refusals, file boxes, message boxes, repaints) are
// in command_support.h.
#pragma once

#include "shell/shell.h"

namespace quarvel::shell {

// Dialog menu.
void commandNew(Shell& shell);
void commandOpen(Shell& shell);
void commandPropLoad(Shell& shell);
void commandPropagate(Shell& shell);
void commandVirtuell(Shell& shell);
void commandVirtStru(Shell& shell);
void commandVirtProp(Shell& shell);
void commandVirtCycle(Shell& shell);
void commandSave(Shell& shell);
// Option and info menus.
void commandCompareData(Shell& shell);
void commandDefault(Shell& shell);
void commandAbout(Shell& shell);
void commandStop(Shell& shell);

// The chains' messages, each addressed to mainFrame.
void onLearnParams(Shell& shell);
void onLayerSizes(Shell& shell);
void onWorkerDone(Shell& shell);
void onSettingsChanged(Shell& shell);
// A step of the virtual loop has written its file: both windows repainted.
void onVirtualStepDone(Shell& shell);

}  // namespace quarvel::shell
