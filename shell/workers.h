// The worker threads: the training worker runs the training cycle loop once,
// the virtual-loop worker runs the virtual loop, each beside the windows on
// the AppState that the main window owns.
//
// The hand-off, in this order: the worker makes its queue and object window
// and stores the window's handle (trainWorker or loopWorker); it sends its
// ready message (msgTrainWorkerReady or msgLoopWorkerReady) to mainClient and
// waits; the main window posts msgWorkerGo back; the worker posts
// msgWorkerRun to itself and does the work inside that message, then posts
// WM_QUIT to itself; after its loop it posts msgWorkerDone to mainFrame.
// During the training, each chart sample posts msgDrawChart to chartFrame
// and asks for a repaint of mainFrame (at most ten in a second, so that the
// progress shows); the virtual loop posts msgVirtualStepDone to mainFrame
// after each step.
#pragma once

#include "shell/shell.h"

namespace quarvel::shell {

// Start the worker on a thread of its own (stack platform::kThreadStackBytes,
// priority from threadPriorityClass and threadPriorityDelta) and return at
// once. The caller has prepared the state the work needs. The training
// worker sets startTime and startTimeValid when its thread begins. False,
// and nothing started, while a worker runs or when no thread can be made.
bool startTrainingWorker(Shell& shell);
bool startLoopWorker(Shell& shell);

// True from a worker's start until the main window has handled its
// msgWorkerDone. Commands that would change what a worker uses ask first.
bool isWorkerRunning(const Shell& shell);

// The Stop item: asks the running worker to stop through its stop token. A
// training ends between two patterns as at its cycle limit; the virtual loop
// starts no further step and writes no file for the step it stopped in.
// Nothing when no worker runs.
void requestWorkerStop(Shell& shell);

// On msgWorkerDone: joins the worker, which has nothing left to do, and
// returns how its work ended.
Status finishWorker(Shell& shell);

// For the end of the program: asks a running worker to stop (it ends at its
// next pattern, or at once when it is still waiting in its ready message),
// closes every queue and joins it.
void stopWorkerAndShutDown(Shell& shell);

// The main window's answer to a ready message: msgWorkerGo to the worker.
void answerWorkerReady(const Shell& shell, WorkerKind kind);

}  // namespace quarvel::shell
