#include "shell/startup.h"

#include <cstdio>
#include <memory>

#include "chart/chart_window.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "resources/program_messages.h"
#include "resources/resources.h"
#include "shell/main_window.h"
#include "shell/menu.h"
#include "shell/trace.h"
#include "shell/workers.h"

namespace quarvel::shell {

namespace {

// Room for the status display's 12 rows and the result grid's bars.
constexpr int kMainWidth = 560;
constexpr int kMainHeight = 470;
constexpr int kChartWidth = 480;
constexpr int kChartHeight = 520;

}  // namespace

std::int16_t languageOffsetFor(int argc, const char* const* argv) {
    if (argc >= 2 && argv[1] != nullptr && (argv[1][0] == 'D' || argv[1][0] == 'd')) {
        return resources::kGermanOffset;
    }
    return 0;
}

void setInitialState(Shell& shell, int argc, const char* const* argv) {
    shell.commandState = 1;
    freeNetwork(shell.state.network);
    shell.state.settings.languageOffset = languageOffsetFor(argc, argv);
    setInitialMenuLocks(shell);
    for (auto& entry : shell.state.progress.errorHistory) {
        entry.store(0, std::memory_order_relaxed);
    }
}

void addStringTables() {
    platform::addStrings(resources::strings());
}

bool createWindows(Shell& shell) {
    platform::setLanguage(shell.state.settings.languageOffset != 0);
    platform::FrameTemplate mainTemplate;
    mainTemplate.title = resources::kMainTitle;
    mainTemplate.clientWidth = kMainWidth;
    mainTemplate.clientHeight = kMainHeight;
    mainTemplate.menu = resources::mainMenu();
    mainTemplate.accelerators = resources::mainAccelerators();
    mainTemplate.icon = resources::programIcon();
    const platform::FrameWindows main =
        platform::createFrame(mainTemplate, [&shell](Window w, unsigned msg, long p1, long p2) {
            note(shell, TraceKind::Receive, msg, w);
            return mainWindowProc(shell, w, msg, p1, p2);
        });
    if (main.frame == 0) {
        return false;
    }
    shell.mainFrame = main.frame;
    shell.mainClient = main.client;

    // No system menu: the chart window cannot be closed on its own.
    platform::FrameTemplate chartTemplate;
    chartTemplate.title = resources::kChartTitle;
    chartTemplate.clientWidth = kChartWidth;
    chartTemplate.clientHeight = kChartHeight;
    chartTemplate.closable = false;
    shell.chartFrame = platform::createFrame(chartTemplate, [&shell](Window w, unsigned msg, long p1, long p2) {
                           note(shell, TraceKind::Receive, msg, w);
                           return chart::chartWindowProc(shell.state, w, msg, p1, p2);
                       }).frame;
    // The main window at the top left of the screen, the chart to its right,
    // so that neither covers the other.
    platform::placeFrame(shell.mainFrame, 0, 0);
    platform::placeFrame(shell.chartFrame, platform::windowRect(shell.mainFrame).width(), 0);

    sendMessage(shell, shell.chartFrame, resources::msgDrawGrid);
    platform::setFocus(shell.mainFrame);
    return true;
}

void endProgram(Shell& shell) {
    stopWorkerAndShutDown(shell);
    platform::destroyWindow(shell.mainFrame);
}

int runProgram(int argc, char** argv) {
    // Asked before the window system starts, which would otherwise abort
    // the process with a message of its own.
    if (const auto reason = platform::missingDisplay()) {
        std::fprintf(stderr, "quarvel: %s\n", reason->c_str());
        return 1;
    }
    // Made before the Application, whose end destroys the windows that are
    // left, and those windows' procedures use it.
    const auto shell = std::make_unique<Shell>();
    setInitialState(*shell, argc, argv);
    int status = 0;
    {
        platform::Application application(argc, argv);
        addStringTables();
        if (createWindows(*shell)) {
            platform::runMessageLoop();
        } else {
            std::fprintf(stderr, "quarvel: the main window could not be made\n");
            status = 1;
        }
        endProgram(*shell);
    }
    return status;
}

}  // namespace quarvel::shell
