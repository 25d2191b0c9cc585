// The dialog templates, English at 1xxx and German at 4xxx, in dialog units
// with the origin at the dialog's bottom left.
#pragma once

#include <optional>

#include "platform/dialogs.h"

namespace quarvel::resources {

// Training results: seven entry fields that only show values, Ok (1114),
// Cancel (2) and Help (3).
inline constexpr int kResultsDialog = 1031;
inline constexpr int kResultsOk = 1114;
inline constexpr int kResultsCycles = 1040;
inline constexpr int kResultsMaxError = 1041;
inline constexpr int kResultsLearnRate = 1042;  // labelled "Error "
inline constexpr int kResultsTolerance = 1043;  // labelled "Learningrate "
inline constexpr int kResultsLayers = 1044;
inline constexpr int kResultsLastMaxError = 1045;
inline constexpr int kResultsSeed = 1046;  // stays empty

// The template with this id, or nothing for an id the program has none for.
std::optional<platform::DialogTemplate> dialogTemplate(int id);

}  // namespace quarvel::resources
