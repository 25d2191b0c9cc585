// Runs quarvel-cli as a user would and collects what it says.
#pragma once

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

}  // namespace quarvel::test
