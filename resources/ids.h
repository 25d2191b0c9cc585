// The ids of the program's resources: menu items (which are also the
// commands they give), the codes of the last command, string ids, dialog ids,
// their buttons and fields. The numbers are the resources' own and never
// change; code and tests use the names.
//
// German strings and dialogs are the English id + kGermanOffset, so a text or
// template is looked up as id + languageOffset. The information dialog has no
// German twin.
#pragma once

namespace quarvel::resources {

inline constexpr int kGermanOffset = 3000;

// The main frame's menu, accelerator table and icon.
inline constexpr int kMainResources = 1000;

// Menu bar entries.
inline constexpr int kDialogMenu = 1001;
inline constexpr int kOptionMenu = 1200;
inline constexpr int kInfoMenu = 1051;

// Menu items; WM_COMMAND carries the item's id.
inline constexpr int kNewItem = 1002;
inline constexpr int kOpenItem = 1003;
inline constexpr int kPropLoadItem = 1004;
inline constexpr int kPropagateItem = 1005;
inline constexpr int kVirtuellItem = 1006;
inline constexpr int kVirtStruItem = 1007;
inline constexpr int kVirtPropItem = 1008;
inline constexpr int kVirtCycleItem = 1009;
inline constexpr int kSaveItem = 1010;
inline constexpr int kExitItem = 1011;  // also given by F3
inline constexpr int kCompareDataItem = 1012;
inline constexpr int kDefaultItem = 1013;
inline constexpr int kAboutItem = 1014;
inline constexpr int kStopItem = 1015;  // stops the running worker

// The items whose texts follow the language: item kFirstMenuItem + k shows
// string kFirstMenuString + languageOffset + k.
inline constexpr int kFirstMenuItem = kNewItem;
inline constexpr int kMenuItemCount = 13;  // New to About
inline constexpr int kFirstMenuString = 2000;
inline constexpr int kStopString = kFirstMenuString + (kStopItem - kFirstMenuItem);  // 2013

// The code a command leaves as the last command (commandState). Exit leaves
// it unchanged; About shares New's code.
inline constexpr int kNewCommand = 1;
inline constexpr int kOpenCommand = 2;
inline constexpr int kPropLoadCommand = 3;
inline constexpr int kPropagateCommand = 4;
inline constexpr int kVirtuellCommand = 5;
inline constexpr int kVirtStruCommand = 6;
inline constexpr int kVirtPropCommand = 7;
inline constexpr int kVirtCycleCommand = 8;
inline constexpr int kSaveCommand = 9;
inline constexpr int kCompareDataCommand = 21;
inline constexpr int kDefaultCommand = 22;
inline constexpr int kAboutCommand = 1;

// The status display: its heading and the labels of its rows.
inline constexpr int kStatusHeading = 2300;
inline constexpr int kTrainingFileLabel = 2301;
inline constexpr int kStructureFileLabel = 2302;
inline constexpr int kPropagationFileLabel = 2303;
inline constexpr int kVirtualResultFileLabel = 2304;
inline constexpr int kResultFileLabel = 2305;
inline constexpr int kCycleLabel = 2306;
inline constexpr int kLastErrorLabel = 2307;  // also the chart's label
inline constexpr int kErrorInCycleLabel = 2308;
inline constexpr int kLayersLabel = 2309;
inline constexpr int kStartTimeLabel = 2310;
inline constexpr int kStoppedMark = 2311;  // beside the cycle count after Stop; in 1031's title

// Message box texts (resources/messages.h formats them); the German text is
// the id + kGermanOffset. New texts go at the end of their group.
enum class MessageId : int {
    // Titles and buttons.
    ProgramTitle = 2400,  // "QUARVEL 1.0", the same in both languages
    NoFileTitle,          // the training data file cannot be opened
    OkButton,
    CancelButton,
    // Refusals before a command changes anything.
    WorkerRuns,             // {1} the command's menu text
    LayerCountRange,        // {1} the layers entered
    InputCountRange,        // {1} the inputs entered
    OutputCountRange,       // {1} the outputs entered
    LayerSizeTooSmall,      // {1} the layer, {2} the size entered
    ObservationsTooFew,     // {1} the observations entered
    NeedsNetwork,           // {1} the command's menu text
    NeedsTrainingData,      // {1} the command's menu text
    NeedsForecastInput,     // {1} the command's menu text
    MoreOutputsThanInputs,  // {1} inputs, {2} outputs
    NoInputs,
    EmptyFileName,
    // Failures of the core, naming the file.
    CannotOpen,          // {1} file, {2} reason
    CannotWrite,         // {1} file, {2} reason
    NotANumber,          // {1} file, {2} value, {3} line
    NotFinite,           // {1} file, {2} value, {3} line
    TrainingDataShort,   // {1} file, {2} values read, {3} values due
    StructureFileShort,  // {1} file
    NotAStructureFile,   // {1} file
    ImpossibleNetwork,   // {1} file
    TooManyWeights,      // {1} file
    OutOfMemory,
    TrainingDiverged,         // {1} the training data file
    SystemFailure,            // {1} what went wrong (English, from the core)
    NegativeRealResultCount,  // {1} the capacity set in the settings
    DialogMissing,            // {1} the template's id: a fault of the program's own tables
};

// The reasons a file cannot be opened or written, for {2} of CannotOpen and
// CannotWrite.
enum class ReasonId : int {
    DoesNotExist = 2500,
    FolderDoesNotExist,
    PermissionDenied,
    IsAFolder,
    NameTooLong,
    DiskFull,
    SystemError,  // {1} the system's error number
};

// Dialogs and their buttons. The Ok button's id is 1 where no own id is named.
inline constexpr int kOkButton = 1;
inline constexpr int kCancelButton = 2;
inline constexpr int kHelpButton = 3;

inline constexpr int kTrainingParamsDialog = 1504;
inline constexpr int kTrainingParamsOk = 1111;
inline constexpr int kTrainingParamsFile = 1040;
inline constexpr int kTrainingParamsObservations = 1041;
inline constexpr int kTrainingParamsLayers = 1042;
inline constexpr int kTrainingParamsInputs = 1043;
inline constexpr int kTrainingParamsOutputs = 1045;
inline constexpr int kTrainingParamsSeed = 1046;

inline constexpr int kLearnParamsDialog = 1503;
inline constexpr int kLearnParamsOk = 1112;
inline constexpr int kLearnParamsLearnRate = 1041;  // labelled "Error "
inline constexpr int kLearnParamsTolerance = 1042;  // labelled "Learningrate "
inline constexpr int kLearnParamsObservations = 1043;

inline constexpr int kLayerSizesDialog = 1035;
inline constexpr int kLayerSizesSize = 1041;
inline constexpr int kLayerSizesIndex = 1042;   // shown only
inline constexpr int kLayerSizesLayers = 1043;  // shown only
inline constexpr int kLayerSizesSeed = 1044;    // shown only

inline constexpr int kPropagationDialog = 1033;
inline constexpr int kPropagationResultFile = 1041;
inline constexpr int kPropagationRuns = 1042;

inline constexpr int kSaveStructureDialog = 1032;
inline constexpr int kSaveStructureFile = 1040;

// Training results: seven entry fields that only show values.
inline constexpr int kResultsDialog = 1031;
inline constexpr int kResultsOk = 1114;
inline constexpr int kResultsCycles = 1040;
inline constexpr int kResultsMaxError = 1041;
inline constexpr int kResultsLearnRate = 1042;  // labelled "Error "
inline constexpr int kResultsTolerance = 1043;  // labelled "Learningrate "
inline constexpr int kResultsLayers = 1044;
inline constexpr int kResultsLastMaxError = 1045;
inline constexpr int kResultsSeed = 1046;  // stays empty

inline constexpr int kSettingsDialog = 1220;
inline constexpr int kSettingsLanguage = 1052;  // the first field
inline constexpr int kSettingsRangeFrom = 1040;
inline constexpr int kSettingsRangeTo = 1041;
inline constexpr int kSettingsRangeStep = 1042;
inline constexpr int kSettingsGridColumns = 1043;
inline constexpr int kSettingsGridRows = 1044;
inline constexpr int kSettingsMaxCycles = 1045;
inline constexpr int kSettingsToleranceStep = 1046;
inline constexpr int kSettingsLearnRateStep = 1047;
inline constexpr int kSettingsVirtualRuns = 1048;
inline constexpr int kSettingsRealResultCount = 1049;
inline constexpr int kSettingsPriorityClass = 1050;
inline constexpr int kSettingsPriorityDelta = 1051;

inline constexpr int kAboutDialog = 1053;  // no German twin

}  // namespace quarvel::resources
