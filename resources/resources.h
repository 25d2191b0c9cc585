// The program's resources: the string tables in both languages, the main
// menu with its accelerator, the icon, and the window titles. German twins of
// strings and dialogs have ids 3000 higher than the English ones; all texts
// are UTF-8.
#pragma once

#include <span>
#include <vector>

#include "platform/windows.h"

namespace quarvel::resources {

inline constexpr int kMainResources = 1000;  // menu, accelerator table, icon
inline constexpr int kGermanOffset = 3000;

inline constexpr const char* kMainTitle = "QUARVEL 1.0";  // the same in both languages
inline constexpr const char* kChartTitle = "QUARVEL 1.0 Chart";

// Every string of the program, both languages, for platform::addStrings.
std::span<const platform::StringEntry> strings();

// The menu template: the menu bar entries 1001, 1200 and 1051 with their
// items 1002 to 1014, the template texts ("~" marks the mnemonic, a tab the
// accelerator text) and the items 1005 to 1010 disabled.
std::vector<platform::PullDown> mainMenu();

// One entry: F3 gives the command 1011 (Exit).
std::vector<platform::Accelerator> mainAccelerators();

// The main window's icon, 32 x 32 pels.
platform::Icon programIcon();

// The menu items and their string ids: item 1002 + k shows string
// 2000 + languageOffset + k at each menu initialisation.
inline constexpr int kFirstMenuItem = 1002;
inline constexpr int kMenuItemCount = 13;
inline constexpr int kFirstMenuString = 2000;
inline constexpr int kExitItem = 1011;  // also given by F3

// The status display: its heading 2300, the labels of its rows 2301 to 2310.
inline constexpr int kStatusHeading = 2300;
inline constexpr int kLastErrorLabel = 2307;  // also the chart's label

}  // namespace quarvel::resources
