// The dialog templates: frames, fields in tab order, labels in both
// languages, buttons and the limits their dialogs set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/dialog_templates.h"

namespace quarvel::resources {
namespace {

using platform::DialogItem;
using platform::DialogTemplate;
using platform::ItemKind;

// An unknown id is recorded as a failure, yet the caller still gets an empty template, so its own
// checks run on instead of reading an empty optional.
DialogTemplate get(int id) {
    const auto t = dialogTemplate(id);
    EXPECT_TRUE(t.has_value()) << "no template " << id;
    return t.value_or(DialogTemplate{});
}

// Keeps the order of the items, which is the tab order that Frame::fields is compared with; labels
// and buttons are passed over.
std::vector<int> entryIds(const DialogTemplate& t) {
    std::vector<int> ids;
    for (const DialogItem& item : t.items) {
        if (item.kind == ItemKind::Entry) {
            ids.push_back(item.id);
        }
    }
    return ids;
}

// The pointer leads into t.items, so the template must outlive it. A missing field is recorded as
// a failure and gives nullptr, which a caller has to rule out before reading through it.
const DialogItem* entry(const DialogTemplate& t, int id) {
    for (const DialogItem& item : t.items) {
        if (item.kind == ItemKind::Entry && item.id == id) {
            return &item;
        }
    }
    ADD_FAILURE() << t.id << " has no field " << id;
    return nullptr;
}

// The label that stands before the field in the template; empty when the
// field shares the line of the field before it.
std::string labelOf(const DialogTemplate& t, int id) {
    for (std::size_t k = 0; k < t.items.size(); ++k) {
        if (t.items[k].kind == ItemKind::Entry && t.items[k].id == id) {
            // The test for k > 0 comes first because a field that opens the template has no item
            // before it to look at. A field right after another field gives "", as 1044 in dialog
            // 1035 does.
            return k > 0 && t.items[k - 1].kind == ItemKind::Static ? t.items[k - 1].text : "";
        }
    }
    // Differs from "", so a field that is missing altogether cannot pass for one without a label.
    return "<none>";
}

// What is expected of one dialog and its German twin. Title and width are held per language;
// position, height, buttons and field order have one value that both must match.
struct Frame {
    int id;
    const char* english;
    const char* german;
    int y;
    int width;
    // Equal to the English width except for 1033, which is 220 wide in English and 213 in German.
    int germanWidth;
    int height;
    // The Ok button's id varies with the dialog (1111, 1112, 1114 or 1), while Cancel and Help are
    // expected as 2 and 3 throughout.
    int ok;
    int buttonY;
    std::vector<int> fields;  // in tab order
};

// Tab order need not follow the ids: 1220 starts with 1052 and then goes on from 1040. The
// information dialog is not listed, as it has neither fields nor three buttons.
const Frame kFrames[] = {
    {1504,
     "Parameter Training",
     "Parameter zum Training",
     41,
     313,
     313,
     141,
     1111,
     4,
     {1040, 1041, 1042, 1043, 1045, 1046}},
    {1503, "Parameter Learning/Error", "Parameter Lernrate/Fehler", 51, 313, 313, 141, 1112, 4, {1041, 1042, 1043}},
    {1035, "Number Neurons per Layer", "Parameter Anzahl pro Layer", 41, 313, 313, 141, 1, 4, {1041, 1042, 1043, 1044}},
    {1033, "File for propagation results", "Datei für Propagationsergebnisse", 91, 220, 213, 60, 1, 10, {1041, 1042}},
    {1032, "Store Structure of Network", "Speichern der Netzstruktur", 91, 213, 213, 60, 1, 10, {1040}},
    {1031, "Training Results", "Ergebnisse", 41, 313, 313, 141, 1114, 4, {1040, 1041, 1042, 1043, 1044, 1045, 1046}},
    {1220,
     "Parameter for presentation",
     "Werte für ErgDarstellung",
     41,
     313,
     313,
     151,
     1,
     4,
     {1052, 1040, 1041, 1042, 1043, 1044, 1045, 1046, 1047, 1048, 1049, 1050, 1051}},
};

TEST(DialogTemplates, EachDialogHasItsFrameFieldsInTabOrderAndButtonsInBothLanguages) {
    for (const Frame& f : kFrames) {
        for (const bool german : {false, true}) {
            const int id = f.id + (german ? kGermanOffset : 0);
            SCOPED_TRACE(id);
            const DialogTemplate t = get(id);
            // The template carries its own id, so a German lookup that handed back the English
            // template would show here.
            EXPECT_EQ(t.id, id);
            EXPECT_EQ(t.title, german ? f.german : f.english);
            EXPECT_EQ(t.x, 23);
            EXPECT_EQ(t.y, f.y);
            EXPECT_EQ(t.width, german ? f.germanWidth : f.width);
            EXPECT_EQ(t.height, f.height);
            EXPECT_EQ(entryIds(t), f.fields);
            // Stepping back three items from the end needs three items to be there, so this check
            // ends the test rather than going on.
            ASSERT_GE(t.items.size(), 3u);
            // The buttons must close the list, after all labels and fields, in the order Ok,
            // Cancel, Help.
            const auto last = t.items.end() - 3;
            const std::vector<DialogItem> buttons(last, t.items.end());
            // The values are kind, id, text, x, y, width and height. The buttons start at 6, 49
            // and 92: 40 units of width plus a gap of 3.
            const std::vector<DialogItem> expected{
                {ItemKind::Button, f.ok, "Ok", 6, f.buttonY, 40, 14},
                {ItemKind::Button, 2, german ? "Abbruch" : "Cancel", 49, f.buttonY, 40, 14},
                {ItemKind::Button, 3, german ? "Hilfe" : "Help", 92, f.buttonY, 40, 14},
            };
            // Compared member by member, so that a failure names the value that differs and the
            // button's index.
            for (std::size_t k = 0; k < 3; ++k) {
                EXPECT_EQ(buttons[k].kind, expected[k].kind) << k;
                EXPECT_EQ(buttons[k].id, expected[k].id) << k;
                EXPECT_EQ(buttons[k].text, expected[k].text) << k;
                EXPECT_EQ(buttons[k].x, expected[k].x) << k;
                EXPECT_EQ(buttons[k].y, expected[k].y) << k;
                EXPECT_EQ(buttons[k].width, 40) << k;
                EXPECT_EQ(buttons[k].height, 14) << k;
            }
            // Labels at x = 12, 154 x 8, each on the line of the field after it.
            for (std::size_t k = 0; k + 1 < t.items.size(); ++k) {
                // The loop stops one short of the end so that item k + 1 exists. The last item is
                // expected to be a button, so no label or field is left out.
                const DialogItem& item = t.items[k];
                if (item.kind == ItemKind::Static) {
                    EXPECT_EQ(item.x, 12) << item.text;
                    EXPECT_EQ(item.width, 154) << item.text;
                    EXPECT_EQ(item.height, 8) << item.text;
                    EXPECT_EQ(item.y, t.items[k + 1].y) << item.text;
                    // labelOf relies on this rule: it finds a field's label by looking at the item
                    // directly before it.
                    EXPECT_EQ(t.items[k + 1].kind, ItemKind::Entry) << item.text;
                }
                if (item.kind == ItemKind::Entry) {
                    EXPECT_EQ(item.height, 8) << item.id;
                }
            }
        }
    }
}

TEST(DialogTemplates, InformationHasOneLineOneOkAndNoTwin) {
    const DialogTemplate t = get(kAboutDialog);
    EXPECT_EQ(t.title, "Information");
    EXPECT_EQ(t.width, 313);
    EXPECT_EQ(t.height, 141);
    // Both items are read by index below, so a different count ends the test here.
    ASSERT_EQ(t.items.size(), 2u);
    EXPECT_EQ(t.items[0].kind, ItemKind::Static);
    EXPECT_EQ(t.items[0].text, "QUARVEL Version 1.0a ");
    EXPECT_EQ(t.items[0].x, 12);
    EXPECT_EQ(t.items[0].y, 118);
    EXPECT_EQ(t.items[0].width, 174);
    EXPECT_EQ(t.items[1].kind, ItemKind::Button);
    EXPECT_EQ(t.items[1].id, 1);
    EXPECT_EQ(t.items[1].text, "Ok");
    // This dialog has one template for both languages, so adding the offset to its id must find
    // nothing.
    EXPECT_FALSE(dialogTemplate(kAboutDialog + kGermanOffset).has_value());
    // An unknown id gives an empty optional, not a neighbouring template: 1034 lies between 1033
    // and 1035, which both exist.
    for (const int unknown : {0, 1000, 1034, 4053, 2504}) {
        EXPECT_FALSE(dialogTemplate(unknown).has_value()) << unknown;
    }
}

// Labels keep their trailing blanks and their German letters.
TEST(DialogTemplates, FieldsStandWithTheirLabelsAndPlaces) {
    const struct {
        int dialog;
        int field;
        const char* english;
        const char* german;
        int line;
        int x;
        int germanX;
        int width;
    } cases[] = {
        {1504, 1040, "Training Data", "Trainingsdaten", 118, 90, 120, 100},
        {1504, 1043, "Nr of Entries ", "Anzahl Eingabeneuronen ", 76, 90, 120, 18},
        {1504, 1045, "Nr of Outputs", "Anzahl Ausgabeneuronen", 48, 90, 120, 18},
        {1504, 1046, "Random Seed ", "Zufallswert ", 34, 90, 120, 18},
        {1503, 1041, "Error ", "Fehler ", 90, 90, 90, 30},
        {1503, 1042, "Learningrate ", "Lernrate ", 76, 90, 90, 30},
        {1503, 1043, "Nr of Observation", "Nr of Observation", 62, 90, 90, 30},
        {1035, 1041, "Number per Layer", "Anzahl pro Layer", 90, 90, 90, 50},
        {1035, 1042, "Nr. of Layer ", "Nr. Layer ", 104, 90, 90, 50},
        {1035, 1044, "", "", 104, 250, 250, 50},
        {1033, 1041, "File for results ", "Ergebnis Datei ", 44, 115, 90, 100},
        {1033, 1042, "Number of propagations ", "Anzahl Prop. ", 30, 115, 90, 20},
        {1032, 1040, "File name ", "Dateiname ", 44, 90, 90, 100},
        {1031, 1043, "Learningrate ", "Lernrate", 76, 90, 90, 100},
        {1031, 1045, "Last Max. Error ", "Letzter Fehler", 48, 90, 90, 100},
        {1220, 1052, "Language ", "Sprache ", 132, 90, 90, 15},
        {1220, 1041, "", "", 118, 230, 230, 70},
        {1220, 1045, "Abort after Cycle", "Abbruch nach Cyclus", 76, 130, 125, 35},
        {1220, 1047, "", "", 62, 175, 175, 35},
        {1220, 1050, "Thread Priority", "Thread Priorität", 20, 130, 125, 15},
        {1220, 1051, "", "", 20, 155, 155, 20},
    };
    for (const auto& c : cases) {
        for (const bool german : {false, true}) {
            const DialogTemplate t = get(c.dialog + (german ? kGermanOffset : 0));
            SCOPED_TRACE(std::to_string(t.id) + "/" + std::to_string(c.field));
            EXPECT_EQ(labelOf(t, c.field), german ? c.german : c.english);
            const DialogItem* field = entry(t, c.field);
            // The pointer is read in the lines below, so a missing field has to end the test here.
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->y, c.line);
            EXPECT_EQ(field->x, german ? c.germanX : c.x);
            EXPECT_EQ(field->width, c.width);
        }
    }
    // The only template text of a field.
    for (const int id : {1035, 4035}) {
        // get() returns a temporary that lives until the comparison is done, so the pointer from
        // entry() is used within the same expression and not kept.
        EXPECT_EQ(entry(get(id), 1041)->text, "1");
        EXPECT_EQ(entry(get(id), 1042)->text, "");
    }
}

// Names are taken whole, so their fields hold 4095 characters; a field not
// listed holds the platform's 32.
TEST(DialogTemplates, FieldLimitsAreTheSameInBothLanguages) {
    // Pairs of field id and the number of characters it holds. A dialog may list just some of its
    // fields: 1035 limits 1041 and leaves 1042 to 1044 at the platform's value.
    const struct {
        int dialog;
        std::vector<FieldLimit> limits;
    } cases[] = {
        {1504, {{1040, 4095}, {1041, 3}, {1042, 2}, {1043, 3}, {1045, 3}, {1046, 2}}},
        {1503, {{1041, 4}, {1042, 4}, {1043, 3}}},
        {1035, {{1041, 8}}},
        {1033, {{1041, 4095}}},
        {1032, {{1040, 4095}}},
        {1031, {{1040, 8}}},
        {1220,
         {{1052, 2},
          {1040, 10},
          {1041, 10},
          {1042, 3},
          {1043, 3},
          {1044, 3},
          {1045, 5},
          {1046, 5},
          {1047, 5},
          {1048, 3},
          {1049, 5},
          {1050, 1},
          {1051, 3}}},
        {1053, {}},
    };
    for (const auto& c : cases) {
        // The lists are compared whole, so a missing, extra or reordered entry fails as well as a
        // wrong number.
        EXPECT_EQ(fieldLimits(c.dialog), c.limits) << c.dialog;
        // The information dialog has no German twin, so there is no second id to ask for.
        if (c.dialog != kAboutDialog) {
            EXPECT_EQ(fieldLimits(c.dialog + kGermanOffset), c.limits) << c.dialog + kGermanOffset;
        }
    }
}

}  // namespace
}  // namespace quarvel::resources
