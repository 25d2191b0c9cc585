/*
 * Holds the program's fixed resources as data in the code: one table with the texts of both
 * languages, the menu template with its accelerator, and an icon that is drawn pixel by pixel when
 * asked for. The text functions hand out views into the constant table, while the menu,
 * accelerator and icon functions build a new object on each call. The icon is painted in layers,
 * ground first, then links, then units, and later layers overwrite earlier ones. Nothing here
 * changes shared state, so the functions can be called in any order.
 */
#include "resources/resources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace quarvel::resources {

namespace {

// German quotation marks are „ and “.
constexpr platform::StringEntry kStrings[] = {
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
    {2311, "stopped"},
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
    {5311, "angehalten"},
    // The Stop item, 1015.
    {2013, "Stop"},
    {5013, "Anhalten"},
    // Message boxes. {n} stands for the n-th value given to the text.
    {2400, "QUARVEL 1.0"},
    {2401, "no file/keine Datei"},
    {2402, "Ok"},
    {2403, "Cancel"},
    {2404, "\"{1}\" is not possible while training is running."},
    {2405, "The number of layers must be between 2 and 22; {1} was entered."},
    {2406, "The number of inputs must not be negative; {1} was entered."},
    {2407, "The number of outputs must be at least 1; {1} was entered."},
    {2408, "Layer {1} needs at least 1 unit; {2} was entered."},
    {2409, "The number of observations must be at least 1; {1} was entered."},
    {2410, "\"{1}\" needs a network; build one with \"New\" or open one with \"Open\" first."},
    {2411, "\"{1}\" needs training data that fit the current network; train it with \"New\" or \"Open\" first."},
    {2412, "\"{1}\" needs a forecast input; run \"Virtuell\" first."},
    {2413, "A forecast needs at least as many inputs as outputs; this network has {1} inputs and {2} outputs."},
    {2414, "This network has no inputs; there is nothing to propagate."},
    {2415, "No file name was entered."},
    {2416, "The file \"{1}\" cannot be opened: {2}."},
    {2417, "The file \"{1}\" cannot be written: {2}."},
    {2418, "In the file \"{1}\", value {2} (line {3}) is not a number."},
    {2419, "In the file \"{1}\", value {2} (line {3}) is not a finite number."},
    {2420, "The training data file \"{1}\" ends early: it holds {2} of {3} values."},
    {2421, "The structure file \"{1}\" ends early."},
    {2422, "The file \"{1}\" is not a structure file: it does not begin with \"N\"."},
    {2423, "The structure file \"{1}\" describes a network that cannot be built."},
    {2424, "The structure file \"{1}\" declares more weights than it can hold."},
    {2425, "There is not enough memory for this command."},
    {2426,
     "The training on the file \"{1}\" diverged: the weights are no longer finite numbers. The network is as it "
     "was before the run."},
    {2427, "The command failed: {1}."},
    {2428, "The real results cannot be loaded: their number in \"Default\" is {1}, and it must not be negative."},
    {2429, "Dialog {1} is missing from the program's resources."},
    {5400, "QUARVEL 1.0"},
    {5401, "no file/keine Datei"},
    {5402, "Ok"},
    {5403, "Abbruch"},
    {5404, "„{1}“ ist nicht möglich, solange das Training läuft."},
    {5405, "Die Anzahl der Schichten muss zwischen 2 und 22 liegen; eingegeben wurde {1}."},
    {5406, "Die Anzahl der Eingabeneuronen darf nicht negativ sein; eingegeben wurde {1}."},
    {5407, "Die Anzahl der Ausgabeneuronen muss mindestens 1 sein; eingegeben wurde {1}."},
    {5408, "Schicht {1} braucht mindestens 1 Neuron; eingegeben wurde {2}."},
    {5409, "Die Anzahl der Beobachtungen muss mindestens 1 sein; eingegeben wurde {1}."},
    {5410, "„{1}“ braucht ein Netz; legen Sie zuerst mit „Neu“ eines an oder laden Sie eines mit „Öffnen“."},
    {5411,
     "„{1}“ braucht Trainingsdaten, die zum aktuellen Netz passen; trainieren Sie es zuerst mit „Neu“ oder "
     "„Öffnen“."},
    {5412, "„{1}“ braucht eine Eingabe für die Vorhersage; führen Sie zuerst „Virtuell“ aus."},
    {5413,
     "Eine Vorhersage braucht mindestens so viele Eingaben wie Ausgaben; dieses Netz hat {1} Eingaben und {2} "
     "Ausgaben."},
    {5414, "Dieses Netz hat keine Eingaben; es gibt nichts zu propagieren."},
    {5415, "Es wurde kein Dateiname eingegeben."},
    {5416, "Die Datei „{1}“ kann nicht geöffnet werden: {2}."},
    {5417, "Die Datei „{1}“ kann nicht geschrieben werden: {2}."},
    {5418, "In der Datei „{1}“ ist Wert {2} (Zeile {3}) keine Zahl."},
    {5419, "In der Datei „{1}“ ist Wert {2} (Zeile {3}) keine endliche Zahl."},
    {5420, "Die Trainingsdatei „{1}“ endet zu früh: sie enthält {2} von {3} Werten."},
    {5421, "Die Strukturdatei „{1}“ endet zu früh."},
    {5422, "Die Datei „{1}“ ist keine Strukturdatei: sie beginnt nicht mit „N“."},
    {5423, "Die Strukturdatei „{1}“ beschreibt ein Netz, das sich nicht bilden lässt."},
    {5424, "Die Strukturdatei „{1}“ gibt mehr Gewichte an, als sie enthalten kann."},
    {5425, "Für diesen Befehl reicht der Arbeitsspeicher nicht aus."},
    {5426,
     "Das Training mit der Datei „{1}“ ist divergiert: die Gewichte sind keine endlichen Zahlen mehr. Das Netz "
     "ist so wie vor dem Lauf."},
    {5427, "Der Befehl ist fehlgeschlagen: {1}."},
    {5428,
     "Die realen Ergebnisse können nicht geladen werden: ihre Menge unter „Einstellung“ ist {1}, sie darf nicht "
     "negativ sein."},
    {5429, "Der Dialog {1} fehlt in den Ressourcen des Programms."},
    // Why a file cannot be opened or written.
    {2500, "it does not exist"},
    {2501, "its folder does not exist"},
    {2502, "permission denied"},
    {2503, "it is a folder"},
    {2504, "the name is too long"},
    {2505, "the disk is full"},
    {2506, "system error {1}"},
    {5500, "sie existiert nicht"},
    {5501, "ihr Ordner existiert nicht"},
    {5502, "keine Berechtigung"},
    {5503, "das ist ein Ordner"},
    {5504, "der Name ist zu lang"},
    {5505, "der Datenträger ist voll"},
    {5506, "Systemfehler {1}"},
};

// The icon: a small network of three layers, white units joined by cyan
// connections on a dark blue square with rounded corners.
constexpr int kIconSize = 32;
// The top byte is the alpha value, followed by red, green and blue. Pixels outside the rounded
// corners stay fully transparent; the other three colours are opaque.
constexpr std::uint32_t kIconClear = 0x00000000u;
constexpr std::uint32_t kIconGround = 0xFF000080u;
constexpr std::uint32_t kIconLink = 0xFF40C0C0u;
constexpr std::uint32_t kIconUnit = 0xFFFFFFFFu;

// A pixel position in the icon, counted from 0; the pixel lies at index y * kIconSize + x of the
// array.
struct IconPoint {
    int x;
    int y;
};
// Unit centres. Each must keep at least 2 pixels from the icon's edges, that is lie within 2 to
// 29, because iconUnit paints that far around it without a bounds check.
constexpr IconPoint kInputs[] = {{7, 7}, {7, 16}, {7, 25}};
constexpr IconPoint kHidden[] = {{16, 11}, {16, 21}};
constexpr IconPoint kOutput = {25, 16};

// Draws one pixel per step along the longer axis, so the line has no gaps whatever its slope. The
// two points must differ, because the step count is the divisor below, and both must lie inside
// the icon. From (7,7) to (16,11) the distances are 9 and 4, which gives 9 steps and 10 pixels.
void iconLine(platform::Icon& icon, IconPoint from, IconPoint to) {
    const int steps = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
    for (int i = 0; i <= steps; ++i) {
        const int x = from.x + (to.x - from.x) * i / steps;
        // Multiplying before dividing keeps the integer division from losing the slope. With a
        // height difference of 4 over 9 steps, i = 2 adds 8 / 9 = 0 and i = 3 adds 12 / 9 = 1, so
        // y goes from 7 to 8 at the fourth pixel.
        const int y = from.y + (to.y - from.y) * i / steps;
        icon.argb[std::size_t(y) * kIconSize + std::size_t(x)] = kIconLink;
    }
}

void iconUnit(platform::Icon& icon, IconPoint at) {
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            // The limit 5 keeps offsets such as (2,1), where 4 + 1 = 5, and drops only the four
            // corners (2,2), where 4 + 4 = 8. That leaves a round spot of 21 pixels in the 5 x 5
            // square.
            if (dx * dx + dy * dy <= 5) {
                icon.argb[std::size_t(at.y + dy) * kIconSize + std::size_t(at.x + dx)] = kIconUnit;
            }
        }
    }
}

}  // namespace

// The span refers to the constant table itself, so it stays valid as long as the program runs and
// nobody has to free it.
std::span<const platform::StringEntry> strings() {
    return kStrings;
}

// Searches the table from the start, so entries may stand in any order; 2013, for instance, comes
// after 5311. Ids must be unique, since the first match wins and a later duplicate would never be
// found here. Callers add the language offset themselves: 2306 gives "Cycle", 2306 + 3000 gives
// "Zyclus".
std::string_view stringText(int id) {
    for (const platform::StringEntry& entry : kStrings) {
        if (entry.id == id) {
            return entry.text;
        }
    }
    return {};
}

// These texts are fixed and do not depend on the language setting; the wordings per language are
// in the string table, where item 1009, for example, has strings 2007 and 5007. A new item between
// 1002 and 1014 would shift that pairing. The Stop item has an id outside that run, which is why
// it can stand between Save and Exit without disturbing it.
std::vector<platform::PullDown> mainMenu() {
    return {
        {kDialogMenu,
         "~Dialog",
         {
             {kNewItem, "~Neu", false},
             {kOpenItem, "~Oeffnen", false},
             {kPropLoadItem, "~Propag. laden", false},
             {kPropagateItem, "~Propagieren", true},
             {kVirtuellItem, "~Virtuell", true},
             {kVirtStruItem, "~VirtuellStru", true},
             {kVirtPropItem, "~VirtuellProp", true},
             {kVirtCycleItem, "~VirtuellSchleife", true},
             {kSaveItem, "~Speichern", true},
             {kStopItem, "~Anhalten", true},
             {kExitItem, "~Ende\tF3", false},
         }},
        {kOptionMenu,
         "~Option",
         {
             {kCompareDataItem, "~Zieldaten", false},
             {kDefaultItem, "~Einstellung", false},
         }},
        {kInfoMenu, "~INFO", {{kAboutItem, "Über", false}}},
    };
}

// The "\tF3" in the menu texts is only a label; this entry names the key itself. To change the
// key, change it here, in mainMenu and in strings 2009 and 5009 together.
std::vector<platform::Accelerator> mainAccelerators() {
    return {{"F3", kExitItem}};
}

platform::Icon programIcon() {
    platform::Icon icon{kIconSize, kIconSize,
                        std::vector<std::uint32_t>(std::size_t(kIconSize) * kIconSize, kIconClear)};
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            // Corners rounded with a radius of 5 pels.
            const int cx = std::clamp(x, 5, kIconSize - 6);
            const int cy = std::clamp(y, 5, kIconSize - 6);
            // Clamping to 5 to 26 gives the nearest point of the inner square, so along the
            // straight edges the distance is at most 5 and the pixel is filled. Only near a corner
            // do both differences count: (1,2) gives 16 + 9 = 25 and is filled, (0,4) gives 25 + 1
            // = 26 and stays clear.
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 25) {
                icon.argb[std::size_t(y) * kIconSize + std::size_t(x)] = kIconGround;
            }
        }
    }
    // Joins each input with each hidden unit, 3 x 2 = 6 lines; the next loop adds 2 more to the
    // output. The lines run from centre to centre.
    for (const IconPoint input : kInputs) {
        for (const IconPoint hidden : kHidden) {
            iconLine(icon, input, hidden);
        }
    }
    for (const IconPoint hidden : kHidden) {
        iconLine(icon, hidden, kOutput);
    }
    // Units must come after all the lines: they cover the line ends that meet in their centres.
    // Drawn earlier, they would be crossed by the cyan pixels.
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
