// Seed ensembles on several threads: T networks, one per seed, trained side
// by side on T threads (as new --seeds 1..T --jobs T does), for T = 1, 2, 4,
// ... and the machine's number of cores. Each member trains a fixed number of
// cycles over 1000 patterns, tolerance 0 so that every pattern is learned.
// Beside each case the same T members are trained by T processes, one member
// each, forked from the prepared state: what the machine gives T independent
// trainings, with nothing shared but the hardware.
//
//   quarvel-ensemble-bench                         every case and the summary
//   quarvel-ensemble-bench --benchmark_filter=12-8-1
//
// cups/thread = one member's connection updates per second of wall time: with
// perfect scaling it stays that of one thread whatever T. The summary gives,
// per shape and T, that throughput against one thread's, and the wall time of
// T members against that of one, and how busy the T threads were: the CPU
// time of the process over T times the wall time. An ensemble ends with its
// slowest member, so a thread that waits for a core, or runs on a core that
// is slower than the others for a while, holds up its iteration: the threads
// are then less busy, and the throughput per thread drops with it. The last
// column, the wall time of T threads over that of T processes, tells what of
// that the program adds: 1.00 when nothing in it serialises the members.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "bench/bench_support.h"
#include "engine/app_state.h"
#include "forecasting/ensemble.h"

namespace {

using namespace quarvel;

struct Shape {
    int inputs;
    int hidden;  // logistic hidden units, the bias unit not counted
    int outputs;
    int cycles;  // per member: about a tenth of a second on one core

    std::string name() const {
        return std::to_string(inputs) + "-" + std::to_string(hidden) + "-" + std::to_string(outputs);
    }
    double connections() const { return double(inputs + 1) * hidden + double(hidden + 1) * outputs; }
};

constexpr Shape kShapes[] = {{12, 8, 1, 400}, {50, 100, 10, 25}};
constexpr int kPatterns = 1000;

// The state new --seeds prepares: the entries of the shape, the learning
// values and the patterns (inputs in [0, 1), targets in [0.1, 0.9], fixed
// seed). The members make their networks from it.
std::unique_ptr<AppState> prepare(const Shape& shape) {
    auto state = std::make_unique<AppState>();
    state->entries.layerCountEntry = 3;
    state->entries.inputCountEntry = std::int16_t(shape.inputs);
    state->entries.hiddenSizes[0] = std::int16_t(shape.hidden + 1);
    state->entries.outputCountEntry = std::int16_t(shape.outputs);
    state->learning.learnRate = 0.2f;
    state->learning.errorTolerance = 0.0f;
    state->learning.enteredLearnRate = 0.2f;
    state->learning.enteredTolerance = 0.0f;
    // The limit test lets one cycle more than the limit run.
    state->learning.maxCycles.store(std::int16_t(shape.cycles - 1));
    if (!bench::loadPatterns(state->patterns, bench::makePatterns(kPatterns, shape.inputs, shape.outputs), shape.inputs,
                             shape.outputs)) {
        return nullptr;
    }
    return state;
}

double seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto add = [](const timeval& t) {
        return double(t.tv_sec) + 1e-6 * double(t.tv_usec);
    };
    return add(usage.ru_utime) + add(usage.ru_stime);
}

std::unique_ptr<AppState> prepareOrSkip(benchmark::State& st, const Shape& shape) {
    std::unique_ptr<AppState> prepared = prepare(shape);
    if (!prepared) {
        st.SkipWithError("no memory for the patterns");
    }
    return prepared;
}

void setCounters(benchmark::State& st, const Shape& shape, int members, double cpu, double wall) {
    st.counters["busy"] = wall > 0 ? cpu / (wall * members) : 0.0;
    st.counters["cups/thread"] = benchmark::Counter(shape.connections() * kPatterns * shape.cycles,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void trainEnsemble(benchmark::State& st, Shape shape, int threads) {
    const std::unique_ptr<AppState> prepared = prepareOrSkip(st, shape);
    if (!prepared) {
        return;
    }
    double cpu = 0.0, wall = 0.0;
    for (auto _ : st) {
        const double cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID), wall0 = seconds(CLOCK_MONOTONIC);
        std::vector<std::unique_ptr<AppState>> members;
        if (!trainSeedEnsemble(*prepared, 1, std::int16_t(threads), threads, members).ok()) {
            st.SkipWithError("training refused");
            break;
        }
        benchmark::DoNotOptimize(members.back()->network.weights[1].block.data());
        cpu += seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
        wall += seconds(CLOCK_MONOTONIC) - wall0;
    }
    setCounters(st, shape, threads, cpu, wall);
}

// The same members, each trained by a process of its own; the iteration
// ends when the last of them has exited.
void trainInProcesses(benchmark::State& st, Shape shape, int processes) {
    const std::unique_ptr<AppState> prepared = prepareOrSkip(st, shape);
    if (!prepared) {
        return;
    }
    double cpu = 0.0, wall = 0.0;
    for (auto _ : st) {
        const double cpu0 = childrenCpuSeconds(), wall0 = seconds(CLOCK_MONOTONIC);
        std::vector<pid_t> children;
        for (int k = 0; k < processes; ++k) {
            const pid_t child = fork();
            if (child == 0) {
                std::vector<std::unique_ptr<AppState>> members;
                const auto seed = std::int16_t(k + 1);
                _exit(trainSeedEnsemble(*prepared, seed, seed, 1, members).ok() ? 0 : 1);
            }
            if (child < 0) {
                break;
            }
            children.push_back(child);
        }
        bool allTrained = int(children.size()) == processes;
        for (const pid_t child : children) {
            int status = 0;
            allTrained =
                waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 && allTrained;
        }
        if (!allTrained) {
            st.SkipWithError("a process could not be started or its training was refused");
            break;
        }
        cpu += childrenCpuSeconds() - cpu0;
        wall += seconds(CLOCK_MONOTONIC) - wall0;
    }
    setCounters(st, shape, processes, cpu, wall);
}

// One member on each core in turn, the calling thread bound to it: how far
// the cores' own speeds lie apart. "slowest core" is the longest of those
// trainings over the shortest (in CPU time), as the best of the iterations
// gives it.
void trainOnEachCore(benchmark::State& st, Shape shape) {
    const std::unique_ptr<AppState> prepared = prepare(shape);
    cpu_set_t allowed;
    if (!prepared || sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        st.SkipWithError("no memory for the patterns, or the cores are not known");
        return;
    }
    double spread = 0.0;
    for (auto _ : st) {
        double fastest = 0.0, slowest = 0.0;
        for (int core = 0; core < CPU_SETSIZE; ++core) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(core, &one);
            if (!CPU_ISSET(core, &allowed) || sched_setaffinity(0, sizeof one, &one) != 0) {
                continue;
            }
            // CPU time: a core that other work shares for a moment does
            // not count as a slow one.
            const double cpu0 = seconds(CLOCK_THREAD_CPUTIME_ID);
            std::vector<std::unique_ptr<AppState>> members;
            if (!trainSeedEnsemble(*prepared, 1, 1, 1, members).ok()) {
                st.SkipWithError("training refused");
                break;
            }
            const double cpu = seconds(CLOCK_THREAD_CPUTIME_ID) - cpu0;
            fastest = fastest == 0.0 ? cpu : std::min(fastest, cpu);
            slowest = std::max(slowest, cpu);
        }
        if (fastest > 0.0 && (spread == 0.0 || slowest / fastest < spread)) {
            spread = slowest / fastest;
        }
    }
    sched_setaffinity(0, sizeof allowed, &allowed);
    st.counters["slowest core"] = spread;
}

std::vector<int> threadCounts() {
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<int> counts;
    for (int t = 1; t < cores; t *= 2) {
        counts.push_back(t);
    }
    counts.push_back(cores);
    return counts;
}

// The console output of the medians, then one line per shape and count
// from the best repetition of each, threads and processes side by side.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(bench::medians(runs));
        for (const Run& run : runs) {
            if (const auto spread = run.counters.find("slowest core");
                !run.error_occurred && spread != run.counters.end() && run.run_type == Run::RT_Iteration) {
                // "Cores/<shape>"
                const std::string name = run.benchmark_name();
                const std::string shape = name.substr(name.find('/') + 1, name.find('/', name.find('/') + 1));
                double& best = coreSpread_[shape.substr(0, shape.find('/'))];
                best = best == 0.0 ? double(spread->second.value) : std::min(best, double(spread->second.value));
                continue;
            }
            const auto cups = run.counters.find("cups/thread");
            if (run.error_occurred || cups == run.counters.end() || run.run_type != Run::RT_Iteration) {
                continue;
            }
            // "<Ensemble|Processes>/<shape>/<threads|processes>:<T>"
            const std::string name = run.benchmark_name();
            const auto first = name.find('/');
            const auto second = name.find('/', first + 1);
            const auto colon = name.find(':', second);
            if (first == std::string::npos || second == std::string::npos || colon == std::string::npos) {
                continue;
            }
            const int count = std::atoi(name.c_str() + colon + 1);
            Case& c = best_[name.substr(first + 1, second - first - 1)][count];
            // Other work on the machine only ever slows a run down.
            Best& best = name.compare(0, first, "Processes") == 0 ? c.processes : c.threads;
            if (double(cups->second.value) > best.cups) {
                best.cups = double(cups->second.value);
                const auto busy = run.counters.find("busy");
                best.busy = busy == run.counters.end() ? 0.0 : double(busy->second.value);
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf(
            "\nBest repetition of each case. per thread = cups/thread against one thread's; time = the wall "
            "time of T members on T threads against one member on one; processes = the same for T members in T "
            "processes; threads/processes = the wall time of the first over that of the second.\n");
        std::printf("%-12s %8s %16s %12s %8s %8s %10s %8s %18s\n", "shape", "threads", "cups/thread", "per thread",
                    "time", "busy", "processes", "busy", "threads/processes");
        for (const Shape& shape : kShapes) {
            if (best_.count(shape.name()) == 0) {
                continue;
            }
            const auto& byCount = best_[shape.name()];
            // Without the one-thread case (a filter left it out) there is
            // nothing to set against.
            const auto single = byCount.find(1);
            const double one = single == byCount.end() ? 0.0 : single->second.threads.cups;
            const auto ratio = [](double a, double b) {
                return b > 0 ? a / b : 0.0;
            };
            for (const auto& [count, c] : byCount) {
                std::printf("%-12s %8d %16.4g %11.1f%% %8.2f %7.0f%% %10.2f %7.0f%% %18.2f\n", shape.name().c_str(),
                            count, c.threads.cups, 100.0 * ratio(c.threads.cups, one), ratio(one, c.threads.cups),
                            100.0 * c.threads.busy, ratio(one, c.processes.cups), 100.0 * c.processes.busy,
                            ratio(c.processes.cups, c.threads.cups));
            }
        }
        for (const auto& [shape, spread] : coreSpread_) {
            std::printf(
                "%s: one member alone on each core in turn, the slowest core took %.2f times as long as the "
                "fastest.\n",
                shape.c_str(), spread);
        }
    }

private:
    struct Best {
        double cups = 0.0;
        double busy = 0.0;
    };
    struct Case {
        Best threads;
        Best processes;
    };
    std::map<std::string, std::map<int, Case>> best_;
    std::map<std::string, double> coreSpread_;
};

}  // namespace

int main(int argc, char** argv) {
    for (const Shape& shape : kShapes) {
        benchmark::RegisterBenchmark(("Cores/" + shape.name()).c_str(), trainOnEachCore, shape)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        for (const int count : threadCounts()) {
            benchmark::RegisterBenchmark(("Ensemble/" + shape.name() + "/threads:" + std::to_string(count)).c_str(),
                                         trainEnsemble, shape, count)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("Processes/" + shape.name() + "/processes:" + std::to_string(count)).c_str(),
                                         trainInProcesses, shape, count)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    // Three repetitions of at least 0.5 s each unless the command line says
    // otherwise, the repetitions of all cases in a random order so that a
    // core that is slow for a while slows threads and processes alike.
    SummaryReporter reporter;
    return bench::runBenchmarks(
        argc, argv,
        {"--benchmark_repetitions=3", "--benchmark_min_time=0.5", "--benchmark_enable_random_interleaving=true"},
        reporter);
}
