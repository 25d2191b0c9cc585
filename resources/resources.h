// The program's resources: the string tables in both languages, the main
// menu with its accelerator, the icon, and the window titles. German twins of
// strings and dialogs have ids 3000 higher than the English ones; all texts
// are UTF-8.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/windows.h"
#include "resources/ids.h"

namespace quarvel::resources {

inline constexpr const char* kMainTitle = "QUARVEL 1.0";  // the same in both languages
inline constexpr const char* kChartTitle = "QUARVEL 1.0 Chart";

// Every string of the program, both languages, for platform::addStrings.
std::span<const platform::StringEntry> strings();

// The whole text of string `id` (no buffer cuts it); empty for an unknown id.
std::string_view stringText(int id);

// The menu template: the menu bar entries 1001, 1200 and 1051 with their
// items 1002 to 1014 and the Stop item 1015 between Save and Exit, the
// template texts ("~" marks the mnemonic, a tab the accelerator text), and
// the items 1005 to 1010 and Stop disabled.
std::vector<platform::PullDown> mainMenu();

// One entry: F3 gives the command 1011 (Exit).
std::vector<platform::Accelerator> mainAccelerators();

// The main window's icon, 32 x 32 pels.
platform::Icon programIcon();

}  // namespace quarvel::resources
