// The program's own window messages, for the main window, the chart window,
// the dialogs and the workers alike. Both parameters are 0 in every case.
#pragma once

namespace quarvel::resources {

inline constexpr unsigned msgLearnParams = 1111;       // a parameter dialog's Ok: open the next one
inline constexpr unsigned msgLayerSizes = 1112;        // on to the layer sizes, or train the opened network
inline constexpr unsigned msgWorkerDone = 1113;        // a worker's loop has ended: the results dialog
inline constexpr unsigned msgPaintStatus = 1114;       // draw the status display
inline constexpr unsigned msgWorkerGo = 1115;          // to a worker's object window: begin
inline constexpr unsigned msgDrawChart = 1116;         // to the chart: a new error sample
inline constexpr unsigned msgWorkerRun = 1117;         // a worker to itself: do the work
inline constexpr unsigned msgDrawGrid = 1118;          // to the chart: draw the result grid
inline constexpr unsigned msgTrainWorkerReady = 1119;  // sent by the training worker, answered with msgWorkerGo
inline constexpr unsigned msgLoopWorkerReady = 1120;   // sent by the virtual-loop worker, the same
inline constexpr unsigned msgVirtualStepDone = 1121;   // the virtual loop wrote a step's file: repaint both windows
inline constexpr unsigned msgSettingsChanged = 1222;   // the settings dialog's Ok: repaint

}  // namespace quarvel::resources
