// The dialog templates, English at 1xxx and German at 4xxx (the information
// dialog 1053 has no twin), in dialog units with the origin at the dialog's
// bottom left. The ids of the dialogs, buttons and fields are in
// resources/ids.h.
#pragma once

#include <optional>
#include <vector>

#include "platform/dialogs.h"
#include "resources/ids.h"

namespace quarvel::resources {

// The template with this id, or nothing for an id the program has none for.
// Items stand in tab order: each line's label, then its entry fields; then
// Ok, Cancel (2) and Help (3).
std::optional<platform::DialogTemplate> dialogTemplate(int id);

// How many characters an entry field holds, as its dialog sets it on opening.
struct FieldLimit {
    int id = 0;
    int limit = 0;
    bool operator==(const FieldLimit&) const = default;
};

// The limits of a dialog's fields in template order (English or German id:
// both have the same). Fields not listed keep platform::kDefaultTextLimit.
// Names typed into 1504, 1033 and 1032 are taken whole, so those fields hold
// kNameLimit characters.
std::vector<FieldLimit> fieldLimits(int dialogId);

inline constexpr int kNameLimit = 4095;

}  // namespace quarvel::resources
