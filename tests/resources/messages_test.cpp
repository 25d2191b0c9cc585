// The string tables' message texts: every English text has a German twin
// with the same values, texts come whole, and the values go where each
// language puts them.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "resources/messages.h"
#include "resources/resources.h"

namespace quarvel::resources {
namespace {

// A multiset ignores the order but keeps the count, so a translation may move its values but not
// drop or repeat one. "{1} of {2}" and "von {2}: {1}" give equal sets; "{1}{1}" and "{1}" do not.
std::multiset<std::string> placeholdersOf(std::string_view text) {
    std::multiset<std::string> found;
    // The search goes on one character after the last opening brace, not after the closing one, so
    // a brace inside an unfinished one is found too: "{ {1}" gives both "{ {1}" and "{1}". A brace
    // that is never closed adds nothing.
    for (std::size_t p = text.find('{'); p != std::string_view::npos; p = text.find('{', p + 1)) {
        const std::size_t close = text.find('}', p);
        if (close != std::string_view::npos) {
            // The + 1 takes in the closing brace: for "{1}" at position 0 the close is at 2, which
            // makes 3 characters.
            found.insert(std::string(text.substr(p, close - p + 1)));
        }
    }
    return found;
}

TEST(Messages, FillNumberedPlaceholdersWhereverTheTextPutsThem) {
    // Every row is filled with the same two values, "7" for {1} and "9" for {2}. Numbering starts
    // at 1, so {0} is out of range just as {3} is. What is not a number in closed braces stays as
    // it stands.
    const struct {
        const char* text;
        const char* filled;
    } cases[] = {
        {"{1} of {2}", "7 of 9"},
        {"von {2}: {1}", "von 9: 7"},
        {"{1}{1}", "77"},
        {"{3} and {0} stay", "{3} and {0} stay"},  // no such value
        {"{x}, {}, { and }", "{x}, {}, { and }"},
        {"{1", "{1"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fillPlaceholders(c.text, {"7", "9"}), c.filled) << c.text;
    }
    // A value is put in as it is, also when it looks like a placeholder.
    EXPECT_EQ(fillPlaceholders("\"{1}\" and {2}", {"{2}", "b"}), "\"{2}\" and b");
}

TEST(Messages, EveryEnglishTextHasAGermanTwinWithTheSameValues) {
    // The map holds views, not copies, so the characters of the string table must stay in place
    // until the test ends.
    std::map<int, std::string_view> texts;
    for (const platform::StringEntry& entry : strings()) {
        // emplace refuses an id that is already there and keeps the first text, which is how a
        // duplicate is noticed.
        EXPECT_TRUE(texts.emplace(entry.id, entry.text).second) << "string " << entry.id << " twice";
    }
    int english = 0;
    for (const auto& [id, text] : texts) {
        // The id alone decides the language: from this bound upwards a text counts as German and
        // must have its English one kGermanOffset lower. All below count as English and are
        // checked against their twin further down, so the pairing is tested in both directions.
        if (id >= kGermanOffset + 2000) {
            EXPECT_TRUE(texts.count(id - kGermanOffset)) << "German " << id << " has no English text";
            continue;
        }
        ++english;
        const auto twin = texts.find(id + kGermanOffset);
        // The twin is read through the iterator below, so a missing one ends the test.
        ASSERT_NE(twin, texts.end()) << "string " << id << " has no German twin";
        EXPECT_FALSE(text.empty()) << id;
        EXPECT_FALSE(twin->second.empty()) << id + kGermanOffset;
        EXPECT_EQ(placeholdersOf(text), placeholdersOf(twin->second)) << id;
    }
    // The menu items, the status display, the messages and their reasons.
    for (const int id : {int(kStopString), kStartTimeLabel, int(MessageId::ProgramTitle), int(MessageId::SystemFailure),
                         int(ReasonId::SystemError)}) {
        // A text missing in both languages would pass the pairing above unnoticed, so some ids
        // from the different groups are looked up directly.
        EXPECT_TRUE(texts.count(id)) << id;
    }
    // With no English text the loop above would have had no pair to compare.
    EXPECT_GT(english, 0);
}

TEST(Messages, ComeWholeWithTheirValuesInEitherLanguage) {
    // Values are passed as text, numbers too, and in the same order for both languages; the text
    // decides where they go. In the LayerCountRange row just the 25 is a value, and the bounds 2
    // and 22 belong to the message itself. A message without values takes an empty list.
    const struct {
        MessageId id;
        // An initializer_list does not own its values. They stay alive here because each row is
        // initialised in place, so a copy of the list must not outlive the table.
        std::initializer_list<std::string_view> args;
        const char* english;
        const char* german;
    } cases[] = {
        {MessageId::WorkerRuns,
         {"New"},
         "\"New\" is not possible while training is running.",
         "„New“ ist nicht möglich, solange das Training läuft."},
        {MessageId::LayerCountRange,
         {"25"},
         "The number of layers must be between 2 and 22; 25 was entered.",
         "Die Anzahl der Schichten muss zwischen 2 und 22 liegen; eingegeben wurde 25."},
        {MessageId::LayerSizeTooSmall,
         {"2", "0"},
         "Layer 2 needs at least 1 unit; 0 was entered.",
         "Schicht 2 braucht mindestens 1 Neuron; eingegeben wurde 0."},
        {MessageId::MoreOutputsThanInputs,
         {"2", "3"},
         "A forecast needs at least as many inputs as outputs; this network has 2 inputs and 3 outputs.",
         "Eine Vorhersage braucht mindestens so viele Eingaben wie Ausgaben; dieses Netz hat 2 Eingaben und 3 "
         "Ausgaben."},
        {MessageId::NotANumber,
         {"/tmp/Übung.dat", "17", "5"},
         "In the file \"/tmp/Übung.dat\", value 17 (line 5) is not a number.",
         "In der Datei „/tmp/Übung.dat“ ist Wert 17 (Zeile 5) keine Zahl."},
        {MessageId::TrainingDataShort,
         {"t.dat", "11", "12"},
         "The training data file \"t.dat\" ends early: it holds 11 of 12 values.",
         "Die Trainingsdatei „t.dat“ endet zu früh: sie enthält 11 von 12 Werten."},
        {MessageId::TrainingDiverged,
         {"/tmp/t.dat"},
         "The training on the file \"/tmp/t.dat\" diverged: the weights are no longer finite numbers. The network "
         "is as it was before the run.",
         "Das Training mit der Datei „/tmp/t.dat“ ist divergiert: die Gewichte sind keine endlichen Zahlen mehr. Das "
         "Netz ist so wie vor dem Lauf."},
        {MessageId::DialogMissing,
         {"1234"},
         "Dialog 1234 is missing from the program's resources.",
         "Der Dialog 1234 fehlt in den Ressourcen des Programms."},
        {MessageId::NoFileTitle, {}, "no file/keine Datei", "no file/keine Datei"},
        {MessageId::CancelButton, {}, "Cancel", "Abbruch"},
    };
    for (const auto& c : cases) {
        // The second argument picks the language: 0 for English, kGermanOffset for German.
        EXPECT_EQ(formatMessage(c.id, 0, c.args), c.english);
        EXPECT_EQ(formatMessage(c.id, kGermanOffset, c.args), c.german);
    }
}

TEST(Messages, NameTheFilesProblemInTheLanguage) {
    const struct {
        FileProblem problem;
        const char* english;
        const char* german;
    } cases[] = {
        {FileProblem::DoesNotExist, "it does not exist", "sie existiert nicht"},
        {FileProblem::FolderDoesNotExist, "its folder does not exist", "ihr Ordner existiert nicht"},
        {FileProblem::PermissionDenied, "permission denied", "keine Berechtigung"},
        {FileProblem::IsAFolder, "it is a folder", "das ist ein Ordner"},
        {FileProblem::NameTooLong, "the name is too long", "der Name ist zu lang"},
        {FileProblem::DiskFull, "the disk is full", "der Datenträger ist voll"},
        {FileProblem::Other, "system error 5", "Systemfehler 5"},
    };
    for (const auto& c : cases) {
        // The number 5 is passed for every problem but shows up just in the text for Other; the
        // named problems leave it out.
        EXPECT_EQ(fileProblemText(c.problem, 5, 0), c.english);
        EXPECT_EQ(fileProblemText(c.problem, 5, kGermanOffset), c.german);
    }
    // The reason is made first and then put into the message as its second value. Both calls need
    // the same offset, or the sentence would mix the two languages.
    const std::string reason = fileProblemText(FileProblem::DiskFull, 28, kGermanOffset);
    EXPECT_EQ(formatMessage(MessageId::CannotWrite, kGermanOffset, {"/daten/netz.str", reason}),
              "Die Datei „/daten/netz.str“ kann nicht geschrieben werden: der Datenträger ist voll.");
}

}  // namespace
}  // namespace quarvel::resources
