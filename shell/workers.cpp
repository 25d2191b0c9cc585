/*
 * Runs a training or the virtual loop on a thread of its own and hands the result back to the main
 * thread. The worker makes an object window, stores its handle and sends a ready message;
 * answerWorkerReady posts msgWorkerGo back, and the worker then posts itself msgWorkerRun, does
 * the work and quits its message loop. Its last message is msgWorkerDone, after which finishWorker
 * joins the thread and reads the result. The slot's status and stopped fields have no lock: the
 * order of start, work and join keeps the two threads apart.
 */
#include "shell/workers.h"

#include <chrono>
#include <ctime>

#include "platform/dialogs.h"
#include "resources/program_messages.h"
#include "resources/resources.h"
#include "shell/trace.h"
#include "training/training_cycles.h"
#include "training/virtual_loop.h"

namespace quarvel::shell {

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

std::atomic<Window>& handleOf(Shell& shell, WorkerKind kind) {
    return kind == WorkerKind::Training ? shell.trainWorker : shell.loopWorker;
}

unsigned readyMessage(WorkerKind kind) {
    return kind == WorkerKind::Training ? resources::msgTrainWorkerReady : resources::msgLoopWorkerReady;
}

// So that the cycle and error rows move while a training runs: a repaint of
// the main window at a chart sample, at most ten in a second.
constexpr std::int64_t kProgressRepaintMs = 100;

void repaintProgress(Shell& shell) {
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    // Samples that come too early are dropped, not delayed: after a repaint at 1000 ms one at 1050
    // does nothing and one at 1100 repaints.
    if (now - shell.lastProgressRepaint >= kProgressRepaintMs) {
        shell.lastProgressRepaint = now;
        repaint(shell, shell.mainFrame);
    }
}

void doWork(Shell& shell, WorkerKind kind, const std::stop_token& stop) {
    const auto chartSample = [&shell] {
        // Posted, not sent, so the calculation does not wait for the chart to be drawn.
        postMessage(shell, shell.chartFrame, resources::msgDrawChart);
        repaintProgress(shell);
    };
    if (shell.workerGate) {
        shell.workerGate(kind);
    }
    note(shell, TraceKind::WorkBegin);
    if (kind == WorkerKind::Training) {
        AppState& state = shell.state;
        TrainingEnd end = TrainingEnd::Converged;
        shell.worker.status = runTrainingCycles(state.network, state.patterns, state.learning, state.progress,
                                                state.files.trainingFileName, {chartSample, stop, {}}, &end);
        // A run ended by Stop is told apart here and not by its status; the preset Converged
        // leaves stopped false unless the run reports otherwise.
        shell.worker.stopped = end == TrainingEnd::Stopped;
    } else {
        const auto stepDone = [&shell](const VirtualStep&) {
            postMessage(shell, shell.mainFrame, resources::msgVirtualStepDone);
        };
        VirtualLoopEnd end = VirtualLoopEnd::Done;
        shell.worker.status = runVirtualLoop(shell.state, shell.virtualFolder, {chartSample, stepDone, stop}, &end);
        shell.worker.stopped = end == VirtualLoopEnd::Stopped;
    }
    note(shell, TraceKind::WorkEnd);
}

long workerProc(Shell& shell, WorkerKind kind, const std::stop_token& stop, Window window, unsigned msg, long p1,
                long p2) {
    switch (msg) {
        case platform::WM_CREATE:
            return 0;
        case resources::msgWorkerGo:
            postMessage(shell, window, resources::msgWorkerRun);
            return 0;
        case resources::msgWorkerRun:
            doWork(shell, kind, stop);
            // Ends the message loop in workerThread, which then goes on to report msgWorkerDone.
            postMessage(shell, window, platform::WM_QUIT);
            return 0;
        default:
            return platform::defaultProc(window, msg, p1, p2);
    }
}

void workerThread(Shell& shell, WorkerKind kind, const std::stop_token& stop) {
    if (kind == WorkerKind::Training) {
        // Lets the status display show its two times; starting the virtual loop does not set them
        // here.
        shell.state.progress.startTime.store(std::int64_t(std::time(nullptr)), relaxed);
        shell.state.progress.startTimeValid.store(1, relaxed);
    }
    platform::MessageQueue queue;
    const Window self = platform::createObjectWindow([&shell, kind, stop](Window w, unsigned msg, long p1, long p2) {
        note(shell, TraceKind::Receive, msg, w);
        return workerProc(shell, kind, stop, w, msg, p1, p2);
    });
    // Stored before the ready message: the main window reads it when it answers.
    handleOf(shell, kind).store(self);
    if (self == 0) {
        // Written before msgWorkerDone is posted, which happens on this path too, so the main
        // thread learns of the failure and can join the thread.
        shell.worker.status =
            Error{ErrorKind::NotReady, "", 0, 0, "the worker could not make its window", kExitFailure};
    } else {
        // The send waits until the main thread has handled the message. A msgWorkerGo posted
        // meanwhile stays in this thread's queue until the loop below fetches it.
        sendMessage(shell, shell.mainClient, readyMessage(kind));
        // The send returns 0 at once when the program has begun to end; then
        // no msgWorkerGo will come, and the loop is not entered.
        if (!stop.stop_requested()) {
            platform::runMessageLoop();
        }
    }
    postMessage(shell, shell.mainFrame, resources::msgWorkerDone);
    platform::destroyWindow(self);
}

bool startWorker(Shell& shell, WorkerKind kind) {
    if (isWorkerRunning(shell)) {
        return false;
    }
    WorkerSlot& worker = shell.worker;
    worker.kind = kind;
    // The slot is reset before the thread exists, so the worker cannot be writing to it at the
    // same time.
    worker.status = success();
    worker.stopped = false;
    // A stop request cannot be taken back, so each run needs a new source; the old one could stop
    // the new run at once.
    worker.stop = std::stop_source();
    worker.thread =
        platform::startThread([&shell, kind, stop = worker.stop.get_token()] { workerThread(shell, kind, stop); },
                              shell.state.settings.threadPriorityClass, shell.state.settings.threadPriorityDelta);
    return worker.thread.started();
}

}  // namespace

bool startTrainingWorker(Shell& shell) {
    return startWorker(shell, WorkerKind::Training);
}

bool startLoopWorker(Shell& shell) {
    return startWorker(shell, WorkerKind::VirtualLoop);
}

bool isWorkerRunning(const Shell& shell) {
    return shell.worker.thread.started();
}

void requestWorkerStop(Shell& shell) {
    if (isWorkerRunning(shell)) {
        shell.worker.stop.request_stop();
    }
}

Status finishWorker(Shell& shell) {
    // The status may be read only after the join. Once msgWorkerDone has been posted, the worker
    // has little left but to destroy its window.
    shell.worker.thread.join();
    return shell.worker.status;
}

void stopWorkerAndShutDown(Shell& shell) {
    requestWorkerStop(shell);
    // The stop request must come before this: a worker whose send is cut short looks at the token
    // to decide whether to enter its loop. The join must come after it, or the main thread could
    // wait for a worker that is itself waiting in a send to the main thread.
    platform::beginShutdown();
    shell.worker.thread.join();
}

void answerWorkerReady(const Shell& shell, WorkerKind kind) {
    const Window worker = kind == WorkerKind::Training ? shell.trainWorker.load() : shell.loopWorker.load();
    postMessage(shell, worker, resources::msgWorkerGo);
}

}  // namespace quarvel::shell
