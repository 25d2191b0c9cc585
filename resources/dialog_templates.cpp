#include "resources/dialog_templates.h"

#include "resources/resources.h"

#include <array>
#include <string>

namespace quarvel::resources {

namespace {

using platform::DialogItem;
using platform::DialogTemplate;
using platform::ItemKind;

struct Field {
    int id;
    const char* english;
    const char* german;
};

// Every dialog's labels stand at x = 12, 154 wide and 8 high; its push
// buttons are 40 x 14 at x = 6, 49 and 92.
void addLabelledEntry(DialogTemplate& t, const char* label, int id, int line, int x, int width) {
    t.items.push_back({ItemKind::Static, 0, label, 12, line, 154, 8});
    t.items.push_back({ItemKind::Entry, id, "", x, line, width, 8});
}

void addButtons(DialogTemplate& t, int okId, bool german, int y) {
    t.items.push_back({ItemKind::Button, okId, "Ok", 6, y, 40, 14});
    t.items.push_back({ItemKind::Button, platform::DID_CANCEL, german ? "Abbruch" : "Cancel", 49, y, 40, 14});
    t.items.push_back({ItemKind::Button, 3, german ? "Hilfe" : "Help", 92, y, 40, 14});
}

DialogTemplate resultsDialog(bool german) {
    constexpr std::array<Field, 7> kFields{{
        {kResultsCycles, "Number of Cycles", "Zyklen"},
        {kResultsMaxError, "Max. Error", "Max. Fehler"},
        {kResultsLearnRate, "Error ", "Fehler "},
        {kResultsTolerance, "Learningrate ", "Lernrate"},
        {kResultsLayers, "Number of Layers", "Anzahl Schichten"},
        {kResultsLastMaxError, "Last Max. Error ", "Letzter Fehler"},
        {kResultsSeed, "Random Seed ", "Zufallswert"},
    }};
    DialogTemplate t;
    t.id = kResultsDialog + (german ? kGermanOffset : 0);
    t.title = german ? "Ergebnisse" : "Training Results";
    t.width = 313;
    t.height = 141;
    int line = 118;
    for (const Field& field : kFields) {
        addLabelledEntry(t, german ? field.german : field.english, field.id, line, 90, 100);
        line -= 14;
    }
    addButtons(t, kResultsOk, german, 4);
    return t;
}

}  // namespace

std::optional<platform::DialogTemplate> dialogTemplate(int id) {
    switch (id) {
        case kResultsDialog:
            return resultsDialog(false);
        case kResultsDialog + kGermanOffset:
            return resultsDialog(true);
        default:
            return std::nullopt;
    }
}

}  // namespace quarvel::resources
