// What a "nothing changed" check compares: the shell's and the state's
// values that a command or dialog could touch, and the bytes of the files
// involved. Taken before and after; a difference names its member.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace quarvel::shell::testing {

struct StateSnapshot {
    std::map<std::string, std::string> values;  // member name -> value as text
    std::map<std::string, std::string> files;   // path -> bytes ("<missing>")
    bool operator==(const StateSnapshot&) const = default;
};

StateSnapshot snapshot(const Shell& shell, const std::vector<std::string>& files = {});

// The members whose values differ, for a failure message: "cycleCount: 0 ->
// 12", "file net.str changed".
std::string differences(const StateSnapshot& before, const StateSnapshot& after);

}  // namespace quarvel::shell::testing
