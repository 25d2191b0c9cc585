// The message box for each failure of the core: title, text and button in
// both languages, the file named whole in quotes.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/message_boxes.h"
#include "resources/ids.h"

namespace quarvel::dialogs {
namespace {

// Builds the part of an Error that the rows share. The brace list sets members by position, so it
// depends on their declared order, while problem and systemError are set by name afterwards.
// Counts, value and line numbers stay with the caller, which assigns them on the returned copy.
Error fileError(ErrorKind kind, const std::string& file, FileProblem problem = FileProblem::None, int number = 0) {
    Error e{kind, file, 0, 0, "", kExitFailure};
    e.problem = problem;
    e.systemError = number;
    return e;
}

// Each row hands one Error to errorBox and compares the whole BoxText, so a change to a title, a
// wording or the final flag shows up here. In these rows, the title "no file/keine Datei" and the
// flag true come only with a CannotOpen error on training data; the same kind with trainingData
// false expects the program's title and false.
TEST(ErrorBoxes, NameTheFileAndTheProblemInTheLanguage) {
    // The counts 5 and 12 reach the text as "it holds 5 of 12 values". The structure file row of
    // the same kind leaves the counts unset and expects a sentence without numbers.
    Error shortData = fileError(ErrorKind::EndedEarly, "/d/t.dat");
    shortData.valuesFound = 5;
    shortData.valuesNeeded = 12;
    Error word = fileError(ErrorKind::NotANumber, "/d/t.dat");
    word.value = 17;
    word.line = 5;
    Error notFinite = word;
    notFinite.kind = ErrorKind::NotFinite;
    const struct {
        const char* name;
        Error error;
        bool trainingData;
        // 0 asks for the English texts, 3000 for the German ones, whose quotes are „ and “ instead
        // of \".
        int language;
        BoxText box;
    } cases[] = {
        {"training data missing",
         fileError(ErrorKind::CannotOpen, "/d/my data.dat", FileProblem::DoesNotExist),
         true,
         0,
         {"no file/keine Datei", "The file \"/d/my data.dat\" cannot be opened: it does not exist.", true}},
        {"training data a folder, German",
         fileError(ErrorKind::CannotOpen, "/d", FileProblem::IsAFolder),
         true,
         3000,
         {"no file/keine Datei", "Die Datei „/d“ kann nicht geöffnet werden: das ist ein Ordner.", true}},
        {"training data: an empty name",
         fileError(ErrorKind::CannotOpen, "", FileProblem::DoesNotExist),
         true,
         0,
         {"no file/keine Datei", "No file name was entered.", true}},
        {"structure file without permission",
         fileError(ErrorKind::CannotOpen, "/d/n.str", FileProblem::PermissionDenied),
         false,
         0,
         {"QUARVEL 1.0", "The file \"/d/n.str\" cannot be opened: permission denied.", false}},
        {"another system error, German",
         fileError(ErrorKind::CannotOpen, "/d/n.str", FileProblem::Other, 5),
         false,
         3000,
         {"QUARVEL 1.0", "Die Datei „/d/n.str“ kann nicht geöffnet werden: Systemfehler 5.", false}},
        {"disk full",
         fileError(ErrorKind::CannotWrite, "/d/n.str", FileProblem::DiskFull),
         false,
         0,
         {"QUARVEL 1.0", "The file \"/d/n.str\" cannot be written: the disk is full.", false}},
        {"short training data",
         shortData,
         true,
         0,
         {"QUARVEL 1.0", "The training data file \"/d/t.dat\" ends early: it holds 5 of 12 values.", false}},
        {"short structure file",
         fileError(ErrorKind::EndedEarly, "/d/n.str"),
         false,
         3000,
         {"QUARVEL 1.0", "Die Strukturdatei „/d/n.str“ endet zu früh.", false}},
        {"a word",
         word,
         true,
         0,
         {"QUARVEL 1.0", "In the file \"/d/t.dat\", value 17 (line 5) is not a number.", false}},
        {"not finite",
         notFinite,
         true,
         3000,
         {"QUARVEL 1.0", "In der Datei „/d/t.dat“ ist Wert 17 (Zeile 5) keine endliche Zahl.", false}},
        {"too many weights",
         fileError(ErrorKind::TooManyWeights, "/d/n.str"),
         false,
         0,
         {"QUARVEL 1.0", "The structure file \"/d/n.str\" declares more weights than it can hold.", false}},
        {"diverged",
         fileError(ErrorKind::Diverged, "/d/t.dat"),
         false,
         0,
         {"QUARVEL 1.0",
          "The training on the file \"/d/t.dat\" diverged: the weights are no longer finite numbers. The network is "
          "as it was before the run.",
          false}},
        {"no N",
         fileError(ErrorKind::NotAStructureFile, "/d/n.str"),
         false,
         0,
         {"QUARVEL 1.0", "The file \"/d/n.str\" is not a structure file: it does not begin with \"N\".", false}},
        {"impossible network",
         fileError(ErrorKind::BadShape, "/d/n.str"),
         false,
         0,
         {"QUARVEL 1.0", "The structure file \"/d/n.str\" describes a network that cannot be built.", false}},
        {"memory, German",
         fileError(ErrorKind::OutOfMemory, "/d/t.dat"),
         true,
         3000,
         {"QUARVEL 1.0", "Für diesen Befehl reicht der Arbeitsspeicher nicht aus.", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The call takes language before trainingData, the reverse of the order in the rows. An
        // int and a bool convert to each other silently, so swapped arguments would still compile.
        EXPECT_EQ(errorBox(c.error, c.language, c.trainingData), c.box);
    }
}

// NotReady has no row in the table above; its message has to come from the text carried inside the
// Error itself. The check looks for a part of that text, which leaves errorBox free to put other
// words around it.
TEST(ErrorBoxes, AFailureWithoutTextsOfItsOwnGivesTheCoresWords) {
    const Error e{ErrorKind::NotReady, "", 0, 0, "the virtual loop cannot run: there is no network", kExitFailure};
    const BoxText box = errorBox(e, 0, false);
    EXPECT_EQ(box.title, "QUARVEL 1.0");
    // find gives npos when the words are absent; the full text is then printed with the failure.
    EXPECT_NE(box.text.find("there is no network"), std::string::npos) << box.text;
}

}  // namespace
}  // namespace quarvel::dialogs
