/*
 * Runs the command-line program as a child process, with its path fixed at build time by
 * QUARVEL_CLI_PATH. runCli sends both output streams to files in a temporary folder, waits, and
 * reads them back; startCli discards the output and returns at once, leaving its caller to pass
 * the process id to waitCli. Both build the argument array with the same two helpers.
 */
#include "tests/cli/run_cli.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace quarvel::test {

namespace {

std::vector<std::string> commandWords(const std::vector<std::string>& args) {
    std::vector<std::string> words{QUARVEL_CLI_PATH};
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

// The pointers lead into the strings of `words`, which must therefore outlive the result and stay
// unchanged. The null pointer ends the list, as posix_spawn requires.
std::vector<char*> argvOf(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

int waitCli(pid_t pid) {
    int status = 0;
    // A process id of 0 or below would make waitpid wait for other children, so a failed start
    // gives -1 here.
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    // A child ended by signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

pid_t startCli(const std::vector<std::string>& args) {
    std::vector<std::string> words = commandWords(args);
    std::vector<char*> argv = argvOf(words);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

CliRun runCli(const std::vector<std::string>& args, const std::string& cwd) {
    TempDir capture;
    const std::string outPath = capture.file("out");
    const std::string errPath = capture.file("err");
    std::vector<std::string> words = commandWords(args);
    std::vector<char*> argv = argvOf(words);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!cwd.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    }
    CliRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        // If the start fails, exitStatus keeps its initial -1.
        run.exitStatus = waitCli(pid);
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read only after the child has ended. Files, unlike pipes, cannot fill up and block it.
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

}  // namespace quarvel::test
