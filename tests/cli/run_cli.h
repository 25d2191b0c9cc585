// Runs quarvel-cli as a user would and collects what it says.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace quarvel::test {

struct CliRun {
    int exitStatus = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs the quarvel-cli built beside the tests with `args`, in folder `cwd`
// (empty: the current one), standard input empty.
CliRun runCli(const std::vector<std::string>& args, const std::string& cwd = "");

// Starts quarvel-cli with `args` without waiting for it (standard input and
// output /dev/null); returns its process id, or -1. waitCli waits for it and
// returns its exit status, or 128 + the signal that ended it.
pid_t startCli(const std::vector<std::string>& args);
int waitCli(pid_t pid);

}  // namespace quarvel::test
