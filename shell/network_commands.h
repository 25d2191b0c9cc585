// The menu commands that use, move or save a trained network, and the
// options: Prop. Load, Propagate, Virtuell, Virt.Stru, Virt.Prop, Virt.Cycle,
// Save, Compare Data, Default, About and Stop. Each runs on the main thread
// from the main window's WM_COMMAND; a refused command shows its box and
// changes nothing, commandState included.
#pragma once

#include "shell/shell.h"

namespace quarvel::shell {

// Structure box, the network loaded (a failure: its box, everything as
// before), propagation box, then the propagation dialog.
void commandPropLoad(Shell& shell);
// Propagation box, then the propagation dialog. After the dialog has
// propagated: items 1005 to 1010 unlocked, the chart repainted.
void commandPropagate(Shell& shell);
// The training window slides one pattern along the series.
void commandVirtuell(Shell& shell);
// The step reduction and a new training of the slid buffer on the worker.
void commandVirtStru(Shell& shell);
// The next virtual forecast into virt<n>a.erg; the chart repainted.
void commandVirtProp(Shell& shell);
// The virtual loop on the worker; with no step to do it ends at once.
void commandVirtCycle(Shell& shell);
// The save dialog.
void commandSave(Shell& shell);
// Real-result box, the real results loaded; the chart repainted.
void commandCompareData(Shell& shell);
// The settings dialog; after its Ok msgSettingsChanged and a chart repaint.
void commandDefault(Shell& shell);
// The information dialog.
void commandAbout(Shell& shell);
// Asks the running worker to stop: a training ends as at its cycle limit, the
// virtual loop starts no further step and writes no file for the step it
// stopped in. Nothing when no worker runs.
void commandStop(Shell& shell);

}  // namespace quarvel::shell
