#include "shell/workers.h"

#include <ctime>

#include "platform/dialogs.h"
#include "resources/resources.h"
#include "shell/program_messages.h"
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
    return kind == WorkerKind::Training ? msgTrainWorkerReady : msgLoopWorkerReady;
}

void doWork(Shell& shell, WorkerKind kind, const std::stop_token& stop) {
    const auto chartSample = [&shell] {
        postMessage(shell, shell.chartFrame, msgDrawChart);
    };
    note(shell, TraceKind::WorkBegin);
    if (kind == WorkerKind::Training) {
        AppState& state = shell.state;
        shell.worker.status = runTrainingCycles(state.network, state.patterns, state.learning, state.progress,
                                                state.files.trainingFileName, {chartSample, stop, {}});
    } else {
        const auto stepDone = [&shell](const VirtualStep&) {
            repaint(shell, shell.mainFrame);
        };
        shell.worker.status = runVirtualLoop(shell.state, shell.virtualFolder, {chartSample, stepDone, stop});
    }
    note(shell, TraceKind::WorkEnd);
}

long workerProc(Shell& shell, WorkerKind kind, const std::stop_token& stop, Window window, unsigned msg, long p1,
                long p2) {
    switch (msg) {
        case platform::WM_CREATE:
            return 0;
        case msgWorkerGo:
            postMessage(shell, window, msgWorkerRun);
            return 0;
        case msgWorkerRun:
            doWork(shell, kind, stop);
            postMessage(shell, window, platform::WM_QUIT);
            return 0;
        default:
            return platform::defaultProc(window, msg, p1, p2);
    }
}

void workerThread(Shell& shell, WorkerKind kind, std::stop_token stop) {
    if (kind == WorkerKind::Training) {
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
        shell.worker.status =
            Error{ErrorKind::NotReady, "", 0, 0, "the worker could not make its window", kExitFailure};
    } else {
        sendMessage(shell, shell.mainClient, readyMessage(kind));
        // The send returns 0 at once when the program has begun to end; then
        // no msgWorkerGo will come, and the loop is not entered.
        if (!stop.stop_requested()) {
            platform::runMessageLoop();
        }
    }
    postMessage(shell, shell.mainFrame, msgWorkerDone);
    platform::destroyWindow(self);
}

bool startWorker(Shell& shell, WorkerKind kind) {
    if (isWorkerRunning(shell)) {
        return false;
    }
    WorkerSlot& worker = shell.worker;
    worker.kind = kind;
    worker.status = success();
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

void finishWorker(Shell& shell) {
    shell.worker.thread.join();
    if (!shell.worker.status.ok()) {
        platform::messageBox(shell.mainClient, describe(shell.worker.status.error()), resources::kMainTitle,
                             platform::MB_OK | platform::MB_ERROR);
    }
}

void stopWorkerAndShutDown(Shell& shell) {
    if (isWorkerRunning(shell)) {
        shell.worker.stop.request_stop();
    }
    platform::beginShutdown();
    shell.worker.thread.join();
}

void answerWorkerReady(const Shell& shell, WorkerKind kind) {
    const Window worker = kind == WorkerKind::Training ? shell.trainWorker.load() : shell.loopWorker.load();
    postMessage(shell, worker, msgWorkerGo);
}

}  // namespace quarvel::shell
