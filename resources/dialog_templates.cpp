/*
 * Describes the program's dialogs in English and German as data and builds a platform template
 * from it on request. Each row of kDialogs points to a table of entry fields; findDialog() picks
 * the row, and build() turns it into labels, fields and buttons in the wanted language. A German
 * dialog has the English id plus kGermanOffset, and both share one row. fieldLimits() reads the
 * same tables, so a field and its limit are changed in one place. The about dialog stands outside
 * the tables and is put together by hand.
 */
#include "resources/dialog_templates.h"

#include <span>

namespace quarvel::resources {

namespace {

using platform::DialogItem;
using platform::DialogTemplate;
using platform::ItemKind;

constexpr int kDefault = 0;  // a field whose limit the dialog leaves as it is

// One entry field with the label of its line. A field without a label is the
// second (or third) field of the line before it.
struct Field {
    int id;
    // build() tests only this pointer: null leaves out the label in both languages, and a label
    // here needs a German text beside it.
    const char* english;  // the label, nullptr for none
    const char* german;
    int line;
    // Where the entry field starts, not the label. The German position is separate because some
    // German labels are longer or shorter than the English ones.
    int x;
    int germanX;
    int width;
    // kDefault keeps the field out of what fieldLimits() returns.
    int limit;
    const char* text = "";  // the template's own text
};

struct Dialog {
    int id;
    const char* englishTitle;
    const char* germanTitle;
    int y;  // the frame's place; x is 23 for every dialog
    // The widths differ only for kPropagationDialog. Its file field ends at 115 + 100 = 215 in
    // English, inside 220, and at 90 + 100 = 190 in German, inside 213.
    int width;
    int germanWidth;
    int height;
    // Some dialogs give their Ok button an id of their own, others share kOkButton; Cancel and
    // Help have the same ids in each dialog built from the table.
    int okId;
    int buttonY;
    // A view, not a copy: the array it refers to must live as long as the row, as the constexpr
    // tables here do.
    std::span<const Field> fields;
};

// Lines are 14 apart, which leaves 6 between fields that are 8 high. The order of the rows is the
// order in which build() adds the items.
constexpr Field kTrainingParamsFields[] = {
    {kTrainingParamsFile, "Training Data", "Trainingsdaten", 118, 90, 120, 100, kNameLimit},
    {kTrainingParamsObservations, "Nr of Observations", "Anzahl Beobachtungen", 104, 90, 120, 18, 3},
    {kTrainingParamsLayers, "Nr of Layers ", "Anzahl Schichten ", 90, 90, 120, 18, 2},
    {kTrainingParamsInputs, "Nr of Entries ", "Anzahl Eingabeneuronen ", 76, 90, 120, 18, 3},
    // The line at 62 stays empty.
    {kTrainingParamsOutputs, "Nr of Outputs", "Anzahl Ausgabeneuronen", 48, 90, 120, 18, 3},
    {kTrainingParamsSeed, "Random Seed ", "Zufallswert ", 34, 90, 120, 18, 2},
};

constexpr Field kLearnParamsFields[] = {
    {kLearnParamsLearnRate, "Error ", "Fehler ", 90, 90, 90, 30, 4},
    {kLearnParamsTolerance, "Learningrate ", "Lernrate ", 76, 90, 90, 30, 4},
    // The German label is English, as it always was.
    {kLearnParamsObservations, "Nr of Observation", "Nr of Observation", 62, 90, 90, 30, 3},
};

constexpr Field kLayerSizesFields[] = {
    {kLayerSizesSize, "Number per Layer", "Anzahl pro Layer", 90, 90, 90, 50, 8, "1"},
    {kLayerSizesIndex, "Nr. of Layer ", "Nr. Layer ", 104, 90, 90, 50, kDefault},
    {kLayerSizesLayers, nullptr, nullptr, 104, 180, 180, 50, kDefault},
    {kLayerSizesSeed, nullptr, nullptr, 104, 250, 250, 50, kDefault},
};

constexpr Field kPropagationFields[] = {
    {kPropagationResultFile, "File for results ", "Ergebnis Datei ", 44, 115, 90, 100, kNameLimit},
    {kPropagationRuns, "Number of propagations ", "Anzahl Prop. ", 30, 115, 90, 20, kDefault},
};

constexpr Field kSaveStructureFields[] = {
    {kSaveStructureFile, "File name ", "Dateiname ", 44, 90, 90, 100, kNameLimit},
};

// The cycle field's limit of 8 is set after its text (resultsDlgProc).
constexpr Field kResultsFields[] = {
    {kResultsCycles, "Number of Cycles", "Zyklen", 118, 90, 90, 100, 8},
    {kResultsMaxError, "Max. Error", "Max. Fehler", 104, 90, 90, 100, kDefault},
    {kResultsLearnRate, "Error ", "Fehler ", 90, 90, 90, 100, kDefault},
    {kResultsTolerance, "Learningrate ", "Lernrate", 76, 90, 90, 100, kDefault},
    {kResultsLayers, "Number of Layers", "Anzahl Schichten", 62, 90, 90, 100, kDefault},
    {kResultsLastMaxError, "Last Max. Error ", "Letzter Fehler", 48, 90, 90, 100, kDefault},
    {kResultsSeed, "Random Seed ", "Zufallswert", 34, 90, 90, 100, kDefault},
};

// The language field comes first, so the focus starts there.
constexpr Field kSettingsFields[] = {
    {kSettingsLanguage, "Language ", "Sprache ", 132, 90, 90, 15, 2},
    {kSettingsRangeFrom, "Range from .. to ", "Wertebereich ", 118, 90, 90, 100, 10},
    {kSettingsRangeTo, nullptr, nullptr, 118, 230, 230, 70, 10},
    {kSettingsRangeStep, "Difference ", "Schrittweite ", 104, 90, 90, 100, 3},
    {kSettingsGridColumns, "Presentation ", "Darstellung ", 90, 90, 90, 100, 3},
    {kSettingsGridRows, nullptr, nullptr, 90, 230, 230, 70, 3},
    {kSettingsMaxCycles, "Abort after Cycle", "Abbruch nach Cyclus", 76, 130, 125, 35, 5},
    {kSettingsToleranceStep, "Subtract from Learn./Error", "Verringern Lernrate/Fehler", 62, 130, 125, 35, 5},
    {kSettingsLearnRateStep, nullptr, nullptr, 62, 175, 175, 35, 5},
    {kSettingsVirtualRuns, "Nr of Virt.Propagations", "Menge Virt.Propagationen", 48, 130, 125, 35, 3},
    {kSettingsRealResultCount, "Nr of real results", "Menge Reale Ergebnisse", 34, 130, 125, 35, 5},
    {kSettingsPriorityClass, "Thread Priority", "Thread Priorität", 20, 130, 125, 15, 1},
    {kSettingsPriorityDelta, nullptr, nullptr, 20, 155, 155, 20, 3},
};

// Rows carry the English ids only. A new dialog needs a row here to be found by either
// dialogTemplate() or fieldLimits().
constexpr Dialog kDialogs[] = {
    {kTrainingParamsDialog, "Parameter Training", "Parameter zum Training", 41, 313, 313, 141, kTrainingParamsOk, 4,
     kTrainingParamsFields},
    {kLearnParamsDialog, "Parameter Learning/Error", "Parameter Lernrate/Fehler", 51, 313, 313, 141, kLearnParamsOk, 4,
     kLearnParamsFields},
    {kLayerSizesDialog, "Number Neurons per Layer", "Parameter Anzahl pro Layer", 41, 313, 313, 141, kOkButton, 4,
     kLayerSizesFields},
    {kPropagationDialog, "File for propagation results", "Datei für Propagationsergebnisse", 91, 220, 213, 60,
     kOkButton, 10, kPropagationFields},
    {kSaveStructureDialog, "Store Structure of Network", "Speichern der Netzstruktur", 91, 213, 213, 60, kOkButton, 10,
     kSaveStructureFields},
    {kResultsDialog, "Training Results", "Ergebnisse", 41, 313, 313, 141, kResultsOk, 4, kResultsFields},
    {kSettingsDialog, "Parameter for presentation", "Werte für ErgDarstellung", 41, 313, 313, 151, kOkButton, 4,
     kSettingsFields},
};

constexpr int kFrameX = 23;

// Labels stand at x = 12, 154 wide and 8 high; entry fields are 8 high;
// push buttons are 40 x 14 at x = 6, 49 and 92. No button is the default.
DialogTemplate build(const Dialog& d, bool german) {
    DialogTemplate t;
    // The offset goes back on, so the template carries the id that was asked for.
    t.id = d.id + (german ? kGermanOffset : 0);
    t.title = german ? d.germanTitle : d.englishTitle;
    t.x = kFrameX;
    t.y = d.y;
    t.width = german ? d.germanWidth : d.width;
    t.height = d.height;
    for (const Field& f : d.fields) {
        if (f.english != nullptr) {
            t.items.push_back({ItemKind::Static, 0, german ? f.german : f.english, 12, f.line, 154, 8});
        }
        t.items.push_back({ItemKind::Entry, f.id, f.text, german ? f.germanX : f.x, f.line, f.width, 8});
    }
    // The buttons follow the fields, so adding a field to a table never puts it behind them in the
    // item order.
    t.items.push_back({ItemKind::Button, d.okId, "Ok", 6, d.buttonY, 40, 14});
    t.items.push_back({ItemKind::Button, kCancelButton, german ? "Abbruch" : "Cancel", 49, d.buttonY, 40, 14});
    t.items.push_back({ItemKind::Button, kHelpButton, german ? "Hilfe" : "Help", 92, d.buttonY, 40, 14});
    return t;
}

// One line of text and one Ok button, the same in both languages.
DialogTemplate aboutDialog() {
    DialogTemplate t;
    t.id = kAboutDialog;
    t.title = "Information";
    t.x = kFrameX;
    t.y = 41;
    t.width = 313;
    t.height = 141;
    t.items.push_back({ItemKind::Static, 0, "QUARVEL Version 1.0a ", 12, 118, 174, 8});
    t.items.push_back({ItemKind::Button, kOkButton, "Ok", 6, 4, 40, 14});
    return t;
}

// Takes an English id, so callers remove kGermanOffset first. The result points into the constant
// table and stays valid; nullptr means that no row has this id.
const Dialog* findDialog(int englishId) {
    for (const Dialog& d : kDialogs) {
        if (d.id == englishId) {
            return &d;
        }
    }
    return nullptr;
}

}  // namespace

std::optional<platform::DialogTemplate> dialogTemplate(int id) {
    // Answered before the lookup, because this dialog has no row in kDialogs.
    if (id == kAboutDialog) {
        return aboutDialog();
    }
    // An id counts as German only when it is above the offset, so English dialog ids must not
    // exceed kGermanOffset. For example, kGermanOffset + kResultsDialog finds the row of
    // kResultsDialog and is built with the German texts.
    const bool german = id > kGermanOffset;
    const Dialog* d = findDialog(german ? id - kGermanOffset : id);
    if (d == nullptr) {
        return std::nullopt;
    }
    return build(*d, german);
}

// Accepts the English or the German id and gives the same limits for both. An id without a row
// gives an empty list, not an error.
std::vector<FieldLimit> fieldLimits(int dialogId) {
    const Dialog* d = findDialog(dialogId > kGermanOffset ? dialogId - kGermanOffset : dialogId);
    std::vector<FieldLimit> limits;
    if (d != nullptr) {
        for (const Field& f : d->fields) {
            // Fields left at kDefault are skipped, so the caller sets nothing for them.
            // kLayerSizesDialog has four fields but yields one limit, 8 for kLayerSizesSize.
            if (f.limit != kDefault) {
                limits.push_back({f.id, f.limit});
            }
        }
    }
    return limits;
}

}  // namespace quarvel::resources
