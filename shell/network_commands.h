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
void propLoadCommand(Shell& shell);
// Propagation box, then the propagation dialog. After the dialog has
// propagated: items 1005 to 1010 unlocked, the chart repainted.
void propagateCommand(Shell& shell);
// The training window slides one pattern along the series.
void virtuellCommand(Shell& shell);
// The step reduction and a new training of the slid buffer on the worker.
void virtStruCommand(Shell& shell);
// The next virtual forecast into virt<n>a.erg; the chart repainted.
void virtPropCommand(Shell& shell);
// The virtual loop on the worker; with no step to do it ends at once.
void virtCycleCommand(Shell& shell);
// The save dialog.
void saveCommand(Shell& shell);
// Real-result box, the real results loaded; the chart repainted.
void compareDataCommand(Shell& shell);
// The settings dialog; after its Ok msgSettingsChanged and a chart repaint.
void defaultCommand(Shell& shell);
// The information dialog.
void aboutCommand(Shell& shell);
// Asks the running worker to stop: a training ends as at its cycle limit, the
// virtual loop starts no further step and writes no file for the step it
// stopped in. Nothing when no worker runs.
void stopCommand(Shell& shell);

}  // namespace quarvel::shell
