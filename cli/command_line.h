// The command line of quarvel-cli: subcommands and their options.
//
// A thin layer over CLI11, which stays inside command_line.cpp: CLI11 is a
// large header-only library, and keeping it to one file keeps the build
// short. Each subcommand's file declares its options here and names the run
// function to call when it is chosen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/number_options.h"
#include "engine/status.h"

namespace CLI {
class App;
}

namespace quarvel::cli {

using Runner = std::function<Status()>;
using Need = bool;
inline constexpr Need kRequired = true;
inline constexpr Need kOptional = false;

class Command {
public:
    // Options given as --name VALUE or --name=VALUE. Numbers are checked as
    // number_options.h says; `setter` receives the text and may throw UsageError.
    Command& text(const std::string& name, std::string& target, const std::string& help, Need need = kOptional);
    Command& int16(const std::string& name, std::int16_t& target, const std::string& help, Need need = kOptional);
    Command& int32(const std::string& name, std::int32_t& target, const std::string& help, Need need = kOptional);
    Command& real(const std::string& name, float& target, const std::string& help, Need need = kOptional);
    Command& custom(const std::string& name, std::function<void(const std::string&)> setter, const std::string& help,
                    const std::string& valueName = "TEXT");
    // custom for an option that may be given several times: `setter` sees
    // each value in order.
    Command& repeated(const std::string& name, std::function<void(const std::string&)> setter, const std::string& help,
                      const std::string& valueName = "TEXT");
    Command& flag(const std::string& name, bool& target, const std::string& help);
    // Exactly one of two options must be given; `secondGiven` learns which.
    Command& exactlyOne(const std::string& first, const std::string& second, bool& secondGiven);
    Command& exactlyOne(const std::string& first, const std::string& second);
    // Several values, from a repeated option or several after one.
    Command& texts(const std::string& name, std::vector<std::string>& target, const std::string& help,
                   Need need = kOptional);
    // `name` may only be given with `other`; `name` and `other` not together.
    Command& needs(const std::string& name, const std::string& other);
    // An option declared before (by custom, say) must be given.
    Command& required(const std::string& name);
    Command& excludes(const std::string& name, const std::string& other);
    // What runs when this subcommand is chosen.
    void runs(Runner run);

private:
    friend class CommandLine;
    Command(CLI::App* app, Runner* chosen) : app_(app), chosen_(chosen) {}
    CLI::App* app_;
    Runner* chosen_;
};

class CommandLine {
public:
    explicit CommandLine(const std::string& description);
    ~CommandLine();

    Command add(const std::string& name, const std::string& description);

    // Parses the arguments. Returns the exit status when the program is to end
    // here (0 after --help, 2 after a usage error, with its message printed),
    // or -1 when `chosen()` is to run.
    int parse(int argc, char** argv);
    const Runner& chosen() const { return chosen_; }

private:
    std::unique_ptr<CLI::App> app_;
    Runner chosen_;
};

}  // namespace quarvel::cli
