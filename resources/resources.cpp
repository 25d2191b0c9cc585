#include "resources/resources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace quarvel::resources {

namespace {

constexpr std::array<platform::StringEntry, 48> kStrings{{
    // Menu items 1002 to 1014.
    {2000, "New"},
    {2001, "Open"},
    {2002, "Prop. Load"},
    {2003, "Propagate"},
    {2004, "Virtuell"},
    {2005, "Virt.Stru"},
    {2006, "Virt.Prop"},
    {2007, "Virt.Cycle"},
    {2008, "Save"},
    {2009, "~Exit\tF3"},
    {2010, "Compare Data"},
    {2011, "Default"},
    {2012, "About"},
    {5000, "Neu"},
    {5001, "Öffnen"},
    {5002, "Prop. Laden"},
    {5003, "Propagieren"},
    {5004, "Virtuell"},
    {5005, "Virt.Stru"},
    {5006, "Virt.Prop"},
    {5007, "Virt.Schleife"},  // 13 characters: the menu shows 12
    {5008, "Speichern"},
    {5009, "~Ende\tF3"},
    {5010, "Vergleich"},
    {5011, "Einstellung"},
    {5012, "Über"},
    // The status display.
    {2300, "Neuronal Net Data"},
    {2301, "Training File"},
    {2302, "Struct./Weight File"},
    {2303, "Propagation File"},
    {2304, "Virt.Pr.Result File"},
    {2305, "Result File"},
    {2306, "Cycle"},
    {2307, "Last Error"},
    {2308, "Error in Cycle"},
    {2309, "Layers"},
    {2310, "Start Time"},
    {5300, "Aktuelle Netzdaten"},
    {5301, "Trainingsdatei"},
    {5302, "Strukturdatei"},
    {5303, "Propagationsdatei"},
    {5304, "Virt-Pr.ErgDatei"},
    {5305, "Ergebnisdatei"},
    {5306, "Zyclus"},
    {5307, "Letzter Fehler"},
    {5308, "Fehler im Zyklus"},
    {5309, "Schichten"},
    {5310, "Rechenzeit"},
}};

// The icon: a small network of three layers, white units joined by cyan
// connections on a dark blue square with rounded corners.
constexpr int kIconSize = 32;
constexpr std::uint32_t kIconClear = 0x00000000u;
constexpr std::uint32_t kIconGround = 0xFF000080u;
constexpr std::uint32_t kIconLink = 0xFF40C0C0u;
constexpr std::uint32_t kIconUnit = 0xFFFFFFFFu;

struct IconPoint {
    int x;
    int y;
};
constexpr IconPoint kInputs[] = {{7, 7}, {7, 16}, {7, 25}};
constexpr IconPoint kHidden[] = {{16, 11}, {16, 21}};
constexpr IconPoint kOutput = {25, 16};

void iconLine(platform::Icon& icon, IconPoint from, IconPoint to) {
    const int steps = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
    for (int i = 0; i <= steps; ++i) {
        const int x = from.x + (to.x - from.x) * i / steps;
        const int y = from.y + (to.y - from.y) * i / steps;
        icon.argb[std::size_t(y * kIconSize + x)] = kIconLink;
    }
}

void iconUnit(platform::Icon& icon, IconPoint at) {
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            if (dx * dx + dy * dy <= 5) {
                icon.argb[std::size_t((at.y + dy) * kIconSize + at.x + dx)] = kIconUnit;
            }
        }
    }
}

}  // namespace

std::span<const platform::StringEntry> strings() {
    return kStrings;
}

std::vector<platform::PullDown> mainMenu() {
    return {
        {1001,
         "~Dialog",
         {
             {1002, "~Neu", false},
             {1003, "~Oeffnen", false},
             {1004, "~Propag. laden", false},
             {1005, "~Propagieren", true},
             {1006, "~Virtuell", true},
             {1007, "~VirtuellStru", true},
             {1008, "~VirtuellProp", true},
             {1009, "~VirtuellSchleife", true},
             {1010, "~Speichern", true},
             {1011, "~Ende\tF3", false},
         }},
        {1200,
         "~Option",
         {
             {1012, "~Zieldaten", false},
             {1013, "~Einstellung", false},
         }},
        {1051, "~INFO", {{1014, "Über", false}}},
    };
}

std::vector<platform::Accelerator> mainAccelerators() {
    return {{"F3", kExitItem}};
}

platform::Icon programIcon() {
    platform::Icon icon{kIconSize, kIconSize, std::vector<std::uint32_t>(kIconSize * kIconSize, kIconClear)};
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            // Corners rounded with a radius of 5 pels.
            const int cx = std::clamp(x, 5, kIconSize - 6);
            const int cy = std::clamp(y, 5, kIconSize - 6);
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 25) {
                icon.argb[std::size_t(y * kIconSize + x)] = kIconGround;
            }
        }
    }
    for (const IconPoint input : kInputs) {
        for (const IconPoint hidden : kHidden) {
            iconLine(icon, input, hidden);
        }
    }
    for (const IconPoint hidden : kHidden) {
        iconLine(icon, hidden, kOutput);
    }
    for (const IconPoint input : kInputs) {
        iconUnit(icon, input);
    }
    for (const IconPoint hidden : kHidden) {
        iconUnit(icon, hidden);
    }
    iconUnit(icon, kOutput);
    return icon;
}

}  // namespace quarvel::resources
